// A finished run's results as every output shows them: per sample its name,
// replicate group, gene, result row, which values are missing (where the result
// table writes "Error!"), which statistics stand on a single value (the table
// writes them as 0; the other outputs show them as missing), the cycles of
// its exponential phase, outcome, quality flags, messages, plate position and
// kept curve; the replicate groups and genes the table writes, with their
// flags; the run's status, settings, warnings and errors. The tidy and JSON
// writers and the HTML report read this one view, so that they agree with
// each other and with the table.
//
// The view points into the finished run that holds it (see finishedRun.h).
#ifndef ZENTRIMO_OUTPUT_RESULTVIEW_H
#define ZENTRIMO_OUTPUT_RESULTVIEW_H

#include "analysis/analysisSettings.h"
#include "analysis/plateResults.h"
#include "analysis/resultLayout.h"
#include "input/sampleOrigin.h"
#include "output/qualityFlags.h"
#include "quant/experiment.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace zentrimo {

struct SampleView {
    std::size_t number = 0;  // 1-based, as in "Sample#3:..."
    std::string name;
    std::string group;  // replicate group, by the naming rule
    std::string gene;
    const std::vector<double>* row = nullptr;  // the 19 values
    std::array<bool, kSampleValues> missing{};
    int status = 0;                        // kAnalysed, kNoExponentialWindow, kNoExponentialPhase or kLogisticFitFailed
    std::string message;                   // the sample's messages without line ends, joined by "; "
    const SampleOrigin* origin = nullptr;  // from an instrument export, else null
    const SampleCurve* curve = nullptr;    // when the run kept curves, else null

    // Standard errors of the row computed from a single value: with one
    // accepted window, kWeightedPValueStderr and kEfficiencyStderr.
    std::array<bool, kSampleValues> single{};
    // The cycle values of the exponential phase's first and last reading
    // (the readings at the row's 1-based positions kLowerCycle and
    // kUpperCycle); NaN where the sample has no phase or the run recorded no
    // cycles.
    double phaseFirstCycle = std::nan("");
    double phaseLastCycle = std::nan("");
    QualityFlags flags;
    // Of an amplified negative control: its CT minus the lowest CT of an
    // unknown of the same target; NaN otherwise or without such an unknown.
    double ntcCtGap = std::nan("");

    // Whether the outputs show value v as missing: the table writes "Error!"
    // there, or it is a statistic of a single value.
    bool absent(std::size_t v) const { return missing[v] || single[v]; }
    // The value at position v, or NaN where it is absent.
    double value(std::size_t v) const;
    // A negative control (see isNegativeControl()) of an export whose curve
    // did not amplify (it has no CT): the outcome it should have, not a
    // failure. One with a CT is flagged negative-control-amplified.
    bool controlWithoutAmplification() const;
};

// A replicate group or a gene as the table writes it, with how many values
// each part stands on: for a group its samples with an efficiency and with a
// CT, for a gene its groups with each.
template <std::size_t N>
struct RecordView {
    std::string name;
    const std::vector<double>* values = nullptr;
    std::array<bool, N> missing{};
    std::array<bool, N> single{};  // a SE or CV of a single value (the table writes 0)
    std::size_t efficiencyValues = 0;
    std::size_t ctValues = 0;
    QualityFlags flags;

    double value(std::size_t j) const { return (*values)[j]; }  // as recorded, marker included
    bool absent(std::size_t j) const { return missing[j] || single[j]; }
};
using GroupRecord = RecordView<kReplicateValues>;
using GeneView = RecordView<kGeneValues>;

struct FinishedRun;

struct ResultView {
    // The run the view belongs to: its settings, status and messages.
    const FinishedRun* run = nullptr;
    bool fromInstrument = false;  // origins were given: the plate came from an export
    std::vector<SampleView> samples;
    std::vector<GroupRecord> groups;
    std::vector<GeneView> genes;

    const AnalysisSettings& settings() const;
    int status() const;
    const PlateResults& results() const;
    const std::vector<std::string>& warnings() const { return results().warningMessages; }  // each ends in a line feed
    const std::vector<std::string>& errors() const { return results().errorMessages; }
};

// A sample's numbers as the tidy table and the JSON document give them.
struct SampleNumber {
    const char* name;
    double value;
    bool present;  // false: an empty cell, a JSON null
};
// In column order: the 19 values of the row under their names, where
// lower_cycle and upper_cycle are the phase's cycles and phase_first_reading
// and phase_last_reading, right after them, the row's positions.
std::vector<SampleNumber> sampleNumbers(const SampleView& sample);
// The 21 names of sampleNumbers, in the same order.
const std::vector<const char*>& sampleNumberNames();

// What an output says about the run besides its results: where it came
// from and went, by the names the user gave.
struct RunInfo {
    std::string version;  // of the program that made the results
    std::string input;    // the input as the user named it
    std::string result;   // where the result table went (the report shows it when not empty)
};

}  // namespace zentrimo

#endif
