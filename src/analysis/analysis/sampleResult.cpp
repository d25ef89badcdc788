#include "analysis/Zentrimo.h"
#include "analysis/resultLayout.h"

#include <cmath>
#include <string>

using namespace zentrimo;

namespace {

// Adds the part [first, first + 3) of a sample's replicate record (sum, sum of
// squares, count) into its group's record, where a group without a value
// carries the marker in its sum.
void mergeReplicatePart(std::vector<double>& group, const std::vector<double>& sample, std::size_t first) {
    const bool groupMissing = group[first] == kNoReplicateValue;
    const bool sampleMissing = sample[first] == kNoReplicateValue;
    if (groupMissing && !sampleMissing) {
        group[first] = sample[first];
        group[first + 1] = sample[first + 1];
        group[first + 2] = 1.0;
    } else if (!groupMissing && !sampleMissing) {
        group[first] += sample[first];
        group[first + 1] += sample[first + 1];
        group[first + 2] += 1.0;
    }
}

}  // namespace

void Zentrimo::sampleResultData() {
    Record replicate;
    buildSampleRecords(recordBuffer, replicate);
    recordSample(recordBuffer, replicate);
    if (hooks.keepCurves) sampleCurves.push_back(SampleCurve{sampleX, sampleY});
    phaseCycles.push_back(currentPhaseCycles());
    recordBuffer.clear();
    sampleX.clear();
    sampleY.clear();
}

void Zentrimo::buildSampleRecords(Record& row, Record& replicate) const {
    const int code = errorCode;
    const bool analysed = code >= 0 && code != kNoExponentialWindow && code != kNoExponentialPhase;

    // The sample's row: a failed step leaves its own code in the values it
    // could not produce; a failed logistic fit leaves its code everywhere.
    row.clear();
    if (code < 0) {
        row.assign(kSampleValues, static_cast<double>(code));
    } else {
        const double noPhase = kNoExponentialPhase;
        const double noWindow = kNoExponentialWindow;
        const bool hasPhase = code != kNoExponentialPhase;
        auto phaseValue = [&](double value) { return analysed ? value : (hasPhase ? noWindow : noPhase); };
        row = {
            A[1],
            A[3],
            A[2],
            A[0],
            pValueF,
            SigA[0],
            hasPhase ? Y_SDM : noPhase,
            CP_SPE,
            hasPhase ? CP_SDM : noPhase,
            hasPhase ? dynamicThreshold : noPhase,
            phaseValue(expPhaseStart + 1),
            phaseValue(expPhaseEnd + 1),
            phaseValue(expPhasePoints),
            phaseValue(windowCount),
            phaseValue(weightedPValue),
            phaseValue(weightedPValueStderr),
            phaseValue(weightedEfficiency),
            phaseValue(weightedEfficiencyStderr),
            hasPhase ? CT : noPhase,
        };
    }

    // The sample's replicate record: efficiency part only for an analysed
    // sample, CT part also for one without an accepted window.
    const bool hasCT = code == kNoExponentialWindow || analysed;
    replicate.assign(kReplicateValues, kNoReplicateValue);
    if (analysed) {
        replicate[kEfficiencyPart] = weightedEfficiency;
        replicate[kEfficiencyPart + 1] = weightedEfficiency * weightedEfficiency;
        replicate[kEfficiencyPart + 2] = 1.0;
    }
    if (hasCT) {
        replicate[kCtPart] = CT;
        replicate[kCtPart + 1] = CT * CT;
        replicate[kCtPart + 2] = 1.0;
    }
}

Zentrimo::PhaseCycles Zentrimo::currentPhaseCycles() const {
    const int code = errorCode;
    const bool analysed = code >= 0 && code != kNoExponentialWindow && code != kNoExponentialPhase;
    const double none = std::nan("");
    // The phase indexes X, which the last fit copied from sampleX.
    const auto at = [this, none](int i) {
        return i >= 0 && static_cast<std::size_t>(i) < sampleX.size() ? sampleX[static_cast<std::size_t>(i)] : none;
    };
    if (!analysed) return PhaseCycles{none, none};
    return PhaseCycles{at(expPhaseStart), at(expPhaseEnd)};
}

void Zentrimo::recordSample(const Record& row, const Record& replicate) {
    sampleResults.push_back(row);
    replicateStats.push_back(replicate);

    // Merge into the first earlier group of the same name.
    if (!replicateNames.empty() && replicateNames.size() == replicateStats.size()) {
        const std::size_t last = replicateNames.size() - 1;
        const std::size_t k = replicateGroupIndex_.find(replicateNames, last, replicateNames[last]);
        if (k < last) {
            mergeReplicatePart(replicateStats[k], replicateStats[last], kEfficiencyPart);
            mergeReplicatePart(replicateStats[k], replicateStats[last], kCtPart);
            replicateStats.pop_back();
            replicateNames.pop_back();
        }
    }
}

std::string Zentrimo::getErrorInfo() { return zentrimo::closingText(*this); }

std::string zentrimo::closingText(const PlateResults& results) {
    const std::vector<std::string>& warningMessages = results.warningMessages;
    const std::vector<std::string>& errorMessages = results.errorMessages;
    std::string text = "\n";
    if (warningMessages.empty() && errorMessages.empty()) {
        text += "Analysis completed without warnings or errors.";
        return text;
    }
    text += "Analysis completed with the warnings and errors listed below.\n";
    for (std::size_t k = 0; k < warningMessages.size(); ++k) {
        text += "Warning#" + std::to_string(k + 1) + ": " + warningMessages[k];
    }
    for (std::size_t k = 0; k < errorMessages.size(); ++k) {
        text += "Error#" + std::to_string(k + 1) + ": " + errorMessages[k];
    }
    return text;
}
