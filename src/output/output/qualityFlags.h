// Quality flags: what a reader of the tidy table, the JSON document or the
// report should look at before trusting a number, and which statistics stand
// on a single value.
//
// The analyzer writes a standard error, SD or CV of one value as 0, and the
// result table keeps that 0. The other outputs show such a statistic as
// missing instead, and the flags say why:
//
//   single-window      sample: one exponential window was accepted, so its
//                      efficiency and p-value standard errors are missing
//   single-replicate   replicate group: one analysed sample gave its
//                      efficiency (or one sample its CT), so that part's SE
//                      and CV are missing; on that sample too; on a gene
//                      whose mean CVs take such a group's CV of 0
//   single-group       gene: one replicate group gave its efficiency (or
//                      CT), so its SE and mean CV are missing; on the
//                      samples of that group whose values it holds
//   efficiency-at-bound  sample: efficiency within 0.005 of the run's
//                      minEfficiency or maxEfficiency
//   efficiency-above-1 sample: efficiency above 1 (more than doubling per cycle)
//   replicate-outlier  sample: in a group of at least 3 analysed samples, its
//                      CT lies more than 0.5 cycle and more than 3 median
//                      absolute deviations from the group's median CT
//   negative-control-amplified  sample of type ntc, nac, ntp or nrt (from an
//                      instrument export) that has a CT; its ntc_ct_gap is
//                      that CT minus the lowest CT of an unknown (unkn) of
//                      the same target
//   late-ct            sample: CT above 35
//
// Counts follow the analyzer's records (analysis/resultLayout.h): a sample
// gives its group an efficiency when it was analysed (status 0) and a CT when
// it has one (status 0 or 10002); a group gives its gene each part it has.
#ifndef ZENTRIMO_OUTPUT_QUALITYFLAGS_H
#define ZENTRIMO_OUTPUT_QUALITYFLAGS_H

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace zentrimo {

struct ResultView;

enum class QualityFlag {
    singleWindow,
    singleReplicate,
    singleGroup,
    efficiencyAtBound,
    efficiencyAboveOne,
    replicateOutlier,
    negativeControlAmplified,
    lateCt,
};

// Every flag, in the order outputs list them.
constexpr std::array<QualityFlag, 8> kQualityFlags = {
    // clang-format off
        QualityFlag::singleWindow,       QualityFlag::singleReplicate,  QualityFlag::singleGroup,
        QualityFlag::efficiencyAtBound,  QualityFlag::efficiencyAboveOne, QualityFlag::replicateOutlier,
        QualityFlag::negativeControlAmplified, QualityFlag::lateCt,
};
// clang-format on

// A record's flags, each once, in the order of kQualityFlags.
using QualityFlags = std::vector<QualityFlag>;

// The flag's name as outputs write it ("single-window", ...).
const char* flagName(QualityFlag flag);
// Its rule in one sentence, for the report's legend.
const char* flagRule(QualityFlag flag);
// The names joined by `separator` ("" for no flag).
std::string flagList(const QualityFlags& flags, const char* separator);

// The thresholds of the rules.
constexpr double kBoundMargin = 0.005;        // efficiency-at-bound
constexpr double kLateCt = 35.0;              // late-ct: CT above this
constexpr std::size_t kOutlierGroupSize = 3;  // replicate-outlier: analysed samples at least
constexpr double kOutlierCycles = 0.5;        // ... more than this from the median
constexpr double kOutlierDeviations = 3.0;    // ... and more than this many MADs

// The rules on plain numbers; NaN never flags.
bool efficiencyAtBound(double efficiency, double minEfficiency, double maxEfficiency);
bool efficiencyAboveOne(double efficiency);
bool lateCt(double ct);
// Which of a group's CTs (those of its analysed samples) are outliers; none
// when there are fewer than kOutlierGroupSize.
std::vector<bool> replicateOutliers(const std::vector<double>& cts);

// Fills in the view the flags of every sample, group and gene, the marks of
// the statistics that stand on a single value, the groups' and genes' value
// counts and each amplified negative control's CT gap. viewResults calls it.
void addQualityFlags(ResultView& view);

}  // namespace zentrimo

#endif
