// The result writer: the spelling of numbers, and writing the result to a
// stream or a file.
#include "analysis/Zentrimo.h"
#include "support/files.h"
#include "support/scratch.h"
#include "support/streams.h"
#include "syntheticPlate.h"

#include "saveResultsFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace saveResultsFixture;

// ---------------------------------------------------------------------------
// Numbers

TEST(saveResults, NumbersAreWrittenAsADefaultOutputStreamWritesThem) {
    // %g with 6 significant digits, at least two exponent digits.
    struct Case {
        double value;
        const char* text;
    };
    // Both NaN signs expect plain nan, so a NaN's sign never shows, while zero and infinity keep
    // theirs; 999999.5 rounds up to 1000000 at six digits and so switches to exponent form.
    const Case cases[] = {
        {3, "3"},
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {0, "0"},
        {-0.0, "-0"},
        {2.0 / 3.0, "0.666667"},
        {0.123456789, "0.123457"},
        {123456.7, "123457"},
        {100000, "100000"},
        {999999.5, "1e+06"},
        {1234567, "1.23457e+06"},
        {1e100, "1e+100"},
        {0.0001, "0.0001"},
        {0.00012345678, "0.000123457"},
        {1e-05, "1e-05"},
        {-3.5e-07, "-3.5e-07"},
        {1e-300, "1e-300"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Value 0 of the only sample is its first cell by row, so each spelling is checked in the
        // sample table first.
        Zentrimo z = oneSample(with(kAnalysed, {{0, c.value}}));
        EXPECT_EQ(sampleCells(z, 1).at(0), c.text);
        z.replicateStats[0][3] = c.value;
        EXPECT_EQ(splitCells(allPieces(textOf(z, 0), '\n').at(25)).at(1), c.text);
    }
}

TEST(saveResults, SampleCountIsAWholeNumber) {
    Zentrimo z = oneSample(kAnalysed);
    for (int i = 2; i <= 12; ++i) {
        z.sampleNames.push_back("S_a_" + std::to_string(i));
        z.sampleResults.push_back(kAnalysed);
    }
    EXPECT_EQ(allPieces(textOf(z, 1), '\n').at(13), "TotalSampleNumber:\t12");
    EXPECT_EQ(allPieces(textOf(z, 0), '\n').at(20), "TotalSampleNumber:\t12");
}

// ---------------------------------------------------------------------------
// The stream and the file

struct Write {
    int status = 0;
    std::string err;
};

// The error stream is read after the write while the capture is still alive, so w.err holds only
// what the path overload printed.
Write saveFile(Zentrimo& z, const std::filesystem::path& path, int direction) {
    const AnalyzerStreams streams(z);
    Write w;
    w.status = z.saveResults(path, direction);
    w.err = streams.errors();
    return w;
}

TEST(saveResults, StreamGetsTheWholeText) {
    Zentrimo z = analysedPair();
    // The text overload gives the reference, so the stream overload must write exactly the same
    // characters.
    const std::string expected = textOf(z, 1);
    std::ostringstream out;
    const AnalyzerStreams streams(z);
    // The cast picks the stream overload of saveResults.
    EXPECT_EQ(z.saveResults(static_cast<std::ostream&>(out), 1), 0);
    EXPECT_EQ(streams.errors(), "");
    EXPECT_EQ(out.str(), expected);
    EXPECT_TRUE(z.errorMessages.empty());
}

TEST(saveResults, FailedStreamIsAnOutputError) {
    Zentrimo z = analysedPair();
    std::ostringstream out;
    // A stream that has already failed before the call is refused like a file that cannot be
    // opened: -10003 is returned and stored, the message goes to errorMessages and, with the Error
    // found! prefix, to the error stream, and nothing is written.
    out.setstate(std::ios::failbit);
    const AnalyzerStreams streams(z);
    EXPECT_EQ(z.saveResults(static_cast<std::ostream&>(out), 1), -10003);
    EXPECT_EQ(streams.errors(), "Error found! Open output file failed!\n");
    EXPECT_EQ(z.errorCode, -10003);
    EXPECT_EQ(z.errorMessages, std::vector<std::string>{"Open output file failed!\n"});
    EXPECT_EQ(out.str(), "");
}

TEST(saveResults, WritesTheFileAndReturnsTheRunStatus) {
    // The writer hands back the status the run left, here a last sample
    // without exponential phase.
    Scratch dir;
    Zentrimo z = analysedPair();
    // A positive status neither stops the write nor prints anything; the writer returns it and
    // leaves errorCode as it was.
    z.errorCode = 10003;
    const std::string expected = textOf(z, 0);
    const Write w = saveFile(z, dir / "result.tsv", 0);
    EXPECT_EQ(w.status, 10003);
    EXPECT_EQ(z.errorCode, 10003);
    EXPECT_EQ(w.err, "");
    EXPECT_EQ(readFile(dir / "result.tsv"), expected);
    EXPECT_EQ(dir.listing(), Lines{"result.tsv"});  // nothing else left behind

    // A new file gets the permissions any new file of this process gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // umask can only be read by setting it, which is why it was set to 0 and put back; a new file
    // is expected at 0666 without the masked bits, so a mask of 022 gives 0644.
    const auto permissions = std::filesystem::status(dir / "result.tsv").permissions() & std::filesystem::perms::all;
    EXPECT_EQ(static_cast<unsigned>(permissions), static_cast<unsigned>(0666 & ~mask));
}

TEST(saveResults, ExistingFileIsReplacedNotAppended) {
    Scratch dir;
    // The old content is far longer than the new text, so any tail left unreplaced would show in
    // the comparison.
    writeFile(dir / "result.tsv", std::string(5000, 'x') + "\nold result\n");
    Zentrimo z = analysedPair();
    const std::string expected = textOf(z, 1);
    const Write w = saveFile(z, dir / "result.tsv", 1);
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(readFile(dir / "result.tsv"), expected);
    EXPECT_EQ(dir.listing(), Lines{"result.tsv"});
}

TEST(saveResults, PathInAMissingDirectoryIsAnOutputError) {
    Scratch dir;
    Zentrimo z = analysedPair();
    // The writer does not create parent directories; the failure is reported like a failed stream,
    // and the missing folder stays missing.
    const Write w = saveFile(z, dir / "missing" / "result.tsv", 0);
    EXPECT_EQ(w.status, -10003);
    EXPECT_EQ(z.errorCode, -10003);
    EXPECT_EQ(w.err, "Error found! Open output file failed!\n");
    EXPECT_EQ(z.errorMessages, std::vector<std::string>{"Open output file failed!\n"});
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_TRUE(dir.listing().empty());
}

TEST(saveResults, FailedWriteLeavesTheExistingTargetAlone) {
    // The target is a folder holding a file: the result cannot take its
    // place, the folder and its file stay as they were, and no partial
    // result is left in the directory.
    Scratch dir;
    std::filesystem::create_directory(dir / "result.tsv");
    writeFile(dir / "result.tsv" / "inside.txt", "untouched\n");
    Zentrimo z = analysedPair();
    const Write w = saveFile(z, dir / "result.tsv", 1);
    EXPECT_EQ(w.status, -10003);
    EXPECT_EQ(w.err, "Error found! Open output file failed!\n");
    EXPECT_EQ(z.errorMessages, std::vector<std::string>{"Open output file failed!\n"});
    EXPECT_TRUE(std::filesystem::is_directory(dir / "result.tsv"));
    EXPECT_EQ(readFile(dir / "result.tsv" / "inside.txt"), "untouched\n");
    EXPECT_EQ(dir.listing(), Lines{"result.tsv"});
}

TEST(saveResults, LinkedTargetIsWrittenThroughTheLink) {
    Scratch dir;
    writeFile(dir / "real.tsv", "old\n");
    std::filesystem::create_symlink(dir / "real.tsv", dir / "link.tsv");
    Zentrimo z = analysedPair();
    const std::string expected = textOf(z, 0);
    EXPECT_EQ(saveFile(z, dir / "link.tsv", 0).status, 0);
    // The link stays in place and its target takes the new text, so the file is written through
    // the link rather than the link being swapped for a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.tsv"));
    EXPECT_EQ(readFile(dir / "real.tsv"), expected);
    EXPECT_EQ(dir.listing(), (Lines{"link.tsv", "real.tsv"}));
}

TEST(saveResults, PlateRunToFile) {
    // The whole way from a plate text to the result file.
    Scratch dir;
    Zentrimo z;
    {
        const AnalyzerStreams quiet(z);  // its diagnostic lines stay out of the test log
        // The plate is analysed in its own scope so the quiet capture ends before saveFile starts
        // collecting errors.
        z.plateAnalyze(joinTable(plateCells(threeCurves())), 0);
    }
    const Write w = saveFile(z, dir / "result.tsv", 1);
    EXPECT_EQ(w.status, 0);
    const Lines lines = allPieces(readFile(dir / "result.tsv"), '\n');
    ASSERT_EQ(lines.size(), 10u + 2u);  // 3 samples, 2 groups, 1 gene
    // rfind with start 0 is a prefix test; by row the layout is header 0, samples 1 to 3, count 4,
    // group heading 5, groups 6 and 7, gene heading 8, gene 9, then the empty line and the success
    // line.
    EXPECT_EQ(lines[1].rfind("G_A_1\t", 0), 0u);
    EXPECT_EQ(lines[4], "TotalSampleNumber:\t3");
    EXPECT_EQ(lines[6].rfind("G_A\t", 0), 0u);
    EXPECT_EQ(lines[7].rfind("G_B\t", 0), 0u);
    EXPECT_EQ(lines[9].rfind("G\t", 0), 0u);
    EXPECT_EQ(lines[11], kSuccess);
    // A sample from a clean curve carries no missing-value cell.
    EXPECT_EQ(lines[1].find("Error!"), std::string::npos);
}

}  // namespace
