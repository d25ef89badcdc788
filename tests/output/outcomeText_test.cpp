// The one table of what a sample's outcome is called and what it means: a
// heading, the words of the counts and a sentence for every failed outcome,
// nothing for an analysed sample, and the named form's error line and the
// summary counts built from it.
#include "output/runOutcome.h"

#include "analysis/resultLayout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using zentrimo::kLogisticFitFailed;
using zentrimo::kNoExponentialPhase;
using zentrimo::kNoExponentialWindow;

// Every outcome a sample can fail with has one row, with a heading the
// counts' words begin, and a sentence a tidy cell can hold (no tab, no line
// end) that ends as a sentence. The analyzer's failure line of each exists,
// so the named form finds what to replace.
TEST(outcomeText, everyFailedOutcomeHasAHeadingAndASentence) {
    for (int status : {kNoExponentialWindow, kNoExponentialPhase, kLogisticFitFailed}) {
        SCOPED_TRACE(status);
        const zentrimo::OutcomeText* text = zentrimo::outcomeText(status);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->status, status);
        const std::string heading = text->heading;
        const std::string counted = text->counted;
        const std::string sentence = text->explanation;
        ASSERT_FALSE(heading.empty());
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(heading[0])));
        std::string lowered = heading;
        lowered[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowered[0])));
        EXPECT_EQ(lowered.rfind(counted, 0), 0u) << counted;
        ASSERT_GT(sentence.size(), 40u);
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(sentence[0])));
        EXPECT_EQ(sentence.back(), '.');
        EXPECT_EQ(sentence.find_first_of("\t\r\n"), std::string::npos);
        EXPECT_EQ(zentrimo::outcomeExplanation(status), sentence);
        EXPECT_NE(zentrimo::sampleFailureLine(status), nullptr);
    }
    // The three rows are the three outcomes, each once.
    ASSERT_EQ(zentrimo::kOutcomeTexts.size(), 3u);
    EXPECT_NE(zentrimo::kOutcomeTexts[0].explanation, zentrimo::kOutcomeTexts[1].explanation);
    EXPECT_NE(zentrimo::kOutcomeTexts[1].explanation, zentrimo::kOutcomeTexts[2].explanation);
    // An analysed sample and a run status have none.
    for (int status : {0, static_cast<int>(zentrimo::kNoData), static_cast<int>(zentrimo::kEqualCycles)}) {
        EXPECT_EQ(zentrimo::outcomeText(status), nullptr) << status;
        EXPECT_EQ(zentrimo::outcomeExplanation(status), "") << status;
        EXPECT_EQ(zentrimo::sampleFailureLine(status), nullptr) << status;
    }
}

// The named form's line: the outcome's words, then its sentence; a negative
// control that lacks a CT (every failure but a missing window, which keeps
// the CT) is what it should be; nothing for a status without a sentence.
TEST(outcomeText, failureLineNamesTheOutcomeOrTheControlThatDidNotAmplify) {
    const struct {
        int status;
        bool control;
        std::string line;
    } cases[] = {
        {kNoExponentialWindow, false, "no exponential window: " + zentrimo::outcomeExplanation(kNoExponentialWindow)},
        {kNoExponentialPhase, false, "no exponential phase: " + zentrimo::outcomeExplanation(kNoExponentialPhase)},
        {kLogisticFitFailed, false, "logistic fit failed: " + zentrimo::outcomeExplanation(kLogisticFitFailed)},
        // A control with a CT amplified: its missing window is a failure.
        {kNoExponentialWindow, true, "no exponential window: " + zentrimo::outcomeExplanation(kNoExponentialWindow)},
        {kNoExponentialPhase, true, zentrimo::kControlExplanation},
        {kLogisticFitFailed, true, zentrimo::kControlExplanation},
        {zentrimo::kAnalysed, false, ""},
        {zentrimo::kAnalysed, true, ""},
        {zentrimo::kNoData, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zentrimo::failureLine(c.status, c.control), c.line) << c.status << " " << c.control;
    }
    EXPECT_EQ(std::string(zentrimo::kControlExplanation), "No amplification, as expected of a negative control.");
}

// The summary line counts each failed outcome in the table's words.
TEST(outcomeText, summaryCountsUseTheTablesWords) {
    zentrimo::RunOutcome outcome;
    outcome.completed = true;
    outcome.samples = 10;
    outcome.analysed = 4;
    outcome.noWindow = 1;
    outcome.noPhase = 2;
    outcome.fitFailed = 3;
    EXPECT_EQ(zentrimo::outcomeCounts(outcome),
              "10 samples: 4 analysed, 6 failed (1 no exponential window, 2 no exponential phase, 3 logistic fit "
              "failed)");
}

}  // namespace
