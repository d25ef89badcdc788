/*
 * Works out, for each record of a finished analyzer, which of its values count as missing, and
 * from those marks each sample's outcome code. It also ties each recorded error message to a
 * sample through its "Sample#<n>:" beginning and joins a sample's messages. The value-name columns
 * are copied once from their tables into function-local statics on first call.
 */
#include "output/resultCells.h"

#include <cstdint>

namespace zentrimo {

MissingCells missingCells(const PlateResults& analyzer) {
    MissingCells cells;
    for (const std::vector<double>& row : analyzer.sampleResults) {
        std::array<bool, kSampleValues> marks{};
        // Only positions below both kSampleValues and the row's length are judged; any others keep
        // the false of the value-initialised array. Unlike the replicate and gene checks, the
        // sample check gets the whole row and the position.
        for (std::size_t v = 0; v < kSampleValues && v < row.size(); ++v) marks[v] = sampleValueMissing(row, v);
        cells.samples.push_back(marks);
    }
    for (const std::vector<double>& record : analyzer.replicateStats) {
        std::array<bool, kReplicateValues> marks{};
        for (std::size_t j = 0; j < kReplicateValues && j < record.size(); ++j)
            marks[j] = replicateValueMissing(record[j]);
        cells.replicates.push_back(marks);
    }
    for (const std::vector<double>& record : analyzer.geneStats) {
        std::array<bool, kGeneValues> marks{};
        for (std::size_t j = 0; j < kGeneValues && j < record.size(); ++j) marks[j] = geneValueMissing(record[j]);
        cells.genes.push_back(marks);
    }
    return cells;
}

int sampleStatus(const std::vector<double>& row, const std::array<bool, kSampleValues>& missing) {
    for (std::size_t v = 0; v < kSampleValues && v < row.size(); ++v) {
        // Only the first missing position decides; later missing positions are never looked at.
        if (!missing[v]) continue;
        const double marker = row[v];
        // The markers are compared as exact doubles. If the first missing value is NaN and a later
        // one holds a marker, the result is still 0.
        if (marker == kNoExponentialWindow || marker == kNoExponentialPhase || marker == kLogisticFitFailed) {
            return static_cast<int>(marker);
        }
        return 0;
    }
    return 0;
}

std::string withoutLineEnd(const std::string& text) {
    if (!text.empty() && text.back() == '\n') return text.substr(0, text.size() - 1);
    return text;
}

// Example: "Sample#12: x" gives 12; "Sample#012:", "Sample#3" without a colon and "Plate: x" each
// give 0.
std::size_t messageSample(std::string_view message) {
    constexpr std::string_view kPrefix = "Sample#";
    if (message.compare(0, kPrefix.size(), kPrefix) != 0) return 0;
    std::size_t i = kPrefix.size();
    // The analyzer writes the number without sign or leading zero.
    if (i >= message.size() || message[i] < '1' || message[i] > '9') return 0;
    std::size_t number = 0;
    for (; i < message.size() && message[i] >= '0' && message[i] <= '9'; ++i) {
        // Before multiplying, number must be at most (SIZE_MAX - 9) / 10, so number * 10 + 9 still
        // fits; a longer number gives 0 instead of wrapping.
        if (number > (SIZE_MAX - 9) / 10) return 0;
        number = number * 10 + static_cast<std::size_t>(message[i] - '0');
    }
    // The colon keeps sample 1 from matching sample 12.
    return i < message.size() && message[i] == ':' ? number : 0;
}

std::string sampleMessage(const PlateResults& analyzer, std::size_t sample) {
    std::string joined;
    for (const std::string& message : analyzer.errorMessages) {
        // Every message is scanned on each call. Asked for sample 0, this joins every message that
        // names no sample, since those also give 0.
        if (messageSample(message) != sample) continue;
        if (!joined.empty()) joined += "; ";
        joined += withoutLineEnd(message);
    }
    return joined;
}

namespace {

template <std::size_t N>
std::array<const char*, N> namesOf(const std::array<ValueNames, N>& table) {
    std::array<const char*, N> names{};
    // Copies each entry's name pointer in table order, so position k of the result names value k.
    for (std::size_t k = 0; k < N; ++k) names[k] = table[k].name;
    return names;
}

}  // namespace

const std::array<const char*, kSampleValues>& sampleValueNames() {
    // The static is built on the first call only; C++ makes that first initialisation happen once
    // even with concurrent callers.
    static const std::array<const char*, kSampleValues> names = namesOf(kSampleValueNames);
    return names;
}

const std::array<const char*, kReplicateValues>& replicateValueNames() {
    static const std::array<const char*, kReplicateValues> names = namesOf(kReplicateValueNames);
    return names;
}

const std::array<const char*, kGeneValues>& geneValueNames() {
    static const std::array<const char*, kGeneValues> names = namesOf(kGeneValueNames);
    return names;
}

}  // namespace zentrimo
