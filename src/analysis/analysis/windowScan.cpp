#include "analysis/Zentrimo.h"
#include "analysis/resultLayout.h"

#include <cmath>
#include <vector>

void Zentrimo::sampleFit() {
    NPT = static_cast<int>(sampleY.size());
    // Four parameters need at least four readings.
    if (NPT < 4) {
        errorCode = zentrimo::kLogisticFitFailed;
        errReport("Error found! Not enough data for Logistic curve fitting!");
        return;
    }
    setData(sampleX, sampleY);
    fit4logistic::initialParameters();
    // With no residual degree of freedom the fit keeps the reduced chi-square
    // of the fit before it; a parallel run must know when that came from an
    // earlier sample.
    if (fd2 == 0 && !fitInSample_) dependsOnEarlierFit_ = true;
    fitInSample_ = true;
    errorCode = fit();
}

namespace {

// Significance factor of a window: full weight below p = 0.001, then falling
// in inverse proportion to p.
double significanceFactor(double p) { return p < 0.001 ? 1.0 : 0.001 / p; }

// Size factor of a window of n readings: largest for 6 and 7 readings,
// symmetric about 6.5.
double sizeFactor(int n) { return std::fabs(0.5 / (static_cast<double>(n) - 6.5)); }

// Advances an increasing index list to the next n-subset of first..last in
// lexicographic order; false after the last subset (last-n+1, ..., last).
bool nextSubset(std::vector<int>& index, int last) {
    const int n = static_cast<int>(index.size());
    int k = n - 1;
    while (k >= 0 && index[k] == last - (n - 1 - k)) --k;
    if (k < 0) return false;
    ++index[k];
    for (int l = k + 1; l < n; ++l) index[l] = index[l - 1] + 1;
    return true;
}

}  // namespace

int Zentrimo::windowFitAll3exp(int n) {
    const int s = expPhaseStart;
    const int e = expPhaseEnd;
    if (n < 1 || n > e - s + 1) return windowCount;

    std::vector<int> index(n);
    for (int k = 0; k < n; ++k) index[k] = s + k;
    std::vector<double> x(n), y(n);
    do {
        for (int k = 0; k < n; ++k) {
            x[k] = X[index[k]];
            y[k] = Y[index[k]];
        }
        expModel.setNPT(n);
        expModel.setData(x, y);
        expModel.initialParameters();
        if (expModel.errorCode < 0) continue;
        errorCode = expModel.fit();
        if (errorCode < 0) continue;

        const double p = expModel.pValueF;
        const double E = expModel.A[2] - 1.0;
        // Written so that a NaN p or E is never accepted.
        const bool accepted = p < maxPValue && E <= maxEfficiency && E >= minEfficiency;
        if (!accepted) continue;

        pValueSum += p;
        pValueSumSq += p * p;
        const double w = sizeFactor(n) * significanceFactor(p);
        weightedPValue += w * p;
        weightSum += w;
        weightSumSq += w * w;
        if (E < minEffFound) minEffFound = E;
        if (E > maxEffFound) maxEffFound = E;
        weightedEfficiency += w * E;
        efficiencySum += E;
        efficiencySumSq += E * E;
        windowCount += 1;
    } while (nextSubset(index, e));
    return windowCount;
}
