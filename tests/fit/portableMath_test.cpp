// exp, exp2, log, log2, log10, pow, hypot, sin, cos and atan of
// fit/portableMath.h: musl's results to the bit, whichever C library and
// processor the test runs on, so that the native build computes what the
// browser build computes.
#include "fit/portableMath.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The functions by their letters in the generated tables: e exp, E exp2,
// l log, L log2, T log10, p pow, h hypot, s sin, c cos, a atan.
constexpr char kFunctions[] = {'e', 'E', 'l', 'L', 'T', 'p', 'h', 's', 'c', 'a'};

bool twoArguments(char function) { return function == 'p' || function == 'h'; }

// One call by the function's letter.
double portable(char function, double x, double y) {
    switch (function) {
        case 'e': return pmath::exp(x);
        case 'E': return pmath::exp2(x);
        case 'l': return pmath::log(x);
        case 'L': return pmath::log2(x);
        case 'T': return pmath::log10(x);
        case 'p': return pmath::pow(x, y);
        case 'h': return pmath::hypot(x, y);
        case 's': return pmath::sin(x);
        case 'c': return pmath::cos(x);
        default: return pmath::atan(x);
    }
}

// The same of the C library, in double and in long double.
template <typename Real>
Real cLibrary(char function, Real x, Real y) {
    switch (function) {
        case 'e': return std::exp(x);
        case 'E': return std::exp2(x);
        case 'l': return std::log(x);
        case 'L': return std::log2(x);
        case 'T': return std::log10(x);
        case 'p': return std::pow(x, y);
        case 'h': return std::hypot(x, y);
        case 's': return std::sin(x);
        case 'c': return std::cos(x);
        default: return std::atan(x);
    }
}

std::string describe(char function, double x, double y) {
    std::ostringstream text;
    text << function << '(' << std::hexfloat << x;
    if (twoArguments(function)) text << ", " << y;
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
    for (char f : kFunctions) EXPECT_GE(functionsSeen[static_cast<unsigned char>(f)], 25) << f;
}

// Distance in units in the last place between two finite doubles of one sign.
std::uint64_t ulpsApart(double a, double b) {
    const std::uint64_t ua = bitsOf(a), ub = bitsOf(b);
    return ua > ub ? ua - ub : ub - ua;
}

