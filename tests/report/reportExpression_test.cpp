// The relative-expression section of the report: shown only for a run that
// made relative quantities, how they were normalised and scaled, one fold
// plot and table per target with hostile names kept out of the markup, the
// table's numbers rounded for reading with the full values in tooltips, the
// fold axis read back from the drawing, and collapsing when there are many
// targets. The quantities are set by hand; quantify() is tested in tests/quant.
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
#include <vector>

namespace {

using zentrimo::QuantFlag;
using zentrimo::Quantification;
using zentrimo::QuantRow;
using namespace zentrimo::test;

const std::string kHostile = "<&\">treated";
const std::string kHostileEscaped = "&lt;&amp;&quot;&gt;treated";

QuantRow row(const std::string& target, const std::string& sample, const std::string& condition, double log2Value,
             double low, double high) {
    QuantRow r;
    r.target = target;
    r.sample = sample;
    r.condition = condition;
    r.n = 3;
    r.ctMean = 23.456749;
    r.ctSe = 0.0123;
    r.efficiency = 0.95;
    r.efficiencySe = 0.02;
    r.log2Value = log2Value;
    r.log2ValueSe = 0.5;
    r.fold = std::exp2(log2Value);
    r.foldLow = low;
    r.foldHigh = high;
    return r;
}

// Two targets, GAPDH the reference, three samples with ctrl the calibrator;
// IL6 of sample "late" has no value (its reference is missing), and one
// sample's name and one left-out reaction's name are markup.
Quantification twoTargets() {
    Quantification q;
    q.targets = {"GAPDH", "IL6"};
    q.samples = {"ctrl", kHostile, "late"};
    q.references = {"GAPDH"};
    q.calibrator = "ctrl";
    q.normalised = true;
    for (const char* sample : {"ctrl", kHostile.c_str(), "late"}) {
        QuantRow r = row("GAPDH", sample, sample == kHostile ? "<i>LPS</i>" : "", 0, 0.5, 2);
        r.reference = true;
        r.calibrator = r.sample == "ctrl";
        q.rows.push_back(r);
    }
    QuantRow ctrl = row("IL6", "ctrl", "control", 0, 0.5, 2);
    ctrl.calibrator = true;
    q.rows.push_back(ctrl);
    // Fold 4, its interval 2 .. 8, and a fold of 5.25123 in the table.
    QuantRow treated = row("IL6", kHostile, "<i>LPS</i>", 2, 2, 8);
    treated.fold = 5.251234;
    q.rows.push_back(treated);
    QuantRow late = row("IL6", "late", "", kNan, kNan, kNan);
    late.n = 1;
    late.ctSe = kNan;
    late.log2ValueSe = late.fold = kNan;
    late.flags = {QuantFlag::singleReplicate, QuantFlag::referenceMissing};
    q.rows.push_back(late);
    q.leftOut = {{"<b>ntc</b>_1", "negative control"}, {"late_IL6", "no value of reference GAPDH"}};
    return q;
}

std::string page(const Quantification* q) {
    Zentrimo a;
    zentrimo::test::fill(a);
    zentrimo::RunInfo info{"9.8.7", "plates/p.tsv", "plates/p.results.tsv"};
    std::optional<zentrimo::QuantRun> quant;
    if (q != nullptr) {
        quant.emplace();
        quant->quantification = *q;
    }
    return zentrimo::htmlReport(zentrimo::test::finished(a, {}, false, quant), info);
}

// The relative-expression section: from its heading to the next section's.
std::string section(const std::string& page) {
    const std::size_t start = page.find("<h2 id=\"expression\">");
    if (start == std::string::npos) return "";
    return page.substr(start, page.find("<h2 id=\"samples\">") - start);
}

// The <details> of target `number` (1-based); empty when there is none.
std::string target(const std::string& page, int number) {
    const std::size_t at = page.find("data-target=\"" + std::to_string(number) + "\"");
    if (at == std::string::npos) return "";
    const std::size_t start = page.rfind("<details", at);
    return page.substr(start, page.find("</details>", at) + 10 - start);
}

// The x of every tick label of a fold plot, by its text ("1/2", "1", "2", ...).
std::map<std::string, std::string> tickXs(const std::string& plot) {
    std::map<std::string, std::string> xs;
    static const std::regex tick(R"re(<text class="ax mid" x="([^"]*)" y="[^"]*">([^<]*)</text>)re");
    for (std::sregex_iterator t(plot.begin(), plot.end(), tick), end; t != end; ++t) xs[(*t)[2]] = (*t)[1];
    return xs;
}

// The attributes x1 and x2 of each line of a class, in order.
std::vector<std::pair<std::string, std::string>> lineEnds(const std::string& plot, const std::string& cssClass) {
    std::vector<std::pair<std::string, std::string>> ends;
    const std::regex line("<line class=\"" + cssClass + "\" x1=\"([^\"]*)\" y1=\"[^\"]*\" x2=\"([^\"]*)\"");
    for (std::sregex_iterator l(plot.begin(), plot.end(), line), end; l != end; ++l) ends.push_back({(*l)[1], (*l)[2]});
    return ends;
}

TEST(reportExpression, sectionAndItsLinkOnlyWhenTheRunMadeQuantities) {
    const std::string without = page(nullptr);
    EXPECT_EQ(without.find("id=\"expression\""), std::string::npos);
    EXPECT_EQ(without.find("href=\"#expression\""), std::string::npos);
    EXPECT_EQ(without.find("data-target="), std::string::npos);

    const Quantification q = twoTargets();
    const std::string with = page(&q);
    // Linked from the contents and placed, as linked, after the replicate
    // groups and before the samples.
    const std::size_t link = with.find("<a href=\"#expression\">Relative expression</a>");
    ASSERT_NE(link, std::string::npos);
    EXPECT_LT(with.find("href=\"#overview\""), link);
    EXPECT_GT(with.find("href=\"#samples\""), link);
    const std::size_t heading = with.find("<h2 id=\"expression\">Relative expression</h2>");
    ASSERT_NE(heading, std::string::npos);
    EXPECT_LT(with.find("<h2 id=\"overview\">"), heading);
    EXPECT_GT(with.find("<h2 id=\"samples\">"), heading);
    // The rest of the page is unchanged by the section.
    const std::size_t sectionStart = heading, sectionEnd = with.find("<h2 id=\"samples\">");
    std::string rest = with.substr(0, sectionStart) + with.substr(sectionEnd);
    const std::string item = "<a href=\"#expression\">Relative expression</a> \xC2\xB7 ";
    rest.erase(rest.find(item), item.size());
    EXPECT_EQ(rest, without);
}

TEST(reportExpression, saysHowTheValuesAreNormalisedAndScaled) {
    const Quantification normalised = twoTargets();
    Quantification plain = twoTargets();
    plain.references.clear();
    plain.normalised = false;
    plain.calibrator.clear();
    plain.leftOut.clear();
    Quantification twoReferences = twoTargets();
    twoReferences.references = {"GAPDH", "<ACTB>"};
    const struct {
        const char* label;
        const Quantification* q;
        std::vector<std::string> shown, absent;
    } cases[] = {
        // clang-format off
        {"normalised", &normalised, {"Normalised to the reference target <b>GAPDH</b>", "calibrator <b>ctrl</b>", "<summary>Left out of the quantification (2)</summary>", "<tr><td>&lt;b&gt;ntc&lt;/b&gt;_1</td><td style=\"text-align:left\">negative control</td></tr>", "<tr><td>late_IL6</td><td style=\"text-align:left\">no value of reference GAPDH</td></tr>"}, {"Not normalised", "geometric mean", "nothing left out"}},
        {"plain", &plain, {"<strong class=\"bad\">Not normalised: no reference targets</strong>", "scaled to the geometric mean of the samples", "nothing left out"}, {"Normalised to", "calibrator <b>", "Left out of"}},
        {"twoReferences", &twoReferences, {"Normalised to the reference targets <b>GAPDH</b>, <b>&lt;ACTB&gt;</b>"}, {"Not normalised"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string s = section(page(c.q));
        ASSERT_FALSE(s.empty());
        for (const std::string& text : c.shown) EXPECT_NE(s.find(text), std::string::npos) << text;
        for (const std::string& text : c.absent) EXPECT_EQ(s.find(text), std::string::npos) << text;
    }
}

TEST(reportExpression, namesAppearAsTextNeverAsMarkup) {
    Quantification q = twoTargets();
    q.targets[1] = "IL<6>";
    for (QuantRow& r : q.rows) {
        if (r.target == "IL6") r.target = "IL<6>";
    }
    const std::string p = page(&q);
    const std::string s = section(p);
    EXPECT_EQ(s.find(kHostile), std::string::npos);
    EXPECT_EQ(s.find("<i>"), std::string::npos);
    EXPECT_EQ(s.find("<b>ntc"), std::string::npos);
    EXPECT_EQ(s.find("IL<6>"), std::string::npos);
    EXPECT_NE(s.find("<summary>IL&lt;6&gt; (3 samples)</summary>"), std::string::npos);
    // In the plot (with its condition) and in the table.
    EXPECT_NE(s.find(">" + kHostileEscaped + " (&lt;i&gt;LPS&lt;/i&gt;)</text>"), std::string::npos);
    EXPECT_NE(s.find("<tr><td>" + kHostileEscaped + "</td><td>&lt;i&gt;LPS&lt;/i&gt;</td>"), std::string::npos);
    EXPECT_TRUE(validUtf8(p));
    EXPECT_EQ(p.find("<script"), std::string::npos);
    EXPECT_EQ(p.find("http"), std::string::npos);
}

TEST(reportExpression, oneDotPerValueTheCalibratorAndReferenceMarked) {
    const Quantification q = twoTargets();
    const std::string p = page(&q);
    const std::string gapdh = target(p, 1), il6 = target(p, 2);
    ASSERT_FALSE(gapdh.empty());
    ASSERT_FALSE(il6.empty());
    EXPECT_EQ(count(p, "data-target=\""), 2u);
    EXPECT_EQ(count(p, "<svg class=\"foldplot\""), 2u);
    // The reference says so beside its name; the other target does not.
    EXPECT_NE(gapdh.find("<summary>GAPDH <span class=\"ref\">reference</span> (3 samples)</summary>"),
              std::string::npos);
    EXPECT_EQ(il6.find("reference</span>"), std::string::npos);
    struct Expected {
        const std::string* plot;
        std::size_t dots, bars;
    };
    for (const Expected& e : {Expected{&gapdh, 3, 3}, Expected{&il6, 2, 2}}) {
        const std::size_t start = e.plot->find("<path class=\"fold\" d=\"");
        ASSERT_NE(start, std::string::npos);
        EXPECT_EQ(count(e.plot->substr(start, e.plot->find("\"/>", start) - start), "h0"), e.dots);
        EXPECT_EQ(count(*e.plot, "<line class=\"ci\""), e.bars);
        EXPECT_EQ(count(*e.plot, "<line class=\"unity\""), 1u);
        // The calibrator: its name in bold, and said beside the plot and in the table.
        EXPECT_NE(e.plot->find("<text class=\"lbl cal\""), std::string::npos);
        EXPECT_EQ(count(*e.plot, "<text class=\"lbl cal\""), 1u);
        EXPECT_NE(e.plot->find(">calibrator</text>"), std::string::npos);
        EXPECT_NE(e.plot->find("<tr><td>ctrl <b>calibrator</b></td>"), std::string::npos);
    }
    // The row without a value: its name and why, no dot, its flags in the table.
    EXPECT_NE(il6.find(">late</text>"), std::string::npos);
    EXPECT_NE(il6.find(">no value \xC2\xB7 single-replicate \xC2\xB7 reference-missing</text>"), std::string::npos);
    EXPECT_NE(il6.find("<td class=\"flags\"><span>single-replicate</span> \xC2\xB7 "
                       "<span>reference-missing</span></td>"),
              std::string::npos);
    // Both rules in the legend, with how many rows carry each.
    const std::string s = section(p);
    EXPECT_NE(s.find("<summary>Flags of the relative quantities (1 row flagged)</summary>"), std::string::npos);
    EXPECT_NE(s.find("<tr><td>reference-missing</td><td>1</td>"), std::string::npos);
    EXPECT_NE(s.find("<tr><td>replicate-spread</td><td>0</td>"), std::string::npos);
}

// The cells of a table row after its first, whose text is `first`; empty
// when no row starts so.
std::vector<std::string> rowCells(const std::string& html, const std::string& first) {
    const std::size_t at = html.find("<tr><td>" + first + "</td>");
    if (at == std::string::npos) return {};
    const std::string tr = html.substr(at, html.find("</tr>", at) - at);
    std::vector<std::string> cells;
    static const std::regex cell(R"re(<td(?: class="flags")?>(.*?)</td>)re");
    for (std::sregex_iterator c(tr.begin(), tr.end(), cell), end; c != end; ++c) cells.push_back((*c)[1]);
    cells.erase(cells.begin());
    return cells;
}

TEST(reportExpression, tableRoundsForReadingAndKeepsTheFullValuesInTooltips) {
    Quantification q;
    q.targets = {"t"};
    QuantRow plain = row("t", "plain", "c", 2, 2, 8);
    plain.fold = 5.251234;
    QuantRow single = row("t", "single", "", kNan, kNan, kNan);
    single.n = 1;
    single.ctSe = single.log2ValueSe = single.fold = kNan;
    QuantRow noEfficiencySe = row("t", "noEfficiencySe", "", -0.004, 0.5, 2);
    noEfficiencySe.efficiencySe = kNan;
    noEfficiencySe.log2ValueSe = 0.0041;
    noEfficiencySe.fold = 0.99723;
    noEfficiencySe.efficiencySource = zentrimo::EfficiencySource::standardCurve;
    QuantRow tiny = row("t", "tiny", "", -10.5, 0.00009, 0.0052);
    tiny.fold = 0.000690534;
    tiny.ctMean = 35.99999;
    QuantRow huge = row("t", "huge", "", 25, 1234567.8, kInf);
    huge.fold = 33554432;
    huge.ctMean = 8.004;
    huge.efficiency = 1.0;
    huge.efficiencySe = 0.00049;
    q.rows = {plain, single, noEfficiencySe, tiny, huge};
    const std::string table = target(page(&q), 1);
    const std::string pm = kPlusMinus, to = " .. ";
    // n, CT mean +- SE, efficiency +- SE (source), log2 value +- SE, fold, interval, flags.
    const struct {
        const char* sample;
        std::vector<std::string> cells;
    } cases[] = {
        {"plain",
         {"c", "3", shown("23.456749" + pm + "0.0123", "23.46" + pm + "0.01"),
          shown("0.95" + pm + "0.02", "95.0 %" + pm + "2.0") + " (gene)", shown("2" + pm + "0.5", "2.00" + pm + "0.50"),
          shown("5.251234", "5.25"), shown("2" + to + "8", "2.00" + to + "8.00"), ""}},
        // A standard error of one replicate and values it could not give:
        // dashes, and no number in their tooltips either.
        {"single",
         {"", "1", shown("23.456749" + pm + kDash, "23.46" + pm + kDash),
          shown("0.95" + pm + "0.02", "95.0 %" + pm + "2.0") + " (gene)", kDash, kDash, kDash, ""}},
        {"noEfficiencySe",
         {"", "3", shown("23.456749" + pm + "0.0123", "23.46" + pm + "0.01"),
          shown("0.95" + pm + kDash, "95.0 %" + pm + kDash) + " (standard-curve)",
          shown("-0.004" + pm + "0.0041", "0.00" + pm + "0.0041"), shown("0.99723", "0.997"),
          shown("0.5" + to + "2", "0.500" + to + "2.00"), ""}},
        // Folds far below and above 1 keep three digits; beyond a million
        // in scientific form, an infinite end a dash.
        {"tiny",
         {"", "3", shown("35.99999" + pm + "0.0123", "36.00" + pm + "0.01"),
          shown("0.95" + pm + "0.02", "95.0 %" + pm + "2.0") + " (gene)",
          shown("-10.5" + pm + "0.5", "-10.50" + pm + "0.50"), shown("0.000690534", "0.000691"),
          shown("9e-05" + to + "0.0052", "9.00e-05" + to + "0.00520"), ""}},
        {"huge",
         {"", "3", shown("8.004" + pm + "0.0123", "8.00" + pm + "0.01"),
          shown("1" + pm + "0.00049", "100.0 %" + pm + "0.049") + " (gene)",
          shown("25" + pm + "0.5", "25.00" + pm + "0.50"), shown("33554432", "3.36e+07"),
          shown("1234567.8" + to + kDash, "1.23e+06" + to + kDash), ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        EXPECT_EQ(rowCells(table, c.sample), c.cells);
    }
    EXPECT_EQ(table.find("nan"), std::string::npos);
    EXPECT_EQ(table.find("inf"), std::string::npos);
}

TEST(reportExpression, intervalBarsAndDotsLieOnTheFoldAxis) {
    const Quantification q = twoTargets();
    const std::string il6 = target(page(&q), 2);
    // IL6 spans fold 1/2 .. 8: every power of two is a tick, fold 1 included.
    const std::map<std::string, std::string> ticks = tickXs(il6);
    for (const char* fold : {"1/2", "1", "2", "4", "8"}) ASSERT_EQ(ticks.count(fold), 1u) << fold;
    EXPECT_EQ(ticks.size(), 5u);
    // Evenly spaced, each written to a tenth: a log2 axis.
    const double first = std::atof(ticks.at("1/2").c_str()), last = std::atof(ticks.at("8").c_str());
    EXPECT_GT(last - first, 100.0);
    const char* const folds[] = {"1/2", "1", "2", "4", "8"};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(std::atof(ticks.at(folds[k]).c_str()), first + k * (last - first) / 4, 0.1) << folds[k];
    }
    // The line at fold 1, the bars 1/2 .. 2 (calibrator) and 2 .. 8 (fold 4).
    const auto unity = lineEnds(il6, "unity");
    ASSERT_EQ(unity.size(), 1u);
    EXPECT_EQ(unity[0].first, ticks.at("1"));
    const auto bars = lineEnds(il6, "ci");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0], std::make_pair(ticks.at("1/2"), ticks.at("2")));
    EXPECT_EQ(bars[1], std::make_pair(ticks.at("2"), ticks.at("8")));
    // The dots at fold 1 and 4.
    const std::size_t start = il6.find("<path class=\"fold\" d=\"");
    ASSERT_NE(start, std::string::npos);
    const std::string d = il6.substr(start, il6.find("\"/>", start) - start);
    EXPECT_NE(d.find("M" + ticks.at("1") + ","), std::string::npos) << d;
    EXPECT_NE(d.find("M" + ticks.at("4") + ","), std::string::npos) << d;
}

TEST(reportExpression, wildValuesStayInsideThePlot) {
    // An interval whose ends underflowed to 0 and overflowed to infinity, an
    // infinite value, a missing interval, values beyond any fold a double
    // holds, and folds far from 1 either way.
    Quantification q;
    q.targets = {"t"};
    q.rows = {row("t", "a", "", 1, 0, kInf),        row("t", "b", "", kInf, kInf, kInf),
              row("t", "c", "", 3, kNan, kNan),     row("t", "d", "", -1e300, 0, 0),
              row("t", "e", "", 900, 1e270, 1e280), row("t", "f", "", -900, kNan, kNan)};
    const std::string block = target(page(&q), 1);
    const std::size_t svg = block.find("<svg");
    ASSERT_NE(svg, std::string::npos);
    const std::string plot = block.substr(svg, block.find("</svg>") - svg);
    // Row a's bar spans the whole plot, as its grid line does (the first
    // horizontal one; the ticks' lines are vertical).
    const auto bars = lineEnds(plot, "ci");
    ASSERT_EQ(bars.size(), 2u);  // a, e
    std::pair<std::string, std::string> rowLine;
    for (const auto& g : lineEnds(plot, "grid")) {
        if (g.first != g.second) {
            rowLine = g;
            break;
        }
    }
    EXPECT_EQ(bars[0], rowLine);
    // Dots for a, c, e and f: not for an infinite value nor one off every fold.
    const std::size_t start = plot.find("<path class=\"fold\" d=\"");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(count(plot.substr(start, plot.find("\"/>", start) - start), "h0"), 4u);
    for (double v : coordinates(plot)) {
        ASSERT_TRUE(std::isfinite(v));
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1000.0);
    }
    EXPECT_EQ(plot.find("nan"), std::string::npos);
    EXPECT_EQ(plot.find("inf"), std::string::npos);
    // Powers of two far out, as powers: 2^256 and 2^-768 among the ticks.
    const std::map<std::string, std::string> ticks = tickXs(plot);
    EXPECT_EQ(ticks.count("1"), 1u);
    EXPECT_EQ(ticks.count("2\xC2\xB2\xE2\x81\xB5\xE2\x81\xB6"), 1u);
    EXPECT_EQ(ticks.count("2\xE2\x81\xBB\xE2\x81\xB7\xE2\x81\xB6\xE2\x81\xB8"), 1u);
    EXPECT_LE(ticks.size(), 9u);
}

// However many targets a run has, each target's expression starts open (it
// is read before the sample panels), and each plot is as tall as its rows.
TEST(reportExpression, everyTargetOpensAndPlotsGrowWithTheirRows) {
    for (const std::size_t targets : {std::size_t{2}, std::size_t{13}}) {
        SCOPED_TRACE(targets);
        Quantification q;
        const std::size_t samples = targets == 2 ? 2 : 300;
        for (std::size_t t = 0; t < targets; ++t) {
            q.targets.push_back("t" + std::to_string(t));
            for (std::size_t s = 0; s < samples; ++s) {
                q.rows.push_back(row(q.targets.back(), "s" + std::to_string(s), "", 0.01 * s, 0.5, 4));
            }
        }
        const std::string s = section(page(&q));
        EXPECT_EQ(count(s, "<details open data-target="), targets);
        EXPECT_EQ(count(s, "<details data-target="), 0u);
        // Each plot as tall as its rows: 14 units a row besides the axis.
        const std::regex height(R"re(<svg class="foldplot" viewBox="0 0 [^ ]+ ([^"]+)")re");
        std::size_t plots = 0;
        for (std::sregex_iterator h(s.begin(), s.end(), height), end; h != end; ++h, ++plots) {
            EXPECT_EQ(std::atof((*h)[1].str().c_str()), 24 + 14 * static_cast<double>(samples));
        }
        EXPECT_EQ(plots, targets);
    }
}

TEST(reportExpression, settingsThatCouldNotApplyAreSaidInsteadOfPlots) {
    Quantification q;
    q.problem = "reference <ACTB> is not a target of the run";
    const std::string s = section(page(&q));
    EXPECT_NE(s.find("<p class=\"bad\">No relative quantities: reference &lt;ACTB&gt; is not a target of the run</p>"),
              std::string::npos);
    EXPECT_EQ(s.find("<svg"), std::string::npos);
    EXPECT_EQ(s.find("Normalised"), std::string::npos);
}

}  // namespace
