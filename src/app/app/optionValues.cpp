#include "app/optionValues.h"

#include "app/optionTable.h"
#include "base/numberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <iterator>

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
    for (const FormatRow& row : kResultFormats) {
        if (text == row.name) {
            value = row.format;
            return true;
        }
    }
    return false;
}

bool readInputFormat(const std::string& text, InputFormat& value) { return parseInputFormat(text, value); }

// --sample-name: true for "description", false for "id".
bool readSampleName(const std::string& text, bool& fromDescription) {
    const std::string id = kSampleNameChoices[0].word;
    const std::string description = kSampleNameChoices[1].word;
    if (text != id && text != description) return false;
    fromDescription = text == description;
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

bool readEfficiencyChoice(const std::string& text, std::optional<EfficiencyChoice>& value) {
    EfficiencyChoice choice;
    // In the order of kEfficiencyChoices.
    const EfficiencySource sources[] = {EfficiencySource::gene, EfficiencySource::sample,
                                        EfficiencySource::standardCurve};
    for (std::size_t k = 0; k < std::size(sources); ++k) {
        if (text == kEfficiencyChoices[k].word) {
            choice.mode = sources[k];
            value = choice;
            return true;
        }
    }
    double number = 0;
    if (text.find('=') == std::string::npos) {
        if (!readDecimal(text, number)) return false;
        choice.all = number;
        value = choice;
        return true;
    }
    std::vector<std::string> pairs;
    if (!splitNames(text, pairs)) return false;
    for (const std::string& pair : pairs) {
        const std::size_t equals = pair.rfind('=');
        if (equals == std::string::npos || equals == 0 || !readDecimal(pair.substr(equals + 1), number)) return false;
        // A target named twice with two efficiencies is a mistake, not an
        // override: which one was meant cannot be told.
        const auto [at, added] = choice.perTarget.emplace(pair.substr(0, equals), number);
        if (!added && at->second != number) return false;
    }
    value = choice;
    return true;
}

bool splitNames(const std::string& text, std::vector<std::string>& names) {
    names.clear();
    std::string name;
    for (std::size_t k = 0; k <= text.size(); ++k) {
        if (k == text.size() || text[k] == ',') {
            if (name.empty()) return false;
            names.push_back(std::move(name));
            name.clear();
        } else if (text[k] == '\\' && k + 1 < text.size() && (text[k + 1] == ',' || text[k + 1] == '\\')) {
            name += text[++k];
        } else {
            name += text[k];
        }
    }
    return true;
}

bool readNameList(const std::string& text, std::optional<std::vector<std::string>>& value) {
    std::vector<std::string> names;
    if (!splitNames(text, names)) return false;
    value = names;
    return true;
}

bool readCandidateList(const std::string& text, std::optional<std::vector<std::string>>& value) {
    if (text == "auto") {
        value = std::vector<std::string>{};
        return true;
    }
    return readNameList(text, value);
}

// An efficiency is a fraction: 1 doubles the product every cycle, and the
// quantities take log2(1 + E), so E must lie above 0; 2 and more would be
// a percentage typed as a fraction.
Limit efficiencyLimit(const std::optional<EfficiencyChoice>& value) {
    if (!value) return {};
    const auto acceptable = [](double e) { return std::isfinite(e) && e > 0 && e < 2; };
    bool good = !value->all || acceptable(*value->all);
    for (const auto& [target, e] : value->perTarget) good = good && acceptable(e);
    if (!good) return {Refusal::outOfRange, "is not above 0 and below 2 (an efficiency is a fraction: 0.95 is 95 %)"};
    return {};
}

}  // namespace zentrimo
