#include "base/numberText.h"

#include "fit/portableMath.h"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace zentrimo {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// White space as the classic reading skips it.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The end of the longest decimal number (no sign) that starts at pos, or pos
// when none does. nonZeroDigit tells whether any digit of it is not zero,
// which is what tells a number that vanished below the range of double from
// a written zero.
std::size_t endOfDecimal(std::string_view text, std::size_t pos, bool& nonZeroDigit) {
    const std::size_t size = text.size();
    const std::size_t start = pos;
    std::size_t digits = 0;
    nonZeroDigit = false;
    while (pos < size && isDigit(text[pos])) {
        nonZeroDigit = nonZeroDigit || text[pos] != '0';
        ++digits;
        ++pos;
    }
    if (pos < size && text[pos] == '.') {
        ++pos;
        while (pos < size && isDigit(text[pos])) {
            nonZeroDigit = nonZeroDigit || text[pos] != '0';
            ++digits;
            ++pos;
        }
    }
    if (digits == 0) return start;
    // The exponent belongs to the number only when a digit follows its marker.
    if (pos < size && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t exponent = pos + 1;
        if (exponent < size && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (exponent < size && isDigit(text[exponent])) {
            while (exponent < size && isDigit(text[exponent])) ++exponent;
            pos = exponent;
        }
    }
    return pos;
}

// Where the classic reading looks for the digits: past leading white space
// and an optional sign, which `negative` tells.
std::size_t afterSpaceAndSign(std::string_view text, bool& negative) {
    std::size_t pos = 0;
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    negative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    return pos;
}

// The nearest double to a decimal number that endOfDecimal has delimited.
// The converter sees only those characters, so none of the other forms it
// knows (nan, inf, its own sign handling) can slip in. Beyond the range of
// double it gives an infinity or zero, which inRange reports.
double convertDecimal(std::string_view number, bool nonZeroDigit, bool& inRange) {
    double value = 0.0;
    const fast_float::from_chars_result result =
        fast_float::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc() || result.ptr != number.data() + number.size()) value = 0.0;
    inRange = !std::isinf(value) && !(value == 0.0 && nonZeroDigit);
    return value;
}

// The strict reading; onlyInRange refuses numbers beyond the range of double.
bool readWholeDecimal(std::string_view text, double& value, bool onlyInRange) {
    std::size_t start = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) start = 1;
    bool nonZeroDigit = false;
    const std::size_t end = endOfDecimal(text, start, nonZeroDigit);
    if (end == start || end != text.size()) return false;
    bool inRange = true;
    const double magnitude = convertDecimal(text.substr(start, end - start), nonZeroDigit, inRange);
    if (onlyInRange && !inRange) return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

// The shortest digits that read back as a finite, nonzero double, and the
// power of ten of the first of them.
struct ShortestDigits {
    char digits[24];
    int count = 0;
    int exponent = 0;
};

ShortestDigits shortestDigits(double magnitude) {
    // "{}" writes the shortest digits, in plain or scientific form depending
    // on the exponent; which form does not matter, only digits and exponent.
    char text[40];
    const char* const end = fmt::format_to_n(text, sizeof text, "{}", magnitude).out;
    ShortestDigits shortest;
    int integerDigits = 0;
    int leadingZeros = 0;
    bool afterPoint = false;
    const char* c = text;
    for (; c != end && *c != 'e'; ++c) {
        if (*c == '.') {
            afterPoint = true;
            continue;
        }
        if (!afterPoint) ++integerDigits;
        if (shortest.count == 0 && *c == '0') {
            ++leadingZeros;
            continue;
        }
        // At most 17 digits and the zeros of a plain integer below 10^16.
        if (shortest.count < static_cast<int>(sizeof shortest.digits)) shortest.digits[shortest.count++] = *c;
    }
    // Digits are shortest, so zeros at the end only pad a plain integer.
    while (shortest.count > 1 && shortest.digits[shortest.count - 1] == '0') --shortest.count;
    int exponent = 0;
    if (c != end) {
        const bool negativeExponent = c + 1 != end && c[1] == '-';
        for (c += 2; c != end; ++c) exponent = exponent * 10 + (*c - '0');
        if (negativeExponent) exponent = -exponent;
    }
    shortest.exponent = integerDigits - 1 - leadingZeros + exponent;
    return shortest;
}

