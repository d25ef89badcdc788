// The plate table: the raw text of a plate normalised and cut into rows of
// text cells, every row as long as the header.
#ifndef ZENTRIMO_PLATE_PLATETABLE_H
#define ZENTRIMO_PLATE_PLATETABLE_H

#include <string>
#include <string_view>
#include <vector>

namespace zentrimo {

using PlateRow = std::vector<std::string>;
using PlateTable = std::vector<PlateRow>;

// An empty cell is held as this one-space text. Normalisation removes every
// other space, so a cell that begins with a space is empty and nothing else.
inline const std::string kEmptyCell = " ";
inline bool isEmptyCell(const std::string& cell) { return !cell.empty() && cell[0] == ' '; }

// Normalises plate text in one pass: decimal commas become points, spaces go,
// an empty cell between two tabs or after a line's last tab becomes the
// empty-cell marker, and blank lines collapse. The result ends with exactly
// one line feed.
std::string normalizePlateText(std::string_view text);

struct PlateParse {
    PlateTable table;
    // The header has no tab-ended cell: there is no table to analyse.
    bool headerMissing = false;
    // A cell was empty, a row short or a row long.
    bool warned = false;
};

// Cuts normalised text into the plate table. Empty cells, short rows and long
// rows are reported in warnings ("Row#<row>,Col#<col>, Data might missing!\n",
// "Row#<row>, Too much Data found!\n"); rows are numbered from 1 (the header)
// in the order they enter the table, and skipped lines take no number. A
// column whose header cell is empty is counted in the warnings' column
// numbers but not kept (as removeEmptyColumns() would remove it), so that a
// line of many tabs takes no more room than its text.
PlateParse parsePlateText(const std::string& normalized, std::vector<std::string>& warnings);

// Removes every column whose header cell is empty.
void removeEmptyColumns(PlateTable& table);

}  // namespace zentrimo

#endif
