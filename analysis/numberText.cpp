/*
 * Converts between double and text without regard to the locale. readNumber scans the longest
 * leading decimal number itself, takes its sign apart, and gives exactly the scanned span to
 * std::from_chars. The scan also measures the number's magnitude, so a value out of range becomes
 * an infinity or zero rather than an error. readWholeNumber chains readNumber into truncateToInt,
 * and formatNumber and appendNumber write through std::to_chars.
 */
#include "analysis/numberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zentrimo {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// White space as the classic reading skips it.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

double readNumber(std::string_view text) {
    std::size_t pos = 0;
    const std::size_t size = text.size();
    while (pos < size && isSpace(text[pos])) ++pos;

    bool negative = false;
    if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t start = pos;

    // Mantissa: digits with at most one decimal point, at least one digit.
    // decimalExponent tracks where the leading significant digit stands, so
    // that an out-of-range value can be told overflow from underflow.
    std::size_t digits = 0;
    // decimalExponent counts the digits before the point from the first nonzero one on, or minus
    // the zeros after the point before it: 1234 gives 4 and 0.001 gives -2. It is positive exactly
    // when the magnitude is at least 1.
    long decimalExponent = 0;
    bool significant = false;
    while (pos < size && isDigit(text[pos])) {
        if (text[pos] != '0') significant = true;
        if (significant) ++decimalExponent;
        ++digits;
        ++pos;
    }
    if (pos < size && text[pos] == '.') {
        ++pos;
        while (pos < size && isDigit(text[pos])) {
            if (text[pos] != '0') significant = true;
            if (!significant) --decimalExponent;
            ++digits;
            ++pos;
        }
    }
    // Only a digit starts a number: ".", "+", "e5" and empty text all return 0.0 here, and "-"
    // alone gives 0.0 rather than -0.0.
    if (digits == 0) return 0.0;

    // Exponent: only taken when at least one digit follows the marker.
    if (pos < size && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t expPos = pos + 1;
        bool expNegative = false;
        if (expPos < size && (text[expPos] == '+' || text[expPos] == '-')) {
            expNegative = text[expPos] == '-';
            ++expPos;
        }
        if (expPos < size && isDigit(text[expPos])) {
            long exponent = 0;
            while (expPos < size && isDigit(text[expPos])) {
                // The exponent stops growing at one million so the long cannot overflow, but its
                // digits are still consumed.
                if (exponent < 1000000) exponent = exponent * 10 + (text[expPos] - '0');
                ++expPos;
            }
            decimalExponent += expNegative ? -exponent : exponent;
            pos = expPos;
        }
    }

    double value = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + pos, value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // 1e999 has decimalExponent 1 + 999 = 1000 and becomes infinity; 1e-999 has 1 - 999 = -998
        // and becomes 0.0. The sign is applied after this.
        value = decimalExponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

int truncateToInt(double value) {
    if (std::isnan(value)) return 0;
    const double truncated = std::trunc(value);
    // Clamping follows truncation: 3e9 gives the int maximum and -2.7 truncates to -2, so the cast
    // below only sees values inside the int range.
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
    char buffer[32];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, result.ptr);
}

std::string formatNumber(double value) {
    std::string text;
    appendNumber(text, value);
    return text;
}

}  // namespace zentrimo
