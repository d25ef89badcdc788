/*
 * Runs the command line on inputs held in memory and returns everything it produced. A fresh
 * folder in the temporary directory becomes the working directory, and std::cout and std::cerr go
 * into string streams while a RunScope lives. Each input is written there under its last name
 * component, and runNamedCommandLine runs on the options, "--" and those names. The regular files
 * the run left that are not inputs are then read back in path order, before the scope restores the
 * directory and streams and removes the folder.
 */
#include "app/bytesRun.h"

#include "analysis/resultLayout.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace zentrimo {
namespace fs = std::filesystem;

namespace {

// A name the run may use in its folder: the last component only, so that a
// dropped name cannot lead out of it ("../x", "/etc/x"); "." and ".." and
// nothing at all become "input".
std::string folderName(const std::string& name) {
    const std::string last = fs::path(name).filename().string();
    return last.empty() || last == "." || last == ".." ? "input" : last;
}

// A new, empty folder for one run.
fs::path makeRunFolder() {
    // The counter is shared by all calls, and its atomic increment gives concurrent calls
    // different numbers. create_directory returns false for a folder that already exists, so a
    // taken name moves on to the next number.
    static std::atomic<unsigned> runs{0};
    const fs::path base = fs::temp_directory_path();
    for (;;) {
        const fs::path folder = base / ("zentrimo-run-" + std::to_string(++runs));
        if (fs::create_directory(folder)) return folder;
    }
}

bool writeInput(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

std::string readOutput(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The run's folder as working directory and its own standard streams, for as
// long as it lasts; the folder is gone afterwards.
class RunScope {
public:
    // Members are built in declaration order. out_ and err_ are declared first, so they exist
    // before the rdbufs are swapped into them, and the old working directory is saved before the
    // body changes it.
    explicit RunScope(const fs::path& folder)
        : folder_(folder),
          previousDirectory_(fs::current_path()),
          previousOut_(std::cout.rdbuf(out_.rdbuf())),
          previousErr_(std::cerr.rdbuf(err_.rdbuf())) {
        fs::current_path(folder_);
    }
    // The streams are restored first, then the directory, and then the folder is removed. Error
    // codes keep the destructor from throwing.
    ~RunScope() {
        std::cout.rdbuf(previousOut_);
        std::cerr.rdbuf(previousErr_);
        std::error_code ignored;
        fs::current_path(previousDirectory_, ignored);
        fs::remove_all(folder_, ignored);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    std::ostringstream out_;
    std::ostringstream err_;

private:
    fs::path folder_;
    fs::path previousDirectory_;
    std::streambuf* previousOut_;
    std::streambuf* previousErr_;
};

}  // namespace

BytesRun runOnBytes(const std::vector<NamedBytes>& inputs, const std::vector<std::string>& options,
                    const RunAdditions& additions) {
    BytesRun run;
    const fs::path folder = makeRunFolder();
    RunScope scope(folder);
    std::vector<std::string> values = options;
    // Everything after "--" is an input, so a name such as "-x" is not taken as an option.
    values.push_back("--");
    std::set<std::string> inputNames;
    for (const NamedBytes& input : inputs) {
        const std::string name = folderName(input.name);
        if (!writeInput(folder / name, input.bytes)) {
            run.status = exitStatus(kOutputFailed);
            run.standardError = "zentrimo: " + name + ": cannot be held for the run\n";
            return run;
        }
        // Two inputs with one last component, such as "a/plate.tsv" and "b/plate.tsv", share one
        // file: the later bytes replace the earlier ones and the name is passed only once.
        if (inputNames.insert(name).second) values.push_back(name);
    }
    RunAdditions captured = additions;
    captured.standardErrorCaptured = true;
    try {
        run.status = runNamedCommandLine(values, captured);
    } catch (const std::bad_alloc&) {
        std::cerr << "zentrimo: not enough memory" << std::endl;
        run.status = kOutOfMemoryExit;
    } catch (const std::length_error&) {
        std::cerr << "zentrimo: not enough memory" << std::endl;
        run.status = kOutOfMemoryExit;
    }
    std::vector<fs::path> written;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && inputNames.count(name) == 0) written.push_back(entry.path());
    }
    // Sorting makes the order of run.files independent of the directory listing.
    std::sort(written.begin(), written.end());
    for (const fs::path& file : written) run.files.push_back({file.filename().string(), readOutput(file)});
    run.standardOutput = scope.out_.str();
    run.standardError = scope.err_.str();
    return run;
}

}  // namespace zentrimo
