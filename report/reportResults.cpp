/*
 * Builds a ReportResults from a finished analyzer: one SampleView per row of sampleResults, one
 * GroupView per replicate record and one gene record per gene record, each holding a pointer into
 * the analyzer's vectors instead of a copy. The missing-cell marks are computed once by
 * missingCells and copied into each view. Samples join groups in a second pass, once every group
 * exists.
 */
#include "report/reportResults.h"

#include "plate/plateTable.h"

#include <cmath>
#include <map>
#include <utility>

namespace zentrimo::report {

double SampleView::value(std::size_t v) const {
    // Past the row's end or at a cell marked missing the result is NaN, so callers test with
    // std::isfinite instead of checking bounds.
    return v < row->size() && !missing[v] ? (*row)[v] : std::nan("");
}

bool SampleView::hasLogistic() const {
    // Any of the four being NaN or infinite makes the curve undrawable.
    for (std::size_t v : {kA, kB, kX0, kY0}) {
        if (!std::isfinite(value(v))) return false;
    }
    return true;
}

double SampleView::logistic(double x) const {
    // At x = X0 the power is 1 for any b, so the curve there is Y0 + a / 2; with Y0 = 0 and a = 1
    // that is 0.5.
    return value(kY0) + value(kA) / (1.0 + std::pow(x / value(kX0), value(kB)));
}

namespace {

// Record r of a table, its name when the analyzer has one.
template <std::size_t N>
void readRecord(TableRecord<N>& record, const std::vector<std::string>& names,
                const std::vector<std::vector<double>>& records, const std::array<bool, N>& missing, std::size_t r) {
    // An analyzer with fewer names than records leaves the later records unnamed.
    record.name = r < names.size() ? names[r] : std::string();
    record.values = &records[r];
    record.missing = missing;
}

}  // namespace

ReportResults gatherResults(const Zentrimo& analyzer) {
    const MissingCells missing = missingCells(analyzer);
    ReportResults results;
    results.runStatus = analyzer.errorCode;
    results.maxPValue = analyzer.maxPValue;
    results.minEfficiency = analyzer.minEfficiency;
    results.maxEfficiency = analyzer.maxEfficiency;
    results.maxExpPhaseSize = analyzer.maxExpPhaseSize;
    results.firstDataIndex = analyzer.firstDataIndex;
    results.warnings = analyzer.warningMessages;
    results.errors = analyzer.errorMessages;

    for (std::size_t s = 0; s < analyzer.sampleResults.size(); ++s) {
        SampleView v;
        v.number = s + 1;
        // Sample s's name is read at s + 1 of sampleNames; a shorter list leaves it empty.
        v.name = s + 1 < analyzer.sampleNames.size() ? analyzer.sampleNames[s + 1] : std::string();
        v.group = replicateGroupName(v.name);
        v.gene = geneName(v.group);
        v.row = &analyzer.sampleResults[s];
        v.missing = missing.samples[s];
        v.status = sampleStatus(*v.row, v.missing);
        // Only a failed sample shows its messages; looking them up scans every
        // message, too slow to do for each sample of a large plate.
        if (v.status != 0) v.message = sampleMessage(analyzer, v.number);
        // Without kept curves this stays null and the plot is drawn from the values alone.
        if (analyzer.keepCurves && s < analyzer.sampleCurves.size()) v.curve = &analyzer.sampleCurves[s];
        results.samples.push_back(std::move(v));
    }

    // Each sample joins the group of its name; a name that stands twice in
    // the table keeps its first record.
    std::map<std::string, std::size_t> groupOfName;
    for (std::size_t g = 0; g < missing.replicates.size(); ++g) {
        GroupView group;
        readRecord(group, analyzer.replicateNames, analyzer.replicateStats, missing.replicates[g], g);
        results.groups.push_back(std::move(group));
        if (g < analyzer.replicateNames.size()) groupOfName.emplace(analyzer.replicateNames[g], g);
    }
    // Walking s upward keeps each group's members in plate order; a sample whose group name
    // matches no record joins no group.
    for (std::size_t s = 0; s < results.samples.size(); ++s) {
        const auto found = groupOfName.find(results.samples[s].group);
        if (found != groupOfName.end()) results.groups[found->second].members.push_back(s);
    }

    for (std::size_t k = 0; k < missing.genes.size(); ++k) {
        TableRecord<kGeneValues> gene;
        readRecord(gene, analyzer.geneNames, analyzer.geneStats, missing.genes[k], k);
        results.genes.push_back(std::move(gene));
    }
    return results;
}

}  // namespace zentrimo::report
