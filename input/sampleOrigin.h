// Where a sample stood on an instrument's plate: kept from RDML and RDES
// exports for the tidy and JSON results, which name each sample's well and
// sample type beside its results.
#ifndef ZENTRIMO_INPUT_SAMPLEORIGIN_H
#define ZENTRIMO_INPUT_SAMPLEORIGIN_H

#include <string>
#include <vector>

namespace zentrimo {

struct SampleOrigin {
    std::string well;        // "A1", or the reaction id of a free-format run
    std::string sampleType;  // unkn, std, ntc, nac, ntp, nrt, pos, opt
};

// One per sample in plate order; empty when the input was a plate table.
using SampleOrigins = std::vector<SampleOrigin>;

}  // namespace zentrimo

#endif
