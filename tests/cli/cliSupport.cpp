/*
 * Runs a program as a child process inside a fresh temporary directory and compares the text it
 * writes. The Scratch constructor makes a unique root with a work subfolder. run builds an
 * argument vector, routes standard input, sends standard output and standard error to files in the
 * root, moves the child into work, polls until the child exits or the time limit passes, and then
 * reads the captured files back. The remaining helpers split, join and transpose tab-separated
 * text, check the by-row result layout, and locate the first line where two texts differ.
 */
#include "cliSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

// Passed to each spawn so the child inherits this process's environment.
extern char** environ;

namespace cli {

namespace {

// Keeps empty fields, so n separators always give n + 1 pieces; "a\t\tb" gives "a", "", "b", and
// empty text gives one empty piece.
std::vector<std::string> pieces(const std::string& text, char separator) {
    std::vector<std::string> result;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find(separator, start);
        if (end == std::string::npos) {
            result.push_back(text.substr(start));
            return result;
        }
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// A text shorter than the prefix compares unequal and yields false.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Owns a posix_spawn_file_actions_t for the length of one spawn.
class FileActions {
public:
    // The destructor releases the actions on every way out of run, including a throw from check.
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// The posix_spawn_file_actions functions return an error number instead of setting errno, so any
// nonzero result is a failure.
void check(int result, const char* what) {
    if (result != 0) throw std::runtime_error(std::string(what) + " failed");
}

}  // namespace

// Process id, a per-process counter and a random number make the name; create_directory returns
// false when the name exists, so up to 100 names are tried before giving up.
Scratch::Scratch() {
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("zentrimo-cli-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(counter++) + "-" + std::to_string(seed()));
        if (fs::create_directory(candidate)) {
            root_ = candidate;
            work_ = root_ / "work";
            fs::create_directory(work_);
            return;
        }
    }
    throw std::runtime_error("no scratch directory could be created in " + base.string());
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
Scratch::~Scratch() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

ProcessRun Scratch::run(const std::string& program, const std::vector<std::string>& arguments,
                 const RunOptions& options) const {
    // argv holds pointers into all, so all must stay unchanged and alive until the spawn call has
    // returned.
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Captured files live in the root, outside work, so snapshot never sees them; with
    // options.output set, standard output goes to that file and run.out stays empty.
    const std::string outPath = options.output ? options.output->string() : (root_ / "stdout.txt").string();
    const std::string errPath = (root_ / "stderr.txt").string();
    FileActions actions;
    int pipeEnds[2] = {-1, -1};
    switch (options.input) {
        case Input::devNull:
            check(posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0), "addopen");
            break;
        case Input::file:
            check(posix_spawn_file_actions_addopen(actions.get(), 0, options.inputFile.c_str(), O_RDONLY, 0),
                  "addopen");
            break;
        case Input::openPipe:
            // Both ends close on exec; the child gets the read end as its
            // standard input, the write end stays open here until it ends.
            if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
            // Only the read end is duplicated onto descriptor 0; the duplicate loses
            // close-on-exec, while both original ends still close at exec.
            check(posix_spawn_file_actions_adddup2(actions.get(), pipeEnds[0], 0), "adddup2");
            break;
    }
    // Truncation discards what an earlier run of the same Scratch left in the capture file.
    check(posix_spawn_file_actions_addopen(actions.get(), 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
          "addopen");
    check(posix_spawn_file_actions_addopen(actions.get(), 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
          "addopen");
    // File actions run in order, so the opens above resolve relative names against this process's
    // directory; only exec and later paths resolve against work.
    check(posix_spawn_file_actions_addchdir_np(actions.get(), work_.c_str()), "addchdir");

    ProcessRun run;
    pid_t pid = 0;
    // A name without "/" is searched through PATH; any other name is used as a path as given.
    const bool searchPath = program.find('/') == std::string::npos;
    const int spawned = searchPath ? posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ)
                                   : posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), environ);
    // The parent never reads the pipe, so its read end is closed whether or not the spawn worked.
    if (pipeEnds[0] >= 0) ::close(pipeEnds[0]);
    if (spawned != 0) {
        if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
        // A failed spawn returns started false and exitStatus -1 without waiting or reading files.
        return run;
    }
    run.started = true;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeoutSeconds);
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child still runs; an EINTR failure is simply polled again.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            run.timedOut = true;
            break;
        }
        // Polls every 2 ms, so a run's measured length can exceed the limit by about one pause.
        const timespec pause{0, 2'000'000};
        ::nanosleep(&pause, nullptr);
    }
    // The write end is held until the child has ended, so a child reading standard input never
    // sees end of file while it runs.
    if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.exitStatus = -WTERMSIG(status);
    if (!options.output) run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

