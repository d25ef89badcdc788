// Whole runs of the zentrimo program on input that a plate reader would never
// write: empty, binary, enormous or numerically absurd files, and settings at
// the far ends of their range. Every run must end by itself with one of the
// documented exit statuses, leave a result file that closes with the run's
// message text, and leave nothing else behind in the output directory; where
// a run cannot write its result, an earlier result must survive untouched.
#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Files and processes: the test support library's

using zentrimo::test::listing;
using zentrimo::test::ProcessRun;
using zentrimo::test::readFile;
using zentrimo::test::Scratch;
using zentrimo::test::snapshot;
using zentrimo::test::Table;
using zentrimo::test::writeFile;

// ---------------------------------------------------------------------------
// What every run must show

// The exit statuses the program documents: the run's status codes mapped to
// 0..255 (1 stands for a status that should never occur).
const std::set<int> kDocumentedStatuses = {0, 2, 3, 7, 8, 9, 13, 14, 15, 16, 17};

const std::string kSuccessLine = "Analysis completed without warnings or errors.";
const std::string kProblemLine = "Analysis completed with the warnings and errors listed below.";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string shorten(const std::string& text) {
    return text.size() <= 200 ? text : text.substr(0, 200) + "... (" + std::to_string(text.size()) + " bytes)";
}

// Empty when the result text ends with a complete closing text: an empty line,
// then the success line with nothing after it, or the problem line followed by
// "Warning#1: " ... and "Error#1: " ... lines, numbered from 1 without gaps,
// each ended by a line feed. Otherwise what is wrong.
std::string closingTextProblem(const std::string& result) {
    if (endsWith(result, "\n" + kSuccessLine)) return "";
    const std::string opening = "\n" + kProblemLine + "\n";
    const std::string::size_type at = result.rfind(opening);
    if (at == std::string::npos) return "no closing text at the end: ..." + shorten(result.substr(result.size() - std::min<std::size_t>(result.size(), 200)));
    const std::string listed = result.substr(at + opening.size());
    if (listed.empty()) return "the problem line lists no warning or error";
    if (listed.back() != '\n') return "the last numbered line has no line end";
    std::size_t warnings = 0;
    std::size_t errors = 0;
    std::string::size_type start = 0;
    while (start < listed.size()) {
        const std::string::size_type end = listed.find('\n', start);
        const std::string line = listed.substr(start, end - start);
        start = end + 1;
        if (errors == 0 && startsWith(line, "Warning#" + std::to_string(warnings + 1) + ": ")) {
            ++warnings;
        } else if (startsWith(line, "Error#" + std::to_string(errors + 1) + ": ")) {
            ++errors;
        } else {
            return "closing line out of order or not numbered: " + shorten(line);
        }
    }
    return "";
}

// True when `piece` stands in `text` between two separators (or the ends of
// the text); separators are the given characters.
bool containsBetween(const std::string& text, const std::string& piece, const char* separators) {
    const std::string seps(separators);
    for (std::string::size_type at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        const bool openOk = at == 0 || seps.find(text[at - 1]) != std::string::npos;
        const std::string::size_type after = at + piece.size();
        const bool closeOk = after == text.size() || seps.find(text[after]) != std::string::npos;
        if (openOk && closeOk) return true;
    }
    return false;
}

bool containsLine(const std::string& text, const std::string& line) { return containsBetween(text, line, "\n"); }
bool containsCell(const std::string& text, const std::string& cell) { return containsBetween(text, cell, "\t\n"); }

// Signs that a sanitizer in the program found a fault: the suite also runs
// in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
void expectNoSanitizerReport(const std::string& err) {
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << shorten(err);
    EXPECT_EQ(err.find("AddressSanitizer"), std::string::npos) << shorten(err);
    EXPECT_EQ(err.find("LeakSanitizer"), std::string::npos) << shorten(err);
}

void expectEndedNormally(const ProcessRun& run) {
    ASSERT_TRUE(run.started) << "the program could not be started: " << zentrimo::test::zentrimoBinary();
    ASSERT_FALSE(run.timedOut) << "the run did not end within the time limit";
    ASSERT_TRUE(run.exited()) << "the run was ended by signal " << run.signal() << "; stderr: " << shorten(run.err);
    EXPECT_EQ(kDocumentedStatuses.count(run.exitStatus), 1u) << "undocumented exit status " << run.exitStatus;
    expectNoSanitizerReport(run.err);
}

// ---------------------------------------------------------------------------
// Plates

enum class Layout { byColumn, byRow };

using zentrimo::test::splitTable;
using zentrimo::test::transpose;

