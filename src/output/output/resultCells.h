// What the tidy and JSON writers share with the result table: which values of
// a finished analyzer the table marks "Error!", each sample's outcome code and
// message, and the machine-readable names of the values.
//
// The marks follow the rule the table writer applies, so that an empty tidy
// cell or a JSON null stands exactly where the table says "Error!".
#ifndef ZENTRIMO_OUTPUT_RESULTCELLS_H
#define ZENTRIMO_OUTPUT_RESULTCELLS_H

#include "analysis/plateResults.h"
#include "analysis/resultLayout.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zentrimo {

// true where the result table writes "Error!", for every record it writes.
struct MissingCells {
    std::vector<std::array<bool, kSampleValues>> samples;        // one per sampleResults row
    std::vector<std::array<bool, kReplicateValues>> replicates;  // one per replicateStats record
    std::vector<std::array<bool, kGeneValues>> genes;            // one per geneStats record
};

// The marks of every record of a finished analyzer.
MissingCells missingCells(const PlateResults& analyzer);

// The sample's outcome: the marker its row holds in its first missing value
// (10002 no exponential window, 10003 no exponential phase, -100007 logistic
// fit failed), 0 when no value is missing or the first missing one holds no
// marker.
int sampleStatus(const std::vector<double>& row, const std::array<bool, kSampleValues>& missing);

// The sample a recorded message is about: the number of its "Sample#<n>:"
// beginning (1-based), 0 for a message about no sample.
std::size_t messageSample(std::string_view message);

// The messages recorded for sample number `sample` (1-based, as in
// "Sample#3:..."), each without its line end, joined by "; "; empty when the
// sample was analysed without a message.
std::string sampleMessage(const PlateResults& analyzer, std::size_t sample);

// The text without one trailing line feed.
std::string withoutLineEnd(const std::string& text);

// snake_case names of the 19 values of a sample row, in row order.
const std::array<const char*, kSampleValues>& sampleValueNames();
// Names of the six replicate values and the four gene values of the table.
const std::array<const char*, kReplicateValues>& replicateValueNames();
const std::array<const char*, kGeneValues>& geneValueNames();

}  // namespace zentrimo

#endif
