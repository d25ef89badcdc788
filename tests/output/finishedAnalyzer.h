// A finished analyzer whose results the formats tests set by hand: one sample
// of every outcome the result table tells apart, replicate groups and genes
// with and without values, and one message of each kind. Group g1_a has one
// analysed sample (g1_a_1) and two with a CT; gene g1 has one group with
// values, and so has g2.
#ifndef ZENTRIMO_TESTS_OUTPUT_FINISHEDANALYZER_H
#define ZENTRIMO_TESTS_OUTPUT_FINISHEDANALYZER_H

#include "analysis/Zentrimo.h"
#include "input/sampleOrigin.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zentrimo::test {

// Row values 10 to 17 describe the exponential windows; 6 and 8 to 18 need
// an exponential phase (the layout of the sample's result row).
inline std::vector<double> analysedRow() {
    return {1.5, -6.5, 20.25, 0.125, 1e-30, 0.1,   0.5, 14.5,      19.0, 0.3,
            7,   12,   6,     20,    0.001, 0.004, 0.1, 1.0 / 3.0, 18.0};
}

inline std::vector<double> noWindowRow() {
    std::vector<double> row = analysedRow();
    for (int v = 10; v <= 17; ++v) row[v] = 10002;
    row[18] = 18.5;
    return row;
}

inline std::vector<double> noPhaseRow() {
    std::vector<double> row = analysedRow();
    row[6] = 10003;
    for (int v = 8; v <= 18; ++v) row[v] = 10003;
    row[7] = -2.5;  // CP(SPE) may be negative
    return row;
}

inline std::vector<double> logisticFailedRow() { return std::vector<double>(19, -100007); }

// Analysed, yet the table leaves out the window values: their standard error
// is negative. NaN and infinity stand where the fit left them.
inline std::vector<double> negativeStderrRow() {
    std::vector<double> row = analysedRow();
    row[17] = -0.25;
    row[4] = std::numeric_limits<double>::infinity();
    row[5] = std::nan("");
    return row;
}

inline void fill(Zentrimo& a) {
    a.sampleNames = {"Cycle", "g1_a_1", "g1_a_2", "g1_b_1", "g2_c_1", "g2_c_2"};
    a.sampleResults = {analysedRow(), noWindowRow(), noPhaseRow(), logisticFailedRow(), negativeStderrRow()};
    // The cycles of the readings at positions 7 and 12; none where no window was accepted.
    const double none = std::nan("");
    a.phaseCycles = {{9.5, 14.5}, {none, none}, {none, none}, {none, none}, {9.5, 14.5}};
    a.replicateNames = {"g1_a", "g1_b", "g2_c"};
    a.replicateStats = {
        {0.5, 0.01, 2.0, 18.25, 0.25, 1.9},
        {-10004, -10004, -10004, -10004, -10004, -10004},
        {0.7, 0, 0, -10004, -10004, -10004},
    };
    a.geneNames = {"g1", "g2"};
    a.geneStats = {
        {0.5, 0.02, 2.0, 1.9, 99, 99},
        {-10005, -10005, -10005, -10005, 0, 0},
    };
    a.warningMessages = {"Row#3,Col#2, Data might missing!\n"};
    a.errorMessages = {
        "Sample#2:g1_a_2, No Exponential window found!\n",
        "Sample#3:g1_b_1, Exponential phase fit failed!\n",
        "Sample#4:g2_c_1, Logistic regression failed!\n",
        // Sample 12 does not exist; its message must not reach sample 1.
        "Sample#12:x_y_z, No Exponential window found!\n",
    };
    a.errorCode = 0;
}

// The origin of a sample from an instrument export that fills every role:
// a standard ("std") of sample "s" at `quantity` copies ("cop"), annotated
// donor P7 and organ liver, in well `well`, of the reference target ACTB.
// Its run, description, target efficiency and instrument CQ are the test's.
inline SampleOrigin originWithEveryRole(const std::string& well, double quantity) {
    SampleOrigin origin;
    origin.well = well;
    origin.sampleType = "std";
    origin.sample = "s";
    origin.quantity = quantity;
    origin.quantityUnit = "cop";
    origin.annotations = {{"donor", "P7"}, {"organ", "liver"}};
    origin.target = "ACTB";
    origin.targetType = "ref";
    return origin;
}

}  // namespace zentrimo::test

#endif
