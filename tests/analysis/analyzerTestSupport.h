// Helpers shared by the analyzer suites: loading readings into the analyzer's
// logistic part, setting up a fitted logistic by hand, and an independent
// recount of the exponential-window scan.
#ifndef ZENTRIMO_TESTS_ANALYSIS_ANALYZERTESTSUPPORT_H
#define ZENTRIMO_TESTS_ANALYSIS_ANALYZERTESTSUPPORT_H

#include "analysis/Zentrimo.h"
#include "fit/fit3exp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace zentrimo::test {

// Loads readings into the analyzer's own curve-fit part, as sampleFit would,
// without fitting them.
inline void loadReadings(Zentrimo& z, const std::vector<double>& x, const std::vector<double>& y) {
    z.setNPT(static_cast<int>(y.size()));
    z.setData(x, y);
}

// The accumulator reset that the per-sample analysis does before its scan.
inline void resetWindowAccumulators(Zentrimo& z) {
    z.windowCount = 0;
    z.maxEffFound = 0.0;
    z.minEffFound = std::numeric_limits<double>::infinity();
    z.weightedEfficiency = z.efficiencySum = z.efficiencySumSq = 0.0;
    z.weightedPValue = z.pValueSum = z.pValueSumSq = 0.0;
    z.weightSum = z.weightSumSq = 0.0;
}

// Size factor of a window, written out by hand: |0.5 / (n - 6.5)| for
// n = 4 ... 10. Each entry is the correctly rounded quotient.
inline double handSizeFactor(int n) {
    switch (n) {
        case 4: return 0.2;
        case 5: return 1.0 / 3.0;
        case 6: return 1.0;
        case 7: return 1.0;
        case 8: return 1.0 / 3.0;
        case 9: return 0.2;
        case 10: return 1.0 / 7.0;
        default: return std::nan("");
    }
}

// Running sums of a scan, in the order the windows were added.
struct WindowTally {
    int accepted = 0;
    int fitted = 0;   // windows that reached the fit
    int noStart = 0;  // windows refused by the model's starting parameters
    double weightedEfficiency = 0.0;
    double efficiencySum = 0.0;
    double efficiencySumSq = 0.0;
    double weightedPValue = 0.0;
    double pValueSum = 0.0;
    double pValueSumSq = 0.0;
    double weightSum = 0.0;
    double weightSumSq = 0.0;
    double minEff = std::numeric_limits<double>::infinity();
    double maxEff = 0.0;
    std::vector<std::vector<int>> windows;  // every window visited, in order
};

struct Limits {
    double maxPValue = 0.05;
    double minEfficiency = 0.5;
    double maxEfficiency = 1.5;
};

// Every n-subset of first..last as increasing index lists, in lexicographic
// order, built recursively (a different construction from the analyzer's).
inline std::vector<std::vector<int>> lexicographicSubsets(int first, int last, int n) {
    std::vector<std::vector<int>> out;
    std::vector<int> current;
    std::function<void(int)> extend = [&](int from) {
        if (static_cast<int>(current.size()) == n) {
            out.push_back(current);
            return;
        }
        const int still = n - static_cast<int>(current.size());
        for (int i = from; i <= last - still + 1; ++i) {
            current.push_back(i);
            extend(i + 1);
            current.pop_back();
        }
    };
    extend(first);
    return out;
}

// Fits every window of n readings of x/y[first..last] with a fresh exponential
// model, in the given window order, and adds the accepted ones to the tally.
inline void tallyWindows(WindowTally& tally, const std::vector<double>& x, const std::vector<double>& y,
                         const std::vector<std::vector<int>>& windows, const Limits& limits,
                         double maxIteration = 1000.0) {
    for (const std::vector<int>& window : windows) {
        tally.windows.push_back(window);
        std::vector<double> wx, wy;
        for (int i : window) {
            wx.push_back(x[i]);
            wy.push_back(y[i]);
        }
        fit3exp model;
        model.maxIteration = maxIteration;
        model.setNPT(static_cast<int>(window.size()));
        model.setData(wx, wy);
        model.initialParameters();
        if (model.errorCode < 0) {
            ++tally.noStart;
            continue;
        }
        ++tally.fitted;
        if (model.fit() < 0) continue;
        const double p = model.pValueF;
        const double E = model.A[2] - 1.0;
        if (!(p < limits.maxPValue && E <= limits.maxEfficiency && E >= limits.minEfficiency)) continue;
        const double g = p < 0.001 ? 1.0 : 0.001 / p;
        const double w = handSizeFactor(static_cast<int>(window.size())) * g;
        tally.pValueSum += p;
        tally.pValueSumSq += p * p;
        tally.weightedPValue += w * p;
        tally.weightSum += w;
        tally.weightSumSq += w * w;
        if (E < tally.minEff) tally.minEff = E;
        if (E > tally.maxEff) tally.maxEff = E;
        tally.weightedEfficiency += w * E;
        tally.efficiencySum += E;
        tally.efficiencySumSq += E * E;
        ++tally.accepted;
    }
}

// The whole scan of a phase first..last for window sizes 4 .. maxSize, in the
// order the per-sample analysis runs it.
inline WindowTally tallyPhase(const std::vector<double>& x, const std::vector<double>& y, int first, int last,
                              int maxSize, const Limits& limits) {
    WindowTally tally;
    for (int n = 4; n <= maxSize; ++n) tallyWindows(tally, x, y, lexicographicSubsets(first, last, n), limits);
    return tally;
}

// The analyzer's unweighted sums, window count and efficiency range are the
// tally's, bit for bit: they are running sums in the order of the windows.
inline void expectUnweightedSumsEqual(const Zentrimo& z, const WindowTally& t) {
    EXPECT_EQ(z.windowCount, t.accepted);
    EXPECT_EQ(z.efficiencySum, t.efficiencySum);
    EXPECT_EQ(z.efficiencySumSq, t.efficiencySumSq);
    EXPECT_EQ(z.pValueSum, t.pValueSum);
    EXPECT_EQ(z.pValueSumSq, t.pValueSumSq);
    EXPECT_EQ(z.weightSum, t.weightSum);
    EXPECT_EQ(z.weightSumSq, t.weightSumSq);
    EXPECT_EQ(z.minEffFound, t.minEff);
    EXPECT_EQ(z.maxEffFound, t.maxEff);
}

// Readings of an exponential rise y = base + scale * (1 + E)^x with a small
// fixed wobble, so that windows differ in efficiency and p-value.
inline std::vector<double> wobblyExponential(const std::vector<double>& x, double base, double scale, double efficiency,
                                             double wobble) {
    std::vector<double> y;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double clean = base + scale * std::pow(1.0 + efficiency, x[i]);
        y.push_back(clean * (1.0 + wobble * std::sin(7.0 * static_cast<double>(i) + 1.0)));
    }
    return y;
}

// Limits that accept every window whose fit gives a p below 1 and a finite E,
// so that the visited windows can be counted through windowCount.
inline void acceptEverything(Zentrimo& z) {
    z.maxPValue = 1.0;
    z.minEfficiency = -1e300;
    z.maxEfficiency = 1e300;
}

inline std::vector<double> cycles(double first, int count) {
    std::vector<double> x;
    for (int i = 0; i < count; ++i) x.push_back(first + i);
    return x;
}

// Occurrences of a line in captured stream text.
inline int countLines(const std::string& text, const std::string& line) {
    int count = 0;
    const std::string needle = line + "\n";
    for (std::size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1)) {
        if (pos == 0 || text[pos - 1] == '\n') ++count;
    }
    return count;
}

}  // namespace zentrimo::test

#endif
