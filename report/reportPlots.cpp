#include "report/reportPlots.h"

#include "base/numberText.h"
#include "report/readableNumbers.h"
#include "report/reportStyle.h"
#include "base/sampleType.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <string>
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
    const double length = std::hypot(x1 - x0, y1 - y0);
    std::size_t farthest = first;
    double distance = 0;
    for (std::size_t i = first + 1; i < last; ++i) {
        const auto [x, y] = points[i];
        const double d = length > 0 ? std::fabs((x1 - x0) * (y0 - y) - (x0 - x) * (y1 - y0)) / length
                                    : std::hypot(x - x0, y - y0);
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
    return d > 0 && std::isfinite(d) ? std::log10(d) : NAN;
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
        labels.push_back(decades ? formatNumber(std::pow(10.0, tick)) : significantDigits(std::pow(10.0, tick), 2));
    }
    appendYAxis(out, f, ticks, labels, false);
    appendAxisName(out, "fluorescence \xE2\x88\x92 baseline (log)");
}

// The fold 2^power as a tick label: "8", "1/4", and beyond 2^10 (either way) a
// power of two with a superscript exponent, "2⁻¹²".
std::string foldLabel(long power) {
    if (power >= 0 && power <= 10) return std::to_string(1L << power);
    if (power < 0 && power >= -10) return "1/" + std::to_string(1L << -power);
    static const char* const kSuperscripts[] = {"\xE2\x81\xB0", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3",
                                                "\xE2\x81\xB4", "\xE2\x81\xB5", "\xE2\x81\xB6", "\xE2\x81\xB7",
                                                "\xE2\x81\xB8", "\xE2\x81\xB9"};
    std::string exponent;
    for (long rest = power < 0 ? -power : power; rest > 0; rest /= 10) exponent.insert(0, kSuperscripts[rest % 10]);
    return std::string("2") + (power < 0 ? "\xE2\x81\xBB" : "") + exponent;
}

// Grid lines at powers of two on a log2 axis, every 1, 2, 4, ... of them so
// that at most 9 show, each labelled with its fold below the plot; fold 1 is
// among them whenever the axis holds it.
void appendFoldTicks(std::string& out, const Frame& f) {
    double step = 1;
    while ((f.x.hi - f.x.lo) / step > 8) step *= 2;
    for (double tick = std::ceil(f.x.lo / step) * step; tick <= f.x.hi; tick += step) {
        appendLine(out, "grid", f.px(tick), f.top, f.px(tick), f.bottom);
        appendText(out, "ax mid", f.px(tick), f.bottom + kTickLabelBelow, foldLabel(std::lround(tick)));
    }
}

// Beyond 2^1100 either way no double is a fold: it is 0 or infinite.
constexpr double kLog2Limit = 1100;

// Where a fold lies on a log2 axis: a fold of 0 (an interval whose end
// underflowed) at the left edge, an infinite one at the right edge.
double foldX(const Frame& f, double fold) {
    const double power = std::log2(fold);
    if (power == INFINITY) return f.right;
    return fold > 0 ? f.px(power) : f.left;
}

// The width in SVG units a label of the expression plot takes, from its
// characters (UTF-8 continuation bytes not counted) at the plot's font size.
double labelWidth(const std::string& text) {
    constexpr double kCharacterWidth = 6;
    std::size_t characters = 0;
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
    return kCharacterWidth * static_cast<double>(characters);
}

// The notes right of a row of the expression plot: calibrator, no value, its
// flags; empty for none.
std::string rowNotes(const QuantRow& row) {
    std::vector<std::string> notes;
    if (row.calibrator) notes.push_back("calibrator");
    if (std::isnan(row.log2Value)) notes.push_back("no value");
    for (QuantFlag flag : row.flags) notes.push_back(quantFlagName(flag));
    std::string text;
    for (const std::string& note : notes) text += (text.empty() ? "" : " \xC2\xB7 ") + note;
    return text;
}

// A row's label: its sample, and its condition in parentheses when known.
std::string expressionLabel(const QuantRow& row) {
    return row.condition.empty() ? row.sample : row.sample + " (" + row.condition + ")";
}

