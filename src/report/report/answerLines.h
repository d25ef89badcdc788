// The answer of a run that tests its conditions, in the words a biologist
// reads, one line per target of interest and condition against the control:
//
//   ANF: Embryo 0.095x Adult (0.060-0.15), adjusted p 0.0003, n 5 vs 9
//
// the fold change 2^(mean log2 value of the condition - that of the control),
// its 95 % interval from the test's interval of that difference, the p-value
// adjusted over the tests of the targets of interest, and the samples with a
// value in the condition and in the control. Standard error shows these lines
// after the tests' summary, and the report at its top, in the same words.
//
// Numbers: folds and the ends of their interval with two significant digits
// (foldText()), p with one below 0.01 and two from it (answerPValueText());
// the interval's ends are joined by "-", or by " to " where an end is written
// in scientific form ("3.0e-07 to 1.2e-05"). A number that does not exist is
// never written; the line says so in words:
//
//   fold       "Embryo vs Adult: no fold (Embryo has no sample with a value)"
//   interval   "(no interval)", "(no interval with a rank test)"
//   p          "no p: fewer than 2 samples in the condition or the control",
//              the test's own reason, e.g. "no p: every value is the same: no
//              spread, so no t"
//
// and a fold of values not normalised by reference targets ends in ", not
// normalised". The reference targets are not tested; one line lists them
// with their stability (M) where the run measured it.
#ifndef ZENTRIMO_REPORT_ANSWERLINES_H
#define ZENTRIMO_REPORT_ANSWERLINES_H

#include "quant/experiment.h"

#include <string>
#include <vector>

namespace zentrimo::report {

// The line of one row of the tests (a condition against the control); the
// target first.
std::string answerLine(const TestRow& row);

// The lines of every target of interest and condition against the control,
// in the order of the table of tests; none when the run tested nothing.
std::vector<std::string> answerLines(const ConditionTests& tests);

// The references that were not tested, for the line after the answers:
// "references, not tested: ZNF80 (M 0.416), GPR15 (M 0.377)" with the M of
// each with every candidate of the stability in the set, where --genorm
// measured it (three decimals, as the report gives M); without --genorm
// "references, not tested: ZNF80, GPR15 (--genorm gives their stability)",
// and "(not among the stability candidates)" or "(no stability measured)"
// where --genorm did not measure them. Empty when nothing was tested or
// nothing normalised.
std::string referencesLine(const Quantification& quantification, const ConditionTests& tests,
                           const ReferenceStability* stability);

}  // namespace zentrimo::report

#endif
