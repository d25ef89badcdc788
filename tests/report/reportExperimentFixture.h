// The experiment the report's experiment tests draw: a dilution series, two
// targets tested between three conditions and four reference candidates, set
// by hand; and the readers of the page it makes (its sections, drawings,
// ticks, points and lines).
#ifndef ZENTRIMO_TESTS_REPORT_REPORTEXPERIMENTFIXTURE_H
#define ZENTRIMO_TESTS_REPORT_REPORTEXPERIMENTFIXTURE_H

#include "report/htmlReport.h"

#include "../output/finishedAnalyzer.h"

#include "reportPage.h"
#include "support/finishedRuns.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace reportExperiment {

using zentrimo::CurveFlag;
using zentrimo::QuantRow;
using zentrimo::QuantRun;
using zentrimo::ReferenceStability;
using zentrimo::StandardCurve;
using zentrimo::TestFlag;
using zentrimo::TestRow;
using namespace zentrimo::test;

// The dilution series of target Dil: CT = 35 - 3.3 log10(quantity), the
// standards at 10, 100, 1000 and 10000 copies a little off the line.
constexpr double kIntercept = 35, kSlope = -3.3;
constexpr double kStandardOffsets[] = {0.2, -0.15, 0.1, -0.2};
inline double lineCt(double log10Quantity) { return kIntercept + kSlope * log10Quantity; }

inline QuantRow quantRow(const std::string& target, const std::string& sample, const std::string& type, double ctMean) {
    QuantRow r;
    r.target = target;
    r.sample = sample;
    r.type = type;
    r.n = 2;
    r.ctMean = ctMean;
    r.ctSe = 0.05;
    r.efficiency = 0.9;
    r.efficiencySe = 0.005;
    r.log2Value = 0;
    r.fold = 1;
    r.foldLow = 0.5;
    r.foldHigh = 2;
    return r;
}

inline StandardCurve dilutionCurve() {
    StandardCurve c;
    c.target = "Dil";
    c.unit = "copies";
    c.n = 8;
    c.slope = kSlope;
    c.slopeSe = 0.02;
    c.intercept = kIntercept;
    c.interceptSe = 0.1;
    c.rSquared = 0.999;
    c.quantityMin = 10;
    c.quantityMax = 10000;
    c.efficiency = 1.0092;
    c.efficiencySe = 0.01;
    c.methodEfficiency = 0.9;
    c.methodEfficiencySe = 0.005;
    c.flags = {CurveFlag::efficiencyDisagrees};
    c.leftOut = {{"Dil_S5_1", "not analysed"}};
    return c;
}

inline TestRow testRow(const std::string& target, const std::string& condition, std::size_t n, double log2Fold,
                       double low, double high, const std::string& test, double p, double pAdjusted) {
    TestRow r;
    r.target = target;
    r.condition = condition;
    r.control = "A";
    r.n = n;
    r.nControl = condition == "*" ? 0 : 3;
    r.log2Fold = log2Fold;
    r.log2FoldLow = low;
    r.log2FoldHigh = high;
    r.test = test;
    r.p = p;
    r.pAdjusted = pAdjusted;
    return r;
}

// Two targets: Dil with its standards, two unknowns (u1 read from the curve
// at 10^2.5 copies, u2 without a quantity) and a standard whose replicates
// gave no shared quantity; Ref without standards. Conditions A (control), B
// and C tested per target; four reference candidates.
inline QuantRun experiment() {
    QuantRun run;
    zentrimo::Quantification& q = run.quantification;
    q.targets = {"Dil", "Ref"};
    q.samples = {"S1", "S2", "S3", "S4", "u1", "u2", "mixed"};
    for (int k = 0; k < 4; ++k) {
        QuantRow r = quantRow("Dil", "S" + std::to_string(k + 1), "std", lineCt(k + 1) + kStandardOffsets[k]);
        r.standardQuantity = std::pow(10.0, k + 1);
        q.rows.push_back(r);
    }
    QuantRow u1 = quantRow("Dil", "u1", "unkn", lineCt(2.5));
    u1.quantity = std::pow(10.0, 2.5);
    u1.quantityLow = 200;
    u1.quantityHigh = 500;
    q.rows.push_back(u1);
    q.rows.push_back(quantRow("Dil", "u2", "unkn", 20));
    q.rows.push_back(quantRow("Dil", "mixed", "std", 25));
    for (const char* sample : {"S1", "u1"}) q.rows.push_back(quantRow("Ref", sample, "unkn", 18));
    run.curves = {dilutionCurve()};

    run.tests.conditions = {"A", "B", "C"};
    run.tests.control = "A";
    run.tests.rows = {testRow("Dil", "B", 3, 1.234567, 0.5, 1.96912, "Welch t-test", 0.0123456, 0.0246912),
                      testRow("Dil", "C", 1, 2, kNan, kNan, "", kNan, kNan),
                      testRow("Dil", "*", 7, kNan, kNan, kNan, "Welch ANOVA", 0.03, 0.045),
                      testRow("Ref", "B", 3, -0.25, -0.75, 0.25, "Welch t-test", 0.3125, 0.46875)};
    run.tests.rows[1].flags = {TestFlag::singleSample};
    run.tests.rows[1].reason = "fewer than 2 samples in the condition or the control";

    ReferenceStability s;
    s.steps = {{{{"Ref", 0.5}, {"Dil", 0.3}, {"Alt", 0.42}, {"Odd", kNan}}, "Odd"},
               {{{"Ref", 0.45}, {"Dil", 0.28}, {"Alt", 0.4}}, "Ref"},
               {{{"Dil", 0.25}, {"Alt", 0.25}}, ""}};
    s.variations = {{"V2/3", 2, 0.2}, {"V3/4", 3, 0.1}};
    s.ranking = {"Dil", "Alt", "Ref", "Odd"};
    s.recommended = 3;
    s.reason = "V3/4 is below 0.15: the 3 most stable candidates are enough";
    s.samples = 6;
    s.leftOutSamples = {6};
    run.stability = s;
    return run;
}

