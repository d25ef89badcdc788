// Runs a program as a process: an argument vector and no shell, standard
// input from /dev/null, a given text, a file or a pipe left open, standard
// output and error captured, and a time limit after which it is killed, so
// that a hang shows as a failed case instead of a stalled suite; optionally
// under an address space limit, and with its peak memory measured.
#ifndef ZENTRIMO_TESTS_SUPPORT_PROCESS_H
#define ZENTRIMO_TESTS_SUPPORT_PROCESS_H

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zentrimo::test {

namespace fs = std::filesystem;

// How one run ended and what it wrote on its console.
struct ProcessRun {
    bool started = false;    // false: the program could not be started at all
    bool timedOut = false;   // killed after the time limit
    int exitStatus = -1;     // exit status; -N when signal N ended the process
    std::string out;         // standard output (empty when it went to RunOptions::output)
    std::string err;         // standard error
    long maxResidentKb = 0;  // the process's peak resident memory (ru_maxrss), in KiB

    // Ended through exit(), not by a signal.
    bool exited() const { return started && exitStatus >= 0; }
    // The signal that ended it; 0 when it exited.
    int signal() const { return started && exitStatus < 0 ? -exitStatus : 0; }
};

enum class Input {
    devNull,   // reads end of file at once
    text,      // RunOptions::inputText
    file,      // RunOptions::inputFile
    openPipe,  // a pipe never written to and kept open until the program ends
};

struct RunOptions {
    fs::path directory;  // working folder; empty: the test's own
    Input input = Input::devNull;
    std::string inputText;           // for Input::text
    fs::path inputFile;              // for Input::file
    std::optional<fs::path> output;  // standard output to this file instead of capturing it
    // Far beyond any run of the suites, also in a sanitizer build.
    double timeoutSeconds = 300;
    // The process's address space limit (RLIMIT_AS, soft and hard) in bytes:
    // memory beyond it cannot be allocated. Unset: the limit of this process.
    std::optional<unsigned long long> addressSpaceLimit;
};

// Standard input read from `file`, everything else as by default.
inline RunOptions inputFromFile(const fs::path& file) {
    RunOptions options;
    options.input = Input::file;
    options.inputFile = file;
    return options;
}

// Runs `program` (found through PATH when it holds no "/") with `arguments`
// as argv[1..]. The console is captured in a private folder of its own,
// never in the working folder. Throws std::runtime_error when the plumbing
// itself fails (no capture folder, a failed wait).
ProcessRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunOptions& options = {});
// The built zentrimo program.
ProcessRun runZentrimo(const std::vector<std::string>& arguments, const RunOptions& options = {});

}  // namespace zentrimo::test

#endif
