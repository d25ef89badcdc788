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

// Builds one analyzer, runs the plate and writes the results; returns the
// run status code that the writer returns.
int runAnalysis(const RunSettings& settings);

}  // namespace zentrimo

#endif
