// One input's run, finished: everything any output needs, built once. The
// settings it was analysed with, its status, the analysis's results (names,
// rows, records, titles, messages, kept curves and readings), where each
// sample came from, the view every writer reads (missing values, single
// values, quality flags, outcomes) and the relative quantities with the
// experiment around them. Every writer (result table, tidy, JSON, RDML,
// report, quantification and experiment tables) reads a FinishedRun and
// returns text; none of them needs the analyzer.
//
// A FinishedRun owns all it shows; it moves, and does not copy (its view
// points into it).
#ifndef ZENTRIMO_OUTPUT_FINISHEDRUN_H
#define ZENTRIMO_OUTPUT_FINISHEDRUN_H

#include "analysis/analysisSettings.h"
#include "analysis/plateResults.h"
#include "base/problem.h"
#include "input/sampleOrigin.h"
#include "output/resultView.h"
#include "quant/experiment.h"

#include <optional>
#include <string>
#include <utility>

namespace zentrimo {

// What a finished run holds, as plain members; FinishedRun adds the one
// thing a default move cannot do, pointing the view back at its new owner.
struct FinishedRunData {
    // The five analysis settings the run used, and how the plate was read
    // (iDirection 1: samples by row) and how its table is written
    // (oDirection 1: one sample per line).
    AnalysisSettings settings;
    int iDirection = 0;
    int oDirection = 0;
    // The run's status: its last sample's outcome, or the status that
    // stopped it (kOutputFailed once an output could not be written).
    int status = 0;
    // The number of the sample the analysis ended on (0 before the first).
    int lastSample = 0;

    PlateResults results;
    // One per sample of an instrument export; empty for a plate table.
    SampleOrigins origins;
    // An RDML export's document, when the run was asked to keep it (results
    // written back as RDML go into it); empty otherwise.
    std::string rdmlDocument;
    // The results as every output shows them (see resultView.h); built by
    // viewRun() once the results and origins stand.
    ResultView view;
    // The relative quantities and the experiment around them, when the run
    // made them.
    std::optional<QuantRun> quant;
    // An input that could not be used: the line that says why (without the
    // input's name) and its kind; nothing was analysed.
    Problem problem;
};

struct FinishedRun : FinishedRunData {
    FinishedRun() = default;
    FinishedRun(FinishedRun&& other) noexcept : FinishedRunData(std::move(other)) { view.run = this; }
    FinishedRun& operator=(FinishedRun&& other) noexcept {
        FinishedRunData::operator=(std::move(other));
        view.run = this;
        return *this;
    }
    FinishedRun(const FinishedRun&) = delete;
    FinishedRun& operator=(const FinishedRun&) = delete;
    ~FinishedRun() = default;

    // Whether the run stopped before its first sample: it has no result to
    // give.
    bool stoppedBeforeAnySample() const { return results.sampleResults.empty(); }
    const Quantification* quantification() const { return quant ? &quant->quantification : nullptr; }
    const QuantRun* experiment() const { return quant ? &*quant : nullptr; }
};

// Builds run.view from the run's results and origins, quality flags
// included. Call once the results stand; a move keeps the view valid.
void viewRun(FinishedRun& run);

// Records an output of the run that could not be written, as the result
// table records one: status kOutputFailed and the message "Open output file
// failed!". Returns the error line that goes with it, for the run's
// diagnostic lines.
const char* recordOutputFailure(FinishedRun& run);

}  // namespace zentrimo

#endif