TEST(portableMath, staysWithinOneUlpOfTheCLibrary) {
    for (const muslCase& c : kMuslCases) {
        const double got = portable(c.function, c.x, c.y);
        const double reference = cLibrary<double>(c.function, c.x, c.y);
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
    {"exp2_zero", 'E', 0.0, 0, 1.0},
    {"exp2_minusZero", 'E', -0.0, 0, 1.0},
    {"exp2_tiny", 'E', 1e-300, 0, 1.0},
    {"exp2_one", 'E', 1.0, 0, 2.0},
    {"exp2_minusOne", 'E', -1.0, 0, 0.5},
    {"exp2_ten", 'E', 10.0, 0, 1024.0},
    {"exp2_half", 'E', 0.5, 0, 0x1.6a09e667f3bcdp+0},
    {"exp2_largestPower", 'E', 1023.0, 0, 0x1p+1023},
    {"exp2_overflow", 'E', 1024.0, 0, kInf},
    {"exp2_smallestNormal", 'E', -1022.0, 0, 0x1p-1022},
    {"exp2_smallestSubnormal", 'E', -1074.0, 0, 0x1p-1074},
    {"exp2_underflow", 'E', -1080.0, 0, 0.0},
    {"exp2_inf", 'E', kInf, 0, kInf},
    {"exp2_minusInf", 'E', -kInf, 0, 0.0},
    {"exp2_nan", 'E', kNaN, 0, kNaN},
    {"log2_one", 'L', 1.0, 0, 0.0},
    {"log2_two", 'L', 2.0, 0, 1.0},
    {"log2_half", 'L', 0.5, 0, -1.0},
    {"log2_largestPower", 'L', 0x1p+1023, 0, 1023.0},
    {"log2_smallestSubnormal", 'L', 0x1p-1074, 0, -1074.0},
    {"log2_largest", 'L', 0x1.fffffffffffffp+1023, 0, 1024.0},
    {"log2_ten", 'L', 10.0, 0, 0x1.a934f0979a371p+1},
    {"log2_zero", 'L', 0.0, 0, -kInf},
    {"log2_minusZero", 'L', -0.0, 0, -kInf},
    {"log2_negative", 'L', -1.0, 0, kNaN},
    {"log2_inf", 'L', kInf, 0, kInf},
    {"log2_minusInf", 'L', -kInf, 0, kNaN},
    {"log2_nan", 'L', kNaN, 0, kNaN},
    {"log10_one", 'T', 1.0, 0, 0.0},
    {"log10_ten", 'T', 10.0, 0, 1.0},
    {"log10_thousand", 'T', 1000.0, 0, 3.0},
    {"log10_largestExactPower", 'T', 1e22, 0, 22.0},
    {"log10_two", 'T', 2.0, 0, 0x1.34413509f79ffp-2},
    {"log10_smallestSubnormal", 'T', 0x1p-1074, 0, -0x1.434e6420f4374p+8},
    {"log10_largest", 'T', 0x1.fffffffffffffp+1023, 0, 0x1.34413509f79ffp+8},
    {"log10_zero", 'T', 0.0, 0, -kInf},
    {"log10_minusZero", 'T', -0.0, 0, -kInf},
    {"log10_negative", 'T', -1.0, 0, kNaN},
    {"log10_inf", 'T', kInf, 0, kInf},
    {"log10_nan", 'T', kNaN, 0, kNaN},
    {"hypot_threeFour", 'h', 3.0, 4.0, 5.0},
    {"hypot_negatives", 'h', -3.0, -4.0, 5.0},
    {"hypot_fiveTwelve", 'h', 12.0, 5.0, 13.0},
    {"hypot_zeros", 'h', -0.0, -0.0, 0.0},
    {"hypot_oneSideZero", 'h', -7.0, 0.0, 7.0},
    {"hypot_farApart", 'h', 1.0, 1e-300, 1.0},
    {"hypot_large", 'h', 0x1p+1023, 0x1p+1023, 0x1.6a09e667f3bcdp+1023},
    {"hypot_overflow", 'h', 0x1.fffffffffffffp+1023, 0x1.fffffffffffffp+1023, kInf},
    {"hypot_subnormals", 'h', 0x3p-1074, -0x4p-1074, 0x5p-1074},
    {"hypot_smallestSubnormals", 'h', 0x1p-1074, 0x1p-1074, 0x1p-1074},
    {"hypot_infNan", 'h', kInf, kNaN, kInf},
    {"hypot_nanMinusInf", 'h', kNaN, -kInf, kInf},
    {"hypot_nan", 'h', kNaN, 1.0, kNaN},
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

// Sweeps of thousands of arguments per function (scripts/portable-math-cases.py
// draws them, and the test again, from the ranges of binary exponents each
// names; -1023 stands for the subnormals) with a digest of the bits musl
// computes for them all in the browser build.
struct exponentBand {
    int low;
    int high;
    bool eitherSign;
};
struct sweep {
    char function;
    std::uint64_t seed;
    exponentBand x;
    exponentBand y;  // two arguments only
    int count;
    std::uint64_t digest;
};
const sweep kSweeps[] = {
#include "portableMathSweep.inc"
};

// splitmix64: integers only, the same draws as the script's.
class splitMix64 {
public:
    explicit splitMix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        state_ += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

// A random significand, an exponent of the band, a sign if it takes either:
// three draws always, as the script makes them.
double drawn(splitMix64& draws, const exponentBand& band) {
    const std::uint64_t significand = draws.next() & ((std::uint64_t{1} << 52) - 1);
    const auto span = static_cast<std::uint64_t>(band.high - band.low + 1);
    const auto biased = static_cast<std::uint64_t>(band.low + static_cast<int>(draws.next() % span) + 1023);
    const std::uint64_t sign = band.eitherSign ? draws.next() & 1 : 0;
    const std::uint64_t bits = (sign << 63) | (biased << 52) | (biased == 0 && significand == 0 ? 1 : significand);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The sweep's arguments, in the order the script gave them to musl.
template <typename Visit>
void forEachArgument(const sweep& s, Visit visit) {
    splitMix64 draws(s.seed);
    for (int i = 0; i < s.count; ++i) {
        const double x = drawn(draws, s.x);
        const double y = twoArguments(s.function) ? drawn(draws, s.y) : 0.0;
        visit(x, y);
    }
}

// 64-bit FNV-1a over a result's bytes, least significant first.
std::uint64_t folded(std::uint64_t digest, double result) {
    const std::uint64_t bits = bitsOf(result);
    for (int i = 0; i < 8; ++i) digest = (digest ^ ((bits >> (8 * i)) & 0xff)) * 0x100000001b3ULL;
    return digest;
}

std::string describe(const sweep& s) {
    std::ostringstream text;
    text << "sweep " << s.seed << " of " << s.function << ", x 2^" << s.x.low << "..2^" << s.x.high;
    if (twoArguments(s.function)) text << ", y 2^" << s.y.low << "..2^" << s.y.high;
    return text.str();
}

TEST(portableMath, sweepsGiveMuslsBitsInTheBrowser) {
    int argumentsSeen[128] = {};
    for (const sweep& s : kSweeps) {
        std::uint64_t digest = 0xcbf29ce484222325ULL;
        forEachArgument(s, [&](double x, double y) { digest = folded(digest, portable(s.function, x, y)); });
        EXPECT_EQ(digest, s.digest) << describe(s) << ": other bits than musl's for at least one of " << s.count
                                    << " arguments";
        argumentsSeen[static_cast<unsigned char>(s.function)] += s.count;
    }
    for (char f : kFunctions) EXPECT_GE(argumentsSeen[static_cast<unsigned char>(f)], 3000) << f;
}

// The same arguments against the exact value as the C library's long double
// gives it (eleven bits and more beyond double's): each result within an ulp
// of it, so that a digest that differs is told apart from a function that is
// wrong, which this names with its argument.
TEST(portableMath, sweepsStayWithinAnUlpOfTheExactValue) {
    if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "long double is no wider than double here";
    for (const sweep& s : kSweeps) {
        forEachArgument(s, [&](double x, double y) {
            const double got = portable(s.function, x, y);
            const long double exact = cLibrary<long double>(s.function, x, y);
            const double rounded = static_cast<double>(exact);
            if (!std::isfinite(rounded) || !std::isfinite(got)) {
                EXPECT_EQ(got, rounded) << describe(s.function, x, y);
                return;
            }
            // The ulp of doubles about the exact value, 2^-1074 among the subnormals.
            const long double ulp = std::ldexp(1.0L, std::max(std::ilogb(rounded), -1022) - 52);
            const long double error = std::fabs(static_cast<long double>(got) - exact) / ulp;
            EXPECT_LT(error, 1.0L) << describe(s.function, x, y) << " = " << std::hexfloat << got << ", exact "
                                   << exact;
        });
    }
}

}  // namespace
