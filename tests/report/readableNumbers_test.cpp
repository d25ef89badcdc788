// The numbers people read on the page: rounding to a fixed number of
// decimals or significant digits with the zeros kept, efficiencies in percent
// and their standard errors in percentage points, and a dash for any value
// that is not a number.
#include "report/readableNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace zentrimo::report;

const std::string kDash = "\xE2\x80\x93";
const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::nan("");

TEST(readableNumbers, significantDigitsRoundAndKeepTheirZeros) {
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {7.36, 2, "7.4"},     {0.049, 2, "0.049"},  {1.26, 2, "1.3"},    {0.05, 2, "0.050"},
        {9.96, 2, "10"},      {0.0996, 2, "0.10"},  {126, 2, "130"},     {-0.00736, 2, "-0.0074"},
        {33.3333, 2, "33"},   {1234.5, 3, "1230"},  {0.5, 1, "0.5"},     {0, 2, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(significantDigits(c.value, c.digits), c.text) << c.value;
}

TEST(readableNumbers, fixedDecimalsKeepZerosAndNeverWriteMinusZero) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {21.0137, 2, "21.01"}, {18, 2, "18.00"}, {85, 1, "85.0"}, {0.004, 2, "0.00"},
        {-0.004, 2, "0.00"},   {-3.256, 2, "-3.26"}, {0.05, 1, "0.1"}, {1234, 0, "1234"},
    };
    for (const auto& c : cases) EXPECT_EQ(fixedDecimals(c.value, c.decimals), c.text) << c.value;
}

TEST(readableNumbers, efficiencyInPercentAndItsErrorInPercentagePoints) {
    EXPECT_EQ(efficiencyPercent(0.850774), "85.1 %");
    EXPECT_EQ(efficiencyPercent(1), "100.0 %");
    EXPECT_EQ(efficiencyStderrPoints(0.00736062), "0.74");
    EXPECT_EQ(efficiencyStderrPoints(0.0736), "7.4");
    EXPECT_EQ(efficiencyStderrPoints(0.00049), "0.049");
    EXPECT_EQ(cycleText(21.0137), "21.01");
    EXPECT_EQ(cycleText(5.46756), "5.47");
}

TEST(readableNumbers, aValueThatIsNoNumberIsADash) {
    for (const double v : {kNan, kInf, -kInf}) {
        EXPECT_EQ(efficiencyPercent(v), kDash);
        EXPECT_EQ(efficiencyStderrPoints(v), kDash);
        EXPECT_EQ(cycleText(v), kDash);
        EXPECT_EQ(significantDigits(v, 2), kDash);
        EXPECT_EQ(fixedDecimals(v, 2), kDash);
    }
}

}  // namespace
