// Which values of a finished run the result table writes as "Error!": values
// that do not exist because a sample, a replicate group or a gene has none.
// The table writer and the machine-readable writers share this one rule.
#ifndef ZENTRIMO_PLATE_RESULTMARKERS_H
#define ZENTRIMO_PLATE_RESULTMARKERS_H

#include <cstddef>
#include <vector>

namespace zentrimo {

// Markers a sample's result row holds in place of the values its failure
// left without a value.
constexpr double kNoExponentialPhase = 10003.0;
constexpr double kNoExponentialWindow = 10002.0;
constexpr double kNoLogisticFit = -100007.0;
// Marker of a replicate value and of a gene value that has no value.
constexpr double kNoReplicateValue = -10004.0;
constexpr double kNoGeneValue = -10005.0;

// Value v (0..18) of a sample's result row is missing when it holds one of the
// three markers; values 10 to 17 describe the exponential windows and are also
// missing when the row's efficiency standard error (value 17) is negative,
// which no scan produces.
inline bool sampleValueMissing(const std::vector<double>& row, std::size_t v) {
    constexpr std::size_t kFirstWindowValue = 10;
    constexpr std::size_t kLastWindowValue = 17;
    const double value = row[v];
    if (value == kNoExponentialPhase || value == kNoExponentialWindow || value == kNoLogisticFit) return true;
    return v >= kFirstWindowValue && v <= kLastWindowValue && row[kLastWindowValue] < 0;
}

inline bool replicateValueMissing(double value) { return value == kNoReplicateValue; }
inline bool geneValueMissing(double value) { return value == kNoGeneValue; }

}  // namespace zentrimo

#endif
