#include "report/plateMap.h"

#include "report/htmlText.h"
#include "report/readableNumbers.h"
#include "report/reportSections.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace zentrimo::report {

namespace {

const char* const kDot = " \xC2\xB7 ";

// The largest grid drawn (a 1536-well plate); a run declaring more is listed.
constexpr int kMaxRows = 32;
constexpr int kMaxColumns = 48;
// Grids wider than a 96-well plate are drawn with smaller cells.
constexpr int kDenseAboveColumns = 12;
// The narrowest span a map's colour scale covers, centred on its values: a
// plate of replicates within a few tenths of a cycle (or of a percent of
// efficiency) would otherwise run the whole scale from purple to yellow and
// look as varied as a dilution series. Four cycles are a 16-fold range.
constexpr double kMinimumCtSpan = 4;
constexpr double kMinimumEfficiencySpan = 0.2;

// The colours of the maps besides the scale.
constexpr const char* kInk = "#222";         // ring of a negative control, hatching
constexpr const char* kQuiet = "#555";       // row and column labels
constexpr const char* kRule = "#ddd";        // cell edges
constexpr const char* kUnused = "#fff";      // a well no sample came from
constexpr const char* kNoValue = "#e4e4e4";  // a used well without the value mapped

// Viridis at nine even steps: perceptually even, legible to the common forms
// of colour blindness and in grey print. Colours in between are mixed
// linearly from the two neighbouring steps.
constexpr unsigned char kScale[][3] = {
    {0x44, 0x01, 0x54}, {0x47, 0x2c, 0x7a}, {0x3b, 0x52, 0x8b}, {0x2c, 0x72, 0x8e}, {0x21, 0x90, 0x8d},
    {0x27, 0xad, 0x81}, {0x5c, 0xc8, 0x63}, {0xaa, 0xdc, 0x32}, {0xfd, 0xe7, 0x25},
};
constexpr std::size_t kSteps = std::size(kScale);

std::string hexColour(const unsigned char (&rgb)[3]) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (unsigned char c : rgb) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// The two numbers a map shows, NaN where the sample has none to show.
double ctOf(const SampleView& v) {
    const double ct = v.value(kCt);
    return std::isfinite(ct) ? ct : NAN;
}
double efficiencyOf(const SampleView& v) {
    const double e = v.value(kEfficiency);
    return std::isfinite(e) ? e : NAN;
}

bool failedWell(const SampleView& v) { return v.status != 0 && !v.controlWithoutAmplification(); }
bool negativeControl(const SampleView& v) { return isNegativeControl(v.origin->sampleType); }

std::string outcomeOf(const SampleView& v) {
    if (v.controlWithoutAmplification()) return kControlExplanation;
    const OutcomeText* failure = failedWell(v) ? zentrimo::outcomeText(v.status) : nullptr;
    return failure ? failure->heading : "analysed";
}

// The tooltip of a well: everything a glance at the plate asks.
std::string tooltip(const SampleView& v) {
    const SampleOrigin& o = *v.origin;
    std::string text = v.name + kDot + o.well;
    if (!o.target.empty()) text += kDot + o.target;
    text += kDot + o.sampleType + kDot + "CT " + cycleText(ctOf(v)) + kDot + "E " + efficiencyPercent(efficiencyOf(v)) +
            kDot + outcomeOf(v);
    return htmlText(text);
}

std::string panelLink(const SampleView& v) { return "#sample-" + std::to_string(v.number); }

// Row labels A, B, ..., Z, AA, ...; column labels 1, 2, ...
std::string rowLabel(int row) {
    std::string label;
    for (int k = row + 1; k > 0; k = (k - 1) / 26) label.insert(label.begin(), static_cast<char>('A' + (k - 1) % 26));
    return label;
}
std::string wellLabel(int row, int column) { return rowLabel(row) + std::to_string(column + 1); }

// The samples of one run, in plate order.
struct Run {
    std::string experiment;
    std::string id;
    std::vector<const SampleView*> samples;
};

// Runs in the order of their first sample; samples without a well are left
// to their panels.
std::vector<Run> runsOf(const ReportResults& results) {
    std::vector<Run> runs;
    std::map<std::pair<std::string, std::string>, std::size_t> index;
    for (const SampleView& v : results.samples) {
        if (v.origin == nullptr || v.origin->well.empty()) continue;
        const auto found = index.emplace(std::make_pair(v.origin->experiment, v.origin->run), runs.size());
        if (found.second) runs.push_back({v.origin->experiment, v.origin->run, {}});
        runs[found.first->second].samples.push_back(&v);
    }
    return runs;
}

bool drawable(const SampleOrigin& o) { return o.onGrid() && o.plateRows <= kMaxRows && o.plateColumns <= kMaxColumns; }

// One drawn plate: a run's grid, or a target's wells in it.
struct Plate {
    bool perTarget = false;  // the run's wells hold several reactions: this plate shows one target's
    std::string target;
    int rows = 0;
    int columns = 0;
    std::vector<const SampleView*> cells;  // row by row; null: unused
};

// The run's samples on their plates: one plate, or one per target where a
// well holds several reactions. A sample the plates cannot show (no place
// in the grid, a run without one, a well taken twice) goes to `listed`.
std::vector<Plate> platesOf(const Run& run, std::vector<const SampleView*>& listed) {
    // A run's samples share its grid; one that does not fit the first's is listed.
    const SampleOrigin& first = *run.samples.front()->origin;
    std::vector<const SampleView*> placed;
    for (const SampleView* v : run.samples) {
        const bool sameGrid = v->origin->plateRows == first.plateRows && v->origin->plateColumns == first.plateColumns;
        (drawable(*v->origin) && sameGrid ? placed : listed).push_back(v);
    }
    if (placed.empty()) return {};
    const int rows = placed.front()->origin->plateRows;
    const int columns = placed.front()->origin->plateColumns;
    const auto cellOf = [columns](const SampleView* v) {
        return static_cast<std::size_t>(v->origin->wellRow) * columns + v->origin->wellColumn;
    };
    std::vector<int> taken(static_cast<std::size_t>(rows) * columns, 0);
    bool shared = false;
    for (const SampleView* v : placed) shared = ++taken[cellOf(v)] > 1 || shared;

    std::vector<Plate> plates;
    std::map<std::string, std::size_t> index;
    for (const SampleView* v : placed) {
        const std::string target = shared ? v->origin->target : "";
        const auto found = index.emplace(target, plates.size());
        if (found.second) {
            plates.push_back({shared, target, rows, columns, {}});
            plates.back().cells.assign(taken.size(), nullptr);
        }
        const SampleView*& cell = plates[found.first->second].cells[cellOf(v)];
        if (cell == nullptr) {
            cell = v;
        } else {
            listed.push_back(v);
        }
    }
    return plates;
}

// The range of the finite values a plate shows; empty when it has none.
struct Range {
    double low = INFINITY;
    double high = -INFINITY;
    bool empty() const { return low > high; }
    // Where a value stands in the range, 0 .. 1; the middle for a range of one value.
    double fraction(double value) const { return high > low ? (value - low) / (high - low) : 0.5; }
};

// The range of the values on the plate.
Range valuesOf(const Plate& plate, double (*valueOf)(const SampleView&)) {
    Range range;
    for (const SampleView* v : plate.cells) {
        if (v == nullptr) continue;
        const double value = valueOf(*v);
        if (std::isnan(value)) continue;
        range.low = std::min(range.low, value);
        range.high = std::max(range.high, value);
    }
    return range;
}

// The scale of every plate of the page: the range of all their values,
// widened about its middle to at least `span`. One scale for all, so that a
// colour is the same CT on every plate and plates compare by eye.
Range scaleOf(const std::vector<const Plate*>& plates, double (*valueOf)(const SampleView&), double span) {
    Range range;
    for (const Plate* plate : plates) {
        const Range own = valuesOf(*plate, valueOf);
        if (own.empty()) continue;
        range.low = std::min(range.low, own.low);
        range.high = std::max(range.high, own.high);
    }
    if (!range.empty() && range.high - range.low < span) {
        const double middle = range.low + (range.high - range.low) / 2;
        range.low = middle - span / 2;
        range.high = middle + span / 2;
    }
    return range;
}

// What a map is coloured by.
struct Measure {
    const char* name;  // in the caption and data-map
    const char* caption;
    double (*valueOf)(const SampleView&);
    std::string (*text)(double);
    double minimumSpan;
};
const Measure kMeasures[] = {
    {"ct", "CT", ctOf, cycleText, kMinimumCtSpan},
    {"efficiency", "Efficiency", efficiencyOf, efficiencyPercent, kMinimumEfficiencySpan},
};

void appendCell(std::string& out, int row, int column, const SampleView* v, const Measure& measure,
                const Range& range) {
    out += "<td data-well=\"" + wellLabel(row, column) + "\"";
    if (v == nullptr) {
        out += "></td>";
        return;
    }
    const double value = measure.valueOf(*v);
    std::string classes = std::isnan(value) ? "nv" : "";
    if (failedWell(*v)) classes += classes.empty() ? "fail" : " fail";
    if (negativeControl(*v)) classes += classes.empty() ? "neg" : " neg";
    if (!classes.empty()) out += " class=\"" + classes + "\"";
    if (!std::isnan(value)) out += " style=\"background-color:" + scaleColour(range.fraction(value)) + "\"";
    out += " title=\"" + tooltip(*v) + "\"><a href=\"" + panelLink(*v) + "\"></a></td>";
}

void appendGrid(std::string& out, const Plate& plate, const Measure& measure, const Range& range) {
    out += std::string("<table class=\"plate") + (plate.columns > kDenseAboveColumns ? " dense" : "") +
           "\" data-map=\"" + measure.name + "\"><tr><th></th>";
    for (int c = 0; c < plate.columns; ++c) out += "<th>" + std::to_string(c + 1) + "</th>";
    out += "</tr>\n";
    for (int r = 0; r < plate.rows; ++r) {
        out += "<tr><th>" + rowLabel(r) + "</th>";
        for (int c = 0; c < plate.columns; ++c) {
            appendCell(out, r, c, plate.cells[static_cast<std::size_t>(r) * plate.columns + c], measure, range);
        }
        out += "</tr>\n";
    }
    out += "</table>";
}

// The scale under one map: its lowest value, the ramp, its highest; a plate
// without the value says so.
std::string scaleLegend(const Measure& measure, const Plate& plate, const Range& range) {
    if (valuesOf(plate, measure.valueOf).empty()) {
        return std::string("<p class=\"scale\">No ") + measure.caption + " on this plate</p>";
    }
    return std::string("<p class=\"scale\">") + measure.caption + " " + measure.text(range.low) +
           "<i class=\"ramp\"></i>" + measure.text(range.high) + "</p>";
}

// The scale of each measure (kMeasures' order), shared by every plate.
using Scales = std::vector<Range>;

void appendPlate(std::string& out, const Plate& plate, const Scales& scales) {
    std::size_t used = 0;
    for (const SampleView* v : plate.cells) used += v != nullptr ? 1 : 0;
    if (plate.perTarget) out += "<h3 class=\"plate-target\">Target " + htmlText(plate.target) + "</h3>";
    out += "<div class=\"cols\">";
    for (std::size_t m = 0; m < std::size(kMeasures); ++m) {
        const Measure& measure = kMeasures[m];
        out += std::string("<figure class=\"platemap\"><figcaption>") + measure.caption + " \xC2\xB7 " +
               std::to_string(used) + " of " + std::to_string(plate.cells.size()) + " wells</figcaption>";
        appendGrid(out, plate, measure, scales[m]);
        out += scaleLegend(measure, plate, scales[m]) + "</figure>";
    }
    out += "</div>\n";
}

// The reactions the maps cannot show, each linked to its panel.
void appendReactionList(std::string& out, const std::vector<const SampleView*>& samples) {
    out +=
        "<table class=\"reactions\"><tr><th>Well</th><th>Sample</th><th>Type</th><th>Target</th><th>CT</th>"
        "<th>Efficiency</th><th>Outcome</th></tr>\n";
    for (const SampleView* v : samples) {
        const SampleOrigin& o = *v->origin;
        out += "<tr data-well=\"" + htmlText(o.well) + "\"><td>" + htmlText(o.well) + "</td><td><a href=\"" +
               panelLink(*v) + "\">" + htmlText(v->name) + "</a></td><td>" + htmlText(o.sampleType) + "</td><td>" +
               htmlText(o.target) + "</td><td>" + cycleText(ctOf(*v)) + "</td><td>" +
               efficiencyPercent(efficiencyOf(*v)) + "</td><td" + (failedWell(*v) ? " class=\"bad\"" : "") + ">" +
               htmlText(outcomeOf(*v)) + "</td></tr>\n";
    }
    out += "</table>\n";
}

// A run as the map shows it: its plates, and what they cannot show.
struct RunMap {
    std::vector<Plate> plates;
    std::vector<const SampleView*> listed;
};

void appendRun(std::string& out, const RunMap& run, const Scales& scales) {
    for (const Plate& plate : run.plates) appendPlate(out, plate, scales);
    if (run.listed.empty()) return;
    if (!run.plates.empty()) {
        out += "<p>Reactions without a place on the plate (" + std::to_string(run.listed.size()) + "):</p>\n";
    } else if (run.listed.front()->origin->plateRows > kMaxRows ||
               run.listed.front()->origin->plateColumns > kMaxColumns) {
        out += "<p>The run's grid is too large to draw: its reactions, in file order.</p>\n";
    } else if (run.listed.front()->origin->plateRows > 0) {
        out += "<p>No reaction of the run has a place in its grid: its reactions, in file order.</p>\n";
    } else {
        out += "<p>The run has no plate grid (free format): its reactions, in file order.</p>\n";
    }
    appendReactionList(out, run.listed);
}

std::string runLabel(const Run& run, bool experiments) {
    std::string label = experiments ? "Experiment " + htmlText(run.experiment) + kDot + "run " : "Run ";
    return label + (run.id.empty() ? std::string(kMissingValue) : htmlText(run.id));
}

// How the key names the scale: of one plate, the scale below it; of
// several, the one scale they share with its ranges ("on one colour scale
// for all 3 plates: CT 14.20 to 35.90, efficiency 80.1 % to 95.0 %, so that
// the plates compare by eye").
std::string scaleWords(const std::vector<const Plate*>& plates, const Scales& scales) {
    if (plates.size() < 2) return "on the scale below the plate";
    std::string words = "on one colour scale for " +
                        (plates.size() == 2 ? std::string("both") : "all " + std::to_string(plates.size())) +
                        " plates: ";
    for (std::size_t m = 0; m < std::size(kMeasures); ++m) {
        const Measure& measure = kMeasures[m];
        std::string name = measure.caption;
        if (m > 0) {
            words += ", ";
            name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        }
        words += name + (scales[m].empty() ? std::string(" none")
                                           : " " + measure.text(scales[m].low) + " to " + measure.text(scales[m].high));
    }
    return words + ", so that the plates compare by eye";
}

std::string keySwatch(const char* classes, const char* name) {
    return std::string("<span><i class=\"swatch ") + classes + "\"></i>" + name + "</span>";
}

}  // namespace

