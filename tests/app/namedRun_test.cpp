// The built program run with named options: the same result files, console
// lines and exit statuses as the positional form on real plates, and several
// inputs in one call.
#include "support/files.h"
#include "support/process.h"
#include "support/resultTable.h"
#include "support/scratch.h"
#include "support/tables.h"

#include "analysis/resultLayout.h"
#include "app/namedOptions.h"
#include "base/numberText.h"
#include "base/sampleNaming.h"
#include "output/resultCells.h"
#include "output/runOutcome.h"
#include "output/tidyResults.h"

#include "namedRunFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace namedRun;

// The six plates with expected outputs, in this order; htPCR_60 is the only
// one whose run ends with a status other than 0 (10002, exit status 2).
const char* const kGoldenPlates[] = {"reps3", "boggy", "guescini1", "dil4reps94_40", "competimer_30", "htPCR_60"};

// ---------------------------------------------------------------------------
// Named options give the positional form's result file, byte for byte.

struct SameResultCase {
    std::string name;
    std::string plate;
    bool samplesByRow;  // the plate is turned so that each line holds one sample
    Values positional;  // IN and OUT stand for the plate and the result file
    Values named;
    int exitStatus;       // of the positional run: its last sample's
    int namedExitStatus;  // 0 when every sample was analysed, 2 when some failed
    std::string summary;  // the named run's summary line
};

class cliNamedVsPositional : public testing::TestWithParam<SameResultCase> {};

const std::string kHtPcrSummary =
    "zentrimo: plate.tsv: 60 samples: 26 analysed, 34 failed (31 no exponential window, 3 no exponential phase); "
    "completed with failed samples -> named.tsv";