// The plate as the program reads it: samples by column as the table stands,
// or by row as its transpose; cells joined by tabs, every line ended by "\n".
std::string render(const Table& byColumn, Layout layout) {
    const Table table = layout == Layout::byRow ? transpose(byColumn) : byColumn;
    std::string text;
    for (const auto& row : table) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) text += '\t';
            text += row[c];
        }
        text += '\n';
    }
    return text;
}

// A real plate of 12 samples over 40 cycles, samples by column, that the
// program analyses without any warning or error; the header is line 0, cycle
// k is line k, sample s is column s.
const Table& boggy() {
    static const Table table = splitTable(readFile(zentrimo::test::dataPath("boggy.tsv")));
    return table;
}

constexpr std::size_t kBoggySamples = 12;
constexpr std::size_t kBoggyCycles = 40;

std::string boggyPlate(Layout layout) { return render(boggy(), layout); }

// Samples 1 to 8 of that plate: their exponential phases are 5 to 8 readings long.
std::string shortPhasePlate(Layout layout) {
    Table table = boggy();
    for (auto& line : table) line.resize(9);
    return render(table, layout);
}

// ---------------------------------------------------------------------------
// Inputs of the cases; each is built for the layout it is read in.

std::string emptyFile(Layout) { return ""; }
std::string onlyTabs(Layout) { return std::string(4096, '\t'); }
std::string onlyLineFeeds(Layout) { return std::string(4096, '\n'); }
std::string onlyCarriageReturns(Layout) { return std::string(4096, '\r'); }

std::string onlyCarriageReturnLineFeeds(Layout) {
    std::string text;
    for (int k = 0; k < 2048; ++k) text += "\r\n";
    return text;
}

// Text after a NUL is not read: these lines would add a sample or a surplus
// cell, and with it a warning, if they were.
std::string nulAfterTable(Layout layout) {
    std::string tail = "41";
    for (int k = 0; k < 20; ++k) tail += "\t9";
    tail += "\nNotASample_X_1\t\t\t1\t2\n";
    return boggyPlate(layout) + std::string(1, '\0') + tail;
}

// The cut lands inside the last line, after its 7th tab.
std::string::size_type cutInLastLine(const std::string& plate) {
    std::string::size_type at = plate.rfind('\n', plate.size() - 2) + 1;
    for (int tabs = 0; tabs < 7; ++tabs) at = plate.find('\t', at) + 1;
    return at;
}

std::string nulInLastLine(Layout layout) {
    std::string plate = boggyPlate(layout);
    plate.insert(cutInLastLine(plate), std::string("\0\t1e999\t\0\t", 10));
    return plate;
}

std::string lastLineCutAtTheNul(Layout layout) {
    const std::string plate = boggyPlate(layout);
    return plate.substr(0, cutInLastLine(plate));
}

std::string nulFirstByte(Layout layout) { return std::string(1, '\0') + boggyPlate(layout); }

// 64 KiB of bytes from a fixed-seed generator; NUL bytes become 0x01 so that
// the whole of it reaches the parser.
std::string binaryGarbage(Layout) {
    std::mt19937 generator(8u);
    std::string bytes;
    for (int k = 0; k < 65536; ++k) {
        const char byte = static_cast<char>(generator() >> 24);
        bytes += byte == '\0' ? '\x01' : byte;
    }
    return bytes;
}

// A well-formed plate of 12 samples over 40 cycles whose readings are 1 to 8
// fixed-seed random bytes each (no NUL, tab or line feed), so that garbage
// numbers reach the fits.
std::string garbageReadings(Layout layout) {
    std::mt19937 generator(20240613u);
    Table table(kBoggyCycles + 1, std::vector<std::string>(kBoggySamples + 1));
    table[0][0] = "Cycle";
    for (std::size_t s = 1; s <= kBoggySamples; ++s) table[0][s] = "Junk_S_" + std::to_string(s);
    for (std::size_t cycle = 1; cycle <= kBoggyCycles; ++cycle) {
        table[cycle][0] = std::to_string(cycle);
        for (std::size_t s = 1; s <= kBoggySamples; ++s) {
            const unsigned length = 1 + generator() % 8;
            std::string cell;
            for (unsigned k = 0; k < length; ++k) {
                char byte = static_cast<char>(generator() >> 24);
                if (byte == '\0' || byte == '\t' || byte == '\n') byte = '#';
                cell += byte;
            }
            table[cycle][s] = cell;
        }
    }
    return render(table, layout);
}

// A name of exactly 10,000 characters in the gene_sample_replicate form.
const std::string& longName() {
    static const std::string name = "Long_" + std::string(9993, 'x') + "_1";
    return name;
}

std::string longSampleName(Layout layout) {
    Table table = boggy();
    table[0][2] = longName();
    return render(table, layout);
}

