// Where each input of a named run goes, planned and checked against the file
// system before anything is read or written.
#ifndef ZENTRIMO_APP_RUNPLAN_H
#define ZENTRIMO_APP_RUNPLAN_H

#include "app/namedOptions.h"
#include "app/runFiles.h"
#include "quant/design.h"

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

struct RunPlan {
    std::vector<FileJob> files;
    // One line naming why the command line cannot be run (a missing output
    // directory, a directory named as an output, two inputs writing one
    // file, an output that would replace an input or the design), without
    // "zentrimo: "; empty when the plan can run.
    std::string problem;
    // The experiment's design (--design), read once for every file.
    std::optional<Design> design;
    // With --combine: where the quantities of all inputs together go (its
    // input names them for messages; only its tables are used).
    FileJob combined;
};

// Where each input's result goes: -o, else --output-dir or the input's own
// directory with outputFileName(); standard input without -o goes to standard
// output. The report (--report, one input only), the tables, the plate table
// (--dump-table) and the log go where they are named; the directory of each
// must exist. No file written may be a directory or replace a file the run
// reads (an input, the design), and none may replace another.
// Reads the file system, writes nothing.
// `alsoAs` adds those formats' files to each result in a file, checked like it.
// The design is read through `files` (null: from the file system).
RunPlan planRun(const NamedOptions& options, const std::vector<ResultFormat>& alsoAs = {}, RunFiles* files = nullptr);

}  // namespace zentrimo

#endif
