// What the report reads of a finished run: the results view every output
// shares, with what only the page needs on top (the members of each
// replicate group, the logistic curve a sample's values describe). The page's
// sections and plots read a ReportResults and never the analyzer itself.
//
//   ReportResults results = gatherResults(viewResults(analyzer));
//   results.samples[s]     sample s+1: its name, group, gene, row, table marks,
//                          outcome, messages and kept curve
//   results.groups[g]      the replicate group table's record g and its samples
//   results.genes[k]       the gene table's record k
//
// The views point into the analyzer: it must outlive them and stay unchanged
// while the page is written.
#ifndef ZENTRIMO_REPORT_REPORTRESULTS_H
#define ZENTRIMO_REPORT_REPORTRESULTS_H

#include "analysis/resultLayout.h"
#include "output/finishedRun.h"
#include "output/resultView.h"
#include "output/runOutcome.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zentrimo::report {

struct SampleView : zentrimo::SampleView {
    // Whether the four logistic values are all there to draw the curve.
    bool hasLogistic() const;
    // y = Y0 + a / (1 + (x / X0)^b), the curve the sample's values describe.
    double logistic(double x) const;
};

template <std::size_t N>
using TableRecord = RecordView<N>;

struct GroupView : GroupRecord {
    // Positions in ReportResults::samples of the samples whose group name is
    // this group's, in plate order.
    std::vector<std::size_t> members;
};

struct ReportResults {
    int runStatus = 0;            // the analyzer's errorCode
    RunOutcome outcome;           // the counts and the word every output shows
    bool fromInstrument = false;  // the plate came from an export: samples show their well and type
    bool inputByRow = false;      // the plate's samples were read by row
    // The settings the analysis ran with.
    AnalysisSettings settings;          // the run's analysis settings
    std::vector<std::string> warnings;  // each as recorded, line end included
    std::vector<std::string> errors;
    std::vector<SampleView> samples;  // one per row of sampleResults
    std::vector<GroupView> groups;    // one per record of replicateStats
    std::vector<GeneView> genes;      // one per record of geneStats
};

// What the page needs of a finished run's results.
ReportResults gatherResults(const ResultView& view);

}  // namespace zentrimo::report

#endif
