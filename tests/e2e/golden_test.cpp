// Whole runs of real plates compared byte for byte with the reference outputs
// in tests/data/golden: result file, console output and exit status.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/resultTable.h"
#include "support/scratch.h"
#include "support/tables.h"

namespace {

using namespace zentrimo::test;

// One whole run: the plate names its reference files, and plateFile is resolved by dataPath, so
// some plates sit beside their references in the golden folder.
struct PlateRun {
    const char* plate;      // reference name, e.g. "reps3"
    const char* plateFile;  // inside the test data folder
    int oDirection;         // 0: results by column, 1: by row
};

// Lets googletest print a failing parameter as its plate and direction instead of raw bytes.
void PrintTo(const PlateRun& run, std::ostream* os) { *os << run.plate << " oD=" << run.oDirection; }

// For example, {"reps3", ..., 1} gives "golden/reps3.byrow". Any direction other than 1 gives
// ".bycolumn". The callers append ".tsv", ".stdout", ".stderr" or ".status".
std::string goldenBase(const PlateRun& run) {
    return std::string("golden/") + run.plate + (run.oDirection == 1 ? ".byrow" : ".bycolumn");
}

// Each case name must be unique within its instantiation. Pairing the plate with its direction
// makes it so, e.g. "boggy_bycolumn".
std::string caseName(const testing::TestParamInfo<PlateRun>& info) {
    return std::string(info.param.plate) + (info.param.oDirection == 1 ? "_byrow" : "_bycolumn");
}

// Compares with == rather than EXPECT_EQ, so a failure reports only firstDifference instead of
// both whole texts.
void expectSameText(const std::string& actual, const std::string& expected, const std::string& what) {
    EXPECT_TRUE(actual == expected) << what << ": " << firstDifference(actual, expected);
}

// ---------------------------------------------------------------------------

class e2eGolden : public testing::TestWithParam<PlateRun> {};

TEST_P(e2eGolden, resultConsoleAndStatusMatchReference) {
    const PlateRun& run = GetParam();
    Scratch space;
    // Positional arguments: plate, input direction 0 (one sample per column), result file name,
    // output direction.
    const ProcessRun outcome =
        space.zentrimo({dataPath(run.plateFile).string(), "0", "result.tsv", std::to_string(run.oDirection)});
    const std::string base = goldenBase(run);
    expectSameText(readFile(space.file("result.tsv")), readFile(dataPath(base + ".tsv")), "result file");
    expectSameText(outcome.out, readFile(dataPath(base + ".stdout")), "standard output");
    expectSameText(outcome.err, readFile(dataPath(base + ".stderr")), "standard error");
    // The status file holds the exit code followed by a newline, so "0\n" matches an exit status
    // of 0.
    EXPECT_EQ(std::to_string(outcome.exitStatus) + "\n", readFile(dataPath(base + ".status")));
}

// Every plate appears once per output direction, so each reference file pair is checked.
const PlateRun kPlateRuns[] = {
    {"reps3", "reps3.tsv", 0},
    {"reps3", "reps3.tsv", 1},
    {"boggy", "boggy.tsv", 0},
    {"boggy", "boggy.tsv", 1},
    {"guescini1", "guescini1.tsv", 0},
    {"guescini1", "guescini1.tsv", 1},
    {"dil4reps94_40", "golden/dil4reps94_40.tsv", 0},
    {"dil4reps94_40", "golden/dil4reps94_40.tsv", 1},
    {"competimer_30", "golden/competimer_30.tsv", 0},
    {"competimer_30", "golden/competimer_30.tsv", 1},
    {"htPCR_60", "golden/htPCR_60.tsv", 0},
    {"htPCR_60", "golden/htPCR_60.tsv", 1},
};

INSTANTIATE_TEST_SUITE_P(e2ePlates, e2eGolden, testing::ValuesIn(kPlateRuns), caseName);

// ---------------------------------------------------------------------------
// The same plate written with one sample per line (samples by row) must give
// the very same run as the plate with one sample per column: the direction
// only changes how the points are taken out of the table.

class e2eInputByRow : public testing::TestWithParam<PlateRun> {};

// The transposed plate must match the same references as the by-column run. Here only the result
// file, standard output and status are compared, not standard error.
TEST_P(e2eInputByRow, transposedPlateGivesTheByColumnRun) {
    const PlateRun& run = GetParam();
    Scratch space;
    const zentrimo::test::Table plate = zentrimo::test::splitTable(readFile(dataPath(run.plateFile)));
    const zentrimo::test::Table transposed = zentrimo::test::transpose(plate);
    ASSERT_EQ(transposed.size(), plate.front().size());  // cycle line + one line per sample
    zentrimo::test::writeFile(space.file("plate_byrow.tsv"), zentrimo::test::joinTable(transposed));

    // Input direction 1 reads the written plate with one sample per line.
    const ProcessRun outcome = space.zentrimo({"plate_byrow.tsv", "1", "result.tsv", std::to_string(run.oDirection)});

    const std::string base = goldenBase(run);
    expectSameText(readFile(space.file("result.tsv")), readFile(dataPath(base + ".tsv")), "result file");
    expectSameText(outcome.out, readFile(dataPath(base + ".stdout")), "standard output");
    EXPECT_EQ(std::to_string(outcome.exitStatus) + "\n", readFile(dataPath(base + ".status")));
}

// A subset of the plates, and htPCR_60 only by row.
const PlateRun kTransposedRuns[] = {
    {"reps3", "reps3.tsv", 0}, {"reps3", "reps3.tsv", 1},         {"boggy", "boggy.tsv", 0},
    {"boggy", "boggy.tsv", 1}, {"guescini1", "guescini1.tsv", 0}, {"htPCR_60", "golden/htPCR_60.tsv", 1},
};

INSTANTIATE_TEST_SUITE_P(e2ePlates, e2eInputByRow, testing::ValuesIn(kTransposedRuns), caseName);

// ---------------------------------------------------------------------------

TEST(e2eDeterminism, twoRunsOfOnePlateWriteIdenticalFiles) {
    Scratch space;
    const std::string plate = dataPath("guescini1.tsv").string();
    const ProcessRun first = space.zentrimo({plate, "0", "first.tsv", "1"});
    const ProcessRun second = space.zentrimo({plate, "0", "second.tsv", "1"});
    const std::string firstResult = readFile(space.file("first.tsv"));
    // Without this check, two runs that both wrote an empty or missing file would compare equal.
    ASSERT_FALSE(firstResult.empty());
    EXPECT_TRUE(firstResult == readFile(space.file("second.tsv")))
        << firstDifference(readFile(space.file("second.tsv")), firstResult);
    EXPECT_TRUE(first.out == second.out) << firstDifference(second.out, first.out);
    // Standard error is short enough that EXPECT_EQ prints it whole.
    EXPECT_EQ(first.err, second.err);
    EXPECT_EQ(first.exitStatus, second.exitStatus);
}

TEST(e2eDeterminism, existingResultFileIsReplacedNotAppended) {
    Scratch space;
    // A long earlier result: a file that is not one is refused, not replaced.
    zentrimo::test::writeFile(space.file("result.tsv"), "SampleNames:" + std::string(100000, 'x'));
    const ProcessRun outcome = space.zentrimo({dataPath("boggy.tsv").string(), "0", "result.tsv", "0"});
    EXPECT_EQ(outcome.exitStatus, 0);
    // The earlier file held 12 + 100,000 = 100,012 bytes. Exact equality with the reference shows
    // none of it is left behind: the earlier content was not kept as a tail and was not appended
    // to.
    EXPECT_TRUE(readFile(space.file("result.tsv")) == readFile(dataPath("golden/boggy.bycolumn.tsv")));
}

}  // namespace