inline std::string page(const QuantRun* run) {
    Zentrimo a;
    zentrimo::test::fill(a);
    zentrimo::RunInfo info{"9.8.7", "plates/p.tsv", "plates/p.results.tsv"};
    std::optional<zentrimo::QuantRun> quant;
    if (run != nullptr) quant = *run;
    return zentrimo::htmlReport(zentrimo::test::finished(a, {}, false, quant), info);
}

// A section of the page: from its heading to the next one's; empty when the
// page has none.
inline std::string section(const std::string& page, const std::string& id) {
    const std::size_t start = page.find("<h2 id=\"" + id + "\">");
    if (start == std::string::npos) return "";
    return page.substr(start, page.find("<h2 ", start + 1) - start);
}

// The <details> whose opening tag carries `attribute`, e.g. data-curve="1".
inline std::string details(const std::string& page, const std::string& attribute) {
    const std::size_t at = page.find(attribute);
    if (at == std::string::npos) return "";
    const std::size_t start = page.rfind("<details", at);
    return page.substr(start, page.find("</details>\n", at) + 11 - start);
}

// The first <svg> of a class in `text`, whole.
inline std::string svg(const std::string& text, const std::string& cssClass, std::size_t from = 0) {
    const std::size_t start = text.find("<svg class=\"" + cssClass + "\"", from);
    if (start == std::string::npos) return "";
    return text.substr(start, text.find("</svg>", start) + 6 - start);
}

// Tick labels of a drawing by their text: the x of those below the plot
// ("ax mid"), the y of the grid line of those left of it ("ax end", whose
// baseline is 3 below its line).
inline std::map<std::string, double> ticksBelow(const std::string& plot) {
    std::map<std::string, double> xs;
    static const std::regex tick(R"re(<text class="ax mid" x="([^"]*)" y="[^"]*">([^<]*)</text>)re");
    for (std::sregex_iterator t(plot.begin(), plot.end(), tick), end; t != end; ++t) {
        xs[(*t)[2]] = std::atof((*t)[1].str().c_str());
    }
    return xs;
}
inline std::map<std::string, double> ticksLeft(const std::string& plot) {
    std::map<std::string, double> ys;
    static const std::regex tick(R"re(<text class="ax end" x="[^"]*" y="([^"]*)">([-0-9.]+)</text>)re");
    for (std::sregex_iterator t(plot.begin(), plot.end(), tick), end; t != end; ++t) {
        ys[(*t)[2]] = std::atof((*t)[1].str().c_str()) - 3;
    }
    return ys;
}

// The numbers of a path's "d" or a polyline's "points" of a class, as
// (x, y) pairs.
inline std::vector<std::pair<double, double>> points(const std::string& plot, const std::string& element,
                                                     const std::string& cssClass) {
    const std::string head = "<" + element + " class=\"" + cssClass + "\" " + (element == "path" ? "d" : "points");
    const std::size_t start = plot.find(head);
    if (start == std::string::npos) return {};
    const std::vector<double> numbers = coordinates(plot.substr(start, plot.find("/>", start) - start));
    std::vector<std::pair<double, double>> xy;
    for (std::size_t k = 0; k + 1 < numbers.size(); k += 2) {
        if (element == "path") {
            xy.push_back({numbers[k], numbers[k + 1]});
            ++k;  // the 0 of "h0"
        } else {
            xy.push_back({numbers[k], numbers[k + 1]});
        }
    }
    return xy;
}

// Each line of a class as x1, y1, x2, y2, in order.
inline std::vector<std::vector<double>> lines(const std::string& plot, const std::string& cssClass) {
    std::vector<std::vector<double>> found;
    const std::regex line("<line class=\"" + cssClass +
                          "\" x1=\"([^\"]*)\" y1=\"([^\"]*)\" x2=\"([^\"]*)\" y2=\"([^\"]*)\"");
    for (std::sregex_iterator l(plot.begin(), plot.end(), line), end; l != end; ++l) {
        found.push_back({std::atof((*l)[1].str().c_str()), std::atof((*l)[2].str().c_str()),
                         std::atof((*l)[3].str().c_str()), std::atof((*l)[4].str().c_str())});
    }
    return found;
}

}  // namespace reportExperiment

#endif