// 100,000 samples of 3 readings each: too few for the logistic fit, so every
// sample fails, as fast as a sample can. The names share one replicate group
// and one gene.
constexpr int kWideSamples = 100000;

std::string hundredThousandSamples(Layout layout) {
    std::string text;
    const char* readings[] = {"0.21", "0.24", "0.35"};
    if (layout == Layout::byColumn) {
        text = "Cycle";
        for (int s = 1; s <= kWideSamples; ++s) text += "\tWide_S_" + std::to_string(s);
        text += '\n';
        for (int cycle = 1; cycle <= 3; ++cycle) {
            text += std::to_string(cycle);
            for (int s = 1; s <= kWideSamples; ++s) {
                text += '\t';
                text += readings[cycle - 1];
            }
            text += '\n';
        }
    } else {
        text = "Cycle\t1\t2\t3\n";
        for (int s = 1; s <= kWideSamples; ++s) {
            text += "Wide_S_" + std::to_string(s) + "\t0.21\t0.24\t0.35\n";
        }
    }
    return text;
}

// 100,000 bare line feeds and 100,000 CR LF pairs in the middle of the plate.
std::string blankLinesInside(Layout layout) {
    const std::string plate = boggyPlate(layout);
    std::string::size_type middle = 0;
    for (int line = 0; line < 7; ++line) middle = plate.find('\n', middle) + 1;
    std::string blank(100000, '\n');
    for (int k = 0; k < 100000; ++k) blank += "\r\n";
    return plate.substr(0, middle) + blank + plate.substr(middle);
}

// Texts that are not decimal numbers, each in the first reading of one sample.
const std::vector<std::string>& notNumbers() {
    static const std::vector<std::string> texts = {"nan", "-nan", "NaN", "inf", "-inf", "infinity", "0x1A", "-0", "0X1p3"};
    return texts;
}

Table withFirstReadings(const std::vector<std::string>& texts) {
    Table table = boggy();
    for (std::size_t s = 0; s < texts.size(); ++s) table[1][s + 1] = texts[s];
    return table;
}

std::string readingsThatAreNotNumbers(Layout layout) { return render(withFirstReadings(notNumbers()), layout); }

std::string zeroReadings(Layout layout) {
    return render(withFirstReadings(std::vector<std::string>(notNumbers().size(), "0")), layout);
}

// Sample 12 (boggy_F6_2) at cycle 20 gets a reading beyond the range of double.
std::string withReadingAtCycle20(const std::string& text, Layout layout) {
    Table table = boggy();
    table[20][12] = text;
    return render(table, layout);
}

std::string overflowingReading(Layout layout) { return withReadingAtCycle20("1e999", layout); }
std::string farOverflowingReading(Layout layout) { return withReadingAtCycle20("1e99999999999999999999", layout); }

std::string withFirstCycles(const std::string& first, const std::string& second, Layout layout) {
    Table table = boggy();
    table[1][0] = first;
    table[2][0] = second;
    return render(table, layout);
}

std::string cyclesNanThenHex(Layout layout) { return withFirstCycles("nan", "0x1A", layout); }
std::string cyclesMinusZeroThenZero(Layout layout) { return withFirstCycles("-0", "0", layout); }

const std::string kNonUtf8Name = "boggy_\xff\xfe_1";

std::string nonUtf8Name(Layout layout) {
    Table table = boggy();
    table[0][3] = kNonUtf8Name;
    return render(table, layout);
}

// A header whose only cell after "Cycle" is empty, and data lines of two cells.
std::string headerWithoutSamples(Layout) { return "Cycle\t\n1\t0.2\n2\t0.3\n3\t0.4\n"; }
std::string oneColumn(Layout) { return "Cycle\n1\n2\n3\n"; }
std::string headerOnly(Layout) { return "Cycle\tA_B_1\tA_B_2\n"; }

// 12 samples over 12 cycles without a single reading: 12 x 12 = 144 empty
// cells. The table is square, so they carry the same row and column numbers
// in both layouts.
std::string allReadingsEmpty(Layout layout) {
    Table table(13, std::vector<std::string>(13));
    table[0][0] = "Cycle";
    for (int k = 1; k <= 12; ++k) {
        table[0][k] = "Empty_S_" + std::to_string(k);
        table[k][0] = std::to_string(k);
    }
    return render(table, layout);
}

std::string emptySecondSample(Layout layout) {
    Table table = boggy();
    for (std::size_t cycle = 1; cycle <= kBoggyCycles; ++cycle) table[cycle][2] = "";
    return render(table, layout);
}

