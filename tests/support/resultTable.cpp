/*
 * Decides which outcome a sample's result row records, and checks a by-row result text against its
 * layout while filling a ByRowResult. classifyRow first checks the row's width and each cell, then
 * compares the ascending list of failed value indexes with three fixed patterns. parseByRow walks
 * the lines once with a single index: sample rows, the total, replicate rows, gene rows, then the
 * closing text. It returns at the first mismatch with a message naming it, and leaves in `result`
 * whatever it had filled by then.
 */
#include "resultTable.h"

#include <cmath>
#include <cstdlib>

namespace zentrimo::test {

namespace {

const char kSuccessLine[] = "Analysis completed without warnings or errors.";
const char kProblemLine[] = "Analysis completed with the warnings and errors listed below.";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A line longer than 160 characters is cut to its first 160 and "..." so that a failure message
// stays readable.
std::string shorten(const std::string& line) { return line.size() <= 160 ? line : line.substr(0, 160) + "..."; }

}  // namespace

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::analysed: return "analysed";
        case Outcome::noWindow: return "no exponential window";
        case Outcome::noPhase: return "no exponential phase";
        case Outcome::logisticFailed: return "logistic fit failed";
        case Outcome::malformed: return "malformed row";
    }
    // Reached only for a value outside the enumerators, such as one cast from an int.
    return "?";
}

bool isNumberCell(const std::string& cell) {
    // strtod on "" sets end to the start, which would pass the test below, so empty text is ruled
    // out first.
    if (cell.empty()) return false;
    char* end = nullptr;
    std::strtod(cell.c_str(), &end);
    // strtod must use up every character: "1.5" passes, while "1.5x" and "1.5 " fail. Leading
    // spaces are skipped by strtod, so " 1" passes.
    return end == cell.c_str() + cell.size();
}

// Unchecked: text that is not a number gives 0.
double cellValue(const std::string& cell) { return std::strtod(cell.c_str(), nullptr); }

Outcome classifyRow(const std::vector<std::string>& row) {
    // The sample name and 19 values make 20 cells, so value v is at row[v + 1].
    if (row.size() != 20) return Outcome::malformed;
    std::vector<int> failed;
    for (int v = 0; v < 19; ++v) {
        const std::string& cell = row[v + 1];
        if (cell == "Error!") {
            // Indexes are pushed in ascending order, which lets plain vector equality compare them
            // with the ascending patterns below.
            failed.push_back(v);
        } else if (!isNumberCell(cell)) {
            return Outcome::malformed;
        }
    }
    // Each pattern is built ascending. For example, a failed list of {6, 8, 9, ..., 18} (12
    // entries) equals noPhase.
    std::vector<int> noWindow, noPhase, all;
    for (int v = 10; v <= 17; ++v) noWindow.push_back(v);
    noPhase.push_back(6);
    for (int v = 8; v <= 18; ++v) noPhase.push_back(v);
    for (int v = 0; v <= 18; ++v) all.push_back(v);
    if (failed.empty()) {
        // The exponential-phase part of an analysed sample must hold real
        // numbers: the result table is read by other programs.
        for (int v = 10; v <= 17; ++v) {
            // isNumberCell accepts "nan" and "inf", so values 10 to 17 of an analysed row need
            // this further check.
            if (!std::isfinite(cellValue(row[v + 1]))) return Outcome::malformed;
        }
        return Outcome::analysed;
    }
    if (failed == noWindow) return Outcome::noWindow;
    if (failed == noPhase) return Outcome::noPhase;
    if (failed == all) return Outcome::logisticFailed;
    // Any other set, for example value 3 alone, or values 10 to 16 without 17.
    return Outcome::malformed;
}

std::string parseByRow(const std::string& text, ByRowResult& result) {
    // allPieces keeps the empty piece after a final line end, and the closing checks rely on that
    // last empty element.
    const std::vector<std::string> lines = allPieces(text, '\n');
    std::size_t i = 0;
    // Past the end, `at` gives "<end of text>". That text matches none of the prefixes or closing
    // lines, so a truncated text yields a message instead of an out-of-range read.
    auto at = [&](std::size_t k) -> const std::string& {
        static const std::string none = "<end of text>";
        return k < lines.size() ? lines[k] : none;
    };
    if (!at(0).empty()) {
        if (!startsWith(at(0), "SampleNames:\t")) return "line 1 is not the title line: " + shorten(at(0));
        // Every line before the total line is taken as a sample row, whatever its width.
        for (i = 1; i < lines.size() && !startsWith(lines[i], "TotalSampleNumber:"); ++i) {
            result.samples.push_back(allPieces(lines[i], '\t'));
        }
        const std::vector<std::string> total = allPieces(at(i), '\t');
        if (total.size() != 2 || total[0] != "TotalSampleNumber:" || !isNumberCell(total[1])) {
            return "no line \"TotalSampleNumber:\" with a count";
        }
        // isNumberCell accepted the cell, but strtol reads only its leading integer, so "12.5"
        // gives 12.
        result.totalSamples = std::strtol(total[1].c_str(), nullptr, 10);
        if (!startsWith(at(++i), "ReplicateSampleNames:\t")) return "no replicate heading after the total";
        for (++i; i < lines.size() && !startsWith(lines[i], "GeneNames"); ++i) {
            result.replicates.push_back(allPieces(lines[i], '\t'));
        }
        // The loop above stops at any line starting "GeneNames"; only here is the tab after it
        // required.
        if (!startsWith(at(i), "GeneNames\t")) return "no gene heading";
        // Gene rows end at the first empty line, and i is left pointing at it.
        for (++i; i < lines.size() && !lines[i].empty(); ++i) result.genes.push_back(allPieces(lines[i], '\t'));
    }
    // The closing text: an empty line, then the success line alone at the very
    // end, or the problem line and the numbered messages, each line ended.
    if (i >= lines.size() || !lines[i].empty()) return "no empty line before the closing text";
    ++i;
    if (at(i) == kSuccessLine) {
        result.success = true;
        // The success line must be the last piece, so no line end may follow it.
        return i + 1 == lines.size() ? "" : "text after the success line";
    }
    if (at(i) != kProblemLine) return "closing line is neither success nor problem line: " + shorten(at(i));
    // The loop stops before the last piece, which must be the empty piece after the final line
    // end; that is checked after the loop.
    for (++i; i + 1 < lines.size(); ++i) {
        const std::string warning = "Warning#" + std::to_string(result.warnings.size() + 1) + ": ";
        const std::string error = "Error#" + std::to_string(result.errors.size() + 1) + ": ";
        // Warnings are numbered from 1 and must all come before the first error. "Warning#1",
        // "Error#1", "Error#2" passes, while "Error#1", "Warning#1" fails.
        if (result.errors.empty() && startsWith(lines[i], warning)) {
            result.warnings.push_back(lines[i].substr(warning.size()));
        } else if (startsWith(lines[i], error)) {
            result.errors.push_back(lines[i].substr(error.size()));
        } else {
            return "closing line out of numbering: " + shorten(lines[i]);
        }
    }
    // When the problem line is itself the last piece, the loop does not run, at(i) is "<end of
    // text>", and the text fails here.
    return at(i).empty() && i + 1 == lines.size() ? "" : "the closing text does not end with a line end";
}

}  // namespace zentrimo::test
