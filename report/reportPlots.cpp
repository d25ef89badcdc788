#include "report/reportPlots.h"

#include "report/reportStyle.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zentrimo::report {

namespace {

// Points at which the fitted logistic is drawn: enough for a smooth sigmoid in
// a panel a few hundred pixels wide, few enough to keep large pages small.
constexpr int kCurvePoints = 48;

// Margins of the axes, as fractions of their width: a little room on the cycle
// axis, more above and below the readings so the plateau does not touch the box.
constexpr double kCycleMargin = 0.02, kReadingMargin = 0.06;

// The axes of a sample's plot: the cycles and readings it was fitted to, or,
// without readings, the places its values point at.
Frame sampleFrame(const SampleView& v) {
    Frame f = frameOf(kSamplePlot);
    if (v.curve) {
        for (double c : v.curve->cycles) f.x.add(c);
        for (double r : v.curve->readings) f.y.add(r);
    }
    if (f.x.empty()) {
        for (std::size_t k : {kLogisticX0, kCpSpe, kCpSdm, kCt}) f.x.add(v.value(k));
    }
    if (f.y.empty()) {
        f.y.add(v.value(kLogisticY0));
        f.y.add(v.value(kLogisticY0) + v.value(kLogisticA));
        f.y.add(v.value(kDynamicThreshold));
    }
    f.x.finish(kCycleMargin);
    f.y.finish(kReadingMargin);
    return f;
}

void appendFittedCurve(std::string& out, const SampleView& v, const Frame& f, const char* cssClass) {
    if (!v.hasLogistic()) return;
    std::vector<double> xs, ys;
    for (int i = 0; i < kCurvePoints; ++i) {
        const double x = f.x.lo + (f.x.hi - f.x.lo) * i / (kCurvePoints - 1);
        xs.push_back(x);
        ys.push_back(v.logistic(x));
    }
    appendPolylines(out, cssClass, xs, ys, f);
}

// The readings of the exponential phase: LowerCycleNumber..UpperCycleNumber
// are 1-based positions in the fitted readings.
bool exponentialPhase(const SampleView& v, std::size_t& first, std::size_t& last) {
    const double lower = v.value(kLowerCycle), upper = v.value(kUpperCycle);
    if (!v.curve || !std::isfinite(lower) || !std::isfinite(upper) || lower < 1 || upper < lower) return false;
    const std::size_t n = v.curve->cycles.size();
    if (lower > static_cast<double>(n)) return false;
    first = static_cast<std::size_t>(lower) - 1;
    last = std::min(static_cast<std::size_t>(upper), n) - 1;
    return true;
}

}  // namespace

std::string samplePlot(const SampleView& v) {
    const Frame f = sampleFrame(v);
    std::string out;
    appendSvgOpen(out, kSamplePlot);
    appendPlotBox(out, kSamplePlot);
    appendLevel(out, "noise", v.value(kLogisticY0) + v.value(kNoiseSpe), f);
    appendLevel(out, "thr", v.value(kDynamicThreshold), f);
    appendCycleMark(out, "spe", v.value(kCpSpe), f);
    appendCycleMark(out, "sdm", v.value(kCpSdm), f);
    appendCycleMark(out, "ct", v.value(kCt), f);
    appendFittedCurve(out, v, f, "fit");
    if (v.curve) {
        const std::vector<double>& xs = v.curve->cycles;
        const std::vector<double>& ys = v.curve->readings;
        appendDots(out, "pts", xs, ys, 0, xs.size(), f);
        std::size_t first = 0, last = 0;
        if (exponentialPhase(v, first, last)) appendDots(out, "exp", xs, ys, first, last, f);
    }
    const double ct = v.value(kCt), threshold = v.value(kDynamicThreshold);
    if (f.x.contains(ct) && f.y.contains(threshold)) appendCircle(out, "ct", 3, f.px(ct), f.py(threshold));
    appendRangeLabels(out, f, kSamplePlot);
    out += "</svg>";
    return out;
}

