/*
 * Turns a run's results into tab-separated text: a header from tidyColumns, then one line per
 * sample with its name, the sample values, replicate group, gene, status and message. The header
 * gets well and sample_type after "sample" only when the results come from an instrument, while
 * each row adds them when that sample has an origin. The second tidyResults builds the view with
 * viewResults and formats it.
 */
#include "output/tidyResults.h"

#include "analysis/numberText.h"
#include "output/resultCells.h"

namespace zentrimo {

const std::vector<std::string>& tidyColumns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> names{"sample"};
        for (const char* name : sampleValueNames()) names.emplace_back(name);
        for (const char* name : {"replicate_group", "gene", "status", "message"}) names.emplace_back(name);
        return names;
    }();
    return columns;
}

std::string tidyResults(const ResultView& results) {
    std::string out;
    const std::vector<std::string>& columns = tidyColumns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) out += '\t';
        out += columns[c];
        if (c == 0 && results.fromInstrument) out += "\twell\tsample_type";
    }
    out += '\n';
    for (const SampleView& sample : results.samples) {
        out += sample.name;
        if (sample.origin) out += '\t' + sample.origin->well + '\t' + sample.origin->sampleType;
        for (std::size_t v = 0; v < kSampleValues; ++v) {
            out += '\t';
            // A missing value leaves an empty field between its tabs, so the later columns keep
            // their places.
            if (!sample.missing[v]) out += shortestNumber((*sample.row)[v]);
        }
        out += '\t';
        out += sample.group;
        out += '\t';
        out += sample.gene;
        out += '\t';
        out += std::to_string(sample.status);
        out += '\t';
        out += sample.message;
        out += '\n';
    }
    return out;
}

std::string tidyResults(const Zentrimo& analyzer, const SampleOrigins& origins) {
    return tidyResults(viewResults(analyzer, origins));
}

}  // namespace zentrimo
