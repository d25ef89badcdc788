#include "quant/design.h"

#include "base/sampleType.h"
#include "base/tabText.h"

#include <fmt/format.h>

#include "base/numberText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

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

// The cells of a line one at a time, each without the spaces around it: a
// line of many tabs is never held as a list of its cells.
class Cells {
public:
    explicit Cells(std::string_view line) : rest_(line) {}

    std::size_t count() const { return static_cast<std::size_t>(std::count(rest_.begin(), rest_.end(), '\t')) + 1; }

    // The next cell; false after the last.
    bool next(std::string_view& cell) {
        if (done_) return false;
        const std::size_t tab = rest_.find('\t');
        cell = trimmedSpaces(rest_.substr(0, tab));
        if (tab == std::string_view::npos) {
            done_ = true;
        } else {
            rest_.remove_prefix(tab + 1);
        }
        return true;
    }

private:
    std::string_view rest_;
    bool done_ = false;
};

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
    Cells cells(text);
    std::string_view cell;
    for (std::size_t c = 0; cells.next(cell); ++c) {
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

// Gives `row` the cell of `column`, a part of `text`; an empty cell gives
// nothing. false with the problem for a cell that is not a value of its
// column.
template <typename Row, typename Span>
bool readCell(Column column, std::string_view text, std::string_view cell, Row& row, std::string& problem) {
    if (cell.empty()) return true;
    const Span span{static_cast<std::uint32_t>(cell.data() - text.data()), static_cast<std::uint32_t>(cell.size())};
    switch (column) {
        case Column::name: row.name = span; return true;
        case Column::target: row.target = span; return true;
        case Column::sample: row.sample = span; return true;
        case Column::condition: row.condition = span; return true;
        case Column::type: {
            // Kept as the word in lower case: the quantification compares
            // types with the words as written here.
            const std::string type = lowerCase(cell);
            for (std::size_t k = 0; k < kSampleTypeNames.size(); ++k) {
                if (kSampleTypeNames[k].name == type) {
                    row.type = static_cast<std::int8_t>(k);
                    return true;
                }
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
                row.exclude = word == "yes" ? 1 : 0;
                return true;
            }
            problem = where(row.line) + "exclude " + quoted(cell) + " is not yes or no";
            return false;
        }
    }
    return true;
}

void applyRow(const DesignRow& row, QuantReaction& reaction) {
    if (row.target) reaction.target = std::string(*row.target);
    if (row.sample) reaction.sample = std::string(*row.sample);
    if (row.type) reaction.type = std::string(*row.type);
    if (row.quantity) reaction.quantity = *row.quantity;
    if (row.condition) reaction.condition = std::string(*row.condition);
    if (row.exclude) reaction.excluded = *row.exclude;
}

}  // namespace

DesignRow Design::row(std::size_t k) const {
    DesignRow row;
    row.line = lines_[k];
    row.name = textOf(names_[k]);
    const auto given = [&](const std::vector<Span>& column) -> std::optional<std::string_view> {
        if (column.empty() || column[k].size == 0) return std::nullopt;
        return textOf(column[k]);
    };
    row.target = given(targets_);
    row.sample = given(samples_);
    if (!types_.empty() && types_[k] >= 0) row.type = kSampleTypeNames[static_cast<std::size_t>(types_[k])].name;
    if (!quantities_.empty() && quantities_[k] > 0) row.quantity = quantities_[k];
    row.condition = given(conditions_);
    if (!excludes_.empty() && excludes_[k] >= 0) row.exclude = excludes_[k] == 1;
    return row;
}

std::size_t Design::find(const Index& index, const std::vector<Span>& keys, std::string_view value) const {
    if (index.slots.empty()) return size();
    const std::size_t mask = index.slots.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>()(value) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = index.slots[slot];
        if (entry == 0) return size();
        if (textOf(keys[entry - 1]) == value) return entry - 1;
    }
}

std::size_t Design::add(Index& index, const std::vector<Span>& keys, std::size_t k) {
    if (2 * (index.count + 1) > index.slots.size()) {
        // Twice the room, every row again in its new place.
        Index larger;
        larger.slots.assign(std::max<std::size_t>(16, 2 * index.slots.size()), 0);
        const std::size_t mask = larger.slots.size() - 1;
        for (const std::uint32_t entry : index.slots) {
            if (entry == 0) continue;
            std::size_t slot = std::hash<std::string_view>()(textOf(keys[entry - 1])) & mask;
            while (larger.slots[slot] != 0) slot = (slot + 1) & mask;
            larger.slots[slot] = entry;
        }
        larger.count = index.count;
        index = std::move(larger);
    }
    const std::string_view value = textOf(keys[k]);
    const std::size_t mask = index.slots.size() - 1;
    std::size_t slot = std::hash<std::string_view>()(value) & mask;
    for (; index.slots[slot] != 0; slot = (slot + 1) & mask) {
        if (textOf(keys[index.slots[slot] - 1]) == value) return index.slots[slot] - 1;
    }
    index.slots[slot] = static_cast<std::uint32_t>(k + 1);
    ++index.count;
    return size();
}

std::size_t Design::namedRow(std::string_view name) const {
    return name.empty() ? size() : find(byName_, names_, name);
}

std::size_t Design::sampleRow(std::string_view sample) const {
    return sample.empty() ? size() : find(bySample_, samples_, sample);
}

