// The HTML report of a finished run: one self-contained page (inline SVG and
// CSS, no script, nothing fetched) that shows every curve with its fit, so a
// failed well, a late riser or a drifting baseline is seen, not only read.
//
// The page holds, the overview first and always open:
//   - a summary: the run's word and exit status, input, settings, samples
//     analysed and failed (by outcome), the quality flags (how many samples
//     carry each, and its rule), warnings and errors;
//   - for an instrument export that names its wells, a plate map: each run's
//     grid coloured by CT and by efficiency, failed wells hatched, negative
//     controls ringed, each well linked to its sample's panel (a run without
//     a grid lists its reactions instead);
//   - the CT of every replicate group with its spread;
//   - when the run made relative quantities: how they are normalised and
//     scaled, and per target each sample's fold with its 95 % interval on a
//     log2 axis, and its table; when the run tested its conditions, per
//     target each condition against the control (log2 fold change, 95 %
//     interval, test, p and adjusted p);
//   - when the run had standards: per target its standard curve, CT against
//     log10 quantity, with the curve's efficiency beside the analysis's;
//   - when asked: the stability of the reference candidates, M of each and
//     the pairwise variations against their limit, and how many to use;
//   - per group of replicates its curves overlaid, then per sample a small
//     plot over the whole run with cycle and fluorescence axes: every reading
//     (those the fit left out grey, those of the exponential phase
//     highlighted), the fitted logistic, the noise level, the dynamic
//     threshold with CT marked, CP(SPE) and CP(SDM), and a log view of the
//     same beside it (switched by two radio buttons, CSS only); the title
//     gives name, efficiency in percent +- its standard error and CT; a
//     failed sample shows its outcome, what it means and what to try, a
//     flagged sample its flags;
//   - the replicate group and gene tables with their flags.
// Tables hold every number as the result table does, in the same text;
// titles, captions and charts round them for reading and keep the full value
// in a tooltip. A value the table writes as "Error!", and a standard error or
// CV% of a single value (which the table writes as 0), is shown as missing.
// Samples are grouped by gene in <details> elements, collapsed on large
// plates (only they and the overlays), so thousands of panels still open
// quickly; printing opens them all. Each sample panel carries data-sample (its
// 1-based number) and data-status (its outcome code).
//
// The writer, one job per file of report/:
//   reportResults   what the page reads of the analyzer, gathered in one place
//   reportSections  the summary, overview, relative expression, standard
//                   curve, reference stability, sample and table sections
//   plateMap        the plate map section and its style rules
//   reportPlots     the sample plot, the group overlay, the CT plot, the
//                   fold plot, the standard curve plot and the bar chart
//   svgPlot         scales and SVG marks safe against NaN and infinities
//   reportStyle     the style sheet, the colours, the palette and the key
//   htmlText        escaping of any text the page shows
#ifndef ZENTRIMO_REPORT_HTMLREPORT_H
#define ZENTRIMO_REPORT_HTMLREPORT_H

#include "output/finishedRun.h"

#include <cstddef>
#include <string>

namespace zentrimo {

// Plates with more samples than this open with every gene group collapsed.
constexpr std::size_t kCollapseAboveSamples = 200;
// Lists (warnings, errors, reactions left out) longer than this scroll inside
// a box of their own instead of pushing the rest of the page down.
constexpr std::size_t kScrollAboveItems = 20;

// The whole page of a finished run's results (with the curves, when the run
// kept them); runs no fit. Without kept curves the panels show the fitted
// logistic and the markers only.
// Of an instrument export each panel also shows its well and sample type, and
// negative controls without amplification are counted apart from the failed
// samples.
std::string htmlReport(const FinishedRun& run, const RunInfo& info);

}  // namespace zentrimo

#endif
