// What a reader of instrument exports made of a text, as the reader tests
// check it: the plate, and the problem as its exit status and its line.
#ifndef ZENTRIMO_TESTS_INPUT_READERRUN_H
#define ZENTRIMO_TESTS_INPUT_READERRUN_H

#include "base/problem.h"
#include "input/instrumentPlate.h"

#include <string>

namespace zentrimo::test {

struct Read {
    int status = 0;  // 0, or the exit status of the reader's problem
    InstrumentPlate plate;
    std::string problem;
};

// The reader `read` (a call that fills a plate and returns a Problem) run.
template <class Reader>
Read readerRun(Reader read) {
    Read r;
    const Problem problem = read(r.plate);
    r.status = problemExitStatus(problem.kind);
    r.problem = problem.text;
    return r;
}

}  // namespace zentrimo::test

#endif
