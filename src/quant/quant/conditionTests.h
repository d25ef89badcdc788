// Tests between conditions: does a target's expression differ between a
// condition and the control, or between several conditions? Per target, each
// biological sample of a condition is one replicate with one value, its log2
// normalised quantity; these functions take those values as plain vectors.
//
// Every function first drops NaN values (a sample without a value); the n's
// of a result count the values that remain. An infinite value (a quantity of
// 0 or of infinity upstream) is kept in the n's but gives no test. A
// statistic that does not exist is NaN and `reason` says why; `reason` is ""
// exactly when the p-value exists. Nothing here throws.
//
// Two groups, condition against control (x = condition, y = control):
//   difference   mean(x) - mean(y), the log2 fold change; given whenever both
//                groups have a value, by either test
//   Welch's t    t = difference / sqrt(s_x^2/n_x + s_y^2/n_y), s^2 the
//                sample variance (n - 1); the Welch-Satterthwaite degrees of
//                freedom df = (a_x + a_y)^2 / (a_x^2/(n_x-1) + a_y^2/(n_y-1)),
//                a = s^2/n; p = 2 P(T_df > |t|); the 95 % interval of the
//                difference is difference -+ t_{0.975,df} * sqrt(a_x + a_y).
//                Needs 2 values in each group. When neither group varies
//                (every value of a group equal) there is no standard error:
//                t, df, p and the interval are NaN, whether or not the means
//                differ, and the reason tells the two apart.
//   Mann-Whitney U = R_x - n_x(n_x+1)/2, R_x the sum of the condition's ranks
//                in both groups together (tied values share their mean
//                rank): the pairs in which the condition's value is larger,
//                a tie counting one half. Without ties and with n_x, n_y <= 20
//                the p-value is exact: the counts of every arrangement of the
//                ranks by U, p = min(1, 2 min(P(U' <= U), P(U' >= U))).
//                Otherwise the normal approximation with mean n_x n_y / 2,
//                variance n_x n_y / 12 * (N + 1 - sum(t^3 - t) / (N (N - 1)))
//                over the tie groups of size t (N = n_x + n_y), and the
//                continuity correction: z = max(0, |U - mean| - 0.5) / sd.
//                Needs 1 value in each group; when every value is tied the
//                variance is 0 and p is NaN. df and the interval of the
//                difference of means are NaN.
//   Hodges-Lehmann shift, with Mann-Whitney only: the median of the m n
//                differences x_i - y_j, the rank-based counterpart of the
//                difference, and its 95 % interval [d_(k), d_(mn+1-k)] over
//                the sorted differences, k - 1 the largest U with P(U' <=
//                U) <= 2.5 %: from the exact distribution where p is exact,
//                else k = floor(m n / 2 - 0.5 - 1.95996 sd) + 1. Groups too
//                small for 95 % (k < 1, e.g. 3 and 3) have no interval;
//                beyond a million pairs there is no shift.
//
// Several groups (one overall test over k conditions):
//   Welch's ANOVA   weights w_i = n_i / s_i^2, W their sum, m_w = sum w_i m_i / W;
//                   A = sum w_i (m_i - m_w)^2 / (k - 1),
//                   L = sum (1 - w_i/W)^2 / (n_i - 1),
//                   F = A / (1 + 2 (k - 2) L / (k^2 - 1)),
//                   df1 = k - 1, df2 = (k^2 - 1) / (3 L), p = P(F_df1,df2 > F).
//                   Needs 2 groups, 2 values in each and a group that varies
//                   in each (its weight is infinite otherwise). With two
//                   groups F is Welch's t squared, with the same p.
//   Kruskal-Wallis  H = (12 / (N (N + 1)) sum R_i^2 / n_i - 3 (N + 1)) / C,
//                   C = 1 - sum(t^3 - t) / (N^3 - N) the tie correction;
//                   df1 = k - 1 and p = P(chi^2_df1 > H); df2 is NaN. Needs 2
//                   groups with a value each, and values that are not all
//                   tied (C = 0).
//
// Benjamini-Hochberg: the adjusted p-values of a list, in its order:
// p_(i) m / i over the ascending order, made monotone from the largest down
// (each the minimum of itself and the ones above it) and at most 1. Only the
// numbers in 0 .. 1 count in m; the others (NaN, infinite, negative, above
// 1) are NaN in the result.
#ifndef ZENTRIMO_QUANT_CONDITIONTESTS_H
#define ZENTRIMO_QUANT_CONDITIONTESTS_H

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace zentrimo {

// One condition against the control, by one test.
struct TwoGroupTest {
    std::string method;          // "Welch t-test", "Mann-Whitney U exact", "Mann-Whitney U normal approximation"
    std::size_t nCondition = 0;  // values that count (NaN dropped)
    std::size_t nControl = 0;
    double meanCondition = std::nan("");
    double meanControl = std::nan("");
    double difference = std::nan("");  // meanCondition - meanControl: the log2 fold change
    double statistic = std::nan("");   // t (Welch) or U of the condition (Mann-Whitney)
    double df = std::nan("");          // Welch-Satterthwaite; NaN for Mann-Whitney
    double p = std::nan("");           // two-sided
    double low = std::nan("");         // 95 % interval of the difference; NaN for Mann-Whitney
    double high = std::nan("");
    double shift = std::nan("");     // Hodges-Lehmann (Mann-Whitney only): median of the pair differences
    double shiftLow = std::nan("");  // its 95 % interval
    double shiftHigh = std::nan("");
    std::string reason;  // why p is NaN; "" when it exists
};

// One test over all conditions of a target.
struct OverallTest {
    std::string method;               // "Welch ANOVA", "Kruskal-Wallis"
    std::vector<std::size_t> counts;  // values that count in each group, in the given order
    double statistic = std::nan("");  // F or H
    double df1 = std::nan("");
    double df2 = std::nan("");  // Welch ANOVA only
    double p = std::nan("");
    std::string reason;  // why p is NaN; "" when it exists
};

TwoGroupTest welchTTest(const std::vector<double>& condition, const std::vector<double>& control);
TwoGroupTest mannWhitneyTest(const std::vector<double>& condition, const std::vector<double>& control);

OverallTest welchAnova(const std::vector<std::vector<double>>& groups);
OverallTest kruskalWallis(const std::vector<std::vector<double>>& groups);

// Adjusted p-values in the order of `p`; see the header comment.
std::vector<double> benjaminiHochberg(const std::vector<double>& p);

}  // namespace zentrimo

#endif
