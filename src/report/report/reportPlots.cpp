#include "report/reportPlots.h"

#include "base/numberText.h"
#include "fit/portableMath.h"
#include "report/readableNumbers.h"
#include "report/reportStyle.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace zentrimo::report {

namespace {

// Points at which the fitted logistic is computed: enough for a smooth sigmoid
// in a panel a few hundred pixels wide; fewer are written (appendFittedCurve).
constexpr int kCurvePoints = 96;

// A sample plot is small: at most 5 steps between its ticks keep the labels
// apart and the page small.
constexpr int kPanelIntervals = 5;

// Margins of the axes, as fractions of their width: a little room on the cycle
// axis, more above and below the readings so the plateau does not touch the box.
constexpr double kCycleMargin = 0.02, kReadingMargin = 0.06;

// Widens the cycle axis a little, when the box holds a pixel per cycle, so
// that each whole cycle falls on a whole pixel: readings are then written
// with x steps of a few digits, which on pages of thousands of panels counts.
void wholePixelCycles(Frame& f) {
    const double width = f.right - f.left, span = f.x.hi - f.x.lo;
    const double perCycle = std::floor(width / span);
    if (!(perCycle >= 1) || !std::isfinite(perCycle) || f.left != std::floor(f.left)) return;
    const double wider = width / perCycle;
    f.x.lo = std::floor((f.x.lo - (wider - span) / 2) * perCycle) / perCycle;
    f.x.hi = f.x.lo + wider;
}

// The axes of a sample's plot: the cycles and readings it was fitted to, or,
// without readings, the places its values point at.
Frame sampleFrame(const SampleView& v) {
    Frame f = frameOf(kSamplePlot);
    if (v.curve) {
        for (const std::vector<double>* cycles : {&v.curve->cycles, &v.curve->runCycles}) {
            for (double c : *cycles) f.x.add(c);
        }
        for (const std::vector<double>* readings : {&v.curve->readings, &v.curve->runReadings}) {
            for (double r : *readings) f.y.add(r);
        }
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
    wholePixelCycles(f);
    return f;
}

// How far, in SVG units, a drawn curve may stray from the points it was
// computed at: less than half a pixel does not show.
constexpr double kCurveTolerance = 0.4;

// Keeps of points[first..last] (in SVG units) those a line through the kept
// ones needs to stay within kCurveTolerance of all (the ends always kept).
void keepNeeded(const std::vector<std::pair<double, double>>& points, std::size_t first, std::size_t last,
                std::vector<bool>& keep) {
    if (last <= first + 1) return;
    const auto [x0, y0] = points[first];
    const auto [x1, y1] = points[last];
    const double length = pmath::hypot(x1 - x0, y1 - y0);
    std::size_t farthest = first;
    double distance = 0;
    for (std::size_t i = first + 1; i < last; ++i) {
        const auto [x, y] = points[i];
        const double d =
            length > 0 ? std::fabs((x1 - x0) * (y0 - y) - (x0 - x) * (y1 - y0)) / length : pmath::hypot(x - x0, y - y0);
        if (d > distance) {
            distance = d;
            farthest = i;
        }
    }
    if (distance <= kCurveTolerance) return;
    keep[farthest] = true;
    keepNeeded(points, first, farthest, keep);
    keepNeeded(points, farthest, last, keep);
}

// The fitted logistic over the cycle axis, each point through `scale` (the
// reading itself, or its log above the baseline); a point the scale has no
// value for, or that falls off the reading axis, breaks the line. Where the
// curve is nearly straight (the baseline, the plateau, the log-linear phase)
// fewer points draw it: it is computed finely and only the points that bend
// it are written.
template <typename Scale>
void appendFittedCurve(std::string& out, const SampleView& v, const Frame& f, const char* cssClass, Scale scale) {
    if (!v.hasLogistic()) return;
    CompactPath path;
    std::vector<std::pair<double, double>> run;  // a run of points on the axis, in SVG units
    const auto flush = [&] {
        if (run.size() >= 2) {
            std::vector<bool> keep(run.size(), false);
            keep.front() = keep.back() = true;
            keepNeeded(run, 0, run.size() - 1, keep);
            path.moveTo(run[0].first, run[0].second);
            for (std::size_t i = 1; i < run.size(); ++i) {
                if (keep[i]) path.lineTo(run[i].first, run[i].second);
            }
        }
        run.clear();
    };
    for (int i = 0; i < kCurvePoints; ++i) {
        const double x = f.x.lo + (f.x.hi - f.x.lo) * i / (kCurvePoints - 1);
        const double y = scale(v.logistic(x));
        if (std::isfinite(y) && y >= f.y.lo && y <= f.y.hi) {
            run.emplace_back(f.px(x), f.py(y));
        } else {
            flush();
        }
    }
    flush();
    path.appendTo(out, cssClass);
}

void appendFittedCurve(std::string& out, const SampleView& v, const Frame& f, const char* cssClass) {
    appendFittedCurve(out, v, f, cssClass, [](double y) { return y; });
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

// The readings of the run the fit left out: those before its first cycle
// and after its last (the fitted readings are consecutive ones of the run).
void unusedReadings(const SampleCurve& c, std::vector<double>& xs, std::vector<double>& ys) {
    const bool fitted = !c.cycles.empty();
    for (std::size_t i = 0; i < c.runCycles.size() && i < c.runReadings.size(); ++i) {
        const double x = c.runCycles[i];
        if (fitted && x >= c.cycles.front() && x <= c.cycles.back()) continue;
        xs.push_back(x);
        ys.push_back(c.runReadings[i]);
    }
}

// The cycle axis of a sample plot or an overlay: round cycles, labelled, and
// its name left of the labels.
void appendCycleAxis(std::string& out, const Frame& f, const Canvas& canvas) {
    const std::vector<double> ticks = roundTicks(f.x, 1, kPanelIntervals);
    std::vector<std::string> labels;
    for (double tick : ticks) labels.push_back(formatNumber(tick));
    appendXAxis(out, f, ticks, labels);
    appendText(out, "ax", 1, canvas.height - 3, "cycle");
}

// The name of the fluorescence axis, above the box from the drawing's left
// edge: inside the box no corner stays free of every curve (an early
// riser's plateau fills the top left of a log view, a noise level the
// bottom right).
void appendAxisName(std::string& out, const char* name) { appendText(out, "ax", 1, 10, name); }

// The fluorescence axis: round readings, labelled left of the box (a sample
// plot, two views on each of thousands of panels, without grid lines), and
// its name above it.
void appendReadingAxis(std::string& out, const Frame& f, const char* name, bool gridLines) {
    const std::vector<double> ticks = roundTicks(f.y, 0, kPanelIntervals);
    std::vector<std::string> labels;
    for (double tick : ticks) labels.push_back(formatNumber(tick));
    appendYAxis(out, f, ticks, labels, gridLines);
    appendAxisName(out, name);
}

// log10 of a reading above the baseline, NaN at or below it.
double aboveBaseline(double reading, double baseline) {
    const double d = reading - baseline;
    return d > 0 && std::isfinite(d) ? pmath::log10(d) : NAN;
}

// The log view's axis holds the readings above the baseline, the noise level
// and the threshold, down to kLogDecades below the highest: the first
// readings just above the baseline would otherwise stretch it over decades
// of noise.
constexpr double kLogDecades = 4;

// The frame of the log view: the cycle axis of the linear view, log10 of the
// readings above the fitted baseline.
Frame logFrame(const SampleView& v, const Frame& linear, const std::vector<double>& logReadings) {
    Frame f = linear;
    f.y = Range{};
    Range all;
    for (double r : logReadings) all.add(r);
    all.add(aboveBaseline(v.value(kLogisticY0) + v.value(kNoiseSpe), v.value(kLogisticY0)));
    all.add(aboveBaseline(v.value(kDynamicThreshold), v.value(kLogisticY0)));
    if (!all.empty()) {
        f.y.add(all.hi);
        f.y.add(std::max(all.lo, all.hi - kLogDecades));
    }
    f.y.finish(kReadingMargin);
    return f;
}

// Ticks of the log view at round log10 values, whole decades where the axis
// holds two, each labelled with the fluorescence above the baseline.
void appendLogAxis(std::string& out, const Frame& f) {
    const std::vector<double> ticks = roundTicks(f.y, 1, kPanelIntervals);
    std::vector<std::string> labels;
    const bool decades = ticks.size() < 2 || ticks[1] - ticks[0] >= 1;
    for (double tick : ticks) {
        labels.push_back(decades ? formatNumber(pmath::pow(10.0, tick)) : significantDigits(pmath::pow(10.0, tick), 2));
    }
    appendYAxis(out, f, ticks, labels, false);
    appendAxisName(out, "fluorescence \xE2\x88\x92 baseline (log)");
}

}  // namespace

namespace {

// The marks of one view of a sample: levels, the fitted logistic, the
// readings the fit left out, the fitted ones, the exponential phase and the
// CT dot, each through `scale` from a reading to the view's y axis.
template <typename Scale>
void appendSampleMarks(std::string& out, const SampleView& v, const Frame& f, Scale scale) {
    const auto level = [&](const char* cssClass, double reading) {
        const double y = scale(reading);
        if (!f.y.contains(y)) return;
        CompactPath line;
        line.moveTo(f.left, f.py(y));
        line.lineTo(f.right, f.py(y));
        line.appendTo(out, cssClass);
    };
    level("noise", v.value(kLogisticY0) + v.value(kNoiseSpe));
    level("thr", v.value(kDynamicThreshold));
    appendFittedCurve(out, v, f, "fit", scale);
    if (v.curve) {
        const auto scaled = [&](const std::vector<double>& readings) {
            std::vector<double> ys;
            for (double r : readings) ys.push_back(scale(r));
            return ys;
        };
        std::vector<double> outXs, outYs;
        unusedReadings(*v.curve, outXs, outYs);
        if (!outXs.empty()) appendMarkedPoints(out, "out", outXs, scaled(outYs), 0, outXs.size() - 1, f);
        // The readings of the fit, those of the exponential phase each once,
        // in their own colour.
        const std::vector<double>& xs = v.curve->cycles;
        const std::vector<double> ys = scaled(v.curve->readings);
        std::size_t first = 0, last = 0;
        const bool phase = exponentialPhase(v, first, last);
        CompactPath dots;
        for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
            const bool inPhase = phase && i >= first && i <= last;
            if (!inPhase && f.x.contains(xs[i]) && f.y.contains(ys[i])) dots.vertex(f.px(xs[i]), f.py(ys[i]));
        }
        dots.appendTo(out, "pts");
        if (phase) appendMarkedPoints(out, "exp", xs, ys, first, last, f);
    }
    const double ct = v.value(kCt), threshold = scale(v.value(kDynamicThreshold));
    if (f.x.contains(ct) && f.y.contains(threshold)) appendCircle(out, "ct", 3, f.px(ct), f.py(threshold));
}

}  // namespace

std::string samplePlotSwitch(const SampleView& v) {
    if (!v.hasLogistic()) return "";
    const std::string n = std::to_string(v.number);
    return "<input type=\"radio\" name=\"v" + n + "\" id=\"a" + n + "\" checked><label for=\"a" + n +
           "\">linear</label><input type=\"radio\" name=\"v" + n + "\" id=\"b" + n + "\"><label for=\"b" + n +
           "\">log</label>";
}

std::string samplePlot(const SampleView& v) {
    const Frame f = sampleFrame(v);
    std::string out;
    appendSvgOpen(out, kSamplePlot);
    appendPlotBox(out, kSamplePlot);
    appendCycleAxis(out, f, kSamplePlot);
    // The cycle marks are the same in both views.
    for (const auto& [cssClass, cycle] :
         {std::pair<const char*, double>{"spe", v.value(kCpSpe)}, {"sdm", v.value(kCpSdm)}, {"ct", v.value(kCt)}}) {
        if (!f.x.contains(cycle)) continue;
        CompactPath line;
        line.moveTo(f.px(cycle), f.top);
        line.lineTo(f.px(cycle), f.bottom);
        line.appendTo(out, cssClass);
    }
    out += "<g class=\"lin\">";
    appendReadingAxis(out, f, "fluorescence", false);
    appendSampleMarks(out, v, f, [](double r) { return r; });
    out += "</g>";
    if (v.hasLogistic()) {
        // Readings at or below the baseline have no place on a log axis.
        const double baseline = v.value(kLogisticY0);
        const auto scale = [baseline](double r) { return aboveBaseline(r, baseline); };
        std::vector<double> logReadings;
        if (v.curve) {
            for (const std::vector<double>* readings : {&v.curve->readings, &v.curve->runReadings}) {
                for (double r : *readings) logReadings.push_back(scale(r));
            }
        }
        const Frame lf = logFrame(v, f, logReadings);
        out += "<g class=\"log\">";
        appendLogAxis(out, lf);
        appendSampleMarks(out, v, lf, scale);
        out += "</g>";
    }
    out += "</svg>";
    return out;
}

std::string groupOverlay(const ReportResults& results, const GroupView& group) {
    Frame f = frameOf(kGroupOverlay);
    for (std::size_t s : group.members) {
        const SampleView& v = results.samples[s];
        // The whole run of each sample, as its own panel has it.
        const Frame own = sampleFrame(v);
        f.x.add(own.x.dataLo);
        f.x.add(own.x.dataHi);
        f.y.add(own.y.dataLo);
        f.y.add(own.y.dataHi);
    }
    f.x.finish(kCycleMargin);
    f.y.finish(kReadingMargin);
    wholePixelCycles(f);
    std::string out;
    appendSvgOpen(out, kGroupOverlay);
    appendPlotBox(out, kGroupOverlay);
    appendCycleAxis(out, f, kGroupOverlay);
    appendReadingAxis(out, f, "fluorescence", true);
    std::size_t replicate = 0;
    for (std::size_t s : group.members) {
        const SampleView& v = results.samples[s];
        const std::string colour = replicateColourClass(replicate++);
        const std::string curveClass = "rep " + colour;
        if (v.curve && !v.curve->runCycles.empty()) {
            appendCompactLines(out, curveClass.c_str(), v.curve->runCycles, v.curve->runReadings, f);
        } else if (v.curve) {
            appendCompactLines(out, curveClass.c_str(), v.curve->cycles, v.curve->readings, f);
        } else {
            appendFittedCurve(out, v, f, curveClass.c_str());
        }
        const double ct = v.value(kCt);
        if (f.x.contains(ct)) appendLine(out, ("tick " + colour).c_str(), f.px(ct), f.bottom - 6, f.px(ct), f.bottom);
    }
    out += "</svg>";
    return out;
}

}  // namespace zentrimo::report
