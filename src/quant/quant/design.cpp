#include "quant/design.h"

#include "base/sampleType.h"
#include "base/tabText.h"

#include <fmt/format.h>

#include "base/numberText.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

namespace zentrimo {

namespace {

enum class Column { name, target, sample, type, quantity, condition, exclude };

constexpr std::array<std::string_view, 7> kColumnNames = {"name",     "target",    "sample", "type",
                                                          "quantity", "condition", "exclude"};

// A value as messages quote it: control characters would break the one-line
// message, so each shows as "?"; a long value is cut after 60 bytes, at the
// start of a UTF-8 character, so the message stays readable text.
std::string quoted(std::string_view value) {
    constexpr std::size_t kLongest = 60;
    std::size_t kept = value.size();
    if (kept > kLongest) {
        kept = kLongest;
        while (kept > 0 && (static_cast<unsigned char>(value[kept]) & 0xC0) == 0x80) --kept;
    }
    std::string shown = "'";
    for (std::size_t k = 0; k < kept; ++k) {
        const unsigned char c = static_cast<unsigned char>(value[k]);
        shown += c < 0x20 || c == 0x7f ? '?' : value[k];
    }
    if (kept < value.size()) shown += "...";
    return shown + "'";
}

std::string_view trimmedSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cells of a line, each without the spaces around it.
std::vector<std::string_view> cellsOf(std::string_view line) {
    std::vector<std::string_view> cells = tabCells(line);
    for (std::string_view& cell : cells) cell = trimmedSpaces(cell);
    return cells;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string allowedList(const std::string_view* words, std::size_t count) {
    return fmt::format("{}", fmt::join(words, words + count, ", "));
}

std::string where(std::size_t line) { return "design line " + std::to_string(line) + ": "; }

// The header's columns, in its order. false with the problem for an unknown
// or repeated column, or without a `name` column.
bool readHeader(std::size_t line, std::string_view text, std::vector<Column>& columns, std::string& problem) {
    const std::string allowed = "; the columns are " + allowedList(kColumnNames.data(), kColumnNames.size());
    bool named = false;
    const std::vector<std::string_view> cells = cellsOf(text);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const std::string_view cell = cells[c];
        if (cell.empty()) {
            problem = where(line) + "column " + std::to_string(c + 1) + " has no name" + allowed;
            return false;
        }
        std::size_t k = 0;
        while (k < kColumnNames.size() && kColumnNames[k] != cell) ++k;
        if (k == kColumnNames.size()) {
            problem = where(line) + "unknown column " + quoted(cell) + allowed;
            return false;
        }
        const Column column = static_cast<Column>(k);
        for (Column known : columns) {
            if (known == column) {
                problem = where(line) + "column " + quoted(cell) + " appears twice" + allowed;
                return false;
            }
        }
        named = named || column == Column::name;
        columns.push_back(column);
    }
    if (!named) {
        problem = where(line) + "the header has no 'name' column" + allowed;
        return false;
    }
    return true;
}

// Gives `row` the cell of `column`; an empty cell gives nothing. false with
// the problem for a cell that is not a value of its column.
bool readCell(Column column, std::string_view cell, DesignRow& row, std::string& problem) {
    if (cell.empty()) return true;
    switch (column) {
        case Column::name: row.name = std::string(cell); return true;
        case Column::target: row.target = std::string(cell); return true;
        case Column::sample: row.sample = std::string(cell); return true;
        case Column::condition: row.condition = std::string(cell); return true;
        case Column::type: {
            // Stored in lower case: the quantification compares types with
            // the words as written here.
            const std::string type = lowerCase(cell);
            if (sampleTypeOf(type) != SampleType::other) {
                row.type = type;
                return true;
            }
            std::array<std::string_view, kSampleTypeNames.size()> names;
            for (std::size_t k = 0; k < names.size(); ++k) names[k] = kSampleTypeNames[k].name;
            problem =
                where(row.line) + "type " + quoted(cell) + " is not one of " + allowedList(names.data(), names.size());
            return false;
        }
        case Column::quantity: {
            double value = 0;
            if (readDecimalInRange(cell, value) && value > 0) {
                row.quantity = value;
                return true;
            }
            // A standard's quantity places it on a log scale: 0 and below
            // have no place there.
            if (readDecimalInRange(cell, value)) {
                problem = where(row.line) + "quantity " + quoted(cell) + " is not above 0";
                return false;
            }
            // A number whose magnitude no double holds is told apart from text
            // that is no number at all, so the reader knows which to fix.
            problem = where(row.line) + "quantity " + quoted(cell) +
                      (readDecimal(cell, value) ? " is out of range" : " is not a number");
            return false;
        }
        case Column::exclude: {
            const std::string word = lowerCase(cell);
            if (word == "yes" || word == "no") {
                row.exclude = word == "yes";
                return true;
            }
            problem = where(row.line) + "exclude " + quoted(cell) + " is not yes or no";
            return false;
        }
    }
    return true;
}

void applyRow(const DesignRow& row, QuantReaction& reaction) {
    if (row.target) reaction.target = *row.target;
    if (row.sample) reaction.sample = *row.sample;
    if (row.type) reaction.type = *row.type;
    if (row.quantity) reaction.quantity = *row.quantity;
    if (row.condition) reaction.condition = *row.condition;
    if (row.exclude) reaction.excluded = *row.exclude;
}

}  // namespace

std::string readDesign(std::string_view text, Design& design) {
    design = Design();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const auto lines = nonBlankLines(text);
    if (lines.empty()) return "design has no header line";
    std::string problem;
    std::vector<Column> columns;
    if (!readHeader(lines[0].first, lines[0].second, columns, problem)) return problem;
    if (lines.size() == 1) return "design has no rows";

    std::map<std::string, std::size_t> lineOfName;       // named rows
    std::map<std::string, std::size_t> lineOfSampleRow;  // unnamed rows, by their sample
    std::vector<DesignRow> rows;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        DesignRow row;
        row.line = lines[k].first;
        const std::vector<std::string_view> cells = cellsOf(lines[k].second);
        if (cells.size() > columns.size()) {
            return where(row.line) + std::to_string(cells.size()) + " cells, but the header has " +
                   std::to_string(columns.size()) + " columns";
        }
        // Cells missing at the end of a short row are empty.
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (!readCell(columns[c], cells[c], row, problem)) return problem;
        }
        if (!row.name.empty()) {
            const auto [known, added] = lineOfName.emplace(row.name, row.line);
            if (!added) {
                return where(row.line) + "name " + quoted(row.name) + " is on line " + std::to_string(known->second) +
                       " as well";
            }
        } else if (row.sample) {
            const auto [known, added] = lineOfSampleRow.emplace(*row.sample, row.line);
            if (!added) {
                return where(row.line) + "sample " + quoted(*row.sample) + " has a row without a name on line " +
                       std::to_string(known->second) + " as well";
            }
        } else {
            return where(row.line) + "the row has neither a name nor a sample";
        }
        rows.push_back(std::move(row));
    }
    design.nameForAll = true;
    for (const DesignRow& row : rows) design.nameForAll = design.nameForAll && !row.name.empty();
    design.rows = std::move(rows);
    return "";
}

