// The experiment around the relative quantities in the report: the tests
// beside each target's expression, the standard curves and the reference
// stability, each shown (and linked) only when the run made it, hostile
// names kept out of the markup, and the drawings read back: the standards,
// the unknowns and the fitted line where their numbers put them, the bars and
// the limit of the pairwise variation on their axis. The experiment is set by
// hand; its numbers are tested in tests/quant.
#include "report/htmlReport.h"

#include "../output/finishedAnalyzer.h"

#include "reportPage.h"
#include "support/finishedRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using zentrimo::CurveFlag;
using zentrimo::QuantRow;
using zentrimo::QuantRun;
using zentrimo::ReferenceStability;
using zentrimo::StandardCurve;
using zentrimo::TestFlag;
using zentrimo::TestRow;
using zentrimo::test::count;
using zentrimo::test::kDash;
using zentrimo::test::kInf;
using zentrimo::test::kNan;
using zentrimo::test::kPlusMinus;
using zentrimo::test::shown;
using zentrimo::test::coordinates;
using zentrimo::test::validUtf8;


// The dilution series of target Dil: CT = 35 - 3.3 log10(quantity), the
// standards at 10, 100, 1000 and 10000 copies a little off the line.
constexpr double kIntercept = 35, kSlope = -3.3;
constexpr double kStandardOffsets[] = {0.2, -0.15, 0.1, -0.2};
double lineCt(double log10Quantity) { return kIntercept + kSlope * log10Quantity; }

