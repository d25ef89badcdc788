// Relative quantification: from each analysed reaction's CT and efficiency to
// how much a target's expression differs between biological samples, on a
// log2 scale, with standard errors propagated through every step.
//
// For target g and sample s, over the reactions that count (analysed, not a
// negative control, not excluded):
//   1. the replicates' mean CT and its standard error SD/sqrt(n);
//   2. the efficiency E of the target (see EfficiencyChoice) and a = 1 + E;
//   3. log2 RQ(s,g) = (C_g - CT(s,g)) * log2(a), C_g the mean over the
//      target's samples of their mean CT, with the error of CT, of C_g and
//      of E propagated;
//   4. log2 NRQ(s,g) = log2 RQ(s,g) - log2 NF(s), NF(s) the mean log2 RQ of
//      the sample's reference targets; a reference's own log2 RQ is one of
//      the r terms of its factor, so its error enters once, with weight
//      (1 - 1/r): SE^2 = (1 - 1/r)^2 SE(g)^2 + the other references' SE^2 /
//      r^2, and a single reference normalised by itself is exact (SE 0);
//   5. the scaled value: log2 NRQ against the calibrator sample, or against
//      the mean over the target's samples without one.
// Without reference targets step 4 is skipped: the values are not
// normalised, and each row says so.
//
// A statistic of a single value is not a number: the row shows it as
// missing (NaN) and flags it, and the propagation counts its term as 0.
//
// Several plates. Reactions may come from several plates (QuantReaction::
// plate). Without inter-run calibrators, a target's plates that share a
// sample are pooled as one run (a row whose replicates come from several
// plates flagged platesPooled: nothing corrects the plates' differences),
// and plates that share none with the others are quantified on their own
// (C_g their own; flagged platesNotLinked). With
// inter-run calibrators (samples measured on every plate), log2 RQ is
// computed per plate; per plate p and target g the calibration factor
//   CF(p,g) = mean over the calibrators s on p of (log2 RQ(s,g,p) - the mean
//             of log2 RQ(s,g,.) over the plates that have it),
// with SE(CF) = sqrt(sum of their squared SEs) / their number, is subtracted
// from every log2 RQ of that plate and target (its SE added in quadrature);
// a plate without a calibrator of the target stays as it is (flagged
// notCalibrated). The values of one sample and target from several plates
// then become one row: the mean of their log2 RQ, with SE sqrt(sum SE^2) / k,
// and the replicates of every plate pooled for n, the mean CT and its SE
// (which then hold the plates' shifts: they describe, they do not enter the
// quantities); replicate-spread is judged on each plate.
#ifndef ZENTRIMO_QUANT_RELATIVEQUANTITY_H
#define ZENTRIMO_QUANT_RELATIVEQUANTITY_H

#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zentrimo {

// One reaction (one sample of the run) as the quantification sees it.
struct QuantReaction {
    std::string name;   // the sample's name in the run (for the list of left-out reactions)
    std::string well;   // its well in an instrument export; "" for a plate table
    std::string plate;  // the input it was measured on, when several are quantified together
    std::string target;
    std::string sample;              // the biological sample
    std::string condition;           // "" when none is known
    std::string type;                // sample type (unkn, std, ntc, ...); "" when not known
    std::optional<double> quantity;  // of a standard, from the export or the design
    std::string unit;                // of the quantity ("" when not known)
    bool excluded = false;           // by the design
    bool analysed = false;           // the analysis gave it a CT and an efficiency
    double ct = std::nan("");
    double efficiency = std::nan("");  // a fraction: 0.9 is 90 %
};

enum class EfficiencySource {
    gene,           // the mean efficiency of the target's sample groups
    sample,         // the mean efficiency of the row's own replicates
    given,          // a number on the command line
    standardCurve,  // the target's standard curve
};

// Which efficiency each target gets.
struct EfficiencyChoice {
    EfficiencySource mode = EfficiencySource::gene;  // gene, sample or standardCurve
    std::optional<double> all;                       // one number for every target (SE 0)
    std::map<std::string, double> perTarget;         // a number for these targets; the others by `mode`
    // With mode standardCurve: the efficiency and its SE of each target that
    // has a curve; the others are taken by gene and flagged.
    std::map<std::string, std::pair<double, double>> fromCurves;
};

struct QuantSettings {
    EfficiencyChoice efficiency;
    std::vector<std::string> references;  // reference targets; none: not normalised
    std::optional<std::string> calibrator;
    // Samples measured on every plate of reactions from several plates: see
    // "Several plates" above.
    std::vector<std::string> interRunCalibrators;
};

