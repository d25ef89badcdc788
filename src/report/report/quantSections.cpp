// The sections of the report page on the quantification: relative
// expression with its tests, standard curves and reference stability, with
// the cells that round their numbers for reading. Apart from the run's own
// sections (reportSections.cpp), which every page has.
#include "report/reportSections.h"

#include "base/numberText.h"
#include "output/experimentTables.h"
#include "report/answerLines.h"
#include "report/htmlText.h"
#include "report/readableNumbers.h"
#include "report/reportPlots.h"
#include "report/sectionText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zentrimo::report {

// What the sections share (sectionText.h).
using namespace detail;

namespace {

// The numbers of the quantification sections are rounded for reading, each
// with the full value as the quantification table writes it (the shortest
// text that reads back exactly) in its tooltip. A value that is not a finite
// number is a dash in both; a cell of nothing but missing values is a dash
// alone, with no tooltip.
std::string fullText(double value) { return std::isfinite(value) ? shortestNumber(value) : kMissing; }

// One value.
template <typename Readable>
std::string quantCell(double value, Readable readable) {
    return std::isfinite(value) ? withFullValues(readable(value), fullText(value)) : kMissing;
}

// A value and its standard error, "value ± SE"; a dash for either missing.
template <typename Readable, typename ReadableSe>
std::string quantCell(double value, double se, Readable readable, ReadableSe readableSe) {
    if (!std::isfinite(value) && !std::isfinite(se)) return kMissing;
    return withFullValues(readable(value) + kPlusMinus + readableSe(se), fullText(value) + kPlusMinus + fullText(se));
}

// An interval, "low .. high".
template <typename Readable>
std::string intervalCell(double low, double high, Readable readable) {
    if (!std::isfinite(low) && !std::isfinite(high)) return kMissing;
    return withFullValues(readable(low) + " .. " + readable(high), fullText(low) + " .. " + fullText(high));
}

// Log2 values, log2 fold changes and their intervals with two decimals, as
// CTs are written. Their standard errors, as those of efficiencies, slopes
// and intercepts, with two significant digits: a small error stays a number
// ("0.0041") instead of a "0.00" that reads as none.
std::string log2Text(double value) { return fixedDecimals(value, 2); }
std::string twoDigits(double value) { return significantDigits(value, 2); }

// Slope and intercept of a standard curve with three decimals; R² with four
// (0.9990 and 0.9999 differ in what a curve is worth); M of the reference
// stability with three, as it is read beside the limit 0.15.
std::string threeDecimals(double value) { return fixedDecimals(value, 3); }
std::string fourDecimals(double value) { return fixedDecimals(value, 4); }

std::string quantFlagsText(const std::vector<QuantFlag>& flags) {
    std::string text;
    for (QuantFlag flag : flags) {
        if (!text.empty()) text += " \xC2\xB7 ";
        text += "<span>" + std::string(quantFlagName(flag)) + "</span>";
    }
    return text;
}

// The names, escaped and in bold, joined by commas.
std::string nameList(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "<b>" : ", <b>") + htmlText(name) + "</b>";
    return list;
}

// How the values were made: normalised or not, against what they are scaled,
// what was left out and why, and the rule of each row flag with its count.
void appendExpressionBasis(std::string& out, const Quantification& q) {
    out += "<p>";
    if (q.normalised) {
        out += std::string("Normalised to the reference ") + (q.references.size() == 1 ? "target " : "targets ") +
               nameList(q.references);
    } else {
        out += "<strong class=\"bad\">Not normalised: no reference targets</strong>";
    }
    out += " \xC2\xB7 ";
    out += q.calibrator.empty() ? "scaled to the geometric mean of the samples"
                                : "calibrator <b>" + htmlText(q.calibrator) + "</b>";
    if (q.leftOut.empty()) out += " \xC2\xB7 nothing left out";
    out += "</p>\n";
    if (!q.leftOut.empty()) {
        out += scrollingList(q.leftOut.size()) + "<summary>Left out of the quantification (" +
               std::to_string(q.leftOut.size()) + ")</summary><table><tr><th>Name</th><th>Reason</th></tr>";
        for (const LeftOut& l : q.leftOut) {
            out += "<tr><td>" + htmlText(l.name) + "</td><td style=\"text-align:left\">" + htmlText(l.reason) +
                   "</td></tr>";
        }
        out += "</table></details>\n";
    }
    appendFlagTable(out, q.rows, kQuantFlags, FlagWords<QuantFlag>{quantFlagName, quantFlagRule},
                    "Flags of the relative quantities", " row", " rows", "Rows");
}

