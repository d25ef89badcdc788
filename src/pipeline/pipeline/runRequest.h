// What one input's run is asked to do: how to read it, the analysis
// settings, what to keep for the outputs, and the relative quantification
// with the experiment around it. Plain values: the command line, the page
// and the language packages fill one alike.
#ifndef ZENTRIMO_PIPELINE_RUNREQUEST_H
#define ZENTRIMO_PIPELINE_RUNREQUEST_H

#include "analysis/analysisSettings.h"
#include "input/instrumentInput.h"
#include "input/instrumentPlate.h"
#include "quant/design.h"
#include "quant/relativeQuantity.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zentrimo {

// The quantities and the experiment around them.
struct QuantRequest {
    std::optional<EfficiencyChoice> efficiency;
    // Reference targets; unset: those the export marks.
    std::optional<std::vector<std::string>> references;
    std::optional<std::string> calibrator;
    std::string condition;                // the annotation that holds each sample's condition; "" for none
    std::optional<std::string> control;   // the condition the others are tested against
    bool nonparametric = false;           // rank tests
    bool stability = false;               // the stability of reference candidates
    std::vector<std::string> candidates;  // of stability; none: every target
    std::vector<std::string> interRunCalibrators;
    // The experiment's design, applied to the reactions; null for none. Not
    // owned: it outlives the run.
    const Design* design = nullptr;
};

struct RunRequest {
    AnalysisSettings settings;
    int iDirection = 0;  // 1: a plate table's samples by row
    int oDirection = 0;  // 1: the result table with one sample per line
    int jobs = 1;        // threads of the sample loop; the results are the same for every number
    InputFormat inputFormat = InputFormat::automatic;
    InstrumentSelection selection;  // the curves taken from an export (all when empty)
    bool keepCurves = false;        // each sample's curve (a report draws them)
    bool keepReadings = false;      // each sample's readings (a new RDML document carries them)
    bool keepRdmlDocument = false;  // an RDML export's document (results are written back into it)
    bool keepPlateTable = false;    // the plate table analysed (PlateInput::text stays)
    // Quantities of this input alone; unset: none (or made by the caller
    // from the reactions of several runs).
    std::optional<QuantRequest> quant;
    // Called after each sample with the samples done and in the input.
    std::function<void(std::size_t done, std::size_t total)> onSampleDone;
};

}  // namespace zentrimo

#endif