// Row flags, each once, in this order.
enum class QuantFlag {
    singleReplicate,             // n = 1: no CT SE (nor efficiency SE of the row's replicates)
    notNormalised,               // no reference targets
    referenceMissing,            // a reference target has no value for this sample: no NRQ
    calibratorMissing,           // the calibrator has no value for this target: no scaled value
    replicateSpread,             // the replicates' CT SD is above 0.5 cycle
    efficiencyOutOfRange,        // E outside 0.8 .. 1.1
    efficiencySeFromReplicates,  // the target has one sample group: its SE is that group's
    noStandardCurve,             // standard-curve efficiency asked, the target has no curve: by gene
    outsideCurveRange,           // the absolute quantity lies outside the standards' range
    notCalibrated,               // several plates: a plate of this value has no inter-run calibrator of its target
    platesNotLinked,             // several plates without calibrators: the target's plates share no sample
    platesPooled,                // several plates without calibrators: the row pools replicates of several plates
};
// Every row flag, in the order outputs list them.
constexpr std::array<QuantFlag, 12> kQuantFlags = {
    // clang-format off
        QuantFlag::singleReplicate,   QuantFlag::notNormalised,      QuantFlag::referenceMissing,
        QuantFlag::calibratorMissing, QuantFlag::replicateSpread,    QuantFlag::efficiencyOutOfRange,
        QuantFlag::efficiencySeFromReplicates, QuantFlag::noStandardCurve, QuantFlag::outsideCurveRange,
        QuantFlag::notCalibrated,     QuantFlag::platesNotLinked,    QuantFlag::platesPooled,
};
// clang-format on
const char* quantFlagName(QuantFlag flag);  // "single-replicate", ...
const char* quantFlagRule(QuantFlag flag);  // one sentence, for legends

struct QuantRow {
    std::string target;
    std::string sample;
    std::string condition;
    std::string type;   // the sample type of its first reaction ("" when not known)
    std::size_t n = 0;  // replicates that count
    double ctMean = std::nan("");
    double ctSe = std::nan("");  // NaN for n = 1
    double efficiency = std::nan("");
    double efficiencySe = std::nan("");  // NaN where a single value gave it
    EfficiencySource efficiencySource = EfficiencySource::gene;
    double log2Rq = std::nan(""), log2RqSe = std::nan("");
    double log2Nrq = std::nan(""), log2NrqSe = std::nan("");      // NaN: not normalised or a reference missing
    double log2Value = std::nan(""), log2ValueSe = std::nan("");  // NaN: no NRQ, or no calibrator value
    double fold = std::nan(""), foldLow = std::nan(""), foldHigh = std::nan("");  // 2^value and its 95 % interval
    // The absolute quantity of an unknown read from its target's standard
    // curve, in the standards' unit, with its 95 % prediction interval; NaN
    // without a curve, for a standard, or where the curve gives none.
    double quantity = std::nan(""), quantityLow = std::nan(""), quantityHigh = std::nan("");
    // Of a standard (type std): the known quantity its replicates share, the
    // dilution its mean CT stands for on the curve; NaN for any other row, a
    // standard without a quantity, or replicates that give different ones.
    double standardQuantity = std::nan("");
    bool reference = false;   // the target is a reference
    bool calibrator = false;  // the sample is the calibrator
    std::vector<QuantFlag> flags;
};

// A reaction that took no part, and why: "negative control", "not analysed",
// "excluded by the design"; or a sample without a normalised value (one
// entry per sample, named by the sample): "no value of reference 'R': not
// normalised".
struct LeftOut {
    std::string name;
    std::string reason;
};

struct Quantification {
    // By target in order of first appearance; a target's rows in the order
    // its samples first appear.
    std::vector<QuantRow> rows;
    std::vector<std::string> targets;  // in order of first appearance
    std::vector<std::string> samples;  // in order of first appearance
    std::vector<std::string> references;
    std::string calibrator;   // "" without one
    bool normalised = false;  // reference targets were used
    std::vector<LeftOut> leftOut;
    // Settings that cannot be applied to these reactions: a reference or a
    // target of --efficiency that is not a target of the run, a calibrator
    // that is not a sample, a reference that is the only target. One line
    // without "zentrimo: "; when set, `rows` is empty.
    std::string problem;
};

Quantification quantify(const std::vector<QuantReaction>& reactions, const QuantSettings& settings);

// The efficiency source as outputs write it: "gene", "sample", "given",
// "standard-curve".
const char* efficiencySourceName(EfficiencySource source);

}  // namespace zentrimo

#endif
