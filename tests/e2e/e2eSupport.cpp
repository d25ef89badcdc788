/*
 * Helpers for the end-to-end tests. A Workspace makes a unique temporary folder with a work
 * subfolder, runs the program binary there as a child process, captures its output in files beside
 * work, and removes the whole folder when destroyed. Files are read and written byte for byte, and
 * tables are split on line feeds and tabs, joined, transposed and thinned. Result rows are
 * classified by which value cells read "Error!", and parseByRow checks the by-row report's layout,
 * returning an empty string or the first fault found.
 */
#include "e2eSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

// Matched whole: a closing line passes only if it equals one of these exactly.
const char kSuccessLine[] = "Analysis completed without warnings or errors.";
const char kProblemLine[] = "Analysis completed with the warnings and errors listed below.";

// Every piece between line feeds, the (possibly empty) piece after the last
// one included.
std::vector<std::string> allPieces(const std::string& text, char separator) {
    // For example, "a\nb\n" gives "a", "b" and "", and an empty text gives one empty piece.
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Keeps failure messages readable: only the first 160 characters of a long line, then "...".
std::string shorten(const std::string& line) {
    return line.size() <= 160 ? line : line.substr(0, 160) + "...";
}

}  // namespace

Workspace::Workspace() {
    // The counter is shared by every Workspace in the process. With the process id and a random
    // number, it makes a clash unlikely. create_directory returns false on an existing name, so up
    // to 100 names are tried.
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            base / ("zentrimo-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                    std::to_string(seed()));
        if (fs::create_directory(candidate)) {
            root_ = candidate;
            work_ = root_ / "work";
            fs::create_directory(work_);
            return;
        }
    }
    throw std::runtime_error("no scratch directory could be created in " + base.string());
}

// The error_code overload keeps the destructor from throwing. The captured stdout and stderr files
// go with the folder.
Workspace::~Workspace() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

RunOutcome Workspace::run(const std::vector<std::string>& values) const {
    // Everything the child needs is prepared before fork(): after it the child
    // only calls async-signal-safe functions.
    std::vector<std::string> arguments;
    arguments.push_back(ZENTRIMO_BINARY);
    arguments.insert(arguments.end(), values.begin(), values.end());
    std::vector<char*> argv;
    // The pointers point into the strings of arguments, which the child inherits unchanged, so
    // execv sees them intact.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The captured output lives beside work, not in it, so listing() never reports it.
    const std::string outPath = (root_ / "stdout.txt").string();
    const std::string errPath = (root_ / "stderr.txt").string();
    const std::string workPath = work_.string();

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Status 126 means the child's setup failed and 127 means execv returned, so the test sees
        // these as the program's own exit status.
        if (in < 0 || out < 0 || err < 0 || ::chdir(workPath.c_str()) != 0) ::_exit(126);
        if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
        ::close(in);
        ::close(out);
        ::close(err);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt waitpid; only other errors end the wait with an exception.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    RunOutcome outcome;
    // A run killed by a signal reports its signal number negated, e.g. -9 for SIGKILL. Tests such
    // as "status < 0" rely on this to tell it from an exit code.
    if (WIFEXITED(status)) {
        outcome.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.exitStatus = -WTERMSIG(status);
    }
    outcome.out = readFile(outPath);
    outcome.err = readFile(errPath);
    return outcome;
}

// Only the work folder is listed, by bare file name and sorted, so the order is stable across file
// systems.
std::vector<std::string> Workspace::listing() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(work_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

fs::path dataPath(const std::string& relative) { return fs::path(ZENTRIMO_TEST_DATA_DIR) / relative; }

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

Table splitTable(const std::string& text) {
    std::vector<std::string> lines = allPieces(text, '\n');
    // The empty piece after a final line feed is not a row. "a\tb\n" gives one row of two cells,
    // while "a\n\n" still keeps an empty second row.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    Table table;
    for (const std::string& line : lines) table.push_back(allPieces(line, '\t'));
    return table;
}

std::string joinTable(const Table& table) {
    std::string text;
    for (const std::vector<std::string>& row : table) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) text += '\t';
            text += row[c];
        }
        text += '\n';
    }
    return text;
}

// Ragged rows are padded. Rows of 2 and 3 cells give 3 rows of 2, with the missing cell left
// empty.
Table transpose(const Table& table) {
    std::size_t width = 0;
    for (const std::vector<std::string>& row : table) width = std::max(width, row.size());
    Table result(width, std::vector<std::string>(table.size()));
    for (std::size_t r = 0; r < table.size(); ++r) {
        for (std::size_t c = 0; c < table[r].size(); ++c) result[c][r] = table[r][c];
    }
    return result;
}

// Lines are counted from 0, and indices past the end are ignored.
Table dropLines(const Table& table, const std::vector<std::size_t>& lines) {
    Table kept;
    for (std::size_t r = 0; r < table.size(); ++r) {
        if (std::find(lines.begin(), lines.end(), r) == lines.end()) kept.push_back(table[r]);
    }
    return kept;
}

// Equal texts give "". Otherwise the first differing line is reported counting from 1, and a text
// that runs out first shows "<end of text>".
std::string firstDifference(const std::string& actual, const std::string& expected) {
    if (actual == expected) return "";
    const std::vector<std::string> a = allPieces(actual, '\n');
    const std::vector<std::string> e = allPieces(expected, '\n');
    std::size_t line = 0;
    while (line < a.size() && line < e.size() && a[line] == e[line]) ++line;
    std::ostringstream report;
    report << "texts differ (" << actual.size() << " bytes, expected " << expected.size() << ") at line "
           << line + 1 << "\n  actual:   "
           << (line < a.size() ? "\"" + shorten(a[line]) + "\"" : std::string("<end of text>"))
           << "\n  expected: "
           << (line < e.size() ? "\"" + shorten(e[line]) + "\"" : std::string("<end of text>"));
    return report.str();
}

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::analysed: return "analysed";
        case Outcome::noWindow: return "no exponential window";
        case Outcome::noPhase: return "no exponential phase";
        case Outcome::logisticFailed: return "logistic fit failed";
        case Outcome::malformed: return "malformed row";
    }
    return "?";
}

