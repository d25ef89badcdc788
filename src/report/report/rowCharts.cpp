// The drawings of the report with one row per label: the CT spread of the
// replicate groups, the expression plot of a target and the bar chart, which
// lay out their rows alike and share how a label's width is measured. Apart
// from the amplification curves (reportPlots.cpp): these summarise the run,
// one row per group, sample or candidate.
#include "report/reportPlots.h"

#include "base/numberText.h"
#include "fit/portableMath.h"
#include "report/readableNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace zentrimo::report {

namespace {

// The fold 2^power as a tick label: "8", "1/4", and beyond 2^10 (either way) a
// power of two with a superscript exponent, "2⁻¹²".
std::string foldLabel(long power) {
    if (power >= 0 && power <= 10) return std::to_string(1L << power);
    if (power < 0 && power >= -10) return "1/" + std::to_string(1L << -power);
    static const char* const kSuperscripts[] = {"\xE2\x81\xB0", "\xC2\xB9",     "\xC2\xB2",     "\xC2\xB3",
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
    const double power = pmath::log2(fold);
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

}  // namespace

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
        if (row->foldLow > 0) add(pmath::log2(row->foldLow));
        if (row->foldHigh > 0) add(pmath::log2(row->foldHigh));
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
