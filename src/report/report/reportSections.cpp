#include "report/reportSections.h"

#include "output/resultCells.h"

#include "base/exitStatus.h"
#include "base/numberText.h"
#include "report/htmlText.h"
#include "report/readableNumbers.h"
#include "report/reportPlots.h"
#include "report/reportStyle.h"
#include "report/sectionText.h"

#include <cctype>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace zentrimo::report {

namespace detail {

std::string detailsOpen(bool open) { return open ? "<details open>" : "<details>"; }

std::string scrollingList(std::size_t items) {
    return items > kScrollAboveItems ? "<details open class=\"scroll\">" : "<details open>";
}

std::string withFullValues(const std::string& readable, const std::string& full) {
    return "<span title=\"" + htmlText(full) + "\">" + htmlText(readable) + "</span>";
}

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

}  // namespace detail

// What the sections share (sectionText.h).
using namespace detail;

namespace {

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

// "Completed with failed samples" for "completed with failed samples".
std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// The tooltip of the analysis's status code in the summary.
const char* const kAnalysisCodeExplanation =
    "The code the analysis ends with, as the positional form's exit code and the result table give it: the last "
    "sample's code (0 analysed) when the run completed, else why it stopped. The exit status above is the named "
    "form's, over every sample.";

// "0 (last sample analysed)", "-8 (no data in the table)".
std::string analysisCodeText(int code) {
    for (const StatusMeaning& entry : kStatusMeanings) {
        if (entry.status == code) return std::to_string(code) + " (" + entry.meaning + ")";
    }
    return std::to_string(code);
}

// A failed outcome's heading and sentence come from the table the tidy and
// JSON messages and the command line's lines use, so all say the same.
const char* outcomeHeading(int status) {
    const OutcomeText* text = zentrimo::outcomeText(status);
    return text ? text->heading : "Analysed";
}

void appendMessages(std::string& out, const char* title, const std::vector<std::string>& messages) {
    out +=
        scrollingList(messages.size()) + "<summary>" + title + " (" + std::to_string(messages.size()) + ")</summary>";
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
    appendFlagTable(out, results.samples, kQualityFlags, FlagWords<QualityFlag>{flagName, flagRule}, "Quality flags",
                    " sample", " samples", "Samples");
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
    // The analysis's own status code, which the result table's closing text
    // and the positional form's exit code give: the last sample's code
    // where the run completed. Named apart from the exit status above, which
    // sums up every sample.
    out += "<tr title=\"" + htmlText(kAnalysisCodeExplanation) + "\"><td>Analysis status code</td><td>" +
           htmlText(analysisCodeText(results.runStatus)) + "</td></tr>";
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
        out += detailsOpen(!large) + "<summary>Curves of each replicate group overlaid (" + std::to_string(replicated) +
               (replicated == 1 ? " group" : " groups") + " of two or more samples; ticks: CT)</summary>";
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
    out +=
        "<h2 id=\"tables\">Replicate group table</h2>\n<table><tr><th>Group</th><th>Efficiency mean</th>"
        "<th>Efficiency SE</th><th>Efficiency CV%</th><th>CT mean</th><th>CT SE</th><th>CT CV%</th>"
        "<th>Flags</th></tr>\n";
    appendRecordRows(out, results.groups);
    out +=
        "</table>\n<h2>Gene table</h2>\n<table><tr><th>Gene</th><th>Efficiency mean</th><th>Efficiency SE</th>"
        "<th>Mean CV% of efficiency</th><th>Mean CV% of CT</th><th>Flags</th></tr>\n";
    appendRecordRows(out, results.genes);
    out += "</table>\n";
}

}  // namespace zentrimo::report
