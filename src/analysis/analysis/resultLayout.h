// The shape of a run's results, kept in one place: the 19 values of a
// sample's result row, the positions in the replicate and gene records, the
// names of each value, and the markers a record holds where a value does
// not exist. The codes a run ends with are in base/exitStatus.h. The analyzer fills
// records in this layout; the result table, the tidy and JSON writers, the
// report and the command line all read it from here.
#ifndef ZENTRIMO_ANALYSIS_RESULTLAYOUT_H
#define ZENTRIMO_ANALYSIS_RESULTLAYOUT_H

#include "base/exitStatus.h"

#include <array>
#include <cstddef>
#include <vector>

namespace zentrimo {

// ---------------------------------------------------------------- sample rows

// The values of a sample's result row, in row (and table) order.
enum SampleValue : std::size_t {
    kLogisticA,            // A[1], the curve's height above the background
    kLogisticB,            // A[3], the steepness
    kLogisticX0,           // A[2], the inflection cycle
    kLogisticY0,           // A[0], the background
    kLogisticPValue,       // p-value of the logistic fit's F-test
    kNoiseSpe,             // SigA[0], the background's standard error
    kEndOfExpPhaseSdm,     // fluorescence at CP(SDM)
    kCpSpe,                // cycle where the curve rises above the noise
    kCpSdm,                // cycle of the second-derivative maximum
    kDynamicThreshold,     // halfway between noise level and the curve at CP(SDM)
    kLowerCycle,           // 1-based position of the exponential phase's first reading
    kUpperCycle,           // 1-based position of its last reading
    kPointsForRegression,  // readings in the phase
    kRegressionWindows,    // accepted exponential windows
    kWeightedPValue,
    kWeightedPValueStderr,
    kEfficiency,
    kEfficiencyStderr,
    kCt,
    kSampleValueCount
};
constexpr std::size_t kSampleValues = kSampleValueCount;

// Values kLowerCycle to kEfficiencyStderr describe the exponential windows.
constexpr std::size_t kFirstWindowValue = kLowerCycle;
constexpr std::size_t kLastWindowValue = kEfficiencyStderr;

// ------------------------------------------------ replicate and gene records

// A replicate record holds, while samples are merged, a sum, a sum of squares
// and a count for efficiency and for CT; once finished, the mean, its
// standard error and the CV% of each. The table writes all six.
enum ReplicateValue : std::size_t {
    kGroupEfficiencyMean,
    kGroupEfficiencyStderr,
    kGroupEfficiencyCv,
    kGroupCtMean,
    kGroupCtStderr,
    kGroupCtCv,
    kReplicateValueCount
};
constexpr std::size_t kReplicateValues = kReplicateValueCount;
constexpr std::size_t kEfficiencyPart = kGroupEfficiencyMean;  // first of the efficiency part
constexpr std::size_t kCtPart = kGroupCtMean;                  // first of the CT part

// A gene record holds six values while groups are merged (efficiency sum, sum
// of squares, sum of CV%, count; CT CV% sum, count); once finished its first
// four are the ones the table writes.
enum GeneValue : std::size_t {
    kGeneEfficiencyMean,
    kGeneEfficiencyStderr,
    kGeneEfficiencyCvMean,
    kGeneCtCvMean,
    kGeneValueCount
};
constexpr std::size_t kGeneValues = kGeneValueCount;
constexpr std::size_t kGeneRecordSize = 6;

// ------------------------------------------------------------ result schema

// Each value of a row or record with the two names it goes by: its title in
// the result table (a stored format: kept as it stands, colons and all) and
// its name in the tidy table and the JSON document. One table a record, in
// its order; the enums above give the positions.
struct ValueNames {
    std::size_t value;
    const char* title;
    const char* name;
};

constexpr std::array<ValueNames, kSampleValues> kSampleValueNames = {{
    {kLogisticA, "Logistic_a:", "logistic_a"},
    {kLogisticB, "Logistic_b:", "logistic_b"},
    {kLogisticX0, "Logistic_X0:", "logistic_x0"},
    {kLogisticY0, "Logistic_Y0:", "logistic_y0"},
    {kLogisticPValue, "Logistic_Pvalue:", "logistic_pvalue"},
    {kNoiseSpe, "Noise(SPE):", "noise_spe"},
    {kEndOfExpPhaseSdm, "EndofExpPhase(SDM):", "end_of_exp_phase_sdm"},
    {kCpSpe, "CP(SPE):", "cp_spe"},
    {kCpSdm, "CP(SDM):", "cp_sdm"},
    {kDynamicThreshold, "DynamicThreshold:", "dynamic_threshold"},
    {kLowerCycle, "LowerCycleNumber:", "lower_cycle"},
    {kUpperCycle, "UpperCycleNumber:", "upper_cycle"},
    {kPointsForRegression, "PointsForRegression:", "points_for_regression"},
    {kRegressionWindows, "Number_OfRegressionWindows:", "regression_windows"},
    {kWeightedPValue, "WeightedAverage_OfPvalue:", "weighted_pvalue"},
    {kWeightedPValueStderr, "Stderr_OfWeightedPvalue:", "weighted_pvalue_stderr"},
    {kEfficiency, "WeightedAverage_OfEfficiency:", "efficiency"},
    {kEfficiencyStderr, "Stderr_OfWeightedEfficiency:", "efficiency_stderr"},
    {kCt, "CT:", "ct"},
}};

// Two replicate titles and two gene titles have no closing colon.
constexpr std::array<ValueNames, kReplicateValues> kReplicateValueNames = {{
    {kGroupEfficiencyMean, "AverageEfficiency_OfReplicateSamples", "efficiency_mean"},
    {kGroupEfficiencyStderr, "StdErr_OfReplicateSamplesEfficiency:", "efficiency_stderr"},
    {kGroupEfficiencyCv, "CoefficientVariation(CV%)_OfReplicateSamplesEfficiencies:", "efficiency_cv_percent"},
    {kGroupCtMean, "AverageCT_OfReplicateSamples:", "ct_mean"},
    {kGroupCtStderr, "StdErr_OfReplicateSamplesCT:", "ct_stderr"},
    {kGroupCtCv, "CV%_OfReplicateSamplesCTs:", "ct_cv_percent"},
}};

constexpr std::array<ValueNames, kGeneValues> kGeneValueNames = {{
    {kGeneEfficiencyMean, "AverageEfficiency_OfGenes:", "efficiency_mean"},
    {kGeneEfficiencyStderr, "Stdev_OfGenesEfficiency:", "efficiency_stderr"},
    {kGeneEfficiencyCvMean, "MeanCV%_OfGenesEfficiencies", "efficiency_cv_percent_mean"},
    {kGeneCtCvMean, "MeanCV%_OfGenesCTs", "ct_cv_percent_mean"},
}};

// The titles of the table's other lines.
constexpr const char* kCornerTitleText = "SampleNames:";
constexpr const char* kSampleCountTitleText = "TotalSampleNumber:";
constexpr const char* kReplicateHeaderTitleText = "ReplicateSampleNames:";
constexpr const char* kGeneHeaderTitleText = "GeneNames";

// Every entry stands at its own position.
template <std::size_t N>
constexpr bool inOrder(const std::array<ValueNames, N>& names) {
    for (std::size_t k = 0; k < N; ++k) {
        if (names[k].value != k) return false;
    }
    return true;
}
static_assert(inOrder(kSampleValueNames) && inOrder(kReplicateValueNames) && inOrder(kGeneValueNames),
              "a value's names stand at its position");

// ---------------------------------------------------------------- titles

// Positions in the analyzer's 33 result titles: the corner title, one per
// sample value (kSampleTitle + v), the sample count, then the replicate and
// gene headers each followed by one title per value.
constexpr std::size_t kCornerTitle = 0;
constexpr std::size_t kSampleTitle = 1;
constexpr std::size_t kSampleCountTitle = kSampleTitle + kSampleValues;
constexpr std::size_t kReplicateHeaderTitle = kSampleCountTitle + 1;
constexpr std::size_t kReplicateTitle = kReplicateHeaderTitle + 1;
constexpr std::size_t kGeneHeaderTitle = kReplicateTitle + kReplicateValues;
constexpr std::size_t kGeneTitle = kGeneHeaderTitle + 1;
constexpr std::size_t kTitleCount = kGeneTitle + kGeneValues;
static_assert(kTitleCount == 33, "the result table has 33 titles");

// Markers of a replicate value and of a gene value that does not exist.
constexpr double kNoReplicateValue = -10004.0;
constexpr double kNoGeneValue = -10005.0;

// Value v of a sample's result row is missing when it holds one of the three
// sample codes; the window values are also missing when the row's efficiency
// standard error is negative, which no scan produces.
inline bool sampleValueMissing(const std::vector<double>& row, std::size_t v) {
    const double value = row[v];
    if (value == kNoExponentialPhase || value == kNoExponentialWindow || value == kLogisticFitFailed) return true;
    return v >= kFirstWindowValue && v <= kLastWindowValue && row[kLastWindowValue] < 0;
}
inline bool replicateValueMissing(double value) { return value == kNoReplicateValue; }
inline bool geneValueMissing(double value) { return value == kNoGeneValue; }

}  // namespace zentrimo

#endif