// Cycle numbers 40, 39, ..., 1 over the same readings.
std::string decreasingCycles(Layout layout) {
    Table table = boggy();
    for (std::size_t cycle = 1; cycle <= kBoggyCycles; ++cycle) table[cycle][0] = std::to_string(kBoggyCycles + 1 - cycle);
    return render(table, layout);
}

// Cycle 10 is labelled 9 again.
std::string repeatedCycle(Layout layout) {
    Table table = boggy();
    table[10][0] = table[9][0];
    return render(table, layout);
}

// ---------------------------------------------------------------------------
// The table of cases

using Builder = std::string (*)(Layout);

const std::vector<Layout> kBothLayouts = {Layout::byColumn, Layout::byRow};

// One hostile input, run through the program in each of its layouts (input
// and output in the same direction).
struct HostileCase {
    std::string name;
    std::vector<Layout> layouts = kBothLayouts;
    Builder input = nullptr;
    std::vector<std::string> settings;  // command-line values 5 to 9
    int exitStatus = -1;
    std::vector<std::string> resultLines;   // whole lines of the result file
    std::vector<std::string> resultCells;   // whole cells of the result file
    std::vector<std::string> stderrLines;   // whole lines on standard error
    bool closingOnly = false;               // the result file is exactly `wholeResult`
    std::string wholeResult;
    Builder reference = nullptr;            // gives a byte-identical result file...
    std::vector<std::string> referenceSettings;  // ...with these values 5 to 9

    HostileCase(std::string caseName, Builder build, int status) : name(std::move(caseName)), input(build), exitStatus(status) {}
    HostileCase& only(Layout layout) { layouts = {layout}; return *this; }
    HostileCase& with(std::vector<std::string> values) { settings = std::move(values); return *this; }
    HostileCase& lines(std::vector<std::string> texts) { resultLines = std::move(texts); return *this; }
    HostileCase& cells(std::vector<std::string> texts) { resultCells = std::move(texts); return *this; }
    HostileCase& stderrShows(std::vector<std::string> texts) { stderrLines = std::move(texts); return *this; }
    HostileCase& sameResultAs(Builder build, std::vector<std::string> values = {}) {
        reference = build;
        referenceSettings = std::move(values);
        return *this;
    }
    // The result file holds the closing text alone, with these numbered lines.
    HostileCase& closingWith(const std::vector<std::string>& warnings, const std::vector<std::string>& errors) {
        closingOnly = true;
        wholeResult = "\n";
        if (warnings.empty() && errors.empty()) {
            wholeResult += kSuccessLine;
            return *this;
        }
        wholeResult += kProblemLine + "\n";
        for (std::size_t k = 0; k < warnings.size(); ++k) wholeResult += "Warning#" + std::to_string(k + 1) + ": " + warnings[k] + "\n";
        for (std::size_t k = 0; k < errors.size(); ++k) wholeResult += "Error#" + std::to_string(k + 1) + ": " + errors[k] + "\n";
        return *this;
    }
};

// The settings of a run with the defaults in values 5 to 8 and this first data index.
std::vector<std::string> firstDataIndex(const std::string& value) { return {"0.05", "1.5", "0.5", "8", value}; }
std::vector<std::string> maxPhaseSize(const std::string& value) { return {"0.05", "1.5", "0.5", value}; }

std::string boggyName(std::size_t sample) { return boggy()[0][sample]; }

// "Error#<k>: Sample#<k>:<name>, <what>" for the first and the last boggy sample.
std::vector<std::string> firstAndLastSample(const std::string& what) {
    return {"Error#1: Sample#1:" + boggyName(1) + ", " + what,
            "Error#12: Sample#12:" + boggyName(kBoggySamples) + ", " + what};
}

