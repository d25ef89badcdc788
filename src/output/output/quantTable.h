// Relative quantification of a finished run: the reactions it starts from,
// taken from the results view, and the tidy table and summary line it ends
// in.
//
// Each sample of the run is one reaction. Its target and biological sample
// are those of the export (target id, sample id) where the plate came from
// one, else those of its name, gene_sample_replicate: "Dil_X10_3" is target
// Dil, sample X10. Its sample type is the export's (a plate table's samples
// have none, unless a design gives it), its condition the export's sample
// annotation whose property the user names. It counts with its CT and
// efficiency when it was analysed (status 0). The runs of an export that
// holds several are several plates: each reaction's plate names its run
// ("run 'Run1'", with its experiment where runs of several experiments are
// taken), so that they are calibrated, pooled or kept apart as plates are.
//
// The quantification table: one header line, then one line per target and
// sample, with the columns of quantColumns(). Numbers are the shortest text
// that reads back as the same double; a missing value (a standard error of
// a single replicate, a value without references or calibrator) is an empty
// cell. references lists the reference targets used, calibrator names the
// calibrator sample, both joined by ";" and empty when there is none; flags
// joined by ";". The last three columns, quantity, quantity_low and
// quantity_high, hold an unknown's absolute quantity read from its target's
// standard curve with its 95 % prediction interval (empty without a curve).
#ifndef ZENTRIMO_OUTPUT_QUANTTABLE_H
#define ZENTRIMO_OUTPUT_QUANTTABLE_H

#include "output/resultView.h"
#include "output/tidyResults.h"
#include "quant/relativeQuantity.h"

#include <string>
#include <vector>

namespace zentrimo {

// Cells every table of the quantities writes alike: a number as the shortest
// text that reads back exactly, empty when it does not exist (NaN) or is no
// finite number (an infinity, as JSON writes null for either); flags by
// name joined by ";".
std::string quantNumberCell(double value);
template <typename Flag>
std::string quantFlagCell(const std::vector<Flag>& flags, const char* (*name)(Flag)) {
    std::string text;
    for (Flag flag : flags) {
        if (!text.empty()) text += kFlagSeparator;
        text += name(flag);
    }
    return text;
}

// The run's samples as reactions; `conditionProperty` names the export's
// sample annotation that holds the condition ("" for none). Their plate is
// their run where the samples come from several, else "".
std::vector<QuantReaction> quantReactions(const ResultView& results, const std::string& conditionProperty);

// The targets an export marks as references (target type "ref"), in order of
// first appearance; none for a plate table.
std::vector<std::string> exportReferences(const ResultView& results);

// The 24 column names, in order.
const std::vector<std::string>& quantColumns();

// The table text.
std::string quantTable(const Quantification& quantification);

// One line for standard error, without "zentrimo: FILE: " and without line
// end: targets, samples, the references (or that the values are not
// normalised), the calibrator (or the scaling), and the reactions and
// samples left out by reason.
std::string quantSummary(const Quantification& quantification);

}  // namespace zentrimo

#endif
