// The design of an experiment, as a tab-separated file beside the plate:
// what each reaction is (target, biological sample, sample type, quantity of
// a standard, condition) and which reactions to leave out. It overrides what
// a sample's name (gene_sample_replicate) or an instrument export says, for
// the quantification only: the analysis and its result table are unchanged.
//
//   name    target  sample  type  quantity  condition  exclude
//   A1      Actb    ctrl1   unkn            control    no
//                           X10   std   10                          <- every reaction of sample X10
//
// The header line names the columns, in any order; `name` is required (its
// cells may be empty), the others are optional, and no other column is
// allowed. A row with a name applies to the reaction of that name (a plate
// column's name, or a well of an instrument export, which may hold several
// reactions); a row without a name but with a sample applies to every
// reaction of that sample. Where both kinds match a reaction, the named row
// wins for every cell it gives.
//
// The type and exclude words may be written in any letter case (a type is
// kept in lower case); a quantity is a finite decimal number. Cells are
// trimmed of the spaces around them, and a row shorter than the header has
// empty cells at its end.
#ifndef ZENTRIMO_QUANT_DESIGN_H
#define ZENTRIMO_QUANT_DESIGN_H

#include "quant/relativeQuantity.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentrimo {

// The largest design file read, as for an RDML document: a larger file (or
// a device that never ends) is refused before it can fill the memory.
constexpr std::size_t kMaxDesignBytes = std::size_t{512} * 1024 * 1024;

// One row of a design, as its cells give it: an empty cell gives nothing.
// The texts are parts of the design's own text, valid while the design is.
struct DesignRow {
    std::size_t line = 0;   // 1-based line of the file, for messages
    std::string_view name;  // "" for a row that applies to a whole sample
    std::optional<std::string_view> target;
    std::optional<std::string_view> sample;
    std::optional<std::string_view> type;  // unkn, std, ntc, nac, ntp, nrt, pos or opt, in lower case
    std::optional<double> quantity;
    std::optional<std::string_view> condition;
    std::optional<bool> exclude;  // yes / no
};

// A design read from its text. It keeps the text, and of each row only where
// the cells of the header's columns lie in it, column by column, with an
// index of the rows by name and by sample: a design of many rows takes
// memory in proportion to its file, a few bytes a cell besides the file's
// own.
class Design {
public:
    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    DesignRow row(std::size_t k) const;
    // Every row has a name: the design lists every reaction.
    bool nameForAll() const { return nameForAll_; }

    // The row of this name, or of this sample among the rows without a
    // name; size() when there is none.
    std::size_t namedRow(std::string_view name) const;
    std::size_t sampleRow(std::string_view sample) const;

private:
    friend std::string readDesign(std::string text, Design& design);

    // A part of the text; empty where the cell gives nothing (a given cell
    // is never empty). A design is at most kMaxDesignBytes long.
    struct Span {
        std::uint32_t at = 0;
        std::uint32_t size = 0;
    };
    // One row as it is read, before its cells go to their columns.
    struct Row {
        std::uint32_t line = 0;
        Span name;
        Span target;
        Span sample;
        Span condition;
        std::int8_t type = -1;     // the place in kSampleTypeNames
        std::int8_t exclude = -1;  // 0 no, 1 yes
        double quantity = 0;       // 0: none (a quantity is above 0)
    };
    // Rows by a key: open addressing, each slot a row's place + 1 (0:
    // empty), at most half full.
    struct Index {
        std::vector<std::uint32_t> slots;
        std::size_t count = 0;
    };

    std::string_view textOf(Span span) const { return std::string_view(*text_).substr(span.at, span.size); }
    std::size_t find(const Index& index, const std::vector<Span>& keys, std::string_view value) const;
    // Adds row `k` under its key; the row already there under the same key,
    // or size().
    std::size_t add(Index& index, const std::vector<Span>& keys, std::size_t k);

    std::shared_ptr<const std::string> text_ = std::make_shared<const std::string>();
    // One entry a row in each column the header has; a column it lacks is
    // empty.
    std::vector<std::uint32_t> lines_;
    std::vector<Span> names_;
    std::vector<Span> targets_;
    std::vector<Span> samples_;
    std::vector<Span> conditions_;
    std::vector<std::int8_t> types_;
    std::vector<std::int8_t> excludes_;
    std::vector<double> quantities_;
    Index byName_;
    Index bySample_;
    bool nameForAll_ = false;
};

// Reads a design from its text, which the design keeps. Returns "" and fills
// `design`, or one line naming the problem and its line (without
// "zentrimo: " and without the file name): no header, no `name` column, an
// unknown or repeated column, a row with more cells than the header, two
// rows with one name (or two unnamed rows with one sample), a row with
// neither name nor sample, a quantity that is not a finite decimal number, a
// type or an exclude cell not among the allowed words, or a header without
// rows. A problem of a line begins "design line N: " and quotes the value at
// fault in single quotes, its control characters as "?", e.g. "design line
// 4: quantity 'ten' is not a number". Lines may end in CR LF; empty lines (or
// lines of spaces and tabs) are skipped; a UTF-8 byte order mark is skipped.
// A text longer than kMaxDesignBytes is refused. On a problem `design` is
// left empty.
std::string readDesign(std::string text, Design& design);

// Applies the design to the reactions of a run (their names and wells set,
// their target, sample, type and condition as the name rule or the export
// gives them): the sample rows first, on each reaction's sample as it stood
// before the design, then the named rows, each setting the target, sample,
// type, quantity, condition and exclusion its cells give. Gives `warn` one
// warning (one line, no line end) for each design row that matches no
// reaction, in file order ("design line 7: 'B12' matches no reaction",
// "design line 3: sample 'X5' matches no reaction") and then, when the design
// names every row, for each reaction no row names, in run order ("reaction
// 'Dil_X1_3' is not in the design"), each as it comes rather than all held.
// The rows are looked up by name and by sample, so the time grows with the
// rows plus the reactions.
void applyDesign(const Design& design, std::vector<QuantReaction>& reactions,
                 const std::function<void(const std::string&)>& warn);

}  // namespace zentrimo

#endif
