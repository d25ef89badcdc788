// The JSON result document: everything the result table holds, for programs.
//
//   {
//     "version": "0.1.0", "input": "plate.tsv", "status": 0,
//     "settings": {"input_by_row": false, "max_p": 0.05, "max_eff": 1.5,
//                  "min_eff": 0.5, "max_phase_size": 8, "first_data_index": 1},
//     "samples": [{"name", (origin,) "replicate_group", "gene", the 21
//                  numbers by their tidy names, "status", "flags",
//                  ("ntc_ct_gap",) "message"}, ...],
//     "replicate_groups": [{"name", six values, "efficiency_n", "ct_n",
//                           "flags"}, ...],
//     "genes": [{"name", four values, "efficiency_n", "ct_n", "flags"}, ...],
//     "warnings": ["Row#3,Col#2, Data might missing!", ...],
//     "errors": ["Sample#1:F1_a_1, No Exponential window found!", ...]
//   }
//
// The origin fields are there only for a plate read from an instrument
// export: "well", "sample_type", "run", "sample_id", "sample_description",
// "quantity", "quantity_unit", "annotations" (an object of property: value;
// of a repeated property the last value), "target", "target_type",
// "target_efficiency", "instrument_cq" (numbers null where the file has
// none), with the names of the tidy columns.
//
// "flags" is an array of flag names (qualityFlags.h), empty for none.
// "efficiency_n" and "ct_n" count what each part of a record stands on: a
// group's samples with an efficiency and with a CT, a gene's groups with
// each. "ntc_ct_gap" (exports only) is an amplified negative control's CT
// minus the lowest CT of an unknown of its target, else null.
//
// A value the result table writes as "Error!", a standard error, SD or CV
// of a single value (which the table writes as 0), and every NaN or infinity
// is null; numbers have full precision. lower_cycle and upper_cycle are
// cycle values, phase_first_reading and phase_last_reading the positions (as
// in the tidy table). "status" is the run's status code (the
// one the exit status follows); messages lose their line end. A sample's
// "message" is what its outcome means and what to try, as in the tidy table
// ("" for an analysed sample); "errors" keeps the lines of the result
// table's error list. Text that is not valid UTF-8 has its bad bytes
// replaced by U+FFFD.
#ifndef ZENTRIMO_OUTPUT_JSONRESULTS_H
#define ZENTRIMO_OUTPUT_JSONRESULTS_H

#include "output/finishedRun.h"

#include <string>

namespace zentrimo {

// The document of a finished run, indented by two spaces, ending with a line
// feed. For a plate from an instrument export each sample has the origin
// fields; a sample beyond its origins has empty text and nulls there.
// Samples read by row are said so only of a plate table: an instrument
// export reaches the analysis by column.
std::string jsonResults(const FinishedRun& run, const RunInfo& info);

}  // namespace zentrimo

#endif
