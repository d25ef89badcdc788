// A result table written one sample per line, cut into its parts, and the
// outcome a sample's row records.
#ifndef ZENTRIMO_TESTS_SUPPORT_RESULTTABLE_H
#define ZENTRIMO_TESTS_SUPPORT_RESULTTABLE_H

#include "tables.h"

#include <string>
#include <vector>

namespace zentrimo::test {

// The outcomes a sample's result row can record, told apart by where the
// writer put "Error!".
enum class Outcome {
    analysed,        // no "Error!" at all
    noWindow,        // "Error!" in values 10 to 17 only (no exponential window accepted)
    noPhase,         // "Error!" in value 6 and values 8 to 18 (no exponential phase)
    logisticFailed,  // "Error!" in all 19 values
    malformed        // any other pattern, a cell that is not a number, or a wrong cell count
};
const char* outcomeName(Outcome outcome);
// row: the sample name followed by its 19 cells.
Outcome classifyRow(const std::vector<std::string>& row);

// A cell that is a whole number text for the C library (nan and inf included).
bool isNumberCell(const std::string& cell);
double cellValue(const std::string& cell);

// A result file written by row, cut into its parts.
struct ByRowResult {
    Table samples;  // name + 19 cells each
    long totalSamples = -1;
    Table replicates;                   // name + 6 cells each
    Table genes;                        // name + 4 cells each
    bool success = false;               // closing text is the success line
    std::vector<std::string> warnings;  // texts after "Warning#k: ", in order
    std::vector<std::string> errors;    // texts after "Error#k: ", in order
};
// Empty on success, otherwise what did not fit the layout.
std::string parseByRow(const std::string& text, ByRowResult& result);

}  // namespace zentrimo::test

#endif
