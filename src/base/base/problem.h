// What went wrong, as it travels from where it is found to where the process
// ends: its kind, which alone decides the exit status, and the one line that
// says why. A reader, a writer or a run hands back a Problem; kind none with
// no text means it went well. problemExitStatus() is the one place a
// problem's kind becomes an exit status.
#ifndef ZENTRIMO_BASE_PROBLEM_H
#define ZENTRIMO_BASE_PROBLEM_H

#include "base/exitStatus.h"

#include <string>
#include <utility>

namespace zentrimo {

enum class ProblemKind {
    none,              // nothing went wrong
    usage,             // a command line or settings that cannot be run
    unreadableData,    // an input whose content cannot be used (an RDML or RDES
                       // export, or a table with a quote never closed)
    inputNotRead,      // an input file that cannot be opened or read
    outputNotWritten,  // a file the run should write cannot be written
    outOfMemory,       // memory ran out
};

struct Problem {
    ProblemKind kind = ProblemKind::none;
    std::string text;  // one line, no line end, without the input's name

    Problem() = default;
    Problem(ProblemKind problemKind, std::string line) : kind(problemKind), text(std::move(line)) {}

    // Whether there is a problem: any kind but none.
    explicit operator bool() const { return kind != ProblemKind::none; }
};

// The exit status the process ends with for a problem of this kind (0 for
// none); every kind has its own, from the table in exitStatus.h.
constexpr int problemExitStatus(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::none: return 0;
        case ProblemKind::usage: return kUsageErrorExit;
        case ProblemKind::unreadableData: return kUnreadableInstrumentData;
        case ProblemKind::inputNotRead: return exitStatus(kInputOpenFailed);
        case ProblemKind::outputNotWritten: return exitStatus(kOutputFailed);
        case ProblemKind::outOfMemory: return kOutOfMemoryExit;
    }
    return kOtherStatusExit;
}

}  // namespace zentrimo

#endif
