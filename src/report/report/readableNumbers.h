// Numbers as people read them on the page: an efficiency as a percentage with
// one decimal, its standard error with two significant digits in percentage
// points, a CT with two decimals. The result table keeps its full precision;
// the page shows these where a person reads a number at a glance (panel
// titles, group captions, the CT chart) and keeps the full value beside them
// in a tooltip. Every writer here is the one place its form is decided.
//
// A value that is not a finite number is missing: an en dash, never "nan",
// "inf" or a 0 that looks like a measurement. Written without the locale, as
// every number of the program is.
#ifndef ZENTRIMO_REPORT_READABLENUMBERS_H
#define ZENTRIMO_REPORT_READABLENUMBERS_H

#include <string>

namespace zentrimo::report {

// The en dash of a missing value.
extern const char* const kMissingValue;

// `value` rounded to `decimals` decimals (0 to 9), zeros kept: 21.0137 with
// 2 is "21.01", 85 with 1 is "85.0"; no "-0.0".
std::string fixedDecimals(double value, int decimals);

// `value` rounded to `digits` significant digits (1 to 9), zeros kept:
// 7.36 with 2 is "7.4", 0.049 is "0.049", 0.05 is "0.050", 126 is "130".
std::string significantDigits(double value, int digits);

// An efficiency (0.850774) as "85.1 %".
std::string efficiencyPercent(double efficiency);
// The standard error of an efficiency (0.00736062) in percentage points with
// two significant digits: "0.74".
std::string efficiencyStderrPoints(double stderrEfficiency);
// A cycle value (CT, a CT mean or its standard error): "21.01".
std::string cycleText(double cycle);

// A fold, an end of its interval or a quantity of a standard curve: three
// significant digits, plain from 0.0001 up to a million (0.00104 is
// "0.00104", 1234.5 is "1230"), and beyond in scientific form with three
// significant digits as the tables write such numbers ("1.23e+06",
// "5.00e-07"), so a column of folds never hides a tiny one behind "0.000".
std::string quantityText(double quantity);

// A fold of the answer lines (answerLines.h) and an end of its interval:
// two significant digits, which is what a fold between biological samples
// can tell, plain from 0.0001 up to a million ("0.095", "0.060", "12",
// "150"), and beyond in scientific form ("1.2e+06", "3.0e-07").
std::string foldText(double fold);

// The smallest p written as a number; below it "< 0.0001".
constexpr double kSmallestShownP = 1e-4;
// A p-value with two significant digits ("0.012", "0.31", "1.0"), one below
// kSmallestShownP as "< 0.0001": more digits say nothing a test can tell.
std::string pValueText(double p);

// A p-value of the answer lines: one significant digit below
// kTwoDigitsFromP ("0.0003", "0.004"), two from it ("0.012", "0.046",
// "0.31"), so that a p of 0.046 does not read as 0.05; below
// kSmallestShownP "< 0.0001".
constexpr double kTwoDigitsFromP = 0.01;
std::string answerPValueText(double p);

}  // namespace zentrimo::report

#endif
