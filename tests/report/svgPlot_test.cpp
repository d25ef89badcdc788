// The report's plotting primitives on their own: coordinates as short text,
// axes that stay usable whatever values arrive, marks that stay inside their
// box and lines that break at missing points.
#include "report/svgPlot.h"

#include <gtest/gtest.h>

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
        {0, "0"}, {40, "40"}, {12.34, "12.3"}, {7.96, "8"}, {215.99, "216"},
        {-0.5, "-0.5"}, {-12.34, "-12.3"}, {-0.04, "0"}, {0.96, "1"},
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
    static const std::regex label(R"re(<text class="ax mid"[^>]*>([^<]*)</text>)re");
    for (const double width : {1.0, 8.5, 45.0, 1234.0, 1e6}) {
        SCOPED_TRACE(width);
        Frame f = testFrame();
        f.x = Range{};
        f.x.add(0);
        f.x.add(width);
        f.x.finish(0.02);
        std::string out;
        appendCycleTicks(out, f);
        std::vector<double> ticks;
        for (std::sregex_iterator t(out.begin(), out.end(), label), end; t != end; ++t) {
            ticks.push_back(std::stod((*t)[1]));
        }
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

}  // namespace
