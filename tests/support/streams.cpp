#include "streams.h"

namespace zentrimo::test {

// The analyzer's own error stream and its window model's are one stream
// (setStreams sets both), so restoring both from the analyzer's is exact.
AnalyzerStreams::AnalyzerStreams(Zentrimo& analyzer)
    : analyzer_(analyzer), previousDiagnostics_(analyzer.diagnosticStream), previousErrors_(analyzer.errorStream) {
    analyzer_.setStreams(diagnostics_, errors_);
}

AnalyzerStreams::~AnalyzerStreams() { analyzer_.setStreams(*previousDiagnostics_, *previousErrors_); }

}  // namespace zentrimo::test
