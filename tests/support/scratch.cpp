/*
 * Gives each test a uniquely named folder under the system temporary folder, with a "work"
 * subfolder, and removes all of it on destruction. Runs default their working folder to work().
 * The listing and snapshot views read any folder, and the member versions apply them to work().
 */
#include "scratch.h"

#include "files.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <stdexcept>
#include <system_error>

namespace zentrimo::test {

Scratch::Scratch() {
    // The process id, a counter and a random number keep folders apart
    // between the cases of one suite and between suites run side by side.
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    const fs::path base = fs::temp_directory_path();
    // create_directory returns false when the name already exists, so a clash simply tries a fresh
    // name; after 100 clashes the constructor throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("zentrimo-test-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(counter++) + "-" + std::to_string(seed()));
        if (fs::create_directory(candidate)) {
            root_ = candidate;
            work_ = root_ / "work";
            fs::create_directory(work_);
            return;
        }
    }
    throw std::runtime_error("no scratch folder could be created in " + base.string());
}

Scratch::~Scratch() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails; the folder is
    // then left in place.
    fs::remove_all(root_, ignored);
}

ProcessRun Scratch::run(const std::string& program, const std::vector<std::string>& arguments,
                        RunOptions options) const {
    // Taking the options by value lets the default folder be filled in without changing the
    // caller's copy.
    if (options.directory.empty()) options.directory = work_;
    return runProgram(program, arguments, options);
}

ProcessRun Scratch::zentrimo(const std::vector<std::string>& arguments, const RunOptions& options) const {
    return run(zentrimoBinary().string(), arguments, options);
}

std::vector<std::string> Scratch::listing() const { return test::listing(work_); }

std::map<std::string, std::string> Scratch::snapshot() const { return test::snapshot(work_); }

std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order, so sorting makes two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        // Nested files are keyed by relative path, such as "sub/a.txt". Folders appear as "<dir>"
        // so that an empty folder still shows.
        files[name] = entry.is_directory() ? std::string("<dir>") : readFile(entry.path());
    }
    return files;
}

std::vector<std::string> resultTemporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const std::string& name : listing(folder)) {
        // rfind from position 0 matches only at the start, which makes this a prefix test.
        if (name.rfind(".zentrimo-result.", 0) == 0) names.push_back(name);
    }
    return names;
}

}  // namespace zentrimo::test