TEST_P(cliNamedVsPositional, sameResultFileConsoleAndExitStatus) {
    const SameResultCase& c = GetParam();
    Scratch scratch;
    std::string plate = plateText(c.plate);
    ASSERT_FALSE(plate.empty()) << c.plate;
    if (c.samplesByRow) plate = zentrimo::test::joinTable(zentrimo::test::transpose(zentrimo::test::splitTable(plate)));
    zentrimo::test::writeFile(scratch.file("plate.tsv"), plate);

    const ProcessRun positional =
        scratch.zentrimo(replaced(c.positional, {{"IN", "plate.tsv"}, {"OUT", "positional.tsv"}}));
    const ProcessRun named = scratch.zentrimo(replaced(c.named, {{"IN", "plate.tsv"}, {"OUT", "named.tsv"}}));

    EXPECT_EQ(positional.exitStatus, c.exitStatus);
    EXPECT_EQ(named.exitStatus, c.namedExitStatus);
    const std::string expected = zentrimo::test::readFile(scratch.file("positional.tsv"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(zentrimo::test::firstDifference(zentrimo::test::readFile(scratch.file("named.tsv")), expected), "");
    // By default only the summary line; the analyzer's lines only with
    // --verbose, each named by file and sample, and then the same lines in
    // the same order as the positional run writes them to its two streams.
    EXPECT_EQ(named.out, "");
    EXPECT_EQ(named.err, c.summary + "\n");
    Values verbose = replaced(
        c.named, {{"IN", "plate.tsv"}, {"OUT", "verbose.tsv"}, {"--output=named.tsv", "--output=verbose.tsv"}});
    verbose.insert(verbose.begin(), "--verbose");
    const ProcessRun loud = scratch.zentrimo(verbose);
    EXPECT_EQ(loud.exitStatus, c.namedExitStatus);
    EXPECT_EQ(loud.out, "");
    std::string errors, others;
    std::string loudSummary = c.summary;
    loudSummary.replace(loudSummary.rfind("named.tsv"), 9, "verbose.tsv");
    EXPECT_EQ(loud.err.substr(loud.err.rfind('\n', loud.err.size() - 2) + 1), loudSummary + "\n");
    splitErrorLines(verboseLines(loud.err, "plate.tsv", loudSummary), errors, others);
    EXPECT_EQ(zentrimo::test::firstDifference(others, positional.out), "");
    EXPECT_EQ(zentrimo::test::firstDifference(errors, positional.err), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    cli, cliNamedVsPositional,
    testing::Values(
        SameResultCase{"defaults", "reps3", false, {"IN", "0", "OUT", "0"}, {"-o", "OUT", "IN"}, 0, 0,
                       "zentrimo: plate.tsv: 21 samples: 21 analysed; completed -> named.tsv"},
        SameResultCase{"outputByRow", "htPCR_60", false, {"IN", "0", "OUT", "1"},
                       {"--output-by-row", "-o", "OUT", "IN"}, 2, 2, kHtPcrSummary},
        SameResultCase{"inputByRow", "guescini1", true, {"IN", "1", "OUT", "0"}, {"--input-by-row", "-o", "OUT", "IN"},
                       0, 0, "zentrimo: plate.tsv: 84 samples: 84 analysed; completed -> named.tsv"},
        SameResultCase{"bothByRowAndEqualsSigns", "competimer_30", true,
                       {"IN", "1", "OUT", "1", "0.05", "1.5", "0.5", "8", "1"},
                       {"--input-by-row", "--output-by-row", "--max-p=0.05", "--max-eff=1.5", "--min-eff=0.5",
                        "--max-phase-size=8", "--first-data-index=1", "--output=named.tsv", "IN"},
                       0, 2,
                       "zentrimo: plate.tsv: 30 samples: 17 analysed, 13 failed (1 no exponential window, 12 no "
                       "exponential phase); completed with failed samples -> named.tsv"},
        SameResultCase{"everyLimit", "boggy", false, {"IN", "0", "OUT", "1", "0.01", "1.2", "0.6", "6", "3"},
                       {"--max-p", "0.01", "--max-eff", "1.2", "--min-eff", "0.6", "--max-phase-size", "6",
                        "--first-data-index", "3", "--output-by-row", "-o", "OUT", "IN"},
                       0, 2,
                       "zentrimo: plate.tsv: 12 samples: 11 analysed, 1 failed (1 no exponential window); completed "
                       "with failed samples -> named.tsv"},
        SameResultCase{"negativeNumber", "reps3", false, {"IN", "0", "OUT", "0", "0.05", "1.5", "-0.5"},
                       {"--min-eff", "-0.5", "-o", "OUT", "IN"}, 0, 0,
                       "zentrimo: plate.tsv: 21 samples: 21 analysed; completed -> named.tsv"},
        // The sample loop gives the same results for every number of threads.
        SameResultCase{"twoJobs", "htPCR_60", false, {"IN", "0", "OUT", "0"}, {"-j", "2", "-o", "OUT", "IN"}, 2, 2,
                       kHtPcrSummary}),
    [](const testing::TestParamInfo<SameResultCase>& info) { return info.param.name; });
// clang-format on

// ---------------------------------------------------------------------------
// Several inputs in one call.

void copyGoldenPlates(const Scratch& scratch, Values& inputs) {
    for (const char* plate : kGoldenPlates) {
        const std::string input = std::string("plates/") + plate + ".tsv";
        zentrimo::test::copyData(platePath(plate), scratch.file(input));
        inputs.push_back(input);
    }
}

TEST(cliBatch, everyPlateGetsItsOwnResultInTheOutputDirectory) {
    for (const bool byRow : {false, true}) {
        SCOPED_TRACE(byRow ? "by row" : "by column");
        const std::string layout = byRow ? "byrow" : "bycolumn";
        Scratch scratch;
        std::filesystem::create_directory(scratch.file("out"));
        Values values = {"--verbose", "--output-dir", "out"};
        if (byRow) values.push_back("--output-by-row");
        copyGoldenPlates(scratch, values);
        const auto before = scratch.snapshot();

        const ProcessRun run = scratch.zentrimo(values);

        // Some plate has samples that failed.
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        // Not a terminal: no progress line. Each plate's lines name it; with
        // their beginnings taken off they are the positional form's lines (a
        // failed sample's in its outcome's words), and the plate's summary
        // line comes last.
        std::map<std::string, std::string> linesOf;
        for (const std::string& line : zentrimo::test::splitLines(run.err)) {
            const std::size_t end = line.find(".tsv: ");
            ASSERT_NE(end, std::string::npos) << line;
            linesOf[line.substr(0, end + 4)] += line + "\n";
        }
        auto expectedFiles = before;
        for (const char* plate : kGoldenPlates) {
            SCOPED_TRACE(plate);
            const std::string result = std::string("out/") + plate + ".results.tsv";
            EXPECT_EQ(zentrimo::test::firstDifference(zentrimo::test::readFile(scratch.file(result)),
                                                      golden(plate, layout + ".tsv")),
                      "");
            expectedFiles[result] = golden(plate, layout + ".tsv");
            const std::string file = std::string("plates/") + plate + ".tsv";
            const std::vector<std::string> lines = zentrimo::test::splitLines(linesOf["zentrimo: " + file]);
            ASSERT_FALSE(lines.empty());
            const std::string& summary = lines.back();
            EXPECT_EQ(summary.rfind("zentrimo: " + file + ": ", 0), 0u) << summary;
            EXPECT_NE(summary.find(" -> " + result), std::string::npos) << summary;
            std::string errors, others;
            splitErrorLines(verboseLines(linesOf["zentrimo: " + file], file, summary), errors, others);
            EXPECT_EQ(zentrimo::test::firstDifference(others, golden(plate, layout + ".stdout")), "");
            EXPECT_EQ(zentrimo::test::firstDifference(errors, golden(plate, layout + ".stderr")), "");
        }
        EXPECT_EQ(scratch.snapshot(), expectedFiles);
    }
}

TEST(cliBatch, withoutOutputDirectoryEachResultGoesNextToItsInput) {
    Scratch scratch;
    zentrimo::test::copyData(platePath("reps3"), scratch.file("a/reps3.tsv"));
    zentrimo::test::copyData(platePath("boggy"), scratch.file("b/c/boggy.plate.txt"));

    const ProcessRun run = scratch.zentrimo({"-q", "a/reps3.tsv", "b/c/boggy.plate.txt"});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");  // quiet, and both files ended with status 0
    const auto files = scratch.snapshot();
    EXPECT_EQ(files.size(), 7u);  // a, a/2 files, b, b/c, b/c/2 files
    EXPECT_EQ(zentrimo::test::firstDifference(zentrimo::test::readFile(scratch.file("a/reps3.results.tsv")),
                                              golden("reps3", "bycolumn.tsv")),
              "");
    EXPECT_EQ(zentrimo::test::firstDifference(zentrimo::test::readFile(scratch.file("b/c/boggy.plate.results.tsv")),
                                              golden("boggy", "bycolumn.tsv")),
              "");
}

TEST(cliBatch, exitStatusIsThatOfTheFirstFileThatFailed) {
    const struct {
        Values inputs;
        int exitStatus;
        std::string err;
    } cases[] = {
        // Quiet: only the line of the file that stopped. htPCR_60 completed
        // with failed samples (2), which comes after the empty file's 15.
        {{"empty.tsv", "htPCR_60.tsv", "reps3.tsv"},
         15,
         "zentrimo: empty.tsv: input file is empty (status -10005); nothing written\n"},
        {{"reps3.tsv", "htPCR_60.tsv", "empty.tsv"},
         2,
         "zentrimo: empty.tsv: input file is empty (status -10005); nothing written\n"},
        // A file that cannot be opened gets one line naming it and no result.
        {{"missing.tsv", "reps3.tsv"}, 14, "zentrimo: missing.tsv: cannot be opened\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inputs.front());
        Scratch scratch;
        std::filesystem::create_directory(scratch.file("out"));
        zentrimo::test::writeFile(scratch.file("empty.tsv"), "");
        zentrimo::test::copyData(platePath("htPCR_60"), scratch.file("htPCR_60.tsv"));
        zentrimo::test::copyData(platePath("reps3"), scratch.file("reps3.tsv"));
        Values values = {"--quiet", "--output-dir", "out"};
        values.insert(values.end(), c.inputs.begin(), c.inputs.end());

        const ProcessRun run = scratch.zentrimo(values);

        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(zentrimo::test::firstDifference(run.err, c.err), "");
        // Every input with samples got its result file; one that stopped
        // before its first sample got none.
        for (const std::string& input : c.inputs) {
            const std::string result = "out/" + zentrimo::outputFileName(input, zentrimo::ResultFormat::table);
            const bool stopped = input == "empty.tsv" || input == "missing.tsv";
            EXPECT_EQ(std::filesystem::exists(scratch.file(result)), !stopped) << result;
        }
        EXPECT_EQ(zentrimo::test::readFile(scratch.file("out/reps3.results.tsv")), golden("reps3", "bycolumn.tsv"));
    }
}

}  // namespace
