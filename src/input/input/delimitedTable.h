// Plate tables as spreadsheets and statistics programs save them: separated
// by commas or semicolons instead of tabs, and with cells in double quotes
// (a quoted cell may hold the separator, a line end, and a quote written
// twice: "a ""b"""). They are turned into the tab-separated plate text the
// analyzer reads, before it reads it, so that such a table is analysed exactly
// as the same table saved tab-separated. The analyzer itself knows nothing of
// them; the positional form never sees them.
//
// A semicolon table is the European spreadsheet export: its numbers carry a
// decimal comma, which stays as it is (the analyzer reads a decimal comma as
// a decimal point, in a tab-separated table as well). A comma table has
// decimal points.
#ifndef ZENTRIMO_INPUT_DELIMITEDTABLE_H
#define ZENTRIMO_INPUT_DELIMITEDTABLE_H

#include "base/problem.h"

#include <string>
#include <string_view>

namespace zentrimo {

enum class CellSeparator { tab, comma, semicolon };

struct TableLayout {
    CellSeparator separator = CellSeparator::tab;
    // Some cell begins with a double quote: cells are read as quoted text.
    bool quoted = false;
};

// The layout `text` shows. A table holding a tab anywhere is tab-separated.
// Otherwise its first line that holds a semicolon or a comma outside quotes
// decides: semicolons when it has at least as many of them as commas (a data
// line of a semicolon table has one decimal comma per reading), commas when
// it has more commas; without either it is taken as tab-separated, and the
// analyzer finds no data in it as it always has. A leading UTF-8 byte order
// mark is not part of the first cell.
TableLayout tableLayout(std::string_view text);

// True when the analyzer reads the text as it stands: tabs and no quotes.
inline bool readsAsItStands(const TableLayout& layout) {
    return layout.separator == CellSeparator::tab && !layout.quoted;
}

// "comma-separated", "semicolon-separated" or "tab-separated".
const char* separatorName(CellSeparator separator);

// The tab-separated plate text of a table in `layout`. Each line keeps its
// cells, in order, joined by tabs, and ends with LF; a byte order mark stays
// in front. Quotes around a cell are removed and a doubled quote inside one
// is a single quote; a tab or line end inside a quoted cell becomes a space
// (the analyzer removes spaces from every cell), text after a cell's closing
// quote is kept. When the header has one cell fewer than the first line
// below it and that line begins with a quoted cell, as R writes its row
// names, that first cell of each line below the header is dropped.
// A problem of kind unreadableData (one line, no line end) when a quote is
// never closed.
Problem toPlateText(std::string_view text, const TableLayout& layout, std::string& plate);

}  // namespace zentrimo

#endif
