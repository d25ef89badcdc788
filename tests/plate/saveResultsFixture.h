// The analyzers the result writer's tests fill by hand (two analysed samples,
// or one sample with a given row) and the readers of the text it writes.
#ifndef ZENTRIMO_TESTS_PLATE_SAVERESULTSFIXTURE_H
#define ZENTRIMO_TESTS_PLATE_SAVERESULTSFIXTURE_H

#include "analysis/Zentrimo.h"
#include "support/files.h"
#include "support/scratch.h"
#include "support/streams.h"
#include "syntheticPlate.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace saveResultsFixture {

using namespace zentrimo::test;
using Record = Zentrimo::Record;
using Lines = std::vector<std::string>;

inline const char* const kSuccess = "Analysis completed without warnings or errors.";

// Two analysed samples of group A_x of gene A, filled in as a plate run
// leaves them; every number is short enough to print exactly.
inline Zentrimo analysedPair() {
    Zentrimo z;
    z.errorCode = 0;
    z.sampleNames = {"Cycle", "A_x_1", "A_x_2"};
    z.sampleResults = {
        {9.5, -8, 20, 1, 0, 0.001, 2.5, 6.25, 16, 1.75, 8, 15, 8, 139, 0.0004, 0.0012, 0.71, 0.008, 14.5},
        {9.75, -8.5, 21, 1.25, 0, 0.002, 2.25, 6.5, 17, 1.625, 9, 16, 8, 119, 0.0016, 0.0022, 0.69, 0.0067, 15},
    };
    z.replicateNames = {"A_x"};
    z.replicateStats = {{0.7, 0.01, 2.02, 14.75, 0.25, 2.4}};
    z.geneNames = {"A"};
    z.geneStats = {{0.7, 0, 0, 0, 2.4, 1}};
    return z;
}

// One sample with the given result row, in a group and gene of its own.
inline Zentrimo oneSample(const Record& row) {
    Zentrimo z;
    z.errorCode = 0;
    z.sampleNames = {"Cycle", "S_a_1"};
    z.sampleResults = {row};
    z.replicateNames = {"S_a"};
    z.replicateStats = {{1, 0, 0, 20, 0, 0}};
    z.geneNames = {"S"};
    z.geneStats = {{1, 0, 0, 0, 0, 1}};
    return z;
}

inline std::string textOf(Zentrimo& z, int direction) {
    std::string text;
    z.saveResults(text, direction);
    return text;
}

// The 19 value cells of the only sample, from either layout.
inline Lines sampleCells(Zentrimo& z, int direction) {
    const Lines lines = allPieces(textOf(z, direction), '\n');
    Lines cells;
    if (direction == 1) {
        const Lines row = splitCells(lines.at(1));
        cells.assign(row.begin() + 1, row.end());
    } else {
        for (int v = 0; v < 19; ++v) cells.push_back(splitCells(lines.at(1 + v)).at(1));
    }
    return cells;
}

inline const Record kAnalysed{9.5, -8, 20, 1,   0,      0.001,  2.5,  6.25,  16,  1.75,
                              8,   15, 8,  139, 0.0004, 0.0012, 0.71, 0.008, 14.5};
inline const Lines kAnalysedCells{"9.5", "-8", "20", "1",   "0",      "0.001",  "2.5",  "6.25",  "16",  "1.75",
                                  "8",   "15", "8",  "139", "0.0004", "0.0012", "0.71", "0.008", "14.5"};

// The row with these of its values changed.
inline Record with(Record row, std::initializer_list<std::pair<int, double>> changes) {
    for (const auto& [v, value] : changes) row[v] = value;
    return row;
}

}  // namespace saveResultsFixture

#endif
