#include "quant/standardCurve.h"

#include "base/enumText.h"
#include "fit/portableMath.h"

#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace zentrimo {

namespace {

constexpr double kLn10 = 2.302585092994045684;  // ln(10)
constexpr double kDisagreement = 2.0;           // efficiency-disagrees: standard errors apart
constexpr double kIntervalLevel = 0.975;        // the upper quantile of a two-sided 95 % interval

// A domain error (df <= 0, a probability outside 0 .. 1) gives NaN instead of
// an exception.
using NoThrow =
    boost::math::policies::policy<boost::math::policies::domain_error<boost::math::policies::ignore_error>,
                                  boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
                                  boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

// The 0.975 quantile of Student's t with df degrees of freedom; NaN when df
// is not positive.
double tQuantile(double df) {
    if (!(df > 0)) return std::nan("");
    try {
        const boost::math::students_t_distribution<double, NoThrow> t(df);
        return boost::math::quantile(t, kIntervalLevel);
    } catch (...) {
        return std::nan("");
    }
}

void addFlag(std::vector<CurveFlag>& flags, CurveFlag flag) {
    if (std::find(flags.begin(), flags.end(), flag) == flags.end()) flags.push_back(flag);
}

// Flags in the order of the enum, whatever order they were found in.
void orderFlags(std::vector<CurveFlag>& flags) { std::sort(flags.begin(), flags.end()); }

// The curve's efficiency against the analysis's: a missing SE counts as 0
// when the other is known; neither known, or an efficiency missing, and the
// two are not compared.
bool efficienciesDisagree(const StandardCurve& c) {
    if (std::isnan(c.efficiency) || std::isnan(c.methodEfficiency)) return false;
    if (std::isnan(c.efficiencySe) && std::isnan(c.methodEfficiencySe)) return false;
    const double seCurve = std::isnan(c.efficiencySe) ? 0.0 : c.efficiencySe;
    const double seMethod = std::isnan(c.methodEfficiencySe) ? 0.0 : c.methodEfficiencySe;
    const double combinedSe = std::sqrt(seCurve * seCurve + seMethod * seMethod);
    return std::fabs(c.efficiency - c.methodEfficiency) > kDisagreement * combinedSe;
}

}  // namespace

namespace {

const std::array<EnumText<CurveFlag>, 6>& curveFlagTexts() {
    static const std::array<EnumText<CurveFlag>, 6> texts = {{
        {CurveFlag::noCurve, "no-curve", "fewer than two standards count, or all have one quantity: there is no curve"},
        {CurveFlag::twoPoints, "two-points",
         "two standards make the curve: it has no standard errors and its quantities no interval"},
        {CurveFlag::slopeNotNegative, "slope-not-negative",
         "the CT does not fall as the quantity rises: the curve gives no efficiency and no quantity"},
        {CurveFlag::slopeNearZero, "slope-near-zero",
         "the CT falls so little as the quantity rises that the efficiency it implies is beyond any number: the "
         "curve gives no efficiency and no quantity"},
        {CurveFlag::efficiencyDisagrees, "efficiency-disagrees",
         "the curve's efficiency and the analysis's differ by more than twice their combined standard error"},
        {CurveFlag::outsideCurveRange, "outside-curve-range", "the quantity lies outside the range of the standards"},
    }};
    return texts;
}

}  // namespace

const char* curveFlagName(CurveFlag flag) { return entryOf(curveFlagTexts(), flag).name; }

const char* curveFlagRule(CurveFlag flag) { return entryOf(curveFlagTexts(), flag).text.c_str(); }

