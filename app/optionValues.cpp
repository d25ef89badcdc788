#include "app/optionValues.h"

#include "analysis/numberText.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace zentrimo {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipDigits(const std::string& text, std::size_t i) {
    while (i < text.size() && isDigit(text[i])) ++i;
    return i;
}

bool isWholeNumber(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    return i < text.size() && skipDigits(text, i) == text.size();
}

}  // namespace

// The whole text a decimal number, read as the positional form reads it, so
// both forms set equal values.
bool readDecimalValue(const std::string& text, double& value) { return readDecimal(text, value); }

// A whole number of any size; one beyond the int range is clamped to it, as
// the positional form clamps it.
bool readWholeNumberValue(const std::string& text, int& value) {
    if (!isWholeNumber(text)) return false;
    value = readWholeNumber(text);
    return true;
}

// Digits only, at least 1, within the int range.
bool readThreadCount(const std::string& text, int& value) {
    int count = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const std::from_chars_result read = std::from_chars(first, last, count);
    if (text.empty() || !isDigit(text[0]) || read.ec != std::errc() || read.ptr != last || count < 1) return false;
    value = count;
    return true;
}

bool readResultFormat(const std::string& text, ResultFormat& value) {
    if (text == "table") {
        value = ResultFormat::table;
    } else if (text == "tidy") {
        value = ResultFormat::tidy;
    } else if (text == "json") {
        value = ResultFormat::json;
    } else if (text == "rdml") {
        value = ResultFormat::rdml;
    } else {
        return false;
    }
    return true;
}

bool readInputFormat(const std::string& text, InputFormat& value) { return parseInputFormat(text, value); }

// --sample-name: true for "description", false for "id".
bool readSampleName(const std::string& text, bool& fromDescription) {
    if (text != "id" && text != "description") return false;
    fromDescription = text == "description";
    return true;
}

// "1e999" reads as an infinity: no limit of the analysis means anything then.
Limit finiteLimit(const double& value) {
    if (!std::isfinite(value)) return {Refusal::notANumber, "is not a finite number"};
    return {};
}

// A window is accepted when its p-value lies strictly below the limit, and a
// p-value is never below 0.
Limit pValueLimit(const double& value) {
    const Limit number = finiteLimit(value);
    if (number.reason) return number;
    if (value <= 0) return {Refusal::outOfRange, "is not above 0: no window's p-value could lie below it"};
    return {};
}

// The analysis truncates the phase size to whole readings and fits windows of
// four readings or more (sampleAnalyze.cpp), so below 4 no window is ever
// fitted and every sample fails.
Limit phaseSizeLimit(const double& value) {
    const Limit number = finiteLimit(value);
    if (number.reason) return number;
    if (value != std::floor(value)) return {Refusal::notANumber, "is not a whole number"};
    if (value < 4) return {Refusal::outOfRange, "is below 4, the fewest readings a window is fitted to"};
    return {};
}

// Line (or column) 1 is the first below the header; an index below would read
// the header as readings, and the analysis stops before the first sample.
Limit firstIndexLimit(const int& value) {
    if (value < 1) return {Refusal::outOfRange, "is below 1: the readings start at 1"};
    return {};
}

}  // namespace zentrimo
