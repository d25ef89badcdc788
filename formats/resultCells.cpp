/*
 * Finds which cells the analyzer writes as "Error!" by rendering its result table one sample per
 * line and reading that table back. It then turns those marks and the analyzer's messages into a
 * status and a message text for each sample. missingCells() is the only reader of the rendered
 * table, and sampleStatus() works on its marks. sampleMessage() reads errorMessages, and the three
 * name lists label the value columns in the order tidyResults pairs them with each row's values.
 */
#include "formats/resultCells.h"

#include <string_view>

namespace zentrimo {

namespace {

constexpr std::string_view kMissingCell = "Error!";

// Splits on every separator, so n separators give n + 1 pieces: "a\t\tb" gives "a", "", "b", and
// an empty text gives one empty piece. The pieces are views into `text`, which must outlive them.
std::vector<std::string_view> cut(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Marks of one table line: its name cell, then `N` value cells. A line of
// another shape marks nothing (the writer always writes the full shape).
template <std::size_t N>
std::array<bool, N> lineMarks(const std::vector<std::string_view>& lines, std::size_t index) {
    std::array<bool, N> marks{};
    if (index >= lines.size()) return marks;
    const std::vector<std::string_view> cells = cut(lines[index], '\t');
    if (cells.size() != N + 1) return marks;
    // Cell 0 is the name, so value v is cell v + 1.
    for (std::size_t v = 0; v < N; ++v) marks[v] = cells[v + 1] == kMissingCell;
    return marks;
}

}  // namespace

MissingCells missingCells(Zentrimo& analyzer) {
    MissingCells cells;
    const std::size_t S = analyzer.sampleResults.size();
    // With no samples the table is not rendered and all three lists stay empty.
    if (S == 0) return cells;
    const std::size_t R = analyzer.replicateStats.size();
    const std::size_t G = analyzer.geneStats.size();

    // One sample per line: the title line, S sample lines, the total line,
    // the replicate heading, R group lines, the gene heading, G gene lines.
    std::string table;
    analyzer.saveResults(table, 1);
    const std::vector<std::string_view> lines = cut(table, '\n');

    std::size_t line = 1;
    for (std::size_t s = 0; s < S; ++s) cells.samples.push_back(lineMarks<kSampleValues>(lines, line++));
    line += 2;
    for (std::size_t g = 0; g < R; ++g) cells.replicates.push_back(lineMarks<kReplicateValues>(lines, line++));
    line += 1;
    for (std::size_t g = 0; g < G; ++g) cells.genes.push_back(lineMarks<kGeneValues>(lines, line++));
    return cells;
}

// Only the first missing cell decides: its value as an int when it is one of the three markers,
// otherwise 0. A row with no missing cell gives 0.
int sampleStatus(const std::vector<double>& row, const std::array<bool, kSampleValues>& missing) {
    for (std::size_t v = 0; v < kSampleValues && v < row.size(); ++v) {
        if (!missing[v]) continue;
        const double marker = row[v];
        if (marker == kSampleNoWindow || marker == kSampleNoPhase || marker == kSampleNoLogistic) {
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

std::string sampleMessage(const Zentrimo& analyzer, std::size_t sample) {
    // Every message about a sample begins "Sample#<number>:"; the colon keeps
    // sample 1 from matching sample 12.
    const std::string prefix = "Sample#" + std::to_string(sample) + ":";
    std::string joined;
    for (const std::string& message : analyzer.errorMessages) {
        if (message.compare(0, prefix.size(), prefix) != 0) continue;
        if (!joined.empty()) joined += "; ";
        joined += withoutLineEnd(message);
    }
    return joined;
}

// Name v labels value v of a sample row.
const std::array<const char*, kSampleValues>& sampleValueNames() {
    static const std::array<const char*, kSampleValues> names = {
        "logistic_a",          "logistic_b",      "logistic_x0",    "logistic_y0",
        "logistic_pvalue",     "noise_spe",       "end_of_exp_phase_sdm",
        "cp_spe",              "cp_sdm",          "dynamic_threshold",
        "lower_cycle",         "upper_cycle",     "points_for_regression",
        "regression_windows",  "weighted_pvalue", "weighted_pvalue_stderr",
        "efficiency",          "efficiency_stderr", "ct",
    };
    return names;
}

const std::array<const char*, kReplicateValues>& replicateValueNames() {
    static const std::array<const char*, kReplicateValues> names = {
        "efficiency_mean", "efficiency_stderr", "efficiency_cv_percent",
        "ct_mean",         "ct_stderr",         "ct_cv_percent",
    };
    return names;
}

const std::array<const char*, kGeneValues>& geneValueNames() {
    static const std::array<const char*, kGeneValues> names = {
        "efficiency_mean", "efficiency_stderr", "efficiency_cv_percent_mean", "ct_cv_percent_mean",
    };
    return names;
}

}  // namespace zentrimo
