// The fits' exp, log, pow, sin, cos and atan (fit/portableMath.h): musl's
// results to the bit, whichever C library and processor the test runs on, so
// that the native build computes what the browser build computes.
#include "fit/portableMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

namespace {

namespace pmath = zentrimo::pmath;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint64_t bitsOf(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// One call by the function's letter, as in the generated table.
double portable(char function, double x, double y) {
    switch (function) {
        case 'e': return pmath::exp(x);
        case 'l': return pmath::log(x);
        case 'p': return pmath::pow(x, y);
        case 's': return pmath::sin(x);
        case 'c': return pmath::cos(x);
        default: return pmath::atan(x);
    }
}

double cLibrary(char function, double x, double y) {
    switch (function) {
        case 'e': return std::exp(x);
        case 'l': return std::log(x);
        case 'p': return std::pow(x, y);
        case 's': return std::sin(x);
        case 'c': return std::cos(x);
        default: return std::atan(x);
    }
}

std::string describe(char function, double x, double y) {
    std::ostringstream text;
    text << function << '(' << std::hexfloat << x;
    if (function == 'p') text << ", " << y;
    text << ')';
    return text.str();
}

// Arguments with the bits musl computes for them in WebAssembly
// (scripts/portable-math-cases.py): half of them where the host's C library
// computes other bits.
struct muslCase {
    char function;
    double x;
    double y;
    std::uint64_t bits;
};
const muslCase kMuslCases[] = {
#include "portableMathMusl.inc"
};

TEST(portableMath, equalsMuslInTheBrowserToTheBit) {
    int functionsSeen[128] = {};
    for (const muslCase& c : kMuslCases) {
        ++functionsSeen[static_cast<unsigned char>(c.function)];
        const double got = portable(c.function, c.x, c.y);
        EXPECT_EQ(bitsOf(got), c.bits) << describe(c.function, c.x, c.y) << " = " << std::hexfloat << got;
    }
    for (char f : {'e', 'l', 'p', 's', 'c', 'a'}) EXPECT_GE(functionsSeen[static_cast<unsigned char>(f)], 25) << f;
}

// Distance in units in the last place between two finite doubles of one sign.
std::uint64_t ulpsApart(double a, double b) {
    const std::uint64_t ua = bitsOf(a), ub = bitsOf(b);
    return ua > ub ? ua - ub : ub - ua;
}

TEST(portableMath, staysWithinOneUlpOfTheCLibrary) {
    for (const muslCase& c : kMuslCases) {
        const double got = portable(c.function, c.x, c.y);
        const double reference = cLibrary(c.function, c.x, c.y);
        ASSERT_TRUE(std::isfinite(reference)) << describe(c.function, c.x, c.y);
        ASSERT_EQ(std::signbit(got), std::signbit(reference)) << describe(c.function, c.x, c.y);
        EXPECT_LE(ulpsApart(got, reference), 1u)
            << describe(c.function, c.x, c.y) << ": " << std::hexfloat << got << " against " << reference;
    }
}

// Results C fixes exactly: special values, signed zeros, exact powers, and
// the correctly rounded constants at the ends of the ranges. NaN expects a
// NaN of any sign and payload.
struct exactCase {
    const char* name;
    char function;
    double x;
    double y;
    double expected;
};

const exactCase kExactCases[] = {
    {"exp_zero", 'e', 0.0, 0, 1.0},
    {"exp_minusZero", 'e', -0.0, 0, 1.0},
    {"exp_tiny", 'e', 1e-300, 0, 1.0},
    {"exp_minusTiny", 'e', -1e-300, 0, 1.0},
    {"exp_overflow", 'e', 710.0, 0, kInf},
    {"exp_underflow", 'e', -746.0, 0, 0.0},
    {"exp_inf", 'e', kInf, 0, kInf},
    {"exp_minusInf", 'e', -kInf, 0, 0.0},
    {"exp_nan", 'e', kNaN, 0, kNaN},
    {"log_one", 'l', 1.0, 0, 0.0},
    {"log_zero", 'l', 0.0, 0, -kInf},
    {"log_minusZero", 'l', -0.0, 0, -kInf},
    {"log_negative", 'l', -1.0, 0, kNaN},
    {"log_minusTiny", 'l', -1e-300, 0, kNaN},
    {"log_inf", 'l', kInf, 0, kInf},
    {"log_minusInf", 'l', -kInf, 0, kNaN},
    {"log_nan", 'l', kNaN, 0, kNaN},
    {"log_smallestSubnormal", 'l', 0x1p-1074, 0, -0x1.74385446d71c3p+9},
    {"log_largest", 'l', 0x1.fffffffffffffp+1023, 0, 0x1.62e42fefa39efp+9},
    {"pow_anyToZero", 'p', kNaN, 0.0, 1.0},
    {"pow_anyToMinusZero", 'p', -3.0, -0.0, 1.0},
    {"pow_oneToAny", 'p', 1.0, kNaN, 1.0},
    {"pow_oneToInf", 'p', 1.0, kInf, 1.0},
    {"pow_minusOneToInf", 'p', -1.0, kInf, 1.0},
    {"pow_nanBase", 'p', kNaN, 2.0, kNaN},
    {"pow_nanExponent", 'p', 2.0, kNaN, kNaN},
    {"pow_squareOfTwo", 'p', 2.0, 2.0, 4.0},
    {"pow_twoToTen", 'p', 2.0, 10.0, 1024.0},
    {"pow_tenSquared", 'p', 10.0, 2.0, 100.0},
    {"pow_half", 'p', 2.0, -1.0, 0.5},
    {"pow_squareRoot", 'p', 4.0, 0.5, 2.0},
    {"pow_negativeOddInteger", 'p', -2.0, 3.0, -8.0},
    {"pow_negativeEvenInteger", 'p', -2.0, 2.0, 4.0},
    {"pow_negativeToMinusOne", 'p', -2.0, -1.0, -0.5},
    {"pow_negativeToFraction", 'p', -1.5, 0.5, kNaN},
    {"pow_negativeToThird", 'p', -8.0, 1.0 / 3.0, kNaN},
    {"pow_zeroToNegativeOdd", 'p', 0.0, -1.0, kInf},
    {"pow_minusZeroToNegativeOdd", 'p', -0.0, -1.0, -kInf},
    {"pow_minusZeroToNegativeEven", 'p', -0.0, -2.0, kInf},
    {"pow_zeroToNegativeFraction", 'p', 0.0, -0.5, kInf},
    {"pow_zeroToPositive", 'p', 0.0, 3.0, 0.0},
    {"pow_minusZeroToPositiveOdd", 'p', -0.0, 3.0, -0.0},
    {"pow_smallToInf", 'p', 0.5, kInf, 0.0},
    {"pow_largeToInf", 'p', 2.0, kInf, kInf},
    {"pow_largeToMinusInf", 'p', 2.0, -kInf, 0.0},
    {"pow_infToNegative", 'p', kInf, -1.0, 0.0},
    {"pow_minusInfToOdd", 'p', -kInf, 3.0, -kInf},
    {"pow_overflow", 'p', 10.0, 400.0, kInf},
    {"pow_underflow", 'p', 10.0, -400.0, 0.0},
    {"pow_negativeOverflowOdd", 'p', -10.0, 401.0, -kInf},
    {"sin_zero", 's', 0.0, 0, 0.0},
    {"sin_minusZero", 's', -0.0, 0, -0.0},
    {"sin_tiny", 's', 1e-300, 0, 1e-300},
    {"sin_subnormal", 's', -0x1p-1074, 0, -0x1p-1074},
    {"sin_inf", 's', kInf, 0, kNaN},
    {"sin_minusInf", 's', -kInf, 0, kNaN},
    {"sin_nan", 's', kNaN, 0, kNaN},
    {"cos_zero", 'c', 0.0, 0, 1.0},
    {"cos_minusZero", 'c', -0.0, 0, 1.0},
    {"cos_tiny", 'c', 1e-300, 0, 1.0},
    {"cos_inf", 'c', kInf, 0, kNaN},
    {"cos_nan", 'c', kNaN, 0, kNaN},
    {"atan_zero", 'a', 0.0, 0, 0.0},
    {"atan_minusZero", 'a', -0.0, 0, -0.0},
    {"atan_tiny", 'a', 1e-300, 0, 1e-300},
    {"atan_one", 'a', 1.0, 0, 0x1.921fb54442d18p-1},
    {"atan_minusOne", 'a', -1.0, 0, -0x1.921fb54442d18p-1},
    {"atan_huge", 'a', 1e300, 0, 0x1.921fb54442d18p+0},
    {"atan_inf", 'a', kInf, 0, 0x1.921fb54442d18p+0},
    {"atan_minusInf", 'a', -kInf, 0, -0x1.921fb54442d18p+0},
    {"atan_nan", 'a', kNaN, 0, kNaN},
};

// The case's name in ctest's listing instead of its bytes.
void PrintTo(const exactCase& c, std::ostream* os) { *os << c.name; }

class portableMathExact : public ::testing::TestWithParam<exactCase> {};

TEST_P(portableMathExact, givesTheValueCFixes) {
    const exactCase& c = GetParam();
    const double got = portable(c.function, c.x, c.y);
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(got)) << std::hexfloat << got;
    } else {
        // Bits, so that -0 and +0 are told apart.
        EXPECT_EQ(bitsOf(got), bitsOf(c.expected)) << std::hexfloat << got << " expected " << c.expected;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, portableMathExact, ::testing::ValuesIn(kExactCases),
                         [](const ::testing::TestParamInfo<exactCase>& info) { return std::string(info.param.name); });

}  // namespace
