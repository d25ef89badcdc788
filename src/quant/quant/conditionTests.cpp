#include "quant/conditionTests.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/policies/policy.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zentrimo {

namespace {

constexpr std::size_t kLargestExactGroup = 20;    // Mann-Whitney: exact p up to this n in both groups
constexpr double kTwoSidedTail = 0.025;           // each tail of the 95 % interval
constexpr double kNormal975 = 1.959963984540054;  // the standard normal quantile of 0.975
constexpr std::size_t kMostPairs = 1000000;       // Hodges-Lehmann shift up to this many pairs of values

// Every Boost.Math error gives NaN (or the limit) instead of throwing: the
// arguments are checked before each call, and a result that is not a number
// still reaches the caller as NaN, never as an exception.
using NoThrow = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::denorm_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::rounding_error<boost::math::policies::ignore_error>,
    boost::math::policies::indeterminate_result_error<boost::math::policies::ignore_error>>;

double notANumber() { return std::nan(""); }

// P(T > t) with df degrees of freedom; NaN unless both are numbers and df > 0.
double studentUpperTail(double t, double df) {
    if (std::isnan(t) || !(df > 0) || std::isinf(df)) return notANumber();
    try {
        return boost::math::cdf(boost::math::complement(boost::math::students_t_distribution<double, NoThrow>(df), t));
    } catch (...) {
        return notANumber();
    }
}

// The t value with `tail` of the distribution above it.
double studentQuantileAbove(double tail, double df) {
    if (!(df > 0) || std::isinf(df)) return notANumber();
    try {
        return boost::math::quantile(
            boost::math::complement(boost::math::students_t_distribution<double, NoThrow>(df), tail));
    } catch (...) {
        return notANumber();
    }
}

double fisherUpperTail(double f, double df1, double df2) {
    if (std::isnan(f) || !(df1 > 0) || !(df2 > 0) || std::isinf(df1) || std::isinf(df2)) return notANumber();
    if (f <= 0) return 1.0;
    try {
        return boost::math::cdf(
            boost::math::complement(boost::math::fisher_f_distribution<double, NoThrow>(df1, df2), f));
    } catch (...) {
        return notANumber();
    }
}

double chiSquaredUpperTail(double x, double df) {
    if (std::isnan(x) || !(df > 0) || std::isinf(df)) return notANumber();
    if (x <= 0) return 1.0;
    try {
        return boost::math::cdf(boost::math::complement(boost::math::chi_squared_distribution<double, NoThrow>(df), x));
    } catch (...) {
        return notANumber();
    }
}

double normalUpperTail(double z) {
    if (std::isnan(z)) return notANumber();
    try {
        const boost::math::normal_distribution<double, NoThrow> standard(0.0, 1.0);
        return boost::math::cdf(boost::math::complement(standard, z));
    } catch (...) {
        return notANumber();
    }
}

std::vector<double> withoutNaN(const std::vector<double>& values) {
    std::vector<double> kept;
    kept.reserve(values.size());
    for (double v : values) {
        if (!std::isnan(v)) kept.push_back(v);
    }
    return kept;
}

bool hasInfinity(const std::vector<double>& values) {
    return std::any_of(values.begin(), values.end(), [](double v) { return std::isinf(v); });
}

// Mean and sample variance of one group, the variance from the deviations
// from the mean. Values that are all equal have a variance of exactly 0:
// their mean can differ from them in the last digit, and a variance of
// 1e-32 from that would be a spread the data do not have.
struct Moments {
    double n = 0;
    double mean = notANumber();
    double variance = notANumber();  // NaN for fewer than 2 values
};

Moments momentsOf(const std::vector<double>& values) {
    Moments m;
    m.n = static_cast<double>(values.size());
    if (values.empty()) return m;
    double sum = 0;
    for (double v : values) sum += v;
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    const bool allEqual = *lowest == *highest;
    m.mean = allEqual ? *lowest : sum / m.n;
    if (values.size() < 2) return m;
    if (allEqual) {
        m.variance = 0.0;
        return m;
    }
    double squares = 0;
    for (double v : values) squares += (v - m.mean) * (v - m.mean);
    m.variance = squares / (m.n - 1);
    return m;
}

// Ranks of all groups' values together, tied values sharing their mean rank.
struct Ranking {
    std::vector<double> rankSums;  // per group
    double n = 0;                  // all values
    double ties = 0;               // sum of t^3 - t over the tie groups
    bool tied = false;             // some value occurs more than once
};

Ranking rank(const std::vector<std::vector<double>>& groups) {
    struct Entry {
        double value;
        std::size_t group;
    };
    std::vector<Entry> entries;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (double v : groups[g]) entries.push_back({v, g});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.value < b.value; });
    Ranking r;
    r.rankSums.assign(groups.size(), 0.0);
    r.n = static_cast<double>(entries.size());
    for (std::size_t first = 0; first < entries.size();) {
        std::size_t last = first + 1;
        while (last < entries.size() && entries[last].value == entries[first].value) ++last;
        // Ranks first + 1 .. last (1-based) share their mean.
        const double size = static_cast<double>(last - first);
        const double meanRank = (static_cast<double>(first + 1) + static_cast<double>(last)) / 2.0;
        for (std::size_t k = first; k < last; ++k) r.rankSums[entries[k].group] += meanRank;
        if (last - first > 1) {
            r.tied = true;
            r.ties += size * size * size - size;
        }
        first = last;
    }
    return r;
}

