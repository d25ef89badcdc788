/*
 * Ranks candidate reference targets by their stability M and recommends how many of them to use.
 * The shape of the candidates-by-samples matrix is checked first, and only the samples in which
 * every candidate is finite are kept. Each pairwise V_jk is computed once and reused at every step
 * of the exclusion, which drops the least stable candidate until two remain. The remaining pair,
 * then the excluded candidates in reverse order, give the ranking, and a running sum along it
 * gives the normalisation factors behind each pairwise variation. The first variation below the
 * limit, or else the smallest, sets the recommended count, and every early return leaves a reason.
 */
#include "quant/referenceStability.h"

#include <cmath>
#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zentrimo {

namespace {

// SD of values with the n - 1 denominator, in two passes (mean, then the
// squared deviations from it) so that a large common offset, as a shifted
// log2 quantity has, costs no digits. NaN for fewer than 2 values.
double sdOf(const std::vector<double>& values) {
    const std::size_t n = values.size();
    if (n < 2) return std::nan("");
    double sum = 0;
    for (double v : values) sum += v;
    const double mean = sum / static_cast<double>(n);
    double squares = 0;
    // Squares are taken of deviations from the mean, not of the raw values: 100.1, 100.2 and 100.3
    // give squares 0.01 + 0 + 0.01 and an SD of 0.1, with no subtraction of two numbers near
    // 30000.
    for (double v : values) squares += (v - mean) * (v - mean);
    return std::sqrt(squares / static_cast<double>(n - 1));
}

std::string limitText() {
    std::ostringstream out;
    // Uses default stream formatting, so the limit 0.15 reads "0.15" in the reasons.
    out << kVariationLimit;
    return out.str();
}

// For example, variationLabel(2) is "V2/3": the 2 most stable candidates against 3.
std::string variationLabel(std::size_t n) { return "V" + std::to_string(n) + "/" + std::to_string(n + 1); }

// The first of the matrix's problems that keep any figure from being
// computed; "" when the rows match the candidates.
std::string shapeProblem(const std::vector<std::string>& targets, const std::vector<std::vector<double>>& rows) {
    // The count is checked first, because the row-length check below indexes targets by row.
    if (rows.size() != targets.size()) {
        return std::to_string(targets.size()) + " candidates but " + std::to_string(rows.size()) +
               " rows of quantities";
    }
    std::set<std::string> seen;
    for (const std::string& target : targets) {
        if (!seen.insert(target).second) return "candidate '" + target + "' is listed twice";
    }
    // Every row is compared with the first, so the message names the first candidate and the first
    // row whose length differs.
    for (std::size_t j = 1; j < rows.size(); ++j) {
        if (rows[j].size() != rows[0].size()) {
            return "the rows of '" + targets[0] + "' and '" + targets[j] +
                   "' differ in length: " + std::to_string(rows[0].size()) + " and " + std::to_string(rows[j].size()) +
                   " samples";
        }
    }
    return "";
}

// Which candidate of the set leaves: the highest M, a NaN above any number,
// and of tied ones the later in input order. `set` is in input order.
std::size_t leastStable(const std::vector<std::size_t>& set, const std::vector<double>& m) {
    // Starting from the last member means that when every M ties, the later candidate leaves. A
    // NaN overrides this, and the last NaN in input order is picked.
    std::size_t pick = set.back();
    bool nan = false;
    for (std::size_t j : set) {
        if (std::isnan(m[j])) {
            pick = j;
            nan = true;
        }
    }
    if (nan) return pick;
    double highest = m[set.front()];
    for (std::size_t j : set) {
        if (m[j] > highest) highest = m[j];
    }
    // Every M within kStabilityTie of the highest qualifies, and the loop keeps the last of them:
    // M values of 0.30000000000001 and 0.3 tie, and the later of the two leaves.
    for (std::size_t j : set) {
        if (m[j] >= highest - kStabilityTie) pick = j;
    }
    return pick;
}

}  // namespace

