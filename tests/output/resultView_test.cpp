// The one view of a finished run that the tidy and JSON writers and the report
// read: each sample with its group, gene, outcome, messages and origin, and
// the records the table writes.
#include "output/resultView.h"

#include "finishedAnalyzer.h"
#include "support/finishedRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(resultView, samplesCarryTheirGroupGeneOutcomeAndOwnMessagesOnly) {
    Zentrimo a;
    zentrimo::test::fill(a);
    const zentrimo::FinishedRun run = zentrimo::test::finished(a);
    const zentrimo::ResultView& view = run.view;
    ASSERT_EQ(view.samples.size(), 5u);
    struct Expected {
        const char* name;
        const char* group;
        const char* gene;
        int status;
        const char* message;
    };
    const Expected expected[] = {
        {"g1_a_1", "g1_a", "g1", zentrimo::kAnalysed, ""},  // "Sample#12:" is not sample 1
        {"g1_a_2", "g1_a", "g1", zentrimo::kNoExponentialWindow, "Sample#2:g1_a_2, No Exponential window found!"},
        {"g1_b_1", "g1_b", "g1", zentrimo::kNoExponentialPhase, "Sample#3:g1_b_1, Exponential phase fit failed!"},
        {"g2_c_1", "g2_c", "g2", zentrimo::kLogisticFitFailed, "Sample#4:g2_c_1, Logistic regression failed!"},
        {"g2_c_2", "g2_c", "g2", zentrimo::kAnalysed, ""},
    };
    for (std::size_t s = 0; s < 5; ++s) {
        SCOPED_TRACE(expected[s].name);
        const zentrimo::SampleView& v = view.samples[s];
        EXPECT_EQ(v.number, s + 1);
        EXPECT_EQ(v.name, expected[s].name);
        EXPECT_EQ(v.group, expected[s].group);
        EXPECT_EQ(v.gene, expected[s].gene);
        EXPECT_EQ(v.status, expected[s].status);
        EXPECT_EQ(v.message, expected[s].message);
        EXPECT_EQ(v.origin, nullptr);
        EXPECT_EQ(v.curve, nullptr);
    }
    // Missing values read as NaN, present ones as recorded.
    EXPECT_EQ(view.samples[1].value(zentrimo::kCt), 18.5);
    EXPECT_TRUE(std::isnan(view.samples[1].value(zentrimo::kEfficiency)));
    EXPECT_TRUE(std::isnan(view.samples[4].value(zentrimo::kLowerCycle)));  // negative standard error
    EXPECT_FALSE(view.fromInstrument);
}

// A message is about sample n only when it begins "Sample#n:" as the analyzer
// writes it.
TEST(resultView, messagesReachOnlyTheSampleTheyName) {
    Zentrimo a;
    zentrimo::test::fill(a);
    a.errorMessages = {
        // clang-format off
        "Sample#1:g1_a_1, first\n", "Sample#01:g1_a_1, leading zero\n", "Sample#1 g1_a_1, no colon\n",
        "sample#1:g1_a_1, lower case\n", "Sample#0:x, zero\n", "Sample#6:x, beyond the plate\n",
        "Sample#18446744073709551617:x, beyond every number\n", "Open output file failed!\n",
        "Sample#1:g1_a_1, second\n",
    };
    // clang-format on
    const zentrimo::FinishedRun run = zentrimo::test::finished(a);
    const zentrimo::ResultView& view = run.view;
    EXPECT_EQ(view.samples[0].message, "Sample#1:g1_a_1, first; Sample#1:g1_a_1, second");
    for (std::size_t s = 1; s < view.samples.size(); ++s) EXPECT_EQ(view.samples[s].message, "") << s;
}

TEST(resultView, recordsAreThoseTheTableWritesAndOriginsFollowTheSamples) {
    Zentrimo a;
    zentrimo::test::fill(a);
    a.replicateNames.push_back("stopped_early");  // a name without a record is not shown
    const zentrimo::SampleOrigins origins = {{"A1", "unkn"}, {"A2", "std"}};
    const zentrimo::FinishedRun run = zentrimo::test::finished(a, origins);
    const zentrimo::ResultView& view = run.view;
    ASSERT_EQ(view.groups.size(), 3u);
    EXPECT_EQ(view.groups[1].name, "g1_b");
    EXPECT_TRUE(view.groups[1].missing[zentrimo::kGroupCtMean]);
    EXPECT_FALSE(view.groups[0].missing[zentrimo::kGroupCtMean]);
    EXPECT_EQ(view.groups[0].value(zentrimo::kGroupCtMean), 18.25);
    ASSERT_EQ(view.genes.size(), 2u);
    EXPECT_TRUE(view.genes[1].missing[zentrimo::kGeneEfficiencyMean]);

    EXPECT_TRUE(view.fromInstrument);
    EXPECT_EQ(view.samples[1].origin->well, "A2");
    EXPECT_EQ(view.samples[1].origin->sampleType, "std");
    // A sample beyond the list has an empty origin, not none.
    ASSERT_NE(view.samples[4].origin, nullptr);
    EXPECT_EQ(view.samples[4].origin->well, "");
}

}  // namespace
