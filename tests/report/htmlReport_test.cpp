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

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const zentrimo::RunInfo kInfo{"9.8.7", "plates/p.tsv", "plates/p.results.tsv", false};

using zentrimo::test::count;
using zentrimo::test::coordinates;
using zentrimo::test::panel;
using zentrimo::test::validUtf8;

// What the page shows for a byte of a name that is not valid UTF-8 (U+FFFD).
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(htmlReport, hostileNamesAppearAsTextNeverAsMarkup) {
    Zentrimo a;
    zentrimo::test::fill(a);
    a.sampleNames = {"Cycle", "<script>alert(1)</script>_a_1", "g1_\"a'\"_2", "g1_b&c_1", "g\xFF_c_1", "<i>_c_2"};
    a.replicateNames = {"<script>alert(1)</script>_a", "g1_b&c", "g\xFF_c"};
    a.geneNames = {"<script>alert(1)</script>", "g\xFF"};
    a.warningMessages = {"Row#3,Col#2, <b>Data</b> might missing!\n"};
    a.errorMessages.push_back("Sample#5:<i>_c_2, \xFE odd\n");
    const std::string page = zentrimo::htmlReport(a, zentrimo::RunInfo{"1", "<plate>&.tsv", "", false});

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
    const std::string page = zentrimo::htmlReport(a, kInfo);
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
            EXPECT_EQ(std::regex_replace(shown, std::regex("<code>--[a-z-]+</code>"), "").find("--"),
                      std::string::npos)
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
    const std::string page = zentrimo::htmlReport(a, kInfo);
    // Efficiency 0.1, its standard error 1/3 (six significant digits as in the
    // table), CT 18; missing values are a dash.
    const std::string dash = "\xE2\x80\x93";
    EXPECT_NE(panel(page, 1).find("E 0.1 \xC2\xB1 0.333333 \xC2\xB7 CT 18</figcaption>"), std::string::npos);
    EXPECT_NE(panel(page, 2).find("E " + dash + " \xC2\xB7 CT 18.5</figcaption>"), std::string::npos);
    EXPECT_NE(panel(page, 3).find("E " + dash + " \xC2\xB7 CT " + dash + "</figcaption>"), std::string::npos);
    // The replicate table: g1_a with its values but the efficiency's SE and
    // CV% (one analysed sample), and its flag; g1_b with none.
    EXPECT_NE(page.find("<tr><td>g1_a</td><td>0.5</td><td>" + dash + "</td><td>" + dash +
                        "</td><td>18.25</td><td>0.25</td><td>1.9</td>"
                        "<td class=\"flags\"><span>single-replicate</span></td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td>g1_b</td><td>" + dash + "</td><td>" + dash + "</td><td>" + dash + "</td><td>" +
                        dash + "</td><td>" + dash + "</td><td>" + dash + "</td><td class=\"flags\"></td></tr>"),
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
    a.sampleResults[0] = {nan, -6.5, 20.25, 0.125, 1e-30, inf, 0.5, -inf, 1e300, nan, 7, 12, 6, 20, 0.001, 0.004,
                          0.1, 0.2, inf};
    a.sampleResults[4] = {1e308, 1e308, 1e-308, -1e308, 0, 0, 0, 1e308, -1e308, 1e308, 1, 40, 6, 20, 0, 0, 0, 0, 0};
    a.hooks.keepCurves = true;
    a.sampleCurves = {
        {{1, 2, nan, 4, inf, 6}, {0.1, nan, 0.3, inf, 0.5, -inf}},
        {{}, {}},
        {{1}, {nan}},
        {{inf, -inf}, {1e308, -1e308}},
        {{1, 2, 3, 4}, {5, 5, 5, 5}},
    };
    const std::string page = zentrimo::htmlReport(a, kInfo);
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
    std::ostringstream sink;
    a.setStreams(sink, sink);
    a.hooks.keepCurves = true;
    a.plateAnalyze(zentrimo::test::dataPath("boggy.tsv"), 0);
    ASSERT_EQ(a.sampleResults.size(), 12u);
    const std::string page = zentrimo::htmlReport(a, kInfo);
    EXPECT_EQ(count(page, "data-sample=\""), 12u);
    for (int s = 1; s <= 12; ++s) {
        SCOPED_TRACE(s);
        const std::vector<double>& row = a.sampleResults[s - 1];
        const std::string p = panel(page, s);
        // Positions LowerCycleNumber..UpperCycleNumber among the fitted
        // readings, one dot each; every fitted reading is one dot.
        const std::size_t expStart = p.find("<path class=\"exp\" d=\"");
        ASSERT_NE(expStart, std::string::npos);
        const std::string exp = p.substr(expStart, p.find("\"/>", expStart) - expStart);
        EXPECT_EQ(count(exp, "h0"), static_cast<std::size_t>(row[11] - row[10] + 1));
        const std::size_t ptsStart = p.find("<path class=\"pts\" d=\"");
        ASSERT_NE(ptsStart, std::string::npos);
        const std::string pts = p.substr(ptsStart, p.find("\"/>", ptsStart) - ptsStart);
        EXPECT_EQ(count(pts, "h0"), a.sampleCurves[s - 1].cycles.size());
        // The fitted curve, the noise level, the threshold and the three cycle marks.
        for (const char* mark : {"<polyline class=\"fit\"", "class=\"noise\"", "class=\"thr\"", "class=\"spe\"",
                                 "class=\"sdm\"", "<line class=\"ct\"", "<circle class=\"ct\""}) {
            EXPECT_NE(p.find(mark), std::string::npos) << mark;
        }
    }
    // Six replicate groups: six overlays and six rows in the CT plot.
    EXPECT_EQ(count(page, "data-group=\""), 6u);
    EXPECT_EQ(count(page, "<path class=\"ctdot\""), 6u);
}

TEST(htmlReport, withoutKeptCurvesPanelsShowTheFitOnly) {
    Zentrimo a;
    zentrimo::test::fill(a);
    a.hooks.keepCurves = false;
    const std::string page = zentrimo::htmlReport(a, kInfo);
    EXPECT_EQ(count(page, "data-sample=\""), 5u);
    EXPECT_EQ(page.find("class=\"pts\""), std::string::npos);
    EXPECT_NE(panel(page, 1).find("<polyline class=\"fit\""), std::string::npos);
    // Sample 4's logistic fit failed: nothing to draw, the panel stays.
    EXPECT_EQ(panel(page, 4).find("<polyline"), std::string::npos);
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
        const std::string page = zentrimo::htmlReport(a, kInfo);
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
    const std::string page = zentrimo::htmlReport(a, kInfo);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find("<td>Run status</td><td>-8</td>"), std::string::npos);
    // The run's word and the exit status the command gives it.
    EXPECT_NE(page.find("<p class=\"status bad\" id=\"run-status\">"), std::string::npos);
    EXPECT_NE(page.find("<li>No data found!</li>"), std::string::npos);
    EXPECT_NE(page.find("<p>No samples.</p>"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 15), "</body></html>\n");
}

}  // namespace
