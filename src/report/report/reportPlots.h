// The four drawings of the report, each one inline <svg> element:
//
//   samplePlot     one sample over its whole run: every reading (those the
//                  fit left out in grey, those of the exponential phase
//                  highlighted), the fitted logistic, the noise level, the
//                  dynamic threshold with CT marked, CP(SPE) and CP(SDM);
//                  round cycles below, round readings left. A second view
//                  draws the same on a log axis of the reading above the
//                  fitted baseline (Logistic_Y0), where the exponential phase
//                  is a straight line; readings at or below the baseline are
//                  not in it.
//   groupOverlay   all curves of one replicate group over their whole runs,
//                  each replicate in its own palette colour, CT of each a tick
//                  on the cycle axis; axes as in samplePlot.
//   ctSpread       one row per replicate group: each sample's CT a dot, the
//                  group's mean CT a bar and its standard error a whisker on
//                  each side; round cycle numbers as grid.
//   expressionPlot one row per sample of a target: its fold a dot and the 95 %
//                  interval a bar on a log2 axis labelled in fold (1/2, 1, 2,
//                  ...) with a line at fold 1; the sample's name (the
//                  calibrator's in bold) left of the plot, its notes
//                  (calibrator, no value, flags) right of it.
//   standardCurvePlot  one target's standard curve: CT (y) against log10
//                  quantity (x), each standard's mean CT a dot at its known
//                  quantity, the fitted line over the standards' range, each
//                  unknown's mean CT an open circle at the quantity read from
//                  the curve (so on the line); decades labelled in quantity
//                  (1, 10, 100, ...), round CTs as grid.
//   barChart       one row per label: its value a bar from 0, written beside
//                  it (a value that is not a number says so, without bar); a
//                  marked row in another colour; a dashed line at a limit
//                  when one is given, labelled above the plot.
//
// Without kept curves a sample is drawn from its values alone (the fitted
// logistic and the markers) over the cycles those values point at.
#ifndef ZENTRIMO_REPORT_REPORTPLOTS_H
#define ZENTRIMO_REPORT_REPORTPLOTS_H

#include "quant/relativeQuantity.h"
#include "quant/standardCurve.h"
#include "report/reportResults.h"
#include "report/svgPlot.h"

#include <cmath>
#include <string>
#include <vector>

namespace zentrimo::report {

// The sample plot: 220 x 150, room left of the box for the fluorescence
// labels, above it for their name and below it for the cycle labels. The
// panel around it is sized from it (reportStyle.cpp).
constexpr Canvas kSamplePlot{220, 150, 32, 14, 216, 134};
// A group overlay: 260 x 170, its axes as a sample plot's.
constexpr Canvas kGroupOverlay{260, 170, 32, 14, 256, 154};

// The sample plot holds two views in <g class="lin"> and <g class="log">, the
// log one only for a sample with a fitted logistic; the page shows one.
std::string samplePlot(const SampleView& sample);
// The two radio buttons that switch a sample's plot between its views, to
// stand before the plot (the style sheet shows the view whose button is
// checked: the first the linear one, checked at first, the second the log
// one), named after the sample's number so each panel has its own; empty for
// a plot without log view.
std::string samplePlotSwitch(const SampleView& sample);
std::string groupOverlay(const ReportResults& results, const GroupView& group);
std::string ctSpread(const ReportResults& results);
// The rows of one target, drawn in the order given.
std::string expressionPlot(const std::vector<const QuantRow*>& rows);

// A standard curve: 380 x 240, room left of the box for the CT labels and
// below it for the quantity labels.
constexpr Canvas kStandardCurvePlot{380, 240, 40, 8, 370, 210};
// `rows` are the target's rows of the quantification: its standards by their
// standardQuantity, its unknowns by their quantity.
std::string standardCurvePlot(const StandardCurve& curve, const std::vector<const QuantRow*>& rows);

struct Bar {
    std::string label;
    double value = std::nan("");
    bool marked = false;
};
// `limit` NaN: no line; `axis` names the values below the plot.
std::string barChart(const std::vector<Bar>& bars, double limit, const std::string& axis);

}  // namespace zentrimo::report

#endif
