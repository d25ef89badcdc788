// The sample's result row, its merge into the replicate group, and the
// closing text of the result file.
#include "analysis/Zentrimo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Marker that a replicate record holds in the efficiency half, the CT half or both while no sample
// of the group has contributed to that half; a later value replaces it rather than being added to
// it.
constexpr double kMissing = -10004.0;

// A sample whose analysis left distinct values in every field, so that a value
// in the wrong place of the row shows.
void setSampleFields(Zentrimo& z) {
    // The four parameters are deliberately unequal, so the row's reordering to a, b, X0, Y0 would
    // show if two of them traded places.
    z.A = {0.2, 1.5, 25.0, -8.0};  // Y0, a, X0, b
    z.SigA = {0.003, 0.04, 0.05, 0.06};
    z.pValueF = 1e-10;
    z.Y_SDM = 0.35;
    z.CP_SPE = 13.25;
    z.CP_SDM = 20.125;
    z.dynamicThreshold = 0.27;
    // The phase bounds are 0-based here, while the row stores them 1-based: 12 and 19 appear as 13
    // and 20 in the analysed row.
    z.expPhaseStart = 12;
    z.expPhaseEnd = 19;
    z.expPhasePoints = 8;
    z.windowCount = 150;
    z.weightedPValue = 0.0004;
    z.weightedPValueStderr = 0.0001;
    z.weightedEfficiency = 0.85;
    z.weightedEfficiencyStderr = 0.02;
    // CT 17.5 squares exactly to 306.25, the fifth value of the expected replicate record, so that
    // record can be compared exactly.
    z.CT = 17.5;
    // The readings are left non-empty so the test can see that sampleResultData clears them.
    z.sampleX = {1, 2, 3};
    z.sampleY = {0.1, 0.2, 0.3};
}