std::vector<std::string> applyDesign(const Design& design, std::vector<QuantReaction>& reactions) {
    std::vector<bool> rowMatched(design.rows.size(), false);
    std::vector<bool> named(reactions.size(), false);
    // The rows by what they match, each list in file order.
    std::unordered_map<std::string, std::vector<std::size_t>> rowsOfName;
    std::unordered_map<std::string, std::vector<std::size_t>> rowsOfSample;  // rows without a name
    for (std::size_t r = 0; r < design.rows.size(); ++r) {
        const DesignRow& row = design.rows[r];
        if (!row.name.empty()) {
            rowsOfName[row.name].push_back(r);
        } else if (row.sample) {
            rowsOfSample[*row.sample].push_back(r);
        }
    }
    // Sample rows first, then named rows, each in file order: a named row
    // overrides what a sample row gave for every cell it gives itself. A
    // sample row sets no other sample than its own, so each reaction's sample
    // is still the one it had before the design when its sample rows apply,
    // and a named row that moves a reaction to another sample does not bring
    // it that sample's row. No row changes a reaction's name or well, nor
    // what any other reaction matches: each reaction takes its rows in turn.
    std::vector<std::size_t> matching;
    for (std::size_t k = 0; k < reactions.size(); ++k) {
        QuantReaction& reaction = reactions[k];
        const auto sampleRows = rowsOfSample.find(reaction.sample);
        if (sampleRows != rowsOfSample.end()) {
            for (std::size_t r : sampleRows->second) {
                applyRow(design.rows[r], reaction);
                rowMatched[r] = true;
            }
        }
        // A named row takes every reaction of that name or well: an export's
        // well holds one reaction per target.
        matching.clear();
        for (const std::string* key : {&reaction.name, &reaction.well}) {
            const auto rows = rowsOfName.find(*key);
            if (rows != rowsOfName.end()) matching.insert(matching.end(), rows->second.begin(), rows->second.end());
        }
        std::sort(matching.begin(), matching.end());
        matching.erase(std::unique(matching.begin(), matching.end()), matching.end());
        for (std::size_t r : matching) {
            applyRow(design.rows[r], reaction);
            rowMatched[r] = true;
            named[k] = true;
        }
    }

    std::vector<std::string> warnings;
    for (std::size_t r = 0; r < design.rows.size(); ++r) {
        if (rowMatched[r]) continue;
        const DesignRow& row = design.rows[r];
        const std::string what = row.name.empty() ? "sample " + quoted(row.sample.value_or("")) : quoted(row.name);
        warnings.push_back(where(row.line) + what + " matches no reaction");
    }
    if (design.nameForAll) {
        for (std::size_t k = 0; k < reactions.size(); ++k) {
            if (!named[k]) warnings.push_back("reaction " + quoted(reactions[k].name) + " is not in the design");
        }
    }
    return warnings;
}

}  // namespace zentrimo