// The exact distribution of Mann-Whitney's U for groups of m and n values
// without ties: the number of arrangements of the ranks with each U, all
// C(m+n, m) of them equally likely. count[i][j][u], the arrangements of i
// and j values with U = u, follows from whether the largest value is of the
// first group (it is larger than all j others: u - j) or of the second (u
// unchanged). The counts stay below C(40, 20) < 2^53, so they and their sums
// are exact in a 64-bit integer and in a double.
struct UDistribution {
    std::vector<std::uint64_t> counts;  // by U = 0 .. m n
    std::uint64_t total = 0;

    // P(U <= u) and P(U >= u).
    double atMost(double u) const {
        std::uint64_t sum = 0;
        for (std::size_t k = 0; k < counts.size() && static_cast<double>(k) <= u; ++k) sum += counts[k];
        return static_cast<double>(sum) / static_cast<double>(total);
    }
    double atLeast(double u) const {
        std::uint64_t sum = 0;
        for (std::size_t k = counts.size(); k-- > 0 && static_cast<double>(k) >= u;) sum += counts[k];
        return static_cast<double>(sum) / static_cast<double>(total);
    }
};

UDistribution uDistribution(std::size_t m, std::size_t n) {
    std::vector<std::vector<std::vector<std::uint64_t>>> count(m + 1, std::vector<std::vector<std::uint64_t>>(n + 1));
    for (std::size_t i = 0; i <= m; ++i) {
        for (std::size_t j = 0; j <= n; ++j) {
            std::vector<std::uint64_t>& c = count[i][j];
            c.assign(i * j + 1, 0);
            if (i == 0 || j == 0) {
                c[0] = 1;
                continue;
            }
            const std::vector<std::uint64_t>& firstLargest = count[i - 1][j];
            const std::vector<std::uint64_t>& secondLargest = count[i][j - 1];
            for (std::size_t k = 0; k < firstLargest.size(); ++k) c[k + j] += firstLargest[k];
            for (std::size_t k = 0; k < secondLargest.size(); ++k) c[k] += secondLargest[k];
        }
    }
    UDistribution d;
    d.counts = count[m][n];
    for (std::uint64_t c : d.counts) d.total += c;
    return d;
}

// The differences x_i - y_j of every pair, ascending.
std::vector<double> pairDifferences(const std::vector<double>& x, const std::vector<double>& y) {
    std::vector<double> d;
    d.reserve(x.size() * y.size());
    for (double a : x) {
        for (double b : y) d.push_back(a - b);
    }
    std::sort(d.begin(), d.end());
    return d;
}

double medianOfSorted(const std::vector<double>& sorted) {
    const std::size_t half = sorted.size() / 2;
    return sorted.size() % 2 == 1 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
}

// The Hodges-Lehmann shift and its interval from the sorted differences:
// [d_(k), d_(mn+1-k)] (1-based) with k - 1 the largest U of at most 2.5 % in
// the lower tail. No k (too few arrangements for 95 %): the interval is NaN.
void hodgesLehmann(TwoGroupTest& result, const std::vector<double>& differences, std::size_t k) {
    result.shift = medianOfSorted(differences);
    if (k < 1 || k > differences.size()) return;
    result.shiftLow = differences[k - 1];
    result.shiftHigh = differences[differences.size() - k];
}

