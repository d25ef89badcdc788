// zentrimo: efficiency and CT of every sample of a real-time PCR plate, from
// the raw fluorescence readings alone.
#include "app/commandLine.h"
#include "app/namedRun.h"
#include "base/memoryShortage.h"
#include "base/problem.h"
#include "pipeline/runMessages.h"
#include "platform/wholeFile.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Memory that runs out anywhere in a run ends it with one line and status 70.
// The unwinding that brings the failure here has destroyed every result on
// its way, which removes its temporary: nothing is written.
int notEnoughMemory(const std::string& input) {
    zentrimo::programLine(std::cerr, (input.empty() ? "" : input + ": ") + "not enough memory");
    return zentrimo::problemExitStatus(zentrimo::ProblemKind::outOfMemory);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Argument bytes are used as they are, so a UTF-8 file name reaches the
    // file system unchanged.
    const std::vector<std::string> values(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    // A reader that stops early (`zentrimo ... | head`) must not end the run
    // before its result is written: a closed pipe then only fails the writes
    // to it. A result that itself goes to such a pipe is an output failure.
    std::signal(SIGPIPE, SIG_IGN);
    // Ctrl-C, kill or a closed terminal leave no temporary result behind.
    zentrimo::removeTemporariesOnSignals();
    // "--anything" or a leading "-x" asks for the named options; every other
    // command line is the positional form, whose values may be negative numbers.
    // The named form names the input itself when memory runs out in a file's
    // run; what is left is reading its options, before any input.
    if (zentrimo::usesNamedOptions(values)) {
        return zentrimo::orWhenMemoryRunsOut([&] { return zentrimo::runNamedCommandLine(values); },
                                             [] { return notEnoughMemory(""); });
    }
    zentrimo::CommandLine line;
    const bool parsed = zentrimo::orWhenMemoryRunsOut(
        [&] {
            line = zentrimo::parseCommandLine(values);
            return true;
        },
        [] { return false; });
    if (!parsed) return notEnoughMemory("");
    if (line.helpRequested) {
        std::cout << zentrimo::helpText() << std::flush;
        // The help waits for one key press (end of input counts as one).
        std::getchar();
        return 0;
    }
    return zentrimo::orWhenMemoryRunsOut(
        [&] {
            // An instrument export is analysed as the named form reads it,
            // never as a plate table, which it is not.
            const zentrimo::InputFormat format = zentrimo::settleInput(line);
            const std::string refusal = zentrimo::outputRefusal(line.settings);
            if (!refusal.empty()) {
                zentrimo::programLine(std::cerr, refusal);
                return zentrimo::problemExitStatus(zentrimo::ProblemKind::usage);
            }
            if (format != zentrimo::InputFormat::tsv) return zentrimo::runExportAnalysis(line.settings, format);
            return zentrimo::exitStatus(zentrimo::runAnalysis(line.settings));
        },
        [&] { return notEnoughMemory(line.settings.inputFile); });
}
