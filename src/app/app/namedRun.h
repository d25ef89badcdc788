// Runs the named-option form: plans where each input's result goes, checks
// the plan against the file system, then analyses the inputs one after the
// other, each with its own analyzer, and writes each result in the chosen
// format.
#ifndef ZENTRIMO_APP_NAMEDRUN_H
#define ZENTRIMO_APP_NAMEDRUN_H

#include "app/namedOptions.h"
#include "app/runFiles.h"
#include "app/runPlan.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zentrimo {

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
};

// The whole named form for these values (without the program name): help,
// version, usage errors (one line on standard error, exit status 64, nothing
// read or written), or the run. Returns the process exit status: 0 when every
// file ended with status 0, otherwise exitStatus() of the first file's status
// that is not 0.
int runNamedCommandLine(const std::vector<std::string>& values, const RunAdditions& additions = {});
// The same, reading and writing through `files`.
int runNamedCommandLine(const std::vector<std::string>& values, const RunAdditions& additions, RunFiles& files);

}  // namespace zentrimo

#endif