ReferenceStability referenceStability(const std::vector<std::string>& targets,
                                      const std::vector<std::vector<double>>& log2Quantities) {
    ReferenceStability result;
    // A shape problem stops everything, leaving steps, ranking and reason empty.
    const std::string shape = shapeProblem(targets, log2Quantities);
    if (!shape.empty()) {
        result.problem = shape;
        return result;
    }
    const std::size_t count = targets.size();
    // Too few candidates is recorded as a problem, but from 1 candidate up the figures that exist
    // are still computed.
    if (count < 3) result.problem = "fewer than 3 candidates";
    if (count == 0) {
        result.reason = "no candidates";
        return result;
    }

    // The samples in which every candidate has a finite value, as columns.
    const std::size_t allSamples = log2Quantities[0].size();
    std::vector<std::vector<double>> q(count);
    // A sample is kept only when every candidate is finite in it; otherwise its index goes to
    // leftOutSamples, so samples plus that list's size is the sample count.
    for (std::size_t s = 0; s < allSamples; ++s) {
        bool finite = true;
        for (std::size_t j = 0; j < count; ++j) finite = finite && std::isfinite(log2Quantities[j][s]);
        if (!finite) {
            result.leftOutSamples.push_back(s);
            continue;
        }
        for (std::size_t j = 0; j < count; ++j) q[j].push_back(log2Quantities[j][s]);
    }
    result.samples = q[0].size();

    // Without an SD (one candidate, or fewer than two samples) the single step has every M as NaN
    // and there is no ranking, so recommended stays 0.
    if (count == 1 || result.samples < 2) {
        StabilityStep step;
        for (const std::string& target : targets) step.values.push_back({target, std::nan("")});
        result.steps.push_back(step);
        result.reason =
            count == 1 ? "one candidate: no M" : "fewer than 2 samples with a finite value of every candidate: no M";
        return result;
    }

    // V_jk once per pair; V_kj is the same number.
    std::vector<std::vector<double>> v(count, std::vector<double>(count, 0.0));
    std::vector<double> ratios(result.samples);
    for (std::size_t j = 0; j < count; ++j) {
        for (std::size_t k = j + 1; k < count; ++k) {
            // Computes A_jk for each sample; q is in log2, so the difference is the log of the
            // ratio.
            for (std::size_t s = 0; s < result.samples; ++s) ratios[s] = q[j][s] - q[k][s];
            v[j][k] = v[k][j] = sdOf(ratios);
        }
    }

    // Stepwise exclusion down to two candidates.
    std::vector<std::size_t> set;
    for (std::size_t j = 0; j < count; ++j) set.push_back(j);
    std::vector<std::size_t> excluded;
    std::vector<double> m(count, std::nan(""));
    while (true) {
        StabilityStep step;
        for (std::size_t j : set) {
            double sum = 0;
            for (std::size_t k : set) {
                if (k != j) sum += v[j][k];
            }
            // The set has at least 2 members here, so the divisor is at least 1. With V01 = 0.2,
            // V02 = 0.4 and V12 = 0.3, the M values are 0.3, 0.25 and 0.35, so candidate 2 leaves;
            // the two that remain then share M = 0.2.
            m[j] = sum / static_cast<double>(set.size() - 1);
            step.values.push_back({targets[j], m[j]});
        }
        // The step with two candidates records their M but excludes none.
        if (set.size() <= 2) {
            result.steps.push_back(step);
            break;
        }
        const std::size_t out = leastStable(set, m);
        step.excluded = targets[out];
        result.steps.push_back(step);
        excluded.push_back(out);
        std::vector<std::size_t> rest;
        for (std::size_t j : set) {
            if (j != out) rest.push_back(j);
        }
        set = rest;
    }

    // The set keeps input order, so the two that remain come first in that order, followed by the
    // latest excluded; in the example above the ranking is 0, 1, 2.
    std::vector<std::size_t> ranking = set;
    for (auto it = excluded.rbegin(); it != excluded.rend(); ++it) ranking.push_back(*it);
    for (std::size_t j : ranking) result.ranking.push_back(targets[j]);

    // With two candidates there is no NF_3, so no V is computed.
    if (count == 2) {
        result.recommended = 2;
        result.reason = "2 candidates: no pairwise variation, both are used";
        return result;
    }

    // NF_n(s) from the running sum over the n most stable; V_n/n+1 once
    // NF_n+1 is known.
    std::vector<double> sum(result.samples, 0.0);
    std::vector<double> previous(result.samples, 0.0);  // NF_n-1
    std::vector<double> differences(result.samples);
    // previous starts at 0, so the first pass's differences mean nothing. A V is recorded only
    // from n = 3 on, when differences holds NF_n-1 - NF_n, labelled with n - 1.
    for (std::size_t n = 1; n <= count; ++n) {
        for (std::size_t s = 0; s < result.samples; ++s) {
            sum[s] += q[ranking[n - 1]][s];
            const double nf = sum[s] / static_cast<double>(n);
            differences[s] = previous[s] - nf;
            previous[s] = nf;
        }
        if (n >= 3) result.variations.push_back({variationLabel(n - 1), n - 1, sdOf(differences)});
    }

    const PairwiseVariation* chosen = nullptr;
    // The first V below the limit wins, even when a later one is smaller.
    for (const PairwiseVariation& variation : result.variations) {
        if (variation.value < kVariationLimit) {
            chosen = &variation;
            break;
        }
    }
    if (chosen) {
        result.recommended = chosen->n;
        result.reason = chosen->label + " is below " + limitText() + ": the " + std::to_string(chosen->n) +
                        " most stable candidates are enough";
        return result;
    }
    for (const PairwiseVariation& variation : result.variations) {
        // The strict < keeps the first of equal values, and a NaN never wins.
        if (!std::isnan(variation.value) && (!chosen || variation.value < chosen->value)) chosen = &variation;
    }
    result.noVariationBelowLimit = true;
    if (!chosen) {
        result.reason = "no pairwise variation is a number";
        return result;
    }
    result.recommended = chosen->n;
    result.reason = "no pairwise variation below " + limitText() + ": " + chosen->label + " is the smallest";
    return result;
}

}  // namespace zentrimo
