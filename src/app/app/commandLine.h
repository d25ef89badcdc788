// The command line: the nine positional run values, the help text and the
// mapping of the run's status code to the process exit status.
#ifndef ZENTRIMO_APP_COMMANDLINE_H
#define ZENTRIMO_APP_COMMANDLINE_H

#include "analysis/analysisSettings.h"
#include "analysis/resultLayout.h"
#include "input/instrumentInput.h"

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
    // Whether the values name the output file (two values or more).
    bool outputNamed = false;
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

// What the input file holds, told by its content alone, as its name may be
// anything (a plate table called x.rdml is a plate table): rdml for a zip
// archive or an XML document whose root element is rdml, rdes for a first
// line "Well<TAB>Sample<TAB>Sample Type<TAB>Target...", tsv for anything
// else, for a file that cannot be opened, whose plate table reading then
// says so, and for anything but a regular file (a pipe, a device), whose
// bytes cannot be looked at without taking them from the table.
InputFormat positionalInputFormat(const std::string& inputFile);

// Makes the run fit its input: an instrument export's result goes, when the
// values name no output file, beside the export under the name the named
// form gives it (x.rdml: x.results.tsv), as outputfile.txt in the working
// folder would be the result of whichever export ran last. Returns the
// input's format (positionalInputFormat()).
InputFormat settleInput(CommandLine& line);

// An instrument export (format rdml or rdes) analysed as the named form
// reads it, every curve of it, with the settings and directions of the
// values (the input direction aside: an export's curves have none), the
// result table written as runAnalysis() writes a plate's, with the same
// lines on standard output and standard error. Before them standard error
// gets what the export holds and what its reader skipped, each as one line
// "zentrimo: FILE: ...". Returns the exit status: the run status's, or, for
// an export that cannot be used, that of the problem, after one line naming
// it; nothing is written then.
int runExportAnalysis(const RunSettings& settings, InputFormat format);

}  // namespace zentrimo

#endif
