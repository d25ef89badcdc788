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
