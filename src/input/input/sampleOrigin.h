// Where a sample stood on an instrument's plate and what the export says it
// is: kept from RDML and RDES exports for the tidy and JSON results and the
// report, which name each sample's well, role and target beside its results.
// A value the file does not give stays empty (text) or absent (numbers), so
// that no output shows a number the file never held.
#ifndef ZENTRIMO_INPUT_SAMPLEORIGIN_H
#define ZENTRIMO_INPUT_SAMPLEORIGIN_H

#include "base/sampleType.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentrimo {

struct SampleOrigin {
    SampleOrigin() = default;
    // A position alone: the well and sample type, nothing else known.
    SampleOrigin(std::string wellId, std::string type) : well(std::move(wellId)), sampleType(std::move(type)) {}

    std::string well;  // "A1", or the reaction id of a free-format run
    // The grid of the run the sample came from (an RDML run's plate format,
    // or the one an RDES table's well labels fit), 0 by 0 when the run has
    // none (free format, or wells that fit no plate), and the sample's
    // 0-based row and column in it, -1 where its well has no place there.
    // Only the report draws them; no result file carries them.
    int plateRows = 0;
    int plateColumns = 0;
    int wellRow = -1;
    int wellColumn = -1;
    std::string sampleType;  // unkn, std, ntc, nac, ntp, nrt, pos, opt
    std::string run;         // run id ("" for RDES, which holds one run)
    // Where an RDML export keeps the curve, as the file names them: results
    // written back into the file go to the data element of this experiment,
    // run, reaction and target ("" for RDES).
    std::string experiment;
    std::string reaction;
    std::string sample;  // sample id as in the file
    std::string sampleDescription;
    std::optional<double> quantity;  // of a standard, in quantityUnit
    std::string quantityUnit;
    // The sample's annotations (property, value), in file order.
    std::vector<std::pair<std::string, std::string>> annotations;
    std::string target;                      // target id as in the file
    std::string targetType;                  // ref (reference) or toi (target of interest)
    std::string dye;                         // dye of the target, as in the file
    std::optional<double> targetEfficiency;  // the target's stored amplification efficiency
    // The Cq the instrument computed; absent where it has none or marks its
    // attempt as failed (-1).
    std::optional<double> instrumentCq;

    // Whether the sample has its place in a grid of its run.
    bool onGrid() const {
        return plateRows > 0 && plateColumns > 0 && wellRow >= 0 && wellRow < plateRows && wellColumn >= 0 &&
               wellColumn < plateColumns;
    }
};

// One per sample in plate order; empty when the input was a plate table.
using SampleOrigins = std::vector<SampleOrigin>;

}  // namespace zentrimo

#endif
