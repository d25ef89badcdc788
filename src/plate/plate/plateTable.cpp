#include "plate/plateTable.h"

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

// One line of normalised text, cut at its tabs. A line whose first tab is its
// first character yields no tab-ended cell at all.
struct LineCells {
    std::vector<std::string_view> tabEnded;
    std::string_view last;
};

LineCells cutLine(std::string_view line) {
    LineCells cells;
    if (!line.empty() && line[0] == '\t') return cells;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
        cells.tabEnded.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    cells.last = line.substr(start);
    return cells;
}

// A tab-ended cell is never "" after normalisation; the last cell of a line
// that has no content after its last tab is the marker itself.
bool isEmptyText(std::string_view cell) { return cell.empty() || cell[0] == ' '; }

std::string missingWarning(std::size_t row, std::size_t col) {
    return "Row#" + std::to_string(row) + ",Col#" + std::to_string(col) + ", Data might missing!\n";
}

std::string surplusWarning(std::size_t row) { return "Row#" + std::to_string(row) + ", Too much Data found!\n"; }

class RowBuilder {
public:
    RowBuilder(std::size_t rowNumber, std::size_t columnCount, std::vector<std::string>& warnings, bool& warned)
        : rowNumber_(rowNumber), columnCount_(columnCount), warnings_(warnings), warned_(warned) {}

    // Appends one cell; false once the row is complete (a surplus cell came).
    bool add(std::string_view cell) {
        if (complete_) return false;
        const bool empty = isEmptyText(cell);
        row_.emplace_back(empty ? std::string_view(kEmptyCell) : cell);
        if (empty) warn(missingWarning(rowNumber_, row_.size()));
        if (row_.size() > columnCount_) {
            warn(surplusWarning(rowNumber_));
            row_.pop_back();
            complete_ = true;
        }
        return !complete_;
    }

    PlateRow finish() {
        if (row_.size() < columnCount_) {
            warn(missingWarning(rowNumber_, row_.size() + 1));
            row_.resize(columnCount_, kEmptyCell);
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
    std::size_t columnCount_;
    std::vector<std::string>& warnings_;
    bool& warned_;
    PlateRow row_;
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
    if (!nextLine(line)) {
        parse.headerMissing = true;
        return parse;
    }
    const LineCells header = cutLine(line);
    if (header.tabEnded.empty()) {
        parse.headerMissing = true;
        return parse;
    }
    PlateRow headerRow;
    for (std::string_view cell : header.tabEnded) {
        const bool empty = isEmptyText(cell);
        headerRow.emplace_back(empty ? std::string_view(kEmptyCell) : cell);
        if (empty) {
            warnings.push_back(missingWarning(1, headerRow.size()));
            parse.warned = true;
        }
    }
    if (!isEmptyText(header.last)) {
        headerRow.emplace_back(header.last);
    } else {
        // An empty last header cell names no sample: it goes, and with it the
        // empty cells right before it, so that the column count is the number
        // of header cells the data rows are held to.
        warnings.push_back(missingWarning(1, headerRow.size() + 1));
        parse.warned = true;
        while (!headerRow.empty() && isEmptyCell(headerRow.back())) headerRow.pop_back();
    }
    const std::size_t columnCount = headerRow.size();
    parse.table.push_back(std::move(headerRow));

    std::size_t rowNumber = 1;
    while (nextLine(line)) {
        const LineCells cells = cutLine(line);
        if (cells.tabEnded.empty()) continue;
        RowBuilder row(++rowNumber, columnCount, warnings, parse.warned);
        for (std::string_view cell : cells.tabEnded) {
            if (!row.add(cell)) break;
        }
        if (!row.complete()) row.add(cells.last);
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

}  // namespace zentrimo
