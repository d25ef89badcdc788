/*
 * Builds the report's copy of a finished run's results from a ResultView. Run fields are copied
 * and each sample is wrapped. Each replicate group gets the positions of the samples whose group
 * name matches its replicate name.
 */
#include "report/reportResults.h"

#include "fit/logistic.h"

#include <cmath>
#include <map>
#include <utility>

namespace zentrimo::report {

bool SampleView::hasLogistic() const {
    for (std::size_t v : {kLogisticA, kLogisticB, kLogisticX0, kLogisticY0}) {
        // A NaN or infinite value in any of the four means no curve.
        if (!std::isfinite(value(v))) return false;
    }
    return true;
}

double SampleView::logistic(double x) const {
    return zentrimo::logistic(x, value(kLogisticY0), value(kLogisticA), value(kLogisticX0), value(kLogisticB));
}

ReportResults gatherResults(const ResultView& view) {
    ReportResults results;
    results.settings = view.settings();
    results.runStatus = view.status();
    // An iDirection of 1 means the samples were read by row; any other value counts as by column.
    results.inputByRow = view.run->iDirection == 1;
    results.outcome = runOutcome(view);
    results.fromInstrument = view.fromInstrument;
    results.warnings = view.warnings();
    results.errors = view.errors();

    results.samples.reserve(view.samples.size());
    for (const zentrimo::SampleView& sample : view.samples) {
        results.samples.push_back(SampleView{sample});
        // The page shows the messages of failed samples only.
        if (sample.status == kAnalysed) results.samples.back().message.clear();
    }

    // Each sample joins the group of its name; a name that stands twice in
    // the table keeps its first record.
    std::map<std::string, std::size_t> groupOfName;
    for (std::size_t g = 0; g < view.groups.size(); ++g) {
        results.groups.push_back(GroupView{view.groups[g], {}});
        // emplace keeps an existing name's index, so a repeated name maps to its first group;
        // groups past the end of replicateNames get no members.
        if (g < view.results().replicateNames.size()) groupOfName.emplace(view.results().replicateNames[g], g);
    }
    for (std::size_t s = 0; s < results.samples.size(); ++s) {
        const auto found = groupOfName.find(results.samples[s].group);
        // A sample whose group name matches no replicate name joins no group.
        if (found != groupOfName.end()) results.groups[found->second].members.push_back(s);
    }
    results.genes = view.genes;
    return results;
}

}  // namespace zentrimo::report
