// A scratch folder of its own for one test, under the system's temporary
// folder and removed with everything in it when the test ends, and the
// program run inside it.
#ifndef ZENTRIMO_TESTS_SUPPORT_SCRATCH_H
#define ZENTRIMO_TESTS_SUPPORT_SCRATCH_H

#include "process.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zentrimo::test {

namespace fs = std::filesystem;

// work() holds only what the test and the program put there: the captured
// console of a run is kept outside it, so a test can list work() and find
// exactly the files a run wrote.
class Scratch {
public:
    // Throws std::runtime_error when no folder can be created.
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const fs::path& work() const { return work_; }
    fs::path file(const std::string& relative) const { return work_ / relative; }
    fs::path operator/(const std::string& relative) const { return work_ / relative; }

    // Runs `program` (found through PATH when it holds no "/") in work(),
    // unless the options name another folder.
    ProcessRun run(const std::string& program, const std::vector<std::string>& arguments,
                   RunOptions options = {}) const;
    // Runs the built zentrimo program in work().
    ProcessRun zentrimo(const std::vector<std::string>& arguments, const RunOptions& options = {}) const;

    // Sorted names of the entries of work().
    std::vector<std::string> listing() const;
    // Every file below work() by relative path with its bytes; a folder
    // appears as "<dir>".
    std::map<std::string, std::string> snapshot() const;

private:
    fs::path root_;
    fs::path work_;
};

// The same two views of any folder.
std::vector<std::string> listing(const fs::path& folder);
std::map<std::string, std::string> snapshot(const fs::path& folder);
// Sorted names in `folder` of the temporaries the result writer makes
// (.zentrimo-result.*), which must never outlive a run.
std::vector<std::string> resultTemporaries(const fs::path& folder);

}  // namespace zentrimo::test

#endif
