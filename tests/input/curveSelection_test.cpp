// The line for a selection that takes no curve: every selected id, then the
// first one the curves left by the ones before it lack, with the ids of its
// kind those curves have.
#include "input/curveSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zentrimo::CurveIds;
using zentrimo::InstrumentSelection;

// Two runs of one experiment: GAPDH in both, bACTXY only in Run002.
const std::vector<CurveIds> kCurves = {{"e1", "Run001", "GAPDH", "FAM"},
                                       {"e1", "Run001", "GAPDH", "FAM"},
                                       {"e1", "Run002", "bACTXY", "HEX"},
                                       {"e1", "Run002", "GAPDH", "FAM"}};

TEST(curveSelection, namesTheFirstIdNoCurveHasWithTheIdsThere) {
    const struct {
        InstrumentSelection selection;
        const char* problem;
    } cases[] = {
        {{"", "", "bACT", ""}, "no curve matches --target 'bACT'; the file has targets 'GAPDH', 'bACTXY'"},
        {{"", "Run003", "", ""}, "no curve matches --run 'Run003'; the file has runs 'Run001', 'Run002'"},
        // Earlier ids narrow the curves whose ids are offered.
        {{"", "Run001", "bACTXY", ""},
         "no curve matches --run 'Run001' --target 'bACTXY'; with --run 'Run001' the file has target 'GAPDH'"},
        {{"e1", "Run002", "bACTXY", "FAM"},
         "no curve matches --experiment 'e1' --run 'Run002' --target 'bACTXY' --dye 'FAM'; with --experiment 'e1' "
         "--run 'Run002' --target 'bACTXY' the file has dye 'HEX'"},
        // The first missing id in the order experiment, run, target, dye.
        {{"e9", "Run009", "", ""}, "no curve matches --experiment 'e9' --run 'Run009'; the file has experiment 'e1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        EXPECT_EQ(zentrimo::noCurveMatches(c.selection, kCurves), c.problem);
    }
}

TEST(curveSelection, listsAtMostEightIdsAndSaysWhenThereIsNoCurve) {
    std::vector<CurveIds> curves;
    for (const char* target : {"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T2"}) {
        curves.push_back({"", "", target, ""});
    }
    EXPECT_EQ(zentrimo::noCurveMatches({"", "", "X", ""}, curves),
              "no curve matches --target 'X'; the file has targets 'T1', 'T2', 'T3', 'T4', 'T5', 'T6', 'T7', "
              "'T8', ...");
    curves.pop_back();
    curves.pop_back();
    EXPECT_EQ(zentrimo::noCurveMatches({"", "", "X", ""}, curves),
              "no curve matches --target 'X'; the file has targets 'T1', 'T2', 'T3', 'T4', 'T5', 'T6', 'T7', 'T8'");
    EXPECT_EQ(zentrimo::noCurveMatches({"", "", "X", ""}, {}),
              "no curve matches --target 'X'; the file has no curve with amplification data");
    // Ids are shown as messages show them: control characters as "?".
    EXPECT_EQ(zentrimo::noCurveMatches({"", "", "a\tb", ""}, {{"", "", "c\nd", ""}}),
              "no curve matches --target 'a?b'; the file has target 'c?d'");
}

TEST(curveSelection, onlyIdsSelectCurves) {
    EXPECT_FALSE(zentrimo::selectsCurves({}));
    InstrumentSelection byDescription;
    byDescription.namesFromDescription = true;
    EXPECT_FALSE(zentrimo::selectsCurves(byDescription));
    EXPECT_TRUE(zentrimo::selectsCurves({"", "", "", "FAM"}));
}

}  // namespace
