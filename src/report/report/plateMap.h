// The plate map of the report: where each sample of an instrument export
// stood, so that a row of failed wells, an edge effect or a control that
// amplified is seen at a glance on the plate the bench knows.
//
// Per run (labelled with its id when the page has several), and per target
// of the run when its wells hold several reactions (several targets or dyes
// in one well), the run's grid twice: coloured by CT, then by efficiency,
// each on a colour-blind-safe sequential scale (viridis) with a legend of its
// range. The scale is one for all plates of the page (every run, every
// target), its ranges stated above them, so that a colour means one CT (or
// efficiency) everywhere and plates compare by eye. Rows are labelled A..,
// columns 1..; every cell carries data-well ("A1"), used or not. A used cell
// links to its sample panel (#sample-N) and
// names the sample, well, target, type, CT (two decimals), efficiency (a
// percentage, one decimal) and outcome in its tooltip; a failed well is
// hatched, a negative control ringed, a well without the value pale grey and
// an unused well white. A run without a grid (free format, wells that fit no
// plate, or too many to draw), and the reactions of a run whose well has no
// place in its grid, are listed instead: well or reaction id, sample, type,
// target, CT, efficiency and outcome, each row linking to its panel.
//
// A plate table has no wells: its page has no plate map.
#ifndef ZENTRIMO_REPORT_PLATEMAP_H
#define ZENTRIMO_REPORT_PLATEMAP_H

#include "report/reportResults.h"

#include <string>

namespace zentrimo::report {

// Whether the page shows a plate map: some sample came from an export that
// names its well.
bool hasPlateMap(const ReportResults& results);

// The section #plate (nothing when hasPlateMap() is false).
void appendPlateMap(std::string& out, const ReportResults& results);

// The rules of the plate maps, which the page's style sheet takes in.
std::string plateMapCss();

// The colour at fraction t (0 .. 1, clamped; NaN as 0) of the sequential
// scale, as "#rrggbb": dark purple at 0 through blue and green to yellow at 1.
std::string scaleColour(double t);

}  // namespace zentrimo::report

#endif
