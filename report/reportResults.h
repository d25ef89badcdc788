// What the report reads of a finished run, gathered in one place: the page's
// sections and plots read a ReportResults and never the analyzer itself.
//
//   ReportResults results = gatherResults(analyzer);
//   results.samples[s]     sample s+1: its name, group, gene, row, table marks,
//                          outcome, messages and kept curve
//   results.groups[g]      the replicate group table's record g and its samples
//   results.genes[k]       the gene table's record k
//
// A value the result table writes as "Error!" is marked missing here by the
// same rule the table writer applies (formats/resultCells.h), so every number
// the page shows is one the table holds. The views point into the analyzer:
// it must outlive them and stay unchanged while the page is written.
#ifndef ZENTRIMO_REPORT_REPORTRESULTS_H
#define ZENTRIMO_REPORT_REPORTRESULTS_H

#include "analysis/Zentrimo.h"
#include "formats/resultCells.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace zentrimo::report {

// Positions in a sample's result row that the report draws or shows.
constexpr std::size_t kA = 0, kB = 1, kX0 = 2, kY0 = 3, kNoise = 5, kCpSpe = 7, kCpSdm = 8, kThreshold = 9,
                      kLowerCycle = 10, kUpperCycle = 11, kEfficiency = 16, kEfficiencyStderr = 17, kCt = 18;
// Positions in a replicate group's record of the table.
constexpr std::size_t kGroupCtMean = 3, kGroupCtStderr = 4;

struct SampleView {
    std::size_t number = 0;  // 1-based, as in the messages
    std::string name;
    std::string group;  // its replicate group name, from the sample name
    std::string gene;   // its gene name, from the group name
    const std::vector<double>* row = nullptr;
    std::array<bool, kSampleValues> missing{};
    int status = 0;       // the outcome code: 0 analysed, else kSampleNo...
    std::string message;  // the messages about it; gathered only when status != 0
    const Zentrimo::SampleCurve* curve = nullptr;  // the readings it was fitted to, when kept

    // The value at position v, or NaN where the table has none.
    double value(std::size_t v) const;
    // Whether the four logistic values are all there to draw the curve.
    bool hasLogistic() const;
    // y = Y0 + a / (1 + (x / X0)^b), the curve the sample's values describe.
    double logistic(double x) const;
};

// A record of the replicate group or gene table: its name (empty when the
// analyzer has none for it), its values and where the table writes "Error!".
template <std::size_t N>
struct TableRecord {
    std::string name;
    const std::vector<double>* values = nullptr;
    std::array<bool, N> missing{};
};

struct GroupView : TableRecord<kReplicateValues> {
    // Positions in ReportResults::samples of the samples whose group name is
    // this group's, in plate order.
    std::vector<std::size_t> members;
};

struct ReportResults {
    int runStatus = 0;  // the analyzer's errorCode
    // The settings the analysis ran with.
    double maxPValue = 0, minEfficiency = 0, maxEfficiency = 0, maxExpPhaseSize = 0;
    int firstDataIndex = 0;
    std::vector<std::string> warnings;  // each as recorded, line end included
    std::vector<std::string> errors;
    std::vector<SampleView> samples;     // one per row of sampleResults
    std::vector<GroupView> groups;       // one per record of replicateStats
    std::vector<TableRecord<kGeneValues>> genes;  // one per record of geneStats
};

// Reads the analyzer's results and, when keepCurves was set, its sample
// curves. Runs no fit.
ReportResults gatherResults(const Zentrimo& analyzer);

}  // namespace zentrimo::report

#endif
