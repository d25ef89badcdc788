// The tables of the experiment around the quantities (quant/experiment.h),
// each tab-separated with a header line, numbers as the shortest text that
// reads back exactly, missing values empty, flags joined by ";":
//
//   standard curves   target, points, slope, slope_se, intercept,
//                     intercept_se, r2, efficiency, efficiency_se,
//                     method_efficiency, method_efficiency_se, quantity_min,
//                     quantity_max, unit, flags
//   tests             target, condition, control, n, n_control, log2_fold,
//                     log2_fold_low, log2_fold_high, test, statistic, df, p,
//                     p_adjusted, flags; the overall test of more than two
//                     conditions has condition "*"; a reference target's
//                     rows hold the n's alone, flagged reference (it is not
//                     tested)
//   stability         step, target, m_value, excluded (yes for the target
//                     removed at that step), then one row per pairwise
//                     variation with target V2/3, V3/4, ... and its value in
//                     m_value
#ifndef ZENTRIMO_OUTPUT_EXPERIMENTTABLES_H
#define ZENTRIMO_OUTPUT_EXPERIMENTTABLES_H

#include "quant/experiment.h"

#include <string>
#include <vector>

namespace zentrimo {

std::string standardCurveTable(const std::vector<StandardCurve>& curves);
std::string testTable(const ConditionTests& tests);
std::string stabilityTable(const ReferenceStability& stability);

// Where the command line does not name the control, how it was chosen and
// how to choose another, as the tests' line and the report say it.
constexpr const char* kFirstConditionNote = "first in the file; choose with --control";

// One line each for standard error, without "zentrimo: FILE: " and line end.
// The tests' line: "2 conditions against Adult (the control: first in the
// file; choose with --control): 3 tests, 2 with adjusted p below 0.05", the
// tests those of the targets of interest (references are not tested).
std::string standardCurveSummary(const std::vector<StandardCurve>& curves);
std::string testSummary(const ConditionTests& tests);
std::string stabilitySummary(const ReferenceStability& stability);

}  // namespace zentrimo

#endif