QuantRow quantRow(const std::string& target, const std::string& sample, const std::string& type, double ctMean) {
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

StandardCurve dilutionCurve() {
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

TestRow testRow(const std::string& target, const std::string& condition, std::size_t n, double log2Fold,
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
QuantRun experiment() {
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

std::string page(const QuantRun* run) {
    Zentrimo a;
    zentrimo::test::fill(a);
    zentrimo::RunInfo info{"9.8.7", "plates/p.tsv", "plates/p.results.tsv"};
    std::optional<zentrimo::QuantRun> quant;
    if (run != nullptr) quant = *run;
    return zentrimo::htmlReport(zentrimo::test::finished(a, {}, false, quant), info);
}

// A section of the page: from its heading to the next one's; empty when the
// page has none.
std::string section(const std::string& page, const std::string& id) {
    const std::size_t start = page.find("<h2 id=\"" + id + "\">");
    if (start == std::string::npos) return "";
    return page.substr(start, page.find("<h2 ", start + 1) - start);
}

// The <details> whose opening tag carries `attribute`, e.g. data-curve="1".
std::string details(const std::string& page, const std::string& attribute) {
    const std::size_t at = page.find(attribute);
    if (at == std::string::npos) return "";
    const std::size_t start = page.rfind("<details", at);
    return page.substr(start, page.find("</details>\n", at) + 11 - start);
}

// The first <svg> of a class in `text`, whole.
std::string svg(const std::string& text, const std::string& cssClass, std::size_t from = 0) {
    const std::size_t start = text.find("<svg class=\"" + cssClass + "\"", from);
    if (start == std::string::npos) return "";
    return text.substr(start, text.find("</svg>", start) + 6 - start);
}

// Tick labels of a drawing by their text: the x of those below the plot
// ("ax mid"), the y of the grid line of those left of it ("ax end", whose
// baseline is 3 below its line).
std::map<std::string, double> ticksBelow(const std::string& plot) {
    std::map<std::string, double> xs;
    static const std::regex tick(R"re(<text class="ax mid" x="([^"]*)" y="[^"]*">([^<]*)</text>)re");
    for (std::sregex_iterator t(plot.begin(), plot.end(), tick), end; t != end; ++t) {
        xs[(*t)[2]] = std::atof((*t)[1].str().c_str());
    }
    return xs;
}
std::map<std::string, double> ticksLeft(const std::string& plot) {
    std::map<std::string, double> ys;
    static const std::regex tick(R"re(<text class="ax end" x="[^"]*" y="([^"]*)">([-0-9.]+)</text>)re");
    for (std::sregex_iterator t(plot.begin(), plot.end(), tick), end; t != end; ++t) {
        ys[(*t)[2]] = std::atof((*t)[1].str().c_str()) - 3;
    }
    return ys;
}

// The numbers of a path's "d" or a polyline's "points" of a class, as
// (x, y) pairs.
std::vector<std::pair<double, double>> points(const std::string& plot, const std::string& element,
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
std::vector<std::vector<double>> lines(const std::string& plot, const std::string& cssClass) {
    std::vector<std::vector<double>> found;
    const std::regex line("<line class=\"" + cssClass +
                          "\" x1=\"([^\"]*)\" y1=\"([^\"]*)\" x2=\"([^\"]*)\" y2=\"([^\"]*)\"");
    for (std::sregex_iterator l(plot.begin(), plot.end(), line), end; l != end; ++l) {
        found.push_back({std::atof((*l)[1].str().c_str()), std::atof((*l)[2].str().c_str()),
                         std::atof((*l)[3].str().c_str()), std::atof((*l)[4].str().c_str())});
    }
    return found;
}

TEST(reportExperiment, eachSectionAndItsLinkOnlyWhenTheRunMadeIt) {
    const QuantRun all = experiment();
    QuantRun none = all;
    none.curves.clear();
    none.tests.rows.clear();
    none.stability.reset();
    QuantRun curvesOnly = none;
    curvesOnly.curves = all.curves;
    QuantRun testsOnly = none;
    testsOnly.tests = all.tests;
    QuantRun stabilityOnly = none;
    stabilityOnly.stability = all.stability;
    const struct {
        const char* label;
        const QuantRun* run;
        bool curves, tests, stability;
    } cases[] = {
        {"no quantities", nullptr, false, false, false}, {"nothing besides", &none, false, false, false},
        {"curves", &curvesOnly, true, false, false},     {"tests", &testsOnly, false, true, false},
        {"stability", &stabilityOnly, false, false, true}, {"all", &all, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string p = page(c.run);
        EXPECT_EQ(p.find("<h2 id=\"standard-curves\">Standard curves</h2>") != std::string::npos, c.curves);
        EXPECT_EQ(p.find("<a href=\"#standard-curves\">Standard curves</a>") != std::string::npos, c.curves);
        EXPECT_EQ(p.find("<h2 id=\"reference-stability\">Reference stability</h2>") != std::string::npos,
                  c.stability);
        EXPECT_EQ(p.find("<a href=\"#reference-stability\">Reference stability</a>") != std::string::npos,
                  c.stability);
        EXPECT_EQ(count(p, "<table class=\"expr tests\">"), c.tests ? 2u : 0u);
        EXPECT_EQ(p.find("Tests between conditions") != std::string::npos, c.tests);
        EXPECT_TRUE(validUtf8(p));
    }
    // In the contents and on the page: after the relative expression, the
    // curves before the stability, both before the samples.
    const std::string p = page(&all);
    const std::vector<std::string> ids = {"expression", "standard-curves", "reference-stability", "samples"};
    for (std::size_t k = 0; k + 1 < ids.size(); ++k) {
        EXPECT_LT(p.find("<a href=\"#" + ids[k] + "\">"), p.find("<a href=\"#" + ids[k + 1] + "\">")) << ids[k];
        EXPECT_LT(p.find("<h2 id=\"" + ids[k] + "\">"), p.find("<h2 id=\"" + ids[k + 1] + "\">")) << ids[k];
    }
    // Without the two sections, their links and the tests, the page is the
    // one of a run that made none of them.
    std::string rest = p;
    for (const char* id : {"standard-curves", "reference-stability"}) {
        const std::string s = section(p, id);
        rest.erase(rest.find(s), s.size());
    }
    for (const char* item : {"<a href=\"#standard-curves\">Standard curves</a> \xC2\xB7 ",
                             "<a href=\"#reference-stability\">Reference stability</a> \xC2\xB7 "}) {
        rest.erase(rest.find(item), std::string(item).size());
    }
    for (std::size_t at; (at = rest.find("<table class=\"expr tests\">")) != std::string::npos;) {
        rest.erase(at, rest.find("</table>\n", at) + 9 - at);
    }
    const std::size_t note = rest.find("<p>Tests between conditions");
    ASSERT_NE(note, std::string::npos);
    rest.erase(note, rest.find("</p>\n", note) + 5 - note);
    EXPECT_EQ(rest, page(&none));
}

TEST(reportExperiment, testTableGivesFoldIntervalPAndAdjustedPPerTarget) {
    const QuantRun run = experiment();
    const std::string p = page(&run);
    const std::string dil = details(p, "data-target=\"1\""), ref = details(p, "data-target=\"2\"");
    ASSERT_FALSE(dil.empty());
    ASSERT_FALSE(ref.empty());
    EXPECT_NE(section(p, "expression").find("each condition against the control <b>A</b>"), std::string::npos);
    EXPECT_NE(section(p, "expression").find("over all 4 tests"), std::string::npos);
    // The comparison, its n's, fold with interval (two decimals), test, p
    // and adjusted p (two significant digits), each with its full value in
    // the tooltip; the condition without a test says why; the overall test
    // by its name.
    EXPECT_NE(dil.find("<tr><td>B vs A</td><td>3 vs 3</td><td>" + shown("1.234567", "1.23") + "</td><td>" +
                       shown("0.5 .. 1.96912", "0.50 .. 1.97") + "</td><td>Welch t-test</td><td>" +
                       shown("0.0123456", "0.012") + "</td><td>" + shown("0.0246912", "0.025") +
                       "</td><td class=\"flags\"></td></tr>"),
              std::string::npos)
        << dil;
    EXPECT_NE(dil.find("<tr><td>C vs A</td><td>1 vs 3</td><td>" + shown("2", "2.00") + "</td><td>" + kDash +
                       "</td><td>" + kDash +
                       "</td><td>" + kDash + "</td><td>" + kDash +
                       "</td><td class=\"flags\"><span>single-sample</span> \xC2\xB7 fewer than 2 samples in the "
                       "condition or the control</td></tr>"),
              std::string::npos)
        << dil;
    EXPECT_NE(dil.find("<tr><td>all conditions</td><td>7</td><td>" + kDash + "</td><td>" + kDash +
                       "</td><td>Welch ANOVA</td><td>" + shown("0.03", "0.030") + "</td><td>" +
                       shown("0.045", "0.045") + "</td>"),
              std::string::npos)
        << dil;
    // Each target's tests in its own block, after its table of rows.
    EXPECT_EQ(dil.find("0.3125"), std::string::npos);
    EXPECT_NE(ref.find("<tr><td>B vs A</td><td>3 vs 3</td><td>" + shown("-0.25", "-0.25") + "</td><td>" +
                       shown("-0.75 .. 0.25", "-0.75 .. 0.25") + "</td><td>Welch t-test</td><td>" +
                       shown("0.3125", "0.31") + "</td><td>" + shown("0.46875", "0.47") + "</td>"),
              std::string::npos)
        << ref;
    EXPECT_EQ(ref.find("all conditions"), std::string::npos);
    EXPECT_LT(ref.find("<table class=\"expr\">"), ref.find("<table class=\"expr tests\">"));

    // A p far below what a test can tell is a bound, the number in the
    // tooltip.
    QuantRun tiny = run;
    tiny.tests.rows[0].p = 1e-12;
    tiny.tests.rows[0].pAdjusted = 4e-12;
    EXPECT_NE(details(page(&tiny), "data-target=\"1\"")
                  .find("<td>Welch t-test</td><td>" + shown("1e-12", "&lt; 0.0001") + "</td><td>" +
                        shown("4e-12", "&lt; 0.0001") + "</td>"),
              std::string::npos);

    // A control the run lacks is said in place of the tests.
    QuantRun refused = run;
    refused.tests.rows.clear();
    refused.tests.problem = "control '<Z>' is not a condition of this run";
    const std::string s = section(page(&refused), "expression");
    EXPECT_NE(s.find("<p class=\"bad\">No tests between conditions: control &#39;&lt;Z&gt;&#39; is not a "
                     "condition of this run</p>"),
              std::string::npos)
        << s.substr(0, 2000);
    EXPECT_EQ(s.find("expr tests"), std::string::npos);
}

TEST(reportExperiment, namesAppearAsTextNeverAsMarkup) {
    const std::string hostile = "<b>Dil</b>&'\"";
    const std::string escaped = "&lt;b&gt;Dil&lt;/b&gt;&amp;&#39;&quot;";
    QuantRun run = experiment();
    run.quantification.targets[0] = hostile;
    for (QuantRow& r : run.quantification.rows) {
        if (r.target == "Dil") r.target = hostile;
    }
    run.curves[0].target = hostile;
    run.curves[0].unit = "<i>ng</i>";
    run.curves[0].leftOut[0].name = "<s>" + hostile;
    StandardCurve none;
    none.target = "<u>Flat</u>";
    none.flags = {CurveFlag::noCurve};
    none.reason = "all standards at <one> quantity";
    run.curves.push_back(none);
    run.tests.control = "<A>";
    for (TestRow& r : run.tests.rows) {
        if (r.target == "Dil") r.target = hostile;
        if (r.condition == "B") r.condition = "<B>";
        r.control = "<A>";
    }
    run.stability->steps[0].values[1].target = hostile;
    run.stability->ranking[0] = hostile;
    const std::string p = page(&run);
    for (const char* id : {"expression", "standard-curves", "reference-stability"}) {
        SCOPED_TRACE(id);
        const std::string s = section(p, id);
        ASSERT_FALSE(s.empty());
        for (const char* raw : {"<b>Dil", "<i>", "<s>", "<u>", "<one>", "<A>", "<B>"}) {
            EXPECT_EQ(s.find(raw), std::string::npos) << raw;
        }
    }
    EXPECT_NE(section(p, "standard-curves").find("<summary>" + escaped + " (8 points)</summary>"), std::string::npos);
    EXPECT_NE(section(p, "standard-curves").find(">quantity (&lt;i&gt;ng&lt;/i&gt;), log10 axis</text>"),
              std::string::npos);
    EXPECT_NE(section(p, "standard-curves").find("<tr><td>&lt;s&gt;" + escaped + "</td>"), std::string::npos);
    EXPECT_NE(section(p, "standard-curves").find("No curve: all standards at &lt;one&gt; quantity"),
              std::string::npos);
    EXPECT_NE(section(p, "expression").find("<tr><td>&lt;B&gt; vs &lt;A&gt;</td>"), std::string::npos);
    EXPECT_NE(section(p, "reference-stability").find(">" + escaped + "</text>"), std::string::npos);
    EXPECT_NE(section(p, "reference-stability").find("1. <b>" + escaped + "</b>"), std::string::npos);
    EXPECT_TRUE(validUtf8(p));
    EXPECT_EQ(p.find("<script"), std::string::npos);
}

TEST(reportExperiment, standardsUnknownsAndLineLieWhereTheirNumbersPutThem) {
    const QuantRun run = experiment();
    const std::string block = details(page(&run), "data-curve=\"1\"");
    ASSERT_FALSE(block.empty());
    // The title's numbers: both efficiencies in percent, R², slope,
    // intercept, points and the quantities' range, each rounded with its
    // full value in the tooltip.
    const std::string pm = kPlusMinus, dot = " \xC2\xB7 ";
    EXPECT_NE(block.find("<p>Efficiency: curve " + shown("1.0092" + pm + "0.01", "100.9 %" + pm + "1.0") +
                         ", analysis " + shown("0.9" + pm + "0.005", "90.0 %" + pm + "0.50") + dot + "R\xC2\xB2 " +
                         shown("0.999", "0.9990") + dot + "slope " +
                         shown("-3.3" + pm + "0.02", "-3.300" + pm + "0.020") + dot + "intercept " + shown("35" + pm + "0.1", "35.000" + pm + "0.10") + dot +
                         "8 points, quantities " + shown("10 .. 10000", "10.0 .. 10000") + " copies</p>"),
              std::string::npos)
        << block.substr(0, 600);
    EXPECT_NE(block.find("<p class=\"flags\"><span>efficiency-disagrees</span></p>"), std::string::npos);
    EXPECT_NE(block.find("<tr><td>Dil_S5_1</td><td style=\"text-align:left\">not analysed</td></tr>"),
              std::string::npos);
    const std::string plot = svg(block, "stdplot");
    ASSERT_FALSE(plot.empty());

    // The quantity axis: a decade per tick, evenly spaced.
    const std::map<std::string, double> below = ticksBelow(plot);
    for (const char* q : {"10", "100", "1000", "10000"}) ASSERT_EQ(below.count(q), 1u) << q;
    const double x10 = below.at("10"), decade = (below.at("10000") - x10) / 3;
    EXPECT_GT(decade, 50);
    EXPECT_NEAR(below.at("100"), x10 + decade, 0.15);
    EXPECT_NEAR(below.at("1000"), x10 + 2 * decade, 0.15);
    const auto x = [&](double log10Quantity) { return x10 + (log10Quantity - 1) * decade; };
    // The CT axis: round CTs, the first and last label give the scale.
    const std::map<std::string, double> left = ticksLeft(plot);
    ASSERT_GE(left.size(), 3u);
    const double ct0 = std::atof(left.begin()->first.c_str()), ct1 = std::atof(left.rbegin()->first.c_str());
    const double y0 = left.begin()->second, y1 = left.rbegin()->second;
    const auto y = [&](double ct) { return y0 + (ct - ct0) * (y1 - y0) / (ct1 - ct0); };
    EXPECT_LT(y1, y0);  // higher CT higher up

    // The standards with a quantity, one dot each; the one without none.
    const auto dots = points(plot, "path", "stdpt");
    ASSERT_EQ(dots.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(dots[k].first, x(k + 1), 0.25) << k;
        EXPECT_NEAR(dots[k].second, y(lineCt(k + 1) + kStandardOffsets[k]), 0.25) << k;
    }
    // The line from 10 to 10000 copies, through intercept and slope.
    const auto line = points(plot, "polyline", "fit");
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[0].first, x(1), 0.25);
    EXPECT_NEAR(line[0].second, y(lineCt(1)), 0.25);
    EXPECT_NEAR(line[1].first, x(4), 0.25);
    EXPECT_NEAR(line[1].second, y(lineCt(4)), 0.25);
    // The unknown with a quantity an open circle on the line at 10^2.5; the
    // one without none.
    static const std::regex circle(R"re(<circle class="unk" r="[^"]*" cx="([^"]*)" cy="([^"]*)"/>)re");
    std::vector<std::pair<double, double>> circles;
    for (std::sregex_iterator c(plot.begin(), plot.end(), circle), end; c != end; ++c) {
        circles.push_back({std::atof((*c)[1].str().c_str()), std::atof((*c)[2].str().c_str())});
    }
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0].first, x(2.5), 0.25);
    EXPECT_NEAR(circles[0].second, y(lineCt(2.5)), 0.25);
}

TEST(reportExperiment, aCurveThatFailedSaysWhyAndDrawsOnlyWhatItHas) {
    QuantRun run = experiment();
    StandardCurve flat;
    flat.target = "Flat";
    flat.n = 3;
    flat.quantityMin = flat.quantityMax = 100;
    flat.flags = {CurveFlag::noCurve};
    flat.reason = "all standards have one quantity";
    StandardCurve rising = dilutionCurve();
    rising.target = "Rising";
    rising.slope = 3.3;
    rising.efficiency = rising.efficiencySe = kNan;
    rising.flags = {CurveFlag::slopeNotNegative};
    rising.leftOut.clear();
    run.curves.push_back(flat);
    run.curves.push_back(rising);
    const std::string p = page(&run);
    const std::string s = section(p, "standard-curves");
    EXPECT_NE(s.find("<summary>Flags of the curves (3 curves flagged)</summary>"), std::string::npos);
    EXPECT_NE(s.find("<tr><td>no-curve</td><td>1</td>"), std::string::npos);
    // No curve: the reason, its flag, no plot and no numbers.
    const std::string flatBlock = details(p, "data-curve=\"2\"");
    EXPECT_NE(flatBlock.find("<summary>Flat (3 points)</summary>"), std::string::npos);
    EXPECT_NE(flatBlock.find("<p class=\"bad\">No curve: all standards have one quantity</p>"), std::string::npos);
    EXPECT_NE(flatBlock.find("<span>no-curve</span>"), std::string::npos);
    EXPECT_EQ(flatBlock.find("<svg"), std::string::npos);
    EXPECT_EQ(flatBlock.find("Efficiency:"), std::string::npos);
    // A rising curve: its line and numbers, the missing efficiency a dash.
    const std::string risingBlock = details(p, "data-curve=\"3\"");
    EXPECT_NE(risingBlock.find("Efficiency: curve " + kDash + ", analysis <span title=\"0.9"), std::string::npos);
    EXPECT_EQ(count(risingBlock, "<polyline class=\"fit\""), 1u);
    EXPECT_EQ(count(s, "<svg class=\"stdplot\""), 2u);
}

TEST(reportExperiment, stabilityChartsPutBarsAndTheLimitOnTheirAxis) {
    const QuantRun run = experiment();
    const std::string s = section(page(&run), "reference-stability");
    ASSERT_FALSE(s.empty());
    EXPECT_NE(s.find("<p><strong>Use the 3 most stable candidates</strong>: <b>Dil</b>, <b>Alt</b>, <b>Ref</b> "
                     "(V3/4 is below 0.15: the 3 most stable candidates are enough) \xC2\xB7 6 samples count, "
                     "1 left out"),
              std::string::npos)
        << s.substr(0, 600);
    EXPECT_NE(s.find("1. <b>Dil</b> \xC2\xB7 2. <b>Alt</b> \xC2\xB7 3. <b>Ref</b> \xC2\xB7 4. <b>Odd</b>"),
              std::string::npos);
    // M with three decimals, read against the limit 0.15; one without M a dash.
    EXPECT_NE(s.find("<tr><td>2</td><td style=\"text-align:left\">Ref " + shown("0.45", "0.450") + " \xC2\xB7 Dil " +
                     shown("0.28", "0.280") + " \xC2\xB7 Alt " + shown("0.4", "0.400") + "</td><td>Ref</td></tr>"),
              std::string::npos);
    EXPECT_NE(s.find(" \xC2\xB7 Odd " + kDash + "</td><td>Odd</td></tr>"), std::string::npos);

    // M of the first step, the most stable first, the one without M last
    // and without bar; each bar from 0 to its value.
    const std::string m = svg(s, "barplot");
    ASSERT_FALSE(m.empty());
    const std::vector<std::string> order = {">Dil</text>", ">Alt</text>", ">Ref</text>", ">Odd</text>"};
    for (std::size_t k = 0; k + 1 < order.size(); ++k) EXPECT_LT(m.find(order[k]), m.find(order[k + 1]));
    EXPECT_NE(m.find(">no value</text>"), std::string::npos);
    const std::map<std::string, double> mTicks = ticksBelow(m);
    ASSERT_EQ(mTicks.count("0"), 1u);
    ASSERT_EQ(mTicks.count("0.5"), 1u);
    EXPECT_EQ(mTicks.count("-0"), 0u);
    const auto mBars = lines(m, "bar");
    ASSERT_EQ(mBars.size(), 3u);
    const double per = (mTicks.at("0.5") - mTicks.at("0")) / 0.5;
    const double mValues[] = {0.3, 0.42, 0.5};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(mBars[k][0], mTicks.at("0"), 0.1);
        EXPECT_NEAR(mBars[k][2], mTicks.at("0") + mValues[k] * per, 0.2) << k;
    }
    EXPECT_EQ(m.find("class=\"limit\""), std::string::npos);

    // The pairwise variations: the recommended one marked, the limit a
    // line at 0.15 across the plot.
    const std::string v = svg(s, "barplot", s.find(m) + m.size());
    ASSERT_FALSE(v.empty());
    const std::map<std::string, double> vTicks = ticksBelow(v);
    ASSERT_EQ(vTicks.count("0"), 1u);
    ASSERT_EQ(vTicks.count("0.1"), 1u);
    const double perV = (vTicks.at("0.1") - vTicks.at("0")) / 0.1;
    const auto limit = lines(v, "limit");
    ASSERT_EQ(limit.size(), 1u);
    EXPECT_NEAR(limit[0][0], vTicks.at("0") + 0.15 * perV, 0.2);
    EXPECT_EQ(limit[0][0], limit[0][2]);
    EXPECT_LT(limit[0][1], limit[0][3]);
    EXPECT_NE(v.find(">limit 0.15</text>"), std::string::npos);
    const auto plain = lines(v, "bar"), marked = lines(v, "bar marked");
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_NEAR(plain[0][2], vTicks.at("0") + 0.2 * perV, 0.2);
    EXPECT_NEAR(marked[0][2], vTicks.at("0") + 0.1 * perV, 0.2);
    EXPECT_LT(v.find(">V2/3</text>"), v.find(">V3/4</text>"));
}

TEST(reportExperiment, stabilityWithoutRecommendationOrRefusedSaysSo) {
    QuantRun noneBelow = experiment();
    noneBelow.stability->noVariationBelowLimit = true;
    noneBelow.stability->recommended = 3;
    noneBelow.stability->reason = "no pairwise variation below 0.15: V3/4 is the smallest";
    QuantRun noValue = experiment();
    noValue.stability->recommended = 0;
    noValue.stability->ranking.clear();
    noValue.stability->reason = "no pairwise variation is a number";
    QuantRun refused = experiment();
    *refused.stability = ReferenceStability{};
    refused.stability->problem = "fewer than 3 candidates: 'A', 'B'";
    const struct {
        const char* label;
        const QuantRun* run;
        std::vector<std::string> shown, absent;
    } cases[] = {
        {"none below the limit", &noneBelow,
         {"<strong class=\"bad\">Use the 3 most stable candidates</strong>", "V3/4 is the smallest"}, {}},
        {"no recommendation", &noValue,
         {"<strong class=\"bad\">No number of references can be recommended</strong> (no pairwise variation is a "
          "number)"},
         {"Ranking", "Use the"}},
        {"refused", &refused, {"<p class=\"bad\">No stability of the candidates: fewer than 3 candidates: "
                               "&#39;A&#39;, &#39;B&#39;</p>"},
         {"<svg", "Use the"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string s = section(page(c.run), "reference-stability");
        ASSERT_FALSE(s.empty());
        for (const std::string& text : c.shown) EXPECT_NE(s.find(text), std::string::npos) << text;
        for (const std::string& text : c.absent) EXPECT_EQ(s.find(text), std::string::npos) << text;
    }
}

TEST(reportExperiment, wildValuesStayInsideTheDrawings) {
    QuantRun run = experiment();
    StandardCurve& curve = run.curves[0];
    curve.quantityMax = kInf;
    std::vector<QuantRow>& rows = run.quantification.rows;
    rows[0].standardQuantity = 0;
    rows[1].standardQuantity = -10;
    rows[2].standardQuantity = kInf;
    rows[3].ctMean = kInf;
    rows[4].quantity = 1e300;
    rows[4].ctMean = kNan;
    run.stability->steps[0].values = {{"a", kInf}, {"b", -kInf}, {"c", 1e300}, {"d", -0.0}};
    run.stability->variations = {{"V2/3", 2, kNan}, {"V3/4", 3, 1e-300}};
    const std::string p = page(&run);
    for (const char* id : {"standard-curves", "reference-stability"}) {
        SCOPED_TRACE(id);
        const std::string s = section(p, id);
        ASSERT_NE(s.find("<svg"), std::string::npos);
        for (std::size_t at = s.find("<svg"); at != std::string::npos; at = s.find("<svg", at + 1)) {
            const std::string plot = s.substr(at, s.find("</svg>", at) - at);
            for (double value : coordinates(plot)) {
                ASSERT_TRUE(std::isfinite(value)) << plot;
                EXPECT_GE(value, 0.0);
                EXPECT_LE(value, 1000.0);
            }
            EXPECT_EQ(plot.find("nan"), std::string::npos);
            EXPECT_EQ(plot.find("inf"), std::string::npos);
        }
    }
}

}  // namespace