std::string scaleColour(double t) {
    if (!(t > 0)) t = 0;
    if (t > 1) t = 1;
    const double position = t * static_cast<double>(kSteps - 1);
    const std::size_t step = std::min(static_cast<std::size_t>(position), kSteps - 2);
    const double mix = position - static_cast<double>(step);
    unsigned char rgb[3];
    for (std::size_t c = 0; c < 3; ++c) {
        const double value = kScale[step][c] + (kScale[step + 1][c] - kScale[step][c]) * mix;
        rgb[c] = static_cast<unsigned char>(std::lround(value));
    }
    return hexColour(rgb);
}

bool hasPlateMap(const ReportResults& results) {
    if (!results.fromInstrument) return false;
    return std::any_of(results.samples.begin(), results.samples.end(),
                       [](const SampleView& v) { return v.origin != nullptr && !v.origin->well.empty(); });
}

void appendPlateMap(std::string& out, const ReportResults& results) {
    if (!hasPlateMap(results)) return;
    const std::vector<Run> runs = runsOf(results);
    std::vector<RunMap> maps(runs.size());
    bool drawn = false;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        maps[k].plates = platesOf(runs[k], maps[k].listed);
        drawn = drawn || !maps[k].plates.empty();
    }
    std::vector<const Plate*> plates;
    for (const RunMap& map : maps) {
        for (const Plate& plate : map.plates) plates.push_back(&plate);
    }
    Scales scales;
    for (const Measure& measure : kMeasures) scales.push_back(scaleOf(plates, measure.valueOf, measure.minimumSpan));
    out += "<h2 id=\"plate\">Plate map</h2>\n";
    if (drawn) {
        out += "<p class=\"plate-key\">Each well coloured by its CT, then by its efficiency, " +
               scaleWords(plates, scales) + "; point at a well for its sample, follow it to its panel. " +
               keySwatch("nv", "no value") + keySwatch("nv fail", "failed") + keySwatch("neg", "negative control") +
               keySwatch("", "unused") + "</p>\n";
    }
    bool experiments = false;
    for (const Run& run : runs) experiments = experiments || run.experiment != runs.front().experiment;
    if (runs.size() == 1) {
        appendRun(out, maps.front(), scales);
        return;
    }
    // Every run open, as the whole overview is, however many the file holds.
    for (std::size_t k = 0; k < runs.size(); ++k) {
        out += std::string("<details open") + " data-run=\"" + std::to_string(k + 1) + "\"><summary>" +
               runLabel(runs[k], experiments) + " (" + std::to_string(runs[k].samples.size()) +
               (runs[k].samples.size() == 1 ? " reaction" : " reactions") + ")</summary>\n";
        appendRun(out, maps[k], scales);
        out += "</details>\n";
    }
}

