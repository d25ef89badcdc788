// The command line: the nine positional run values, the help text and the
// mapping of the run's status code to the process exit status.
#ifndef ZENTRIMO_APP_COMMANDLINE_H
#define ZENTRIMO_APP_COMMANDLINE_H

#include "analysis/analysisSettings.h"
#include "analysis/resultLayout.h"

#include <string>
#include <vector>

class Zentrimo;

namespace zentrimo {

// The values of one analysis run, with their defaults: the files and
// directions, and the five analysis settings (the base).
struct RunSettings : AnalysisSettings {
    std::string inputFile = "inputfile.txt";
    int iDirection = 0;  // 1: samples by row; otherwise by column
    std::string outputFile = "outputfile.txt";
    int oDirection = 0;  // 1: one sample per line; otherwise one quantity per line
};

struct CommandLine {
    bool helpRequested = false;
    RunSettings settings;
};

// Takes the values (without the program name) by their count: 0 to 9 values
// fill the settings in their fixed order (two values are input and output
// file), 10 or more are all ignored, and the single value "/?" asks for help.
CommandLine parseCommandLine(const std::vector<std::string>& values);

// The 47-line help text, each line ended by a line feed.
const std::string& helpText();

// Stores the five analysis settings (limits, phase size, first data index)
// in an analyzer, as both command-line forms hand them on.
void applySettings(Zentrimo& analyzer, const RunSettings& settings);

// Why the run must not write its result where the values say, as one line
// without "zentrimo: ", or empty when it may. The result never replaces the
// input (also through links, "./" or ".."), nor an existing non-empty regular
// file that Zentrimo did not write: one that begins neither with the result
// table's corner title nor with the closing text of a failed run. This keeps
// `zentrimo p1.tsv p2.tsv` (input and output) or `zentrimo plates/*.tsv` from
// writing a result over a plate. Devices, FIFOs and names of descriptors
// (/dev/stdout) are written in place, never replaced, and pass.
std::string outputRefusal(const RunSettings& settings);

// Builds one analyzer, runs the plate and writes the results; returns the
// run status code that the writer returns. The result's temporary exists
// from before the input is read until the result takes the target's place.
int runAnalysis(const RunSettings& settings);

}  // namespace zentrimo

#endif