// A power of ten as a quantity: "1", "10", "0.01", "1e+06".
std::string quantityLabel(double power) { return formatNumber(std::pow(10.0, power)); }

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
    return quantity > 0 && std::isfinite(quantity) ? std::log10(quantity) : std::nan("");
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
    for (const auto& [cssClass, cycle] : {std::pair<const char*, double>{"spe", v.value(kCpSpe)},
                                          {"sdm", v.value(kCpSdm)}, {"ct", v.value(kCt)}}) {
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

std::string expressionPlot(const std::vector<const QuantRow*>& rows) {
    // One row per sample, the labels right-aligned left of the plot and the
    // notes left-aligned right of it, each column as wide as its longest text
    // (within limits: a very long name is cut at the drawing's edge, the table
    // below holds it whole); the fold labels and the axis title below.
    constexpr double kRow = 14, kTop = 6, kBelow = 18, kGap = 6, kPlotWidth = 360;
    constexpr double kMinLabels = 90, kMaxLabels = 260, kMaxNotes = 400, kLog2Margin = 0.04;
    double labels = kMinLabels, notes = 0;
    for (const QuantRow* row : rows) {
        labels = std::max(labels, labelWidth(expressionLabel(*row)) + 2 * kGap);
        notes = std::max(notes, labelWidth(rowNotes(*row)) + 2 * kGap);
    }
    labels = std::min(labels, kMaxLabels);
    notes = std::min(notes, kMaxNotes);
    const double bottom = kTop + kRow * static_cast<double>(rows.size());
    const Canvas canvas{labels + kPlotWidth + notes, bottom + kBelow, labels, kTop, labels + kPlotWidth, bottom};

    // The axis holds every fold and interval end, and at least 1/2 .. 2 so
    // that fold 1 and its neighbours always show; a value beyond any fold a
    // double holds stays off it.
    Frame f = frameOf(canvas);
    auto add = [&f](double power) {
        if (std::fabs(power) <= kLog2Limit) f.x.add(power);
    };
    for (double power : {-1.0, 0.0, 1.0}) add(power);
    for (const QuantRow* row : rows) {
        add(row->log2Value);
        if (row->foldLow > 0) add(std::log2(row->foldLow));
        if (row->foldHigh > 0) add(std::log2(row->foldHigh));
    }
    f.x.finish(kLog2Margin);

    std::string out;
    appendSvgOpen(out, canvas, "foldplot");
    appendFoldTicks(out, f);
    appendCycleMark(out, "unity", 0, f);
    DotPath dots;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QuantRow& row = *rows[r];
        const double y = kTop + kRow * (static_cast<double>(r) + 0.5);
        appendText(out, row.calibrator ? "lbl cal" : "lbl", labels - kGap, y + 3.5, expressionLabel(row));
        appendLine(out, "grid", f.left, y, f.right, y);
        const std::string note = rowNotes(row);
        if (!note.empty()) appendText(out, "note", f.right + kGap, y + 3.5, note);
        if (!f.x.contains(row.log2Value)) continue;
        if (!std::isnan(row.foldLow) && !std::isnan(row.foldHigh)) {
            appendLine(out, "ci", foldX(f, row.foldLow), y, foldX(f, row.foldHigh), y);
        }
        dots.add(f.px(row.log2Value), y);
    }
    dots.appendTo(out, "fold");
    appendText(out, "ax end", f.left - kGap, f.bottom + kTickLabelBelow, "fold (log2 axis)");
    out += "</svg>";
    return out;
}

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

std::string barChart(const std::vector<Bar>& bars, double limit, const std::string& axis) {
    // One row per bar, the labels right-aligned left of the plot and each
    // value written right of its bar; the value labels and the axis title
    // below, the limit's label above.
    constexpr double kRow = 16, kBelow = 18, kGap = 6, kPlotWidth = 320, kValues = 70;
    constexpr double kMinLabels = 60, kMaxLabels = 260, kValueMargin = 0.04;
    const bool hasLimit = std::isfinite(limit);
    const double top = hasLimit ? 14 : 6;
    double labels = kMinLabels;
    for (const Bar& bar : bars) labels = std::max(labels, labelWidth(bar.label) + 2 * kGap);
    labels = std::min(labels, kMaxLabels);
    const double bottom = top + kRow * static_cast<double>(bars.size());
    const Canvas canvas{labels + kPlotWidth + kValues, bottom + kBelow, labels, top, labels + kPlotWidth, bottom};
    Frame f = frameOf(canvas);
    f.x.add(0);
    f.x.add(limit);
    for (const Bar& bar : bars) f.x.add(bar.value);
    f.x.finish(kValueMargin);

    std::string out;
    appendSvgOpen(out, canvas, "barplot");
    appendValueTicks(out, f);
    appendCycleMark(out, "zero", 0, f);
    for (std::size_t b = 0; b < bars.size(); ++b) {
        const Bar& bar = bars[b];
        const double y = top + kRow * (static_cast<double>(b) + 0.5);
        appendText(out, "lbl", labels - kGap, y + 3.5, bar.label);
        if (!f.x.contains(bar.value)) {
            appendText(out, "note", f.px(0) + kGap, y + 3.5, "no value");
            continue;
        }
        appendLine(out, bar.marked ? "bar marked" : "bar", f.px(0), y, f.px(bar.value), y);
        appendText(out, "note", std::max(f.px(0), f.px(bar.value)) + kGap, y + 3.5, fixedDecimals(bar.value, 3));
    }
    if (hasLimit && f.x.contains(limit)) {
        appendCycleMark(out, "limit", limit, f);
        appendText(out, "ax mid", f.px(limit), top - 4, "limit " + formatNumber(limit));
    }
    appendText(out, "ax end", f.left - kGap, f.bottom + kTickLabelBelow, axis);
    out += "</svg>";
    return out;
}

}  // namespace zentrimo::report
