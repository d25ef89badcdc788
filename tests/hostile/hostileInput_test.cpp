// Whole runs of the zentrimo program on input that a plate reader would never
// write: empty, binary, enormous or numerically absurd files, and settings at
// the far ends of their range. Every run must end by itself with one of the
// documented exit statuses, leave a result file that closes with the run's
// message text, and leave nothing else behind in the output directory. The
// inputs are built in hostilePlates.h; the runs whose result cannot be
// written are in hostileOutput_test.cpp.
#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/tables.h"

#include "hostilePlates.h"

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

using namespace hostile;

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
    std::vector<std::string> resultLines;  // whole lines of the result file
    std::vector<std::string> resultCells;  // whole cells of the result file
    std::vector<std::string> stderrLines;  // whole lines on standard error
    bool closingOnly = false;              // the result file is exactly `wholeResult`
    std::string wholeResult;
    Builder reference = nullptr;                 // gives a byte-identical result file...
    std::vector<std::string> referenceSettings;  // ...with these values 5 to 9

    // clang-format off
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
// clang-format on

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
        for (auto [name, build] :
             std::vector<std::pair<const char*, Builder>>{{"onlyTabs", onlyTabs},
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
        all.push_back(
            HostileCase("garbageReadings", garbageReadings, 3)
                .lines({"TotalSampleNumber:\t12", "Error#1: Sample#1:Junk_S_1, Exponential phase fit failed!"})
                .stderrShows({"Error found! No Exponential phase found!"}));

        all.push_back(HostileCase("tenThousandCharacterName", longSampleName, 0)
                          .lines({kSuccessLine})
                          .cells({longName(), longName().substr(0, longName().size() - 2)}));

        all.push_back(
            HostileCase("hundredThousandSamples", hundredThousandSamples, 7)
                .lines({"TotalSampleNumber:\t100000", "Error#1: Sample#1:Wide_S_1, Logistic regression failed!",
                        "Error#100000: Sample#100000:Wide_S_100000, Logistic regression failed!"})
                .cells({"Wide_S_100000", "Wide_S", "Wide"})
                .stderrShows({"Error found! Logistic curve fitting failed!"}));

        all.push_back(HostileCase("twoHundredThousandBlankLines", blankLinesInside, 0)
                          .lines({kSuccessLine})
                          .sameResultAs(boggyPlate));

        // nan, inf, infinity and hexadecimal forms read as 0.0, -0 as zero.
        all.push_back(
            HostileCase("readingsThatAreNotNumbers", readingsThatAreNotNumbers, 0).sameResultAs(zeroReadings));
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

        all.push_back(
            HostileCase("nonUtf8Name", nonUtf8Name, 0).lines({kSuccessLine}).cells({kNonUtf8Name, "boggy_\xff\xfe"}));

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

        all.push_back(
            HostileCase("allReadingsEmpty", allReadingsEmpty, 7)
                .lines({"Warning#1: Row#2,Col#2, Data might missing!",
                        "Warning#144: Row#13,Col#13, Data might missing!",
                        "Error#1: Sample#1:Empty_S_1, Logistic regression failed!",
                        "Error#12: Sample#12:Empty_S_12, Logistic regression failed!", "TotalSampleNumber:\t12"})
                .stderrShows({"Error found! Logistic curve fitting failed!"}));
        all.push_back(
            HostileCase("emptySecondSample", emptySecondSample, 0)
                .only(Layout::byColumn)
                .lines({"Warning#1: Row#2,Col#3, Data might missing!", "Warning#40: Row#41,Col#3, Data might missing!",
                        "Error#1: Sample#2:boggy_F1_2, Logistic regression failed!"}));
        all.push_back(
            HostileCase("emptySecondSample", emptySecondSample, 0)
                .only(Layout::byRow)
                .lines({"Warning#1: Row#3,Col#2, Data might missing!", "Warning#40: Row#3,Col#41, Data might missing!",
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
    // clang-format off
    for (const std::string& line : hostile.resultLines) EXPECT_TRUE(containsLine(result, line)) << "missing line: " << shorten(line);
    for (const std::string& cell : hostile.resultCells) EXPECT_TRUE(containsCell(result, cell)) << "missing cell: " << shorten(cell);
    for (const std::string& line : hostile.stderrLines) EXPECT_TRUE(containsLine(run.err, line)) << "missing on stderr: " << line;
    // clang-format on

    if (hostile.reference != nullptr) {
        writeFile(scratch.work() / "reference.tsv", hostile.reference(layout));
        const ProcessRun referenceRun =
            scratch.zentrimo(commandLine("reference.tsv", "reference-result.tsv", layout, hostile.referenceSettings));
        ASSERT_NO_FATAL_FAILURE(expectEndedNormally(referenceRun));
        EXPECT_EQ(referenceRun.exitStatus, run.exitStatus);
        const std::string expected = readFile(scratch.work() / "reference-result.tsv");
        EXPECT_TRUE(result == expected)
            << "the result differs from that of the reference input\n  result ends:    "
            << shorten(result.substr(result.size() - std::min<std::size_t>(result.size(), 300)))
            << "\n  reference ends: "
            << shorten(expected.substr(expected.size() - std::min<std::size_t>(expected.size(), 300)));
    }
}

INSTANTIATE_TEST_SUITE_P(cases, hostileInput, testing::ValuesIn(hostileRuns()), runName);

}  // namespace
