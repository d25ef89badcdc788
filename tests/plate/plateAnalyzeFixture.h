// The plate runs the plate driver's tests make: a plate read from a text, a
// file or a stream with the diagnostic and error lines collected, and the
// comparison of what two runs left in their analyzers.
#ifndef ZENTRIMO_TESTS_PLATE_PLATEANALYZEFIXTURE_H
#define ZENTRIMO_TESTS_PLATE_PLATEANALYZEFIXTURE_H

#include "analysis/Zentrimo.h"
#include "support/files.h"
#include "support/scratch.h"
#include "support/streams.h"
#include "syntheticPlate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace plateAnalyzeFixture {

using namespace zentrimo::test;
using Rows = std::vector<std::vector<std::string>>;

struct PlateRun {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs one plate, from whatever plateAnalyze reads it from, with the
// diagnostic and error lines collected, so that the diagnostic lines of every
// sample stay out of the test log.
template <typename Source>
PlateRun analyzePlate(Zentrimo& z, Source&& source, int direction) {
    PlateRun run;
    const AnalyzerStreams streams(z);
    run.status = z.plateAnalyze(std::forward<Source>(source), direction);
    run.err = streams.errors();
    run.out = streams.diagnostics();
    return run;
}

// The plate's text as bytes.
inline PlateRun analyzeText(Zentrimo& z, const std::string& text, int direction) {
    return analyzePlate(z, std::string(text), direction);
}

inline PlateRun analyzeFile(Zentrimo& z, const std::filesystem::path& path, int direction) {
    return analyzePlate(z, path, direction);
}

inline PlateRun analyzeStream(Zentrimo& z, std::istream& in, int direction) { return analyzePlate(z, in, direction); }

// Exact equality of result records, where two NaNs count as equal.
inline bool sameRecords(const std::vector<Zentrimo::Record>& a, const std::vector<Zentrimo::Record>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (std::size_t j = 0; j < a[i].size(); ++j) {
            if (a[i][j] == b[i][j]) continue;
            if (std::isnan(a[i][j]) && std::isnan(b[i][j])) continue;
            return false;
        }
    }
    return true;
}

// Everything a run leaves in the analyzer that the result file shows.
inline void expectSameResults(const Zentrimo& a, const Zentrimo& b) {
    EXPECT_EQ(a.sampleNames, b.sampleNames);
    EXPECT_TRUE(sameRecords(a.sampleResults, b.sampleResults));
    EXPECT_EQ(a.replicateNames, b.replicateNames);
    EXPECT_TRUE(sameRecords(a.replicateStats, b.replicateStats));
    EXPECT_EQ(a.geneNames, b.geneNames);
    EXPECT_TRUE(sameRecords(a.geneStats, b.geneStats));
    EXPECT_EQ(a.errorMessages, b.errorMessages);
    EXPECT_EQ(a.warningMessages, b.warningMessages);
}

inline const Zentrimo::Record kFailedRow(19, -100007.0);

}  // namespace plateAnalyzeFixture

#endif
