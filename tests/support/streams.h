// What a fit model or an analyzer writes, collected through the streams they
// write to (a model's errorStream, the analyzer's setStreams) instead of the
// process's standard output and error, so that a test sees exactly the lines
// of the object under test.
#ifndef ZENTRIMO_TESTS_SUPPORT_STREAMS_H
#define ZENTRIMO_TESTS_SUPPORT_STREAMS_H

#include "analysis/Zentrimo.h"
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

// The diagnostic lines (standard output in the program) and the error lines
// (standard error) of one analyzer, its window model included, for as long
// as this lives; then the analyzer writes where it wrote before.
class AnalyzerStreams {
public:
    explicit AnalyzerStreams(Zentrimo& analyzer);
    ~AnalyzerStreams();
    AnalyzerStreams(const AnalyzerStreams&) = delete;
    AnalyzerStreams& operator=(const AnalyzerStreams&) = delete;

    std::string diagnostics() const { return diagnostics_.str(); }
    std::string errors() const { return errors_.str(); }

private:
    Zentrimo& analyzer_;
    std::ostream* previousDiagnostics_;
    std::ostream* previousErrors_;
    std::ostringstream diagnostics_;
    std::ostringstream errors_;
};

}  // namespace zentrimo::test

#endif
