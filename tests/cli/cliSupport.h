// Helpers of the command-line tests: run a program as a process (argument
// vector, no shell) in a scratch directory of its own, with standard input
// from /dev/null, a file or a pipe that stays open, and a time limit; take a
// snapshot of every file a run could touch; cut a result table written one
// sample per line into its parts.
#ifndef ZENTRIMO_TESTS_CLI_CLISUPPORT_H
#define ZENTRIMO_TESTS_CLI_CLISUPPORT_H

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace fs = std::filesystem;

struct ProcessRun {
    int exitStatus = -1;    // -N when signal N ended the process
    bool started = false;   // false: the program could not be started at all
    bool timedOut = false;  // killed after the time limit
    std::string out;        // standard output (empty when it went to a file of the caller)
    std::string err;        // standard error
};

enum class Input { devNull, file, openPipe };

struct RunOptions {
    Input input = Input::devNull;
    fs::path inputFile;              // for Input::file
    std::optional<fs::path> output;  // standard output to this file instead of capturing it
    double timeoutSeconds = 60;
};

// A scratch directory removed with everything in it when the test ends. The
// program runs in work(); its console is captured outside work(), so work()
// holds only what the test and the program put there.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const fs::path& work() const { return work_; }
    fs::path file(const std::string& relative) const { return work_ / relative; }

    // Runs `program` (found through PATH when it holds no "/") with these
    // arguments in work().
    ProcessRun run(const std::string& program, const std::vector<std::string>& arguments,
            const RunOptions& options = {}) const;
    // Runs the built zentrimo program.
    ProcessRun zentrimo(const std::vector<std::string>& arguments, const RunOptions& options = {}) const;

    // Every regular file below work() (relative path -> content) and every
    // directory (relative path -> "<dir>").
    std::map<std::string, std::string> snapshot() const;

private:
    fs::path root_;
    fs::path work_;
};

// A file of the test data folder, e.g. "reps3.tsv" or "golden/htPCR_60.tsv".
fs::path dataPath(const std::string& relative);
std::string readFile(const fs::path& path);
void writeFile(const fs::path& path, const std::string& text);
void copyData(const std::string& relative, const fs::path& target);

// Text cut at line feeds (a final line end opens no new line) and tabs.
using Table = std::vector<std::vector<std::string>>;
Table splitTable(const std::string& text);
std::string joinTable(const Table& table);
Table transpose(const Table& table);
std::vector<std::string> splitLines(const std::string& text);

// A result table written one sample per line, cut into its parts.
struct ByRowResult {
    Table samples;     // name + 19 cells each
    Table replicates;  // name + 6 cells each
    Table genes;       // name + 4 cells each
    std::vector<std::string> warnings;  // texts after "Warning#k: "
    std::vector<std::string> errors;    // texts after "Error#k: "
};
// Empty on success, otherwise what did not fit the layout.
std::string parseByRow(const std::string& text, ByRowResult& result);

// Empty when equal, otherwise the first line where the texts part.
std::string firstDifference(const std::string& actual, const std::string& expected);

}  // namespace cli

#endif
