// What an analyzer writes, collected through the streams it writes to (its
// setStreams) instead of the process's standard output and error, so that a
// test sees exactly the lines of the analyzer under test; and, through
// modelErrors.h, what a fit model writes.
#ifndef ZENTRIMO_TESTS_SUPPORT_STREAMS_H
#define ZENTRIMO_TESTS_SUPPORT_STREAMS_H

#include "analysis/Zentrimo.h"
#include "modelErrors.h"

#include <ostream>
#include <sstream>
#include <string>

namespace zentrimo::test {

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
