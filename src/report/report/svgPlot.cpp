/*
 * Writes the SVG markup of the report's plots as text. A Frame pairs an x and a y Range with a
 * canvas box: values go into each Range with add, finish turns the data's extent into a padded
 * axis, and only then do px, py and the tick and mark helpers map values onto the box. Coordinates
 * are written in tenths of a unit, and a path builder collects its whole path data before appendTo
 * writes it as one element, or nothing when it stayed empty. Tick helpers pick round steps through
 * roundStep.
 */
#include "report/svgPlot.h"

#include "base/numberText.h"
#include "fit/portableMath.h"
#include "report/htmlText.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace zentrimo::report {

void Range::add(double v) {
    // NaN and infinite values are dropped here, so a missing reading never widens an axis.
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

// Example: a single value 5 gives lo = hi = 5, which becomes 4.5..5.5; with margin 0.04 the pad is
// 0.04 and the axis is 4.46..5.54, while dataLo/dataHi keep 4.5..5.5.
void Range::finish(double margin) {
    // With nothing added the axis falls back to 0..1.
    if (empty()) {
        lo = 0;
        hi = 1;
    }
    // The negated test also catches a NaN width; a zero or overflowing width becomes width 1
    // around the midpoint, or around 0 when the midpoint itself is not finite.
    if (!(hi - lo > 0) || !std::isfinite(hi - lo)) {
        // Also an interval too wide for a double: clamp it.
        const double mid = std::isfinite(lo + (hi - lo) / 2) ? lo + (hi - lo) / 2 : 0;
        lo = mid - 0.5;
        hi = mid + 0.5;
    }
    dataLo = lo;
    dataHi = hi;
    // The pad is a fraction of the unpadded width, applied to both ends.
    const double pad = (hi - lo) * margin;
    lo -= pad;
    hi += pad;
}

// Example: x over 10..30 on a box from 50 to 250 puts 25 at t = 0.75, so at 200; 40 clamps to 250,
// and NaN lands at the left edge.
double Frame::px(double v) const {
    const double t = (v - x.lo) / (x.hi - x.lo);
    return left + std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0) * (right - left);
}

double Frame::py(double v) const {
    const double t = (v - y.lo) / (y.hi - y.lo);
    // SVG y grows downward, so the fraction is taken off the bottom edge.
    return bottom - std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0) * (bottom - top);
}

// Both ranges start unfinished; callers add their values and call finish before any px or py.
Frame frameOf(const Canvas& canvas) { return Frame{{}, {}, canvas.left, canvas.top, canvas.right, canvas.bottom}; }

// Width and height match the viewBox, so one unit is one pixel; a null class writes no class
// attribute.
void appendSvgOpen(std::string& out, const Canvas& canvas, const char* cssClass) {
    out += "<svg ";
    if (cssClass) {
        out += "class=\"";
        out += cssClass;
        out += "\" ";
    }
    out += "viewBox=\"0 0 ";
    appendCoordinate(out, canvas.width);
    out += ' ';
    appendCoordinate(out, canvas.height);
    out += "\" width=\"";
    appendCoordinate(out, canvas.width);
    out += "\" height=\"";
    appendCoordinate(out, canvas.height);
    out += "\">";
}

void appendPlotBox(std::string& out, const Canvas& canvas) {
    out += "<rect class=\"box\" x=\"";
    appendCoordinate(out, canvas.left);
    out += "\" y=\"";
    appendCoordinate(out, canvas.top);
    out += "\" width=\"";
    appendCoordinate(out, canvas.right - canvas.left);
    out += "\" height=\"";
    appendCoordinate(out, canvas.bottom - canvas.top);
    out += "\"/>";
}

// A tenth of a pixel is finer than any screen shows, and short numbers keep
// pages of thousands of panels small.
void appendCoordinate(std::string& out, double v) {
    // Example: 12.34 becomes 123 tenths and is written "12.3"; 7.0 is "7". The sign is written
    // apart so that -0.35, rounded away from zero to -4 tenths, reads "-0.4"; -0.04 rounds to 0
    // and gets no sign.
    long tenths = std::lround(v * 10.0);
    if (tenths < 0) {
        out += '-';
        tenths = -tenths;
    }
    out += std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        out += '.';
        out += static_cast<char>('0' + tenths % 10);
    }
}

void appendPoint(std::string& out, double x, double y) {
    appendCoordinate(out, x);
    out += ',';
    appendCoordinate(out, y);
}