std::string readDesign(std::string text, Design& design) {
    design = Design();
    if (text.size() > kMaxDesignBytes) {
        return "design is larger than " + std::to_string(kMaxDesignBytes / (1024 * 1024)) + " MiB";
    }
    Design read;
    read.text_ = std::make_shared<const std::string>(std::move(text));
    const std::string_view whole(*read.text_);
    std::string_view body = whole;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);

    // The lines are counted first, so that each column takes the room it
    // needs at once.
    std::size_t lineCount = 0;
    std::size_t number = 0;
    std::string_view line;
    for (NonBlankLineReader counter(body); counter.next(number, line);) ++lineCount;
    NonBlankLineReader lines(body);
    if (!lines.next(number, line)) return "design has no header line";
    std::string problem;
    std::vector<Column> columns;
    if (!readHeader(number, line, columns, problem)) return problem;
    if (lineCount == 1) return "design has no rows";

    using Row = Design::Row;
    using Span = Design::Span;
    const auto has = [&](Column column) { return std::find(columns.begin(), columns.end(), column) != columns.end(); };
    const bool targets = has(Column::target);
    const bool samples = has(Column::sample);
    const bool conditions = has(Column::condition);
    const bool types = has(Column::type);
    const bool excludes = has(Column::exclude);
    const bool quantities = has(Column::quantity);
    const std::size_t rows = lineCount - 1;
    read.lines_.reserve(rows);
    read.names_.reserve(rows);
    if (targets) read.targets_.reserve(rows);
    if (samples) read.samples_.reserve(rows);
    if (conditions) read.conditions_.reserve(rows);
    if (types) read.types_.reserve(rows);
    if (excludes) read.excludes_.reserve(rows);
    if (quantities) read.quantities_.reserve(rows);
    while (lines.next(number, line)) {
        Row row;
        row.line = static_cast<std::uint32_t>(number);
        Cells cells(line);
        const std::size_t count = cells.count();
        if (count > columns.size()) {
            return where(row.line) + std::to_string(count) + " cells, but the header has " +
                   std::to_string(columns.size()) + " columns";
        }
        // Cells missing at the end of a short row are empty.
        std::string_view cell;
        for (std::size_t c = 0; cells.next(cell); ++c) {
            if (!readCell<Row, Span>(columns[c], whole, cell, row, problem)) return problem;
        }
        const std::size_t k = read.size();
        read.lines_.push_back(row.line);
        read.names_.push_back(row.name);
        if (targets) read.targets_.push_back(row.target);
        if (samples) read.samples_.push_back(row.sample);
        if (conditions) read.conditions_.push_back(row.condition);
        if (types) read.types_.push_back(row.type);
        if (excludes) read.excludes_.push_back(row.exclude);
        if (quantities) read.quantities_.push_back(row.quantity);
        if (row.name.size > 0) {
            const std::size_t known = read.add(read.byName_, read.names_, k);
            if (known < k) {
                return where(row.line) + "name " + quoted(read.textOf(row.name)) + " is on line " +
                       std::to_string(read.lines_[known]) + " as well";
            }
        } else if (row.sample.size > 0) {
            const std::size_t known = read.add(read.bySample_, read.samples_, k);
            if (known < k) {
                return where(row.line) + "sample " + quoted(read.textOf(row.sample)) +
                       " has a row without a name on line " + std::to_string(read.lines_[known]) + " as well";
            }
        } else {
            return where(row.line) + "the row has neither a name nor a sample";
        }
    }
    read.nameForAll_ = true;
    for (const Span& name : read.names_) read.nameForAll_ = read.nameForAll_ && name.size > 0;
    design = std::move(read);
    return "";
}

void applyDesign(const Design& design, std::vector<QuantReaction>& reactions,
                 const std::function<void(const std::string&)>& warn) {
    const std::size_t none = design.size();
    std::vector<bool> rowMatched(design.size(), false);
    std::vector<bool> named(reactions.size(), false);
    // Sample rows first, then named rows, each in file order: a named row
    // overrides what a sample row gave for every cell it gives itself. A
    // sample row sets no other sample than its own, so each reaction's sample
    // is still the one it had before the design when its sample row applies,
    // and a named row that moves a reaction to another sample does not bring
    // it that sample's row. No row changes a reaction's name or well, nor
    // what any other reaction matches: each reaction takes its rows in turn.
    for (std::size_t k = 0; k < reactions.size(); ++k) {
        QuantReaction& reaction = reactions[k];
        const std::size_t sampleRow = design.sampleRow(reaction.sample);
        if (sampleRow != none) {
            applyRow(design.row(sampleRow), reaction);
            rowMatched[sampleRow] = true;
        }
        // A named row takes every reaction of that name or well: an export's
        // well holds one reaction per target. Both rows, in file order, where
        // name and well have one each.
        std::size_t first = design.namedRow(reaction.name);
        std::size_t second = design.namedRow(reaction.well);
        if (second < first) std::swap(first, second);
        if (second == first) second = none;
        for (const std::size_t r : {first, second}) {
            if (r == none) continue;
            applyRow(design.row(r), reaction);
            rowMatched[r] = true;
            named[k] = true;
        }
    }

    for (std::size_t r = 0; r < design.size(); ++r) {
        if (rowMatched[r]) continue;
        const DesignRow row = design.row(r);
        const std::string what = row.name.empty() ? "sample " + quoted(row.sample.value_or("")) : quoted(row.name);
        warn(where(row.line) + what + " matches no reaction");
    }
    if (design.nameForAll()) {
        for (std::size_t k = 0; k < reactions.size(); ++k) {
            if (!named[k]) warn("reaction " + quoted(reactions[k].name) + " is not in the design");
        }
    }
}

}  // namespace zentrimo
