// Helpers of the end-to-end tests: run the built zentrimo program as a
// process inside a private scratch directory, read and cut plate and result
// tables, and tell which outcome a sample's result row records.
#ifndef ZENTRIMO_TESTS_E2E_E2ESUPPORT_H
#define ZENTRIMO_TESTS_E2E_E2ESUPPORT_H

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// What one run of the program left behind on its console.
struct RunOutcome {
    int exitStatus = -1;  // process exit status; -N when signal N ended it
    std::string out;      // everything written on standard output
    std::string err;      // everything written on standard error
};

// A scratch directory of its own for one test, removed with everything in it
// when the test ends. The program runs with work() as working directory; its
// console output is captured beside work(), so that work() holds only the
// files the test put there and those the program wrote.
class Workspace {
public:
    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const fs::path& work() const { return work_; }
    fs::path file(const std::string& name) const { return work_ / name; }

    // Runs the program with these values as argv[1..] (no shell in between),
    // standard input from /dev/null, and waits for it to end.
    RunOutcome run(const std::vector<std::string>& values) const;

    // Sorted names of the entries of work().
    std::vector<std::string> listing() const;

private:
    fs::path root_;
    fs::path work_;
};

// A file of the test data folder, e.g. "reps3.tsv" or "golden/htPCR_60.tsv".
fs::path dataPath(const std::string& relative);

// The whole file, bytes as they are; empty when it cannot be read.
std::string readFile(const fs::path& path);
void writeFile(const fs::path& path, const std::string& text);

// Text as table: lines cut at "\n" (a final line end closes the last line
// and opens no new one), cells cut at "\t".
using Table = std::vector<std::vector<std::string>>;
Table splitTable(const std::string& text);
// The inverse: cells joined by tabs, every line ended by "\n".
std::string joinTable(const Table& table);
// Rows become columns; short rows are padded with empty cells.
Table transpose(const Table& table);
// Keeps the lines whose index is not listed (line 0 is the header).
Table dropLines(const Table& table, const std::vector<std::size_t>& lines);

// Empty when the texts are equal, otherwise where they part: line number and
// both lines (shortened), for a readable failure message.
std::string firstDifference(const std::string& actual, const std::string& expected);

// The outcomes a sample's result row can record, told apart by where the
// writer put "Error!".
enum class Outcome {
    analysed,        // no "Error!" at all
    noWindow,        // "Error!" in values 10 to 17 only (no exponential window accepted)
    noPhase,         // "Error!" in value 6 and values 8 to 18 (no exponential phase)
    logisticFailed,  // "Error!" in all 19 values
    malformed        // any other pattern, a cell that is not a number, or a wrong cell count
};
const char* outcomeName(Outcome outcome);
// row: the sample name followed by its 19 cells.
Outcome classifyRow(const std::vector<std::string>& row);

// A cell that is a whole number text for the C library (nan and inf included).
bool isNumberCell(const std::string& cell);
double cellValue(const std::string& cell);

// A result file written by row, cut into its parts.
struct ByRowResult {
    Table samples;       // name + 19 cells each
    long totalSamples = -1;
    Table replicates;    // name + 6 cells each
    Table genes;         // name + 4 cells each
    bool success = false;                // closing text is the success line
    std::vector<std::string> warnings;   // texts after "Warning#k: ", in order
    std::vector<std::string> errors;     // texts after "Error#k: ", in order
};
// Empty on success, otherwise what did not fit the layout.
std::string parseByRow(const std::string& text, ByRowResult& result);

}  // namespace e2e

#endif