namespace {

// "<tag class="cssClass" name="value" ...", the element left open for its end.
void openElement(std::string& out, const char* tag, const char* cssClass,
                 std::initializer_list<std::pair<const char*, double>> attributes) {
    out += '<';
    out += tag;
    out += " class=\"";
    out += cssClass;
    out += '"';
    for (const auto& [name, value] : attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        appendCoordinate(out, value);
        out += '"';
    }
}

}  // namespace

void appendLine(std::string& out, const char* cssClass, double x1, double y1, double x2, double y2) {
    openElement(out, "line", cssClass, {{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}});
    out += "/>";
}

void appendCircle(std::string& out, const char* cssClass, double radius, double cx, double cy) {
    openElement(out, "circle", cssClass, {{"r", radius}, {"cx", cx}, {"cy", cy}});
    out += "/>";
}

void appendText(std::string& out, const char* cssClass, double x, double y, const std::string& text) {
    openElement(out, "text", cssClass, {{"x", x}, {"y", y}});
    out += '>';
    out += htmlText(text);
    out += "</text>";
}

void DotPath::add(double x, double y) {
    // Each dot is a move and a zero-length horizontal line, so one path element holds every dot.
    d_ += 'M';
    appendPoint(d_, x, y);
    d_ += "h0";
}

void DotPath::appendTo(std::string& out, const char* cssClass) const {
    if (!d_.empty()) out += "<path class=\"" + std::string(cssClass) + "\" d=\"" + d_ + "\"/>";
}

namespace {

long tenths(double v) { return std::lround(v * 10.0); }

// A number of tenths as path text: "12", "-3.5", ".4", "-.4".
void appendTenths(std::string& out, long t) {
    if (t < 0) {
        out += '-';
        t = -t;
    }
    if (t >= 10) out += std::to_string(t / 10);
    if (t % 10 != 0) {
        out += '.';
        out += static_cast<char>('0' + t % 10);
    } else if (t < 10) {
        out += '0';
    }
}

}  // namespace

void CompactPath::step(long x, long y) {
    // Offsets come from the previous rounded position in tenths, so relative steps land exactly
    // where absolute rounding would and no rounding error adds up along the path.
    const long dx = x - x_, dy = y - y_;
    // A minus sign or a command letter parts two numbers; else a space or comma.
    if (!d_.empty() && d_.back() != 'm' && d_.back() != 'l' && dx >= 0) d_ += ' ';
    appendTenths(d_, dx);
    if (dy >= 0) d_ += ',';
    appendTenths(d_, dy);
    x_ = x;
    y_ = y;
}

void CompactPath::moveTo(double x, double y) {
    // Only the first move is absolute; later moves are relative steps from the last point.
    if (d_.empty()) {
        x_ = tenths(x);
        y_ = tenths(y);
        d_ += 'M';
        appendPoint(d_, x, y);
    } else {
        d_ += 'm';
        step(tenths(x), tenths(y));
    }
    // Setting 'm' makes the next lineTo write an explicit 'l', not rely on implicit lineto after a
    // move.
    command_ = 'm';
}

void CompactPath::lineTo(double x, double y) {
    if (command_ != 'l') d_ += 'l';
    command_ = 'l';
    step(tenths(x), tenths(y));
}

void CompactPath::dot(double x, double y) {
    moveTo(x, y);
    // Marked 'h' so a following lineTo writes its own 'l'.
    d_ += "h0";
    command_ = 'h';
}

// The first vertex starts the path and each later one draws a line to it.
void CompactPath::vertex(double x, double y) {
    if (d_.empty()) {
        moveTo(x, y);
    } else {
        lineTo(x, y);
    }
}

void CompactPath::appendTo(std::string& out, const char* cssClass) const {
    if (!d_.empty()) out += "<path class=\"" + std::string(cssClass) + "\" d=\"" + d_ + "\"/>";
}

void appendCompactLines(std::string& out, const char* cssClass, const std::vector<double>& xs,
                        const std::vector<double>& ys, const Frame& f) {
    // Each run of finite points a subpath; a lone point draws nothing.
    CompactPath path;
    double startX = 0, startY = 0;
    int count = 0;
    // The extra pass at i == size counts as non-finite and ends the last run.
    for (std::size_t i = 0; i <= xs.size() && i <= ys.size(); ++i) {
        const bool finite = i < xs.size() && i < ys.size() && std::isfinite(xs[i]) && std::isfinite(ys[i]);
        if (!finite) {
            count = 0;
            continue;
        }
        const double x = f.px(xs[i]), y = f.py(ys[i]);
        if (count == 0) {
            startX = x;
            startY = y;
        } else {
            if (count == 1) path.moveTo(startX, startY);
            path.lineTo(x, y);
        }
        ++count;
    }
    path.appendTo(out, cssClass);
}

