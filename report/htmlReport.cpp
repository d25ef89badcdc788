/*
 * Renders an analysis run as one self-contained HTML page with inline CSS and SVG. htmlReport
 * first gathers the missing-cell marks and wraps each sample result row in a SampleView. It then
 * groups those views by replicate group and by gene. Finally it appends four sections in order:
 * summary, replicate-group overview, per-sample panels, and the group and gene tables. Plotted
 * data values are mapped through a Frame, which clamps into a fixed plot box, and names, messages
 * and input paths go through htmlText before entering the page.
 */
#include "report/htmlReport.h"

#include "analysis/numberText.h"
#include "formats/resultCells.h"
#include "plate/plateTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace zentrimo {

namespace {

// Positions in a sample's result row.
constexpr std::size_t kA = 0, kB = 1, kX0 = 2, kY0 = 3, kNoise = 5, kCpSpe = 7, kCpSdm = 8, kThreshold = 9,
                      kLowerCycle = 10, kUpperCycle = 11, kEfficiency = 16, kEfficiencyStderr = 17, kCt = 18;
// Positions in a replicate record of the table.
constexpr std::size_t kGroupCtMean = 3, kGroupCtStderr = 4;

// Points at which the fitted logistic is drawn: enough for a smooth sigmoid in
// a panel a few hundred pixels wide, few enough to keep large pages small.
constexpr int kCurvePoints = 48;

// Panel geometry in SVG user units (pixels at the default zoom).
constexpr double kPanelWidth = 220, kPanelHeight = 130;
// Plot box inside a sample panel. sampleSvg writes the same box as a literal rect (4,4 212x112)
// and a literal viewBox, so changing these also means changing those strings.
constexpr double kPlotLeft = 4, kPlotTop = 4, kPlotRight = 216, kPlotBottom = 116;
// Overall size of a replicate-group overlay; groupOverlaySvg insets its plot box by 4 units and
// leaves 16 at the bottom for axis labels.
constexpr double kOverlayWidth = 260, kOverlayHeight = 150;

// ---------------------------------------------------------------- text ----

// Length of the valid UTF-8 sequence starting at s[i], or 0 when the bytes
// there are not one (stray continuation, overlong form, surrogate, beyond
// U+10FFFF, or cut short).
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    // ASCII is a single byte.
    if (c < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // Leads C0 and C1 are excluded because they could only start overlong two-byte forms.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // E0 needs a second byte of A0..BF to rule out overlong three-byte forms; ED needs 80..9F
        // to rule out UTF-16 surrogates.
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        // F0 needs 90..BF against overlong four-byte forms, and F4 needs 80..8F so the value stays
        // at or below U+10FFFF; leads F5 and up fall to the else branch.
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence running past the end counts as invalid; for example, a lone E2 as the last byte
    // returns 0.
    if (i + length > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    // Bytes after the second must be plain continuation bytes 80..BF.
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

// Tab, line feed and carriage return pass through htmlText; the other C0 controls and DEL are
// replaced.
bool isControl(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F; }

// Missing values are shown as a dash; the summary says what it stands for.
const char* const kMissing = "\xE2\x80\x93";

// The missing mark wins over the stored number, so a marked cell shows the dash whatever it holds.
std::string valueText(double value, bool missing) { return missing ? kMissing : formatNumber(value); }

// ------------------------------------------------------------ geometry ----

// A closed interval of finite values; NaN and infinities never enter it.
struct Range {
    // lo > hi marks the range as empty until the first finite add.
    double lo = INFINITY;
    double hi = -INFINITY;
    // Set by finish; axis labels print these so they show the data extent rather than the padded
    // one.
    double dataLo = 0, dataHi = 1;  // the values added, before any margin
    void add(double v) {
        if (!std::isfinite(v)) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool empty() const { return lo > hi; }
    // A usable axis: [0, 1] when nothing was added, a unit wide interval
    // around a single value, and a small margin so points on the edge show.
    void finish(double margin) {
        if (empty()) {
            lo = 0;
            hi = 1;
        }
        // The negated comparison also catches a NaN width. Example: a single value 5 gives lo = hi
        // = 5, so the axis becomes 4.5..5.5. finish(0.02) then pads by 0.02 to 4.48..5.52, while
        // dataLo/dataHi stay 4.5/5.5.
        if (!(hi - lo > 0) || !std::isfinite(hi - lo)) {
            // Also an interval too wide for a double: clamp it.
            const double mid = std::isfinite(lo + (hi - lo) / 2) ? lo + (hi - lo) / 2 : 0;
            lo = mid - 0.5;
            hi = mid + 0.5;
        }
        dataLo = lo;
        dataHi = hi;
        const double pad = (hi - lo) * margin;
        lo -= pad;
        hi += pad;
    }
    bool contains(double v) const { return std::isfinite(v) && v >= lo && v <= hi; }
};

// Maps data coordinates into a plot box; every coordinate it returns lies in
// the box, so no value can throw a mark across the page.
struct Frame {
    Range x, y;
    double left, top, right, bottom;
    // t is the position along the axis in 0..1. A finite t beyond the axis is clamped to the
    // nearer edge, while a non-finite t (from a NaN or infinite value) lands on the left edge.
    double px(double v) const {
        const double t = (v - x.lo) / (x.hi - x.lo);
        return left + std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0) * (right - left);
    }
    // Same as px, but SVG y grows downward, so larger values are drawn nearer the top; a
    // non-finite t lands on the bottom edge.
    double py(double v) const {
        const double t = (v - y.lo) / (y.hi - y.lo);
        return bottom - std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0) * (bottom - top);
    }
};

// A coordinate with one decimal: a tenth of a pixel is finer than any screen
// shows, and short numbers keep pages of thousands of panels small.
void appendCoordinate(std::string& out, double v) {
    // Example: -3.14 rounds to -31 tenths and prints -3.1, and 12.0 prints 12 with no decimal. The
    // sign is written separately because -5 / 10 is 0 in integer division, which would drop the
    // minus of -0.5.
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

void appendLine(std::string& out, const char* cssClass, double x1, double y1, double x2, double y2) {
    out += "<line class=\"";
    out += cssClass;
    out += "\" x1=\"";
    appendCoordinate(out, x1);
    out += "\" y1=\"";
    appendCoordinate(out, y1);
    out += "\" x2=\"";
    appendCoordinate(out, x2);
    out += "\" y2=\"";
    appendCoordinate(out, y2);
    out += "\"/>";
}

void appendText(std::string& out, const char* cssClass, double x, double y, const std::string& text) {
    out += "<text class=\"";
    out += cssClass;
    out += "\" x=\"";
    appendCoordinate(out, x);
    out += "\" y=\"";
    appendCoordinate(out, y);
    out += "\">";
    out += htmlText(text);
    out += "</text>";
}

// One polyline per run of finite points: a NaN or infinity breaks the line
// instead of sending it to a corner.
void appendPolylines(std::string& out, const char* cssClass, const std::vector<double>& xs,
                     const std::vector<double>& ys, const Frame& f) {
    std::string points;
    int count = 0;
    // A run is written only with at least two points, since a one-point polyline draws nothing;
    // the buffer is then reset for the next run.
    auto flush = [&] {
        if (count >= 2) out += "<polyline class=\"" + std::string(cssClass) + "\" points=\"" + points + "\"/>";
        points.clear();
        count = 0;
    };
    // Stops at the shorter of the two vectors.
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

// Dots as zero-length segments of one path with round caps: one element for
// all readings of a sample instead of one circle each.
void appendDots(std::string& out, const char* cssClass, const std::vector<double>& xs,
                const std::vector<double>& ys, std::size_t first, std::size_t last, const Frame& f) {
    // Each point becomes "M x,y h0", and with round caps that zero-length segment renders as a dot
    // of the stroke width. Points outside the axes are skipped, not clamped. first and last are
    // inclusive and bounded by both sizes, so last = size reaches the final reading.
    std::string d;
    for (std::size_t i = first; i <= last && i < xs.size() && i < ys.size(); ++i) {
        if (!f.x.contains(xs[i]) || !f.y.contains(ys[i])) continue;
        d += 'M';
        appendPoint(d, f.px(xs[i]), f.py(ys[i]));
        d += "h0";
    }
    // When every point was skipped, no element is written.
    if (!d.empty()) out += "<path class=\"" + std::string(cssClass) + "\" d=\"" + d + "\"/>";
}

// -------------------------------------------------------------- samples ----

struct SampleView {
    std::size_t number = 0;  // 1-based, as in the messages
    std::string name;
    std::string group;
    std::string gene;
    // Points into analyzer.sampleResults, so the analyzer must outlive the view.
    const std::vector<double>* row = nullptr;
    // Per-position marks from missingCells; a marked position reads as NaN through value.
    std::array<bool, kSampleValues> missing{};
    // 0 for an analysed sample; any other value is the outcome code sampleStatus returned.
    int status = 0;
    // Null unless the analyzer kept curves; the panel is then drawn from the result values alone.
    const Zentrimo::SampleCurve* curve = nullptr;

    // The value at position v, or NaN where the table has none.
    double value(std::size_t v) const {
        return v < row->size() && !missing[v] ? (*row)[v] : std::nan("");
    }
    // All four logistic parameters must be finite for a curve to be drawn.
    bool hasLogistic() const {
        for (std::size_t v : {kA, kB, kX0, kY0}) {
            if (!std::isfinite(value(v))) return false;
        }
        return true;
    }
    // y = Y0 + a / (1 + (x / X0)^b), the curve the sample's values describe.
    double logistic(double x) const {
        // Example: with Y0 = 1, a = 10, X0 = 20 and b = -8, x = 20 gives 1 + 10 / 2 = 6.
        return value(kY0) + value(kA) / (1.0 + std::pow(x / value(kX0), value(kB)));
    }
};

std::vector<SampleView> sampleViews(const Zentrimo& analyzer, const MissingCells& missing) {
    std::vector<SampleView> views;
    // One view per result row, in row order; number is the 1-based row position.
    for (std::size_t s = 0; s < analyzer.sampleResults.size(); ++s) {
        SampleView v;
        v.number = s + 1;
        // Names are read one position ahead of the row index, and a row with no such entry gets an
        // empty name.
        v.name = s + 1 < analyzer.sampleNames.size() ? analyzer.sampleNames[s + 1] : std::string();
        v.group = replicateGroupName(v.name);
        v.gene = geneName(v.group);
        v.row = &analyzer.sampleResults[s];
        v.missing = missing.samples[s];
        v.status = sampleStatus(*v.row, v.missing);
        // A curve is referenced only when the analyzer was told to keep curves and one exists for
        // this row.
        if (analyzer.hooks.keepCurves && s < analyzer.sampleCurves.size()) v.curve = &analyzer.sampleCurves[s];
        views.push_back(v);
    }
    return views;
}

// Maps a failing status to its short caption; status 0 yields Analysed.
const char* outcomeText(int status) {
    switch (status) {
        case kSampleNoWindow: return "No exponential window accepted";
        case kSampleNoPhase: return "No exponential phase";
        case kSampleNoLogistic: return "Logistic fit failed";
        default: return "Analysed";
    }
}

// The axes of a sample's plot: the cycles and readings it was fitted to, or,
// without readings, the places its values point at.
Frame sampleFrame(const SampleView& v) {
    Frame f{{}, {}, kPlotLeft, kPlotTop, kPlotRight, kPlotBottom};
    if (v.curve) {
        for (double c : v.curve->cycles) f.x.add(c);
        for (double r : v.curve->readings) f.y.add(r);
    }
    // Without kept readings, the x axis spans the characteristic cycles. Example: X0 20, CpSpe 22,
    // CpSdm 21 and CT 23 give 20..23, which the 2% margin pads to 19.94..23.06.
    if (f.x.empty()) {
        for (std::size_t k : {kX0, kCpSpe, kCpSdm, kCt}) f.x.add(v.value(k));
    }
    // The y axis falls back to the baseline Y0, the plateau Y0 + a and the threshold; Range::add
    // drops any of them that is NaN.
    if (f.y.empty()) {
        f.y.add(v.value(kY0));
        f.y.add(v.value(kY0) + v.value(kA));
        f.y.add(v.value(kThreshold));
    }
    f.x.finish(0.02);
    f.y.finish(0.06);
    return f;
}

void appendFittedCurve(std::string& out, const SampleView& v, const Frame& f, const char* cssClass) {
    if (!v.hasLogistic()) return;
    std::vector<double> xs, ys;
    for (int i = 0; i < kCurvePoints; ++i) {
        // Samples the whole padded x axis evenly: i = 0 is lo and i = 47 is hi, so the curve
        // reaches both edges.
        const double x = f.x.lo + (f.x.hi - f.x.lo) * i / (kCurvePoints - 1);
        xs.push_back(x);
        ys.push_back(v.logistic(x));
    }
    // appendPolylines breaks the curve wherever logistic gives NaN or infinity, for example where
    // pow has a negative base and a fractional exponent.
    appendPolylines(out, cssClass, xs, ys, f);
}

// Horizontal and vertical markers are drawn only inside the axes: clamped to
// the edge they would point at a cycle or level the sample does not have.
void appendLevel(std::string& out, const char* cssClass, double level, const Frame& f) {
    if (f.y.contains(level)) appendLine(out, cssClass, f.left, f.py(level), f.right, f.py(level));
}

void appendCycleMark(std::string& out, const char* cssClass, double cycle, const Frame& f) {
    if (f.x.contains(cycle)) appendLine(out, cssClass, f.px(cycle), f.top, f.px(cycle), f.bottom);
}

// The readings of the exponential phase: LowerCycleNumber..UpperCycleNumber
// are 1-based positions in the fitted readings.
bool exponentialPhase(const SampleView& v, std::size_t& first, std::size_t& last) {
    const double lower = v.value(kLowerCycle), upper = v.value(kUpperCycle);
    // Requires kept readings and a finite window with 1 <= lower <= upper.
    if (!v.curve || !std::isfinite(lower) || !std::isfinite(upper) || lower < 1 || upper < lower) return false;
    const std::size_t n = v.curve->cycles.size();
    // A window starting past the readings draws nothing, and one ending past them is cut at the
    // last reading. Example: lower 3, upper 7 with 40 readings gives indexes 2..6, and upper 45
    // gives 2..39. Fractional bounds are truncated.
    if (lower > static_cast<double>(n)) return false;
    first = static_cast<std::size_t>(lower) - 1;
    last = std::min(static_cast<std::size_t>(upper), n) - 1;
    return true;
}

void appendAxisLabels(std::string& out, const Frame& f) {
    // Labels the unpadded data extent at the left and right ends of the plot, on the panel's
    // bottom line.
    appendText(out, "ax", f.left, kPanelHeight - 3, formatNumber(f.x.dataLo));
    appendText(out, "ax end", f.right, kPanelHeight - 3, formatNumber(f.x.dataHi));
}

std::string sampleSvg(const SampleView& v) {
    const Frame f = sampleFrame(v);
    // SVG paints later elements on top. Markers therefore come first, then the fitted curve, then
    // readings, then the exponential-phase dots, and last the CT point.
    std::string out = "<svg viewBox=\"0 0 220 130\" width=\"220\" height=\"130\">";
    out += "<rect class=\"box\" x=\"4\" y=\"4\" width=\"212\" height=\"112\"/>";
    // The noise level is drawn as an offset above the baseline Y0.
    appendLevel(out, "noise", v.value(kY0) + v.value(kNoise), f);
    appendLevel(out, "thr", v.value(kThreshold), f);
    appendCycleMark(out, "spe", v.value(kCpSpe), f);
    appendCycleMark(out, "sdm", v.value(kCpSdm), f);
    appendCycleMark(out, "ct", v.value(kCt), f);
    appendFittedCurve(out, v, f, "fit");
    if (v.curve) {
        const std::vector<double>& xs = v.curve->cycles;
        const std::vector<double>& ys = v.curve->readings;
        // Passing size as the inclusive last index is bounded inside appendDots, so every reading
        // is considered.
        appendDots(out, "pts", xs, ys, 0, xs.size(), f);
        std::size_t first = 0, last = 0;
        // Phase dots overlay the plain readings with a wider stroke.
        if (exponentialPhase(v, first, last)) appendDots(out, "exp", xs, ys, first, last, f);
    }
    const double ct = v.value(kCt), threshold = v.value(kThreshold);
    // The CT point sits where the threshold line meets the CT mark, and is drawn only when both
    // lie inside the axes.
    if (f.x.contains(ct) && f.y.contains(threshold)) {
        out += "<circle class=\"ct\" r=\"3\" cx=\"";
        appendCoordinate(out, f.px(ct));
        out += "\" cy=\"";
        appendCoordinate(out, f.py(threshold));
        out += "\"/>";
    }
    appendAxisLabels(out, f);
    out += "</svg>";
    return out;
}

std::string panelTitle(const SampleView& v) {
    // Builds the caption from efficiency, its standard error and CT. The standard-error part is
    // left out only when both efficiency and its error are missing, and each missing value shows
    // the dash.
    std::string title = "E " + valueText(v.value(kEfficiency), v.missing[kEfficiency]);
    if (!v.missing[kEfficiency] || !v.missing[kEfficiencyStderr]) {
        title += " \xC2\xB1 " + valueText(v.value(kEfficiencyStderr), v.missing[kEfficiencyStderr]);
    }
    return title + " \xC2\xB7 CT " + valueText(v.value(kCt), v.missing[kCt]);
}

void appendSamplePanel(std::string& out, const Zentrimo& analyzer, const SampleView& v) {
    // The failed class gives the panel a red border. data-sample and data-status carry the 1-based
    // number and the status code, and the name also goes into a title so a name cut off by the
    // ellipsis can be read on hover.
    out += "<figure class=\"panel";
    if (v.status != 0) out += " failed";
    out += "\" data-sample=\"" + std::to_string(v.number) + "\" data-status=\"" + std::to_string(v.status) + "\">";
    out += "<figcaption><span class=\"name\" title=\"" + htmlText(v.name) + "\">" + htmlText(v.name) +
           "</span><br>" + htmlText(panelTitle(v)) + "</figcaption>";
    out += sampleSvg(v);
    if (v.status != 0) {
        // The full message goes into a tooltip, while the visible text is the short outcome
        // caption.
        const std::string message = sampleMessage(analyzer, v.number);
        out += "<p class=\"outcome\" title=\"" + htmlText(message) + "\">" + outcomeText(v.status) + "</p>";
    }
    out += "</figure>\n";
}

// ------------------------------------------------------------- grouping ----

// Genes in order of first appearance, each with its samples in plate order.
std::vector<std::pair<std::string, std::vector<const SampleView*>>> byGene(const std::vector<SampleView>& views) {
    std::vector<std::pair<std::string, std::vector<const SampleView*>>> genes;
    std::map<std::string, std::size_t> index;
    for (const SampleView& v : views) {
        // emplace leaves an existing entry untouched, so found.first->second is the gene's slot
        // whether it is new or old. The stored pointers point into views, which must outlive the
        // result without being resized.
        const auto found = index.emplace(v.gene, genes.size());
        if (found.second) genes.push_back({v.gene, {}});
        genes[found.first->second].second.push_back(&v);
    }
    return genes;
}

// Replicate groups in the order of the table, each with its samples.
std::vector<std::vector<const SampleView*>> byGroup(const Zentrimo& analyzer, const std::vector<SampleView>& views,
                                                     std::size_t groups) {
    // One bucket per group, including groups without samples.
    std::vector<std::vector<const SampleView*>> members(groups);
    std::map<std::string, std::size_t> index;
    // When two groups share a name, emplace keeps the first, so all their samples land in that
    // group.
    for (std::size_t g = 0; g < groups && g < analyzer.replicateNames.size(); ++g) {
        index.emplace(analyzer.replicateNames[g], g);
    }
    for (const SampleView& v : views) {
        const auto found = index.find(v.group);
        // A sample whose group is not among the first groups names goes into no group.
        if (found != index.end()) members[found->second].push_back(&v);
    }
    return members;
}

std::string detailsOpen(bool open) { return open ? "<details open>" : "<details>"; }

// ------------------------------------------------------------- overview ----

// All curves of one replicate group in one plot, each replicate in its own
// colour, CT of each marked on the axis.
std::string groupOverlaySvg(const std::vector<const SampleView*>& members) {
    Frame f{{}, {}, 4, 4, kOverlayWidth - 4, kOverlayHeight - 16};
    for (const SampleView* v : members) {
        // The axes cover all members: kept readings where they exist, otherwise the padded extent
        // that sample's own frame would use.
        const Frame own = sampleFrame(*v);
        if (v->curve) {
            for (double c : v->curve->cycles) f.x.add(c);
            for (double r : v->curve->readings) f.y.add(r);
        } else {
            f.x.add(own.x.lo);
            f.x.add(own.x.hi);
            f.y.add(own.y.lo);
            f.y.add(own.y.hi);
        }
    }
    f.x.finish(0.02);
    f.y.finish(0.06);
    std::string out = "<svg viewBox=\"0 0 260 150\" width=\"260\" height=\"150\">";
    out += "<rect class=\"box\" x=\"4\" y=\"4\" width=\"252\" height=\"130\"/>";
    // Six colour classes c0..c5 are reused in turn, so the seventh replicate shares the first
    // one's colour.
    std::size_t colour = 0;
    for (const SampleView* v : members) {
        const std::string cssClass = "rep c" + std::to_string(colour++ % 6);
        if (v->curve) {
            // Kept readings are drawn as lines; without them, the fitted logistic stands in.
            appendPolylines(out, cssClass.c_str(), v->curve->cycles, v->curve->readings, f);
        } else {
            appendFittedCurve(out, *v, f, cssClass.c_str());
        }
        const double ct = v->value(kCt);
        // colour was already advanced, so colour - 1 picks the same class as this replicate's
        // curve; the tick is 6 units tall at the bottom of the plot.
        if (f.x.contains(ct)) appendLine(out, ("tick c" + std::to_string((colour - 1) % 6)).c_str(), f.px(ct),
                                         f.bottom - 6, f.px(ct), f.bottom);
    }
    appendText(out, "ax", f.left, kOverlayHeight - 3, formatNumber(f.x.dataLo));
    appendText(out, "ax end", f.right, kOverlayHeight - 3, formatNumber(f.x.dataHi));
    out += "</svg>";
    return out;
}

// Grid lines at round cycle numbers (a step of 1, 2 or 5 times a power of
// ten, at most 9 of them) with their labels below the plot.
void appendCycleTicks(std::string& out, const Frame& f) {
    constexpr double kMantissas[] = {1, 2, 5};
    double step = 1;
    // The step grows 1, 2, 5, 10, 20, 50 and so on until the span holds at most 8 steps. Example:
    // for an axis 0..45, steps 1, 2 and 5 give 45, 22.5 and 9, but 10 gives 4.5, so ticks fall at
    // 0, 10, 20, 30 and 40.
    for (int k = 1; (f.x.hi - f.x.lo) / step > 8; ++k) step = kMantissas[k % 3] * std::pow(10.0, k / 3);
    // The first tick is the first multiple of step at or above lo.
    for (double tick = std::ceil(f.x.lo / step) * step; tick <= f.x.hi; tick += step) {
        appendLine(out, "grid", f.px(tick), f.top, f.px(tick), f.bottom);
        appendText(out, "ax mid", f.px(tick), f.bottom + 13, formatNumber(tick));
    }
}

// CT of every replicate group: one row per group, each sample's CT a dot, the
// group's mean CT a bar and its standard error a whisker on each side.
std::string ctSpreadSvg(const Zentrimo& analyzer, const MissingCells& missing,
                        const std::vector<std::vector<const SampleView*>>& members) {
    // Rows are 14 units tall, and the left 170 units hold the group labels.
    constexpr double kRow = 14, kLabel = 170, kWidth = 760, kTop = 6;
    const std::size_t groups = members.size();
    // The plot's bottom grows with the group count; for example, 3 groups give a bottom of 48 and
    // a page height of 66.
    Frame f{{}, {}, kLabel, kTop, kWidth - 10, kTop + kRow * static_cast<double>(groups)};
    for (std::size_t g = 0; g < groups; ++g) {
        // The x axis covers every sample CT and each group's mean CT, unless the mean is marked
        // missing.
        for (const SampleView* v : members[g]) f.x.add(v->value(kCt));
        if (!missing.replicates[g][kGroupCtMean]) f.x.add(analyzer.replicateStats[g][kGroupCtMean]);
    }
    f.x.finish(0.03);
    const double height = f.bottom + 18;
    std::string out = "<svg class=\"ctplot\" viewBox=\"0 0 760 ";
    appendCoordinate(out, height);
    out += "\" width=\"760\" height=\"";
    appendCoordinate(out, height);
    out += "\">";
    for (std::size_t g = 0; g < groups; ++g) {
        // Each row is centred in its band: 13, 27 and 41 for the first three groups.
        const double y = kTop + kRow * (static_cast<double>(g) + 0.5);
        const std::string name = g < analyzer.replicateNames.size() ? analyzer.replicateNames[g] : std::string();
        appendText(out, "lbl", kLabel - 6, y + 3.5, name);
        appendLine(out, "grid", f.left, y, f.right, y);
        // A missing mark turns the mean or standard error into NaN, which skips the bar or the
        // whisker.
        const double mean = missing.replicates[g][kGroupCtMean] ? NAN : analyzer.replicateStats[g][kGroupCtMean];
        const double stderrCt =
            missing.replicates[g][kGroupCtStderr] ? NAN : analyzer.replicateStats[g][kGroupCtStderr];
        if (f.x.contains(mean)) {
            // The whisker ends go through px, so they are clamped to the axis edges.
            if (std::isfinite(stderrCt)) appendLine(out, "se", f.px(mean - stderrCt), y, f.px(mean + stderrCt), y);
            appendLine(out, "mean", f.px(mean), y - 5, f.px(mean), y + 5);
        }
        // Sample CTs are drawn as round-capped zero-length segments, as in appendDots.
        std::string d;
        for (const SampleView* v : members[g]) {
            const double ct = v->value(kCt);
            if (!f.x.contains(ct)) continue;
            d += 'M';
            appendPoint(d, f.px(ct), y);
            d += "h0";
        }
        if (!d.empty()) out += "<path class=\"ctdot\" d=\"" + d + "\"/>";
    }
    appendCycleTicks(out, f);
    // The axis title sits at the right end of the label column, below the plot.
    appendText(out, "ax end", f.left - 6, f.bottom + 13, "CT (cycles)");
    out += "</svg>";
    return out;
}

// ------------------------------------------------------------- sections ----

const char* const kStyle =
    "body{font:14px/1.4 system-ui,sans-serif;margin:16px;color:#222;background:#fff}"
    "h1{font-size:22px;margin:0 0 8px}h2{font-size:18px;margin:20px 0 6px;border-bottom:1px solid #ddd}"
    "table{border-collapse:collapse;font-size:13px}td,th{border:1px solid #ddd;padding:2px 6px;text-align:right}"
    "td:first-child,th:first-child{text-align:left}th{background:#f3f3f3}"
    ".kv td:first-child{color:#555}.kv td{text-align:left}.bad{color:#b00}"
    ".cols{display:flex;flex-wrap:wrap;gap:8px 24px;align-items:flex-start}"
    "details{margin:4px 0}summary{cursor:pointer;font-weight:600}"
    ".panel{display:inline-block;vertical-align:top;width:222px;margin:3px;padding:2px;border:1px solid #ccc;"
    "font-size:11px}"
    ".panel figcaption{white-space:nowrap;overflow:hidden;text-overflow:ellipsis}"
    ".panel .name{font-weight:600}.failed{border-color:#c33;background:#fff5f5}"
    ".outcome{margin:0;color:#b00;font-weight:600}"
    ".group{display:inline-block;vertical-align:top;margin:3px;border:1px solid #ddd;padding:2px;font-size:11px;"
    "}"
    "svg{display:block}svg text{font-size:9px;fill:#555}svg .end{text-anchor:end}svg .mid{text-anchor:middle}"
    "svg .lbl{text-anchor:end;font-size:10px;fill:#222}"
    ".box{fill:none;stroke:#bbb;stroke-width:.8}.grid{stroke:#eee}"
    ".fit{fill:none;stroke:#1f5fbf;stroke-width:1.3}"
    ".pts{stroke:#666;stroke-width:3.2;stroke-linecap:round}"
    ".exp{stroke:#e8710a;stroke-width:4.6;stroke-linecap:round}"
    ".noise{stroke:#888;stroke-dasharray:3 2}.thr{stroke:#1e8e3e;stroke-dasharray:5 2}"
    ".spe{stroke:#9334e6;stroke-width:.9}.sdm{stroke:#d01884;stroke-width:.9}.ct{stroke:#1e8e3e;stroke-width:.9}"
    "circle.ct{fill:#1e8e3e;stroke:none}"
    ".rep{fill:none;stroke-width:1.2}.tick{stroke-width:1.5}"
    ".c0{stroke:#1f5fbf}.c1{stroke:#e8710a}.c2{stroke:#1e8e3e}.c3{stroke:#d01884}.c4{stroke:#9334e6}"
    ".c5{stroke:#795548}"
    ".se{stroke:#1f5fbf;stroke-width:2}.mean{stroke:#1f5fbf;stroke-width:2}"
    ".ctdot{stroke:#e8710a;stroke-width:5;stroke-linecap:round;stroke-opacity:.8}"
    ".key span{display:inline-block;margin-right:14px}.key i{display:inline-block;width:18px;height:0;"
    "vertical-align:middle;margin-right:4px;border-top:2px solid}";

void appendMessages(std::string& out, const char* title, const std::vector<std::string>& messages) {
    // Lists of up to 20 messages start open and longer ones start collapsed; the summary line
    // shows the count.
    out += detailsOpen(messages.size() <= 20) + "<summary>" + title + " (" + std::to_string(messages.size()) +
           ")</summary>";
    if (!messages.empty()) {
        out += "<ul>";
        // Each message loses its line ending and is escaped.
        for (const std::string& m : messages) out += "<li>" + htmlText(withoutLineEnd(m)) + "</li>";
        out += "</ul>";
    }
    out += "</details>\n";
}

void appendSummary(std::string& out, const Zentrimo& analyzer, const ReportRunInfo& info,
                   const std::vector<SampleView>& views) {
    // Counts samples per status. outcomes[0] inserts a zero count when nothing was analysed, so
    // failed is simply the total minus the analysed.
    std::map<int, std::size_t> outcomes;
    for (const SampleView& v : views) ++outcomes[v.status];
    const std::size_t failed = views.size() - outcomes[0];

    out += "<h2 id=\"summary\">Summary</h2><div class=\"cols\"><table class=\"kv\">";
    // Key and value are written as raw HTML, so callers escape run text themselves and may pass
    // markup such as the red failed count.
    auto row = [&out](const std::string& key, const std::string& value) {
        out += "<tr><td>" + key + "</td><td>" + value + "</td></tr>";
    };
    row("Input", htmlText(info.input));
    if (!info.result.empty()) row("Result", htmlText(info.result));
    row("Run status", std::to_string(analyzer.errorCode));
    row("Samples", std::to_string(views.size()));
    row("Analysed", std::to_string(outcomes[0]));
    row("Failed", failed == 0 ? "0" : "<span class=\"bad\">" + std::to_string(failed) + "</span>");
    // Only failure kinds that actually occur get an indented sub-row.
    for (int status : {kSampleNoWindow, kSampleNoPhase, kSampleNoLogistic}) {
        if (outcomes[status] > 0) {
            row(std::string("&nbsp;&nbsp;") + outcomeText(status), std::to_string(outcomes[status]));
        }
    }
    out += "</table><table class=\"kv\">";
    row("Samples read", info.inputByRow ? "by row" : "by column");
    row("Largest window p-value (MAX_FP)", formatNumber(analyzer.maxPValue));
    row("Window efficiency (MIN_EFF .. MAX_EFF)",
        formatNumber(analyzer.minEfficiency) + " .. " + formatNumber(analyzer.maxEfficiency));
    row("Largest exponential phase (MAX_EP_Size)", formatNumber(analyzer.maxExpPhaseSize));
    row("First data index", std::to_string(analyzer.firstDataIndex));
    if (!info.version.empty()) row("Program", "zentrimo " + htmlText(info.version));
    out += "</table></div>\n<p>Numbers are those of the result table; " + std::string(kMissing) +
           " marks a value it writes as <code>Error!</code>.</p>\n";
    appendMessages(out, "Warnings", analyzer.warningMessages);
    appendMessages(out, "Errors", analyzer.errorMessages);
}

void appendOverview(std::string& out, const Zentrimo& analyzer, const MissingCells& missing,
                    const std::vector<std::vector<const SampleView*>>& members, bool large) {
    out += "<h2 id=\"overview\">Replicate groups</h2>\n";
    // With no groups, the section has its heading and a note but no plots.
    if (members.empty()) {
        out += "<p>No replicate groups.</p>\n";
        return;
    }
    // Both blocks start collapsed when the run is large.
    out += detailsOpen(!large) + "<summary>CT per replicate group: each replicate (dot), mean (bar) " +
           "\xC2\xB1 standard error</summary>" + ctSpreadSvg(analyzer, missing, members) + "</details>\n";
    out += detailsOpen(!large) + "<summary>Curves of each group overlaid (ticks: CT)</summary>";
    for (std::size_t g = 0; g < members.size(); ++g) {
        const std::string name = g < analyzer.replicateNames.size() ? analyzer.replicateNames[g] : std::string();
        // Each group box shows its name, its mean CT and standard error (a dash where missing) and
        // its overlay; data-group is 1-based.
        out += "<div class=\"group\" data-group=\"" + std::to_string(g + 1) + "\"><b>" + htmlText(name) +
               "</b> CT " + valueText(analyzer.replicateStats[g][kGroupCtMean], missing.replicates[g][kGroupCtMean]) +
               " \xC2\xB1 " +
               valueText(analyzer.replicateStats[g][kGroupCtStderr], missing.replicates[g][kGroupCtStderr]) +
               groupOverlaySvg(members[g]) + "</div>\n";
    }
    out += "</details>\n";
}

void appendSamples(std::string& out, const Zentrimo& analyzer, const std::vector<SampleView>& views, bool large) {
    // The legend swatches repeat stroke colours of the pts, exp, fit, noise, thr, spe and sdm
    // classes in kStyle, so a colour change must be made in both places.
    out += "<h2 id=\"samples\">Samples</h2>\n<p class=\"key\">"
           "<span><i style=\"border-color:#666;border-top-style:dotted;border-top-width:3px\"></i>readings</span>"
           "<span><i style=\"border-color:#e8710a;border-top-width:4px\"></i>exponential phase</span>"
           "<span><i style=\"border-color:#1f5fbf\"></i>fitted logistic</span>"
           "<span><i style=\"border-color:#888;border-top-style:dashed\"></i>noise level</span>"
           "<span><i style=\"border-color:#1e8e3e;border-top-style:dashed\"></i>dynamic threshold, CT</span>"
           "<span><i style=\"border-color:#9334e6\"></i>CP(SPE)</span>"
           "<span><i style=\"border-color:#d01884\"></i>CP(SDM)</span></p>\n";
    if (views.empty()) out += "<p>No samples.</p>\n";
    // One collapsible block per gene in order of first appearance, with its sample count and any
    // failed count in the summary line.
    for (const auto& gene : byGene(views)) {
        std::size_t failed = 0;
        for (const SampleView* v : gene.second) failed += v->status != 0 ? 1 : 0;
        out += detailsOpen(!large) + "<summary>" + htmlText(gene.first) + " (" + std::to_string(gene.second.size()) +
               (gene.second.size() == 1 ? " sample" : " samples");
        if (failed > 0) out += ", <span class=\"bad\">" + std::to_string(failed) + " failed</span>";
        out += ")</summary>\n";
        for (const SampleView* v : gene.second) appendSamplePanel(out, analyzer, *v);
        out += "</details>\n";
    }
}

// One table row per record: its name, then its first N values, a missing value
// shown as the result table's marks say.
template <std::size_t N>
void appendRecordRows(std::string& out, const std::vector<std::string>& names,
                      const std::vector<std::vector<double>>& records,
                      const std::vector<std::array<bool, N>>& marks) {
    // Rows follow marks, so records must have at least marks.size() rows of N values each; a row
    // with no name gets an empty first cell.
    for (std::size_t g = 0; g < marks.size(); ++g) {
        out += "<tr><td>" + htmlText(g < names.size() ? names[g] : "") + "</td>";
        for (std::size_t j = 0; j < N; ++j) out += "<td>" + valueText(records[g][j], marks[g][j]) + "</td>";
        out += "</tr>\n";
    }
}

void appendTables(std::string& out, const Zentrimo& analyzer, const MissingCells& missing) {
    out += "<h2 id=\"tables\">Replicate group table</h2>\n<table><tr><th>Group</th><th>Efficiency mean</th>"
           "<th>Efficiency SE</th><th>Efficiency CV%</th><th>CT mean</th><th>CT SE</th><th>CT CV%</th></tr>\n";
    appendRecordRows(out, analyzer.replicateNames, analyzer.replicateStats, missing.replicates);
    out += "</table>\n<h2>Gene table</h2>\n<table><tr><th>Gene</th><th>Efficiency mean</th><th>Efficiency SE</th>"
           "<th>Mean CV% of efficiency</th><th>Mean CV% of CT</th></tr>\n";
    appendRecordRows(out, analyzer.geneNames, analyzer.geneStats, missing.genes);
    out += "</table>\n";
}

}  // namespace

std::string htmlText(std::string_view text) {
    std::string out;
    // The reservation assumes mostly plain text; escapes and replacements grow the string beyond
    // it.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8SequenceLength(text, i);
        // Invalid input is replaced one byte at a time, so a cut-short E2 80 becomes two
        // replacement characters; control bytes are replaced as well.
        if (length == 0 || isControl(c)) {
            out += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
            ++i;
            continue;
        }
        // Only single-byte characters can match these cases, while multi-byte sequences are copied
        // whole.
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // The apostrophe gets a numeric reference, so the result is usable in text and in both
            // single- and double-quoted attributes.
            case '\'': out += "&#39;"; break;
            default: out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string htmlReport(const Zentrimo& analyzer, const ReportRunInfo& info) {
    // Built once and shared by all sections: views point into analyzer and members point into
    // views, so views must stay unchanged until the page is done.
    const MissingCells missing = missingCells(analyzer);
    const std::vector<SampleView> views = sampleViews(analyzer, missing);
    const std::vector<std::vector<const SampleView*>> members = byGroup(analyzer, views, missing.replicates.size());
    // Above kCollapseAboveSamples samples, the overview blocks and the gene blocks start
    // collapsed.
    const bool large = views.size() > kCollapseAboveSamples;

    std::string out;
    // Rough size estimate: a base amount plus about 2 KB per sample panel.
    out.reserve(4096 + views.size() * 2048);
    out += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width\">";
    // The input name appears in both the tab title and the heading, escaped each time.
    out += "<title>Zentrimo report: " + htmlText(info.input) + "</title><style>" + kStyle + "</style></head><body>\n";
    out += "<h1>Zentrimo report: " + htmlText(info.input) + "</h1>\n";
    // The links target the h2 ids set by the section writers below.
    out += "<p><a href=\"#summary\">Summary</a> \xC2\xB7 <a href=\"#overview\">Replicate groups</a> \xC2\xB7 "
           "<a href=\"#samples\">Samples</a> \xC2\xB7 <a href=\"#tables\">Tables</a></p>\n";
    // Sections are appended in the same order as the link bar.
    appendSummary(out, analyzer, info, views);
    appendOverview(out, analyzer, missing, members, large);
    appendSamples(out, analyzer, views, large);
    appendTables(out, analyzer, missing);
    out += "</body></html>\n";
    return out;
}

}  // namespace zentrimo
