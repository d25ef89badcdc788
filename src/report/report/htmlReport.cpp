#include "report/htmlReport.h"

#include "report/htmlText.h"
#include "report/plateMap.h"
#include "report/reportResults.h"
#include "report/reportSections.h"
#include "report/reportStyle.h"

namespace zentrimo {

std::string htmlReport(const FinishedRun& run, const RunInfo& info) {
    const report::ReportResults results = report::gatherResults(run.view);
    const bool large = results.samples.size() > kCollapseAboveSamples;

    // Room for the whole page at once: a page takes 2.8 to 3.3 KB a sample
    // (the plates of ../shared/data), and a text that outgrows its room moves
    // into one twice as large, holding both at once (about 6 KB a sample
    // with room for 2 KB; hundreds of MB on a plate of 100,000 samples).
    std::string out;
    out.reserve(4096 + results.samples.size() * 3584);
    out +=
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width\">";
    out += "<title>Zentrimo report: " + htmlText(info.input) + "</title><style>" + report::reportCss() +
           "</style></head><body>\n";
    out += "<h1>Zentrimo report: " + htmlText(info.input) + "</h1>\n";
    const QuantRun* experiment = run.experiment();
    // The answer of tested conditions first, before the run's summary.
    const bool answer = experiment != nullptr && !experiment->tests.rows.empty();
    out += "<p>";
    if (answer) out += "<a href=\"#answer\">Answer</a> \xC2\xB7 ";
    out += "<a href=\"#summary\">Summary</a> \xC2\xB7 ";
    if (report::hasPlateMap(results)) out += "<a href=\"#plate\">Plate map</a> \xC2\xB7 ";
    out += "<a href=\"#overview\">Replicate groups</a> \xC2\xB7 ";
    if (run.quant) out += "<a href=\"#expression\">Relative expression</a> \xC2\xB7 ";
    const bool curves = experiment != nullptr && !experiment->curves.empty();
    const bool stability = experiment != nullptr && experiment->stability.has_value();
    if (curves) out += "<a href=\"#standard-curves\">Standard curves</a> \xC2\xB7 ";
    if (stability) out += "<a href=\"#reference-stability\">Reference stability</a> \xC2\xB7 ";
    out += "<a href=\"#samples\">Samples</a> \xC2\xB7 <a href=\"#tables\">Tables</a></p>\n";
    if (answer) report::appendAnswer(out, *experiment);
    report::appendSummary(out, results, info);
    report::appendPlateMap(out, results);
    report::appendOverview(out, results);
    if (run.quant) {
        report::appendRelativeExpression(out, run.quant->quantification, &run.quant->tests);
    }
    if (curves) report::appendStandardCurves(out, *experiment);
    if (stability) report::appendReferenceStability(out, *experiment->stability);
    report::appendSamples(out, results, large);
    report::appendTables(out, results);
    out += "</body></html>\n";
    return out;
}

}  // namespace zentrimo