void appendExpressionTable(std::string& out, const std::vector<const QuantRow*>& rows) {
    out += "<table class=\"expr\"><tr><th>Sample</th><th>Condition</th><th>n</th><th>CT mean" +
           std::string(kPlusMinus) + "SE</th><th>Efficiency" + kPlusMinus + "SE (source)</th><th>log2 value" +
           kPlusMinus + "SE</th><th>Fold</th><th>95 % interval</th><th>Flags</th></tr>\n";
    for (const QuantRow* row : rows) {
        out += "<tr><td>" + htmlText(row->sample);
        if (row->calibrator) out += " <b>calibrator</b>";
        out += "</td><td>" + htmlText(row->condition) + "</td><td>" + std::to_string(row->n) + "</td><td>" +
               quantCell(row->ctMean, row->ctSe, cycleText, cycleText) + "</td><td>" +
               quantCell(row->efficiency, row->efficiencySe, efficiencyPercent, efficiencyStderrPoints);
        if (!std::isnan(row->efficiency)) out += std::string(" (") + efficiencySourceName(row->efficiencySource) + ")";
        out += "</td><td>" + quantCell(row->log2Value, row->log2ValueSe, log2Text, twoDigits) + "</td><td>" +
               quantCell(row->fold, quantityText) + "</td><td>" +
               intervalCell(row->foldLow, row->foldHigh, quantityText);
        out += "</td><td class=\"flags\">" + quantFlagsText(row->flags) + "</td></tr>\n";
    }
    out += "</table>\n";
}

std::string testFlagsText(const std::vector<TestFlag>& flags) {
    std::string text;
    for (TestFlag flag : flags) {
        if (!text.empty()) text += " \xC2\xB7 ";
        text += "<span>" + std::string(testFlagName(flag)) + "</span>";
    }
    return text;
}

// The tests of one target: each condition against the control, then the
// overall test of every condition; why a p is missing beside the flags.
void appendTestTable(std::string& out, const std::vector<const TestRow*>& rows) {
    out +=
        "<table class=\"expr tests\"><tr><th>Condition</th><th>n</th><th>log2 fold change</th>"
        "<th>95 % interval</th><th>Test</th><th>p</th><th>Adjusted p</th><th>Flags</th></tr>\n";
    for (const TestRow* row : rows) {
        const bool overall = row->condition == "*";
        out += "<tr><td>";
        out += overall ? std::string("all conditions") : htmlText(row->condition) + " vs " + htmlText(row->control);
        out += "</td><td>";
        out += overall ? std::to_string(row->n) : std::to_string(row->n) + " vs " + std::to_string(row->nControl);
        out += "</td><td>" + quantCell(row->log2Fold, log2Text) + "</td><td>" +
               intervalCell(row->log2FoldLow, row->log2FoldHigh, log2Text);
        out += "</td><td>" + (row->test.empty() ? std::string(kMissing) : htmlText(row->test)) + "</td><td>" +
               quantCell(row->p, pValueText) + "</td><td>" + quantCell(row->pAdjusted, pValueText) +
               "</td><td class=\"flags\">" + testFlagsText(row->flags);
        if (!row->reason.empty()) out += (row->flags.empty() ? "" : " \xC2\xB7 ") + htmlText(row->reason);
        out += "</td></tr>\n";
    }
    out += "</table>\n";
}

std::string curveFlagsText(const std::vector<CurveFlag>& flags) {
    std::string text;
    for (CurveFlag flag : flags) {
        if (!text.empty()) text += " \xC2\xB7 ";
        text += "<span>" + std::string(curveFlagName(flag)) + "</span>";
    }
    return text;
}

