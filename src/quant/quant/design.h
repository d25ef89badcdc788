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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentrimo {

// The largest design file read, as for an RDML document: a larger file (or
// a device that never ends) is refused before it can fill the memory.
constexpr std::size_t kMaxDesignBytes = std::size_t{512} * 1024 * 1024;

struct DesignRow {
    std::size_t line = 0;  // 1-based line of the file, for messages
    std::string name;      // "" for a row that applies to a whole sample
    // Cells the row gives; an empty cell gives nothing.
    std::optional<std::string> target;
    std::optional<std::string> sample;
    std::optional<std::string> type;  // unkn, std, ntc, nac, ntp, nrt, pos or opt, in lower case
    std::optional<double> quantity;
    std::optional<std::string> condition;
    std::optional<bool> exclude;  // yes / no
};

struct Design {
    std::vector<DesignRow> rows;
    bool nameForAll = false;  // every row has a name: the design lists every reaction
};

// Reads a design from its text. Returns "" and fills `design`, or one line
// naming the problem and its line (without "zentrimo: " and without the file
// name): no header, no `name` column, an unknown or repeated column, a row
// with more cells than the header, two rows with one name (or two unnamed
// rows with one sample), a row with neither name nor sample, a quantity that
// is not a finite decimal number, a type or an exclude cell not among the
// allowed words, or a header without rows. A problem of a line begins
// "design line N: " and quotes the value at fault in single quotes, its
// control characters as "?", e.g. "design line 4: quantity 'ten' is not a
// number". Lines may end in CR LF; empty lines (or lines of spaces and tabs)
// are skipped; a UTF-8 byte order mark is skipped. On a problem `design` is
// left empty.
std::string readDesign(std::string_view text, Design& design);

// Applies the design to the reactions of a run (their names and wells set,
// their target, sample, type and condition as the name rule or the export
// gives them): the sample rows first, on each reaction's sample as it stood
// before the design, then the named rows, each setting the target, sample,
// type, quantity, condition and exclusion its cells give. Returns one
// warning (one line, no line end) for each design row that matches no
// reaction, in file order ("design line 7: 'B12' matches no reaction",
// "design line 3: sample 'X5' matches no reaction") and then, when the design
// names every row, for each reaction no row names, in run order ("reaction
// 'Dil_X1_3' is not in the design"). The rows are looked up by name and by
// sample, so the time grows with the rows plus the reactions.
std::vector<std::string> applyDesign(const Design& design, std::vector<QuantReaction>& reactions);

}  // namespace zentrimo

#endif
