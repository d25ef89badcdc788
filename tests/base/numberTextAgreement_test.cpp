// Agreement with the standard library: the number module converts with its
// own libraries so that it builds where the standard library lacks
// floating-point from_chars and to_chars. Here, where they exist, every
// reading and writing must give the same bytes as they do, on random texts
// and random doubles.
#include "base/numberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

const double kInf = std::numeric_limits<double>::infinity();

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The classic reading as std::from_chars gives it: the longest leading
// decimal number after white space and a sign, if there is one; beyond the
// range of double, the infinity or zero strtod reports.
struct Classic {
    double value = 0.0;
    bool whole = false;   // a number is the whole text, sign included
    bool inRange = true;  // from_chars found it within the range of double
    bool found = false;   // a number was read at all
};

Classic classicReading(const std::string& text) {
    Classic c;
    const std::size_t start = std::min(text.size(), text.find_first_not_of(" \t\n\v\f\r"));
    std::size_t pos = start;
    const bool negative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    // from_chars would also take nan and inf.
    if (pos == text.size() || !(std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '.')) return c;
    const std::from_chars_result r = std::from_chars(text.data() + pos, text.data() + text.size(), c.value);
    if (r.ec == std::errc::result_out_of_range) {
        c.inRange = false;
        c.value = std::isinf(std::strtod(std::string(text.data() + pos, r.ptr).c_str(), nullptr)) ? kInf : 0.0;
    } else if (r.ec != std::errc()) {
        return c;
    }
    c.found = true;
    if (negative) c.value = -c.value;
    c.whole = start == 0 && r.ptr == text.data() + text.size();
    return c;
}

// A text near the shape of a number: white space, signs, digit runs (long
// ones and runs of zeros among them), points, exponents up to beyond the
// range of double, and stray letters.
std::string randomNumberText(std::mt19937_64& random) {
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    auto digits = [&](std::string& out, int most) {
        const int count = static_cast<int>(random() % (most + 1));
        const bool zeros = chance(20);
        for (int k = 0; k < count; ++k) out += zeros && chance(90) ? '0' : static_cast<char>('0' + random() % 10);
    };
    const char* const stray[] = {" ", "\t", "\r\n", "\v", "+", "-", ".", "e", "x", "nan", "inf", ",", "a"};
    std::string text;
    if (chance(10)) text += stray[random() % 4];
    if (chance(40)) text += chance(50) ? '-' : '+';
    if (chance(5)) text += chance(50) ? '-' : '+';
    digits(text, chance(10) ? 40 : 9);
    if (chance(60)) text += '.';
    digits(text, chance(10) ? 40 : 12);
    if (chance(50)) {
        text += chance(50) ? 'e' : 'E';
        if (chance(50)) text += chance(50) ? '-' : '+';
        if (chance(95)) text += std::to_string(chance(30) ? random() % 400 : random() % 20);
    }
    if (chance(10)) text += stray[random() % (sizeof stray / sizeof *stray)];
    return text;
}

TEST(numberText, ReadsRandomTextsAsTheStandardLibraryDoes) {
    std::mt19937_64 random(20240611);
    int mismatches = 0;
    for (int k = 0; k < 300000 && mismatches < 10; ++k) {
        const std::string text = randomNumberText(random);
        const Classic expected = classicReading(text);
        // The strict readings take a text that is all sign and number; options
        // take any magnitude, files only those within the range of double.
        const bool whole = expected.whole;
        const bool inRange = expected.whole && expected.inRange;
        double strict = -7.0;
        double file = -7.0;
        const bool strictTaken = zentrimo::readDecimal(text, strict);
        const bool fileTaken = zentrimo::readDecimalInRange(text, file);
        const double read = zentrimo::readNumber(text);
        const bool holds = zentrimo::holdsNumber(text);
        if (!sameBits(read, expected.value) || holds != expected.found || strictTaken != whole ||
            fileTaken != inRange || (strictTaken && !sameBits(strict, expected.value)) ||
            (fileTaken && !sameBits(file, expected.value))) {
            ADD_FAILURE() << "\"" << text << "\": read " << read << ", holds a number " << holds << ", strict "
                          << strictTaken << " " << strict << ", in range " << fileTaken << " " << file << "; expected "
                          << expected.value << ", " << whole << ", " << inRange;
            ++mismatches;
        }
    }
}

TEST(numberText, WritesRandomDoublesAsTheStandardLibraryDoes) {
    std::mt19937_64 random(20240612);
    int mismatches = 0;
    for (int k = 0; k < 400000 && mismatches < 10; ++k) {
        // Any bit pattern; numbers with few decimal digits, whose shortest
        // text is short and whose plain and scientific forms compete; and
        // integers beyond 2^53, written with every digit when plain.
        double value = 0.0;
        switch (k % 3) {
            case 0: {
                const std::uint64_t bits = random();
                std::memcpy(&value, &bits, sizeof value);
                break;
            }
            case 1: {
                const std::string text =
                    std::to_string(random() % 100000000) + "e" + std::to_string(static_cast<int>(random() % 60) - 30);
                value = std::strtod(text.c_str(), nullptr);
                break;
            }
            default: value = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 40)); break;
        }
        if (k % 2 == 1) value = -value;
        if (std::isnan(value)) continue;
        char shortest[64];
        *std::to_chars(shortest, shortest + sizeof shortest - 1, value).ptr = '\0';
        char general[64];
        std::snprintf(general, sizeof general, "%g", value);
        const std::string ours = zentrimo::shortestNumber(value);
        const std::string ourGeneral = zentrimo::formatNumber(value);
        if (ours != shortest || ourGeneral != general) {
            ADD_FAILURE() << "shortest " << ours << " vs " << shortest << ", %g " << ourGeneral << " vs " << general;
            ++mismatches;
        }
    }
}

}  // namespace