const std::vector<HostileCase>& hostileCases() {
    static const std::vector<HostileCase> cases = [] {
        std::vector<HostileCase> all;

        // Files without a table.
        all.push_back(HostileCase("emptyFile", emptyFile, 15)
                          .closingWith({}, {"No data found in input file!"})
                          .stderrShows({"Error found! No data found in input file!"}));
        // A header line that begins with a tab has no header cell; so does a
        // blank first line (carriage returns before line feeds vanish, lone
        // ones are ordinary characters of a header without a tab).
        for (auto [name, build] : std::vector<std::pair<const char*, Builder>>{
                 {"onlyTabs", onlyTabs},
                 {"onlyLineFeeds", onlyLineFeeds},
                 {"onlyCarriageReturns", onlyCarriageReturns},
                 {"onlyCarriageReturnLineFeeds", onlyCarriageReturnLineFeeds},
                 {"nulAsFirstByte", nulFirstByte}}) {
            all.push_back(HostileCase(name, build, 8)
                              .closingWith({}, {"No data found in input file!!"})
                              .stderrShows({"Error found! No data found in input file!"}));
        }

        // The text ends at the first NUL.
        all.push_back(HostileCase("nulAfterTable", nulAfterTable, 0).lines({kSuccessLine}).sameResultAs(boggyPlate));
        // Cut short, the last line leaves by column the last cycle without
        // six readings, by row the last sample with six readings only.
        all.push_back(HostileCase("nulInLastLine", nulInLastLine, 0)
                          .only(Layout::byColumn)
                          .lines({"Warning#1: Row#41,Col#8, Data might missing!"})
                          .sameResultAs(lastLineCutAtTheNul));
        all.push_back(HostileCase("nulInLastLine", nulInLastLine, 7)
                          .only(Layout::byRow)
                          .lines({"Warning#1: Row#13,Col#8, Data might missing!",
                                  "Error#1: Sample#12:boggy_F6_2, Logistic regression failed!"})
                          .sameResultAs(lastLineCutAtTheNul));

        // What this seed's bytes give. By column: the first two lines that
        // hold a reading of sample 1 have no leading number in their cycle
        // cells, so both cycles read as 0. By row: 122 samples with names of
        // random bytes and too few readings each for a fit.
        all.push_back(HostileCase("binaryGarbage", binaryGarbage, 16)
                          .only(Layout::byColumn)
                          .lines({"Error#1: Equal Cycle number found!"})
                          .stderrShows({"Error found! Equal Cycle number found!"}));
        all.push_back(HostileCase("binaryGarbage", binaryGarbage, 7)
                          .only(Layout::byRow)
                          .lines({"TotalSampleNumber:\t122"})
                          .stderrShows({"Error found! Not enough data for Logistic curve fitting!",
                                        "Error found! Logistic curve fitting failed!"}));
        // The same readings in both layouts give the same outcomes; this seed
        // leaves the last sample without an exponential phase.
        all.push_back(HostileCase("garbageReadings", garbageReadings, 3)
                          .lines({"TotalSampleNumber:\t12",
                                  "Error#1: Sample#1:Junk_S_1, Exponential phase fit failed!"})
                          .stderrShows({"Error found! No Exponential phase found!"}));

        all.push_back(HostileCase("tenThousandCharacterName", longSampleName, 0)
                          .lines({kSuccessLine})
                          .cells({longName(), longName().substr(0, longName().size() - 2)}));

        all.push_back(HostileCase("hundredThousandSamples", hundredThousandSamples, 7)
                          .lines({"TotalSampleNumber:\t100000",
                                  "Error#1: Sample#1:Wide_S_1, Logistic regression failed!",
                                  "Error#100000: Sample#100000:Wide_S_100000, Logistic regression failed!"})
                          .cells({"Wide_S_100000", "Wide_S", "Wide"})
                          .stderrShows({"Error found! Logistic curve fitting failed!"}));

        all.push_back(HostileCase("twoHundredThousandBlankLines", blankLinesInside, 0)
                          .lines({kSuccessLine})
                          .sameResultAs(boggyPlate));

        // nan, inf, infinity and hexadecimal forms read as 0.0, -0 as zero.
        all.push_back(HostileCase("readingsThatAreNotNumbers", readingsThatAreNotNumbers, 0).sameResultAs(zeroReadings));
        // A reading beyond the range of double is an infinity, however long
        // its exponent: the logistic fit is left with an infinite amplitude
        // and the sample without an exponential phase.
        all.push_back(HostileCase("overflowingReading", overflowingReading, 3)
                          .lines({"Error#1: Sample#12:boggy_F6_2, Exponential phase fit failed!"})
                          .cells({"inf"})
                          .stderrShows({"Error found! No Exponential phase found!"})
                          .sameResultAs(farOverflowingReading));
        // Cycle cells: "nan" and "0x1A" both read as 0, and -0 equals 0.
        for (auto [name, build] : std::vector<std::pair<const char*, Builder>>{
                 {"cyclesNanThenHex", cyclesNanThenHex}, {"cyclesMinusZeroThenZero", cyclesMinusZeroThenZero}}) {
            all.push_back(HostileCase(name, build, 16)
                              .closingWith({}, {"Equal Cycle number found!"})
                              .stderrShows({"Error found! Equal Cycle number found!"}));
        }

        all.push_back(HostileCase("nonUtf8Name", nonUtf8Name, 0)
                          .lines({kSuccessLine})
                          .cells({kNonUtf8Name, "boggy_\xff\xfe"}));

        // Headers that name no sample.
        all.push_back(HostileCase("headerWithoutSamples", headerWithoutSamples, 9)
                          .only(Layout::byColumn)
                          .closingWith({"Row#1,Col#2, Data might missing!", "Row#2, Too much Data found!",
                                        "Row#3, Too much Data found!", "Row#4, Too much Data found!"},
                                       {}));
        // By row each data line is a sample, and every one of them is left
        // with its name only.
        all.push_back(HostileCase("headerWithoutSamples", headerWithoutSamples, 8)
                          .only(Layout::byRow)
                          .closingWith({"Row#1,Col#2, Data might missing!", "Row#2, Too much Data found!",
                                        "Row#3, Too much Data found!", "Row#4, Too much Data found!"},
                                       {"No Data found in input file!"})
                          .stderrShows({"Error found! No data found in input file!"}));
        all.push_back(HostileCase("oneColumn", oneColumn, 8)
                          .closingWith({}, {"No data found in input file!!"})
                          .stderrShows({"Error found! No data found in input file!"}));
        all.push_back(HostileCase("headerOnly", headerOnly, 8)
                          .only(Layout::byColumn)
                          .closingWith({}, {"Error found! No Data found in input file!"})
                          .stderrShows({"Error found! No Data found in input file!"}));
        // By row a lone header has no sample line: the run ends with the no-data
        // status and says so, rather than reporting success.
        all.push_back(HostileCase("headerOnly", headerOnly, 8)
                          .only(Layout::byRow)
                          .closingWith({}, {"No Data found in input file!"})
                          .stderrShows({"Error found! No data found in input file!"}));

        all.push_back(HostileCase("allReadingsEmpty", allReadingsEmpty, 7)
                          .lines({"Warning#1: Row#2,Col#2, Data might missing!",
                                  "Warning#144: Row#13,Col#13, Data might missing!",
                                  "Error#1: Sample#1:Empty_S_1, Logistic regression failed!",
                                  "Error#12: Sample#12:Empty_S_12, Logistic regression failed!",
                                  "TotalSampleNumber:\t12"})
                          .stderrShows({"Error found! Logistic curve fitting failed!"}));
        all.push_back(HostileCase("emptySecondSample", emptySecondSample, 0)
                          .only(Layout::byColumn)
                          .lines({"Warning#1: Row#2,Col#3, Data might missing!",
                                  "Warning#40: Row#41,Col#3, Data might missing!",
                                  "Error#1: Sample#2:boggy_F1_2, Logistic regression failed!"}));
        all.push_back(HostileCase("emptySecondSample", emptySecondSample, 0)
                          .only(Layout::byRow)
                          .lines({"Warning#1: Row#3,Col#2, Data might missing!",
                                  "Warning#40: Row#3,Col#41, Data might missing!",
                                  "Error#1: Sample#2:boggy_F1_2, Logistic regression failed!"}));

        // Cycle numbers that fall: the run goes through every sample.
        std::vector<std::string> decreasing = firstAndLastSample("Exponential phase fit failed!");
        decreasing.push_back("TotalSampleNumber:\t12");
        all.push_back(HostileCase("decreasingCycles", decreasingCycles, 3)
                          .lines(decreasing)
                          .stderrShows({"Error found! No Exponential phase found!"}));
        all.push_back(HostileCase("repeatedCycle", repeatedCycle, 16)
                          .closingWith({}, {"Equal Cycle number found!"})
                          .stderrShows({"Error found! Equal Cycle number found!"}));

        // A phase size below 4 leaves no window to fit; "inf" is no number and
        // reads as 0.
        for (const char* size : {"-5", "-1e300", "inf"}) {
            all.push_back(HostileCase(std::string("maxPhaseSize_") + size, boggyPlate, 2)
                              .with(maxPhaseSize(size))
                              .lines(firstAndLastSample("No Exponential window found!"))
                              .stderrShows({"Error found! No Exponential window found!"}));
        }
        // The window scan never takes more than 16 readings, whatever the
        // setting: the phases of samples 9 to 12 (9 and 10 readings) are cut
        // to 8 by default but scanned whole from 16 up. On samples 1 to 8,
        // whose phases are at most 8 readings long, such a setting changes
        // nothing against the default.
        for (const char* size : {"1e9", "1e300", "1e999"}) {
            all.push_back(HostileCase(std::string("maxPhaseSize_") + size, boggyPlate, 0)
                              .with(maxPhaseSize(size))
                              .lines({kSuccessLine})
                              .sameResultAs(boggyPlate, maxPhaseSize("16")));
            all.push_back(HostileCase(std::string("maxPhaseSize_") + size + "_shortPhases", shortPhasePlate, 0)
                              .only(Layout::byColumn)
                              .with(maxPhaseSize(size))
                              .lines({kSuccessLine, "PointsForRegression:\t6\t5\t7\t7\t7\t7\t8\t8"})
                              .sameResultAs(shortPhasePlate));
            all.push_back(HostileCase(std::string("maxPhaseSize_") + size + "_shortPhases", shortPhasePlate, 0)
                              .only(Layout::byRow)
                              .with(maxPhaseSize(size))
                              .lines({kSuccessLine})
                              .sameResultAs(shortPhasePlate));
        }

        // A first data index below 1 stops the run before the first sample
        // (0.9 truncates to 0).
        for (const char* index : {"0", "-1", "0.9", "-1e300"}) {
            all.push_back(HostileCase(std::string("firstDataIndex_") + index, boggyPlate, 17)
                              .with(firstDataIndex(index))
                              .closingWith({}, {"First data index out of range!"})
                              .stderrShows({"Error found! First data index out of range!"}));
        }
        // One beyond the last data line and further: no sample has a point.
        for (const char* index : {"41", "1000", "1e300"}) {
            all.push_back(HostileCase(std::string("firstDataIndex_") + index, boggyPlate, 7)
                              .with(firstDataIndex(index))
                              .lines(firstAndLastSample("Logistic regression failed!"))
                              .stderrShows({"Error found! Not enough data for Logistic curve fitting!",
                                            "Error found! Logistic curve fitting failed!"}));
        }
        return all;
    }();
    return cases;
}

