// The steps of the relative quantification that only reactions from several
// plates take: the inter-run calibration of each plate, and the merging of a
// sample's values from several plates into one row (see "Several plates" in
// relativeQuantity.h). Apart from the steps of one run, which most runs take
// alone.
#include "quant/quantDetail.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zentrimo::quantDetail {

// Subtracts from every log2 RQ of a plate and target the plate's calibration
// factor: the mean over the inter-run calibrators on that plate of their
// log2 RQ less their mean over the plates.
void calibrateBetweenPlates(std::vector<QuantRow>& rows, const std::vector<Group>& groups,
                            const std::vector<std::string>& calibrators) {
    const auto isCalibrator = [&](const std::string& sample) {
        return std::find(calibrators.begin(), calibrators.end(), sample) != calibrators.end();
    };
    // Each calibrator's mean log2 RQ over the plates, per target.
    std::map<std::pair<std::string, std::string>, std::pair<double, std::size_t>> acrossPlates;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (!isCalibrator(rows[k].sample)) continue;
        auto& [sum, count] = acrossPlates[{rows[k].target, rows[k].sample}];
        sum += rows[k].log2Rq;
        ++count;
    }
    // The factor of each plate and target, with its SE.
    struct Factor {
        double sum = 0, squaredErrors = 0;
        std::size_t count = 0;
    };
    std::map<std::pair<std::string, std::string>, Factor> factors;  // (target, plate)
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (!isCalibrator(rows[k].sample)) continue;
        const auto& [sum, count] = acrossPlates[{rows[k].target, rows[k].sample}];
        Factor& f = factors[{rows[k].target, groups[k].block}];
        f.sum += rows[k].log2Rq - sum / static_cast<double>(count);
        f.squaredErrors += rows[k].log2RqSe * rows[k].log2RqSe;
        ++f.count;
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto found = factors.find({rows[k].target, groups[k].block});
        if (found == factors.end()) {
            addFlag(rows[k], QuantFlag::notCalibrated);
            continue;
        }
        const double n = static_cast<double>(found->second.count);
        const double factor = found->second.sum / n;
        const double factorSe = std::sqrt(found->second.squaredErrors) / n;
        rows[k].log2Rq -= factor;
        rows[k].log2RqSe = std::sqrt(rows[k].log2RqSe * rows[k].log2RqSe + factorSe * factorSe);
    }
}

// One row per target and sample: the values of the plates averaged, their
// replicates pooled.
void mergePlates(std::vector<QuantRow>& rows, std::vector<Group>& groups) {
    std::vector<QuantRow> merged;
    std::vector<Group> mergedGroups;
    std::vector<std::vector<std::size_t>> parts;
    std::map<std::pair<std::string, std::string>, std::size_t> rowOf;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto [at, added] = rowOf.emplace(std::make_pair(rows[k].target, rows[k].sample), parts.size());
        if (added) parts.emplace_back();
        parts[at->second].push_back(k);
    }
    for (const std::vector<std::size_t>& part : parts) {
        QuantRow row = rows[part.front()];
        Group group = groups[part.front()];
        if (part.size() > 1) {
            double rq = 0, rqErrors = 0, efficiency = 0, efficiencyErrors = 0;
            for (std::size_t k : part) {
                rq += rows[k].log2Rq;
                rqErrors += rows[k].log2RqSe * rows[k].log2RqSe;
                efficiency += rows[k].efficiency;
                efficiencyErrors += term(rows[k].efficiencySe) * term(rows[k].efficiencySe);
                for (QuantFlag flag : rows[k].flags) addFlag(row, flag);
                if (!(rows[k].standardQuantity == row.standardQuantity)) row.standardQuantity = std::nan("");
                if (k == part.front()) continue;
                group.cts.insert(group.cts.end(), groups[k].cts.begin(), groups[k].cts.end());
                group.efficiencies.insert(group.efficiencies.end(), groups[k].efficiencies.begin(),
                                          groups[k].efficiencies.end());
            }
            const double k = static_cast<double>(part.size());
            row.log2Rq = rq / k;
            row.log2RqSe = std::sqrt(rqErrors) / k;
            if (row.efficiencySource != EfficiencySource::gene && row.efficiencySource != EfficiencySource::given &&
                row.efficiencySource != EfficiencySource::standardCurve) {
                row.efficiency = efficiency / k;
                row.efficiencySe = std::sqrt(efficiencyErrors) / k;
            }
            const Spread ct = spreadOf(group.cts);
            row.n = ct.n;
            row.ctMean = ct.mean;
            row.ctSe = ct.se;
            // Replicates of several plates are not one replicate; their
            // spread is judged on each plate (the flags of the parts), not
            // across the plates' shifts.
            row.flags.erase(std::remove(row.flags.begin(), row.flags.end(), QuantFlag::singleReplicate),
                            row.flags.end());
        }
        group.block.clear();
        merged.push_back(std::move(row));
        mergedGroups.push_back(std::move(group));
    }
    rows = std::move(merged);
    groups = std::move(mergedGroups);
}

}  // namespace zentrimo::quantDetail