std::string groupOverlay(const ReportResults& results, const GroupView& group) {
    Frame f = frameOf(kGroupOverlay);
    for (std::size_t s : group.members) {
        const SampleView& v = results.samples[s];
        if (v.curve) {
            for (double c : v.curve->cycles) f.x.add(c);
            for (double r : v.curve->readings) f.y.add(r);
        } else {
            const Frame own = sampleFrame(v);
            f.x.add(own.x.lo);
            f.x.add(own.x.hi);
            f.y.add(own.y.lo);
            f.y.add(own.y.hi);
        }
    }
    f.x.finish(kCycleMargin);
    f.y.finish(kReadingMargin);
    std::string out;
    appendSvgOpen(out, kGroupOverlay);
    appendPlotBox(out, kGroupOverlay);
    std::size_t replicate = 0;
    for (std::size_t s : group.members) {
        const SampleView& v = results.samples[s];
        const std::string colour = replicateColourClass(replicate++);
        const std::string curveClass = "rep " + colour;
        if (v.curve) {
            appendPolylines(out, curveClass.c_str(), v.curve->cycles, v.curve->readings, f);
        } else {
            appendFittedCurve(out, v, f, curveClass.c_str());
        }
        const double ct = v.value(kCt);
        if (f.x.contains(ct)) appendLine(out, ("tick " + colour).c_str(), f.px(ct), f.bottom - 6, f.px(ct), f.bottom);
    }
    appendRangeLabels(out, f, kGroupOverlay);
    out += "</svg>";
    return out;
}

std::string ctSpread(const ReportResults& results) {
    // One row per group, the names right-aligned left of the plot; the tick
    // labels and the axis title below it.
    constexpr double kRow = 14, kLabelWidth = 170, kWidth = 760, kTop = 6, kRightMargin = 10, kBelow = 18;
    constexpr double kCtMargin = 0.03;
    const std::size_t groups = results.groups.size();
    const double bottom = kTop + kRow * static_cast<double>(groups);
    const Canvas canvas{kWidth, bottom + kBelow, kLabelWidth, kTop, kWidth - kRightMargin, bottom};
    Frame f = frameOf(canvas);
    for (const GroupView& group : results.groups) {
        for (std::size_t s : group.members) f.x.add(results.samples[s].value(kCt));
        if (!group.missing[kGroupCtMean]) f.x.add((*group.values)[kGroupCtMean]);
    }
    f.x.finish(kCtMargin);
    std::string out;
    appendSvgOpen(out, canvas, "ctplot");
    for (std::size_t g = 0; g < groups; ++g) {
        const GroupView& group = results.groups[g];
        const double y = kTop + kRow * (static_cast<double>(g) + 0.5);
        appendText(out, "lbl", kLabelWidth - 6, y + 3.5, group.name);
        appendLine(out, "grid", f.left, y, f.right, y);
        const double mean = group.missing[kGroupCtMean] ? NAN : (*group.values)[kGroupCtMean];
        const double stderrCt = group.absent(kGroupCtStderr) ? NAN : (*group.values)[kGroupCtStderr];
        if (f.x.contains(mean)) {
            if (std::isfinite(stderrCt)) appendLine(out, "se", f.px(mean - stderrCt), y, f.px(mean + stderrCt), y);
            appendLine(out, "mean", f.px(mean), y - 5, f.px(mean), y + 5);
        }
        DotPath dots;
        for (std::size_t s : group.members) {
            const double ct = results.samples[s].value(kCt);
            if (f.x.contains(ct)) dots.add(f.px(ct), y);
        }
        dots.appendTo(out, "ctdot");
    }
    appendCycleTicks(out, f);
    appendText(out, "ax end", f.left - 6, f.bottom + kTickLabelBelow, "CT (cycles)");
    out += "</svg>";
    return out;
}

}  // namespace zentrimo::report