struct HostileRun {
    const HostileCase* hostile;
    Layout layout;
};

void PrintTo(const HostileRun& run, std::ostream* os) {
    *os << run.hostile->name << (run.layout == Layout::byRow ? " by row" : " by column");
}

std::vector<HostileRun> hostileRuns() {
    std::vector<HostileRun> runs;
    for (const HostileCase& hostile : hostileCases()) {
        for (Layout layout : hostile.layouts) runs.push_back({&hostile, layout});
    }
    return runs;
}

std::string runName(const testing::TestParamInfo<HostileRun>& info) {
    std::string name = info.param.hostile->name + (info.param.layout == Layout::byRow ? "_byRow" : "_byColumn");
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

std::vector<std::string> commandLine(const std::string& input, const std::string& output, Layout layout,
                                     const std::vector<std::string>& settings) {
    const std::string direction = layout == Layout::byRow ? "1" : "0";
    std::vector<std::string> values = {input, direction, output, direction};
    values.insert(values.end(), settings.begin(), settings.end());
    return values;
}

class hostileInput : public testing::TestWithParam<HostileRun> {};

TEST_P(hostileInput, endsWithDocumentedStatusAndResult) {
    const HostileCase& hostile = *GetParam().hostile;
    const Layout layout = GetParam().layout;
    Scratch scratch;
    writeFile(scratch.work() / "plate.tsv", hostile.input(layout));

    const ProcessRun run = scratch.zentrimo(commandLine("plate.tsv", "result.tsv", layout, hostile.settings));
    ASSERT_NO_FATAL_FAILURE(expectEndedNormally(run));
    EXPECT_EQ(run.exitStatus, hostile.exitStatus) << "stderr: " << shorten(run.err);

    // Nothing but the plate and the result: no temporary file stays behind.
    EXPECT_EQ(listing(scratch.work()), (std::vector<std::string>{"plate.tsv", "result.tsv"}));
    const std::string result = readFile(scratch.work() / "result.tsv");
    EXPECT_EQ(closingTextProblem(result), "");
    if (hostile.closingOnly) {
        EXPECT_EQ(result, hostile.wholeResult);
    }
    for (const std::string& line : hostile.resultLines) EXPECT_TRUE(containsLine(result, line)) << "missing line: " << shorten(line);
    for (const std::string& cell : hostile.resultCells) EXPECT_TRUE(containsCell(result, cell)) << "missing cell: " << shorten(cell);
    for (const std::string& line : hostile.stderrLines) EXPECT_TRUE(containsLine(run.err, line)) << "missing on stderr: " << line;

    if (hostile.reference != nullptr) {
        writeFile(scratch.work() / "reference.tsv", hostile.reference(layout));
        const ProcessRun referenceRun =
            scratch.zentrimo(commandLine("reference.tsv", "reference-result.tsv", layout, hostile.referenceSettings));
        ASSERT_NO_FATAL_FAILURE(expectEndedNormally(referenceRun));
        EXPECT_EQ(referenceRun.exitStatus, run.exitStatus);
        const std::string expected = readFile(scratch.work() / "reference-result.tsv");
        EXPECT_TRUE(result == expected) << "the result differs from that of the reference input\n  result ends:    "
                                        << shorten(result.substr(result.size() - std::min<std::size_t>(result.size(), 300)))
                                        << "\n  reference ends: "
                                        << shorten(expected.substr(expected.size() - std::min<std::size_t>(expected.size(), 300)));
    }
}

INSTANTIATE_TEST_SUITE_P(cases, hostileInput, testing::ValuesIn(hostileRuns()), runName);

// ---------------------------------------------------------------------------
// Output safety

// An output path the program cannot write to, beside an earlier result.
struct UnwritableOutput {
    const char* name;
    void (*prepare)(const fs::path& work);
    const char* output;
};

const std::string kEarlierResult = "SampleNames:\tearlier\n\nAnalysis completed without warnings or errors.";

void earlierResultFile(const fs::path& work) { writeFile(work / "result.tsv", kEarlierResult); }

void earlierResultInsideDirectory(const fs::path& work) {
    fs::create_directory(work / "result.tsv");
    writeFile(work / "result.tsv" / "result.tsv", kEarlierResult);
}

void PrintTo(const UnwritableOutput& output, std::ostream* os) { *os << output.name; }

class hostileInputOutput : public testing::TestWithParam<UnwritableOutput> {};

TEST_P(hostileInputOutput, unwritableOutputLeavesEverythingAsItWas) {
    Scratch scratch;
    writeFile(scratch.work() / "plate.tsv", boggyPlate(Layout::byColumn));
    GetParam().prepare(scratch.work());
    const std::map<std::string, std::string> before = snapshot(scratch.work());

    const ProcessRun run = scratch.zentrimo({"plate.tsv", "0", GetParam().output, "0"});
    ASSERT_NO_FATAL_FAILURE(expectEndedNormally(run));
    EXPECT_EQ(run.exitStatus, 13);
    EXPECT_TRUE(containsLine(run.err, "Error found! Open output file failed!")) << shorten(run.err);
    // Byte for byte the same files, and no temporary one beside them.
    EXPECT_TRUE(snapshot(scratch.work()) == before);
}

INSTANTIATE_TEST_SUITE_P(
    cases, hostileInputOutput,
    testing::Values(UnwritableOutput{"targetIsDirectory", earlierResultInsideDirectory, "result.tsv"},
                    UnwritableOutput{"insideMissingDirectory", earlierResultFile, "missing/result.tsv"},
                    UnwritableOutput{"belowRegularFile", earlierResultFile, "result.tsv/result.tsv"}),
    [](const testing::TestParamInfo<UnwritableOutput>& info) { return std::string(info.param.name); });

// A run over an earlier, longer result replaces it whole and leaves no
// temporary file, also when the run itself ends with an error status.
TEST(hostileInput, replacedResultLeavesNoTemporaryFile) {
    Scratch scratch;
    writeFile(scratch.work() / "plate.tsv", boggyPlate(Layout::byColumn));
    writeFile(scratch.work() / "result.tsv", "SampleNames:" + std::string(1 << 20, 'x'));

    const ProcessRun run = scratch.zentrimo({"plate.tsv", "0", "result.tsv", "0", "0.05", "1.5", "0.5", "8", "0"});
    ASSERT_NO_FATAL_FAILURE(expectEndedNormally(run));
    EXPECT_EQ(run.exitStatus, 17);
    EXPECT_EQ(readFile(scratch.work() / "result.tsv"),
              "\n" + kProblemLine + "\nError#1: First data index out of range!\n");
    EXPECT_EQ(listing(scratch.work()), (std::vector<std::string>{"plate.tsv", "result.tsv"}));
}

// 100,000 samples with 100,000 different names: each name is its own
// replicate group and gene. Merging must not search every earlier group for
// each new one (that took half a minute); a name index keeps it near a second.
TEST(hostileInput, hundredThousandDistinctSampleNames) {
    Scratch scratch;
    std::string text = "Cycle";
    for (int s = 1; s <= kWideSamples; ++s) text += "\tD" + std::to_string(s) + "_S_1";
    text += "\n1";
    for (int s = 1; s <= kWideSamples; ++s) text += "\t0.21";
    text += "\n2";
    for (int s = 1; s <= kWideSamples; ++s) text += "\t0.24";
    text += '\n';
    writeFile(scratch.work() / "plate.tsv", text);

    const ProcessRun run = scratch.zentrimo({"plate.tsv", "0", "result.tsv", "0"});
    ASSERT_NO_FATAL_FAILURE(expectEndedNormally(run));
    EXPECT_EQ(run.exitStatus, 7);
    const std::string result = readFile(scratch.work() / "result.tsv");
    EXPECT_TRUE(containsLine(result, "Error#100000: Sample#100000:D100000_S_1, Logistic regression failed!"));
    EXPECT_TRUE(containsCell(result, "D100000_S"));
}

}  // namespace
