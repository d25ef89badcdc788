// Runs the named-option form: plans where each input's result goes, checks
// the plan against the file system, then analyses the inputs one after the
// other, each with its own analyzer, and writes each result in the chosen
// format.
#ifndef ZENTRIMO_APP_NAMEDRUN_H
#define ZENTRIMO_APP_NAMEDRUN_H

#include "app/namedOptions.h"
#include "quant/design.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zentrimo {

// One input and where its result goes.
struct FileJob {
    std::string input;        // as given; "-" is standard input
    std::string output;       // the result file; empty for standard output
    bool toStandardOutput = false;
    std::string report;       // the HTML report; empty for none
    std::string quant;        // the quantification table; empty for none
    // The experiment's tables, written when the run has their content;
    // empty for none.
    std::string stdcurve;
    std::string stats;
    std::string genorm;
    // The same results in further formats, each with its file: written after
    // the result from the same analysis (see RunAdditions).
    std::vector<std::pair<ResultFormat, std::string>> alsoAs;
};

struct RunPlan {
    std::vector<FileJob> files;
    // One line naming why the command line cannot be run (a missing output
    // directory, two inputs writing one file, a result that would replace an
    // input), without "zentrimo: "; empty when the plan can run.
    std::string problem;
    // The experiment's design (--design), read once for every file.
    std::optional<Design> design;
    // With --combine: where the quantities of all inputs together go (its
    // input names them for messages; only its tables are used).
    FileJob combined;
};

// Where each input's result goes: -o, else --output-dir or the input's own
// directory with outputFileName(); standard input without -o goes to standard
// output. The report (--report, one input only) and the plate table
// (--dump-table) go where they are named; the directory of each must exist,
// and neither may replace an input, the result or the other.
// Reads the file system, writes nothing.
// `alsoAs` adds those formats' files to each result in a file, checked like it.
RunPlan planRun(const NamedOptions& options, const std::vector<ResultFormat>& alsoAs = {});

// What a caller other than a person at a terminal adds to a named run: the
// browser page offers every format of one analysis for download, and shows
// its own progress bar.
struct RunAdditions {
    // Formats written besides the chosen one, each into the result's
    // directory under outputFileName(); none for a result on standard output.
    std::vector<ResultFormat> alsoAs;
    // Called after each sample with the input as given, samples done and
    // samples in the input; where a terminal shows its progress line, not.
    std::function<void(const std::string& input, std::size_t done, std::size_t total)> onSampleDone;
    // Standard error is captured, not watched, even where its descriptor is
    // a terminal (it always is in the browser): no progress line.
    bool standardErrorCaptured = false;
};

// The whole named form for these values (without the program name): help,
// version, usage errors (one line on standard error, exit status 64, nothing
// read or written), or the run. Returns the process exit status: 0 when every
// file ended with status 0, otherwise exitStatus() of the first file's status
// that is not 0.
int runNamedCommandLine(const std::vector<std::string>& values, const RunAdditions& additions = {});

}  // namespace zentrimo

#endif
