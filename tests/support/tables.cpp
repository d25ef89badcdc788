/*
 * Cuts text into lines and tab-separated cells, puts tables back together, and reshapes them, with
 * allPieces as the one splitter the rest build on. firstDifference reports where two texts part,
 * for test failure messages.
 */
#include "tables.h"

#include <algorithm>
#include <sstream>

namespace zentrimo::test {

namespace {

std::string shorten(const std::string& line) { return line.size() <= 160 ? line : line.substr(0, 160) + "..."; }

}  // namespace

std::vector<std::string> allPieces(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find(separator, start);
        if (end == std::string::npos) {
            // The remainder after the last separator is always added, so "" gives one empty piece
            // and "a\t\tb" gives "a", "", "b".
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines = allPieces(text, '\n');
    // Only one trailing empty piece is dropped: "a\n\n" gives "a" and "", and "" gives no lines.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::vector<std::string> splitCells(const std::string& line) { return allPieces(line, '\t'); }

Table splitTable(const std::string& text) {
    Table table;
    for (const std::string& line : splitLines(text)) table.push_back(splitCells(line));
    return table;
}

std::string joinTable(const Table& table, const char* lineEnd) {
    std::string text;
    for (const std::vector<std::string>& row : table) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) text += '\t';
            text += row[c];
        }
        // Every row gets a line end, the last one included, so joinTable(splitTable("a\tb")) is
        // "a\tb\n".
        text += lineEnd;
    }
    return text;
}

Table transpose(const Table& table) {
    std::size_t width = 0;
    for (const std::vector<std::string>& row : table) width = std::max(width, row.size());
    // The result has one row per column of the widest row, each pre-filled with empty cells. For
    // example, rows {"a","b"} and {"c"} become {"a","c"} and {"b",""}.
    Table result(width, std::vector<std::string>(table.size()));
    for (std::size_t r = 0; r < table.size(); ++r) {
        for (std::size_t c = 0; c < table[r].size(); ++c) result[c][r] = table[r][c];
    }
    return result;
}

Table dropLines(const Table& table, const std::vector<std::size_t>& lines) {
    Table kept;
    for (std::size_t r = 0; r < table.size(); ++r) {
        // Each row is a linear search of `lines`; listed duplicates and out-of-range indexes
        // change nothing.
        if (std::find(lines.begin(), lines.end(), r) == lines.end()) kept.push_back(table[r]);
    }
    return kept;
}

std::string firstDifference(const std::string& actual, const std::string& expected) {
    if (actual == expected) return "";
    const std::vector<std::string> a = allPieces(actual, '\n');
    const std::vector<std::string> e = allPieces(expected, '\n');
    std::size_t line = 0;
    while (line < a.size() && line < e.size() && a[line] == e[line]) ++line;
    std::ostringstream report;
    report << "texts differ (" << actual.size() << " bytes, expected " << expected.size() << ") at line " << line + 1
           << "\n  actual:   " << (line < a.size() ? "\"" + shorten(a[line]) + "\"" : std::string("<end of text>"))
           << "\n  expected: " << (line < e.size() ? "\"" + shorten(e[line]) + "\"" : std::string("<end of text>"));
    return report.str();
}

}  // namespace zentrimo::test
