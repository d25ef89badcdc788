// The names and rules of the row flags and the names of the efficiency
// sources, as every output writes them: one table, kept apart from the
// arithmetic, with each rule's numbers from the constants the flags judge by.
#include "quant/relativeQuantity.h"

#include "base/enumText.h"
#include "base/numberText.h"
#include "quant/quantDetail.h"

#include <array>
#include <string>

namespace zentrimo {

using quantDetail::kHighestEfficiency;
using quantDetail::kLowestEfficiency;
using quantDetail::kSpreadCycles;

namespace {

// Every row flag with its name and its rule, the numbers in the rule from
// the rule's own constants.
const std::array<EnumText<QuantFlag>, 12>& quantFlagTexts() {
    static const std::array<EnumText<QuantFlag>, 12> texts = {{
        {QuantFlag::singleReplicate, "single-replicate",
         "one replicate counts: its CT has no standard error, which the propagated errors then lack"},
        {QuantFlag::notNormalised, "not-normalised",
         "no reference targets: the values are relative quantities, not normalised"},
        {QuantFlag::referenceMissing, "reference-missing",
         "a reference target has no value in this sample, so it has no normalised value"},
        {QuantFlag::calibratorMissing, "calibrator-missing",
         "the calibrator has no value of this target, so none of the target's values is scaled"},
        {QuantFlag::replicateSpread, "replicate-spread",
         "the replicates' CT standard deviation is above " + shortestNumber(kSpreadCycles) + " cycle"},
        {QuantFlag::efficiencyOutOfRange, "efficiency-out-of-range",
         "the efficiency used lies outside " + shortestNumber(kLowestEfficiency) + " to " +
             shortestNumber(kHighestEfficiency)},
        {QuantFlag::efficiencySeFromReplicates, "efficiency-se-from-replicates",
         "the target has one sample group: its efficiency's standard error is that of the group's replicates"},
        {QuantFlag::noStandardCurve, "no-standard-curve",
         "the efficiency was to come from the target's standard curve, which it lacks: it is the gene's"},
        {QuantFlag::outsideCurveRange, "outside-curve-range",
         "the absolute quantity lies outside the quantities of the target's standards"},
        {QuantFlag::notCalibrated, "not-calibrated",
         "a plate of this value has no inter-run calibrator of its target: it was not calibrated"},
        {QuantFlag::platesNotLinked, "plates-not-linked",
         "the target's plates share no sample and no calibrator: each was quantified on its own"},
        {QuantFlag::platesPooled, "plates-pooled",
         "replicates of several plates are pooled in this value without inter-run calibration: the plates' "
         "differences are not corrected"},
    }};
    return texts;
}

}  // namespace

const char* quantFlagName(QuantFlag flag) { return entryOf(quantFlagTexts(), flag).name; }

const char* quantFlagRule(QuantFlag flag) { return entryOf(quantFlagTexts(), flag).text.c_str(); }

const char* efficiencySourceName(EfficiencySource source) {
    switch (source) {
        case EfficiencySource::gene: return "gene";
        case EfficiencySource::sample: return "sample";
        case EfficiencySource::given: return "given";
        case EfficiencySource::standardCurve: return "standard-curve";
    }
    return "";
}

}  // namespace zentrimo
