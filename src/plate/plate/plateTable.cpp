#include "plate/plateTable.h"

#include "base/numberText.h"

#include <cstddef>

namespace zentrimo {

// Each rule below rewrites what the earlier ones produced, exactly as if the
// text were passed through them one after another: "," -> ".", remove " ",
// "\t\t" -> "\t \t" until none is left, "\t\n" -> "\t \n", then every run of
// line feeds -> one line feed. A single pass gives the same text in linear time.
std::string normalizePlateText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 2);
    auto put = [&out](char c) {
        const char previous = out.empty() ? '\0' : out.back();
        if (c == '\n' && previous == '\n' && !out.empty()) return;
        if ((c == '\t' || c == '\n') && previous == '\t' && !out.empty()) out += ' ';
        out += c;
    };
    for (char c : text) {
        if (c == ' ') continue;
        put(c == ',' ? '.' : c);
    }
    put('\n');
    put('\n');
    return out;
}

namespace {

// One line of normalised text, cut at its tabs one cell at a time, so that
// a line of millions of cells is never held as a list of them. A line whose
// first tab is its first character, or that has no tab, has no tab-ended
// cell at all.
class LineCells {
public:
    explicit LineCells(std::string_view line) : rest_(line) {}

    static bool hasCells(std::string_view line) {
        return !line.empty() && line[0] != '\t' && line.find('\t') != std::string_view::npos;
    }

    // The next cell before a tab; false when only the last cell is left.
    bool nextTabEnded(std::string_view& cell) {
        const std::size_t tab = rest_.find('\t');
        if (tab == std::string_view::npos) return false;
        cell = rest_.substr(0, tab);
        rest_.remove_prefix(tab + 1);
        return true;
    }

    // The cell after the last tab.
    std::string_view last() const { return rest_; }

private:
    std::string_view rest_;
};

// A tab-ended cell is never "" after normalisation; the last cell of a line
// that has no content after its last tab is the marker itself.
bool isEmptyText(std::string_view cell) { return cell.empty() || cell[0] == ' '; }

std::string missingWarning(std::size_t row, std::size_t col) { return cellName(row, col) + ", Data might missing!\n"; }

std::string surplusWarning(std::size_t row) { return "Row#" + std::to_string(row) + ", Too much Data found!\n"; }

// One data row: its cells counted against the header's columns, each
// warning at the column it names, and only the cells of named columns kept.
class RowBuilder {
public:
    RowBuilder(std::size_t rowNumber, const std::vector<bool>& named, std::vector<std::string>& warnings, bool& warned)
        : rowNumber_(rowNumber), named_(named), warnings_(warnings), warned_(warned) {}

    // Takes the next cell; false once the row is complete (a surplus cell
    // came).
    bool add(std::string_view cell) {
        if (complete_) return false;
        const bool empty = isEmptyText(cell);
        ++cells_;
        if (empty) warn(missingWarning(rowNumber_, cells_));
        if (cells_ > named_.size()) {
            warn(surplusWarning(rowNumber_));
            --cells_;
            complete_ = true;
            return false;
        }
        if (named_[cells_ - 1]) row_.emplace_back(empty ? std::string_view(kEmptyCell) : cell);
        return true;
    }

    PlateRow finish() {
        if (cells_ < named_.size()) {
            warn(missingWarning(rowNumber_, cells_ + 1));
            for (std::size_t col = cells_; col < named_.size(); ++col) {
                if (named_[col]) row_.push_back(kEmptyCell);
            }
        }
        return std::move(row_);
    }

    bool complete() const { return complete_; }

private:
    void warn(std::string text) {
        warnings_.push_back(std::move(text));
        warned_ = true;
    }

    std::size_t rowNumber_;
    const std::vector<bool>& named_;
    std::vector<std::string>& warnings_;
    bool& warned_;
    PlateRow row_;
    std::size_t cells_ = 0;
    bool complete_ = false;
};

}  // namespace

