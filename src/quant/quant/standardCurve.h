// Standard curves: per target, the CT of a dilution series of known
// quantities against log10(quantity). The curve checks the efficiency the
// analysis found for the target from its own amplification curves against
// the one the dilutions imply, and gives an unknown an absolute quantity.
//
// The fit. Over the points that count (x = log10 quantity, y = CT, n points):
//   CT = intercept + slope * x by least squares,
//   xbar, ybar the means, Sxx = sum (x - xbar)^2, Sxy = sum (x - xbar)(y - ybar),
//   slope = Sxy / Sxx, intercept = ybar - slope * xbar,
//   s = sqrt(sum of squared residuals / (n - 2)), the residual SD,
//   SE(slope) = s / sqrt(Sxx), SE(intercept) = s * sqrt(1/n + xbar^2 / Sxx),
//   R^2 = 1 - (sum of squared residuals) / sum (y - ybar)^2.
// A point does not count when its quantity is not a finite number above 0
// ("quantity not positive") or its CT is not a finite number ("not
// analysed"); each such point is listed with its reason.
//
// The curve's efficiency: a tenfold dilution costs -slope cycles, so
//   E = 10^(-1/slope) - 1, SE(E) = 10^(-1/slope) * ln(10) / slope^2 * SE(slope)
// by the delta method. Beside it stand the efficiency the analysis gave the
// target and its SE, as the caller passes them; the two disagree when
//   |E_curve - E_analysis| > 2 * sqrt(SE_curve^2 + SE_analysis^2).
// A missing SE counts as 0 in that sum when the other SE is known, as a
// missing SE counts in relative quantities; with neither SE known, or either
// efficiency missing, the two are not compared.
//
// An unknown's quantity: from the mean CT y0 of its k replicates,
//   x0 = (y0 - intercept) / slope, quantity = 10^x0,
//   SE(x0) = (s / |slope|) * sqrt(1/k + 1/n + (y0 - ybar)^2 / (slope^2 * Sxx)),
// and the 95 % prediction interval 10^(x0 -+ t * SE(x0)), t the 0.975
// quantile of Student's t with n - 2 degrees of freedom.
//
// Edge cases. Fewer than 2 points, or all points at one quantity: no curve
// (every number NaN, flag no-curve, `reason` says which). Exactly 2 points:
// slope, intercept and efficiency, R^2 = 1, but no SE (NaN, flag two-points)
// and no prediction interval. A slope that is not negative: no efficiency
// (NaN, flag slope-not-negative), and no quantity from that curve either,
// as a CT that rises with the amount of template describes no dilution
// series. A negative slope so near 0 that 10^(-1/slope), or the SE of the
// efficiency, is no finite number (|slope| below about 0.0032, the CTs of
// the dilutions all but equal) describes no dilution series either: no
// efficiency and no quantity (flag slope-near-zero); its slope, intercept
// and their SEs are still given. Every number a curve or a quantity gives is
// finite or NaN. Nothing here throws.
#ifndef ZENTRIMO_QUANT_STANDARDCURVE_H
#define ZENTRIMO_QUANT_STANDARDCURVE_H

#include "quant/relativeQuantity.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace zentrimo {

// One standard reaction: a replicate of a dilution.
struct CurvePoint {
    std::string name;  // the reaction's name in the run (for the list of left-out points)
    double quantity = std::nan("");
    double ct = std::nan("");  // NaN: the reaction was not analysed
};

// The standards of one target and what the analysis says of its efficiency.
struct StandardCurveInput {
    std::string target;
    std::string unit;  // of the quantities, as the export or the design names it; may be ""
    std::vector<CurvePoint> points;
    double methodEfficiency = std::nan("");    // a fraction: 0.9 is 90 %; NaN when not known
    double methodEfficiencySe = std::nan("");  // NaN when not known
};

// Flags of a curve and of a quantity read from it, each once, in this order.
enum class CurveFlag {
    noCurve,              // fewer than 2 points count, or all at one quantity
    twoPoints,            // exactly 2 points: no standard errors, no prediction interval
    slopeNotNegative,     // no efficiency, no quantities
    slopeNearZero,        // negative, but the efficiency it implies (or its SE) is no finite number
    efficiencyDisagrees,  // the curve's and the analysis's efficiencies differ by more than 2 SE
    outsideCurveRange,    // an unknown's log10 quantity lies outside the standards' range
};
const char* curveFlagName(CurveFlag flag);  // "no-curve", ...
const char* curveFlagRule(CurveFlag flag);  // one sentence, for legends

struct StandardCurve {
    std::string target;
    std::string unit;
    std::size_t n = 0;                                                          // points that count
    double slope = std::nan(""), slopeSe = std::nan("");                        // cycles per log10 of quantity
    double intercept = std::nan(""), interceptSe = std::nan("");                // the CT of quantity 1
    double rSquared = std::nan("");                                             // NaN when every CT is the same
    double residualSd = std::nan("");                                           // s; NaN for 2 points
    double quantityMin = std::nan(""), quantityMax = std::nan("");              // of the points that count
    double efficiency = std::nan(""), efficiencySe = std::nan("");              // the curve's
    double methodEfficiency = std::nan(""), methodEfficiencySe = std::nan("");  // the analysis's, as given
    // What reading a quantity needs besides slope and intercept.
    double meanLog10Quantity = std::nan("");  // xbar
    double meanCt = std::nan("");             // ybar
    double sxx = std::nan("");                // Sxx
    std::vector<CurveFlag> flags;
    std::string reason;            // why there is no curve; "" when there is one
    std::vector<LeftOut> leftOut;  // points that do not count, in input order
};

StandardCurve fitStandardCurve(const StandardCurveInput& input);

// An unknown's absolute quantity read from a curve.
struct CurveQuantity {
    double log10Quantity = std::nan("");    // x0
    double log10QuantitySe = std::nan("");  // SE(x0); NaN for a curve of 2 points
    double quantity = std::nan("");
    double low = std::nan(""), high = std::nan("");  // the 95 % prediction interval; NaN for a curve of 2 points
    // no-curve, two-points, slope-not-negative, slope-near-zero as the curve
    // has them (each explains a missing number), outside-curve-range.
    std::vector<CurveFlag> flags;
    std::string reason;  // why there is no quantity; "" when there is one
};

// The quantity of an unknown whose `replicates` analysed reactions have mean
// CT `ctMean`. No quantity when the curve has none to give, the CT is not a
// finite number or no replicate counts.
CurveQuantity quantityFromCurve(const StandardCurve& curve, double ctMean, std::size_t replicates);

}  // namespace zentrimo

#endif
