/*
 * Builds the ResultView held in a FinishedRun and gives the per-sample numbers the tidy and JSON
 * outputs write. viewRun resets the view and points it back at the run. It fills one SampleView
 * per result row, hands each sample its messages, builds the group and gene records, and then
 * calls addQualityFlags. The view keeps pointers into run.results and run.origins, so those must
 * stay in place while it is read. SampleView::value and sampleNumbers give absent values as NaN or
 * as not present.
 */
#include "output/resultView.h"

#include "output/finishedRun.h"

#include "base/sampleNaming.h"
#include "output/resultCells.h"

#include <cmath>

namespace zentrimo {

// Gives NaN both for a position past the row's end and for one that is missing or a single-value
// statistic.
double SampleView::value(std::size_t v) const { return v < row->size() && !absent(v) ? (*row)[v] : std::nan(""); }

const std::vector<const char*>& sampleNumberNames() {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> list;
        for (std::size_t v = 0; v < kSampleValues; ++v) {
            list.push_back(sampleValueNames()[v]);
            // The two reading-position names go straight after the upper cycle's name, which gives
            // the list kSampleValues + 2 entries in the same order sampleNumbers pushes them.
            if (v == kUpperCycle) {
                list.push_back("phase_first_reading");
                list.push_back("phase_last_reading");
            }
        }
        return list;
    }();
    return names;
}

std::vector<SampleNumber> sampleNumbers(const SampleView& sample) {
    const std::vector<const char*>& names = sampleNumberNames();
    std::vector<SampleNumber> numbers;
    numbers.reserve(names.size());
    for (std::size_t v = 0; v < kSampleValues; ++v) {
        const double recorded = (*sample.row)[v];
        const bool present = !sample.absent(v);
        if (v == kLowerCycle || v == kUpperCycle) {
            // A cycle the run did not record is missing, not guessed from the position.
            const double cycle = v == kLowerCycle ? sample.phaseFirstCycle : sample.phaseLastCycle;
            // names[numbers.size()] keeps each name next to its value because the push order
            // matches sampleNumberNames. The cycle counts as present only if the row's value is
            // present and a cycle was recorded (not NaN).
            numbers.push_back({names[numbers.size()], cycle, present && !std::isnan(cycle)});
        } else {
            numbers.push_back({names[numbers.size()], recorded, present});
        }
        if (v == kUpperCycle) {
            // Both position numbers are appended after the upper cycle, each present by its own
            // row mark.
            numbers.push_back({names[numbers.size()], (*sample.row)[kLowerCycle], !sample.absent(kLowerCycle)});
            numbers.push_back({names[numbers.size()], (*sample.row)[kUpperCycle], !sample.absent(kUpperCycle)});
        }
    }
    return numbers;
}

bool SampleView::controlWithoutAmplification() const {
    // A control with a CT amplified, window or not, and is flagged so.
    return origin != nullptr && !std::isfinite(value(kCt)) && isNegativeControl(origin->sampleType);
}

namespace {

template <std::size_t N>
std::vector<RecordView<N>> recordViews(const std::vector<std::string>& names,
                                       const std::vector<std::vector<double>>& records,
                                       const std::vector<std::array<bool, N>>& missing) {
    // After a run that stopped early the name lists may hold one name more
    // than there are records; only records are shown.
    std::vector<RecordView<N>> views(missing.size());
    for (std::size_t g = 0; g < missing.size(); ++g) {
        views[g].name = g < names.size() ? names[g] : std::string();
        views[g].values = &records[g];
        views[g].missing = missing[g];
    }
    return views;
}

}  // namespace

const AnalysisSettings& ResultView::settings() const { return run->settings; }
int ResultView::status() const { return run->status; }
const PlateResults& ResultView::results() const { return run->results; }

void viewRun(FinishedRun& run) {
    // Stands in for samples past the end of the origins list, so in an export run every sample's
    // origin is non-null and its row has origin cells.
    static const SampleOrigin kNoOrigin;
    const PlateResults& analyzer = run.results;
    const SampleOrigins& origins = run.origins;
    ResultView& view = run.view;
    // Clears any earlier view so that no samples, groups or flags from a previous call remain.
    view = ResultView();
    view.run = &run;
    view.fromInstrument = !origins.empty();

    const MissingCells missing = missingCells(analyzer);
    const std::size_t sampleCount = analyzer.sampleResults.size();
    view.samples.resize(sampleCount);
    for (std::size_t s = 0; s < sampleCount; ++s) {
        SampleView& v = view.samples[s];
        v.number = s + 1;
        // sampleNames[0] is the table's top-left cell; sample s is s + 1.
        v.name = s + 1 < analyzer.sampleNames.size() ? analyzer.sampleNames[s + 1] : std::string();
        v.group = replicateGroupName(v.name);
        // The gene comes from the group, and the group from the name.
        v.gene = geneName(v.group);
        v.row = &analyzer.sampleResults[s];
        v.missing = missing.samples[s];
        v.status = sampleStatus(*v.row, v.missing);
        // Outside an export, origin stays null, which also keeps controlWithoutAmplification
        // false.
        if (view.fromInstrument) v.origin = s < origins.size() ? &origins[s] : &kNoOrigin;
        // A curve is linked only when the run kept curves and has one at this index; otherwise it
        // stays null.
        if (analyzer.curvesKept && s < analyzer.sampleCurves.size()) v.curve = &analyzer.sampleCurves[s];
        // Without an entry for this sample, both cycles stay NaN, so sampleNumbers reports
        // lower_cycle and upper_cycle as not present.
        if (s < analyzer.phaseCycles.size()) {
            v.phaseFirstCycle = analyzer.phaseCycles[s].first;
            v.phaseLastCycle = analyzer.phaseCycles[s].last;
        }
    }
    // Every message about a sample, in the order recorded, with the sample it
    // names; one pass instead of one search per sample.
    for (const std::string& message : analyzer.errorMessages) {
        const std::size_t number = messageSample(message);
        // Messages that name no sample, or a number past the last row, are left out. Numbers are
        // 1-based, hence number - 1 below.
        if (number == 0 || number > sampleCount) continue;
        std::string& joined = view.samples[number - 1].message;
        if (!joined.empty()) joined += "; ";
        joined += withoutLineEnd(message);
    }
    view.groups = recordViews(analyzer.replicateNames, analyzer.replicateStats, missing.replicates);
    view.genes = recordViews(analyzer.geneNames, analyzer.geneStats, missing.genes);
    // Called only after samples, groups and genes are all filled in.
    addQualityFlags(view);
}

}  // namespace zentrimo
