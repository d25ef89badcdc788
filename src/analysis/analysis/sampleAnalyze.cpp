#include "analysis/Zentrimo.h"
#include "analysis/resultLayout.h"
#include "base/numberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

// The largest exponential phase the window scan will take on: 2^16 subsets,
// about a second of fitting for one sample.
constexpr double kLargestScannedPhase = 16.0;

// Subsets of 4 or more of P points: 2^P - C(P,0) - C(P,1) - C(P,2) - C(P,3).
// Saturates at the int range for phases too large to scan anyway.
int subsetsOfFourOrMore(int P) {
    if (P < 4) return 0;
    if (P > 30) return std::numeric_limits<int>::max();
    const std::int64_t p = P;
    const std::int64_t all = std::int64_t{1} << P;
    return static_cast<int>(all - (1 + p + p * (p - 1) / 2 + p * (p - 1) * (p - 2) / 6));
}

template <typename T>
void printLine(std::ostream& out, const char* label, T value) {
    out << label << value << std::endl;
}

void printLine(std::ostream& out, const char* label, double value) {
    out << label << zentrimo::formatNumber(value) << std::endl;
}

}  // namespace

// A sample that ends without a result: its code, the message naming it in the
// result file, and the code's error line.
int Zentrimo::failSample(int code, const char* message) {
    errorCode = code;
    errorMessages.push_back("Sample#" + std::to_string(sampleIndex) + ":" + sampleNames[sampleIndex] + message);
    errReport(zentrimo::sampleFailureLine(code));
    return code;
}

int Zentrimo::failNoPhase() { return failSample(zentrimo::kNoExponentialPhase, ", Exponential phase fit failed!\n"); }

int Zentrimo::failNoWindow() { return failSample(zentrimo::kNoExponentialWindow, ", No Exponential window found!\n"); }