// strtod must use the whole cell. It still accepts leading blanks and words such as "inf" and
// "nan", which is why classifyRow checks finiteness separately.
bool isNumberCell(const std::string& cell) {
    if (cell.empty()) return false;
    char* end = nullptr;
    std::strtod(cell.c_str(), &end);
    return end == cell.c_str() + cell.size();
}

double cellValue(const std::string& cell) { return std::strtod(cell.c_str(), nullptr); }

Outcome classifyRow(const std::vector<std::string>& row) {
    // A result row is a name and 19 values. failed holds value indices 0 to 18, one less than the
    // cell index.
    if (row.size() != 20) return Outcome::malformed;
    std::vector<int> failed;
    for (int v = 0; v < 19; ++v) {
        const std::string& cell = row[v + 1];
        if (cell == "Error!") {
            failed.push_back(v);
        } else if (!isNumberCell(cell)) {
            return Outcome::malformed;
        }
    }
    // failed is filled in ascending order, so comparing vectors compares exact sets. For example,
    // "Error!" in cells 11 to 18 gives values 10 to 17, which is noWindow, while any other set of
    // failures is malformed.
    std::vector<int> noWindow, noPhase, all;
    for (int v = 10; v <= 17; ++v) noWindow.push_back(v);
    noPhase.push_back(6);
    for (int v = 8; v <= 18; ++v) noPhase.push_back(v);
    for (int v = 0; v <= 18; ++v) all.push_back(v);
    if (failed.empty()) {
        // The exponential-phase part of an analysed sample must hold real
        // numbers: the result table is read by other programs.
        for (int v = 10; v <= 17; ++v) {
            // Only values 10 to 17 are checked for finiteness. The other values need only parse.
            if (!std::isfinite(cellValue(row[v + 1]))) return Outcome::malformed;
        }
        return Outcome::analysed;
    }
    if (failed == noWindow) return Outcome::noWindow;
    if (failed == noPhase) return Outcome::noPhase;
    if (failed == all) return Outcome::logisticFailed;
    return Outcome::malformed;
}

std::string parseByRow(const std::string& text, ByRowResult& result) {
    const std::vector<std::string> lines = allPieces(text, '\n');
    std::size_t i = 0;
    // Lookups past the end return a placeholder instead of indexing out of range, so messages can
    // quote it.
    auto at = [&](std::size_t k) -> const std::string& {
        static const std::string none = "<end of text>";
        return k < lines.size() ? lines[k] : none;
    };
    if (!at(0).empty()) {
        if (!startsWith(at(0), "SampleNames:\t")) return "line 1 is not the title line: " + shorten(at(0));
        for (i = 1; i < lines.size() && !startsWith(lines[i], "TotalSampleNumber:"); ++i) {
            result.samples.push_back(allPieces(lines[i], '\t'));
        }
        const std::vector<std::string> total = allPieces(at(i), '\t');
        if (total.size() != 2 || total[0] != "TotalSampleNumber:" || !isNumberCell(total[1])) {
            return "no line \"TotalSampleNumber:\" with a count";
        }
        // The count is read as an integer, so a cell like "3.5" passes the check above but is
        // stored as 3.
        result.totalSamples = std::strtol(total[1].c_str(), nullptr, 10);
        if (!startsWith(at(++i), "ReplicateSampleNames:\t")) return "no replicate heading after the total";
        for (++i; i < lines.size() && !startsWith(lines[i], "GeneNames"); ++i) {
            result.replicates.push_back(allPieces(lines[i], '\t'));
        }
        if (!startsWith(at(i), "GeneNames\t")) return "no gene heading";
        // Gene rows run up to the first empty line, which must open the closing text.
        for (++i; i < lines.size() && !lines[i].empty(); ++i) result.genes.push_back(allPieces(lines[i], '\t'));
    }
    // The closing text: an empty line, then the success line alone at the very
    // end, or the problem line and the numbered messages, each line ended.
    if (i >= lines.size() || !lines[i].empty()) return "no empty line before the closing text";
    ++i;
    if (at(i) == kSuccessLine) {
        result.success = true;
        // The success line must be the last piece, so the text has no line feed after it, unlike
        // the problem branch.
        return i + 1 == lines.size() ? "" : "text after the success line";
    }
    if (at(i) != kProblemLine) return "closing line is neither success nor problem line: " + shorten(at(i));
    // The last piece is left for the end check, which requires it to be empty, i.e. every message
    // line ends with a line feed. Warnings are numbered from 1 and must come before any error, so
    // "Warning#2" after "Error#1" is out of numbering.
    for (++i; i + 1 < lines.size(); ++i) {
        const std::string warning = "Warning#" + std::to_string(result.warnings.size() + 1) + ": ";
        const std::string error = "Error#" + std::to_string(result.errors.size() + 1) + ": ";
        if (result.errors.empty() && startsWith(lines[i], warning)) {
            result.warnings.push_back(lines[i].substr(warning.size()));
        } else if (startsWith(lines[i], error)) {
            result.errors.push_back(lines[i].substr(error.size()));
        } else {
            return "closing line out of numbering: " + shorten(lines[i]);
        }
    }
    return at(i).empty() && i + 1 == lines.size() ? "" : "the closing text does not end with a line end";
}

}  // namespace e2e