PlateParse parsePlateText(const std::string& normalized, std::vector<std::string>& warnings) {
    PlateParse parse;
    std::string_view text(normalized);
    std::size_t lineStart = 0;
    auto nextLine = [&](std::string_view& line) {
        if (lineStart >= text.size()) return false;
        std::size_t end = text.find('\n', lineStart);
        if (end == std::string_view::npos) end = text.size();
        line = text.substr(lineStart, end - lineStart);
        lineStart = end + 1;
        return true;
    };

    std::string_view line;
    if (!nextLine(line) || !LineCells::hasCells(line)) {
        parse.headerMissing = true;
        return parse;
    }
    // The header's columns, each named or not; the rows keep the cells of
    // the named ones only.
    std::vector<bool> named;
    PlateRow headerRow;
    LineCells header(line);
    std::size_t columnCount = 0;  // up to the last named column
    std::string_view cell;
    while (header.nextTabEnded(cell)) {
        const bool empty = isEmptyText(cell);
        named.push_back(!empty);
        if (empty) {
            warnings.push_back(missingWarning(1, named.size()));
            parse.warned = true;
        } else {
            headerRow.emplace_back(cell);
            columnCount = named.size();
        }
    }
    if (!isEmptyText(header.last())) {
        named.push_back(true);
        headerRow.emplace_back(header.last());
        columnCount = named.size();
    } else {
        // An empty last header cell names no sample: it goes, and with it the
        // empty cells right before it, so that the column count is the number
        // of header cells the data rows are held to.
        warnings.push_back(missingWarning(1, named.size() + 1));
        parse.warned = true;
    }
    named.resize(columnCount);
    for (std::size_t col = 0; col < columnCount; ++col) {
        if (named[col]) parse.columnNumbers.push_back(col + 1);
    }
    parse.table.push_back(std::move(headerRow));

    std::size_t rowNumber = 1;
    while (nextLine(line)) {
        if (!LineCells::hasCells(line)) continue;
        LineCells cells(line);
        RowBuilder row(++rowNumber, named, warnings, parse.warned);
        while (cells.nextTabEnded(cell)) {
            if (!row.add(cell)) break;
        }
        if (!row.complete()) row.add(cells.last());
        parse.table.push_back(row.finish());
    }
    return parse;
}

void removeEmptyColumns(PlateTable& table) {
    if (table.empty()) return;
    std::vector<bool> keep;
    bool anyRemoved = false;
    for (const std::string& cell : table[0]) {
        keep.push_back(!isEmptyCell(cell));
        anyRemoved = anyRemoved || !keep.back();
    }
    if (!anyRemoved) return;
    for (PlateRow& row : table) {
        std::size_t kept = 0;
        for (std::size_t col = 0; col < row.size(); ++col) {
            if (col < keep.size() && !keep[col]) continue;
            if (kept != col) row[kept] = std::move(row[col]);
            ++kept;
        }
        row.resize(kept);
    }
}

std::string cellName(std::size_t row, std::size_t col) {
    return "Row#" + std::to_string(row) + ",Col#" + std::to_string(col);
}

CellsWithoutNumber findCellsWithoutNumber(PlateParse& parse, bool byRow, std::size_t firstLine, bool markMissing) {
    CellsWithoutNumber found;
    PlateTable& table = parse.table;
    // By column the lines below the header from firstLine on, each right of
    // its cycle; by row every line below the header, from column firstLine on.
    const std::size_t firstRow = byRow ? 1 : firstLine;
    const std::size_t firstColumn = byRow ? firstLine : 1;
    for (std::size_t row = firstRow; row < table.size(); ++row) {
        PlateRow& cells = table[row];
        for (std::size_t col = firstColumn; col < cells.size(); ++col) {
            std::string& cell = cells[col];
            if (isEmptyCell(cell) || holdsNumber(cell)) continue;
            if (found.named.size() < CellsWithoutNumber::kNamed) {
                const std::size_t number = col < parse.columnNumbers.size() ? parse.columnNumbers[col] : col + 1;
                found.named.push_back(cellName(row + 1, number));
            }
            ++found.count;
            if (markMissing) cell = kEmptyCell;
        }
    }
    return found;
}

std::string cellsWithoutNumberText(const CellsWithoutNumber& cells, const std::string& readAs) {
    if (cells.count == 0) return "";
    std::string text = std::to_string(cells.count) +
                       (cells.count == 1 ? " cell is not a number" : " cells are not numbers") + ", read as " + readAs +
                       ":";
    for (std::size_t k = 0; k < cells.named.size(); ++k) text += (k == 0 ? " " : "; ") + cells.named[k];
    if (cells.count > cells.named.size()) text += "; and " + std::to_string(cells.count - cells.named.size()) + " more";
    return text;
}

}  // namespace zentrimo
