// The four drawings of the report, each one inline <svg> element:
//
//   samplePlot     one sample: its readings (those of the exponential phase
//                  highlighted), the fitted logistic over the cycle range, the
//                  noise level, the dynamic threshold with CT marked, CP(SPE)
//                  and CP(SDM); the first and last cycle below.
//   groupOverlay   all curves of one replicate group, each replicate in its
//                  own palette colour, CT of each a tick on the cycle axis.
//   ctSpread       one row per replicate group: each sample's CT a dot, the
//                  group's mean CT a bar and its standard error a whisker on
//                  each side; round cycle numbers as grid.
//   expressionPlot one row per sample of a target: its fold a dot and the 95 %
//                  interval a bar on a log2 axis labelled in fold (1/2, 1, 2,
//                  ...) with a line at fold 1; the sample's name (the
//                  calibrator's in bold) left of the plot, its notes
//                  (calibrator, no value, flags) right of it.
//
// Without kept curves a sample is drawn from its values alone (the fitted
// logistic and the markers) over the cycles those values point at.
#ifndef ZENTRIMO_REPORT_REPORTPLOTS_H
#define ZENTRIMO_REPORT_REPORTPLOTS_H

#include "quant/relativeQuantity.h"
#include "report/reportResults.h"
#include "report/svgPlot.h"

#include <string>
#include <vector>

namespace zentrimo::report {

// The sample plot: 220 x 130, room below the box for the cycle labels. The
// panel around it is sized from it (reportStyle.cpp).
constexpr Canvas kSamplePlot = canvasWithMargins(220, 130, 4, 14);
// A group overlay: 260 x 150.
constexpr Canvas kGroupOverlay = canvasWithMargins(260, 150, 4, 16);

std::string samplePlot(const SampleView& sample);
std::string groupOverlay(const ReportResults& results, const GroupView& group);
std::string ctSpread(const ReportResults& results);
// The rows of one target, drawn in the order given.
std::string expressionPlot(const std::vector<const QuantRow*>& rows);

}  // namespace zentrimo::report

#endif