StandardCurve fitStandardCurve(const StandardCurveInput& input) {
    StandardCurve curve;
    curve.target = input.target;
    curve.unit = input.unit;
    curve.methodEfficiency = input.methodEfficiency;
    curve.methodEfficiencySe = input.methodEfficiencySe;

    std::vector<double> xs;  // log10 quantity of each point that counts
    std::vector<double> ys;  // its CT
    double quantityMin = 0;
    double quantityMax = 0;
    for (const CurvePoint& point : input.points) {
        if (!std::isfinite(point.quantity) || point.quantity <= 0) {
            curve.leftOut.push_back({point.name, "quantity not positive"});
            continue;
        }
        if (!std::isfinite(point.ct)) {
            curve.leftOut.push_back({point.name, "not analysed"});
            continue;
        }
        if (xs.empty() || point.quantity < quantityMin) quantityMin = point.quantity;
        if (xs.empty() || point.quantity > quantityMax) quantityMax = point.quantity;
        xs.push_back(pmath::log10(point.quantity));
        ys.push_back(point.ct);
    }
    curve.n = xs.size();
    if (curve.n < 2) {
        curve.flags.push_back(CurveFlag::noCurve);
        curve.reason = curve.n == 0 ? "no standard counts" : "one standard counts";
        return curve;
    }
    // Compared as the quantities themselves: a mean of equal values can round
    // away from them and leave a tiny Sxx that is not there.
    if (quantityMin == quantityMax) {
        curve.flags.push_back(CurveFlag::noCurve);
        curve.reason = "every standard has the same quantity";
        return curve;
    }
    curve.quantityMin = quantityMin;
    curve.quantityMax = quantityMax;

    // Centred sums, in input order, so that a large CT or quantity does not
    // cancel the digits the slope needs.
    const double n = static_cast<double>(curve.n);
    double sumX = 0;
    double sumY = 0;
    for (std::size_t k = 0; k < curve.n; ++k) {
        sumX += xs[k];
        sumY += ys[k];
    }
    const double xbar = sumX / n;
    const double ybar = sumY / n;
    double sxx = 0;
    double sxy = 0;
    double syy = 0;
    for (std::size_t k = 0; k < curve.n; ++k) {
        const double dx = xs[k] - xbar;
        const double dy = ys[k] - ybar;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
    }
    curve.slope = sxy / sxx;
    curve.intercept = ybar - curve.slope * xbar;
    curve.meanLog10Quantity = xbar;
    curve.meanCt = ybar;
    curve.sxx = sxx;

    double residualSquares = 0;
    for (std::size_t k = 0; k < curve.n; ++k) {
        const double residual = ys[k] - (curve.intercept + curve.slope * xs[k]);
        residualSquares += residual * residual;
    }
    if (curve.n == 2) {
        // Two points lie on their line: what is left is rounding.
        curve.flags.push_back(CurveFlag::twoPoints);
        if (syy > 0) curve.rSquared = 1.0;
    } else {
        curve.residualSd = std::sqrt(residualSquares / (n - 2));
        curve.slopeSe = curve.residualSd / std::sqrt(sxx);
        curve.interceptSe = curve.residualSd * std::sqrt(1.0 / n + xbar * xbar / sxx);
        if (syy > 0) curve.rSquared = 1.0 - residualSquares / syy;
    }

    if (!(curve.slope < 0)) {
        curve.flags.push_back(CurveFlag::slopeNotNegative);
    } else {
        const double tenfold = pmath::pow(10.0, -1.0 / curve.slope);  // the copies a cycle makes
        const double efficiency = tenfold - 1.0;
        const double efficiencySe = tenfold * kLn10 / (curve.slope * curve.slope) * curve.slopeSe;
        // A slope this near 0 (the dilutions' CTs all but equal) gives an
        // efficiency, or an SE, beyond any double: no usable curve. An SE
        // that is NaN for want of one (two points) is no such case.
        if (!std::isfinite(efficiency) || std::isinf(efficiencySe)) {
            curve.flags.push_back(CurveFlag::slopeNearZero);
        } else {
            curve.efficiency = efficiency;
            curve.efficiencySe = efficiencySe;
        }
    }
    if (efficienciesDisagree(curve)) curve.flags.push_back(CurveFlag::efficiencyDisagrees);
    orderFlags(curve.flags);
    return curve;
}

CurveQuantity quantityFromCurve(const StandardCurve& curve, double ctMean, std::size_t replicates) {
    CurveQuantity q;
    for (CurveFlag flag :
         {CurveFlag::noCurve, CurveFlag::twoPoints, CurveFlag::slopeNotNegative, CurveFlag::slopeNearZero}) {
        if (std::find(curve.flags.begin(), curve.flags.end(), flag) != curve.flags.end()) q.flags.push_back(flag);
    }
    if (std::isnan(curve.slope) || std::isnan(curve.intercept)) {
        addFlag(q.flags, CurveFlag::noCurve);
        q.reason = "the target has no standard curve";
        return q;
    }
    if (!(curve.slope < 0)) {
        addFlag(q.flags, CurveFlag::slopeNotNegative);
        q.reason = "the standard curve's slope is not negative";
        return q;
    }
    if (std::find(curve.flags.begin(), curve.flags.end(), CurveFlag::slopeNearZero) != curve.flags.end()) {
        q.reason = "the standard curve's slope is too near 0";
        return q;
    }
    if (!std::isfinite(ctMean)) {
        q.reason = "no CT";
        return q;
    }
    if (replicates == 0) {
        q.reason = "no replicate counts";
        return q;
    }
    q.log10Quantity = (ctMean - curve.intercept) / curve.slope;
    q.quantity = pmath::pow(10.0, q.log10Quantity);
    // A flat curve far from the CT reads a quantity no double holds.
    if (!std::isfinite(q.quantity) || q.quantity == 0) {
        q.log10Quantity = std::nan("");
        q.quantity = std::nan("");
        q.reason = "the quantity the standard curve gives lies beyond any number";
        orderFlags(q.flags);
        return q;
    }
    if (q.log10Quantity < pmath::log10(curve.quantityMin) || q.log10Quantity > pmath::log10(curve.quantityMax)) {
        addFlag(q.flags, CurveFlag::outsideCurveRange);
    }
    if (curve.n >= 3) {
        const double k = static_cast<double>(replicates);
        const double n = static_cast<double>(curve.n);
        const double dy = ctMean - curve.meanCt;
        q.log10QuantitySe = curve.residualSd / std::fabs(curve.slope) *
                            std::sqrt(1.0 / k + 1.0 / n + dy * dy / (curve.slope * curve.slope * curve.sxx));
        const double t = tQuantile(n - 2);
        q.low = pmath::pow(10.0, q.log10Quantity - t * q.log10QuantitySe);
        q.high = pmath::pow(10.0, q.log10Quantity + t * q.log10QuantitySe);
        // A bound beyond any double is no bound.
        if (!std::isfinite(q.low)) q.low = std::nan("");
        if (!std::isfinite(q.high)) q.high = std::nan("");
    }
    orderFlags(q.flags);
    return q;
}

}  // namespace zentrimo
