// How the report looks: its style sheet, the colours of the plot marks, the
// palette of the replicates in a group overlay and the key that names the
// marks. All come from one colour table (reportStyle.cpp), so a mark, its
// entry in the key and its class in the style sheet cannot drift apart.
//
// CSS classes of the plot marks, as the drawings use them:
//   pts readings of the fit, out readings the fit left out, exp readings of
//   the exponential phase, lin / log the linear and log view of a sample plot
//   (the panel's second radio button, checked, shows the log one), fit the
//   fitted logistic, noise the noise level, thr the dynamic threshold, ct CT (line
//   and dot), spe CP(SPE), sdm CP(SDM), box the plot box, grid grid lines,
//   rep a replicate's curve and tick its CT in a group overlay (each with
//   its palette class c0, c1, ...), ctdot a sample's CT and mean / se a
//   group's mean CT and its standard error in the CT plot; fold a sample's
//   fold, ci its 95 % interval and unity the line at fold 1 in the fold plot;
//   stdpt a standard's mean CT and unk an unknown's in the standard curve
//   plot (whose line is fit); bar a bar (marked: the one the text speaks
//   for), zero the line at 0 and limit the dashed limit in a bar chart;
//   text: ax axis labels (end / mid anchored at their end / middle), lbl a
//   group or sample name (cal: the calibrator's), note a row's notes in the
//   fold plot.
#ifndef ZENTRIMO_REPORT_REPORTSTYLE_H
#define ZENTRIMO_REPORT_REPORTSTYLE_H

#include <cstddef>
#include <string>

namespace zentrimo::report {

// The whole style sheet, the text of the page's <style> element.
const std::string& reportCss();

// The palette class of replicate `index` (0-based) of a group: "c0", "c1",
// ..., starting over when the palette is used up.
std::string replicateColourClass(std::size_t index);

// The key of the sample plots: <p class="key"> with one short line in the
// colour and dash of each mark and its name, after a drawing of no size that
// holds the markers the readings are drawn with (dot-pts, dot-exp, dot-out):
// a page with sample plots shows the key once before them.
std::string markKey();

}  // namespace zentrimo::report

#endif
