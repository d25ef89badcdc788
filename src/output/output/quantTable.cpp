/*
 * Turns the samples of a results view into reactions for relative quantification, then writes a
 * finished quantification as a tab-separated table and a one-line summary. A reaction takes its
 * target and sample from the name-derived view fields unless the export origin gives non-empty
 * ones. Its plate label names the run only when the samples span several runs. Table rows follow
 * quantColumns, with non-finite numbers written as empty cells.
 */
#include "output/quantTable.h"

#include "base/numberText.h"
#include "base/sampleNaming.h"
#include "base/sampleType.h"
#include "base/tabText.h"
#include "input/instrumentPlate.h"
#include "output/resultCells.h"
#include "output/tidyResults.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace zentrimo {

namespace {

// Every item, empty ones too: a row's empty first cells keep their columns.
std::string joined(const std::vector<std::string>& names, const char* separator) {
    // Empty items are kept, so a row with empty first cells keeps every later cell in its column.
    return fmt::format("{}", fmt::join(names, separator));
}

std::string counted(std::size_t count, const char* one, const char* many) {
    // For example, counted(1, "target", "targets") gives "1 target" and a count of 0 gives "0
    // targets".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The plate of each sample where an export's samples come from several runs
// (a run is one plate in the instrument): "run 'R'", or "experiment 'E' run
// 'R'" where runs of several experiments are taken (a run's id is unique only
// within its experiment); "" for every sample of one run or of a plate table.
std::vector<std::string> runPlates(const ResultView& results) {
    // Labels default to "", which stays for samples without an origin even when runs differ.
    std::vector<std::string> plates(results.samples.size());
    const SampleOrigin* first = nullptr;
    bool severalRuns = false;
    bool severalExperiments = false;
    for (const SampleView& s : results.samples) {
        if (s.origin == nullptr) continue;
        if (first == nullptr) first = s.origin;
        severalExperiments = severalExperiments || s.origin->experiment != first->experiment;
        // Runs and experiments are compared with the first sample that has an origin. A differing
        // experiment also counts as a differing run, because a run id is unique only within its
        // experiment.
        severalRuns = severalRuns || severalExperiments || s.origin->run != first->run;
    }
    if (!severalRuns) return plates;
    for (std::size_t k = 0; k < results.samples.size(); ++k) {
        const SampleOrigin* o = results.samples[k].origin;
        if (o == nullptr) continue;
        // The experiment prefix is added only when several experiments occur; otherwise the label
        // is the run alone.
        plates[k] = (severalExperiments ? "experiment " + shownId(o->experiment) + " " : std::string()) + "run " +
                    shownId(o->run);
    }
    return plates;
}

}  // namespace

// NaN and both infinities give an empty cell; every finite value gives its shortest round-trip
// text.
std::string quantNumberCell(double value) { return std::isfinite(value) ? shortestNumber(value) : ""; }

std::vector<QuantReaction> quantReactions(const ResultView& results, const std::string& conditionProperty) {
    std::vector<QuantReaction> reactions;
    reactions.reserve(results.samples.size());
    const std::vector<std::string> plates = runPlates(results);
    for (std::size_t k = 0; k < results.samples.size(); ++k) {
        const SampleView& s = results.samples[k];
        QuantReaction r;
        r.name = s.name;
        r.plate = plates[k];
        r.target = s.gene;
        // Defaults come from the view: the gene, and the sample part of the group name. The
        // export's values below replace them only when non-empty.
        r.sample = samplePart(s.group);
        if (const SampleOrigin* o = s.origin) {
            r.well = o->well;
            if (!o->target.empty()) r.target = o->target;
            if (!o->sample.empty()) r.sample = o->sample;
            r.type = o->sampleType;
            r.quantity = o->quantity;
            r.unit = o->quantityUnit;
            for (const auto& [property, value] : o->annotations) {
                // The first annotation with the named property wins. An empty property name
                // matches none, so the condition keeps its default.
                if (!conditionProperty.empty() && property == conditionProperty) {
                    r.condition = value;
                    break;
                }
            }
        }
        // CT and efficiency are copied for every sample; analysed tells the quantification whether
        // to count them.
        r.analysed = s.status == kAnalysed;
        r.ct = s.value(kCt);
        r.efficiency = s.value(kEfficiency);
        reactions.push_back(std::move(r));
    }
    return reactions;
}

std::vector<std::string> exportReferences(const ResultView& results) {
    std::vector<std::string> references;
    for (const SampleView& s : results.samples) {
        if (s.origin == nullptr || s.origin->targetType != kReferenceTargetType) continue;
        bool known = false;
        // A linear search keeps each reference target once, in order of first appearance.
        for (const std::string& r : references) known = known || r == s.origin->target;
        if (!known) references.push_back(s.origin->target);
    }
    return references;
}

const std::vector<std::string>& quantColumns() {
    // clang-format off
    static const std::vector<std::string> columns{
            "target",     "sample",        "condition", "n",          "ct_mean",  "ct_se",    "efficiency",
            "efficiency_se", "efficiency_source", "log2_rq", "log2_rq_se", "log2_nrq", "log2_nrq_se", "log2_value",
            "log2_value_se", "fold",       "fold_low",  "fold_high",  "references", "calibrator", "flags",
            "quantity",   "quantity_low",  "quantity_high"};
    // clang-format on
    return columns;
}

std::string quantTable(const Quantification& q) {
    std::string out = joined(quantColumns(), "\t") + "\n";
    // References and calibrator are the same for every row, so they are formatted once.
    const std::string references = cellText(joined(q.references, kFlagSeparator));
    const std::string calibrator = cellText(q.calibrator);
    for (const QuantRow& row : q.rows) {
        // The cell order must match quantColumns exactly; both hold 24 entries.
        const std::vector<std::string> cells{
            cellText(row.target),
            cellText(row.sample),
            cellText(row.condition),
            std::to_string(row.n),
            quantNumberCell(row.ctMean),
            quantNumberCell(row.ctSe),
            quantNumberCell(row.efficiency),
            quantNumberCell(row.efficiencySe),
            efficiencySourceName(row.efficiencySource),
            quantNumberCell(row.log2Rq),
            quantNumberCell(row.log2RqSe),
            quantNumberCell(row.log2Nrq),
            quantNumberCell(row.log2NrqSe),
            quantNumberCell(row.log2Value),
            quantNumberCell(row.log2ValueSe),
            quantNumberCell(row.fold),
            quantNumberCell(row.foldLow),
            quantNumberCell(row.foldHigh),
            references,
            calibrator,
            quantFlagCell(row.flags, quantFlagName),
            quantNumberCell(row.quantity),
            quantNumberCell(row.quantityLow),
            quantNumberCell(row.quantityHigh),
        };
        out += joined(cells, "\t") + "\n";
    }
    return out;
}

std::string quantSummary(const Quantification& q) {
    if (q.rows.empty()) {
        // With no row only the left-out count is reported, and the targets, references and
        // calibrator are omitted.
        return "no sample could be quantified (" + counted(q.leftOut.size(), "reaction", "reactions") + " left out)";
    }
    std::string line =
        counted(q.targets.size(), "target", "targets") + ", " + counted(q.samples.size(), "sample", "samples") + "; ";
    line += q.normalised ? "normalised by " + joined(q.references, ", ")
                         : std::string("not normalised (no reference targets)");
    line += q.calibrator.empty() ? "; scaled to the samples' geometric mean" : "; calibrator " + q.calibrator;
    // Left-out reactions by reason, in order of first appearance, then the
    // samples without reference values.
    std::vector<std::string> reasons;
    std::map<std::string, std::size_t> counts;
    std::size_t reactions = 0;
    std::size_t samples = 0;
    for (const LeftOut& out : q.leftOut) {
        // Reasons beginning with "no value " are counted as samples lacking reference values
        // rather than as left-out reactions.
        if (out.reason.compare(0, 9, "no value ") == 0) {
            ++samples;
            continue;
        }
        ++reactions;
        // The post-increment returns 0 only on a reason's first sighting, which records reasons in
        // order of first appearance.
        if (counts[out.reason]++ == 0) reasons.push_back(out.reason);
    }
    if (reactions > 0) {
        line += "; " + counted(reactions, "reaction", "reactions") + " left out (";
        for (std::size_t k = 0; k < reasons.size(); ++k) {
            const std::size_t count = counts[reasons[k]];
            // Only "negative control" gains a plural "s", as in "2 negative controls"; other
            // reasons are printed unchanged after their count.
            const bool plural = count > 1 && reasons[k] == "negative control";
            line += (k > 0 ? ", " : "") + std::to_string(count) + " " + reasons[k] + (plural ? "s" : "");
        }
        line += ")";
    }
    if (samples > 0) line += "; " + counted(samples, "sample", "samples") + " without a value of every reference";
    return line;
}

}  // namespace zentrimo
