// A finished run's results as every output shows them: per sample its name,
// replicate group, gene, result row, which values are missing (where the result
// table writes "Error!"), outcome, messages, plate position and kept curve;
// the replicate groups and genes the table writes; the run's status, settings,
// warnings and errors. The tidy and JSON writers and the HTML report read
// this one view, so that they agree with each other and with the table.
//
// The view points into the analyzer it was made from (and the origins): both
// must outlive it, unchanged.
#ifndef ZENTRIMO_OUTPUT_RESULTVIEW_H
#define ZENTRIMO_OUTPUT_RESULTVIEW_H

#include "analysis/Zentrimo.h"
#include "analysis/resultLayout.h"
#include "input/sampleOrigin.h"

#include <array>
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
    int status = 0;       // kAnalysed, kNoExponentialWindow, kNoExponentialPhase or kLogisticFitFailed
    std::string message;  // the sample's messages without line ends, joined by "; "
    const SampleOrigin* origin = nullptr;             // from an instrument export, else null
    const Zentrimo::SampleCurve* curve = nullptr;     // when the run kept curves, else null

    // The value at position v, or NaN where the table has none.
    double value(std::size_t v) const;
    // A negative control (see isNegativeControl()) of an export whose curve
    // did not amplify: the outcome it should have, not a failure.
    bool controlWithoutAmplification() const;
};

// A replicate group or a gene as the table writes it.
template <std::size_t N>
struct RecordView {
    std::string name;
    const std::vector<double>* values = nullptr;
    std::array<bool, N> missing{};

    double value(std::size_t j) const { return (*values)[j]; }  // as recorded, marker included
};
using GroupRecord = RecordView<kReplicateValues>;
using GeneView = RecordView<kGeneValues>;

struct ResultView {
    const Zentrimo* analyzer = nullptr;  // settings and status of the run
    bool fromInstrument = false;         // origins were given: the plate came from an export
    std::vector<SampleView> samples;
    std::vector<GroupRecord> groups;
    std::vector<GeneView> genes;
    const std::vector<std::string>* warnings = nullptr;  // each ends in a line feed
    const std::vector<std::string>* errors = nullptr;
};

// What an output says about the run besides its results.
struct RunInfo {
    std::string version;      // of the program that made the results
    std::string input;        // the input as the user named it
    std::string result;       // where the result table went (the report shows it when not empty)
    bool inputByRow = false;  // samples were read by row
};

// The view of a finished analyzer; origins (one per sample, from an
// instrument export) are shown where given, a sample beyond the list has
// an empty origin.
ResultView viewResults(const Zentrimo& analyzer, const SampleOrigins& origins = {});

}  // namespace zentrimo

#endif
