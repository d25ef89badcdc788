// The report's drawings of the experiment read back: the standards, the
// unknowns and the fitted line of a standard curve where their numbers put
// them, a curve that failed, the bars and the limit of the pairwise variation
// on their axis, and wild values kept inside the drawings.
#include "reportExperimentFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace reportExperiment;

// Positions are checked against the drawing's own axis labels, not against fixed pixels, so
// changing the plot size or margins does not break the test.
TEST(reportExperiment, standardsUnknownsAndLineLieWhereTheirNumbersPutThem) {
    const QuantRun run = experiment();
    const std::string block = details(page(&run), "data-curve=\"1\"");
    ASSERT_FALSE(block.empty());
    // The title's numbers: both efficiencies in percent, R², slope,
    // intercept, points and the quantities' range, each rounded with its
    // full value in the tooltip.
    const std::string pm = kPlusMinus, dot = " \xC2\xB7 ";
    // Each number pairs its full value with the rounded text: curve efficiency 1.0092 shows "100.9
    // %" with its error 0.01 as "1.0" points, slope -3.3 as "-3.300", and the lowest quantity 10
    // as "10.0" with three significant digits.
    EXPECT_NE(
        block.find("<p>Efficiency: curve " + shown("1.0092" + pm + "0.01", "100.9 %" + pm + "1.0") + ", analysis " +
                   shown("0.9" + pm + "0.005", "90.0 %" + pm + "0.50") + dot + "R\xC2\xB2 " + shown("0.999", "0.9990") +
                   dot + "slope " + shown("-3.3" + pm + "0.02", "-3.300" + pm + "0.020") + dot + "intercept " +
                   shown("35" + pm + "0.1", "35.000" + pm + "0.10") + dot + "8 points, quantities " +
                   shown("10 .. 10000", "10.0 .. 10000") + " copies</p>"),
        std::string::npos)
        << block.substr(0, 600);
    EXPECT_NE(block.find("<p class=\"flags\"><span>efficiency-disagrees</span></p>"), std::string::npos);
    // The standard without a quantity is not plotted but is listed under the plot as not analysed.
    EXPECT_NE(block.find("<tr><td>Dil_S5_1</td><td style=\"text-align:left\">not analysed</td></tr>"),
              std::string::npos);
    const std::string plot = svg(block, "stdplot");
    ASSERT_FALSE(plot.empty());

    // The quantity axis: a decade per tick, evenly spaced.
    const std::map<std::string, double> below = ticksBelow(plot);
    for (const char* q : {"10", "100", "1000", "10000"}) ASSERT_EQ(below.count(q), 1u) << q;
    // The decade spacing is the distance from the 10 tick to the 10000 tick over three decades;
    // the ticks for 100 and 1000 must then fall a whole decade apart within 0.15 units.
    const double x10 = below.at("10"), decade = (below.at("10000") - x10) / 3;
    EXPECT_GT(decade, 50);
    EXPECT_NEAR(below.at("100"), x10 + decade, 0.15);
    EXPECT_NEAR(below.at("1000"), x10 + 2 * decade, 0.15);
    // Maps a log10 quantity to its x position: log10(10) = 1 lies on the 10 tick, so x(2.5) is one
    // and a half decades to the right of it.
    const auto x = [&](double log10Quantity) { return x10 + (log10Quantity - 1) * decade; };
    // The CT axis: round CTs, the first and last label give the scale.
    const std::map<std::string, double> left = ticksLeft(plot);
    ASSERT_GE(left.size(), 3u);
    // The map keeps its labels ordered as text; the first and last label and their positions set a
    // linear CT-to-y mapping used for every check below.
    const double ct0 = std::atof(left.begin()->first.c_str()), ct1 = std::atof(left.rbegin()->first.c_str());
    const double y0 = left.begin()->second, y1 = left.rbegin()->second;
    const auto y = [&](double ct) { return y0 + (ct - ct0) * (y1 - y0) / (ct1 - ct0); };
    // SVG y grows downward, so the larger CT sits at the smaller y.
    EXPECT_LT(y1, y0);  // higher CT higher up

    // The standards with a quantity, one dot each; the one without none.
    const auto dots = points(plot, "path", "stdpt");
    ASSERT_EQ(dots.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        // Standard k sits at quantity 10^(k+1), and its CT is the fitted line's CT there plus the
        // fixture's offset for that standard.
        EXPECT_NEAR(dots[k].first, x(k + 1), 0.25) << k;
        EXPECT_NEAR(dots[k].second, y(lineCt(k + 1) + kStandardOffsets[k]), 0.25) << k;
    }
    // The line from 10 to 10000 copies, through intercept and slope.
    const auto line = points(plot, "polyline", "fit");
    // The fitted line is drawn only over the range of the standards, its two ends at 10 and 10000
    // copies.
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
    // The unknown's CT lies exactly on the line, so its circle is placed by the line's CT at
    // 10^2.5.
    EXPECT_NEAR(circles[0].second, y(lineCt(2.5)), 0.25);
}

