// The report's plotting primitives on their own: coordinates as short text,
// axes that stay usable whatever values arrive, marks that stay inside their
// box and lines that break at missing points.
#include "report/svgPlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace zentrimo::report;

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::nan("");

std::string coordinate(double v) {
    std::string out;
    appendCoordinate(out, v);
    return out;
}

TEST(svgPlot, coordinatesHaveOneDecimalAndNoNegativeZero) {
    const struct {
        double in;
        const char* out;
    } cases[] = {
        {0, "0"},       {40, "40"},        {12.34, "12.3"}, {7.96, "8"}, {215.99, "216"},
        {-0.5, "-0.5"}, {-12.34, "-12.3"}, {-0.04, "0"},    {0.96, "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(coordinate(c.in), c.out) << c.in;
}

TEST(svgPlot, rangesAlwaysFinishAsUsableAxes) {
    const struct {
        const char* label;
        std::vector<double> values;
        double dataLo, dataHi;
    } cases[] = {
        {"nothing", {}, 0, 1},
        {"onlyNonFinite", {kNan, kInf, -kInf}, 0, 1},
        {"singleValue", {5, kNan}, 4.5, 5.5},
        {"ordinary", {3, -2, kInf, 7}, -2, 7},
        {"tooWideForADouble", {-1e308, 1e308}, -0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Range r;
        for (double v : c.values) r.add(v);
        r.finish(0.1);
        EXPECT_EQ(r.dataLo, c.dataLo);
        EXPECT_EQ(r.dataHi, c.dataHi);
        // The margin widens the axis on both sides by a tenth of its width.
        const double width = c.dataHi - c.dataLo;
        EXPECT_DOUBLE_EQ(r.lo, c.dataLo - width * 0.1);
        EXPECT_DOUBLE_EQ(r.hi, c.dataHi + width * 0.1);
        EXPECT_TRUE(r.contains(c.dataLo));
        EXPECT_FALSE(r.contains(kNan));
    }
}

// A frame over a box from (10, 20) to (110, 70), x in [0, 10], y in [0, 5].
Frame testFrame() {
    Frame f = frameOf(Canvas{120, 80, 10, 20, 110, 70});
    f.x.add(0);
    f.x.add(10);
    f.y.add(0);
    f.y.add(5);
    f.x.finish(0);
    f.y.finish(0);
    return f;
}

// The cycle ticks appendCycleTicks labels on an axis over lo .. hi (widened
// by `margin`), in order.
std::vector<double> cycleTicks(double lo, double hi, double margin) {
    static const std::regex label(R"re(<text class="ax mid"[^>]*>([^<]*)</text>)re");
    Frame f = testFrame();
    f.x = Range{};
    f.x.add(lo);
    f.x.add(hi);
    f.x.finish(margin);
    std::string out;
    appendCycleTicks(out, f);
    std::vector<double> ticks;
    for (std::sregex_iterator t(out.begin(), out.end(), label), end; t != end; ++t) ticks.push_back(std::stod((*t)[1]));
    return ticks;
}

TEST(svgPlot, everyValueMapsIntoTheBox) {
    const Frame f = testFrame();
    EXPECT_EQ(f.px(5), 60);
    EXPECT_EQ(f.py(5), 20);  // up is towards the top of the box
    for (double v : {kNan, kInf, -kInf, 1e308, -1e308, -3.0, 42.0}) {
        SCOPED_TRACE(v);
        EXPECT_GE(f.px(v), 10);
        EXPECT_LE(f.px(v), 110);
        EXPECT_GE(f.py(v), 20);
        EXPECT_LE(f.py(v), 70);
    }
}

TEST(svgPlot, polylinesBreakAtMissingPointsAndDropLonePoints) {
    const Frame f = testFrame();
    std::string out;
    appendPolylines(out, "fit", {1, 2, kNan, 4, 5, 6, kInf, 8}, {1, 1, 1, 2, 2, -kInf, 1, 1}, f);
    // 1..2, then 4..5 (6 has no reading), then 8 alone: not a line.
    EXPECT_EQ(out, "<polyline class=\"fit\" points=\"20,60 30,60\"/><polyline class=\"fit\" points=\"50,50 60,50\"/>");
}

TEST(svgPlot, dotsAndMarkersOutsideTheAxesAreLeftOut) {
    const Frame f = testFrame();
    std::string out;
    appendDots(out, "pts", {1, 11, 2, kNan}, {1, 1, 6, 1}, 0, 3, f);
    EXPECT_EQ(out, "<path class=\"pts\" d=\"M20,60h0\"/>");
    out.clear();
    appendDots(out, "pts", {11}, {1}, 0, 0, f);
    appendLevel(out, "thr", 5.5, f);
    appendCycleMark(out, "ct", kNan, f);
    EXPECT_EQ(out, "");
}

TEST(svgPlot, cycleTicksAreFewAndRound) {
    for (const double width : {1.0, 8.5, 45.0, 1234.0, 1e6}) {
        SCOPED_TRACE(width);
        const std::vector<double> ticks = cycleTicks(0, width, 0.02);
        ASSERT_GE(ticks.size(), 2u);
        EXPECT_LE(ticks.size(), 9u);
        // Evenly spaced by 1, 2 or 5 times a power of ten, at its multiples.
        const double step = ticks[1] - ticks[0];
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << step;
        for (std::size_t k = 0; k < ticks.size(); ++k) {
            EXPECT_EQ(ticks[k], ticks[0] + step * static_cast<double>(k));
            EXPECT_EQ(std::fmod(ticks[k], step), 0.0) << ticks[k];
        }
    }
}

TEST(svgPlot, valueAndLevelTicksAreRoundAtAnyScaleAndNeverMinusZero) {
    // Both axes over 0 .. width with a margin below 0, as a bar chart or a
    // CT axis has them: the x labels below the box, the y labels left of it.
    static const std::regex below(R"re(<text class="ax mid"[^>]*>([^<]*)</text>)re");
    static const std::regex left(R"re(<text class="ax end"[^>]*>([^<]*)</text>)re");
    for (const double width : {0.0003, 0.16, 0.5, 1.0, 45.0, 1e6}) {
        for (const bool onY : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + (onY ? " y" : " x"));
            Frame f = testFrame();
            Range& axis = onY ? f.y : f.x;
            axis = Range{};
            axis.add(0);
            axis.add(width);
            axis.finish(0.04);
            std::string out;
            if (onY) {
                appendLevelTicks(out, f);
            } else {
                appendValueTicks(out, f);
            }
            std::vector<std::string> labels;
            const std::regex& label = onY ? left : below;
            for (std::sregex_iterator t(out.begin(), out.end(), label), end; t != end; ++t) labels.push_back((*t)[1]);
            ASSERT_GE(labels.size(), 4u);
            EXPECT_LE(labels.size(), 9u);
            EXPECT_EQ(labels[0], "0");
            // Evenly spaced by 1, 2 or 5 times a power of ten.
            const double step = std::stod(labels[1]);
            const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
            EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                        std::fabs(mantissa - 5) < 1e-9)
                << step;
            for (std::size_t k = 0; k < labels.size(); ++k) {
                EXPECT_NEAR(std::stod(labels[k]), step * static_cast<double>(k), 1e-9 * step) << labels[k];
            }
        }
    }
}

TEST(svgPlot, cycleTicksOfANarrowRangeStillHaveTwoLabels) {
    // CT axes as the CT chart has them: a group range under one cycle once
    // had no label at all; ticks fall to round tenths and the like.
    const struct {
        double lo, hi;
        std::vector<double> steps;  // the steps that fit this range
    } cases[] = {
        {21.1, 21.4, {0.05, 0.1}},
        {20.95, 21.05, {0.01, 0.02}},
        {18.0, 18.9, {0.1, 0.2}},
        {30.0, 31.5, {1}},  // two whole cycles fit: they are the ticks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lo);
        const std::vector<double> ticks = cycleTicks(c.lo, c.hi, 0.03);
        ASSERT_GE(ticks.size(), 2u);
        EXPECT_LE(ticks.size(), 9u);
        const double step = ticks[1] - ticks[0];
        bool expected = false;
        for (double s : c.steps) expected = expected || std::fabs(step - s) < 1e-9;
        EXPECT_TRUE(expected) << step;
        for (double tick : ticks) {
            // Inside the axis: the range and its margin of 3 % each side.
            EXPECT_GE(tick, c.lo - 0.03 * (c.hi - c.lo) - 1e-12);
            EXPECT_LE(tick, c.hi + 0.03 * (c.hi - c.lo) + 1e-12);
            // Written as round numbers, not as sums of steps ("21.200000000000003").
            EXPECT_NEAR(tick / step, std::round(tick / step), 1e-9) << tick;
        }
    }
}

TEST(svgPlot, roundTicksKeepToTheirCountAndTheLeastStep) {
    Range whole;
    whole.add(1);
    whole.add(45);
    whole.finish(0.02);
    // A panel allows 5 steps: every 10 cycles.
    EXPECT_EQ(roundTicks(whole, 1, 5), (std::vector<double>{10, 20, 30, 40}));
    // Whole cycles where two fit, tenths where they do not.
    Range three;
    three.add(2.2);
    three.add(4.1);
    three.finish(0);
    EXPECT_EQ(roundTicks(three, 1, 5), (std::vector<double>{3, 4}));
    Range narrow;
    narrow.add(2.2);
    narrow.add(2.9);
    narrow.finish(0);
    const std::vector<double> tenths = roundTicks(narrow, 1, 5);
    ASSERT_GE(tenths.size(), 2u);
    EXPECT_LT(tenths[1] - tenths[0], 1);
}

TEST(svgPlot, compactPathsStepInTenthsWithoutDrift) {
    CompactPath path;
    path.moveTo(4, 109.44);
    for (int i = 1; i <= 3; ++i) path.lineTo(4 + 4.44 * i, 109.44 - 0.04 * i);
    path.dot(30.06, 2);
    std::string out;
    path.appendTo(out, "fit");
    // Each step the difference of positions rounded to a tenth: 4.44 apart
    // written as 4.4, 4.5, 4.4 (absolute 8.4, 12.9, 17.3), not 4.4 thrice.
    EXPECT_EQ(out, "<path class=\"fit\" d=\"M4,109.4l4.4,0 4.5,0 4.4-.1m12.8-107.3h0\"/>");
    std::string empty;
    CompactPath().appendTo(empty, "fit");
    EXPECT_EQ(empty, "");
}

TEST(svgPlot, compactLinesBreakAtMissingPointsAndDropLonePoints) {
    const Frame f = testFrame();
    std::string out;
    appendCompactLines(out, "fit", {1, 2, kNan, 4, 5, 6, kInf, 7}, {1, 1, 1, 2, 2, 2, 2, 2}, f);
    // Two runs of finite points, each its own subpath; the lone 7 is left out.
    EXPECT_EQ(out.find("nan"), std::string::npos);
    EXPECT_EQ(out.find("inf"), std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.end(), 'M') + std::count(out.begin(), out.end(), 'm'), 2);
}

TEST(svgPlot, axesLabelEachTickInsideTheBoxOnce) {
    Frame f = testFrame();
    std::string out;
    appendXAxis(out, f, {0, 5, 10, 99}, {"0", "5", "10", "99"});
    // 99 lies outside the axis: neither its line nor its label.
    EXPECT_EQ(std::count(out.begin(), out.end(), 'V'), 3);
    EXPECT_NE(out.find(">10</text></g>"), std::string::npos);
    EXPECT_EQ(out.find(">99<"), std::string::npos);
    out.clear();
    appendYAxis(out, f, {}, {});
    EXPECT_EQ(out, "");
}

}  // namespace
