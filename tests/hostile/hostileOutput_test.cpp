// Whole runs of the zentrimo program where its result cannot be written or
// must replace an earlier one: an earlier result survives an output the
// program cannot write, a replaced result leaves no temporary file behind,
// and 100,000 distinct sample names are merged in good time.
#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/tables.h"

#include "hostilePlates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace hostile;

// ---------------------------------------------------------------------------
// Output safety

// An output path the program cannot write to, beside an earlier result.
struct UnwritableOutput {
    const char* name;
    void (*prepare)(const fs::path& work);
    const char* output;
};

const std::string kEarlierResult = "SampleNames:\tearlier\n\nAnalysis completed without warnings or errors.";

void earlierResultFile(const fs::path& work) { writeFile(work / "result.tsv", kEarlierResult); }

void earlierResultInsideDirectory(const fs::path& work) {
    fs::create_directory(work / "result.tsv");
    writeFile(work / "result.tsv" / "result.tsv", kEarlierResult);
}

void PrintTo(const UnwritableOutput& output, std::ostream* os) { *os << output.name; }

class hostileInputOutput : public testing::TestWithParam<UnwritableOutput> {};

TEST_P(hostileInputOutput, unwritableOutputLeavesEverythingAsItWas) {
    Scratch scratch;
    writeFile(scratch.work() / "plate.tsv", boggyPlate(Layout::byColumn));
    GetParam().prepare(scratch.work());
    const std::map<std::string, std::string> before = snapshot(scratch.work());

    const ProcessRun run = scratch.zentrimo({"plate.tsv", "0", GetParam().output, "0"});
    ASSERT_NO_FATAL_FAILURE(expectEndedNormally(run));
    EXPECT_EQ(run.exitStatus, 13);
    EXPECT_TRUE(containsLine(run.err, "Error found! Open output file failed!")) << shorten(run.err);
    // Byte for byte the same files, and no temporary one beside them.
    EXPECT_TRUE(snapshot(scratch.work()) == before);
}

INSTANTIATE_TEST_SUITE_P(
    cases, hostileInputOutput,
    testing::Values(UnwritableOutput{"targetIsDirectory", earlierResultInsideDirectory, "result.tsv"},
                    UnwritableOutput{"insideMissingDirectory", earlierResultFile, "missing/result.tsv"},
                    UnwritableOutput{"belowRegularFile", earlierResultFile, "result.tsv/result.tsv"}),
    [](const testing::TestParamInfo<UnwritableOutput>& info) { return std::string(info.param.name); });

// A run over an earlier, longer result replaces it whole and leaves no
// temporary file, also when the run itself ends with an error status.
TEST(hostileInput, replacedResultLeavesNoTemporaryFile) {
    Scratch scratch;
    writeFile(scratch.work() / "plate.tsv", boggyPlate(Layout::byColumn));
    writeFile(scratch.work() / "result.tsv", "SampleNames:" + std::string(1 << 20, 'x'));

    const ProcessRun run = scratch.zentrimo({"plate.tsv", "0", "result.tsv", "0", "0.05", "1.5", "0.5", "8", "0"});
    ASSERT_NO_FATAL_FAILURE(expectEndedNormally(run));
    EXPECT_EQ(run.exitStatus, 17);
    EXPECT_EQ(readFile(scratch.work() / "result.tsv"),
              "\n" + kProblemLine + "\nError#1: First data index out of range!\n");
    EXPECT_EQ(listing(scratch.work()), (std::vector<std::string>{"plate.tsv", "result.tsv"}));
}

// 100,000 samples with 100,000 different names: each name is its own
// replicate group and gene. Merging must not search every earlier group for
// each new one (that took half a minute); a name index keeps it near a second.
TEST(hostileInput, hundredThousandDistinctSampleNames) {
    Scratch scratch;
    std::string text = "Cycle";
    for (int s = 1; s <= kWideSamples; ++s) text += "\tD" + std::to_string(s) + "_S_1";
    text += "\n1";
    for (int s = 1; s <= kWideSamples; ++s) text += "\t0.21";
    text += "\n2";
    for (int s = 1; s <= kWideSamples; ++s) text += "\t0.24";
    text += '\n';
    writeFile(scratch.work() / "plate.tsv", text);

    const ProcessRun run = scratch.zentrimo({"plate.tsv", "0", "result.tsv", "0"});
    ASSERT_NO_FATAL_FAILURE(expectEndedNormally(run));
    EXPECT_EQ(run.exitStatus, 7);
    const std::string result = readFile(scratch.work() / "result.tsv");
    EXPECT_TRUE(containsLine(result, "Error#100000: Sample#100000:D100000_S_1, Logistic regression failed!"));
    EXPECT_TRUE(containsCell(result, "D100000_S"));
}

}  // namespace
