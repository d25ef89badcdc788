#include "report/readableNumbers.h"

#include "base/numberText.h"
#include "fit/portableMath.h"

#include <algorithm>
#include <cmath>

namespace zentrimo::report {

const char* const kMissingValue = "\xE2\x80\x93";

namespace {

// Beyond this many units of the last decimal a long no longer holds the
// value: such a number is written as the result table writes it.
constexpr double kLargestScaled = 1e15;

// An integer count of units of the last place, written with `decimals` of
// them after the point.
std::string scaledText(long long units, int decimals) {
    const bool negative = units < 0;
    std::string digits = std::to_string(negative ? -units : units);
    if (decimals > 0) {
        if (digits.size() <= static_cast<std::size_t>(decimals)) {
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

// Powers of ten of the first digit a quantity is written plainly for.
constexpr int kPlainFrom = -4, kPlainBelow = 6;

// `value` as a whole number of units of 10^(exponent - digits + 1): its
// `digits` significant digits when `exponent` is the power of its first one.
// The scaling is split so that neither factor leaves the range of double for
// the smallest and largest values.
double significantValue(double value, int exponent, int digits) {
    const int last = exponent - (digits - 1);
    const int half = last / 2;
    return std::round(value / pmath::pow(10.0, half) / pmath::pow(10.0, last - half));
}

// `digits` (2 or 3) significant digits, plain from 0.0001 up to a million,
// beyond in scientific form ("1.23e+06", "5.0e-07").
std::string significantQuantity(double quantity, int digits) {
    if (!std::isfinite(quantity)) return kMissingValue;
    if (quantity == 0) return "0";
    // The power of ten of the first digit once rounded: 999999.7 is 1.00e+06.
    const double whole = pmath::pow(10.0, digits);
    int exponent = static_cast<int>(std::floor(pmath::log10(std::fabs(quantity))));
    if (std::fabs(significantValue(quantity, exponent, digits)) >= whole) ++exponent;
    if (exponent >= kPlainFrom && exponent < kPlainBelow) return significantDigits(quantity, digits);
    return fixedDecimals(significantValue(quantity, exponent, digits) / (whole / 10), digits - 1) +
           (exponent < 0 ? "e-" : "e+") + (std::abs(exponent) < 10 ? "0" : "") + std::to_string(std::abs(exponent));
}

}  // namespace

std::string fixedDecimals(double value, int decimals) {
    if (!std::isfinite(value)) return kMissingValue;
    decimals = std::clamp(decimals, 0, 9);
    const double scaled = value * pmath::pow(10.0, decimals);
    if (!(std::fabs(scaled) < kLargestScaled)) return formatNumber(value);
    return scaledText(std::llround(scaled), decimals);
}

std::string significantDigits(double value, int digits) {
    if (!std::isfinite(value)) return kMissingValue;
    if (value == 0) return "0";
    digits = std::clamp(digits, 1, 9);
    // The place of the last digit kept; rounding up to the next power of ten
    // (9.96 to 10) keeps one digit fewer after the point.
    int last = static_cast<int>(std::floor(pmath::log10(std::fabs(value)))) - (digits - 1);
    if (std::fabs(std::round(value / pmath::pow(10.0, last))) >= pmath::pow(10.0, digits)) ++last;
    if (last >= 0 || last < -9) {
        // Whole numbers, or a value too small for plain decimals.
        if (last < -9) return formatDecimals(value, digits);
        const double unit = pmath::pow(10.0, last);
        return fixedDecimals(std::round(value / unit) * unit, 0);
    }
    return fixedDecimals(value, -last);
}

std::string efficiencyPercent(double efficiency) {
    if (!std::isfinite(efficiency)) return kMissingValue;
    return fixedDecimals(efficiency * 100, 1) + " %";
}

std::string efficiencyStderrPoints(double stderrEfficiency) { return significantDigits(stderrEfficiency * 100, 2); }

std::string cycleText(double cycle) { return fixedDecimals(cycle, 2); }

std::string quantityText(double quantity) { return significantQuantity(quantity, 3); }

std::string foldText(double fold) { return significantQuantity(fold, 2); }

std::string pValueText(double p) {
    if (!std::isfinite(p)) return kMissingValue;
    if (p >= 0 && p < kSmallestShownP) return "< 0.0001";
    return significantDigits(p, 2);
}

std::string answerPValueText(double p) {
    if (!std::isfinite(p)) return kMissingValue;
    if (p >= 0 && p < kSmallestShownP) return "< 0.0001";
    return significantDigits(p, p < kTwoDigitsFromP ? 1 : 2);
}

}  // namespace zentrimo::report
