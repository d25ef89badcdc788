// The HTML report writer without a browser: hostile names kept out of the
// markup, plots that survive NaN and infinite values, one panel per sample
// with its outcome, the numbers of the result table, and collapsing on large
// plates. The escaping itself is tested in htmlText_test.
#include "report/htmlReport.h"

#include "output/runOutcome.h"
#include "report/htmlText.h"

#include "../output/finishedAnalyzer.h"
#include "support/files.h"

#include "reportPage.h"
#include "support/finishedRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const zentrimo::RunInfo kInfo{"9.8.7", "plates/p.tsv", "plates/p.results.tsv"};

using zentrimo::test::count;
using zentrimo::test::coordinates;
using zentrimo::test::panel;
using zentrimo::test::validUtf8;

// Analyses a plate of the test data as a run with --report does: its curves
// kept for the panels, its lines to a sink that outlives the analyzer.
void analyseKeepingCurves(Zentrimo& a, const std::string& plate) {
    static std::ostringstream sink;
    a.setStreams(sink, sink);
    a.hooks.keepCurves = true;
    a.plateAnalyze(zentrimo::test::dataPath(plate), 0);
}

// What the page shows for a byte of a name that is not valid UTF-8 (U+FFFD).
const std::string kReplacement = "\xEF\xBF\xBD";

// One view of a panel: "lin" from its <g> to the log view, "log" from its
// <g> to the end of the plot; empty when the panel has no such view.
std::string view(const std::string& p, const std::string& name) {
    const std::size_t start = p.find("<g class=\"" + name + "\">");
    if (start == std::string::npos) return "";
    const std::size_t end = name == "lin" ? p.find("<g class=\"log\">", start) : p.find("</svg>", start);
    return p.substr(start, (end == std::string::npos ? p.find("</svg>", start) : end) - start);
}

// The dots of a class in a drawing, each as its x and y: the corners of the
// path the style sheet marks with dots ("M x,y l dx,dy dx,dy ...").
std::vector<std::pair<double, double>> dots(const std::string& drawing, const std::string& cssClass) {
    std::vector<std::pair<double, double>> xy;
    const std::string head = "<path class=\"" + cssClass + "\" d=\"";
    const std::size_t start = drawing.find(head);
    if (start == std::string::npos) return xy;
    const std::size_t from = start + head.size();
    std::vector<double> numbers;
    zentrimo::test::pathPositions(drawing.substr(from, drawing.find('"', from) - from), numbers);
    for (std::size_t k = 0; k + 1 < numbers.size(); k += 2) xy.push_back({numbers[k], numbers[k + 1]});
    return xy;
}

// The labels of the tick group of an axis ("ax mid" below, "ax end" left).
std::vector<std::string> tickLabels(const std::string& drawing, const std::string& cssClass) {
    std::vector<std::string> labels;
    const std::size_t start = drawing.find("<g class=\"" + cssClass + "\"");
    if (start == std::string::npos) return labels;
    const std::string group = drawing.substr(start, drawing.find("</g>", start) - start);
    static const std::regex text("<text [xy]=\"[^\"]*\">([^<]*)</text>");
    for (std::sregex_iterator t(group.begin(), group.end(), text), end; t != end; ++t) labels.push_back((*t)[1]);
    return labels;
}