ProcessRun Scratch::zentrimo(const std::vector<std::string>& arguments, const RunOptions& options) const {
    return run(ZENTRIMO_BINARY, arguments, options);
}

// The std::map orders entries by relative path, which keeps two snapshots comparable with ==.
std::map<std::string, std::string> Scratch::snapshot() const {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work_)) {
        const std::string name = fs::relative(entry.path(), work_).string();
        files[name] = entry.is_directory() ? std::string("<dir>") : readFile(entry.path());
    }
    return files;
}

fs::path dataPath(const std::string& relative) { return fs::path(ZENTRIMO_TEST_DATA_DIR) / relative; }

// A file that cannot be opened reads as an empty string rather than an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates missing parent folders first; a failed open or write throws.
void writeFile(const fs::path& path, const std::string& text) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void copyData(const std::string& relative, const fs::path& target) { writeFile(target, readFile(dataPath(relative))); }

// "a\nb\n" gives "a", "b"; "a\n\n" gives "a", ""; empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines = pieces(text, '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

Table splitTable(const std::string& text) {
    Table table;
    for (const std::string& line : splitLines(text)) table.push_back(pieces(line, '\t'));
    return table;
}

// Every row, even an empty one, ends with a line feed.
std::string joinTable(const Table& table) {
    std::string text;
    for (const std::vector<std::string>& row : table) {
        for (std::size_t c = 0; c < row.size(); ++c) text += (c > 0 ? "\t" : "") + row[c];
        text += '\n';
    }
    return text;
}

// Rows may differ in length: rows of 2 and 3 cells give 3 rows of 2, and the cell missing from the
// shorter row becomes "".
Table transpose(const Table& table) {
    std::size_t width = 0;
    for (const std::vector<std::string>& row : table) width = std::max(width, row.size());
    Table result(width, std::vector<std::string>(table.size()));
    for (std::size_t r = 0; r < table.size(); ++r) {
        for (std::size_t c = 0; c < table[r].size(); ++c) result[c][r] = table[r][c];
    }
    return result;
}

std::string parseByRow(const std::string& text, ByRowResult& result) {
    const std::vector<std::string> lines = pieces(text, '\n');
    std::size_t i = 0;
    // Reading past the end yields a marker that matches no heading, so every missing line turns
    // into a layout message.
    auto at = [&](std::size_t k) { return k < lines.size() ? lines[k] : std::string("<end of text>"); };
    // An empty first line skips all three sections and leaves i at 0 for the check below.
    if (!at(0).empty()) {
        if (!startsWith(at(0), "SampleNames:\t")) return "line 1 is not the title line";
        for (i = 1; i < lines.size() && !startsWith(lines[i], "TotalSampleNumber:"); ++i) {
            result.samples.push_back(pieces(lines[i], '\t'));
        }
        // Steps past the TotalSampleNumber line, which must be followed directly by the replicate
        // heading.
        if (!startsWith(at(++i), "ReplicateSampleNames:\t")) return "no replicate heading";
        for (++i; i < lines.size() && !startsWith(lines[i], "GeneNames\t"); ++i) {
            result.replicates.push_back(pieces(lines[i], '\t'));
        }
        if (!startsWith(at(i), "GeneNames\t")) return "no gene heading";
        for (++i; i < lines.size() && !lines[i].empty(); ++i) result.genes.push_back(pieces(lines[i], '\t'));
    }
    if (i >= lines.size() || !lines[i].empty()) return "no empty line before the closing text";
    // Skips the empty line and the one line after it before looking for numbered problems.
    for (i += 2; i < lines.size(); ++i) {
        // Only the next expected number matches, so a skipped or out-of-order number and
        // everything after it are ignored.
        const std::string warning = "Warning#" + std::to_string(result.warnings.size() + 1) + ": ";
        const std::string error = "Error#" + std::to_string(result.errors.size() + 1) + ": ";
        if (startsWith(lines[i], warning)) result.warnings.push_back(lines[i].substr(warning.size()));
        if (startsWith(lines[i], error)) result.errors.push_back(lines[i].substr(error.size()));
    }
    return "";
}

std::string firstDifference(const std::string& actual, const std::string& expected) {
    if (actual == expected) return "";
    const std::vector<std::string> a = pieces(actual, '\n');
    const std::vector<std::string> e = pieces(expected, '\n');
    std::size_t line = 0;
    while (line < a.size() && line < e.size() && a[line] == e[line]) ++line;
    std::ostringstream report;
    report << "texts differ (" << actual.size() << " bytes, expected " << expected.size() << ") at line "
           << line + 1 << "\n  actual:   " << (line < a.size() ? "\"" + a[line].substr(0, 200) + "\"" : "<end>")
           << "\n  expected: " << (line < e.size() ? "\"" + e[line].substr(0, 200) + "\"" : "<end>");
    return report.str();
}

}  // namespace cli
