/*
 * Sums up a finished run from its ResultView: whether it completed, how many samples fall into
 * each outcome and how many warnings it had. namedExitStatus and outcomeWord turn that summary
 * into an exit status and a short word, and outcomeCounts turns it into a line of counts. All
 * three read the RunOutcome that runOutcome builds.
 */
#include "output/runOutcome.h"

#include "analysis/resultLayout.h"

#include <utility>
#include <vector>

namespace zentrimo {

namespace {

std::string counted(std::size_t count, const char* one, const char* many) {
    // Picks the singular form for exactly one and the plural form otherwise, so 0 gives "0
    // samples".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

RunOutcome runOutcome(const ResultView& results) {
    RunOutcome outcome;
    outcome.runStatus = results.analyzer->errorCode;
    outcome.samples = results.samples.size();
    outcome.warnings = results.warnings->size();
    // Data warnings stop a run only when no sample was analysed at all: with
    // samples, the status is that of the last one.
    outcome.completed = isSampleStatus(outcome.runStatus) || (outcome.runStatus == kDataWarnings && outcome.samples > 0);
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
            // Any other status, not only a failed logistic fit, lands here.
            ++outcome.fitFailed;
        }
    }
    return outcome;
}

int namedExitStatus(const RunOutcome& outcome) {
    // A stopped run exits with the code for its run status; a completed one exits with 0, or with
    // kCompletedWithFailedSamplesExit when failed() is above zero.
    if (!outcome.completed) return exitStatus(outcome.runStatus);
    return outcome.failed() > 0 ? kCompletedWithFailedSamplesExit : 0;
}

std::string outcomeWord(const RunOutcome& outcome) {
    if (outcome.completed) return outcome.failed() > 0 ? "completed with failed samples" : "completed";
    // Uses the kStatusMeanings text when the status is listed there, and otherwise names the
    // number.
    for (const StatusMeaning& entry : kStatusMeanings) {
        if (entry.status == outcome.runStatus) return entry.meaning;
    }
    return "stopped with status " + std::to_string(outcome.runStatus);
}

std::string outcomeCounts(const RunOutcome& outcome) {
    std::string text = counted(outcome.samples, "sample", "samples");
    // With no samples, only the warnings are added, e.g. "0 samples, 2 warnings".
    if (outcome.samples == 0) return text + (outcome.warnings > 0 ? ", " + counted(outcome.warnings, "warning", "warnings") : "");
    text += ": " + std::to_string(outcome.analysed) + " analysed";
    if (outcome.failed() > 0) {
        text += ", " + std::to_string(outcome.failed()) + " failed (";
        const std::pair<std::size_t, const char*> causes[] = {{outcome.noWindow, "no exponential window"},
                                                              {outcome.noPhase, "no exponential phase"},
                                                              {outcome.fitFailed, "logistic fit failed"}};
        bool first = true;
        for (const auto& cause : causes) {
            // Only causes with a nonzero count are named; for example, with failed() at 1: "5
            // samples: 3 analysed, 1 failed (1 no exponential window), 1 negative control without
            // amplification".
            if (cause.first == 0) continue;
            text += (first ? "" : ", ") + std::to_string(cause.first) + " " + cause.second;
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