int Zentrimo::sampleAnalyze() {
    const int N = NPT;
    if (N < 1 || static_cast<std::size_t>(N) > X.size()) return failNoPhase();
    const double X_last = X[N - 1];

    // Noise crossing: the cycle where the curve leaves its background by one
    // standard error of that background. A NaN passes every test below.
    CP_SPE = solveFuncs(A[0] + SigA[0]);
    if (CP_SPE < 0) return failNoPhase();

    // A failed getX_FDM leaves errorCode negative, so getX_SDM then returns
    // that code at once and the shape tests fail.
    X_FDM = getX_FDM(&Y_FDM);
    CP_SDM = getX_SDM(&Y_SDM);
    const double noiseLevel = A[0] + SigA[0];
    const bool unusableShape = CP_SDM > X_last || CP_SDM <= 0 || Y_SDM <= noiseLevel || Y_SDM <= 0 ||
                               Y_SDM >= A[0] + A[1] || CP_SDM <= CP_SPE || X_FDM <= CP_SDM || Y_FDM <= Y_SDM;
    if (unusableShape) return failNoPhase();

    // The threshold lies halfway between the noise level and the end of the
    // exponential phase, so CT falls inside that phase.
    dynamicThreshold = (A[0] + SigA[0] + Y_SDM) * 0.5;
    CT = solveFuncs(dynamicThreshold);
    if (CT > X_last || CT <= 0 || dynamicThreshold <= 0) return failNoPhase();

    // Upper end: the reading nearest CP(SDM); on equal distances the later.
    int i = N - 2;
    while (i >= 0 && !(X[i] < CP_SDM)) --i;
    if (i <= 0) return failNoPhase();
    expPhaseEnd = (CP_SDM - X[i] < X[i + 1] - CP_SDM) ? i : i + 1;

    // Lower end: the reading nearest CP(SPE), searched below the upper end's
    // bracket; when every earlier reading lies at or above CP(SPE) the phase
    // starts at the first reading.
    int j = i - 1;
    while (j >= 0 && !(X[j] < CP_SPE)) --j;
    if (j >= 0) {
        expPhaseStart = (CP_SPE - X[j] < X[j + 1] - CP_SPE) ? j : j + 1;
    } else {
        expPhaseStart = 0;
    }

    expPhasePoints = expPhaseEnd - expPhaseStart + 1;
    if (expPhasePoints < 4) return failNoPhase();

    windowCount = 0;
    maxEffFound = 0.0;
    minEffFound = std::numeric_limits<double>::infinity();
    weightedEfficiency = efficiencySum = efficiencySumSq = 0.0;
    weightedPValue = pValueSum = pValueSumSq = 0.0;
    weightSum = weightSumSq = 0.0;

    // Cap: a long phase usually means noise or a late rise; its surplus is
    // taken mostly from the noisy low end, one reading from the high end.
    // The scan fits 2^P subsets, so no setting may let it grow beyond
    // kLargestScannedPhase readings, where a single sample would take hours.
    double limit = maxExpPhaseSize;
    if (!(limit <= kLargestScannedPhase)) limit = kLargestScannedPhase;
    if (static_cast<double>(expPhasePoints) > limit) {
        // A cut of the whole phase or more leaves nothing to scan; bounding it
        // there keeps the index arithmetic in range for any setting.
        const int excess =
            std::min(zentrimo::truncateToInt(static_cast<double>(expPhasePoints) - limit), expPhasePoints + 1);
        if (excess > 2) {
            expPhaseEnd -= 1;
            expPhaseStart += excess - 1;
        } else {
            expPhaseStart += excess;
        }
        expPhasePoints = zentrimo::truncateToInt(limit);
    }

    possibleWindows = subsetsOfFourOrMore(expPhasePoints);
    for (int n = 4; n <= expPhasePoints; ++n) windowFitAll3exp(n);

    if (windowCount == 0) return failNoWindow();

    // Weighted means; their standard errors are the unweighted sample standard
    // deviation of the accepted values times sqrt(sum w^2) / sum w.
    const double W = weightSum;
    const int k = windowCount;
    weightedEfficiency = weightedEfficiency / W;
    weightedPValue = weightedPValue / W;
    if (k == 1) {
        weightedEfficiencyStderr = 0.0;
        weightedPValueStderr = 0.0;
    } else {
        const double f = (weightSumSq / k) / (k - 1);
        weightedEfficiencyStderr = std::sqrt((efficiencySumSq * k - efficiencySum * efficiencySum) * f) / W;
        weightedPValueStderr = std::sqrt((pValueSumSq * k - pValueSum * pValueSum) * f) / W;
    }

    printDiagnostics();
    errorCode = 0;
    return 0;
}

void Zentrimo::printDiagnostics() {
    printLine(*diagnosticStream, "Noise (SPE): ", SigA[0]);
    printLine(*diagnosticStream, "SDM: ", Y_SDM);
    printLine(*diagnosticStream, "CP_SPE: ", CP_SPE);
    printLine(*diagnosticStream, "CP_SDM: ", CP_SDM);
    printLine(*diagnosticStream, "Start cycle number: ", expPhaseStart + 1);
    printLine(*diagnosticStream, "End cycle number: ", expPhaseEnd + 1);
    printLine(*diagnosticStream, "Points for regression: ", expPhasePoints);
    printLine(*diagnosticStream, "Number of regression windows: ", windowCount);
    printLine(*diagnosticStream, "Weighted averaged efficiency: ", weightedEfficiency);
    printLine(*diagnosticStream, "Stderr of efficiency: ", weightedEfficiencyStderr);
    printLine(*diagnosticStream, "Weighted averaged P-value: ", weightedPValue);
    printLine(*diagnosticStream, "Stderr of P-value: ", weightedPValueStderr);
    printLine(*diagnosticStream, "Dynamic threshold: ", dynamicThreshold);
    printLine(*diagnosticStream, "Min Eff found: ", minEffFound);
    printLine(*diagnosticStream, "Max Eff found: ", maxEffFound);
    printLine(*diagnosticStream, "CT:", CT);
}
