// The tidy result table: what pandas, R and spreadsheet users load without
// cleaning. One header line of column names, then one line per sample:
//
//   sample, the 19 values of its result row (logistic_a ... ct) with
//   phase_first_reading and phase_last_reading after upper_cycle,
//   replicate_group, gene, status, flags, message
//
// Cells are separated by tabs and every line ends with a line feed. Numbers
// are written with full precision (the shortest text that reads back as the
// same double; nan, inf, -inf as such); a value the result table writes as
// "Error!" is an empty cell, and so is a standard error of a single value
// (one accepted window), which the table writes as 0. lower_cycle and
// upper_cycle are the cycle values of the exponential phase's first and last
// reading; phase_first_reading and phase_last_reading their 1-based
// positions among the readings the fit took (the table's LowerCycleNumber
// and UpperCycleNumber). status is the sample's outcome code (0, 10002,
// 10003, -100007), flags its quality flags joined by ";" (qualityFlags.h;
// empty for none), message what the outcome means and what to try
// (outcomeExplanation(), runOutcome.h; empty for an analysed sample, a
// sentence of its own for a negative control without amplification). Names
// and messages are written as they are: they never hold a tab or a line
// feed, and nothing is quoted.
//
// For a plate read from an instrument export, twelve columns follow
// "sample" (see originColumns()): what the export says of the sample. Text
// from the file has its control characters (tabs, line ends) turned into
// spaces; annotations are written "property=value;property=value"; a
// quantity, stored efficiency or instrument Cq the file does not give is an
// empty cell. Such a table also has ntc_ct_gap after flags: for an amplified
// negative control its CT minus the lowest CT of an unknown of the same
// target, empty otherwise.
#ifndef ZENTRIMO_OUTPUT_TIDYRESULTS_H
#define ZENTRIMO_OUTPUT_TIDYRESULTS_H

#include "output/finishedRun.h"

#include <string>
#include <vector>

namespace zentrimo {

// Joins a sample's flags in its cell.
constexpr const char* kFlagSeparator = ";";

// The 27 column names of a plate table's results, in order.
const std::vector<std::string>& tidyColumns();

// The twelve columns of a sample's origin, in order: well, sample_type, run,
// sample_id, sample_description, quantity, quantity_unit, annotations,
// target, target_type, target_efficiency, instrument_cq.
const std::vector<std::string>& originColumns();

// The whole table of a finished run (header only when no sample was
// recorded). For a plate from an instrument export the origin columns follow
// "sample"; a sample beyond its origins has empty cells there.
std::string tidyResults(const FinishedRun& run);

}  // namespace zentrimo

#endif
