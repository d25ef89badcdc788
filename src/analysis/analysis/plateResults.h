// What the analysis of a plate leaves behind: the names, the result rows,
// the replicate and gene records, the titles and the messages, and, where
// the run kept them, each sample's curve and readings. Plain data, owned by
// whoever holds it: the analyzer fills it as it runs, and a finished run
// takes it over whole, so that every writer reads results without the
// analyzer.
#ifndef ZENTRIMO_ANALYSIS_PLATERESULTS_H
#define ZENTRIMO_ANALYSIS_PLATERESULTS_H

#include <string>
#include <vector>

namespace zentrimo {

// The readings of a sample as its last logistic fit took them: after the
// plateau cut and the trimming (the exponential phase's lower and upper
// cycle numbers are 1-based positions in this list), or the points taken
// when no fit ran. A plate run keeps beside them every reading of the sample
// as the plate gave it (runCycles, runReadings: the fitted readings are a
// run of consecutive ones among them), so a drawing can show the readings
// the fit left out; empty where the readings came from elsewhere.
struct SampleCurve {
    std::vector<double> cycles;
    std::vector<double> readings;
    std::vector<double> runCycles = {};
    std::vector<double> runReadings = {};
};

// The cycle values of the exponential phase's first and last reading: the
// readings at the 1-based positions kLowerCycle and kUpperCycle of the row,
// in the list a SampleCurve keeps. NaN for a sample without an accepted
// window.
struct PhaseCycles {
    double first;
    double last;
};

struct PlateResults {
    using Record = std::vector<double>;

    std::vector<std::string> sampleNames;     // [0] the table's top-left cell, then one per sample
    std::vector<std::string> replicateNames;  // distinct group names, first appearance first
    std::vector<std::string> geneNames;       // distinct gene names, first appearance first
    std::vector<std::string> resultTitles;    // the 33 titles of the result table
    std::vector<std::string> errorMessages;   // each ends in a line feed
    std::vector<std::string> warningMessages;

    std::vector<Record> replicateStats;  // 6 values per replicate group
    std::vector<Record> geneStats;       // 6 values per gene
    std::vector<Record> sampleResults;   // 19 values per sample

    // Each sample's curve, parallel to sampleResults, only where the run
    // was asked to keep curves (a report draws them; the table does not
    // need them).
    std::vector<SampleCurve> sampleCurves;
    // The readings of each sample of a plate run as taken from the table
    // (from the first data line on, empty cells left out), before any
    // trimming; parallel to sampleResults, only where the run was asked to
    // keep readings (results written as a new RDML document carry them).
    std::vector<SampleCurve> sampleReadings;
    // Parallel to sampleResults in every run: two numbers let the outputs
    // name cycles without keeping curves.
    std::vector<PhaseCycles> phaseCycles;
    // Whether sampleCurves was asked for.
    bool curvesKept = false;
};

// The result table: one sample per line (oDirection 1) or one quantity per
// line (anything else), followed by the closing text.
std::string resultTableText(const PlateResults& results, int oDirection);
// The closing text of the result table: every warning and error, numbered.
std::string closingText(const PlateResults& results);

}  // namespace zentrimo

#endif
