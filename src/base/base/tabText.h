// Tab-separated text as the readers of exports and design files take it:
// lines without their ends, and the cells of a line.
#ifndef ZENTRIMO_BASE_TABTEXT_H
#define ZENTRIMO_BASE_TABTEXT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentrimo {

// Text from a file (a plate, an export, a design) as one cell of a
// tab-separated table we write: a tab or line end in it would cut the line,
// and other control characters would drive the terminal that shows it, so
// every control character (C0 and DEL) becomes a space.
std::string cellText(std::string_view text);

// The cells of one line, split at every tab, as they stand (a line without a
// tab is one cell).
std::vector<std::string_view> tabCells(std::string_view line);

// The text cut into lines without their LF or CR LF ends, each with its
// 1-based line number; lines of nothing but spaces and tabs are left out. A
// last line without a line end is a line.
std::vector<std::pair<std::size_t, std::string_view>> nonBlankLines(std::string_view text);

// The same lines one at a time, for a text of more lines than are worth
// holding at once.
class NonBlankLineReader {
public:
    explicit NonBlankLineReader(std::string_view text) : text_(text) {}

    // The next line and its number; false after the last.
    bool next(std::size_t& number, std::string_view& line);

private:
    std::string_view text_;
    std::size_t number_ = 0;
};

}  // namespace zentrimo

#endif
