// Reads RDES amplification tables, the tab-separated companion of RDML: a
// header Well, Sample, Sample Type, Target, Target Type, Dye, Cq followed by
// one column per cycle, then one line per well and target with its readings.
// Each line the selection takes becomes one sample of the plate. The table
// does not say its plate's size: wells that all fit 8 x 12 (A1 to H12), or
// else 16 x 24 (A1 to P24), give that grid; any other well, none.
#ifndef ZENTRIMO_INPUT_RDESREADER_H
#define ZENTRIMO_INPUT_RDESREADER_H

#include "base/problem.h"
#include "input/instrumentPlate.h"

#include <string>
#include <string_view>

namespace zentrimo {

// Reads the table (LF or CR LF line ends, blank lines skipped). An empty
// reading cell is a missing reading. --experiment and --run do not apply: a
// table holds one run. Returns no problem with the plate filled and its
// samples named, or a problem of kind unreadableData (one line, no line end).
Problem readRdes(std::string_view text, const InstrumentSelection& selection, InstrumentPlate& plate);

// Whether the first line of a text is an RDES amplification header.
bool looksLikeRdes(std::string_view start);

}  // namespace zentrimo

#endif
