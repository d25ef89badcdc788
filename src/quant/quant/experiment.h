// The experiment around the relative quantities: what a study asks of a run
// besides each sample's value.
//
//   standard curves   per target, from its standards (sample type std with a
//                     quantity): CT against log10 quantity, the curve's
//                     efficiency beside the analysis's own (the target's
//                     mean efficiency by gene), and each unknown's absolute
//                     quantity read from it
//   tests             per target, the samples of each condition are its
//                     biological replicates and their log2 NRQ (log2 RQ when
//                     nothing normalises) the values: every condition against
//                     the control (Welch's t-test, or Mann-Whitney's U), and
//                     with more than two conditions one overall test (Welch's
//                     ANOVA, or Kruskal-Wallis); p adjusted by
//                     Benjamini-Hochberg over the targets of interest. A
//                     reference target is not tested: it normalises the
//                     others (with one reference its values are all 0, with
//                     several they mirror each other), so its rows say so
//                     and take no part in the adjustment
//   stability         of reference candidates: M by stepwise exclusion, the
//                     pairwise variations V n/n+1 and the number of
//                     references to use
#ifndef ZENTRIMO_QUANT_EXPERIMENT_H
#define ZENTRIMO_QUANT_EXPERIMENT_H

#include "quant/referenceStability.h"
#include "quant/relativeQuantity.h"
#include "quant/standardCurve.h"

#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zentrimo {

// The standard curve of every target that has standards (reactions of type
// std with a quantity that are not excluded), in order of first appearance;
// `methodEfficiencies` is a quantification by gene of the same reactions,
// whose rows give each target's own efficiency. Standards whose quantity is
// not positive count as left out of their curve.
std::vector<StandardCurve> standardCurves(const std::vector<QuantReaction>& reactions,
                                          const Quantification& methodEfficiencies);

// Gives every row of a target with a usable curve that is not a standard
// its absolute quantity, and flags one outside the curve's range.
void addAbsoluteQuantities(Quantification& quantification, const std::vector<StandardCurve>& curves);

// Flags of a row of the table of tests.
enum class TestFlag {
    singleSample,   // the condition (or the control) has fewer than 2 samples with a value: no test
    notNormalised,  // the values are log2 RQ: no reference targets normalise them
    reference,      // a reference target: it normalises the others and is not tested
};
const char* testFlagName(TestFlag flag);  // "single-sample", "not-normalised", "reference"

struct TestRow {
    std::string target;
    std::string condition;  // "*" for the overall test of more than two conditions
    std::string control;
    std::size_t n = 0;         // samples of the condition with a value (all conditions' for "*")
    std::size_t nControl = 0;  // of the control (0 for "*")
    double log2Fold = std::nan(""), log2FoldLow = std::nan(""), log2FoldHigh = std::nan("");
    std::string test;  // the method, e.g. "Welch t-test"; "" when no test ran
    double statistic = std::nan(""), df = std::nan(""), p = std::nan(""), pAdjusted = std::nan("");
    std::vector<TestFlag> flags;
    std::string reason;  // why p is missing
};

struct ConditionTests {
    std::vector<std::string> conditions;  // in order of first appearance
    std::string control;
    bool controlGiven = false;  // the control was named; otherwise it is the first condition
    std::vector<TestRow> rows;  // by target; per target the comparisons, then the overall test
    // A control that is not a condition of the run; one line without
    // "zentrimo: ". When set, rows is empty.
    std::string problem;
};

// The tests between the conditions of the quantification's rows (rows
// without a condition take no part); no rows when fewer than two conditions
// exist. `control` names the condition the others are tested against (the
// first when not given). Every target has its rows; those of a reference
// target (of a normalised quantification) are flagged `reference` and hold
// the n's alone, with no fold, test or p, and the adjusted p counts the
// tests of the targets of interest only.
ConditionTests conditionTests(const Quantification& quantification, const std::optional<std::string>& control,
                              bool nonparametric);

// The values one property of the samples' annotations takes (an export's
// "Biological Replicate": "Adult", "Embryo"), each in order of first
// appearance; what --condition chooses from.
struct AnnotationValues {
    std::string property;
    std::vector<std::string> values;
};

// The annotations of samples, gathered one sample at a time. What was seen
// is looked up, not searched, so a run of many samples with many distinct
// values takes time in proportion to them.
class AnnotationList {
public:
    // One sample's annotations (property, value), in its order.
    void add(const std::vector<std::pair<std::string, std::string>>& sample);
    const std::vector<AnnotationValues>& properties() const { return list_; }

private:
    std::vector<AnnotationValues> list_;
    std::map<std::string, std::size_t> index_;            // property -> its place in list_
    std::set<std::pair<std::size_t, std::string>> seen_;  // (place, value)
};

// The annotations for a line: "Biological Replicate (Adult, Embryo), Tissue
// (heart, liver, lung, brain, skin, gut and 3 more)": at most
// kShownAnnotationValues values of a property and kShownAnnotations
// properties ("and 2 more annotations"); an empty value as '', control
// characters as "?". `quotedProperties` puts each property in single quotes,
// as the refusals quote what can be typed.
constexpr std::size_t kShownAnnotationValues = 6;
constexpr std::size_t kShownAnnotations = 8;
std::string annotationsText(const std::vector<AnnotationValues>& annotations, bool quotedProperties = false);

// The refusal of a --condition property that no sample has, as a reference
// the run lacks is refused: "condition 'Tissue' is not an annotation of this
// run's samples; their annotations are 'Biological Replicate' (Adult,
// Embryo)", or "...; its samples have no annotations". "" when some sample
// has the property, or none is named.
std::string conditionProblem(const std::string& property, const std::vector<AnnotationValues>& annotations);

// The stability of reference candidates from the quantification's log2 RQ,
// over the samples that have a value of every candidate. `candidates` empty:
// the reference targets, or when fewer than 3, every target that every
// sample has.
ReferenceStability candidateStability(const Quantification& quantification, const std::vector<std::string>& candidates);

// Everything the quantification of one run made.
struct QuantRun {
    Quantification quantification;
    std::vector<StandardCurve> curves;
    ConditionTests tests;
    std::optional<ReferenceStability> stability;  // when asked for
    // The first setting the run's reactions cannot satisfy (see
    // Quantification::problem, ConditionTests::problem and
    // ReferenceStability::problem); "" when none.
    std::string problem;
};

}  // namespace zentrimo

#endif