constexpr CurveFlag kCurveFlags[] = {CurveFlag::noCurve, CurveFlag::twoPoints, CurveFlag::slopeNotNegative,
                                     CurveFlag::slopeNearZero, CurveFlag::efficiencyDisagrees};

bool hasCurve(const StandardCurve& curve) {
    return std::isfinite(curve.slope) && std::isfinite(curve.intercept) &&
           std::find(curve.flags.begin(), curve.flags.end(), CurveFlag::noCurve) == curve.flags.end();
}

// A curve's numbers: both efficiencies with their standard errors (percent
// and percentage points, as every efficiency of the page), R², slope and
// intercept with theirs, the points and the quantities they span.
std::string curveNumbers(const StandardCurve& c) {
    const std::string unit = c.unit.empty() ? "" : " " + htmlText(c.unit);
    return "Efficiency: curve " + quantCell(c.efficiency, c.efficiencySe, efficiencyPercent, efficiencyStderrPoints) +
           ", analysis " +
           quantCell(c.methodEfficiency, c.methodEfficiencySe, efficiencyPercent, efficiencyStderrPoints) +
           " \xC2\xB7 R\xC2\xB2 " + quantCell(c.rSquared, fourDecimals) + " \xC2\xB7 slope " +
           quantCell(c.slope, c.slopeSe, threeDecimals, twoDigits) + " \xC2\xB7 intercept " +
           quantCell(c.intercept, c.interceptSe, threeDecimals, twoDigits) + " \xC2\xB7 " + std::to_string(c.n) +
           (c.n == 1 ? " point" : " points") + ", quantities " +
           intervalCell(c.quantityMin, c.quantityMax, quantityText) + unit;
}

// How the control was chosen where the command line does not name it.
std::string controlNoteHtml(const ConditionTests& tests) {
    if (tests.controlGiven) return "";
    return " (" + explanationHtml(kFirstConditionNote) + ")";
}

// The tests that gave a p-value: those over which p is adjusted.
std::size_t testCount(const ConditionTests& tests) {
    std::size_t count = 0;
    for (const TestRow& row : tests.rows) count += std::isfinite(row.p) ? 1 : 0;
    return count;
}

}  // namespace

void appendAnswer(std::string& out, const QuantRun& run) {
    const ConditionTests& tests = run.tests;
    out += "<h2 id=\"answer\">Answer</h2>\n<p>Each target of interest in each condition against the control <b>" +
           htmlText(tests.control) + "</b>" + controlNoteHtml(tests) +
           ": the fold change with its 95 % interval, the p-value adjusted over the " +
           std::to_string(testCount(tests)) + (testCount(tests) == 1 ? " test" : " tests") +
           " of the targets of interest, and the samples with a value in the condition and in the control.</p>\n";
    const std::vector<std::string> lines = answerLines(tests);
    if (lines.empty()) {
        out += "<p>No target of interest was tested.</p>\n";
    } else {
        out += "<ul class=\"answer\">";
        for (const std::string& line : lines) out += "<li>" + htmlText(line) + "</li>";
        out += "</ul>\n";
    }
    const std::string references = referencesLine(run.quantification, tests, run.stability ? &*run.stability : nullptr);
    if (!references.empty()) out += "<p>" + htmlText(references) + "</p>\n";
}