TEST(htmlReport, hostileNamesAppearAsTextNeverAsMarkup) {
    Zentrimo a;
    zentrimo::test::fill(a);
    a.sampleNames = {"Cycle", "<script>alert(1)</script>_a_1", "g1_\"a'\"_2", "g1_b&c_1", "g\xFF_c_1", "<i>_c_2"};
    a.replicateNames = {"<script>alert(1)</script>_a", "g1_b&c", "g\xFF_c"};
    a.geneNames = {"<script>alert(1)</script>", "g\xFF"};
    a.warningMessages = {"Row#3,Col#2, <b>Data</b> might missing!\n"};
    a.errorMessages.push_back("Sample#5:<i>_c_2, \xFE odd\n");
    const std::string page =
        zentrimo::htmlReport(zentrimo::test::finished(a), zentrimo::RunInfo{"1", "<plate>&.tsv", ""});

    EXPECT_EQ(page.find("<i>"), std::string::npos);
    EXPECT_EQ(page.find("<b>Data"), std::string::npos);
    EXPECT_EQ(page.find("<plate>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;_a_1"), std::string::npos);
    EXPECT_NE(page.find("g1_&quot;a&#39;&quot;_2"), std::string::npos);
    EXPECT_NE(page.find("g1_b&amp;c_1"), std::string::npos);
    EXPECT_NE(page.find("g" + kReplacement + "_c_1"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;Data&lt;/b&gt; might missing!"), std::string::npos);
    EXPECT_NE(page.find("&lt;plate&gt;&amp;.tsv"), std::string::npos);
    EXPECT_TRUE(validUtf8(page));
    // Nothing the page needs comes from elsewhere, and no script runs.
    EXPECT_EQ(page.find("http"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(htmlReport, onePanelPerSampleWithItsOutcome) {
    Zentrimo a;
    zentrimo::test::fill(a);
    const std::string page = zentrimo::htmlReport(zentrimo::test::finished(a), kInfo);
    EXPECT_EQ(count(page, "data-sample=\""), 5u);
    // Outcomes as the tidy table gives them; sample 5 lacks only its window
    // values and counts as analysed.
    const struct {
        int number;
        const char* status;
        const char* outcome;
    } cases[] = {
        {1, "0", nullptr},
        {2, "10002", "No exponential window accepted"},
        {3, "10003", "No exponential phase"},
        {4, "-100007", "Logistic fit failed"},
        {5, "0", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string p = panel(page, c.number);
        ASSERT_FALSE(p.empty());
        EXPECT_NE(p.find(std::string("data-status=\"") + c.status + "\""), std::string::npos) << p;
        if (c.outcome) {
            EXPECT_EQ(p.rfind("<figure class=\"panel failed\"", 0), 0u) << p;
            EXPECT_NE(p.find(c.outcome), std::string::npos) << p;
            // Beside the heading, in plain sight, what it means and what to
            // try; each option it names as code, whole.
            const std::size_t why = p.find("<p class=\"why\">");
            ASSERT_NE(why, std::string::npos) << p;
            const std::string shown = p.substr(why + 15, p.find("</p>", why) - why - 15);
            EXPECT_EQ(std::regex_replace(shown, std::regex("</?code>"), ""),
                      zentrimo::htmlText(zentrimo::outcomeExplanation(std::atoi(c.status))));
            EXPECT_EQ(std::regex_replace(shown, std::regex("<code>--[a-z-]+</code>"), "").find("--"), std::string::npos)
                << shown;
        } else {
            EXPECT_EQ(p.rfind("<figure class=\"panel\"", 0), 0u) << p;
            EXPECT_EQ(p.find("class=\"outcome\""), std::string::npos) << p;
        }
    }
    // The message of the sample travels with its panel, not to sample 1.
    EXPECT_NE(panel(page, 2).find("Sample#2:g1_a_2, No Exponential window found!"), std::string::npos);
    EXPECT_EQ(panel(page, 1).find("Sample#12"), std::string::npos);
    // The summary counts them: 5 samples, 2 analysed, 3 failed.
    EXPECT_NE(page.find("<td>Samples</td><td>5</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>Analysed</td><td>2</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>Failed</td><td><span class=\"bad\">3</span></td>"), std::string::npos);
}

TEST(htmlReport, panelTitlesHoldTheNumbersOfTheResultTable) {
    Zentrimo a;
    zentrimo::test::fill(a);
    const std::string page = zentrimo::htmlReport(zentrimo::test::finished(a), kInfo);
    // Efficiency 0.1, its standard error 1/3 (six significant digits as in the
    // table), CT 18; missing values are a dash.
    const std::string dash = "\xE2\x80\x93";
    // The title reads them in percent and cycles (the SE in percentage
    // points, two significant digits) and keeps them whole in its tooltip.
    EXPECT_NE(panel(page, 1).find("<span title=\"E 0.1 \xC2\xB1 0.333333 \xC2\xB7 CT 18\">"
                                  "E 10.0 % \xC2\xB1 33 \xC2\xB7 CT 18.00</span></figcaption>"),
              std::string::npos);
    EXPECT_NE(panel(page, 2).find("<span title=\"E " + dash + " \xC2\xB7 CT 18.5\">E " + dash +
                                  " \xC2\xB7 CT 18.50</span></figcaption>"),
              std::string::npos);
    EXPECT_NE(panel(page, 3).find("E " + dash + " \xC2\xB7 CT " + dash + "</span></figcaption>"), std::string::npos);
    // The replicate table: g1_a with its values but the efficiency's SE and
    // CV% (one analysed sample), and its flag; g1_b with none.
    EXPECT_NE(page.find("<tr><td>g1_a</td><td>0.5</td><td>" + dash + "</td><td>" + dash +
                        "</td><td>18.25</td><td>0.25</td><td>1.9</td>"
                        "<td class=\"flags\"><span>single-replicate</span></td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td>g1_b</td><td>" + dash + "</td><td>" + dash + "</td><td>" + dash + "</td><td>" + dash +
                        "</td><td>" + dash + "</td><td>" + dash + "</td><td class=\"flags\"></td></tr>"),
              std::string::npos);
    // The gene table writes four values per gene; g1 has one group, so only
    // its mean is shown.
    EXPECT_NE(page.find("<tr><td>g1</td><td>0.5</td><td>" + dash + "</td><td>" + dash + "</td><td>" + dash +
                        "</td><td class=\"flags\"><span>single-group</span></td></tr>"),
              std::string::npos);
}

TEST(htmlReport, nanAndInfiniteValuesNeverLeaveThePlot) {
    Zentrimo a;
    zentrimo::test::fill(a);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    // Curves with holes and wild values, and result rows whose logistic,
    // markers and CT are not finite or far outside the readings.
    a.sampleResults[0] = {nan, -6.5, 20.25, 0.125, 1e-30, inf,   0.5, -inf, 1e300, nan,
                          7,   12,   6,     20,    0.001, 0.004, 0.1, 0.2,  inf};
    a.sampleResults[4] = {1e308, 1e308, 1e-308, -1e308, 0, 0, 0, 1e308, -1e308, 1e308, 1, 40, 6, 20, 0, 0, 0, 0, 0};
    a.hooks.keepCurves = true;
    a.sampleCurves = {
        {{1, 2, nan, 4, inf, 6}, {0.1, nan, 0.3, inf, 0.5, -inf}},
        {{}, {}},
        {{1}, {nan}},
        {{inf, -inf}, {1e308, -1e308}},
        {{1, 2, 3, 4}, {5, 5, 5, 5}},
    };
    const std::string page = zentrimo::htmlReport(zentrimo::test::finished(a), kInfo);
    EXPECT_EQ(count(page, "data-sample=\""), 5u);
    const std::vector<double> values = coordinates(page);
    ASSERT_FALSE(values.empty());
    for (double v : values) {
        // Every mark lies inside the largest drawing, the CT plot (760 wide).
        ASSERT_TRUE(std::isfinite(v));
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 760.0);
    }
    EXPECT_EQ(page.find("nan,"), std::string::npos);
    EXPECT_EQ(page.find("inf,"), std::string::npos);
}

TEST(htmlReport, exponentialPhaseReadingsAreHighlightedOnARealPlate) {
    Zentrimo a;
    analyseKeepingCurves(a, "boggy.tsv");
    ASSERT_EQ(a.sampleResults.size(), 12u);
    const std::string page = zentrimo::htmlReport(zentrimo::test::finished(a), kInfo);
    EXPECT_EQ(count(page, "data-sample=\""), 12u);
    for (int s = 1; s <= 12; ++s) {
        SCOPED_TRACE(s);
        const std::vector<double>& row = a.sampleResults[s - 1];
        const std::string p = panel(page, s);
        // Positions LowerCycleNumber..UpperCycleNumber among the fitted
        // readings, one dot each; every other fitted reading one dot of its
        // own class.
        const std::size_t exp = dots(p, "exp").size();
        EXPECT_EQ(exp, static_cast<std::size_t>(row[11] - row[10] + 1));
        EXPECT_EQ(dots(p, "pts").size() + exp, a.sampleCurves[s - 1].cycles.size());
        // The fitted curve, the noise level, the threshold and the three cycle marks.
        for (const char* mark : {"<path class=\"fit\"", "class=\"noise\"", "class=\"thr\"", "class=\"spe\"",
                                 "class=\"sdm\"", "<path class=\"ct\"", "<circle class=\"ct\""}) {
            EXPECT_NE(p.find(mark), std::string::npos) << mark;
        }
    }
    // Six replicate groups: six overlays and six rows in the CT plot.
    EXPECT_EQ(count(page, "data-group=\""), 6u);
    EXPECT_EQ(count(page, "<path class=\"ctdot\""), 6u);
}

TEST(htmlReport, panelsDrawTheWholeRunOnBothAxesAndALogViewAboveTheBaseline) {
    // Competimer curves run to cycle 45 while their fits end earlier; the
    // readings the fit left out are drawn in grey.
    Zentrimo a;
    analyseKeepingCurves(a, "golden/competimer_30.tsv");
    ASSERT_FALSE(a.sampleResults.empty());
    const std::string page = zentrimo::htmlReport(zentrimo::test::finished(a), kInfo);
    std::size_t leftOut = 0;
    for (std::size_t s = 1; s <= a.sampleResults.size(); ++s) {
        SCOPED_TRACE(s);
        const Zentrimo::SampleCurve& curve = a.sampleCurves[s - 1];
        ASSERT_FALSE(curve.runCycles.empty());
        const std::string p = panel(page, static_cast<int>(s));
        const std::string linear = view(p, "lin");
        ASSERT_FALSE(linear.empty());

        // Cycle ticks: round, at least two, spanning the whole run to within
        // one step at each end.
        const std::vector<std::string> cycles = tickLabels(p, "ax mid");
        ASSERT_GE(cycles.size(), 2u);
        const double first = std::stod(cycles.front()), last = std::stod(cycles.back());
        const double step = std::stod(cycles[1]) - first;
        EXPECT_LE(first - step, curve.runCycles.front());
        EXPECT_GE(last + step, curve.runCycles.back());
        // Fluorescence ticks left of the box, named.
        EXPECT_GE(tickLabels(linear, "ax end").size(), 2u);
        EXPECT_NE(linear.find(">fluorescence</text>"), std::string::npos);

        // Every reading of the run one dot: left out (out), fitted (pts, exp).
        const std::size_t unused = curve.runCycles.size() - curve.cycles.size();
        EXPECT_EQ(dots(linear, "out").size(), unused);
        EXPECT_EQ(dots(linear, "pts").size() + dots(linear, "exp").size(), curve.cycles.size());
        leftOut += unused;

        // The log view: a dot only where the reading lies above the fitted
        // baseline. Both views share the cycle axis, so a reading's x is the
        // same in both; the linear dots in cycle order are the run's readings.
        const std::vector<double>& row = a.sampleResults[s - 1];
        const std::string logView = view(p, "log");
        if (!std::isfinite(row[zentrimo::kLogisticY0]) || row[zentrimo::kLogisticA] == 0) continue;
        ASSERT_FALSE(logView.empty());
        std::vector<std::pair<double, double>> all;
        for (const char* cssClass : {"out", "pts", "exp"}) {
            for (const auto& xy : dots(linear, cssClass)) all.push_back(xy);
        }
        std::sort(all.begin(), all.end());
        ASSERT_EQ(all.size(), curve.runReadings.size());
        std::vector<double> logXs;
        for (const char* cssClass : {"out", "pts", "exp"}) {
            for (const auto& xy : dots(logView, cssClass)) logXs.push_back(xy.first);
        }
        EXPECT_FALSE(logXs.empty());
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (curve.runReadings[i] > row[zentrimo::kLogisticY0]) continue;
            EXPECT_EQ(std::count(logXs.begin(), logXs.end(), all[i].first), 0) << "reading " << i;
        }
        // Of the exponential phase, every reading above the baseline shows
        // (its first ones may lie at the baseline still).
        std::size_t phaseAbove = 0;
        const auto lower = static_cast<std::size_t>(row[zentrimo::kLowerCycle]);
        const auto upper = static_cast<std::size_t>(row[zentrimo::kUpperCycle]);
        for (std::size_t i = lower; i >= 1 && i <= upper && i <= curve.readings.size(); ++i) {
            phaseAbove += curve.readings[i - 1] > row[zentrimo::kLogisticY0] ? 1 : 0;
        }
        EXPECT_EQ(dots(logView, "exp").size(), phaseAbove);
    }
    EXPECT_GT(leftOut, 0u);
    // The dots are the markers of the page's key, defined once for all panels.
    for (const char* marker : {"dot-pts", "dot-exp", "dot-out"}) {
        EXPECT_EQ(count(page, "<marker id=\"" + std::string(marker) + "\""), 1u) << marker;
        EXPECT_NE(page.find("marker:url(#" + std::string(marker) + ")"), std::string::npos) << marker;
    }
}

// Each panel that has a log view switches to it with two radio buttons of
// its own: one name per panel, ids unique on the page, the linear one checked.
TEST(htmlReport, eachLogViewHasItsOwnRadioSwitch) {
    Zentrimo a;
    zentrimo::test::fill(a);
    const std::string page = zentrimo::htmlReport(zentrimo::test::finished(a), kInfo);
    static const std::regex input("<input type=\"radio\" name=\"([^\"]+)\" id=\"([^\"]+)\"( checked)?>");
    std::map<std::string, int> names;
    std::set<std::string> ids;
    int checked = 0;
    for (std::sregex_iterator i(page.begin(), page.end(), input), end; i != end; ++i) {
        ++names[(*i)[1]];
        EXPECT_TRUE(ids.insert((*i)[2]).second) << (*i)[2];
        EXPECT_NE(page.find("<label for=\"" + (*i)[2].str() + "\">"), std::string::npos);
        checked += (*i)[3].matched ? 1 : 0;
    }
    std::size_t logViews = 0;
    for (int s = 1; s <= 5; ++s) {
        const std::string p = panel(page, s);
        const bool hasLog = p.find("<g class=\"log\">") != std::string::npos;
        logViews += hasLog ? 1 : 0;
        // The buttons stand before the plot, whose views they switch.
        EXPECT_EQ(count(p, "<input type=\"radio\""), hasLog ? 2u : 0u) << s;
        if (hasLog) {
            EXPECT_LT(p.find("<input"), p.find("<svg")) << s;
        }
    }
    EXPECT_GE(logViews, 2u);
    EXPECT_EQ(names.size(), logViews);
    for (const auto& [name, n] : names) EXPECT_EQ(n, 2) << name;
    EXPECT_EQ(static_cast<std::size_t>(checked), logViews);
    // The style sheet shows the log view only when its button is checked,
    // and the linear one on paper.
    EXPECT_NE(page.find(".panel .log,.panel input~input:checked~svg .lin{display:none}"), std::string::npos);
    EXPECT_NE(page.find("@media print"), std::string::npos);
}

TEST(htmlReport, withoutKeptCurvesPanelsShowTheFitOnly) {
    Zentrimo a;
    zentrimo::test::fill(a);
    a.hooks.keepCurves = false;
    const std::string page = zentrimo::htmlReport(zentrimo::test::finished(a), kInfo);
    EXPECT_EQ(count(page, "data-sample=\""), 5u);
    EXPECT_EQ(page.find("class=\"pts\""), std::string::npos);
    EXPECT_NE(panel(page, 1).find("<path class=\"fit\""), std::string::npos);
    // Sample 4's logistic fit failed: nothing to draw, no log view to switch
    // to, the panel stays.
    EXPECT_EQ(panel(page, 4).find("class=\"fit\""), std::string::npos);
    EXPECT_EQ(panel(page, 4).find("<g class=\"log\">"), std::string::npos);
    EXPECT_EQ(panel(page, 4).find("<input"), std::string::npos);
}

// On a large plate only the per-sample panels (and the overlays of each
// group's curves beside them) start collapsed: the summary, the run's word,
// the messages and the CT chart above them are open at any size.
TEST(htmlReport, largePlatesCollapseOnlyTheSamplePanels) {
    for (const std::size_t samples : {zentrimo::kCollapseAboveSamples, zentrimo::kCollapseAboveSamples + 1}) {
        SCOPED_TRACE(samples);
        Zentrimo a;
        a.sampleNames = {"Cycle"};
        for (std::size_t s = 0; s < samples; ++s) {
            // Pairs of replicates, so the page also overlays each group's curves.
            a.sampleNames.push_back("g" + std::to_string(s / 2 % 3) + "_r" + std::to_string(s / 2) + "_" +
                                    std::to_string(s % 2 + 1));
            a.sampleResults.push_back(zentrimo::test::analysedRow());
            if (s % 2 == 0) {
                a.replicateNames.push_back(a.sampleNames.back().substr(0, a.sampleNames.back().rfind('_')));
                a.replicateStats.push_back({0.9, 0.01, 1.1, 20.5, 0.1, 0.5});
            }
        }
        // More errors than a screenful: open, in a box of their own.
        for (std::size_t e = 0; e <= zentrimo::kScrollAboveItems; ++e) a.errorMessages.push_back("error\n");
        a.errorCode = 0;
        const std::string page = zentrimo::htmlReport(zentrimo::test::finished(a), kInfo);
        EXPECT_EQ(count(page, "data-sample=\""), samples);
        const std::size_t samplesSection = page.find("<h2 id=\"samples\">");
        ASSERT_NE(samplesSection, std::string::npos);
        const std::string above = page.substr(0, samplesSection);
        EXPECT_EQ(count(above, "<details>"), 0u);
        EXPECT_EQ(count(above, "<details open class=\"scroll\"><summary>Errors"), 1u);
        EXPECT_NE(above.find("<svg class=\"ctplot\""), std::string::npos);
        EXPECT_NE(above.find("<p class=\"status ok\" id=\"run-status\">Completed \xC2\xB7 exit status 0"),
                  std::string::npos);
        // Three genes and the overlays, each a <details>, open on a small plate.
        const std::string section = page.substr(samplesSection, page.find("<h2 id=\"tables\">") - samplesSection);
        const bool large = samples > zentrimo::kCollapseAboveSamples;
        EXPECT_EQ(count(section, "<details open>"), large ? 0u : 4u);
        EXPECT_EQ(count(section, "<details>"), large ? 4u : 0u);
    }
}

TEST(htmlReport, emptyRunStillMakesAPage) {
    Zentrimo a;
    a.errorCode = -8;
    a.errorMessages = {"No data found!\n"};
    const std::string page = zentrimo::htmlReport(zentrimo::test::finished(a), kInfo);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    // The analysis's code with its meaning, named apart from the exit status.
    EXPECT_NE(page.find("<td>Analysis status code</td><td>-8 (no data in the table)</td>"), std::string::npos);
    // The run's word and the exit status the command gives it.
    EXPECT_NE(page.find("<p class=\"status bad\" id=\"run-status\">"), std::string::npos);
    EXPECT_NE(page.find("<li>No data found!</li>"), std::string::npos);
    EXPECT_NE(page.find("<p>No samples.</p>"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 15), "</body></html>\n");
}

}  // namespace
