#include "output/runOutcome.h"

#include "output/finishedRun.h"

#include "analysis/resultLayout.h"

#include <utility>
#include <vector>

namespace zentrimo {

namespace {

std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// The sentences follow how the analysis finds a phase: the readings after
// the highest one are left out, a logistic curve is fitted, the phase runs
// from where that curve leaves its noise level to its second-derivative
// maximum, and windows of four or more of its readings are accepted by
// p-value and efficiency. --first-data-index leaves out the early cycles
// that disturb the background or hold a reading above the plateau. On real
// plates wider window limits let far more windows pass than a larger phase
// does, so they are named first; most curves without a phase rise from the
// first cycles (the most concentrated samples) or only at the end.
const std::array<OutcomeText, 3> kOutcomeTexts = {{
    {kNoExponentialWindow, "No exponential window accepted", "no exponential window",
     "No window of the rising phase passed the p-value and efficiency limits; the curve may be too flat or too "
     "noisy. Look at its log view in the report; wider limits (--max-p, --min-eff, --max-eff) or a larger "
     "--max-phase-size let more windows pass."},
    {kNoExponentialPhase, "No exponential phase", "no exponential phase",
     "The fitted curve shows no usable exponential phase: it does not rise clearly above its noise level, or "
     "the rise begins too early or ends too late within the run. Check that the well amplified; an early riser "
     "needs a more diluted sample, a late riser more cycles, and --first-data-index leaves out disturbed early "
     "cycles."},
    {kLogisticFitFailed, "Logistic fit failed", "logistic fit failed",
     "The logistic curve could not be fitted to the readings: too few remain (those after the highest are left "
     "out, so a flat curve keeps only a few) or their shape is one it cannot follow. Check that the well "
     "amplified; --first-data-index leaves out disturbed early cycles."},
}};

const char* const kControlExplanation = "No amplification, as expected of a negative control.";

const OutcomeText* outcomeText(int status) {
    for (const OutcomeText& entry : kOutcomeTexts) {
        if (entry.status == status) return &entry;
    }
    return nullptr;
}

std::string outcomeExplanation(int status) {
    const OutcomeText* text = outcomeText(status);
    return text ? text->explanation : "";
}

std::string sampleExplanation(const SampleView& sample) {
    if (sample.status == kAnalysed) return "";
    if (sample.controlWithoutAmplification()) return kControlExplanation;
    return outcomeExplanation(sample.status);
}

std::string failureLine(int status, bool negativeControl) {
    const OutcomeText* text = outcomeText(status);
    if (text == nullptr) return "";
    if (negativeControl && status != kNoExponentialWindow) return kControlExplanation;
    return std::string(text->counted) + ": " + text->explanation;
}

RunOutcome runOutcome(const ResultView& results) {
    RunOutcome outcome;
    outcome.runStatus = results.status();
    outcome.samples = results.samples.size();
    outcome.warnings = results.warnings().size();
    // Data warnings stop a run only when no sample was analysed at all: with
    // samples, the status is that of the last one.
    outcome.completed =
        isSampleStatus(outcome.runStatus) || (outcome.runStatus == kDataWarnings && outcome.samples > 0);
    for (const SampleView& sample : results.samples) {
        if (sample.status == kAnalysed) {
            ++outcome.analysed;
        } else if (sample.controlWithoutAmplification()) {
            ++outcome.controlsWithoutAmplification;
        } else if (sample.status == kNoExponentialWindow) {
            ++outcome.noWindow;
        } else if (sample.status == kNoExponentialPhase) {
            ++outcome.noPhase;
        } else {
            ++outcome.fitFailed;
        }
    }
    return outcome;
}

int namedExitStatus(const RunOutcome& outcome) {
    if (!outcome.completed) return exitStatus(outcome.runStatus);
    return outcome.failed() > 0 ? kCompletedWithFailedSamplesExit : 0;
}

std::string outcomeWord(const RunOutcome& outcome) {
    if (outcome.completed) return outcome.failed() > 0 ? "completed with failed samples" : "completed";
    for (const StatusMeaning& entry : kStatusMeanings) {
        if (entry.status == outcome.runStatus) return entry.meaning;
    }
    return "stopped with status " + std::to_string(outcome.runStatus);
}

std::string outcomeCounts(const RunOutcome& outcome) {
    std::string text = counted(outcome.samples, "sample", "samples");
    if (outcome.samples == 0)
        return text + (outcome.warnings > 0 ? ", " + counted(outcome.warnings, "warning", "warnings") : "");
    text += ": " + std::to_string(outcome.analysed) + " analysed";
    if (outcome.failed() > 0) {
        text += ", " + std::to_string(outcome.failed()) + " failed (";
        const std::pair<std::size_t, int> causes[] = {{outcome.noWindow, kNoExponentialWindow},
                                                      {outcome.noPhase, kNoExponentialPhase},
                                                      {outcome.fitFailed, kLogisticFitFailed}};
        bool first = true;
        for (const auto& cause : causes) {
            if (cause.first == 0) continue;
            text += (first ? "" : ", ") + std::to_string(cause.first) + " " + outcomeText(cause.second)->counted;
            first = false;
        }
        text += ")";
    }
    if (outcome.controlsWithoutAmplification > 0) {
        text += ", " + counted(outcome.controlsWithoutAmplification, "negative control", "negative controls") +
                " without amplification";
    }
    if (outcome.warnings > 0) text += ", " + counted(outcome.warnings, "warning", "warnings");
    return text;
}

}  // namespace zentrimo
