// The drawing of a target's standard curve, with the log10 quantity axis
// only it has: apart from the other drawings, as the standard curves'
// section alone uses it.
#include "report/reportPlots.h"

#include "base/numberText.h"
#include "base/sampleType.h"
#include "fit/portableMath.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace zentrimo::report {

namespace {

// A power of ten as a quantity: "1", "10", "0.01", "1e+06".
std::string quantityLabel(double power) { return formatNumber(pmath::pow(10.0, power)); }

// Grid lines at whole decades of a log10 quantity axis, every 1, 2, 4, ...
// of them so that at most 9 show, each labelled with its quantity; an axis
// narrower than two decades labels the quantities at its data's ends too.
void appendDecadeTicks(std::string& out, const Frame& f) {
    double step = 1;
    while ((f.x.hi - f.x.lo) / step > 8) step *= 2;
    int ticks = 0;
    for (double tick = std::ceil(f.x.lo / step) * step + 0.0; tick <= f.x.hi; tick += step, ++ticks) {
        appendLine(out, "grid", f.px(tick), f.top, f.px(tick), f.bottom);
        appendText(out, "ax mid", f.px(tick), f.bottom + kTickLabelBelow, quantityLabel(tick));
    }
    if (ticks < 2) {
        appendText(out, "ax mid", f.px(f.x.dataLo), f.bottom + kTickLabelBelow, quantityLabel(f.x.dataLo));
        appendText(out, "ax mid", f.px(f.x.dataHi), f.bottom + kTickLabelBelow, quantityLabel(f.x.dataHi));
    }
}

// log10 of a quantity, NaN for one that is not a finite number above 0.
double log10Quantity(double quantity) {
    return quantity > 0 && std::isfinite(quantity) ? pmath::log10(quantity) : std::nan("");
}

}  // namespace

std::string standardCurvePlot(const StandardCurve& curve, const std::vector<const QuantRow*>& rows) {
    constexpr double kQuantityMargin = 0.05, kCtMargin = 0.06;
    std::vector<double> standardXs, standardYs, unknownXs, unknownYs;
    for (const QuantRow* row : rows) {
        if (sampleTypeOf(row->type) == SampleType::standard) {
            standardXs.push_back(log10Quantity(row->standardQuantity));
            standardYs.push_back(row->ctMean);
        } else if (!std::isnan(log10Quantity(row->quantity))) {
            unknownXs.push_back(log10Quantity(row->quantity));
            unknownYs.push_back(row->ctMean);
        }
    }
    // The fitted line over the standards that count.
    const double lineXs[] = {log10Quantity(curve.quantityMin), log10Quantity(curve.quantityMax)};
    const bool line = std::isfinite(curve.slope) && std::isfinite(curve.intercept) && std::isfinite(lineXs[0]) &&
                      std::isfinite(lineXs[1]);
    Frame f = frameOf(kStandardCurvePlot);
    for (std::size_t k = 0; k < standardXs.size(); ++k) {
        if (std::isfinite(standardXs[k]) && std::isfinite(standardYs[k])) {
            f.x.add(standardXs[k]);
            f.y.add(standardYs[k]);
        }
    }
    for (std::size_t k = 0; k < unknownXs.size(); ++k) {
        if (std::isfinite(unknownYs[k])) {
            f.x.add(unknownXs[k]);
            f.y.add(unknownYs[k]);
        }
    }
    std::vector<double> xs, ys;
    if (line) {
        for (double x : lineXs) {
            xs.push_back(x);
            ys.push_back(curve.intercept + curve.slope * x);
            f.x.add(xs.back());
            f.y.add(ys.back());
        }
    }
    f.x.finish(kQuantityMargin);
    f.y.finish(kCtMargin);

    std::string out;
    appendSvgOpen(out, kStandardCurvePlot, "stdplot");
    appendPlotBox(out, kStandardCurvePlot);
    appendDecadeTicks(out, f);
    appendLevelTicks(out, f);
    appendPolylines(out, "fit", xs, ys, f);
    if (!standardXs.empty()) appendDots(out, "stdpt", standardXs, standardYs, 0, standardXs.size() - 1, f);
    for (std::size_t k = 0; k < unknownXs.size(); ++k) {
        if (f.x.contains(unknownXs[k]) && f.y.contains(unknownYs[k])) {
            appendCircle(out, "unk", 3.5, f.px(unknownXs[k]), f.py(unknownYs[k]));
        }
    }
    const std::string unit = curve.unit.empty() ? "" : " (" + curve.unit + ")";
    appendText(out, "ax end", f.right, kStandardCurvePlot.height - 3, "quantity" + unit + ", log10 axis");
    appendText(out, "ax", 2, f.top + 8, "CT");
    out += "</svg>";
    return out;
}

}  // namespace zentrimo::report
