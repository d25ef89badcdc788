// Where each input of a named run goes, planned and checked against the file
// system before anything is read or written.
#ifndef ZENTRIMO_APP_RUNPLAN_H
#define ZENTRIMO_APP_RUNPLAN_H

#include "app/namedOptions.h"
#include "app/runFiles.h"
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
    std::string input;   // as given; "-" is standard input
    std::string output;  // the result file; empty for standard output
    bool toStandardOutput = false;
    std::string report;  // the HTML report; empty for none
    std::string quant;   // the quantification table; empty for none
    // The experiment's tables, written when the run has their content;
    // empty for none.
    std::string stdcurve;
    std::string stats;
    std::string genorm;
    // The same results in further formats, each with its file: written after
    // the result from the same analysis (see RunAdditions).
    std::vector<std::pair<ResultFormat, std::string>> alsoAs;
};

// What a caller other than a person at a terminal adds to a named run: the
// browser page offers every format of one analysis for download, and shows
// its own progress bar.
struct RunAdditions {
    // Formats written besides the chosen one, each into the result's
    // directory under outputFileName(); none for a result on standard output.
    std::vector<ResultFormat> alsoAs;
    // A report beside each result in a file, named after its input
    // (<stem>.report.html, checked like a file --report names): the page
    // asks for one without naming a file.
    bool reportBeside = false;
    // Called after each sample with the input as shown (RunFiles::shown), samples done and
    // samples in the input; where a terminal shows its progress line, not.
    std::function<void(const std::string& input, std::size_t done, std::size_t total)> onSampleDone;
};

struct RunPlan {
    std::vector<FileJob> files;
    // One line naming why the command line cannot be run (a missing output
    // directory, a directory named as an output, two inputs writing one
    // file, an output that would replace an input or the design), without
    // "zentrimo: "; empty when the plan can run.
    std::string problem;
    // The experiment's design (--design), read once for every file.
    std::optional<Design> design;
    // With --combine: where the quantities of all inputs together go (only
    // its tables are used; the lines name it by the plates that came
    // together, counted once the inputs are read).
    FileJob combined;
};

// Where each input's result goes: -o, else --output-dir or the input's own
// directory with outputFileName(); standard input without -o goes to standard
// output. The report (--report, one input only), the tables, the plate table
// (--dump-table) and the log go where they are named; the directory of each
// must exist. No file written may be a directory or replace a file the run
// reads (an input, the design), and none may replace another.
// Reads the file system, writes nothing.
// The additions' `alsoAs` adds those formats' files to each result in a file,
// and `reportBeside` a report, each checked like it. The design is read
// through `files` (null: from the file system).
RunPlan planRun(const NamedOptions& options, const RunAdditions& additions = {}, RunFiles* files = nullptr);

}  // namespace zentrimo

#endif
