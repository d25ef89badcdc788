/*
 * Marks a run whose output could not be written and returns the matching diagnostic line.
 */
#include "output/finishedRun.h"

namespace zentrimo {

const char* recordOutputFailure(FinishedRun& run) {
    run.status = kOutputFailed;
    run.results.errorMessages.push_back("Open output file failed!\n");
    return "Error found! Open output file failed!";
}

}  // namespace zentrimo
