// Text cut into lines and tab-separated cells, the shape of the plates the
// program reads and of the result tables it writes, and put back together.
#ifndef ZENTRIMO_TESTS_SUPPORT_TABLES_H
#define ZENTRIMO_TESTS_SUPPORT_TABLES_H

#include <cstddef>
#include <string>
#include <vector>

namespace zentrimo::test {

using Table = std::vector<std::vector<std::string>>;

// Every piece between separators, the (possibly empty) piece after the last
// one included: "a\n" is "a" and "".
std::vector<std::string> allPieces(const std::string& text, char separator);
// Lines cut at "\n": a final line end closes the last line and opens no new
// one, so "a\nb\n" and "a\nb" are both two lines.
std::vector<std::string> splitLines(const std::string& text);
// Cells of one line cut at "\t"; an empty line is one empty cell.
std::vector<std::string> splitCells(const std::string& line);
// Lines, then cells.
Table splitTable(const std::string& text);
// The inverse: cells joined by tabs, every line ended by `lineEnd`.
std::string joinTable(const Table& table, const char* lineEnd = "\n");
// Rows become columns; short rows are padded with empty cells.
Table transpose(const Table& table);
// Keeps the lines whose index is not listed (line 0 is the header).
Table dropLines(const Table& table, const std::vector<std::size_t>& lines);

// Empty when the texts are equal, otherwise where they part: line number and
// both lines (shortened), for a readable failure message.
std::string firstDifference(const std::string& actual, const std::string& expected);

}  // namespace zentrimo::test

#endif
