#include "app/bytesRun.h"

#include "analysis/resultLayout.h"

#include "app/runFiles.h"
#include "base/memoryShortage.h"
#include "base/problem.h"
#include "pipeline/runMessages.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zentrimo {
namespace fs = std::filesystem;

namespace {

// A name the run may use: the last component only, so that a dropped name
// cannot lead out of the run's own files ("../x", "/etc/x"); "." and ".."
// and nothing at all become "input".
std::string folderName(const std::string& name) {
    const std::string last = fs::path(name).filename().string();
    return last.empty() || last == "." || last == ".." ? "input" : last;
}

}  // namespace

BytesRun runOnBytes(std::vector<NamedBytes> inputs, const std::vector<std::string>& options,
                    const RunAdditions& additions) {
    // Each input is read under a name of the run's own, "input-1",
    // "input-2", ...: a name is only ever a file's name, never "-" (standard
    // input) nor an option ("--help"), and never the name of one of the
    // files the run writes (a "boggy.json" beside its own JSON result).
    // Lines and results show the name given (MemoryFiles).
    std::vector<std::string> values = options;
    values.push_back("--");
    std::map<std::string, std::string> internalByShown;
    std::map<std::string, std::string> bytesByName;
    std::map<std::string, std::string> shownNames;
    for (NamedBytes& input : inputs) {
        const std::string shown = folderName(input.name);
        auto [entry, added] = internalByShown.emplace(shown, "input-" + std::to_string(internalByShown.size() + 1));
        if (added) {
            values.push_back(entry->second);
            shownNames.emplace(entry->second, shown);
        }
        bytesByName[entry->second] = std::move(input.bytes);
    }
    inputs.clear();
    MemoryFiles memory(std::move(bytesByName), std::move(shownNames));
    BytesRun run;
    run.status = orWhenMemoryRunsOut([&] { return runNamedCommandLine(values, additions, memory); },
                                     [&] {
                                         programLine(memory.standardError(), "not enough memory");
                                         return problemExitStatus(ProblemKind::outOfMemory);
                                     });
    for (auto& [name, bytes] : memory.takeWritten()) run.files.push_back({memory.shown(name), std::move(bytes)});
    run.standardOutput = memory.standardOutputText();
    run.standardError = memory.standardErrorText();
    return run;
}

}  // namespace zentrimo
