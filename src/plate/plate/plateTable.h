// The plate table: the raw text of a plate normalised and cut into rows of
// text cells, every row as long as the header.
#ifndef ZENTRIMO_PLATE_PLATETABLE_H
#define ZENTRIMO_PLATE_PLATETABLE_H

#include <cstddef>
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
    // The number each kept column has in the lines (1-based, columns without
    // a header cell counted), as warnings name it.
    std::vector<std::size_t> columnNumbers;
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

// "Row#<row>,Col#<col>": how every warning about a cell names it, rows
// numbered from 1 (the header) and columns as the lines hold them.
std::string cellName(std::size_t row, std::size_t col);

// The reading cells of a parsed table that hold no number (holdsNumber()
// false, numberText.h), which the classic reading takes as 0: "Undetermined",
// "N/A", "-". Reading cells are those a sample's points come from: right of
// the cycle column on the lines from `firstLine` on (by column), or right of
// the name from column `firstLine` on (by row); empty cells are not counted.
struct CellsWithoutNumber {
    static constexpr std::size_t kNamed = 5;
    std::vector<std::string> named;  // cellName() of the first kNamed, in the order of the lines
    std::size_t count = 0;
};

// Finds them in parse.table; with `markMissing` each becomes the empty-cell
// marker, so that it is a missing reading exactly as an empty cell is.
CellsWithoutNumber findCellsWithoutNumber(PlateParse& parse, bool byRow, std::size_t firstLine, bool markMissing);

// One line (no line end) naming the first cells and counting the rest:
// "7 cells are not numbers, read as <readAs>: Row#3,Col#2; Row#4,Col#2;
// Row#5,Col#3; Row#6,Col#3; Row#7,Col#4; and 2 more". Empty for none.
std::string cellsWithoutNumberText(const CellsWithoutNumber& cells, const std::string& readAs);

}  // namespace zentrimo

#endif
