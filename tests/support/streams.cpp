#include "streams.h"

namespace zentrimo::test {

ModelErrors::ModelErrors(curvefit& model) : model_(model), previous_(model.errorStream) {
    model_.errorStream = &lines_;
}

ModelErrors::~ModelErrors() { model_.errorStream = previous_; }

std::string ModelErrors::take() {
    std::string lines = lines_.str();
    lines_.str("");
    return lines;
}

// The analyzer's own error stream and its window model's are one stream
// (setStreams sets both), so restoring both from the analyzer's is exact.
AnalyzerStreams::AnalyzerStreams(Zentrimo& analyzer)
        : analyzer_(analyzer), previousDiagnostics_(analyzer.diagnosticStream), previousErrors_(analyzer.errorStream) {
    analyzer_.setStreams(diagnostics_, errors_);
}

AnalyzerStreams::~AnalyzerStreams() { analyzer_.setStreams(*previousDiagnostics_, *previousErrors_); }

}  // namespace zentrimo::test