// What both two-group tests share, whatever the test: the
// values that count, their means and the difference.
TwoGroupTest twoGroupStart(const char* method, const std::vector<double>& x, const std::vector<double>& y) {
    TwoGroupTest result;
    result.method = method;
    result.nCondition = x.size();
    result.nControl = y.size();
    const Moments mx = momentsOf(x);
    const Moments my = momentsOf(y);
    result.meanCondition = mx.mean;
    result.meanControl = my.mean;
    result.difference = mx.mean - my.mean;
    return result;
}

}  // namespace

TwoGroupTest welchTTest(const std::vector<double>& condition, const std::vector<double>& control) {
    const std::vector<double> x = withoutNaN(condition);
    const std::vector<double> y = withoutNaN(control);
    TwoGroupTest result = twoGroupStart("Welch t-test", x, y);
    if (x.size() < 2 || y.size() < 2) {
        result.reason = "a group has fewer than 2 values";
        return result;
    }
    if (hasInfinity(x) || hasInfinity(y)) {
        result.reason = "a value is infinite";
        result.difference = notANumber();
        return result;
    }
    const Moments mx = momentsOf(x);
    const Moments my = momentsOf(y);
    const double ax = mx.variance / mx.n;
    const double ay = my.variance / my.n;
    const double se = std::sqrt(ax + ay);
    if (!(se > 0)) {
        result.reason = result.difference == 0
                            ? "every value is the same: no spread, so no t"
                            : "the values of each group are all equal but the means differ: no spread to "
                              "measure the difference against, so no t";
        return result;
    }
    const double t = result.difference / se;
    const double df = (ax + ay) * (ax + ay) / (ax * ax / (mx.n - 1) + ay * ay / (my.n - 1));
    result.statistic = t;
    result.df = df;
    result.p = std::min(1.0, 2.0 * studentUpperTail(std::fabs(t), df));
    const double q = studentQuantileAbove(kTwoSidedTail, df);
    result.low = result.difference - q * se;
    result.high = result.difference + q * se;
    if (std::isnan(result.p)) result.reason = "the values are too far apart for a p-value";
    return result;
}

TwoGroupTest mannWhitneyTest(const std::vector<double>& condition, const std::vector<double>& control) {
    const std::vector<double> x = withoutNaN(condition);
    const std::vector<double> y = withoutNaN(control);
    TwoGroupTest result = twoGroupStart("Mann-Whitney U", x, y);
    if (x.empty() || y.empty()) {
        result.reason = "a group has no values";
        return result;
    }
    if (hasInfinity(x) || hasInfinity(y)) {
        result.reason = "a value is infinite";
        result.difference = notANumber();
        return result;
    }
    const Ranking r = rank({x, y});
    const double m = static_cast<double>(x.size());
    const double n = static_cast<double>(y.size());
    const double u = r.rankSums[0] - m * (m + 1) / 2;
    result.statistic = u;
    const bool shifted = x.size() * y.size() <= kMostPairs;
    const std::vector<double> differences = shifted ? pairDifferences(x, y) : std::vector<double>();
    if (!r.tied && x.size() <= kLargestExactGroup && y.size() <= kLargestExactGroup) {
        result.method = "Mann-Whitney U exact";
        const UDistribution d = uDistribution(x.size(), y.size());
        result.p = std::min(1.0, 2.0 * std::min(d.atMost(u), d.atLeast(u)));
        std::size_t k = 0;
        while (k < d.counts.size() && d.atMost(static_cast<double>(k)) <= kTwoSidedTail) ++k;
        if (shifted) hodgesLehmann(result, differences, k);
        return result;
    }
    result.method = "Mann-Whitney U normal approximation";
    const double N = r.n;
    const double variance = m * n / 12.0 * ((N + 1) - r.ties / (N * (N - 1)));
    if (shifted) result.shift = medianOfSorted(differences);
    if (!(variance > 0)) {
        result.reason = "every value is the same: no ranks to compare";
        return result;
    }
    const double sd = std::sqrt(variance);
    const double z = std::max(0.0, std::fabs(u - m * n / 2) - 0.5) / sd;
    result.p = std::min(1.0, 2.0 * normalUpperTail(z));
    // k - 1 the largest U whose lower tail, continuity corrected, is at most
    // 2.5 %: U + 0.5 <= m n / 2 - z_0.975 sd.
    const double kLow = std::floor(m * n / 2 - 0.5 - kNormal975 * sd) + 1;
    if (shifted && kLow >= 1) hodgesLehmann(result, differences, static_cast<std::size_t>(kLow));
    return result;
}