TEST(reportExperiment, aCurveThatFailedSaysWhyAndDrawsOnlyWhatItHas) {
    QuantRun run = experiment();
    StandardCurve flat;
    flat.target = "Flat";
    flat.n = 3;
    // With every standard at one quantity no slope can be fitted.
    flat.quantityMin = flat.quantityMax = 100;
    flat.flags = {CurveFlag::noCurve};
    flat.reason = "all standards have one quantity";
    StandardCurve rising = dilutionCurve();
    rising.target = "Rising";
    rising.slope = 3.3;
    // A positive slope leaves no efficiency, so the efficiency and its error are NaN.
    rising.efficiency = rising.efficiencySe = kNan;
    rising.flags = {CurveFlag::slopeNotNegative};
    rising.leftOut.clear();
    run.curves.push_back(flat);
    run.curves.push_back(rising);
    const std::string p = page(&run);
    const std::string s = section(p, "standard-curves");
    // Three flagged: the fixture's first curve with its efficiency flag plus the two added here.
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
    // The missing curve efficiency shows as the dash while the analysis efficiency is still given.
    EXPECT_NE(risingBlock.find("Efficiency: curve " + kDash + ", analysis <span title=\"0.9"), std::string::npos);
    EXPECT_EQ(count(risingBlock, "<polyline class=\"fit\""), 1u);
    // Two plots: the first curve and the rising one; the flat curve has none.
    EXPECT_EQ(count(s, "<svg class=\"stdplot\""), 2u);
}

TEST(reportExperiment, stabilityChartsPutBarsAndTheLimitOnTheirAxis) {
    const QuantRun run = experiment();
    const std::string s = section(page(&run), "reference-stability");
    ASSERT_FALSE(s.empty());
    // The recommendation reads the variation of the next step: V3/4 below 0.15 means three
    // candidates suffice.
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
    // A candidate without M is shown as the dash in the table rather than left out.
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
    // Zero must be labelled "0", never "-0".
    EXPECT_EQ(mTicks.count("-0"), 0u);
    const auto mBars = lines(m, "bar");
    ASSERT_EQ(mBars.size(), 3u);
    // Units per M: the pixel distance from the 0 tick to the 0.5 tick divided by 0.5; a bar of M
    // 0.42 should then end 0.42 times that past the 0 tick.
    const double per = (mTicks.at("0.5") - mTicks.at("0")) / 0.5;
    const double mValues[] = {0.3, 0.42, 0.5};
    for (int k = 0; k < 3; ++k) {
        // Indices 0 and 2 are the bar's start and end along the value axis; each starts at the 0
        // tick.
        EXPECT_NEAR(mBars[k][0], mTicks.at("0"), 0.1);
        EXPECT_NEAR(mBars[k][2], mTicks.at("0") + mValues[k] * per, 0.2) << k;
    }
    // The limit belongs to the pairwise variations only, not to the M chart.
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
    // Same x at both ends and rising y: the limit is a straight line across the plot.
    EXPECT_EQ(limit[0][0], limit[0][2]);
    EXPECT_LT(limit[0][1], limit[0][3]);
    EXPECT_NE(v.find(">limit 0.15</text>"), std::string::npos);
    const auto plain = lines(v, "bar"), marked = lines(v, "bar marked");
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(marked.size(), 1u);
    // V2/3 at 0.2 is plain; V3/4 at 0.1, the step the recommendation takes, is marked.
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
        // clang-format off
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
    // clang-format on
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
    // An infinite upper quantity, zero, negative and infinite standard quantities, infinite and
    // NaN CTs and a huge quantity would all, left unchecked, put points outside the plot or write
    // NaN into it.
    curve.quantityMax = kInf;
    std::vector<QuantRow>& rows = run.quantification.rows;
    rows[0].standardQuantity = 0;
    rows[1].standardQuantity = -10;
    rows[2].standardQuantity = kInf;
    rows[3].ctMean = kInf;
    rows[4].quantity = 1e300;
    rows[4].ctMean = kNan;
    // Bars of infinite, huge and negative-zero M, and variations that are NaN or nearly zero.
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
                // Every coordinate of each drawing must be finite and within 0 to 1000, so wild
                // values are clamped or dropped, never drawn off the plot.
                ASSERT_TRUE(std::isfinite(value)) << plot;
                EXPECT_GE(value, 0.0);
                EXPECT_LE(value, 1000.0);
            }
            // NaN or infinity must not reach the SVG text either.
            EXPECT_EQ(plot.find("nan"), std::string::npos);
            EXPECT_EQ(plot.find("inf"), std::string::npos);
        }
    }
}

}  // namespace