void appendMarkedPoints(std::string& out, const char* cssClass, const std::vector<double>& xs,
                        const std::vector<double>& ys, std::size_t first, std::size_t last, const Frame& f) {
    CompactPath dots;
    // Points outside either range are skipped, so their neighbours are joined directly;
    // first..last is inclusive and bounded by both vectors.
    for (std::size_t i = first; i <= last && i < xs.size() && i < ys.size(); ++i) {
        if (f.x.contains(xs[i]) && f.y.contains(ys[i])) dots.vertex(f.px(xs[i]), f.py(ys[i]));
    }
    dots.appendTo(out, cssClass);
}

// Same run splitting as appendCompactLines, but each run of at least two points becomes its own
// polyline in absolute coordinates.
void appendPolylines(std::string& out, const char* cssClass, const std::vector<double>& xs,
                     const std::vector<double>& ys, const Frame& f) {
    std::string points;
    int count = 0;
    auto flush = [&] {
        if (count >= 2) out += "<polyline class=\"" + std::string(cssClass) + "\" points=\"" + points + "\"/>";
        points.clear();
        count = 0;
    };
    for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) {
            flush();
            continue;
        }
        if (count > 0) points += ' ';
        appendPoint(points, f.px(xs[i]), f.py(ys[i]));
        ++count;
    }
    flush();
}

void appendDots(std::string& out, const char* cssClass, const std::vector<double>& xs, const std::vector<double>& ys,
                std::size_t first, std::size_t last, const Frame& f) {
    DotPath dots;
    for (std::size_t i = first; i <= last && i < xs.size() && i < ys.size(); ++i) {
        if (f.x.contains(xs[i]) && f.y.contains(ys[i])) dots.add(f.px(xs[i]), f.py(ys[i]));
    }
    dots.appendTo(out, cssClass);
}

void appendLevel(std::string& out, const char* cssClass, double level, const Frame& f) {
    // Drawn only when inside the range, so px's clamp never pins a stray line to the box edge.
    if (f.y.contains(level)) appendLine(out, cssClass, f.left, f.py(level), f.right, f.py(level));
}

void appendCycleMark(std::string& out, const char* cssClass, double cycle, const Frame& f) {
    if (f.x.contains(cycle)) appendLine(out, cssClass, f.px(cycle), f.top, f.px(cycle), f.bottom);
}

void appendRangeLabels(std::string& out, const Frame& f, const Canvas& canvas) {
    // These label the unpadded data ends, not the padded axis ends.
    appendText(out, "ax", f.left, canvas.height - 3, formatNumber(f.x.dataLo));
    appendText(out, "ax end", f.right, canvas.height - 3, formatNumber(f.x.dataHi));
}

namespace {

// The step of round ticks over a range: 1, 2 or 5 times a power of ten, the
// smallest of at least `least` that leaves at most 9 of them.
double roundStep(const Range& range, double least, int intervals = 8) {
    // Example: span 37 with 8 intervals starts at k = 0; 1 and 2 give 37 and 18.5 intervals, 5
    // gives 7.4, so the step is 5 unless `least` is higher. The loop ends because the step keeps
    // growing.
    constexpr double kMantissas[] = {1, 2, 5};
    const double span = range.hi - range.lo;
    if (!(span > 0) || !std::isfinite(span)) return 1;
    for (int k = static_cast<int>(std::floor(pmath::log10(span / intervals)));; ++k) {
        for (double mantissa : kMantissas) {
            const double step = mantissa * pmath::pow(10.0, k);
            if (step >= least && span / step <= intervals) return step;
        }
    }
}

}  // namespace

// At most ten ticks are kept.
std::vector<double> roundTicks(const Range& range, double least, int intervals) {
    std::vector<double> ticks;
    const auto fill = [&](double step) {
        ticks.clear();
        // Each tick a multiple of the step, not a sum of steps, so no error
        // adds up; + 0.0: a first tick of -0 is 0.
        const double first = std::ceil(range.lo / step);
        for (double k = first; k * step <= range.hi && ticks.size() < 10; ++k) ticks.push_back(k * step + 0.0);
    };
    fill(roundStep(range, least, intervals));
    // Example: with least 1 the axis 20.2..20.8 holds no whole number, so the retry without a
    // floor finds step 0.1 and ticks 20.2 to 20.8.
    if (ticks.size() < 2 && least > 0) fill(roundStep(range, 0, intervals));
    return ticks;
}

