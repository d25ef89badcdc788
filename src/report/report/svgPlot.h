// Plotting primitives of the report's inline SVG: scales that map data into a
// plot box, and the marks drawn there, written as short SVG text.
//
// Every mark is safe against the values a failed fit leaves behind:
//   - a Range takes only finite values and always ends as a usable axis;
//   - a Frame maps any value, NaN and infinities included, to a point inside
//     its plot box, so no value throws a mark across the page;
//   - a polyline breaks at a NaN or infinite point instead of jumping to a
//     corner; dots, levels and cycle marks outside the axes are left out.
// Coordinates are written with one decimal ("12.3", "40", "-0.5").
//
// A drawing is laid out by a Canvas: its size (which gives the viewBox and the
// size on the page) and the plot box inside it, so the box, the scales and the
// viewBox all come from the same numbers.
#ifndef ZENTRIMO_REPORT_SVGPLOT_H
#define ZENTRIMO_REPORT_SVGPLOT_H

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace zentrimo::report {

// A drawing in SVG user units (pixels at the default zoom) and the plot box
// inside it where the data are drawn.
struct Canvas {
    double width, height;
    double left, top, right, bottom;
};

// A canvas whose plot box keeps `margin` from its left, top and right edges and
// `below` from its bottom edge, where the axis labels go.
constexpr Canvas canvasWithMargins(double width, double height, double margin, double below) {
    return {width, height, margin, margin, width - margin, height - below};
}

// A closed interval of finite values; NaN and infinities never enter it.
struct Range {
    double lo = INFINITY;
    double hi = -INFINITY;
    double dataLo = 0, dataHi = 1;  // the values added, before any margin
    void add(double v);
    bool empty() const { return lo > hi; }
    // A usable axis: [0, 1] when nothing was added, a unit wide interval
    // around a single value (or around the middle of an interval too wide for
    // a double), widened by `margin` times its width on each side so points
    // on the edge show. dataLo and dataHi keep the interval before widening.
    void finish(double margin);
    bool contains(double v) const { return std::isfinite(v) && v >= lo && v <= hi; }
};

// Maps data coordinates into a plot box; every coordinate it returns lies in
// the box (a NaN goes to the low edge).
struct Frame {
    Range x, y;
    double left, top, right, bottom;
    double px(double v) const;
    double py(double v) const;
};

// A frame with empty ranges over the canvas's plot box.
Frame frameOf(const Canvas& canvas);

// <svg viewBox="0 0 W H" width="W" height="H">, with class="cssClass" first
// when one is given.
void appendSvgOpen(std::string& out, const Canvas& canvas, const char* cssClass = nullptr);
// The outline of the canvas's plot box (class "box").
void appendPlotBox(std::string& out, const Canvas& canvas);

// One coordinate with one decimal, and "x,y".
void appendCoordinate(std::string& out, double v);
void appendPoint(std::string& out, double x, double y);

// Marks at positions already in SVG units.
void appendLine(std::string& out, const char* cssClass, double x1, double y1, double x2, double y2);
void appendCircle(std::string& out, const char* cssClass, double radius, double cx, double cy);
// `text` is escaped as HTML.
void appendText(std::string& out, const char* cssClass, double x, double y, const std::string& text);

// Dots as zero-length segments of one path with round caps: one element for
// all readings of a sample instead of one circle each. Nothing is written
// when no dot was added.
class DotPath {
public:
    void add(double x, double y);  // in SVG units
    void appendTo(std::string& out, const char* cssClass) const;

private:
    std::string d_;
};

// A path in relative steps of tenths of a unit, for marks repeated on every
// panel of a page of thousands: "M4,109.4l4.5-.1 4.5-.2" in place of a list
// of absolute points. Every position is rounded to a tenth first and the steps
// are the differences of the rounded positions, so no rounding adds up and
// the path ends where absolute coordinates would put it.
class CompactPath {
public:
    void moveTo(double x, double y);  // in SVG units
    void lineTo(double x, double y);
    void dot(double x, double y);  // a zero-length segment with round caps
    // The next corner of one line through all points: drawn as dots by
    // markers, not stroked (appendMarkedPoints).
    void vertex(double x, double y);
    bool empty() const { return d_.empty(); }
    // <path class="cssClass" d="..."/>; nothing for an empty path.
    void appendTo(std::string& out, const char* cssClass) const;

private:
    void step(long x, long y);
    std::string d_;
    long x_ = 0, y_ = 0;  // the current point, in tenths
    char command_ = 0;    // the last command written
};

// The same marks as the polylines and dots below, as compact paths.
void appendCompactLines(std::string& out, const char* cssClass, const std::vector<double>& xs,
                        const std::vector<double>& ys, const Frame& f);
// Points first..last (inclusive, cut to the shorter of xs and ys) inside both
// ranges as the corners of one path, which the style sheet does not stroke
// but marks with a dot at every corner: two characters a point fewer than a
// dot path, on pages of thousands of panels.
void appendMarkedPoints(std::string& out, const char* cssClass, const std::vector<double>& xs,
                        const std::vector<double>& ys, std::size_t first, std::size_t last, const Frame& f);

// Marks at data coordinates, through a frame.
// One polyline per run of at least two finite points.
void appendPolylines(std::string& out, const char* cssClass, const std::vector<double>& xs,
                     const std::vector<double>& ys, const Frame& f);
// Points first..last (inclusive, cut to the shorter of xs and ys) that lie
// inside both ranges, as one DotPath.
void appendDots(std::string& out, const char* cssClass, const std::vector<double>& xs, const std::vector<double>& ys,
                std::size_t first, std::size_t last, const Frame& f);
// A horizontal line across the box at `level`, a vertical one at `cycle`;
// only inside the axes: clamped to the edge they would point at a level or
// cycle the data do not have.
void appendLevel(std::string& out, const char* cssClass, double level, const Frame& f);
void appendCycleMark(std::string& out, const char* cssClass, double cycle, const Frame& f);

// Axes as the report draws them.
// The first and last value of the x range (before its margin), below the box
// at the left and right edge, on a baseline 3 units above the canvas's bottom.
void appendRangeLabels(std::string& out, const Frame& f, const Canvas& canvas);
// Distance from the plot box's bottom to the baseline of the cycle tick labels.
constexpr double kTickLabelBelow = 13;
// Grid lines at round cycle numbers (a step of 1, 2 or 5 times a power of
// ten, at most 9 of them) with their labels below the plot. Whole cycles
// where the axis holds two of them, else tenths and the like (0.05, 0.1,
// 0.2, 0.5), so a narrow axis still has at least two labels.
void appendCycleTicks(std::string& out, const Frame& f);
// Round positions on an axis, as the ticks above take them: multiples of a
// step of 1, 2 or 5 times a power of ten, the smallest that parts the axis
// into at most `intervals` (2 to 8) steps, so at most intervals + 1 ticks and,
// on any axis, at least two; the step is at least `least` where that still
// leaves two.
std::vector<double> roundTicks(const Range& range, double least, int intervals = 8);

// Compact axes for drawings repeated thousands of times on a page: the grid
// lines of all ticks as one path (class "grid"), the labels in one group of
// texts that take their class from it. `labels` are parallel to `ticks`.
// Ticks below the box, on the x axis, with labels kTickLabelBelow under it.
void appendXAxis(std::string& out, const Frame& f, const std::vector<double>& ticks,
                 const std::vector<std::string>& labels);
// Ticks left of the box, on the y axis, with labels right-aligned left of it;
// without `gridLines` the labels alone, where a drawing repeated thousands of
// times on a page must stay small.
void appendYAxis(std::string& out, const Frame& f, const std::vector<double>& ticks,
                 const std::vector<std::string>& labels, bool gridLines = true);
// The same at round values of any size (0.05, 0.1, ... as well) for an axis
// of values that are not cycles.
void appendValueTicks(std::string& out, const Frame& f);
// Grid lines across the box at round values of any size on the y axis, each
// labelled left of the box.
void appendLevelTicks(std::string& out, const Frame& f);

}  // namespace zentrimo::report

#endif
