// The names and rules of the quantification's row flags and the names of the
// efficiency sources, as the outputs write them. Kept apart from the
// quantification itself so the report can show them while quantify() grows.
#include "quant/relativeQuantity.h"

namespace zentrimo {

// Maps each flag to the hyphenated name the outputs write; the names are string literals, so the
// pointer stays valid for the whole program.
const char* quantFlagName(QuantFlag flag) {
    switch (flag) {
        case QuantFlag::singleReplicate: return "single-replicate";
        case QuantFlag::notNormalised: return "not-normalised";
        case QuantFlag::referenceMissing: return "reference-missing";
        case QuantFlag::calibratorMissing: return "calibrator-missing";
        case QuantFlag::replicateSpread: return "replicate-spread";
        case QuantFlag::efficiencyOutOfRange: return "efficiency-out-of-range";
        case QuantFlag::efficiencySeFromReplicates: return "efficiency-se-from-replicates";
    }
    // Reached for a value no case names; it returns an empty text rather than a null pointer, so
    // callers can print the result directly.
    return "";
}

// Gives the one-sentence rule the report shows beside a flag's name, again as a literal with no
// lifetime to manage.
const char* quantFlagRule(QuantFlag flag) {
    switch (flag) {
        case QuantFlag::singleReplicate:
            return "One replicate counts (n = 1): the row has no CT standard error, nor an efficiency standard error "
                   "of its replicates.";
        case QuantFlag::notNormalised:
            return "No reference targets were given: the values are not normalised.";
        case QuantFlag::referenceMissing:
            return "A reference target has no value for this sample, so the row has no normalised value.";
        case QuantFlag::calibratorMissing:
            return "The calibrator has no value for this target, so the row has no scaled value.";
        case QuantFlag::replicateSpread:
            // The 0.5 cycle here and the 0.8 .. 1.1 below are written into the text, so changing
            // the quantification's thresholds does not change these sentences.
            return "The standard deviation of the replicates' CT is above 0.5 cycle.";
        case QuantFlag::efficiencyOutOfRange:
            return "The efficiency is outside 0.8 .. 1.1.";
        case QuantFlag::efficiencySeFromReplicates:
            return "The target has one sample group: its efficiency standard error is that group's.";
    }
    return "";
}

// Names where a row's efficiency came from: the gene's mean, the sample's own replicates or a
// given number.
const char* efficiencySourceName(EfficiencySource source) {
    switch (source) {
        case EfficiencySource::gene: return "gene";
        case EfficiencySource::sample: return "sample";
        case EfficiencySource::given: return "given";
    }
    return "";
}

}  // namespace zentrimo
