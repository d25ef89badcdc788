#include "report/reportStyle.h"

#include "base/numberText.h"
#include "report/plateMap.h"
#include "report/reportPlots.h"

#include <iterator>

namespace zentrimo::report {

namespace {

// Every colour of the page, each typed here once.
// The page itself.
constexpr const char* kInk = "#222";    // text, group names
constexpr const char* kPaper = "#fff";  // background
constexpr const char* kQuiet = "#555";  // labels: settings names, axis numbers
constexpr const char* kRule = "#ddd";   // table cells, section lines, group boxes
constexpr const char* kHeaderFill = "#f3f3f3";
constexpr const char* kAlarm = "#b00";  // failed counts and outcomes
constexpr const char* kOk = "#1a7f37";  // a run whose samples were all analysed
constexpr const char* kPanelEdge = "#ccc";
constexpr const char* kFailedEdge = "#c33";
constexpr const char* kFailedFill = "#fff5f5";
// The plots.
constexpr const char* kBoxEdge = "#bbb";
constexpr const char* kGrid = "#eee";
constexpr const char* kReadings = "#666";
constexpr const char* kUnused = "#c4c4c4";  // readings the fit left out
constexpr const char* kNoiseSpe = "#888";
constexpr const char* kFit = "#1f5fbf";               // blue: the fitted logistic, a group's mean CT
constexpr const char* kPhase = "#e8710a";             // orange: the exponential phase, each sample's CT
constexpr const char* kDynamicThreshold = "#1e8e3e";  // green: the dynamic threshold and CT
constexpr const char* kSdm = "#d01884";               // magenta: CP(SDM)
constexpr const char* kSpe = "#9334e6";               // purple: CP(SPE)
constexpr const char* kBrown = "#795548";             // only in the palette

// Replicates of a group overlay take these in turn: the hues of the marks,
// so a group of up to six keeps them apart, and brown for a sixth.
constexpr const char* kPalette[] = {kFit, kPhase, kDynamicThreshold, kSdm, kSpe, kBrown};
constexpr std::size_t kPaletteSize = std::size(kPalette);

// One entry of the key: the mark's colour, the line style that imitates its
// dash or width, and its name.
struct KeyEntry {
    const char* colour;
    const char* line;
    const char* name;
};
constexpr KeyEntry kKey[] = {
    {kReadings, ";border-top-style:dotted;border-top-width:3px", "readings of the fit"},
    {kUnused, ";border-top-style:dotted;border-top-width:3px", "readings the fit left out"},
    {kPhase, ";border-top-width:4px", "exponential phase"},
    {kFit, "", "fitted logistic"},
    {kNoiseSpe, ";border-top-style:dashed", "noise level (fluorescence)"},
    {kDynamicThreshold, ";border-top-style:dashed", "dynamic threshold (fluorescence), CT (cycles)"},
    {kSpe, "", "CP(SPE) (cycles)"},
    {kSdm, "", "CP(SDM) (cycles)"},
};

// On paper: A4 or Letter (whichever the printer has) with a margin that fits
// both, every <details> open whatever its state on the screen (so a printout
// of a large plate holds every panel), long lists whole, a section starting a
// new page, and no panel or drawing split across two pages.
std::string printCss() {
    return "@page{size:auto;margin:12mm}"
           "@media print{body{margin:0;font-size:11px}"
           "details::details-content{content-visibility:visible;display:block;height:auto}"
           "details>summary{list-style:none}.scroll>ul,.scroll>table{max-height:none;overflow:visible}"
           "h2{break-before:page}h2#summary{break-before:auto}h2+*{break-before:avoid}"
           ".panel,.group,figure,svg,tr{break-inside:avoid}"
           ".cols{display:block}a{color:inherit;text-decoration:none}}";
}

std::string buildCss() {
    const std::string s = "stroke:";
    // clang-format off
    std::string css =
        std::string("body{font:14px/1.4 system-ui,sans-serif;margin:16px;color:") + kInk + ";background:" + kPaper +
        "}"
        "h1{font-size:22px;margin:0 0 8px}h2{font-size:18px;margin:20px 0 6px;border-bottom:1px solid " + kRule + "}"
        "table{border-collapse:collapse;font-size:13px}td,th{border:1px solid " + kRule +
        ";padding:2px 6px;text-align:right}"
        "td:first-child,th:first-child{text-align:left}th{background:" + kHeaderFill + "}"
        ".kv td:first-child{color:" + kQuiet + "}.kv td{text-align:left}.bad{color:" + kAlarm + "}"
        ".cols{display:flex;flex-wrap:wrap;gap:8px 24px;align-items:flex-start}"
        "details{margin:4px 0}summary{cursor:pointer;font-weight:600}"
        // A panel is as wide as its sample plot and a pixel on each side.
        ".panel{display:inline-block;vertical-align:top;width:" +
        std::to_string(static_cast<int>(kSamplePlot.width) + 2) + "px;margin:3px;padding:2px;border:1px solid " +
        kPanelEdge + ";font-size:11px}"
        ".panel figcaption{white-space:nowrap;overflow:hidden;text-overflow:ellipsis}"
        ".panel .name{font-weight:600}.failed{border-color:" + kFailedEdge + ";background:" + kFailedFill + "}"
        ".outcome{margin:0;color:" + kAlarm + ";font-weight:600}"
        ".why{margin:0;white-space:normal;color:" + kQuiet + "}.why code{white-space:nowrap}"
        ".flags{margin:0;white-space:normal}.flags span{color:" + kAlarm + "}"
        ".group{display:inline-block;vertical-align:top;margin:3px;border:1px solid " + kRule +
        ";padding:2px;font-size:11px;}"
        "svg{display:block}svg text{font-size:9px;fill:" + kQuiet +
        "}svg .end{text-anchor:end}svg .mid{text-anchor:middle}"
        "svg .lbl{text-anchor:end;font-size:10px;fill:" + kInk + "}"
        ".box{fill:none;" + s + kBoxEdge + ";stroke-width:.8}.grid{" + s + kGrid + "}"
        ".fit{fill:none;" + s + kFit + ";stroke-width:1.3}"
        // The readings: a dot at each corner of an unstroked path, from the
        // markers of the key (markKey).
        ".pts,.exp,.out{fill:none;stroke:none}.pts{marker:url(#dot-pts)}.exp{marker:url(#dot-exp)}"
        ".out{marker:url(#dot-out)}"
        // The two views of a sample plot: the linear one unless the log
        // button is checked, and always the linear one on paper.
        ".panel input{margin:0 2px 0 6px;vertical-align:middle;height:10px}.panel label{font-size:10px}"
        ".panel .log,.panel input~input:checked~svg .lin{display:none}"
        ".panel input~input:checked~svg .log{display:inline}"
        "@media print{.panel input,.panel label,.panel .log{display:none!important}"
        ".panel .lin{display:inline!important}}"
        ".noise{" + s + kNoiseSpe + ";stroke-dasharray:3 2}.thr{" + s + kDynamicThreshold + ";stroke-dasharray:5 2}"
        ".spe{" + s + kSpe + ";stroke-width:.9}.sdm{" + s + kSdm + ";stroke-width:.9}.ct{" + s + kDynamicThreshold +
        ";stroke-width:.9}"
        "circle.ct{fill:" + kDynamicThreshold + ";stroke:none}"
        ".rep{fill:none;stroke-width:1.2}.tick{stroke-width:1.5}";
    // clang-format on
    for (std::size_t c = 0; c < kPaletteSize; ++c) css += "." + replicateColourClass(c) + "{" + s + kPalette[c] + "}";
    // clang-format off
    css += ".se{" + s + kFit + ";stroke-width:2}.mean{" + s + kFit + ";stroke-width:2}"
           ".ctdot{" + s + kPhase + ";stroke-width:5;stroke-linecap:round;stroke-opacity:.8}"
           // The fold plot: each sample's fold a dot on its 95 % interval, fold 1 a dark line.
           ".fold{" + s + kFit + ";stroke-width:6;stroke-linecap:round}.ci{" + s + kFit +
           ";stroke-width:2;stroke-opacity:.5}.unity{" + s + kInk + ";stroke-width:1}"
           "svg .cal{font-weight:700}svg .note{font-size:10px}.ref{color:" + kQuiet + ";font-weight:400}"
           // The standard curve: the standards dark dots on the blue fitted
           // line, the unknowns open orange circles.
           ".stdpt{" + s + kInk + ";stroke-width:5;stroke-linecap:round}.unk{fill:none;" + s + kPhase +
           ";stroke-width:1.5}"
           // The bar charts: blue bars, the marked one green, the limit dashed in alarm colour.
           ".bar{" + s + kFit + ";stroke-width:9}.bar.marked{" + s + kDynamicThreshold + "}.zero{" + s + kInk +
           "}.limit{" + s + kAlarm + ";stroke-width:1.2;stroke-dasharray:4 2}"
           ".chart{margin:0}.chart figcaption{font-size:12px;margin-bottom:2px}.tests{margin-top:6px}"
           ".expr td{white-space:nowrap}.expr td:nth-child(2),.expr td.flags{text-align:left}"
           ".expr td.flags{white-space:normal}"
           ".key span{display:inline-block;margin-right:14px}.key i{display:inline-block;width:18px;height:0;"
           "vertical-align:middle;margin-right:4px;border-top:2px solid}"
           // The run's word above everything: green when every sample was
           // analysed, alarm colour otherwise.
           ".status{font-size:16px;font-weight:600;padding:4px 8px;border-left:4px solid}"
           ".status.ok{color:" + kOk + ";border-color:" + kOk + "}.status.bad{color:" + kAlarm + ";border-color:" +
           kAlarm + "}"
           // The answer of the tests, one line each, before the summary.
           ".answer li{font-size:15px;font-weight:600;margin:2px 0}"
           // A long list scrolls inside its box.
           ".scroll>ul,.scroll>table{display:block;max-height:16em;overflow:auto}";
    // clang-format on
    css += plateMapCss();
    css += printCss();
    return css;
}

}  // namespace

const std::string& reportCss() {
    static const std::string css = buildCss();
    return css;
}

std::string replicateColourClass(std::size_t index) { return "c" + std::to_string(index % kPaletteSize); }

namespace {

// A round dot of `diameter` in `colour`, drawn at each corner of a path whose
// style names it.
std::string dotMarker(const char* id, const char* colour, double diameter) {
    const std::string size = formatNumber(diameter);
    return std::string("<marker id=\"") + id + "\" viewBox=\"-1 -1 2 2\" markerWidth=\"" + size + "\" markerHeight=\"" +
           size + "\" markerUnits=\"userSpaceOnUse\"><circle r=\"1\" fill=\"" + colour + "\"/></marker>";
}

}  // namespace

std::string markKey() {
    // The markers of the readings, once for the page, in a drawing of no size.
    std::string key = "<svg width=\"0\" height=\"0\" style=\"position:absolute\">" +
                      dotMarker("dot-pts", kReadings, 3.2) + dotMarker("dot-exp", kPhase, 4.6) +
                      dotMarker("dot-out", kUnused, 3.2) + "</svg><p class=\"key\">";
    for (const KeyEntry& entry : kKey) {
        key += "<span><i style=\"border-color:";
        key += entry.colour;
        key += entry.line;
        key += "\"></i>";
        key += entry.name;
        key += "</span>";
    }
    return key + "</p>";
}

}  // namespace zentrimo::report