void appendRelativeExpression(std::string& out, const Quantification& q, const ConditionTests* tests) {
    out += "<h2 id=\"expression\">Relative expression</h2>\n";
    if (!q.problem.empty()) {
        out += "<p class=\"bad\">No relative quantities: " + htmlText(q.problem) + "</p>\n";
        return;
    }
    appendExpressionBasis(out, q);
    const bool tested = tests != nullptr && !tests->rows.empty();
    if (tested) {
        const std::size_t count = testCount(*tests);
        out += "<p>Tests between conditions: each condition against the control <b>" + htmlText(tests->control) +
               "</b>" + controlNoteHtml(*tests) +
               ", the samples of a condition its replicates; p adjusted (Benjamini-Hochberg) over " +
               (count == 1 ? std::string("the 1 test") : "all " + std::to_string(count) + " tests") +
               " of the targets of interest; reference targets are not tested.</p>\n";
    } else if (tests != nullptr && !tests->problem.empty()) {
        out += "<p class=\"bad\">No tests between conditions: " + htmlText(tests->problem) + "</p>\n";
    }
    // Rows by target, the targets in the order of the quantification (a row
    // of a target it does not list follows them).
    std::vector<std::pair<std::string, std::vector<const QuantRow*>>> targets;
    std::map<std::string, std::size_t> index;
    for (const std::string& target : q.targets) {
        if (index.emplace(target, targets.size()).second) targets.push_back({target, {}});
    }
    for (const QuantRow& row : q.rows) {
        const auto found = index.emplace(row.target, targets.size());
        if (found.second) targets.push_back({row.target, {}});
        targets[found.first->second].second.push_back(&row);
    }
    if (q.rows.empty()) {
        out += "<p>No relative quantities.</p>\n";
        return;
    }
    // Open for any number of targets: like the rest of the page above the
    // sample panels, the results are read first.
    for (std::size_t t = 0; t < targets.size(); ++t) {
        const auto& [target, rows] = targets[t];
        if (rows.empty()) continue;
        bool reference = false;
        for (const std::string& r : q.references) reference = reference || r == target;
        for (const QuantRow* row : rows) reference = reference || row->reference;
        out += "<details open data-target=\"" + std::to_string(t + 1) + "\"><summary>" + htmlText(target);
        if (reference) out += " <span class=\"ref\">reference</span>";
        out += " (" + std::to_string(rows.size()) + (rows.size() == 1 ? " sample" : " samples") + ")</summary>\n" +
               expressionPlot(rows) + "\n";
        appendExpressionTable(out, rows);
        if (tested) {
            std::vector<const TestRow*> targetTests;
            for (const TestRow& row : tests->rows) {
                if (row.target == target) targetTests.push_back(&row);
            }
            if (!targetTests.empty()) appendTestTable(out, targetTests);
        }
        out += "</details>\n";
    }
}

void appendStandardCurves(std::string& out, const QuantRun& run) {
    out +=
        "<h2 id=\"standard-curves\">Standard curves</h2>\n<p>CT against the log10 of the quantity: each "
        "standard's mean CT a dot at its quantity, the fitted line over the standards' range, each unknown an "
        "open circle at the quantity read from the curve. The curve's efficiency is 10^(-1/slope) - 1, the "
        "analysis's is the target's own from its amplification curves.</p>\n";
    appendFlagTable(out, run.curves, kCurveFlags, FlagWords<CurveFlag>{curveFlagName, curveFlagRule},
                    "Flags of the curves", " curve", " curves", "Curves");

    for (std::size_t k = 0; k < run.curves.size(); ++k) {
        const StandardCurve& curve = run.curves[k];
        std::vector<const QuantRow*> rows;
        for (const QuantRow& row : run.quantification.rows) {
            if (row.target == curve.target) rows.push_back(&row);
        }
        out += "<details open data-curve=\"" + std::to_string(k + 1) + "\"><summary>" + htmlText(curve.target) + " (" +
               std::to_string(curve.n) + (curve.n == 1 ? " point" : " points") + ")</summary>\n";
        if (hasCurve(curve)) {
            out += "<p>" + curveNumbers(curve) + "</p>\n" + standardCurvePlot(curve, rows) + "\n";
        } else {
            out += "<p class=\"bad\">No curve: " + htmlText(curve.reason) + "</p>\n";
        }
        if (!curve.flags.empty()) out += "<p class=\"flags\">" + curveFlagsText(curve.flags) + "</p>\n";
        if (!curve.leftOut.empty()) {
            out += scrollingList(curve.leftOut.size()) + "<summary>Standards left out of the curve (" +
                   std::to_string(curve.leftOut.size()) + ")</summary><table><tr><th>Name</th><th>Reason</th></tr>";
            for (const LeftOut& l : curve.leftOut) {
                out += "<tr><td>" + htmlText(l.name) + "</td><td style=\"text-align:left\">" + htmlText(l.reason) +
                       "</td></tr>";
            }
            out += "</table></details>\n";
        }
        out += "</details>\n";
    }
}

