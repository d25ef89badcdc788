#include "report/reportSections.h"

#include "output/resultCells.h"

#include "base/numberText.h"
#include "report/htmlText.h"
#include "report/readableNumbers.h"
#include "report/reportPlots.h"
#include "report/reportStyle.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace zentrimo::report {

namespace {

// Missing values are shown as a dash; the summary says what it stands for.
const char* const kMissing = "\xE2\x80\x93";
const char* const kPlusMinus = " \xC2\xB1 ";

std::string valueText(double value, bool missing) { return missing ? kMissing : formatNumber(value); }

// A record's or sample's flags, each in alarm colour, with an amplified
// control's CT gap; empty for none.
std::string flagsText(const QualityFlags& flags, double ntcCtGap = NAN) {
    std::string text;
    for (QualityFlag flag : flags) {
        if (!text.empty()) text += " \xC2\xB7 ";
        text += "<span>" + std::string(flagName(flag)) + "</span>";
        if (flag == QualityFlag::negativeControlAmplified && std::isfinite(ntcCtGap)) {
            text += " (CT gap " + formatNumber(ntcCtGap) + ")";
        }
    }
    return text;
}

std::string detailsOpen(bool open) { return open ? "<details open>" : "<details>"; }

// A list of any length, always open: past a screenful it scrolls inside its
// box, so the sections after it stay in reach (printing shows it whole).
std::string scrollingList(std::size_t items) {
    return items > kScrollAboveItems ? "<details open class=\"scroll\">" : "<details open>";
}

// "Completed with failed samples" for "completed with failed samples".
std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// A failed outcome's heading and sentence come from the table the tidy and
// JSON messages and the command line's lines use, so all say the same.
const char* outcomeHeading(int status) {
    const OutcomeText* text = zentrimo::outcomeText(status);
    return text ? text->heading : "Analysed";
}

// The sentence as HTML, each option it names as code, which a narrow panel
// does not break at its hyphens.
std::string explanationHtml(const std::string& sentence) {
    std::string html;
    std::size_t at = 0;
    for (std::size_t option = sentence.find("--"); option != std::string::npos; option = sentence.find("--", at)) {
        std::size_t end = option + 2;
        auto inName = [&sentence](std::size_t k) {
            return std::islower(static_cast<unsigned char>(sentence[k])) || sentence[k] == '-';
        };
        while (end < sentence.size() && inName(end)) ++end;
        html += htmlText(sentence.substr(at, option - at)) + "<code>" +
                htmlText(sentence.substr(option, end - option)) + "</code>";
        at = end;
    }
    return html + htmlText(sentence.substr(at));
}

void appendMessages(std::string& out, const char* title, const std::vector<std::string>& messages) {
    out += scrollingList(messages.size()) + "<summary>" + title + " (" + std::to_string(messages.size()) +
           ")</summary>";
    if (!messages.empty()) {
        out += "<ul>";
        for (const std::string& m : messages) out += "<li>" + htmlText(withoutLineEnd(m)) + "</li>";
        out += "</ul>";
    }
    out += "</details>\n";
}

// A value as people read it, a dash when missing.
template <typename Readable>
std::string readableText(double value, bool missing, Readable readable) {
    return missing ? kMissing : readable(value);
}

// "E 85.1 % ± 0.74 · CT 21.01": the efficiency in percent, its standard error
// in percentage points, CT in cycles; `full` gives the values as the result
// table writes them instead ("E 0.850774 ± 0.00736062 · CT 21.0137").
std::string panelTitle(const SampleView& v, bool full) {
    const bool hasE = !v.absent(kEfficiency), hasSe = !v.absent(kEfficiencyStderr);
    std::string title = "E " + (full ? valueText(v.value(kEfficiency), !hasE)
                                     : readableText(v.value(kEfficiency), !hasE, efficiencyPercent));
    if (hasE || hasSe) {
        title += kPlusMinus + (full ? valueText(v.value(kEfficiencyStderr), !hasSe)
                                    : readableText(v.value(kEfficiencyStderr), !hasSe, efficiencyStderrPoints));
    }
    return title + " \xC2\xB7 CT " +
           (full ? valueText(v.value(kCt), v.absent(kCt)) : readableText(v.value(kCt), v.absent(kCt), cycleText));
}

// A readable text with the full one in its tooltip.
std::string withFullValues(const std::string& readable, const std::string& full) {
    return "<span title=\"" + htmlText(full) + "\">" + htmlText(readable) + "</span>";
}

// A sample that failed; a negative control without amplification did not.
bool failedSample(const SampleView& v) { return v.status != 0 && !v.controlWithoutAmplification(); }

// The well and sample type of a sample from an export, e.g. "A1 · ntc".
std::string originText(const SampleView& v) {
    return htmlText(v.origin->well) + " \xC2\xB7 " + htmlText(v.origin->sampleType);
}

void appendSamplePanel(std::string& out, const SampleView& v) {
    const bool control = v.controlWithoutAmplification();
    out += "<figure class=\"panel";
    if (control) {
        out += " control";
    } else if (v.status != 0) {
        out += " failed";
    }
    out += "\" id=\"sample-" + std::to_string(v.number) + "\" data-sample=\"" + std::to_string(v.number) +
           "\" data-status=\"" + std::to_string(v.status) + "\"";
    if (!v.flags.empty()) out += " data-flags=\"" + flagList(v.flags, " ") + "\"";
    out += ">";
    out += "<figcaption><span class=\"name\" title=\"" + htmlText(v.name) + "\">" + htmlText(v.name) + "</span>";
    if (v.origin != nullptr) out += "<br><span class=\"origin\">" + originText(v) + "</span>";
    out += "<br>" + withFullValues(panelTitle(v, false), panelTitle(v, true)) + "</figcaption>";
    out += samplePlotSwitch(v) + samplePlot(v);
    if (control) {
        // Said plainly, without the alarm colour of a failed outcome.
        out += "<p title=\"" + htmlText(v.message) + "\">" + htmlText(kControlExplanation) + "</p>";
    } else if (v.status != 0) {
        // The heading in alarm colour, then what it means and what to try;
        // the sample's own messages stay in the tooltip.
        out += "<p class=\"outcome\" title=\"" + htmlText(v.message) + "\">" + outcomeHeading(v.status) + "</p>";
        out += "<p class=\"why\">" + explanationHtml(outcomeExplanation(v.status)) + "</p>";
    }
    if (!v.flags.empty()) out += "<p class=\"flags\">" + flagsText(v.flags, v.ntcCtGap) + "</p>";
    out += "</figure>\n";
}

// Genes in order of first appearance, each with its samples in plate order.
std::vector<std::pair<std::string, std::vector<const SampleView*>>> byGene(const std::vector<SampleView>& samples) {
    std::vector<std::pair<std::string, std::vector<const SampleView*>>> genes;
    std::map<std::string, std::size_t> index;
    for (const SampleView& v : samples) {
        const auto found = index.emplace(v.gene, genes.size());
        if (found.second) genes.push_back({v.gene, {}});
        genes[found.first->second].second.push_back(&v);
    }
    return genes;
}

// One table row per record (a TableRecord or a GroupView): its name, then
// its values, a missing value or a statistic of a single value shown as
// missing, then its flags.
template <typename Record>
void appendRecordRows(std::string& out, const std::vector<Record>& records) {
    for (const Record& record : records) {
        out += "<tr><td>" + htmlText(record.name) + "</td>";
        for (std::size_t j = 0; j < record.missing.size(); ++j) {
            out += "<td>" + valueText((*record.values)[j], record.absent(j)) + "</td>";
        }
        out += "<td class=\"flags\">" + flagsText(record.flags) + "</td></tr>\n";
    }
}

// Per flag: how many samples carry it and its rule.
void appendFlagLegend(std::string& out, const ReportResults& results) {
    std::map<QualityFlag, std::size_t> counts;
    std::size_t flagged = 0;
    for (const SampleView& v : results.samples) {
        for (QualityFlag flag : v.flags) ++counts[flag];
        flagged += v.flags.empty() ? 0 : 1;
    }
    out += detailsOpen(true) + "<summary>Quality flags (" + std::to_string(flagged) +
           (flagged == 1 ? " sample" : " samples") + " flagged)</summary>"
           "<table class=\"legend\"><tr><th>Flag</th><th>Samples</th><th>Rule</th></tr>";
    for (QualityFlag flag : kQualityFlags) {
        out += "<tr><td>" + std::string(flagName(flag)) + "</td><td>" + std::to_string(counts[flag]) +
               "</td><td style=\"text-align:left\">" + htmlText(flagRule(flag)) + "</td></tr>";
    }
    out += "</table></details>\n";
}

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
    std::map<QuantFlag, std::size_t> counts;
    std::size_t flagged = 0;
    for (const QuantRow& row : q.rows) {
        for (QuantFlag flag : row.flags) ++counts[flag];
        flagged += row.flags.empty() ? 0 : 1;
    }
    out += detailsOpen(true) + "<summary>Flags of the relative quantities (" + std::to_string(flagged) +
           (flagged == 1 ? " row" : " rows") + " flagged)</summary>"
           "<table class=\"legend\"><tr><th>Flag</th><th>Rows</th><th>Rule</th></tr>";
    for (QuantFlag flag : kQuantFlags) {
        out += "<tr><td>" + std::string(quantFlagName(flag)) + "</td><td>" + std::to_string(counts[flag]) +
               "</td><td style=\"text-align:left\">" + htmlText(quantFlagRule(flag)) + "</td></tr>";
    }
    out += "</table></details>\n";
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
    out += "<table class=\"expr tests\"><tr><th>Condition</th><th>n</th><th>log2 fold change</th>"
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
               "</td><td class=\"flags\">" +
               testFlagsText(row->flags);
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
                                     CurveFlag::efficiencyDisagrees};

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

}  // namespace

