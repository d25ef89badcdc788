/*
 * Writes the analyzer's sample results as one tab-separated header line and one line per sample.
 * Each line holds the name, the well and sample type when origins are given, then each value, left
 * empty where the result table shows it missing, and finally replicate group, gene, status and
 * message.
 */
#include "formats/tidyResults.h"

#include "analysis/numberText.h"
#include "formats/resultCells.h"
#include "plate/plateTable.h"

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

std::string tidyResults(Zentrimo& analyzer, const SampleOrigins& origins) {
    std::string out;
    const std::vector<std::string>& columns = tidyColumns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) out += '\t';
        out += columns[c];
        // The two origin columns go right after "sample", matching where each row writes them.
        if (c == 0 && !origins.empty()) out += "\twell\tsample_type";
    }
    out += '\n';

    const MissingCells missing = missingCells(analyzer);
    for (std::size_t s = 0; s < analyzer.sampleResults.size(); ++s) {
        const std::vector<double>& row = analyzer.sampleResults[s];
        // sampleNames[0] is the table's top-left cell; sample s is s + 1.
        const std::string name = s + 1 < analyzer.sampleNames.size() ? analyzer.sampleNames[s + 1] : std::string();
        const std::string group = replicateGroupName(name);
        out += name;
        if (!origins.empty()) {
            // A sample beyond the end of the origins list gets a default-constructed origin.
            const SampleOrigin origin = s < origins.size() ? origins[s] : SampleOrigin();
            out += '\t' + origin.well + '\t' + origin.sampleType;
        }
        for (std::size_t v = 0; v < kSampleValues; ++v) {
            out += '\t';
            // A value the row lacks, or one marked missing, leaves the cell empty, so the columns
            // stay aligned.
            if (v < row.size() && !missing.samples[s][v]) out += shortestNumber(row[v]);
        }
        out += '\t';
        out += group;
        out += '\t';
        out += geneName(group);
        out += '\t';
        out += std::to_string(sampleStatus(row, missing.samples[s]));
        out += '\t';
        out += sampleMessage(analyzer, s + 1);
        out += '\n';
    }
    return out;
}

}  // namespace zentrimo