OverallTest welchAnova(const std::vector<std::vector<double>>& groups) {
    OverallTest result;
    result.method = "Welch ANOVA";
    std::vector<Moments> moments;
    bool infinite = false;
    for (const std::vector<double>& group : groups) {
        const std::vector<double> values = withoutNaN(group);
        result.counts.push_back(values.size());
        moments.push_back(momentsOf(values));
        infinite = infinite || hasInfinity(values);
    }
    if (groups.size() < 2) {
        result.reason = "fewer than 2 groups";
        return result;
    }
    for (const Moments& m : moments) {
        if (m.n < 2) {
            result.reason = "a group has fewer than 2 values";
            return result;
        }
    }
    if (infinite) {
        result.reason = "a value is infinite";
        return result;
    }
    for (const Moments& m : moments) {
        if (!(m.variance > 0)) {
            result.reason = "the values of a group are all equal: no spread to weigh its mean by";
            return result;
        }
    }
    const double k = static_cast<double>(groups.size());
    std::vector<double> weights;
    double W = 0;
    double weightedSum = 0;
    for (const Moments& m : moments) {
        weights.push_back(m.n / m.variance);
        W += weights.back();
        weightedSum += weights.back() * m.mean;
    }
    const double weightedMean = weightedSum / W;
    double between = 0;
    double lambda = 0;
    for (std::size_t g = 0; g < moments.size(); ++g) {
        const double d = moments[g].mean - weightedMean;
        between += weights[g] * d * d;
        const double share = 1 - weights[g] / W;
        lambda += share * share / (moments[g].n - 1);
    }
    const double A = between / (k - 1);
    const double B = 1 + 2 * (k - 2) * lambda / (k * k - 1);
    result.statistic = A / B;
    result.df1 = k - 1;
    result.df2 = (k * k - 1) / (3 * lambda);
    result.p = fisherUpperTail(result.statistic, result.df1, result.df2);
    if (std::isnan(result.p)) result.reason = "the values are too far apart for a p-value";
    return result;
}

OverallTest kruskalWallis(const std::vector<std::vector<double>>& groups) {
    OverallTest result;
    result.method = "Kruskal-Wallis";
    std::vector<std::vector<double>> values;
    bool infinite = false;
    for (const std::vector<double>& group : groups) {
        values.push_back(withoutNaN(group));
        result.counts.push_back(values.back().size());
        infinite = infinite || hasInfinity(values.back());
    }
    if (groups.size() < 2) {
        result.reason = "fewer than 2 groups";
        return result;
    }
    if (std::any_of(values.begin(), values.end(), [](const std::vector<double>& v) { return v.empty(); })) {
        result.reason = "a group has no values";
        return result;
    }
    if (infinite) {
        result.reason = "a value is infinite";
        return result;
    }
    const Ranking r = rank(values);
    const double N = r.n;
    const double correction = 1 - r.ties / (N * N * N - N);
    if (!(correction > 0)) {
        result.reason = "every value is the same: no ranks to compare";
        return result;
    }
    double sum = 0;
    for (std::size_t g = 0; g < values.size(); ++g) {
        sum += r.rankSums[g] * r.rankSums[g] / static_cast<double>(values[g].size());
    }
    const double h = (12 / (N * (N + 1)) * sum - 3 * (N + 1)) / correction;
    // Rounding can leave a tiny negative H where the rank means are equal.
    result.statistic = std::max(0.0, h);
    result.df1 = static_cast<double>(groups.size()) - 1;
    result.p = chiSquaredUpperTail(result.statistic, result.df1);
    return result;
}

std::vector<double> benjaminiHochberg(const std::vector<double>& p) {
    std::vector<double> adjusted(p.size(), notANumber());
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < p.size(); ++k) {
        if (p[k] >= 0 && p[k] <= 1) order.push_back(k);
    }
    std::stable_sort(order.begin(), order.end(), [&p](std::size_t a, std::size_t b) { return p[a] < p[b]; });
    const double m = static_cast<double>(order.size());
    double smallestAbove = 1.0;
    for (std::size_t i = order.size(); i-- > 0;) {
        const double scaled = p[order[i]] * m / static_cast<double>(i + 1);
        smallestAbove = std::min(smallestAbove, scaled);
        adjusted[order[i]] = smallestAbove;
    }
    return adjusted;
}

}  // namespace zentrimo