void appendSummary(std::string& out, const ReportResults& results, const RunInfo& info) {
    // Negative controls without amplification are counted apart, not among
    // the failed samples or their outcomes.
    const RunOutcome& outcome = results.outcome;
    const std::size_t failed = outcome.failed();

    // The run's word first, in the words of the summary line on standard
    // error, with the exit status the named form gives it.
    const bool clean = outcome.completed && failed == 0;
    out += "<h2 id=\"summary\">Summary</h2><p class=\"status " + std::string(clean ? "ok" : "bad") +
           "\" id=\"run-status\">" + htmlText(capitalised(outcomeWord(outcome))) + " \xC2\xB7 exit status " +
           std::to_string(namedExitStatus(outcome)) + " \xC2\xB7 " + htmlText(outcomeCounts(outcome)) + "</p>\n";
    out += "<div class=\"cols\"><table class=\"kv\">";
    auto row = [&out](const std::string& key, const std::string& value) {
        out += "<tr><td>" + key + "</td><td>" + value + "</td></tr>";
    };
    row("Input", htmlText(info.input));
    if (!info.result.empty()) row("Result", htmlText(info.result));
    const std::string word = htmlText(outcomeWord(outcome));
    row("Outcome", outcome.completed && failed == 0 ? word : "<span class=\"bad\">" + word + "</span>");
    row("Run status", std::to_string(results.runStatus));
    row("Samples", std::to_string(outcome.samples));
    row("Analysed", std::to_string(outcome.analysed));
    row("Failed", failed == 0 ? "0" : "<span class=\"bad\">" + std::to_string(failed) + "</span>");
    const std::pair<int, std::size_t> causes[] = {{kNoExponentialWindow, outcome.noWindow},
                                                  {kNoExponentialPhase, outcome.noPhase},
                                                  {kLogisticFitFailed, outcome.fitFailed}};
    // Each outcome's row explains itself in its tooltip.
    auto explainedRow = [&out](const std::string& key, const std::string& value, const std::string& sentence) {
        out += "<tr title=\"" + htmlText(sentence) + "\"><td>" + key + "</td><td>" + value + "</td></tr>";
    };
    for (const auto& cause : causes) {
        if (cause.second == 0) continue;
        explainedRow(std::string("&nbsp;&nbsp;") + outcomeHeading(cause.first), std::to_string(cause.second),
                     outcomeExplanation(cause.first));
    }
    if (results.fromInstrument) {
        explainedRow("Negative controls without amplification", std::to_string(outcome.controlsWithoutAmplification),
                     kControlExplanation);
    }
    row("Warnings", std::to_string(outcome.warnings));
    out += "</table><table class=\"kv\">";
    row("Samples read", results.inputByRow ? "by row" : "by column");
    row("Largest window p-value (MAX_FP)", formatNumber(results.settings.maxPValue));
    row("Window efficiency (MIN_EFF .. MAX_EFF)",
        formatNumber(results.settings.minEfficiency) + " .. " + formatNumber(results.settings.maxEfficiency));
    row("Largest exponential phase (MAX_EP_Size)", formatNumber(results.settings.maxExpPhaseSize));
    row("First data index", std::to_string(results.settings.firstDataIndex));
    if (!info.version.empty()) row("Program", "zentrimo " + htmlText(info.version));
    out += "</table></div>\n<p>Numbers are those of the result table; " + std::string(kMissing) +
           " marks a value it writes as <code>Error!</code>, and a standard error or CV% of a single value, "
           "which it writes as 0 (see the flags below).</p>\n";
    appendFlagLegend(out, results);
    appendMessages(out, "Warnings", results.warnings);
    appendMessages(out, "Errors", results.errors);
}

