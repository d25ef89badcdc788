// What a fit model writes, collected through its errorStream instead of the
// process's standard error, so that a test sees exactly the lines of the model
// under test. Needs the fits alone; the analyzer's streams are in streams.h.
#ifndef ZENTRIMO_TESTS_SUPPORT_MODELERRORS_H
#define ZENTRIMO_TESTS_SUPPORT_MODELERRORS_H

#include "fit/curvefit.h"

#include <ostream>
#include <sstream>
#include <string>

namespace zentrimo::test {

// The error lines of one fit model for as long as this lives; then the model
// writes where it wrote before.
class ModelErrors {
public:
    explicit ModelErrors(curvefit& model);
    ~ModelErrors();
    ModelErrors(const ModelErrors&) = delete;
    ModelErrors& operator=(const ModelErrors&) = delete;

    // The lines written since this began or since the last take().
    std::string take();

private:
    curvefit& model_;
    std::ostream* previous_;
    std::ostringstream lines_;
};

}  // namespace zentrimo::test

#endif