std::string plateMapCss() {
    std::string ramp;
    for (std::size_t s = 0; s < kSteps; ++s) ramp += (s == 0 ? "" : ",") + hexColour(kScale[s]);
    const std::string edge = std::string("1px solid ") + kRule;
    // clang-format off
    return std::string(".platemap{margin:0}.platemap figcaption{font-size:12px;margin-bottom:2px}"
                       ".plate{border-collapse:separate;border-spacing:1px;font-size:10px}"
                       ".plate th{border:0;background:none;color:") + kQuiet + ";font-weight:400;padding:0 2px;"
           "text-align:center}"
           ".plate td{width:24px;height:17px;padding:0;border:" + edge + ";background-color:" + kUnused + "}"
           ".plate.dense{font-size:8px}.plate.dense td{width:12px;height:10px}"
           ".plate td a{display:block;width:100%;height:100%}"
           ".swatch{display:inline-block;width:16px;height:12px;margin-right:4px;vertical-align:middle;border:" +
           edge + ";background-color:" + kUnused + "}"
           ".plate td.nv,.swatch.nv{background-color:" + kNoValue + "}"
           // A failed well hatched over whatever colour it has.
           ".plate td.fail,.swatch.fail{background-image:repeating-linear-gradient(135deg," + kInk +
           " 0 1px,transparent 1px 4px)}"
           // A negative control ringed: dark, then a white line, so the ring
           // shows on every colour of the scale.
           ".plate td.neg,.swatch.neg{box-shadow:inset 0 0 0 2px " + kInk + ",inset 0 0 0 3px #fff}"
           ".plate-key span{margin-left:12px}"
           ".scale{margin:2px 0;font-size:11px}.ramp{display:inline-block;width:120px;height:10px;margin:0 6px;"
           "vertical-align:middle;background:linear-gradient(to right," + ramp + ")}"
           ".reactions td:nth-child(2),.reactions td:nth-child(3),.reactions td:nth-child(4),"
           ".reactions td:nth-child(7){text-align:left}.plate-target{font-size:14px;margin:8px 0 4px}";
    // clang-format on
}

}  // namespace zentrimo::report