void appendCycleTicks(std::string& out, const Frame& f) {
    // A floor of 1 keeps cycle ticks on whole cycles.
    for (double tick : roundTicks(f.x, 1)) {
        appendLine(out, "grid", f.px(tick), f.top, f.px(tick), f.bottom);
        appendText(out, "ax mid", f.px(tick), f.bottom + kTickLabelBelow, formatNumber(tick));
    }
}

namespace {

// The labels of one axis in a group that gives them their class and, by its
// translation, the coordinate they share: y below the x axis (`alongX`), x
// left of the y axis; each text then carries only the coordinate of its own.
void appendLabelGroup(std::string& out, const char* cssClass, bool alongX, double sharedX, double sharedY,
                      const std::vector<double>& own, const std::vector<std::string>& labels) {
    // Labels and positions are paired by index, stopping at the shorter list.
    if (labels.empty()) return;
    out += "<g class=\"";
    out += cssClass;
    out += "\" transform=\"translate(";
    appendPoint(out, sharedX, sharedY);
    out += ")\">";
    for (std::size_t k = 0; k < labels.size() && k < own.size(); ++k) {
        out += alongX ? "<text x=\"" : "<text y=\"";
        appendCoordinate(out, own[k]);
        out += "\">" + htmlText(labels[k]) + "</text>";
    }
    out += "</g>";
}

}  // namespace

void appendXAxis(std::string& out, const Frame& f, const std::vector<double>& ticks,
                 const std::vector<std::string>& labels) {
    std::string d;
    std::vector<double> xs;
    std::vector<std::string> shown;
    // Ticks outside the axis are dropped together with their labels, and all grid lines share one
    // path.
    for (std::size_t k = 0; k < ticks.size() && k < labels.size(); ++k) {
        const double tick = ticks[k];
        if (!f.x.contains(tick)) continue;
        shown.push_back(labels[k]);
        d += 'M';
        appendPoint(d, f.px(tick), f.top);
        d += 'V';
        appendCoordinate(d, f.bottom);
        xs.push_back(f.px(tick));
    }
    if (!d.empty()) out += "<path class=\"grid\" d=\"" + d + "\"/>";
    appendLabelGroup(out, "ax mid", true, 0, f.bottom + kTickLabelBelow, xs, shown);
}

void appendYAxis(std::string& out, const Frame& f, const std::vector<double>& ticks,
                 const std::vector<std::string>& labels, bool gridLines) {
    // The label's baseline a little below the line, so the digits centre on it.
    constexpr double kLeftOfBox = 3, kBaseline = 3;
    std::string d;
    std::vector<double> ys;
    std::vector<std::string> shown;
    for (std::size_t k = 0; k < ticks.size() && k < labels.size(); ++k) {
        const double tick = ticks[k];
        if (!f.y.contains(tick)) continue;
        shown.push_back(labels[k]);
        d += 'M';
        appendPoint(d, f.left, f.py(tick));
        d += 'H';
        appendCoordinate(d, f.right);
        ys.push_back(f.py(tick));
    }
    if (gridLines && !d.empty()) out += "<path class=\"grid\" d=\"" + d + "\"/>";
    // The group carries the x left of the box and the baseline offset, so each label's y is its
    // tick's py plus 3.
    appendLabelGroup(out, "ax end", false, f.left - kLeftOfBox, kBaseline, ys, shown);
}

void appendValueTicks(std::string& out, const Frame& f) {
    // Unlike roundTicks, no floor is applied and each tick is the previous one plus the step.
    const double step = roundStep(f.x, 0);
    // + 0.0: a first tick of -0 is written as 0.
    for (double tick = std::ceil(f.x.lo / step) * step + 0.0; tick <= f.x.hi; tick += step) {
        appendLine(out, "grid", f.px(tick), f.top, f.px(tick), f.bottom);
        appendText(out, "ax mid", f.px(tick), f.bottom + kTickLabelBelow, formatNumber(tick));
    }
}

void appendLevelTicks(std::string& out, const Frame& f) {
    // The label's baseline a little below the line, so the digits centre on it.
    constexpr double kLeftOfBox = 4, kBaseline = 3;
    // The y axis gets round steps with no floor; each label sits right-aligned 4 units left of the
    // box.
    const double step = roundStep(f.y, 0);
    for (double tick = std::ceil(f.y.lo / step) * step + 0.0; tick <= f.y.hi; tick += step) {
        appendLine(out, "grid", f.left, f.py(tick), f.right, f.py(tick));
        appendText(out, "ax end", f.left - kLeftOfBox, f.py(tick) + kBaseline, formatNumber(tick));
    }
}

}  // namespace zentrimo::report
