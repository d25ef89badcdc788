// The numbers people read on the page: rounding to a fixed number of
// decimals or significant digits with the zeros kept, efficiencies in percent
// and their standard errors in percentage points, folds and quantities with
// three significant digits, p-values with two, and a dash for any value
// that is not a number.
#include "report/readableNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace zentrimo::report;

// The text every formatter here returns for a value that is not a finite number; the last test
// checks it for NaN and both infinities.
const std::string kDash = "\xE2\x80\x93";
const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::nan("");

TEST(readableNumbers, significantDigitsRoundAndKeepTheirZeros) {
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {7.36, 2, "7.4"},   {0.049, 2, "0.049"}, {1.26, 2, "1.3"}, {0.05, 2, "0.050"},
        {9.96, 2, "10"},    {0.0996, 2, "0.10"}, {126, 2, "130"},  {-0.00736, 2, "-0.0074"},
        {33.3333, 2, "33"}, {1234.5, 3, "1230"}, {0.5, 1, "0.5"},  {0, 2, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(significantDigits(c.value, c.digits), c.text) << c.value;
}

// -0.004 rounds to zero at two decimals and must come out "0.00", not "-0.00"; 18 gains its
// decimals as "18.00".
TEST(readableNumbers, fixedDecimalsKeepZerosAndNeverWriteMinusZero) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {21.0137, 2, "21.01"}, {18, 2, "18.00"},     {85, 1, "85.0"},  {0.004, 2, "0.00"},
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

// The choice between plain and exponent form is made on the rounded value: 0.00009996 rounds to
// 0.000100 and stays plain, 0.0000999 does not reach it and becomes "9.99e-05"; 999999.7 rounds to
// a million and so switches to "1.00e+06", while 999499 stays "999000". The smallest subnormal and
// the largest double must still format.
TEST(readableNumbers, quantitiesKeepThreeDigitsPlainOnlyBetweenTenThousandthsAndAMillion) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        // clang-format off
        {0.00104, "0.00104"},   {1234.5, "1230"},       {1, "1.00"},           {5.251234, "5.25"},
        {0.0001, "0.000100"},   {0.00009996, "0.000100"}, {0.0000999, "9.99e-05"}, {5e-7, "5.00e-07"},
        {999499, "999000"},     {999999.7, "1.00e+06"}, {1234567, "1.23e+06"}, {-2.5e7, "-2.50e+07"},
        {1e300, "1.00e+300"},   {4.9e-324, "4.94e-324"}, {1.7976931348623157e308, "1.80e+308"}, {0, "0"},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(quantityText(c.value), c.text) << c.value;
}

// Anything below 0.0001, zero included, is shown as the bound "< 0.0001"; 0.0001 itself is written
// out as "0.00010".
TEST(readableNumbers, pValuesWithTwoDigitsAndTinyOnesAsABound) {
    const struct {
        double p;
        const char* text;
    } cases[] = {
        {0.0123456, "0.012"}, {0.3125, "0.31"},        {1, "1.0"},          {0.046875, "0.047"},
        {0.0001, "0.00010"},  {0.0000999, "< 0.0001"}, {1e-12, "< 0.0001"}, {0, "< 0.0001"},
    };
    for (const auto& c : cases) EXPECT_EQ(pValueText(c.p), c.text) << c.p;
}

// The answer lines: folds with two digits (plain within the same range as
// quantities), p with one below 0.01 and two from there.
TEST(readableNumbers, answerFoldsWithTwoDigitsAndPWithOneBelowAHundredth) {
    // Each value is given to both formatters. At 0.0096 they differ: the fold keeps two digits
    // ("0.0096") but the p-value, below a hundredth, keeps one and rounds to "0.01". At 999999 the
    // fold rounds to a million and turns to exponent form, while the p-value stays plain.
    const struct {
        double value;
        const char* fold;
        const char* p;
    } cases[] = {
        // clang-format off
        {0.095,     "0.095",   "0.095"},    {0.0603,    "0.060",    "0.060"},  {0.0003,    "0.00030",  "0.0003"},
        {0.0096,    "0.0096",  "0.01"},     {0.046,     "0.046",    "0.046"},  {0.0104,    "0.010",    "0.010"},
        {0.00042,   "0.00042", "0.0004"},   {0.000099,  "9.9e-05",  "< 0.0001"}, {1,       "1.0",      "1.0"},
        {153,       "150",     "150"},      {999999,    "1.0e+06",  "1000000"}, {2.46e-7,  "2.5e-07",  "< 0.0001"},
        // clang-format on
    };
    for (const auto& c : cases) {
        EXPECT_EQ(foldText(c.value), c.fold) << c.value;
        EXPECT_EQ(answerPValueText(c.value), c.p) << c.value;
    }
    for (const double v : {kNan, kInf, -kInf}) {
        EXPECT_EQ(foldText(v), kDash);
        EXPECT_EQ(answerPValueText(v), kDash);
    }
}

// Covers every formatter of the page, so a new one belongs in this list too.
TEST(readableNumbers, aValueThatIsNoNumberIsADash) {
    for (const double v : {kNan, kInf, -kInf}) {
        EXPECT_EQ(efficiencyPercent(v), kDash);
        EXPECT_EQ(efficiencyStderrPoints(v), kDash);
        EXPECT_EQ(cycleText(v), kDash);
        EXPECT_EQ(significantDigits(v, 2), kDash);
        EXPECT_EQ(fixedDecimals(v, 2), kDash);
        EXPECT_EQ(quantityText(v), kDash);
        EXPECT_EQ(pValueText(v), kDash);
    }
}

}  // namespace