int decimalLength(int n) {
    int length = 1;
    for (; n >= 10; n /= 10) ++length;
    return length;
}

void appendShortest(std::string& out, double value) {
    if (value == 0.0) {
        out += std::signbit(value) ? "-0" : "0";
        return;
    }
    if (std::signbit(value)) out += '-';
    const double magnitude = std::fabs(value);
    const ShortestDigits s = shortestDigits(magnitude);
    const int n = s.count;
    const int e = s.exponent;

    const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + std::max(2, decimalLength(std::abs(e)));
    const int plainLength = e >= n - 1 ? e + 1 : e >= 0 ? n + 1 : n + 1 - e;
    if (plainLength > scientificLength) {
        out += s.digits[0];
        if (n > 1) {
            out += '.';
            out.append(s.digits + 1, n - 1);
        }
        out += e < 0 ? "e-" : "e+";
        if (std::abs(e) < 10) out += '0';
        out += std::to_string(std::abs(e));
    } else if (e >= n) {
        // A plain integer longer than its shortest digits is written with
        // its exact digits, not the shortest ones padded with zeros: above
        // 2^53 the two differ.
        fmt::format_to(std::back_inserter(out), "{:.0f}", magnitude);
    } else if (e >= n - 1) {
        out.append(s.digits, n);
    } else if (e >= 0) {
        out.append(s.digits, e + 1);
        out += '.';
        out.append(s.digits + e + 1, n - e - 1);
    } else {
        out += "0.";
        out.append(-e - 1, '0');
        out.append(s.digits, n);
    }
}

}  // namespace

double readNumber(std::string_view text) {
    bool negative = false;
    const std::size_t pos = afterSpaceAndSign(text, negative);
    bool nonZeroDigit = false;
    const std::size_t end = endOfDecimal(text, pos, nonZeroDigit);
    if (end == pos) return 0.0;
    bool inRange = true;
    const double magnitude = convertDecimal(text.substr(pos, end - pos), nonZeroDigit, inRange);
    return negative ? -magnitude : magnitude;
}

bool holdsNumber(std::string_view text) {
    bool negative = false;
    const std::size_t pos = afterSpaceAndSign(text, negative);
    bool nonZeroDigit = false;
    return endOfDecimal(text, pos, nonZeroDigit) != pos;
}

bool readDecimal(std::string_view text, double& value) { return readWholeDecimal(text, value, false); }

bool readDecimalInRange(std::string_view text, double& value) { return readWholeDecimal(text, value, true); }

int truncateToInt(double value) {
    if (std::isnan(value)) return 0;
    const double truncated = std::trunc(value);
    if (truncated >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (truncated <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(truncated);
}

int readWholeNumber(std::string_view text) { return truncateToInt(readNumber(text)); }

void appendNumber(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "inf" : "-inf";
        return;
    }
    // printf's %g in the "C" locale, whatever locale the process runs in.
    fmt::format_to(std::back_inserter(out), "{:g}", value);
}

std::string formatNumber(double value) {
    std::string text;
    appendNumber(text, value);
    return text;
}

std::string formatDecimals(double value, int digits) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    if (value == 0) return "0";
    digits = std::max(digits, 1);
    const double magnitude = std::fabs(value);
    std::string text;
    if (magnitude < 1e-4 || magnitude >= 1e15) {
        fmt::format_to(std::back_inserter(text), "{:.{}e}", value, digits - 1);
    } else {
        // Below 1 the leading zeros after the point are not counted.
        const int decimals =
            magnitude >= 1 ? digits : digits - 1 - static_cast<int>(std::floor(pmath::log10(magnitude)));
        fmt::format_to(std::back_inserter(text), "{:.{}f}", value, decimals);
    }
    // Trailing zeros of the digits after the point, and a point left bare.
    const std::size_t exponent = std::min(text.find('e'), text.size());
    std::size_t end = exponent;
    if (text.find('.') < exponent) {
        while (text[end - 1] == '0') --end;
        if (text[end - 1] == '.') --end;
    }
    return text.erase(end, exponent - end);
}

std::string shortestNumber(double value) {
    // The sign bit of a NaN carries no meaning for a reader.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    std::string text;
    appendShortest(text, value);
    return text;
}

}  // namespace zentrimo
