#include "input/delimitedTable.h"

#include <cstddef>
#include <utility>

namespace zentrimo {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

char separatorChar(CellSeparator separator) {
    switch (separator) {
        case CellSeparator::comma: return ',';
        case CellSeparator::semicolon: return ';';
        case CellSeparator::tab: break;
    }
    return '\t';
}

std::string_view withoutByteOrderMark(std::string_view text) {
    return text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? text.substr(kByteOrderMark.size()) : text;
}

// Whether any cell begins with a double quote.
bool hasQuotedCell(std::string_view text, char separator) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"' && (i == 0 || text[i - 1] == separator || text[i - 1] == '\n')) return true;
    }
    return false;
}

// The separator of a table without tabs, from its first line holding a comma
// or a semicolon outside quotes; tab when no line does.
CellSeparator separatorOf(std::string_view text) {
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    bool inQuotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            // A doubled quote stands for one; a single one closes the cell.
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    ++i;
                } else {
                    inQuotes = false;
                }
            }
        } else if (c == '"' && (i == 0 || text[i - 1] == ',' || text[i - 1] == ';' || text[i - 1] == '\n')) {
            // A quote opens a quoted cell only at the start of a cell.
            inQuotes = true;
        } else if (c == ',') {
            ++commas;
        } else if (c == ';') {
            ++semicolons;
        } else if (c == '\n' && commas + semicolons > 0) {
            break;
        }
    }
    if (semicolons > 0 && semicolons >= commas) return CellSeparator::semicolon;
    if (commas > 0) return CellSeparator::comma;
    return CellSeparator::tab;
}

// What the reader tells of one line of the table; its cells themselves go
// straight onto the end of the plate text, joined by tabs, so that a line
// of millions of cells is never held as a list of them.
struct Record {
    std::size_t cells = 0;
    std::size_t firstCellSize = 0;
    bool firstCellQuoted = false;
    bool lastCellEmpty = false;
};

// Reads the table record by record. A record ends at a line end outside
// quotes; CR LF counts as one line end.
class RecordReader {
public:
    RecordReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

    // The next record, its cells appended to `out`; false at the end of the
    // text, or with `problem` set when a quote is never closed.
    bool next(Record& record, std::string& out, std::string& problem) {
        record = Record();
        record.cells = 1;
        if (at_ >= text_.size()) return false;
        const std::size_t recordStart = out.size();
        std::size_t cellStart = out.size();
        bool atCellStart = true;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (atCellStart && c == '"') {
                if (record.cells == 1) record.firstCellQuoted = true;
                if (!readQuoted(out, problem)) return false;
                atCellStart = false;
                continue;
            }
            atCellStart = false;
            ++at_;
            if (c == separator_) {
                if (record.cells == 1) record.firstCellSize = out.size() - recordStart;
                ++record.cells;
                out += '\t';
                cellStart = out.size();
                atCellStart = true;
            } else if (c == '\n') {
                ++line_;
                break;
            } else if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') {
                // The LF that follows ends the record.
            } else {
                out += c;
            }
        }
        if (record.cells == 1) record.firstCellSize = out.size() - recordStart;
        record.lastCellEmpty = out.size() == cellStart;
        return true;
    }

private:
    // From the opening quote to the closing one, onto `out`.
    bool readQuoted(std::string& out, std::string& problem) {
        const std::size_t openedOnLine = line_;
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                if (at_ < text_.size() && text_[at_] == '"') {
                    out += '"';
                    ++at_;
                    continue;
                }
                return true;
            }
            if (c == '\n') ++line_;
            // The plate text has no room for them inside a cell.
            out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
        }
        problem = "line " + std::to_string(openedOnLine) + ": a quoted cell is not closed";
        return false;
    }

    std::string_view text_;
    char separator_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

// A line with cells to analyse, not a blank line or a title.
bool holdsCells(const Record& record) { return record.cells > 1; }

// Whether the lines below the header begin with R's row names: the header
// one cell short of the first line below it, whose first cell is quoted and
// whose last cell is not empty (an empty one is a trailing separator).
bool beginsWithRowNames(std::string_view text, char separator) {
    RecordReader reader(text, separator);
    Record header;
    Record record;
    std::string problem;
    std::string cells;  // one record's at a time
    while (reader.next(header, cells, problem) && !holdsCells(header)) cells.clear();
    if (!holdsCells(header)) return false;
    cells.clear();
    while (reader.next(record, cells, problem)) {
        cells.clear();
        if (!holdsCells(record)) continue;
        return record.cells == header.cells + 1 && record.firstCellQuoted && !record.lastCellEmpty;
    }
    return false;
}

}  // namespace

TableLayout tableLayout(std::string_view text) {
    text = withoutByteOrderMark(text);
    TableLayout layout;
    if (text.find('\t') == std::string_view::npos) layout.separator = separatorOf(text);
    layout.quoted = hasQuotedCell(text, separatorChar(layout.separator));
    return layout;
}

const char* separatorName(CellSeparator separator) {
    switch (separator) {
        case CellSeparator::comma: return "comma-separated";
        case CellSeparator::semicolon: return "semicolon-separated";
        case CellSeparator::tab: break;
    }
    return "tab-separated";
}

Problem toPlateText(std::string_view text, const TableLayout& layout, std::string& plate) {
    plate.clear();
    const std::string_view body = withoutByteOrderMark(text);
    if (body.size() < text.size()) plate += kByteOrderMark;
    const char separator = separatorChar(layout.separator);
    const bool dropRowNames = beginsWithRowNames(body, separator);
    plate.reserve(text.size());

    RecordReader reader(body, separator);
    Record record;
    bool headerSeen = false;
    std::string problem;
    for (std::size_t start = plate.size(); reader.next(record, plate, problem); start = plate.size()) {
        if (holdsCells(record)) {
            // The row name and the tab after it go again.
            if (headerSeen && dropRowNames) plate.erase(start, record.firstCellSize + 1);
            headerSeen = true;
        }
        plate += '\n';
    }
    if (!problem.empty()) {
        plate.clear();
        return {ProblemKind::unreadableData, std::move(problem)};
    }
    return {};
}

}  // namespace zentrimo
