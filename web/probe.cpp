// zentrimo_probe: the classic analysis of one plate table, compiled to
// WebAssembly and run by Node.js, to see whether the browser build computes
// what the program does.
//
//   node zentrimo_probe.js PLATE [iDirection [oDirection [exact]]]
//
// The plate is read through the host's file system (NODERAWFS) by the same
// plateAnalyze the program calls; the result table the program's positional
// form (zentrimo PLATE iDirection OUT oDirection) writes to OUT goes to the
// standard output here, byte for byte. The diagnostic lines the program
// prints on its standard output, then the error lines of its standard error,
// go to the standard error, so that neither mixes into the table. Default
// settings only: the probe compares results, it is not a second command line.
//
// The table shows six significant digits, which hide a difference in the last
// bits of a result. With "exact" the probe writes instead every number the
// run keeps (each sample's row, each replicate group's and each gene's
// statistics), one line each, as the shortest text that reads back as the
// same double; the same probe built natively (target zentrimo_probe of the
// native build) writes what the program computes, to the bit.
//
// The exit status is 0 when the output was written, whatever the run's own
// status; 2 for wrong arguments.
#include "analysis/Zentrimo.h"
#include "base/numberText.h"

#include <cstddef>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line a record: its kind, its number and its values.
void appendRecords(std::string& out, const char* kind, const std::vector<Zentrimo::Record>& records) {
    for (std::size_t k = 0; k < records.size(); ++k) {
        out += kind;
        out += ' ';
        out += std::to_string(k + 1);
        for (double value : records[k]) {
            out += '\t';
            out += zentrimo::shortestNumber(value);
        }
        out += '\n';
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool exact = argc == 5 && std::string(argv[4]) == "exact";
    if (argc < 2 || argc > 5 || (argc == 5 && !exact)) {
        std::cerr << "usage: zentrimo_probe PLATE [iDirection [oDirection [exact]]]" << std::endl;
        return 2;
    }
    const int iDirection = argc > 2 ? zentrimo::readWholeNumber(argv[2]) : 0;
    const int oDirection = argc > 3 ? zentrimo::readWholeNumber(argv[3]) : 0;

    Zentrimo analyzer;
    std::ostringstream diagnostics;
    std::ostringstream errors;
    analyzer.setStreams(diagnostics, errors);
    analyzer.plateAnalyze(std::filesystem::path(argv[1]), iDirection);
    std::string output;
    if (exact) {
        appendRecords(output, "sample", analyzer.sampleResults);
        appendRecords(output, "replicate", analyzer.replicateStats);
        appendRecords(output, "gene", analyzer.geneStats);
    } else {
        analyzer.saveResults(output, oDirection);
    }

    std::cout << output << std::flush;
    std::cerr << diagnostics.str() << errors.str() << std::flush;
    return std::cout ? 0 : 1;
}
