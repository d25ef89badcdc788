// What every whole run of the program on hostile input must show (a
// documented exit status, a result file that closes with the run's message
// text, no sanitizer report) and the real plate the hostile inputs are made
// from, in either layout.
#ifndef ZENTRIMO_TESTS_HOSTILE_HOSTILERUN_H
#define ZENTRIMO_TESTS_HOSTILE_HOSTILERUN_H

#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace hostile {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Files and processes: the test support library's

using namespace zentrimo::test;

// ---------------------------------------------------------------------------
// What every run must show

// The exit statuses the program documents: the run's status codes mapped to
// 0..255 (1 stands for a status that should never occur).
inline const std::set<int> kDocumentedStatuses = {0, 2, 3, 7, 8, 9, 13, 14, 15, 16, 17};

inline const std::string kSuccessLine = "Analysis completed without warnings or errors.";
inline const std::string kProblemLine = "Analysis completed with the warnings and errors listed below.";

inline bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

inline bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

inline std::string shorten(const std::string& text) {
    return text.size() <= 200 ? text : text.substr(0, 200) + "... (" + std::to_string(text.size()) + " bytes)";
}

// Empty when the result text ends with a complete closing text: an empty line,
// then the success line with nothing after it, or the problem line followed by
// "Warning#1: " ... and "Error#1: " ... lines, numbered from 1 without gaps,
// each ended by a line feed. Otherwise what is wrong.
inline std::string closingTextProblem(const std::string& result) {
    if (endsWith(result, "\n" + kSuccessLine)) return "";
    const std::string opening = "\n" + kProblemLine + "\n";
    const std::string::size_type at = result.rfind(opening);
    if (at == std::string::npos)
        return "no closing text at the end: ..." +
               shorten(result.substr(result.size() - std::min<std::size_t>(result.size(), 200)));
    const std::string listed = result.substr(at + opening.size());
    if (listed.empty()) return "the problem line lists no warning or error";
    if (listed.back() != '\n') return "the last numbered line has no line end";
    std::size_t warnings = 0;
    std::size_t errors = 0;
    std::string::size_type start = 0;
    while (start < listed.size()) {
        const std::string::size_type end = listed.find('\n', start);
        const std::string line = listed.substr(start, end - start);
        start = end + 1;
        if (errors == 0 && startsWith(line, "Warning#" + std::to_string(warnings + 1) + ": ")) {
            ++warnings;
        } else if (startsWith(line, "Error#" + std::to_string(errors + 1) + ": ")) {
            ++errors;
        } else {
            return "closing line out of order or not numbered: " + shorten(line);
        }
    }
    return "";
}

// True when `piece` stands in `text` between two separators (or the ends of
// the text); separators are the given characters.
inline bool containsBetween(const std::string& text, const std::string& piece, const char* separators) {
    const std::string seps(separators);
    for (std::string::size_type at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        const bool openOk = at == 0 || seps.find(text[at - 1]) != std::string::npos;
        const std::string::size_type after = at + piece.size();
        const bool closeOk = after == text.size() || seps.find(text[after]) != std::string::npos;
        if (openOk && closeOk) return true;
    }
    return false;
}

inline bool containsLine(const std::string& text, const std::string& line) { return containsBetween(text, line, "\n"); }
inline bool containsCell(const std::string& text, const std::string& cell) {
    return containsBetween(text, cell, "\t\n");
}

// Signs that a sanitizer in the program found a fault: the suite also runs
// in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
inline void expectNoSanitizerReport(const std::string& err) {
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << shorten(err);
    EXPECT_EQ(err.find("AddressSanitizer"), std::string::npos) << shorten(err);
    EXPECT_EQ(err.find("LeakSanitizer"), std::string::npos) << shorten(err);
}

inline void expectEndedNormally(const ProcessRun& run) {
    ASSERT_TRUE(run.started) << "the program could not be started: " << zentrimo::test::zentrimoBinary();
    ASSERT_FALSE(run.timedOut) << "the run did not end within the time limit";
    ASSERT_TRUE(run.exited()) << "the run was ended by signal " << run.signal() << "; stderr: " << shorten(run.err);
    EXPECT_EQ(kDocumentedStatuses.count(run.exitStatus), 1u) << "undocumented exit status " << run.exitStatus;
    expectNoSanitizerReport(run.err);
}

// ---------------------------------------------------------------------------
// Plates

enum class Layout { byColumn, byRow };

// The plate as the program reads it: samples by column as the table stands,
// or by row as its transpose; cells joined by tabs, every line ended by "\n".
inline std::string render(const Table& byColumn, Layout layout) {
    const Table table = layout == Layout::byRow ? transpose(byColumn) : byColumn;
    std::string text;
    for (const auto& row : table) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) text += '\t';
            text += row[c];
        }
        text += '\n';
    }
    return text;
}

// A real plate of 12 samples over 40 cycles, samples by column, that the
// program analyses without any warning or error; the header is line 0, cycle
// k is line k, sample s is column s.
inline const Table& boggy() {
    static const Table table = splitTable(readFile(zentrimo::test::dataPath("boggy.tsv")));
    return table;
}

inline constexpr std::size_t kBoggySamples = 12;
inline constexpr std::size_t kBoggyCycles = 40;

inline std::string boggyPlate(Layout layout) { return render(boggy(), layout); }

// Samples 1 to 8 of that plate: their exponential phases are 5 to 8 readings long.
inline std::string shortPhasePlate(Layout layout) {
    Table table = boggy();
    for (auto& line : table) line.resize(9);
    return render(table, layout);
}

}  // namespace hostile

#endif
