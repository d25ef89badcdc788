/*
 * Builds the experiment's three tab-separated tables and their one-line summaries from the
 * quantification's standard curves, condition tests and reference stability. Each table starts
 * with a fixed header made by line(), then adds one row per curve, test row or stability value,
 * with cells in the same order as the header names. The header and the row builder must therefore
 * change together, or every later column shifts under the wrong name. The summaries read the same
 * structures and return text without a line end, ready to follow a prefix on standard error.
 */
#include "output/experimentTables.h"

#include "base/numberText.h"
#include "base/tabText.h"
#include "output/quantTable.h"
#include "output/resultCells.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zentrimo {

namespace {

// Joins the cells with single tabs and ends with a line feed, so an empty vector gives just a line
// feed. Cells are written as given, with no quoting.
std::string line(const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (k > 0) text += '\t';
        text += cells[k];
    }
    return text + '\n';
}

}  // namespace

// One row per curve, in the order given. The point count is written as an integer through
// std::to_string, while every measured number goes through quantNumberCell. Either way the 15
// cells line up with the 15 header names.
std::string standardCurveTable(const std::vector<StandardCurve>& curves) {
    std::string out =
        line({"target", "points", "slope", "slope_se", "intercept", "intercept_se", "r2", "efficiency", "efficiency_se",
              "method_efficiency", "method_efficiency_se", "quantity_min", "quantity_max", "unit", "flags"});
    for (const StandardCurve& c : curves) {
        out +=
            line({cellText(c.target), std::to_string(c.n), quantNumberCell(c.slope), quantNumberCell(c.slopeSe),
                  quantNumberCell(c.intercept), quantNumberCell(c.interceptSe), quantNumberCell(c.rSquared),
                  quantNumberCell(c.efficiency), quantNumberCell(c.efficiencySe), quantNumberCell(c.methodEfficiency),
                  quantNumberCell(c.methodEfficiencySe), quantNumberCell(c.quantityMin), quantNumberCell(c.quantityMax),
                  cellText(c.unit), quantFlagCell(c.flags, curveFlagName)});
    }
    return out;
}

// Fourteen cells per row, matching the fourteen header names. The test name r.test is written as
// it stands, while the counts n and n_control are plain integers.
std::string testTable(const ConditionTests& tests) {
    std::string out = line({"target", "condition", "control", "n", "n_control", "log2_fold", "log2_fold_low",
                            "log2_fold_high", "test", "statistic", "df", "p", "p_adjusted", "flags"});
    for (const TestRow& r : tests.rows) {
        out += line({cellText(r.target), cellText(r.condition), cellText(r.control), std::to_string(r.n),
                     std::to_string(r.nControl), quantNumberCell(r.log2Fold), quantNumberCell(r.log2FoldLow),
                     quantNumberCell(r.log2FoldHigh), r.test, quantNumberCell(r.statistic), quantNumberCell(r.df),
                     quantNumberCell(r.p), quantNumberCell(r.pAdjusted), quantFlagCell(r.flags, testFlagName)});
    }
    return out;
}

std::string stabilityTable(const ReferenceStability& stability) {
    std::string out = line({"step", "target", "m_value", "excluded"});
    // Steps are numbered from 1, so index 0 is written as step 1. Only the value whose target
    // equals that step's excluded name is marked yes; every other value of the step gets no.
    for (std::size_t s = 0; s < stability.steps.size(); ++s) {
        const StabilityStep& step = stability.steps[s];
        for (const StabilityValue& v : step.values) {
            out += line({std::to_string(s + 1), cellText(v.target), quantNumberCell(v.m),
                         v.target == step.excluded ? "yes" : "no"});
        }
    }
    // The pairwise variations follow all the steps: an empty step cell, the label in the target
    // column, the value in m_value and an empty excluded cell.
    for (const PairwiseVariation& v : stability.variations) out += line({"", v.label, quantNumberCell(v.value), ""});
    return out;
}

// Counts the targets with a singular form for exactly one, then adds a clause per curve. A curve
// whose slope is NaN has no fit and shows its reason instead of numbers. A fitted curve reads ";
// T: slope S, efficiency E, R2 R, N points", followed by each of its flag names.
std::string standardCurveSummary(const std::vector<StandardCurve>& curves) {
    std::string text = std::to_string(curves.size()) + (curves.size() == 1 ? " target" : " targets");
    for (const StandardCurve& c : curves) {
        text += "; " + c.target + ": ";
        if (std::isnan(c.slope)) {
            text += "no curve (" + c.reason + ")";
            continue;
        }
        text += "slope " + formatNumber(c.slope);
        // A slope too near 0 has no efficiency to name.
        const bool nearZero = std::find(c.flags.begin(), c.flags.end(), CurveFlag::slopeNearZero) != c.flags.end();
        text += nearZero ? ", no efficiency" : ", efficiency " + formatNumber(c.efficiency);
        // The method's own efficiency is shown only when it is a number, beside the one derived
        // from the slope.
        if (!std::isnan(c.methodEfficiency)) text += " (the analysis's " + formatNumber(c.methodEfficiency) + ")";
        text += ", R2 " + formatNumber(c.rSquared) + ", " + std::to_string(c.n) + " points";
        for (CurveFlag flag : c.flags) text += std::string(", ") + curveFlagName(flag);
    }
    return text;
}

std::string testSummary(const ConditionTests& tests) {
    // Both early returns come before any counting, so with fewer than two conditions the rows are
    // never read.
    if (tests.conditions.empty()) {
        return "no conditions (a design's condition column or --condition PROPERTY gives them): no tests";
    }
    if (tests.conditions.size() == 1) return "one condition, " + tests.conditions.front() + ": no tests";
    std::size_t significant = 0;
    std::size_t tested = 0;
    for (const TestRow& r : tests.rows) {
        // Rows without an adjusted p are not counted as tested at all. For example, adjusted p
        // values of 0.01, 0.2 and NaN give "2 tests, 1 with adjusted p below 0.05".
        if (std::isnan(r.pAdjusted)) continue;
        ++tested;
        // The cut is strict, so an adjusted p of exactly 0.05 is tested but not counted as below.
        if (r.pAdjusted < 0.05) ++significant;
    }
    return std::to_string(tests.conditions.size()) + " conditions against " + tests.control +
           (tests.controlGiven ? "" : std::string(" (the control: ") + kFirstConditionNote + ")") + ": " +
           std::to_string(tested) + (tested == 1 ? " test, " : " tests, ") + std::to_string(significant) +
           " with adjusted p below 0.05";
}

std::string stabilitySummary(const ReferenceStability& stability) {
    // The candidate count is taken from the first step's values, which hold every candidate, and
    // is 0 when there are no steps.
    std::string text = std::to_string(stability.steps.empty() ? 0 : stability.steps.front().values.size()) +
                       " candidates over " + std::to_string(stability.samples) + " samples";
    if (!stability.ranking.empty()) {
        text += "; most stable first:";
        for (std::size_t k = 0; k < stability.ranking.size(); ++k) text += (k > 0 ? ", " : " ") + stability.ranking[k];
    }
    // A recommendation of 0 means none is given, so the "use" clause is left out.
    if (stability.recommended > 0) text += "; use " + std::to_string(stability.recommended);
    if (!stability.reason.empty()) text += " (" + stability.reason + ")";
    return text;
}

}  // namespace zentrimo
