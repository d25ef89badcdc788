// Reference-target stability: which candidate reference targets vary least
// across the biological samples, and how many of them a normalisation
// should use.
//
// Input: the candidates' names and, per candidate, its log2 relative
// quantity in each sample (candidates x samples, the same sample order in
// every row). A sample in which any candidate has no finite value (NaN, an
// infinity from a quantity of 0) is left out of every figure and listed.
//
// For candidates j and k over the samples s that count:
//   A_jk(s) = log2 q_j(s) - log2 q_k(s)
//   V_jk    = SD over s of A_jk (n - 1 denominator)
//   M_j     = mean over the other candidates k of the current set of V_jk
// A low M is a stable target: its ratio to the others barely moves. M does
// not change when a candidate's quantities are all scaled by one factor.
//
// Stepwise exclusion: M is computed for the current set, every candidate's
// M at that step is kept, and the candidate with the highest M leaves the
// set; until two remain, whose step keeps their (equal) M and excludes none.
// M values within kStabilityTie of the highest count as tied, since a
// difference that small is the rounding of the sums and not a difference in
// stability; of tied candidates the later in input order leaves, so that the
// order in which the caller lists its candidates is its preference. An M
// that is not a number (only from an overflow) counts as the highest.
//
// Ranking: the last two candidates in input order, then the others in the
// reverse order of their exclusion; the most stable first.
//
// Normalisation factor of the n most stable candidates, in log2: NF_n(s) =
// the mean of their log2 quantities in s (the geometric mean of the
// quantities). Pairwise variation V_n/n+1 = SD over s of NF_n(s) -
// NF_n+1(s), for n = 2 .. candidates - 1: how much adding the next candidate
// still changes the factor. The recommended number of references is the
// first n with V_n/n+1 below kVariationLimit; when none is below, the n of
// the smallest V (the first of equal ones), and the result says so.
//
// Statistics that do not exist:
//   - fewer than 3 candidates: `problem` says so (the caller refuses those
//     the command line names, and warns of those a run offers); with
//     2 the single step still gives their M, there is no V and 2 are
//     recommended; with 1, its M is NaN and none is recommended;
//   - fewer than 2 samples that count: no SD, so every M is NaN, the single
//     step excludes none, there is no ranking, no V and no recommendation;
//   - candidates and rows that do not match, or a candidate named twice:
//     `problem` says so and nothing else is computed.
#ifndef ZENTRIMO_QUANT_REFERENCESTABILITY_H
#define ZENTRIMO_QUANT_REFERENCESTABILITY_H

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace zentrimo {

constexpr double kVariationLimit = 0.15;  // a V_n/n+1 below this: n references are enough
constexpr double kStabilityTie = 1e-10;   // M values (log2 units) this close to the highest are tied

// One candidate's M at one step.
struct StabilityValue {
    std::string target;
    double m = std::nan("");
};

// One step of the exclusion: the M of every candidate still in the set, in
// input order, and the one that leaves ("" at the last step).
struct StabilityStep {
    std::vector<StabilityValue> values;
    std::string excluded;
};

// V_n/n+1 with its label "V2/3", "V3/4", ...
struct PairwiseVariation {
    std::string label;
    std::size_t n = 0;  // the n of V_n/n+1: the references it speaks for
    double value = std::nan("");
};

struct ReferenceStability {
    std::vector<StabilityStep> steps;           // first with every candidate, last with two
    std::vector<PairwiseVariation> variations;  // V2/3 .. V(N-1)/N
    std::vector<std::string> ranking;           // the most stable first; empty without M
    std::size_t recommended = 0;                // references to use; 0: none can be recommended
    bool noVariationBelowLimit = false;         // no V is below kVariationLimit: `recommended` has the smallest
    std::string reason;                         // why `recommended` is what it is
    std::size_t samples = 0;                    // samples that count
    std::vector<std::size_t> leftOutSamples;    // indices (from 0) of samples without a finite value of each candidate
    // One line without "zentrimo: " when the candidates cannot be judged
    // ("fewer than 3 candidates", ...); empty otherwise.
    std::string problem;
};

// `log2Quantities[j][s]`: candidate j's log2 relative quantity in sample s.
ReferenceStability referenceStability(const std::vector<std::string>& targets,
                                      const std::vector<std::vector<double>>& log2Quantities);

}  // namespace zentrimo

#endif
