// What the built program must never write over: in the positional form the
// input and files Zentrimo did not write (a plate named as the output, as
// `zentrimo plates/*.tsv` does), while an earlier result is still replaced;
// in the named form an earlier result and report, by a run that stopped
// before its first sample.
#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zentrimo::test;
using Values = std::vector<std::string>;

const std::string kSeveralPlates = "; to analyse several plates use: zentrimo --output-dir DIR PLATE...\n";

std::string golden(const std::string& name) { return readFile(zentrimo::test::dataPath("golden/" + name)); }

// a.tsv, b.tsv and c.tsv are plates, link.tsv leads to a.tsv, notes.txt is
// any text, sub/ a folder.
void platesFolder(const Scratch& scratch) {
    zentrimo::test::copyData("reps3.tsv", scratch / "a.tsv");
    zentrimo::test::copyData("boggy.tsv", scratch / "b.tsv");
    zentrimo::test::copyData("guescini1.tsv", scratch / "c.tsv");
    fs::create_symlink("a.tsv", scratch / "link.tsv");
    writeFile(scratch / "notes.txt", "SampleNames are written in the first line\n");
    fs::create_directory(scratch / "sub");
}

// ------------------------------------------------- positional refusals

struct RefusalCase {
    const char* name;
    Values command;
    std::string line;  // standard error, without the hint that ends it
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class cliPositionalRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(cliPositionalRefusal, nothingIsReadOrWritten) {
    Scratch scratch;
    platesFolder(scratch);
    const auto before = scratch.snapshot();

    const ProcessRun run = scratch.zentrimo(GetParam().command);

    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zentrimo: " + GetParam().line + kSeveralPlates);
    EXPECT_EQ(scratch.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    commands, cliPositionalRefusal,
    testing::Values(
        RefusalCase{"sameName", {"a.tsv", "a.tsv"}, "the result 'a.tsv' would replace the input 'a.tsv'"},
        RefusalCase{"dotSlash", {"a.tsv", "./a.tsv"}, "the result './a.tsv' would replace the input 'a.tsv'"},
        RefusalCase{"dotDot", {"a.tsv", "sub/../a.tsv"}, "the result 'sub/../a.tsv' would replace the input 'a.tsv'"},
        RefusalCase{"linkToInput", {"a.tsv", "link.tsv"}, "the result 'link.tsv' would replace the input 'a.tsv'"},
        RefusalCase{"inputThroughLink",
                    {"link.tsv", "0", "a.tsv", "1"},
                    "the result 'a.tsv' would replace the input 'link.tsv'"},
        // `zentrimo *.tsv` over two, three and four plates: the output value
        // is the second, third or third plate.
        RefusalCase{"twoPlates", {"a.tsv", "b.tsv"}, "'b.tsv' exists and is not a Zentrimo result"},
        RefusalCase{"threePlates", {"a.tsv", "b.tsv", "c.tsv"}, "'c.tsv' exists and is not a Zentrimo result"},
        RefusalCase{
            "fourPlates", {"a.tsv", "b.tsv", "c.tsv", "link.tsv"}, "'c.tsv' exists and is not a Zentrimo result"},
        RefusalCase{"anyText", {"a.tsv", "notes.txt"}, "'notes.txt' exists and is not a Zentrimo result"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// What an earlier run left may be replaced: a result in either layout, the
// closing lines of a run that failed, or an empty file.
struct ReplaceCase {
    const char* name;
    Values earlierCommand;  // makes result.tsv; empty: an empty result.tsv
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class cliPositionalReplace : public testing::TestWithParam<ReplaceCase> {};

TEST_P(cliPositionalReplace, earlierResultIsReplacedAsBefore) {
    Scratch scratch;
    platesFolder(scratch);
    if (GetParam().earlierCommand.empty()) {
        writeFile(scratch / "result.tsv", "");
    } else {
        const ProcessRun earlier = scratch.zentrimo(GetParam().earlierCommand);
        ASSERT_TRUE(earlier.exited());
        ASSERT_FALSE(readFile(scratch / "result.tsv").empty());
    }

    const ProcessRun run = scratch.zentrimo({"a.tsv", "result.tsv"});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, golden("reps3.bycolumn.stdout"));
    EXPECT_EQ(run.err, golden("reps3.bycolumn.stderr"));
    EXPECT_EQ(readFile(scratch / "result.tsv"), golden("reps3.bycolumn.tsv"));
}

INSTANTIATE_TEST_SUITE_P(earlier, cliPositionalReplace,
                         testing::Values(ReplaceCase{"byColumn", {"b.tsv", "0", "result.tsv", "0"}},
                                         ReplaceCase{"byRow", {"b.tsv", "0", "result.tsv", "1"}},
                                         ReplaceCase{"failedRun", {"missing.tsv", "result.tsv"}},
                                         ReplaceCase{"failedRunWithoutData", {"notes.txt", "result.tsv"}},
                                         ReplaceCase{"emptyFile", {}}),
                         [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

TEST(cliPositionalRefusal, failedRunStillWritesItsErrorLines) {
    // The positional form keeps writing the closing lines of a run that found
    // no input, where the named form writes nothing.
    Scratch scratch;
    const ProcessRun run = scratch.zentrimo({"missing.tsv", "result.tsv"});
    EXPECT_EQ(run.exitStatus, 14);
    EXPECT_EQ(run.err, "Error found! Open input file failed!\n");
    EXPECT_EQ(readFile(scratch / "result.tsv"),
              "\nAnalysis completed with the warnings and errors listed below.\nError#1: Open input file failed!\n");
}

// ------------------------------------------------ named runs that stopped

struct StoppedCase {
    const char* name;
    Values command;  // the folder holds result.tsv and rep.html from an earlier run
    int exitStatus;
    std::string err;
};

const std::string kEarlierReport = "<!DOCTYPE html><title>earlier</title>\n";

void stoppedRunFolder(const Scratch& scratch) {
    platesFolder(scratch);
    writeFile(scratch / "result.tsv", golden("boggy.bycolumn.tsv"));
    writeFile(scratch / "rep.html", kEarlierReport);
    writeFile(scratch / "empty.tsv", "");
    writeFile(scratch / "header.tsv", "Cycle\tG_A_1\tG_A_2\n");
    // The first sample's readings share a cycle number.
    writeFile(scratch / "equal.tsv", "Cycle\tG_A_1\n1\t0.1\n2\t0.2\n2\t0.3\n3\t0.5\n4\t0.9\n5\t1.5\n");
}

void PrintTo(const StoppedCase& c, std::ostream* os) { *os << c.name; }

class cliNamedStopped : public testing::TestWithParam<StoppedCase> {};

TEST_P(cliNamedStopped, earlierResultAndReportStayAsTheyWere) {
    Scratch scratch;
    stoppedRunFolder(scratch);
    const auto before = scratch.snapshot();

    const ProcessRun run = scratch.zentrimo(GetParam().command);

    EXPECT_EQ(run.exitStatus, GetParam().exitStatus);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(scratch.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    inputs, cliNamedStopped,
    testing::Values(
        StoppedCase{"missing",
                    {"--report", "rep.html", "-o", "result.tsv", "missing.tsv"},
                    14,
                    "zentrimo: missing.tsv: cannot be opened\n"},
        StoppedCase{
            "directory", {"-q", "-o", "result.tsv", "sub"}, 14, "zentrimo: sub: cannot be opened (a directory)\n"},
        StoppedCase{"empty",
                    {"--report", "rep.html", "-o", "result.tsv", "empty.tsv"},
                    15,
                    "zentrimo: empty.tsv: input file is empty (status -10005); nothing written\n"},
        StoppedCase{"headerOnly",
                    {"-q", "-o", "result.tsv", "header.tsv"},
                    8,
                    "zentrimo: header.tsv: no data in the table (status -8); nothing written\n"},
        // Refused as a setting before anything is read.
        StoppedCase{"firstDataIndexZero",
                    {"--first-data-index", "0", "-o", "result.tsv", "a.tsv"},
                    64,
                    "zentrimo: --first-data-index: '0' is below 1: the readings start at 1\n"},
        StoppedCase{"equalCyclesInFirstSample",
                    {"-q", "--report", "rep.html", "-o", "result.tsv", "equal.tsv"},
                    16,
                    "zentrimo: equal.tsv: equal cycle numbers (status -10006); nothing written\n"},
        StoppedCase{"tidy",
                    {"--format", "tidy", "-o", "result.tsv", "missing.tsv"},
                    14,
                    "zentrimo: missing.tsv: cannot be opened\n"},
        StoppedCase{"json",
                    {"--format", "json", "-o", "result.tsv", "missing.tsv"},
                    14,
                    "zentrimo: missing.tsv: cannot be opened\n"},
        StoppedCase{"standardOutput", {"-o", "-", "missing.tsv"}, 14, "zentrimo: missing.tsv: cannot be opened\n"}),
    [](const testing::TestParamInfo<StoppedCase>& info) { return std::string(info.param.name); });

TEST(cliNamedStopped, unreadableInputWritesNothing) {
    if (zentrimo::test::runningAsRoot()) GTEST_SKIP() << "root reads any file";
    Scratch scratch;
    stoppedRunFolder(scratch);
    ::chmod((scratch / "a.tsv").c_str(), 0);
    const auto before = scratch.snapshot();
    const ProcessRun run = scratch.zentrimo({"-o", "result.tsv", "a.tsv"});
    EXPECT_EQ(run.exitStatus, 14);
    EXPECT_EQ(run.err, "zentrimo: a.tsv: cannot be opened\n");
    EXPECT_EQ(scratch.snapshot(), before);
}

TEST(cliNamedStopped, runWithSampleRowsIsWrittenAlsoWhenItStopsLater) {
    // Equal cycles in a later sample stop the run after rows were recorded:
    // those rows are a result, written as the positional form writes them.
    Scratch scratch;
    zentrimo::test::copyData("laterEqualCycle.tsv", scratch / "plate.tsv");
    const ProcessRun positional = scratch.zentrimo({"plate.tsv", "positional.tsv"});
    const ProcessRun named = scratch.zentrimo({"-q", "-o", "named.tsv", "plate.tsv"});
    EXPECT_EQ(positional.exitStatus, 16);
    EXPECT_EQ(named.exitStatus, 16);
    const std::string result = readFile(scratch / "named.tsv");
    EXPECT_EQ(result.rfind("SampleNames:\t", 0), 0u);
    EXPECT_EQ(result, readFile(scratch / "positional.tsv"));
}

}  // namespace