// The code is the errorCode at the call, the row holds the 19 expected values, and the replicate
// record holds six: efficiency sum, its sum of squares and count, then CT sum, its sum of squares
// and count.
struct RowCase {
    const char* name;
    int code;
    std::vector<double> row;
    std::vector<double> replicate;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class sampleResultDataRow : public testing::TestWithParam<RowCase> {};

TEST_P(sampleResultDataRow, BuildsTheRowAndReplicateRecordOfTheOutcome) {
    const RowCase& c = GetParam();
    Zentrimo z;
    setSampleFields(z);
    // The error code alone decides which row values are replaced: 10002 keeps CT and the values up
    // to the threshold, 10003 also drops Y_SDM, CP_SDM and the threshold, and -100007 fills the
    // whole row.
    z.errorCode = c.code;
    // The group name is pushed before the call, as record does below; sampleResultData pairs it
    // with the record it builds.
    z.replicateNames.push_back("Actin_Skin");
    z.sampleResultData();

    ASSERT_EQ(z.sampleResults.size(), 1u);
    // A row of 19 values: a, b, X0, Y0, the F p-value, the noise, then the fourteen analysis
    // results ending with CT.
    ASSERT_EQ(z.sampleResults[0].size(), 19u);
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE("value " + std::to_string(i));
        // Exact equality holds because every row value is copied from a field or is the error code
        // itself.
        EXPECT_EQ(z.sampleResults[0][i], c.row[i]);
    }
    ASSERT_EQ(z.replicateStats.size(), 1u);
    EXPECT_EQ(z.replicateStats[0], c.replicate);
    // A single sample leaves exactly the one name it pushed.
    EXPECT_EQ(z.replicateNames, (std::vector<std::string>{"Actin_Skin"}));
    // The sample's readings and the scratch record are gone.
    EXPECT_TRUE(z.sampleX.empty());
    EXPECT_TRUE(z.sampleY.empty());
    EXPECT_TRUE(z.recordBuffer.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    sampleResultData, sampleResultDataRow,
    testing::Values(
        // Values 0 to 3 are a, b, X0, Y0: A[1], A[3], A[2], A[0].
        RowCase{"analysed", 0,
                {1.5, -8.0, 25.0, 0.2, 1e-10, 0.003, 0.35, 13.25, 20.125, 0.27, 13, 20, 8, 150, 0.0004, 0.0001, 0.85,
                 0.02, 17.5},
                {0.85, 0.85 * 0.85, 1.0, 17.5, 306.25, 1.0}},
        RowCase{"noWindow", 10002,
                {1.5, -8.0, 25.0, 0.2, 1e-10, 0.003, 0.35, 13.25, 20.125, 0.27, 10002, 10002, 10002, 10002, 10002,
                 10002, 10002, 10002, 17.5},
                {kMissing, kMissing, kMissing, 17.5, 306.25, 1.0}},
        RowCase{"noPhase", 10003,
                {1.5, -8.0, 25.0, 0.2, 1e-10, 0.003, 10003, 13.25, 10003, 10003, 10003, 10003, 10003, 10003, 10003,
                 10003, 10003, 10003, 10003},
                std::vector<double>(6, kMissing)},
        RowCase{"logisticFailed", -100007, std::vector<double>(19, -100007.0), std::vector<double>(6, kMissing)}),
    [](const testing::TestParamInfo<RowCase>& info) { return info.param.name; });
// clang-format on

// --- Replicate groups ----------------------------------------------------------

struct Sample {
    // One analysed sample: its replicate group, the errorCode at the call, and the efficiency and
    // CT that enter the group sums.
    std::string group;
    int code;
    double efficiency;
    double ct;
};

// Every field is reset first, so each call only sees the sample's own efficiency, CT and code, and
// nothing left over from the previous one.
void record(Zentrimo& z, const Sample& s) {
    setSampleFields(z);
    z.weightedEfficiency = s.efficiency;
    z.CT = s.ct;
    z.errorCode = s.code;
    z.replicateNames.push_back(s.group);
    z.sampleResultData();
}

// The samples are recorded in order; groups and records are the expected replicateNames and
// replicateStats afterwards.
struct MergeCase {
    const char* name;
    std::vector<Sample> samples;
    std::vector<std::string> groups;
    std::vector<std::vector<double>> records;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class sampleResultDataMerge : public testing::TestWithParam<MergeCase> {};

// Each sample pushes its name, yet a name seen before must leave only its first entry, which is
// why groups can be shorter than samples.
TEST_P(sampleResultDataMerge, SumsEachGroupOverItsSamplesWithAValue) {
    const MergeCase& c = GetParam();
    Zentrimo z;
    for (const Sample& s : c.samples) record(z, s);
    // Every sample adds a row, whatever its code.
    EXPECT_EQ(z.sampleResults.size(), c.samples.size());
    EXPECT_EQ(z.replicateNames, c.groups);
    EXPECT_EQ(z.replicateStats, c.records);
}

// Efficiencies and CTs are chosen so that every sum and square is exact.
INSTANTIATE_TEST_SUITE_P(
    sampleResultData, sampleResultDataMerge,
    testing::Values(
        MergeCase{"analysedThenNoPhase",
                  {{"Actin_Skin", 0, 0.75, 20.0}, {"Actin_Skin", 10003, 0.5, 30.0}},
                  {"Actin_Skin"},
                  {{0.75, 0.5625, 1.0, 20.0, 400.0, 1.0}}},
        MergeCase{"threeAnalysed",
                  {{"Actin_Skin", 0, 0.5, 20.0}, {"Actin_Skin", 0, 0.75, 21.0}, {"Actin_Skin", 0, 1.0, 22.0}},
                  {"Actin_Skin"},
                  {{2.25, 0.25 + 0.5625 + 1.0, 3.0, 63.0, 400.0 + 441.0 + 484.0, 3.0}}},
        MergeCase{"namesDifferingInCaseAreTwoGroups",
                  {{"Actin_Skin", 0, 0.5, 20.0}, {"actin_Skin", 0, 0.75, 21.0}},
                  {"Actin_Skin", "actin_Skin"},
                  {{0.5, 0.25, 1.0, 20.0, 400.0, 1.0}, {0.75, 0.5625, 1.0, 21.0, 441.0, 1.0}}},
        MergeCase{"failedLogisticAddsNothing",
                  {{"Actin_Skin", 0, 0.5, 20.0}, {"Actin_Skin", -100007, 0.75, 21.0}},
                  {"Actin_Skin"},
                  {{0.5, 0.25, 1.0, 20.0, 400.0, 1.0}}},
        MergeCase{"failedLogisticAloneKeepsTheMarkers",
                  {{"Actin_Skin", -100007, 0.5, 20.0}},
                  {"Actin_Skin"},
                  {std::vector<double>(6, kMissing)}},
        MergeCase{"firstValueAfterFailuresIsCopied",
                  {{"Actin_Skin", 10003, 0.5, 20.0}, {"Actin_Skin", 10002, 0.5, 21.0}, {"Actin_Skin", 0, 0.75, 22.0}},
                  {"Actin_Skin"},
                  {{0.75, 0.5625, 1.0, 21.0 + 22.0, 441.0 + 484.0, 2.0}}},
        MergeCase{"interleavedGroupsMergeIntoTheirFirstRecord",
                  {{"Actin_Skin", 0, 0.5, 20.0}, {"Gapdh_Skin", 0, 0.75, 24.0}, {"Actin_Skin", 0, 1.0, 22.0}},
                  {"Actin_Skin", "Gapdh_Skin"},
                  {{1.5, 1.25, 2.0, 42.0, 884.0, 2.0}, {0.75, 0.5625, 1.0, 24.0, 576.0, 1.0}}}),
    [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

// The replicate lists can be replaced between samples, so a sample must join the group by looking
// up its name at that moment.
TEST(sampleResultData, MergesIntoTheGroupWhereItStandsNowAfterTheListsWereReplaced) {
    // Actin_Skin first stood at index 0; after the lists are replaced it
    // stands at index 1, and that is where the next Actin_Skin sample belongs.
    Zentrimo z;
    record(z, {"Actin_Skin", 0, 0.5, 20.0});
    record(z, {"Gapdh_Skin", 0, 0.75, 24.0});
    // The group order is swapped, so Actin_Skin moves from index 0 to index 1.
    z.replicateNames = {"Gapdh_Skin", "Actin_Skin"};
    z.replicateStats = {{0.75, 0.5625, 1.0, 24.0, 576.0, 1.0}, {0.5, 0.25, 1.0, 20.0, 400.0, 1.0}};
    // This sample must add to index 1: efficiency 0.5 + 1.0 = 1.5, squares 0.25 + 1.0 = 1.25, CT
    // 20 + 22 = 42, squares 400 + 484 = 884.
    record(z, {"Actin_Skin", 0, 1.0, 22.0});
    EXPECT_EQ(z.replicateNames, (std::vector<std::string>{"Gapdh_Skin", "Actin_Skin"}));
    EXPECT_EQ(z.replicateStats, (std::vector<std::vector<double>>{{0.75, 0.5625, 1.0, 24.0, 576.0, 1.0},
                                                                  {1.5, 1.25, 2.0, 42.0, 884.0, 2.0}}));
}

// After the assignment the target merges into the source's groups; its own Actin_Skin record with
// CT 30 and its Rps_Skin group must not survive.
TEST(sampleResultData, MergesIntoTheAssignedGroupsAfterCopyAssignment) {
    Zentrimo source;
    record(source, {"Gapdh_Skin", 0, 0.75, 24.0});
    record(source, {"Actin_Skin", 0, 0.5, 20.0});
    Zentrimo target;
    record(target, {"Actin_Skin", 0, 1.0, 30.0});
    record(target, {"Rps_Skin", 0, 1.0, 30.0});
    // The target takes the source's names, records and rows.
    target = source;
    record(target, {"Actin_Skin", 0, 1.0, 22.0});
    EXPECT_EQ(target.replicateNames, (std::vector<std::string>{"Gapdh_Skin", "Actin_Skin"}));
    EXPECT_EQ(target.replicateStats, (std::vector<std::vector<double>>{{0.75, 0.5625, 1.0, 24.0, 576.0, 1.0},
                                                                       {1.5, 1.25, 2.0, 42.0, 884.0, 2.0}}));
    // Two rows come from the source and one from the final record; the target's two earlier rows
    // are gone.
    EXPECT_EQ(target.sampleResults.size(), 3u);
}

// --- Closing text ------------------------------------------------------------------

struct ClosingCase {
    const char* name;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
    std::string text;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class getErrorInfoText : public testing::TestWithParam<ClosingCase> {};

// Every stored message ends in its own newline; getErrorInfo only puts the "Warning#n: " or
// "Error#n: " prefix before it.
TEST_P(getErrorInfoText, ListsWarningsThenErrorsEachNumberedFromOne) {
    const ClosingCase& c = GetParam();
    Zentrimo z;
    z.warningMessages = c.warnings;
    z.errorMessages = c.errors;
    // The opening line depends only on whether either list holds a message; with none, the text
    // has no trailing newline.
    EXPECT_EQ(z.getErrorInfo(), c.text);
    // The lists are read, not consumed.
    EXPECT_EQ(z.warningMessages, c.warnings);
    EXPECT_EQ(z.errorMessages, c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    getErrorInfo, getErrorInfoText,
    testing::Values(ClosingCase{"noMessages", {}, {}, "\nAnalysis completed without warnings or errors."},
                    ClosingCase{"oneWarning",
                                {"Row#3,Col#2, Data might missing!\n"},
                                {},
                                "\nAnalysis completed with the warnings and errors listed below.\n"
                                "Warning#1: Row#3,Col#2, Data might missing!\n"},
                    ClosingCase{"oneError",
                                {},
                                {"Sample#2:Actin_Skin_2, Exponential phase fit failed!\n"},
                                "\nAnalysis completed with the warnings and errors listed below.\n"
                                "Error#1: Sample#2:Actin_Skin_2, Exponential phase fit failed!\n"},
                    ClosingCase{"warningsBeforeErrors",
                                {"Row#3,Col#2, Data might missing!\n", "Row#7, Too much Data found!\n"},
                                {"Sample#1:Actin_Skin_1, No Exponential window found!\n",
                                 "Sample#4:Gapdh_Skin_1, Logistic regression failed!\n"},
                                "\nAnalysis completed with the warnings and errors listed below.\n"
                                "Warning#1: Row#3,Col#2, Data might missing!\n"
                                "Warning#2: Row#7, Too much Data found!\n"
                                "Error#1: Sample#1:Actin_Skin_1, No Exponential window found!\n"
                                "Error#2: Sample#4:Gapdh_Skin_1, Logistic regression failed!\n"}),
    [](const testing::TestParamInfo<ClosingCase>& info) { return info.param.name; });

// Eleven errors show that numbers keep counting in decimal past nine.
TEST(getErrorInfo, NumbersPastNineInDecimal) {
    Zentrimo z;
    for (int i = 1; i <= 11; ++i) z.errorMessages.push_back("e" + std::to_string(i) + "\n");
    const std::string text = z.getErrorInfo();
    EXPECT_NE(text.find("Error#9: e9\nError#10: e10\nError#11: e11\n"), std::string::npos) << text;
    const std::string tail = "Error#11: e11\n";
    // Guards the substr below against an output shorter than the tail.
    ASSERT_GE(text.size(), tail.size());
    // The last error ends the text; nothing follows it.
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

}  // namespace