void appendReferenceStability(std::string& out, const ReferenceStability& s) {
    out += "<h2 id=\"reference-stability\">Reference stability</h2>\n";
    if (!s.problem.empty()) {
        out += "<p class=\"bad\">No stability of the candidates: " + htmlText(s.problem) + "</p>\n";
        return;
    }
    out += "<p>";
    if (s.recommended > 0 && s.recommended <= s.ranking.size()) {
        const std::vector<std::string> chosen(s.ranking.begin(), s.ranking.begin() + s.recommended);
        out += (s.noVariationBelowLimit ? "<strong class=\"bad\">" : "<strong>") + std::string("Use the ") +
               std::to_string(s.recommended) + " most stable candidates</strong>: " + nameList(chosen);
    } else {
        out += "<strong class=\"bad\">No number of references can be recommended</strong>";
    }
    if (!s.reason.empty()) out += " (" + htmlText(s.reason) + ")";
    out += " \xC2\xB7 " + std::to_string(s.samples) + (s.samples == 1 ? " sample counts" : " samples count");
    if (!s.leftOutSamples.empty()) {
        out += ", " + std::to_string(s.leftOutSamples.size()) + " left out (a candidate has no value)";
    }
    out += "</p>\n";
    if (!s.ranking.empty()) {
        out += "<p>Ranking, the most stable first: ";
        for (std::size_t r = 0; r < s.ranking.size(); ++r) {
            out += (r == 0 ? "" : " \xC2\xB7 ") + std::to_string(r + 1) + ". <b>" + htmlText(s.ranking[r]) + "</b>";
        }
        out += "</p>\n";
    }
    if (!s.steps.empty()) {
        // The first step, every candidate in the set, the most stable first;
        // a candidate without M last.
        std::vector<Bar> bars;
        for (const StabilityValue& v : s.steps.front().values) bars.push_back({v.target, v.m, false});
        std::stable_sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) {
            return !std::isnan(a.value) && (std::isnan(b.value) || a.value < b.value);
        });
        out +=
            "<div class=\"cols\"><figure class=\"chart\"><figcaption>M of each candidate with every candidate "
            "in the set, lower is more stable (the ranking follows from excluding one at a time)</figcaption>" +
            barChart(bars, NAN, "M") + "</figure>";
        if (!s.variations.empty()) {
            std::vector<Bar> variations;
            for (const PairwiseVariation& v : s.variations) {
                variations.push_back({v.label, v.value, v.n == s.recommended});
            }
            out +=
                "<figure class=\"chart\"><figcaption>Pairwise variation V n/n+1: how much the next candidate "
                "still changes the normalisation factor (limit " +
                formatNumber(kVariationLimit) + "; green: the number recommended)</figcaption>" +
                barChart(variations, kVariationLimit, "V") + "</figure>";
        }
        out += "</div>\n";
        out += scrollingList(s.steps.size()) + "<summary>M at each step (" + std::to_string(s.steps.size()) +
               (s.steps.size() == 1 ? " step" : " steps") +
               ")</summary><table><tr><th>Step</th><th>M of each "
               "candidate in the set</th><th>Leaves the set</th></tr>";
        for (std::size_t k = 0; k < s.steps.size(); ++k) {
            out += "<tr><td>" + std::to_string(k + 1) + "</td><td style=\"text-align:left\">";
            const std::vector<StabilityValue>& values = s.steps[k].values;
            for (std::size_t v = 0; v < values.size(); ++v) {
                out += (v == 0 ? "" : " \xC2\xB7 ") + htmlText(values[v].target) + " " +
                       quantCell(values[v].m, threeDecimals);
            }
            out += "</td><td>" + (s.steps[k].excluded.empty() ? std::string(kMissing) : htmlText(s.steps[k].excluded)) +
                   "</td></tr>";
        }
        out += "</table></details>\n";
    }
}
}  // namespace zentrimo::report
