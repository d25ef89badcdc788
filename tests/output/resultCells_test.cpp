// The marks the tidy and JSON writers take from the result table, the
// sample's outcome code and its message.
#include "output/resultCells.h"

#include "finishedAnalyzer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Marks = std::array<bool, zentrimo::kSampleValues>;

// Returns marks with exactly the listed value indices set and all others false; each index must be
// below kSampleValues, since the write is unchecked.
Marks marked(std::initializer_list<int> values) {
    Marks marks{};
    for (int v : values) marks[v] = true;
    return marks;
}

// Sets every index from first to last inclusive plus the extra ones, so markedRange(8, 18, {6})
// marks 6 and 8 through 18, twelve values in all.
Marks markedRange(int first, int last, std::initializer_list<int> more = {}) {
    Marks marks = marked(more);
    for (int v = first; v <= last; ++v) marks[v] = true;
    return marks;
}

// Splits a line at each tab and keeps empty cells, so "a\t\tb" gives "a", "", "b"; for the last
// cell find returns npos and substr stops at the string's end.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find('\t', start);
        out.push_back(line.substr(start, end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

// fill yields five samples, three groups and two genes, and each expected row lists exactly the
// value indices the table writes as "Error!".
TEST(resultCells, samplesAreMarkedWhereTheTableWritesError) {
    Zentrimo a;
    zentrimo::test::fill(a);
    const zentrimo::MissingCells missing = zentrimo::missingCells(a);
    ASSERT_EQ(missing.samples.size(), 5u);
    EXPECT_EQ(missing.samples[0], Marks{});
    EXPECT_EQ(missing.samples[1], markedRange(10, 17));
    EXPECT_EQ(missing.samples[2], markedRange(8, 18, {6}));
    EXPECT_EQ(missing.samples[3], markedRange(0, 18));
    EXPECT_EQ(missing.samples[4], markedRange(10, 17));  // negative standard error of the efficiency

    ASSERT_EQ(missing.replicates.size(), 3u);
    EXPECT_EQ(missing.replicates[0], (std::array<bool, 6>{}));
    EXPECT_EQ(missing.replicates[1], (std::array<bool, 6>{true, true, true, true, true, true}));
    // The third group misses only its last three values.
    EXPECT_EQ(missing.replicates[2], (std::array<bool, 6>{false, false, false, true, true, true}));
    ASSERT_EQ(missing.genes.size(), 2u);
    EXPECT_EQ(missing.genes[0], (std::array<bool, 4>{}));
    EXPECT_EQ(missing.genes[1], (std::array<bool, 4>{true, true, true, true}));
}

// The marks come from the one-sample-per-line table; the table with one
// quantity per line must mark the same cells.
TEST(resultCells, marksAgreeWithTheTableWrittenByColumn) {
    Zentrimo a;
    zentrimo::test::fill(a);
    const zentrimo::MissingCells missing = zentrimo::missingCells(a);
    std::string table;
    a.saveResults(table, 0);
    std::vector<std::vector<std::string>> lines;
    std::size_t start = 0;
    for (int k = 0; k < 33; ++k) {
        const std::size_t end = table.find('\n', start);
        lines.push_back(cells(table.substr(start, end - start)));
        start = end + 1;
    }
    for (std::size_t v = 0; v < 19; ++v) {
        for (std::size_t s = 0; s < 5; ++s) {
            // Column 0 is skipped, so sample s sits in column 1 + s; a mark must be set exactly
            // when its cell reads "Error!", neither more nor fewer.
            EXPECT_EQ(lines[1 + v][1 + s] == "Error!", missing.samples[s][v]) << "sample " << s << " value " << v;
        }
    }
    for (std::size_t j = 0; j < 6; ++j) {
        for (std::size_t g = 0; g < 3; ++g) EXPECT_EQ(lines[22 + j][1 + g] == "Error!", missing.replicates[g][j]);
    }
    for (std::size_t j = 0; j < 4; ++j) {
        for (std::size_t g = 0; g < 2; ++g) EXPECT_EQ(lines[29 + j][1 + g] == "Error!", missing.genes[g][j]);
    }
}

// With only an error message and code set and no results at all, each of the three mark lists
// comes back empty rather than failing.
TEST(resultCells, aRunWithoutSamplesHasNoMarks) {
    Zentrimo a;
    a.errorMessages = {"Open input file failed!\n"};
    a.errorCode = -10004;
    const zentrimo::MissingCells missing = zentrimo::missingCells(a);
    EXPECT_TRUE(missing.samples.empty());
    EXPECT_TRUE(missing.replicates.empty());
    EXPECT_TRUE(missing.genes.empty());
}

// A run that stopped at an equal cycle number keeps one group name more than
// records, and no genes; marks exist for the records only.
TEST(resultCells, aRunThatStoppedEarlyHasMarksForItsRecordsOnly) {
    Zentrimo a;
    a.sampleNames = {"Cycle", "g_a_1", "g_a_2"};
    a.sampleResults = {zentrimo::test::logisticFailedRow()};
    // There are two group names but one stats row, and the marks follow the stats rows, not the
    // names.
    a.replicateNames = {"g_a", "g_a"};
    a.replicateStats = {{-10004, -10004, -10004, -10004, -10004, -10004}};
    a.errorCode = -10006;
    const zentrimo::MissingCells missing = zentrimo::missingCells(a);
    ASSERT_EQ(missing.samples.size(), 1u);
    EXPECT_EQ(missing.samples[0], markedRange(0, 18));
    ASSERT_EQ(missing.replicates.size(), 1u);
    EXPECT_EQ(missing.replicates[0], (std::array<bool, 6>{true, true, true, true, true, true}));
    EXPECT_TRUE(missing.genes.empty());
}

// The negative standard error row and the no-window row have the same marks, 10 to 17, yet
// statuses 0 and 10002, so sampleStatus must read the row and not the marks alone.
TEST(resultCells, statusIsTheMarkerOfTheFirstMissingValue) {
    const struct {
        std::vector<double> row;
        Marks missing;
        int status;
        const char* why;
    } cases[] = {
        {zentrimo::test::analysedRow(), Marks{}, 0, "analysed"},
        {zentrimo::test::noWindowRow(), markedRange(10, 17), 10002, "no exponential window"},
        {zentrimo::test::noPhaseRow(), markedRange(8, 18, {6}), 10003, "no exponential phase"},
        {zentrimo::test::logisticFailedRow(), markedRange(0, 18), -100007, "logistic fit failed"},
        {zentrimo::test::negativeStderrRow(), markedRange(10, 17), 0, "window values left out, sample analysed"},
    };
    // SCOPED_TRACE labels any failure with the case's description.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(zentrimo::sampleStatus(c.row, c.missing), c.status);
    }
}

TEST(resultCells, messageIsTheSamplesOwnWithoutItsLineEnd) {
    Zentrimo a;
    zentrimo::test::fill(a);
    // This message is joined after the one fill already holds for sample 4, with "; " between them
    // and each trailing newline dropped.
    a.errorMessages.push_back("Sample#4:g2_c_1, Exponential phase fit failed!\n");
    // Sample 1 gets nothing even though a "Sample#12:" message exists, because its number must be
    // followed directly by the colon.
    EXPECT_EQ(zentrimo::sampleMessage(a, 1), "");  // "Sample#12:" is not sample 1
    EXPECT_EQ(zentrimo::sampleMessage(a, 2), "Sample#2:g1_a_2, No Exponential window found!");
    EXPECT_EQ(zentrimo::sampleMessage(a, 4),
              "Sample#4:g2_c_1, Logistic regression failed!; Sample#4:g2_c_1, Exponential phase fit failed!");
    EXPECT_EQ(zentrimo::sampleMessage(a, 12), "Sample#12:x_y_z, No Exponential window found!");
}

}  // namespace
