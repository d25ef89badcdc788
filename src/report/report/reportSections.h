// The sections of the report page, in page order; each appends its HTML,
// headed by an <h2> whose id the page's table of contents links to.
//
//   appendAnswer     #answer    when the run tested its conditions: the
//                               control (and how it was chosen), one line per
//                               target of interest and condition against it
//                               (report/answerLines.h), and the references,
//                               which are not tested; first on the page
//   appendSummary    #summary   the run's word, exit status and counts
//                               (#run-status), input, result, the analysis
//                               status code with its meaning,
//                               samples analysed and failed (by outcome), the
//                               settings, the quality flags (samples per flag,
//                               each rule), the warnings and errors
//   appendOverview   #overview  the CT plot of all replicate groups
//   appendRelativeExpression
//                    #expression  how the values are normalised and scaled
//                               (prominently when not normalised), the
//                               reactions left out and why, the row flags
//                               (rows per flag, each rule), then per target
//                               a <details> (data-target: its 1-based number;
//                               a reference target says so) with its fold
//                               plot and its table of rows, and, when the
//                               run tested its conditions, the table of its
//                               tests (each condition against the control,
//                               then "all conditions")
//   appendStandardCurves
//                    #standard-curves  the rule of each curve flag (curves
//                               per flag), then per target a <details>
//                               (data-curve: its 1-based number) with its
//                               efficiencies, R², slope and intercept, its
//                               plot and flags, or why it has no curve, and
//                               the standards left out of it
//   appendReferenceStability
//                    #reference-stability  how many references to use and
//                               why, the ranking, M of each candidate with
//                               every candidate in the set (the most stable
//                               first), the pairwise variations against
//                               their limit, and M at each step
//   appendSamples    #samples   one overlay of curves per group of two or
//                               more replicates (data-group: its 1-based
//                               number), the key, then per gene a <details>
//                               of sample panels (id sample-N, data-sample:
//                               1-based number N, data-status: outcome code,
//                               data-flags: its flags); a failed panel names
//                               its outcome and what it means, its messages
//                               as tooltip; a flagged panel lists its flags
//   appendTables     #tables    the replicate group and gene tables, each
//                               record with its flags
//
// Numbers are written as the result table writes them; a value it writes as
// "Error!", and a standard error or CV% of a single value (0 in the table),
// is an en dash. `large` starts the sample panels and overlays collapsed. The
// numbers of the quantification sections (relative expression and its
// tests, standard curves, reference stability), which the result table does
// not hold, are rounded for reading (report/readableNumbers.h): CTs in
// cycles with two decimals, efficiencies in percent ± percentage points,
// log2 values with two decimals and their standard errors with two
// significant digits, folds and quantities with three significant digits,
// p with two, M with three decimals; each keeps the
// value as the quantification table writes it in its tooltip, and a missing
// one is an en dash.
#ifndef ZENTRIMO_REPORT_REPORTSECTIONS_H
#define ZENTRIMO_REPORT_REPORTSECTIONS_H

#include "report/htmlReport.h"
#include "report/reportResults.h"

#include <string>

namespace zentrimo::report {

void appendAnswer(std::string& out, const QuantRun& run);
void appendSummary(std::string& out, const ReportResults& results, const RunInfo& info);
void appendOverview(std::string& out, const ReportResults& results);
// `tests` null: the run made none.
void appendRelativeExpression(std::string& out, const Quantification& quantification,
                              const ConditionTests* tests = nullptr);
void appendStandardCurves(std::string& out, const QuantRun& run);
void appendReferenceStability(std::string& out, const ReferenceStability& stability);
void appendSamples(std::string& out, const ReportResults& results, bool large);
void appendTables(std::string& out, const ReportResults& results);

}  // namespace zentrimo::report

#endif
