#include "app/bytesRun.h"

#include "analysis/resultLayout.h"

#include "app/runFiles.h"
#include "base/memoryShortage.h"
#include "base/problem.h"
#include "pipeline/runMessages.h"

#include <filesystem>
#include <map>
#include <utility>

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

BytesRun runOnBytes(const std::vector<NamedBytes>& inputs, const std::vector<std::string>& options,
                    const RunAdditions& additions) {
    std::vector<std::string> values = options;
    values.push_back("--");
    std::map<std::string, std::string> files;
    for (const NamedBytes& input : inputs) {
        const std::string name = folderName(input.name);
        if (files.count(name) == 0) values.push_back(name);
        files[name] = input.bytes;
    }
    MemoryFiles memory(files);
    BytesRun run;
    run.status = orWhenMemoryRunsOut([&] { return runNamedCommandLine(values, additions, memory); },
                                     [&] {
                                         programLine(memory.standardError(), "not enough memory");
                                         return problemExitStatus(ProblemKind::outOfMemory);
                                     });
    for (auto& [name, bytes] : memory.written()) {
        if (files.count(name) == 0) run.files.push_back({name, std::move(bytes)});
    }
    run.standardOutput = memory.standardOutputText();
    run.standardError = memory.standardErrorText();
    return run;
}

}  // namespace zentrimo
