// Why a selection (--experiment, --run, --target, --dye) took no curve of an
// export, told with what the file has instead, so the ids to select by are at
// hand: "no curve matches --target 'bACT'; the file has targets 'bACTXY',
// 'GAPDH'". The RDML and RDES readers share it.
#ifndef ZENTRIMO_INPUT_CURVESELECTION_H
#define ZENTRIMO_INPUT_CURVESELECTION_H

#include "input/instrumentPlate.h"

#include <string>
#include <vector>

namespace zentrimo {

// The ids a curve is selected by; an RDES curve has no experiment and run.
struct CurveIds {
    std::string experiment;
    std::string run;
    std::string target;
    std::string dye;
};

// Whether the selection names any id (how samples are named does not count).
bool selectsCurves(const InstrumentSelection& selection);

// The problem line for a selection that takes none of `curves` (every curve
// of the file that could be analysed, in file order). It names every id of
// the selection as the command line gives it, then the first of them, in the
// order experiment, run, target, dye, that no curve left by the ones before
// it has, with the ids of that kind those curves do have (at most 8, then
// ", ..."): "the file has targets 'A', 'B'", or, when earlier ids narrowed
// the curves, "with --run 'Run001' the file has targets 'A'". A file without
// a single curve says so instead.
std::string noCurveMatches(const InstrumentSelection& selection, const std::vector<CurveIds>& curves);

}  // namespace zentrimo

#endif
