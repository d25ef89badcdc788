/*
 * Builds the analyzer, which sends diagnostics to standard output and starts with default limits
 * and titles, and lets callers redirect its output.
 */
#include "analysis/Zentrimo.h"

#include <iostream>

Zentrimo::Zentrimo() : diagnosticStream(&std::cout) {
    description = "Zentrimo by Dr. Orvane";
    initialResultTitle();
}

void Zentrimo::setStreams(std::ostream& diagnostics, std::ostream& errors) {
    diagnosticStream = &diagnostics;
    errorStream = &errors;
    // The window model writes its own error lines, so it must follow the analyzer's error stream.
    expModel.errorStream = &errors;
}