void appendOverview(std::string& out, const ReportResults& results) {
    out += "<h2 id=\"overview\">Replicate groups</h2>\n";
    if (results.groups.empty()) {
        out += "<p>No replicate groups.</p>\n";
        return;
    }
    out += "<figure class=\"chart\"><figcaption>CT per replicate group: each replicate (dot), mean (bar)" +
           std::string(kPlusMinus) + "standard error</figcaption>" + ctSpread(results) + "</figure>\n";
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
        out += "<p>Tests between conditions: each condition against the control <b>" + htmlText(tests->control) +
               "</b>, the samples of a condition its replicates; p adjusted (Benjamini-Hochberg) over " +
               (tests->rows.size() == 1 ? std::string("the 1 test")
                                        : "all " + std::to_string(tests->rows.size()) + " tests") +
               ".</p>\n";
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
        out += "<details open data-target=\"" + std::to_string(t + 1) +
               "\"><summary>" + htmlText(target);
        if (reference) out += " <span class=\"ref\">reference</span>";
        out += " (" + std::to_string(rows.size()) + (rows.size() == 1 ? " sample" : " samples") +
               ")</summary>\n" + expressionPlot(rows) + "\n";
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
    out += "<h2 id=\"standard-curves\">Standard curves</h2>\n<p>CT against the log10 of the quantity: each "
           "standard's mean CT a dot at its quantity, the fitted line over the standards' range, each unknown an "
           "open circle at the quantity read from the curve. The curve's efficiency is 10^(-1/slope) - 1, the "
           "analysis's is the target's own from its amplification curves.</p>\n";
    std::map<CurveFlag, std::size_t> counts;
    std::size_t flagged = 0;
    for (const StandardCurve& curve : run.curves) {
        for (CurveFlag flag : curve.flags) ++counts[flag];
        flagged += curve.flags.empty() ? 0 : 1;
    }
    out += detailsOpen(true) + "<summary>Flags of the curves (" + std::to_string(flagged) +
           (flagged == 1 ? " curve" : " curves") + " flagged)</summary>"
           "<table class=\"legend\"><tr><th>Flag</th><th>Curves</th><th>Rule</th></tr>";
    for (CurveFlag flag : kCurveFlags) {
        out += "<tr><td>" + std::string(curveFlagName(flag)) + "</td><td>" + std::to_string(counts[flag]) +
               "</td><td style=\"text-align:left\">" + htmlText(curveFlagRule(flag)) + "</td></tr>";
    }
    out += "</table></details>\n";

    for (std::size_t k = 0; k < run.curves.size(); ++k) {
        const StandardCurve& curve = run.curves[k];
        std::vector<const QuantRow*> rows;
        for (const QuantRow& row : run.quantification.rows) {
            if (row.target == curve.target) rows.push_back(&row);
        }
        out += "<details open data-curve=\"" + std::to_string(k + 1) +
               "\"><summary>" + htmlText(curve.target) + " (" + std::to_string(curve.n) +
               (curve.n == 1 ? " point" : " points") + ")</summary>\n";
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
        out += "<div class=\"cols\"><figure class=\"chart\"><figcaption>M of each candidate with every candidate "
               "in the set, lower is more stable (the ranking follows from excluding one at a time)</figcaption>" +
               barChart(bars, NAN, "M") + "</figure>";
        if (!s.variations.empty()) {
            std::vector<Bar> variations;
            for (const PairwiseVariation& v : s.variations) {
                variations.push_back({v.label, v.value, v.n == s.recommended});
            }
            out += "<figure class=\"chart\"><figcaption>Pairwise variation V n/n+1: how much the next candidate "
                   "still changes the normalisation factor (limit " +
                   formatNumber(kVariationLimit) + "; green: the number recommended)</figcaption>" +
                   barChart(variations, kVariationLimit, "V") + "</figure>";
        }
        out += "</div>\n";
        out += scrollingList(s.steps.size()) + "<summary>M at each step (" + std::to_string(s.steps.size()) +
               (s.steps.size() == 1 ? " step" : " steps") + ")</summary><table><tr><th>Step</th><th>M of each "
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

void appendSamples(std::string& out, const ReportResults& results, bool large) {
    out += "<h2 id=\"samples\">Samples</h2>\n";
    if (results.samples.empty()) {
        out += "<p>No samples.</p>\n";
        return;
    }
    // A group of one sample would only repeat its panel, so only groups of
    // replicates are overlaid.
    std::size_t replicated = 0;
    for (const GroupView& group : results.groups) replicated += group.members.size() > 1 ? 1 : 0;
    if (replicated > 0) {
        out += detailsOpen(!large) + "<summary>Curves of each replicate group overlaid (" +
               std::to_string(replicated) + (replicated == 1 ? " group" : " groups") +
               " of two or more samples; ticks: CT)</summary>";
        for (std::size_t g = 0; g < results.groups.size(); ++g) {
            const GroupView& group = results.groups[g];
            if (group.members.size() < 2) continue;
            const double mean = (*group.values)[kGroupCtMean], se = (*group.values)[kGroupCtStderr];
            // A standard error of a single CT is missing, not 0; a dash alone
            // when both are missing.
            const bool noMean = group.absent(kGroupCtMean), noSe = group.absent(kGroupCtStderr);
            const std::string ct = "CT " + readableText(mean, noMean, cycleText) +
                                   (noMean && noSe ? "" : kPlusMinus + readableText(se, noSe, cycleText));
            const std::string full =
                "CT " + valueText(mean, noMean) + (noMean && noSe ? "" : kPlusMinus + valueText(se, noSe));
            out += "<div class=\"group\" data-group=\"" + std::to_string(g + 1) + "\"><b>" + htmlText(group.name) +
                   "</b> " + withFullValues(ct, full) + groupOverlay(results, group) + "</div>\n";
        }
        out += "</details>\n";
    }
    out += markKey() + "\n";
    for (const auto& gene : byGene(results.samples)) {
        std::size_t failed = 0;
        for (const SampleView* v : gene.second) failed += failedSample(*v) ? 1 : 0;
        out += detailsOpen(!large) + "<summary>" + htmlText(gene.first) + " (" + std::to_string(gene.second.size()) +
               (gene.second.size() == 1 ? " sample" : " samples");
        if (failed > 0) out += ", <span class=\"bad\">" + std::to_string(failed) + " failed</span>";
        out += ")</summary>\n";
        for (const SampleView* v : gene.second) appendSamplePanel(out, *v);
        out += "</details>\n";
    }
}

void appendTables(std::string& out, const ReportResults& results) {
    out += "<h2 id=\"tables\">Replicate group table</h2>\n<table><tr><th>Group</th><th>Efficiency mean</th>"
           "<th>Efficiency SE</th><th>Efficiency CV%</th><th>CT mean</th><th>CT SE</th><th>CT CV%</th>"
           "<th>Flags</th></tr>\n";
    appendRecordRows(out, results.groups);
    out += "</table>\n<h2>Gene table</h2>\n<table><tr><th>Gene</th><th>Efficiency mean</th><th>Efficiency SE</th>"
           "<th>Mean CV% of efficiency</th><th>Mean CV% of CT</th><th>Flags</th></tr>\n";
    appendRecordRows(out, results.genes);
    out += "</table>\n";
}

}  // namespace zentrimo::report
