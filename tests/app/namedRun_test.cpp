// The built program run with named options: the same result files as the
// positional form on real plates, several inputs in one call, standard input
// and output, --quiet, the tidy and JSON files read back with Python's csv
// and json modules, the refused command lines, help and version.
#include "support/files.h"
#include "support/process.h"
#include "support/resultTable.h"
#include "support/scratch.h"
#include "support/tables.h"

#include "base/numberText.h"
#include "analysis/resultLayout.h"
#include "base/sampleNaming.h"
#include "app/namedOptions.h"
#include "output/resultCells.h"
#include "output/runOutcome.h"
#include "output/tidyResults.h"
#include "plate/plateTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using zentrimo::test::ProcessRun;
using zentrimo::test::RunOptions;
using zentrimo::test::Scratch;
using Values = std::vector<std::string>;

// The six plates with expected outputs, in this order; htPCR_60 is the only
// one whose run ends with a status other than 0 (10002, exit status 2).
const char* const kGoldenPlates[] = {"reps3", "boggy", "guescini1", "dil4reps94_40", "competimer_30", "htPCR_60"};

std::string platePath(const std::string& plate) {
    const std::string inData = plate + ".tsv";
    return zentrimo::test::readFile(zentrimo::test::dataPath(inData)).empty() ? "golden/" + inData : inData;
}
std::string plateText(const std::string& plate) { return zentrimo::test::readFile(zentrimo::test::dataPath(platePath(plate))); }
std::string golden(const std::string& plate, const std::string& suffix) {
    return zentrimo::test::readFile(zentrimo::test::dataPath("golden/" + plate + "." + suffix));
}

Values replaced(Values values, const std::map<std::string, std::string>& names) {
    for (std::string& value : values) {
        const auto found = names.find(value);
        if (found != names.end()) value = found->second;
    }
    return values;
}

// Lines of `text` that begin with "Error found!" and those that do not.
void splitErrorLines(const std::string& text, std::string& errors, std::string& others) {
    for (const std::string& line : zentrimo::test::splitLines(text)) {
        (line.rfind("Error found!", 0) == 0 ? errors : others) += line + "\n";
    }
}

// A line of the named form in the positional form's words: a failed
// sample's outcome and sentence stand where the positional form writes its
// "Error found! ..." line (a plate table has no negative controls).
std::string positionalWords(const std::string& line) {
    for (const zentrimo::OutcomeText& outcome : zentrimo::kOutcomeTexts) {
        if (line == zentrimo::failureLine(outcome.status, false)) return zentrimo::sampleFailureLine(outcome.status);
    }
    return line;
}

// The lines --verbose wrote about `file`, without their "zentrimo: FILE: "
// and "sample N: " beginnings and in the positional form's words; the
// summary line is left out.
std::string verboseLines(const std::string& err, const std::string& file, const std::string& summary) {
    const std::string prefix = "zentrimo: " + file + ": ";
    std::string lines;
    for (const std::string& line : zentrimo::test::splitLines(err)) {
        if (line == summary) continue;
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        std::string rest = line.substr(std::min(prefix.size(), line.size()));
        if (rest.rfind("sample ", 0) == 0) rest = positionalWords(rest.substr(rest.find(": ") + 2));
        lines += rest + "\n";
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Named options give the positional form's result file, byte for byte.

struct SameResultCase {
    std::string name;
    std::string plate;
    bool samplesByRow;  // the plate is turned so that each line holds one sample
    Values positional;  // IN and OUT stand for the plate and the result file
    Values named;
    int exitStatus;       // of the positional run: its last sample's
    int namedExitStatus;  // 0 when every sample was analysed, 2 when some failed
    std::string summary;  // the named run's summary line
};

class cliNamedVsPositional : public testing::TestWithParam<SameResultCase> {};

const std::string kHtPcrSummary =
        "zentrimo: plate.tsv: 60 samples: 26 analysed, 34 failed (31 no exponential window, 3 no exponential phase); "
        "completed with failed samples -> named.tsv";

TEST_P(cliNamedVsPositional, sameResultFileConsoleAndExitStatus) {
    const SameResultCase& c = GetParam();
    Scratch scratch;
    std::string plate = plateText(c.plate);
    ASSERT_FALSE(plate.empty()) << c.plate;
    if (c.samplesByRow) plate = zentrimo::test::joinTable(zentrimo::test::transpose(zentrimo::test::splitTable(plate)));
    zentrimo::test::writeFile(scratch.file("plate.tsv"), plate);

    const ProcessRun positional =
        scratch.zentrimo(replaced(c.positional, {{"IN", "plate.tsv"}, {"OUT", "positional.tsv"}}));
    const ProcessRun named = scratch.zentrimo(replaced(c.named, {{"IN", "plate.tsv"}, {"OUT", "named.tsv"}}));

    EXPECT_EQ(positional.exitStatus, c.exitStatus);
    EXPECT_EQ(named.exitStatus, c.namedExitStatus);
    const std::string expected = zentrimo::test::readFile(scratch.file("positional.tsv"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(zentrimo::test::firstDifference(zentrimo::test::readFile(scratch.file("named.tsv")), expected), "");
    // By default only the summary line; the analyzer's lines only with
    // --verbose, each named by file and sample, and then the same lines in
    // the same order as the positional run writes them to its two streams.
    EXPECT_EQ(named.out, "");
    EXPECT_EQ(named.err, c.summary + "\n");
    Values verbose =
            replaced(c.named, {{"IN", "plate.tsv"}, {"OUT", "verbose.tsv"}, {"--output=named.tsv", "--output=verbose.tsv"}});
    verbose.insert(verbose.begin(), "--verbose");
    const ProcessRun loud = scratch.zentrimo(verbose);
    EXPECT_EQ(loud.exitStatus, c.namedExitStatus);
    EXPECT_EQ(loud.out, "");
    std::string errors, others;
    std::string loudSummary = c.summary;
    loudSummary.replace(loudSummary.rfind("named.tsv"), 9, "verbose.tsv");
    EXPECT_EQ(loud.err.substr(loud.err.rfind('\n', loud.err.size() - 2) + 1), loudSummary + "\n");
    splitErrorLines(verboseLines(loud.err, "plate.tsv", loudSummary), errors, others);
    EXPECT_EQ(zentrimo::test::firstDifference(others, positional.out), "");
    EXPECT_EQ(zentrimo::test::firstDifference(errors, positional.err), "");
}

INSTANTIATE_TEST_SUITE_P(
    cli, cliNamedVsPositional,
    testing::Values(
        SameResultCase{"defaults", "reps3", false, {"IN", "0", "OUT", "0"}, {"-o", "OUT", "IN"}, 0, 0,
                       "zentrimo: plate.tsv: 21 samples: 21 analysed; completed -> named.tsv"},
        SameResultCase{"outputByRow", "htPCR_60", false, {"IN", "0", "OUT", "1"},
                       {"--output-by-row", "-o", "OUT", "IN"}, 2, 2, kHtPcrSummary},
        SameResultCase{"inputByRow", "guescini1", true, {"IN", "1", "OUT", "0"}, {"--input-by-row", "-o", "OUT", "IN"},
                       0, 0, "zentrimo: plate.tsv: 84 samples: 84 analysed; completed -> named.tsv"},
        SameResultCase{"bothByRowAndEqualsSigns", "competimer_30", true,
                       {"IN", "1", "OUT", "1", "0.05", "1.5", "0.5", "8", "1"},
                       {"--input-by-row", "--output-by-row", "--max-p=0.05", "--max-eff=1.5", "--min-eff=0.5",
                        "--max-phase-size=8", "--first-data-index=1", "--output=named.tsv", "IN"},
                       0, 2,
                       "zentrimo: plate.tsv: 30 samples: 17 analysed, 13 failed (1 no exponential window, 12 no "
                       "exponential phase); completed with failed samples -> named.tsv"},
        SameResultCase{"everyLimit", "boggy", false, {"IN", "0", "OUT", "1", "0.01", "1.2", "0.6", "6", "3"},
                       {"--max-p", "0.01", "--max-eff", "1.2", "--min-eff", "0.6", "--max-phase-size", "6",
                        "--first-data-index", "3", "--output-by-row", "-o", "OUT", "IN"},
                       0, 2,
                       "zentrimo: plate.tsv: 12 samples: 11 analysed, 1 failed (1 no exponential window); completed "
                       "with failed samples -> named.tsv"},
        SameResultCase{"negativeNumber", "reps3", false, {"IN", "0", "OUT", "0", "0.05", "1.5", "-0.5"},
                       {"--min-eff", "-0.5", "-o", "OUT", "IN"}, 0, 0,
                       "zentrimo: plate.tsv: 21 samples: 21 analysed; completed -> named.tsv"},
        // The sample loop gives the same results for every number of threads.
        SameResultCase{"twoJobs", "htPCR_60", false, {"IN", "0", "OUT", "0"}, {"-j", "2", "-o", "OUT", "IN"}, 2, 2,
                       kHtPcrSummary}),
    [](const testing::TestParamInfo<SameResultCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Several inputs in one call.

void copyGoldenPlates(const Scratch& scratch, Values& inputs) {
    for (const char* plate : kGoldenPlates) {
        const std::string input = std::string("plates/") + plate + ".tsv";
        zentrimo::test::copyData(platePath(plate), scratch.file(input));
        inputs.push_back(input);
    }
}

TEST(cliBatch, everyPlateGetsItsOwnResultInTheOutputDirectory) {
    for (const bool byRow : {false, true}) {
        SCOPED_TRACE(byRow ? "by row" : "by column");
        const std::string layout = byRow ? "byrow" : "bycolumn";
        Scratch scratch;
        std::filesystem::create_directory(scratch.file("out"));
        Values values = {"--verbose", "--output-dir", "out"};
        if (byRow) values.push_back("--output-by-row");
        copyGoldenPlates(scratch, values);
        const auto before = scratch.snapshot();

        const ProcessRun run = scratch.zentrimo(values);

        // Some plate has samples that failed.
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        // Not a terminal: no progress line. Each plate's lines name it; with
        // their beginnings taken off they are the positional form's lines (a
        // failed sample's in its outcome's words), and the plate's summary
        // line comes last.
        std::map<std::string, std::string> linesOf;
        for (const std::string& line : zentrimo::test::splitLines(run.err)) {
            const std::size_t end = line.find(".tsv: ");
            ASSERT_NE(end, std::string::npos) << line;
            linesOf[line.substr(0, end + 4)] += line + "\n";
        }
        auto expectedFiles = before;
        for (const char* plate : kGoldenPlates) {
            SCOPED_TRACE(plate);
            const std::string result = std::string("out/") + plate + ".results.tsv";
            EXPECT_EQ(zentrimo::test::firstDifference(zentrimo::test::readFile(scratch.file(result)), golden(plate, layout + ".tsv")), "");
            expectedFiles[result] = golden(plate, layout + ".tsv");
            const std::string file = std::string("plates/") + plate + ".tsv";
            const std::vector<std::string> lines = zentrimo::test::splitLines(linesOf["zentrimo: " + file]);
            ASSERT_FALSE(lines.empty());
            const std::string& summary = lines.back();
            EXPECT_EQ(summary.rfind("zentrimo: " + file + ": ", 0), 0u) << summary;
            EXPECT_NE(summary.find(" -> " + result), std::string::npos) << summary;
            std::string errors, others;
            splitErrorLines(verboseLines(linesOf["zentrimo: " + file], file, summary), errors, others);
            EXPECT_EQ(zentrimo::test::firstDifference(others, golden(plate, layout + ".stdout")), "");
            EXPECT_EQ(zentrimo::test::firstDifference(errors, golden(plate, layout + ".stderr")), "");
        }
        EXPECT_EQ(scratch.snapshot(), expectedFiles);
    }
}

TEST(cliBatch, withoutOutputDirectoryEachResultGoesNextToItsInput) {
    Scratch scratch;
    zentrimo::test::copyData(platePath("reps3"), scratch.file("a/reps3.tsv"));
    zentrimo::test::copyData(platePath("boggy"), scratch.file("b/c/boggy.plate.txt"));

    const ProcessRun run = scratch.zentrimo({"-q", "a/reps3.tsv", "b/c/boggy.plate.txt"});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");  // quiet, and both files ended with status 0
    const auto files = scratch.snapshot();
    EXPECT_EQ(files.size(), 7u);  // a, a/2 files, b, b/c, b/c/2 files
    EXPECT_EQ(zentrimo::test::firstDifference(zentrimo::test::readFile(scratch.file("a/reps3.results.tsv")), golden("reps3", "bycolumn.tsv")),
              "");
    EXPECT_EQ(zentrimo::test::firstDifference(zentrimo::test::readFile(scratch.file("b/c/boggy.plate.results.tsv")),
                                   golden("boggy", "bycolumn.tsv")),
              "");
}

TEST(cliBatch, exitStatusIsThatOfTheFirstFileThatFailed) {
    const struct {
        Values inputs;
        int exitStatus;
        std::string err;
    } cases[] = {
        // Quiet: only the line of the file that stopped. htPCR_60 completed
        // with failed samples (2), which comes after the empty file's 15.
        {{"empty.tsv", "htPCR_60.tsv", "reps3.tsv"},
         15,
         "zentrimo: empty.tsv: input file is empty (status -10005); nothing written\n"},
        {{"reps3.tsv", "htPCR_60.tsv", "empty.tsv"},
         2,
         "zentrimo: empty.tsv: input file is empty (status -10005); nothing written\n"},
        // A file that cannot be opened gets one line naming it and no result.
        {{"missing.tsv", "reps3.tsv"}, 14, "zentrimo: missing.tsv: cannot be opened\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inputs.front());
        Scratch scratch;
        std::filesystem::create_directory(scratch.file("out"));
        zentrimo::test::writeFile(scratch.file("empty.tsv"), "");
        zentrimo::test::copyData(platePath("htPCR_60"), scratch.file("htPCR_60.tsv"));
        zentrimo::test::copyData(platePath("reps3"), scratch.file("reps3.tsv"));
        Values values = {"--quiet", "--output-dir", "out"};
        values.insert(values.end(), c.inputs.begin(), c.inputs.end());

        const ProcessRun run = scratch.zentrimo(values);

        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(zentrimo::test::firstDifference(run.err, c.err), "");
        // Every input with samples got its result file; one that stopped
        // before its first sample got none.
        for (const std::string& input : c.inputs) {
            const std::string result = "out/" + zentrimo::outputFileName(input, zentrimo::ResultFormat::table);
            const bool stopped = input == "empty.tsv" || input == "missing.tsv";
            EXPECT_EQ(std::filesystem::exists(scratch.file(result)), !stopped) << result;
        }
        EXPECT_EQ(zentrimo::test::readFile(scratch.file("out/reps3.results.tsv")), golden("reps3", "bycolumn.tsv"));
    }
}

// ---------------------------------------------------------------------------
// Standard input and output.

TEST(cliStreams, resultToStandardOutputKeepsItAloneThere) {
    Scratch scratch;
    zentrimo::test::copyData(platePath("htPCR_60"), scratch.file("plate.tsv"));
    RunOptions fromPlate;
    fromPlate.input = zentrimo::test::Input::file;
    fromPlate.inputFile = scratch.file("plate.tsv");

    const ProcessRun run = scratch.zentrimo({"-o", "-", "-"}, fromPlate);
    const ProcessRun verbose = scratch.zentrimo({"--verbose", "-o", "-", "-"}, fromPlate);

    const std::string summary =
            "zentrimo: standard input: 60 samples: 26 analysed, 34 failed (31 no exponential window, 3 no exponential "
            "phase); completed with failed samples -> standard output";
    for (const ProcessRun* r : {&run, &verbose}) {
        EXPECT_EQ(r->exitStatus, 2);
        EXPECT_EQ(zentrimo::test::firstDifference(r->out, golden("htPCR_60", "bycolumn.tsv")), "");
    }
    EXPECT_EQ(run.err, summary + "\n");
    // Standard error with --verbose: the diagnostic lines and the error lines,
    // each in the order the positional run writes them to its two streams,
    // then the summary.
    ASSERT_GE(verbose.err.size(), summary.size() + 1);
    EXPECT_EQ(verbose.err.substr(verbose.err.size() - summary.size() - 1), summary + "\n");
    std::string errors, others;
    splitErrorLines(verboseLines(verbose.err, "standard input", summary), errors, others);
    EXPECT_EQ(zentrimo::test::firstDifference(others, golden("htPCR_60", "bycolumn.stdout")), "");
    EXPECT_EQ(zentrimo::test::firstDifference(errors, golden("htPCR_60", "bycolumn.stderr")), "");
    EXPECT_EQ(scratch.snapshot().size(), 1u);  // no file written
}

TEST(cliStreams, quietLeavesTheResultAloneOnStandardOutput) {
    const struct {
        const char* plate;
        Values values;
        bool fromStandardInput;
        std::string err;
    } cases[] = {
        // A run that read its whole plate says nothing, failed samples or not.
        {"htPCR_60", {"-q", "-o", "-", "-"}, true, ""},
        // Standard input without -o: the result goes to standard output.
        {"reps3", {"--quiet", "-"}, true, ""},
        {"reps3", {"-q", "-o", "-", "plate.tsv"}, false, ""},
        {"htPCR_60", {"-qo", "-", "plate.tsv"}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.plate) + " " + c.values.back());
        Scratch scratch;
        zentrimo::test::copyData(platePath(c.plate), scratch.file("plate.tsv"));
        RunOptions options;
        if (c.fromStandardInput) {
            options.input = zentrimo::test::Input::file;
            options.inputFile = scratch.file("plate.tsv");
        }
        const ProcessRun run = scratch.zentrimo(c.values, options);
        EXPECT_EQ(zentrimo::test::firstDifference(run.out, golden(c.plate, "bycolumn.tsv")), "");
        EXPECT_EQ(zentrimo::test::firstDifference(run.err, c.err), "");
        EXPECT_EQ(scratch.snapshot().size(), 1u);
    }
}

TEST(cliStreams, quietWithResultFilesSaysNothingOfFilesThatCompleted) {
    Scratch scratch;
    zentrimo::test::copyData(platePath("htPCR_60"), scratch.file("htPCR_60.tsv"));
    zentrimo::test::copyData(platePath("reps3"), scratch.file("reps3.tsv"));
    const ProcessRun run = scratch.zentrimo({"-q", "reps3.tsv", "htPCR_60.tsv"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(zentrimo::test::readFile(scratch.file("htPCR_60.results.tsv")), golden("htPCR_60", "bycolumn.tsv"));
}

TEST(cliStreams, machineFormatsOnStandardOutputEqualTheirFiles) {
    Scratch scratch;
    zentrimo::test::copyData(platePath("competimer_30"), scratch.file("plate.tsv"));
    RunOptions fromPlate;
    fromPlate.input = zentrimo::test::Input::file;
    fromPlate.inputFile = scratch.file("plate.tsv");

    const ProcessRun tidy = scratch.zentrimo({"--format", "tidy", "-q", "-"}, fromPlate);
    const ProcessRun json = scratch.zentrimo({"--format", "json", "-q", "-o", "-", "-"}, fromPlate);
    const ProcessRun files = scratch.zentrimo({"-q", "--format=tidy", "plate.tsv"});
    const ProcessRun jsonFile = scratch.zentrimo({"-q", "--format=json", "plate.tsv"});

    // Some samples of the plate fail: status 2, the results written all the same.
    EXPECT_EQ(tidy.exitStatus, 2);
    EXPECT_EQ(json.exitStatus, 2);
    EXPECT_EQ(files.exitStatus, 2);
    EXPECT_EQ(jsonFile.exitStatus, 2);
    EXPECT_EQ(zentrimo::test::firstDifference(tidy.out, zentrimo::test::readFile(scratch.file("plate.tidy.tsv"))), "");
    // The documents differ only in the input's name.
    std::string fromFile = zentrimo::test::readFile(scratch.file("plate.json"));
    const std::string named = "\"input\": \"plate.tsv\"";
    ASSERT_NE(fromFile.find(named), std::string::npos);
    fromFile.replace(fromFile.find(named), named.size(), "\"input\": \"-\"");
    EXPECT_EQ(zentrimo::test::firstDifference(json.out, fromFile), "");
}

TEST(cliStreams, aResultThatCannotReachStandardOutputIsAnOutputFailure) {
    Scratch scratch;
    zentrimo::test::copyData(platePath("reps3"), scratch.file("plate.tsv"));
    for (const char* format : {"table", "tidy", "json"}) {
        SCOPED_TRACE(format);
        RunOptions full;
        full.output = "/dev/full";  // every write fails with "no space left"
        const ProcessRun run = scratch.zentrimo({"-q", "--format", format, "-o", "-", "plate.tsv"}, full);
        EXPECT_EQ(run.exitStatus, 13);
        EXPECT_EQ(run.err, "zentrimo: plate.tsv: 21 samples: 21 analysed; output file cannot be written -> standard output\n");
    }
}

TEST(cliStreams, anUnwritableResultFileIsAnOutputFailure) {
    Scratch scratch;
    zentrimo::test::copyData(platePath("reps3"), scratch.file("plate.tsv"));
    // A directory stands where the result file would go.
    std::filesystem::create_directory(scratch.file("plate.tidy.tsv"));
    const auto before = scratch.snapshot();
    const ProcessRun run = scratch.zentrimo({"-q", "--format", "tidy", "plate.tsv"});
    EXPECT_EQ(run.exitStatus, 13);
    EXPECT_EQ(run.err, "zentrimo: plate.tsv: 21 samples: 21 analysed; output file cannot be written -> plate.tidy.tsv\n");
    EXPECT_EQ(scratch.snapshot(), before);  // no temporary file left behind
}

// ---------------------------------------------------------------------------
// Refused command lines: status 64, one line naming the problem, nothing read
// or written.

struct BadCase {
    Values values;
    const char* message;
};

class cliBadInput : public testing::TestWithParam<BadCase> {};

TEST_P(cliBadInput, exitStatus64OneLineAndNoFileTouched) {
    const BadCase& c = GetParam();
    Scratch scratch;
    zentrimo::test::copyData(platePath("reps3"), scratch.file("plate.tsv"));
    zentrimo::test::copyData(platePath("boggy"), scratch.file("sub/plate.tsv"));
    std::filesystem::create_directory(scratch.file("out"));
    const auto before = scratch.snapshot();

    const ProcessRun run = scratch.zentrimo(c.values);

    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("zentrimo: ") + c.message + "\n");
    EXPECT_EQ(scratch.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    cli, cliBadInput,
    testing::Values(
        BadCase{{"--bogus", "plate.tsv"}, "unknown option '--bogus'"},
        BadCase{{"-x", "plate.tsv"}, "unknown option '-x'"},
        BadCase{{"plate.tsv", "--output"}, "option --output needs a value"},
        BadCase{{"--output-dir", "--quiet", "plate.tsv"}, "option --output-dir needs a value (found '--quiet')"},
        BadCase{{"--max-p", "abc", "plate.tsv"}, "--max-p: 'abc' is not a number"},
        BadCase{{"--max-eff", "0.1xyz", "plate.tsv"}, "--max-eff: '0.1xyz' is not a number"},
        BadCase{{"--first-data-index", "2.9", "plate.tsv"}, "--first-data-index: '2.9' is not a whole number"},
        BadCase{{"-j", "0", "plate.tsv"}, "--jobs: '0' is not a whole number of at least 1"},
        BadCase{{"--format", "csv", "plate.tsv"}, "--format: 'csv' is not one of table, tidy, json, rdml"},
        BadCase{{"--quiet"}, "no input file given"},
        BadCase{{"-o", "new.tsv", "plate.tsv", "sub/plate.tsv"}, "--output takes one input file, 2 given"},
        BadCase{{"-o", "new.tsv", "--output-dir", "out", "plate.tsv"},
                "--output and --output-dir cannot be used together"},
        BadCase{{"--output-dir", "missing", "plate.tsv"}, "output directory 'missing' does not exist"},
        BadCase{{"--output-dir", "plate.tsv", "sub/plate.tsv"}, "output directory 'plate.tsv' is not a directory"},
        BadCase{{"-o", "missing/new.tsv", "plate.tsv"}, "output directory 'missing' does not exist"},
        BadCase{{"-q", "-", "-"}, "standard input ('-') can be read only once"},
        BadCase{{"-o", "plate.tsv", "plate.tsv"}, "the result of 'plate.tsv' would replace the input 'plate.tsv'"},
        BadCase{{"-q", "sub/plate.tsv", "sub/plate.results.tsv"},
                "the result of 'sub/plate.tsv' would replace the input 'sub/plate.results.tsv'"},
        BadCase{{"--output-dir", "out", "plate.tsv", "sub/plate.tsv"},
                "'plate.tsv' and 'sub/plate.tsv' would both write 'out/plate.results.tsv'"},
        BadCase{{"--format", "json", "--output-dir", "./out/", "plate.tsv", "sub/../plate.tsv"},
                "'plate.tsv' and 'sub/../plate.tsv' would both write './out/plate.json'"}));

// ---------------------------------------------------------------------------
// Help and version: at once, exit status 0, standard input never read.

TEST(cliHelpVersion, helpAnswersAtOnceWithoutReadingStandardInput) {
    for (const Values& values : {Values{"--help"}, Values{"-h"}, Values{"-h", "--bogus"}, Values{"plate.tsv", "--help"},
                                 Values{"--max-p", "abc", "-h", "plate.tsv"}}) {
        SCOPED_TRACE(values.front());
        Scratch scratch;
        zentrimo::test::copyData(platePath("reps3"), scratch.file("plate.tsv"));
        const auto before = scratch.snapshot();
        RunOptions openInput;
        openInput.input = zentrimo::test::Input::openPipe;  // never written to, never closed while it runs
        openInput.timeoutSeconds = 20;

        const ProcessRun run = scratch.zentrimo(values, openInput);

        EXPECT_FALSE(run.timedOut) << "the help waited for input";
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, zentrimo::namedHelpText());
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(scratch.snapshot(), before);
    }
}

TEST(cliHelpVersion, versionNamesTheBuildVersion) {
    for (const Values& values : {Values{"-V"}, Values{"--version"}, Values{"--version", "plate.tsv"}}) {
        SCOPED_TRACE(values.front());
        Scratch scratch;
        zentrimo::test::copyData(platePath("reps3"), scratch.file("plate.tsv"));
        const auto before = scratch.snapshot();
        RunOptions openInput;
        openInput.input = zentrimo::test::Input::openPipe;
        openInput.timeoutSeconds = 20;

        const ProcessRun run = scratch.zentrimo(values, openInput);

        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, "zentrimo " ZENTRIMO_EXPECTED_VERSION "\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(scratch.snapshot(), before);
    }
}

// ---------------------------------------------------------------------------
// Tidy and JSON files read back with Python hold the result table's numbers.

// What the table (one sample per line) says about a sample's outcome, from
// where it writes "Error!".
int tableStatus(const std::vector<std::string>& row) {
    std::vector<int> missing;
    for (int v = 0; v < 19; ++v) {
        if (row[v + 1] == "Error!") missing.push_back(v);
    }
    if (missing.empty()) return 0;
    if (missing.size() == 19) return -100007;
    if (missing.front() == 6) return 10003;
    return 10002;
}

std::string tableMessage(const zentrimo::test::ByRowResult& table, std::size_t sample) {
    const std::string prefix = "Sample#" + std::to_string(sample) + ":";
    for (const std::string& error : table.errors) {
        if (error.rfind(prefix, 0) == 0) return error;
    }
    return "";
}

// A number read by Python (its repr) written as the result table writes
// numbers; Python's None, printed as an empty cell, stands for "Error!".
void expectSameNumber(const std::string& fromPython, const std::string& tableCell, bool nullForNonFinite,
                      const std::string& where) {
    if (fromPython.empty()) {
        const bool nonFinite = tableCell == "nan" || tableCell == "inf" || tableCell == "-inf";
        EXPECT_TRUE(tableCell == "Error!" || (nullForNonFinite && nonFinite)) << where << ": table has " << tableCell;
        return;
    }
    EXPECT_EQ(zentrimo::formatNumber(std::strtod(fromPython.c_str(), nullptr)), tableCell) << where;
}

// The tidy and JSON name of the table's value v (0-based): the table's
// LowerCycleNumber and UpperCycleNumber are positions among the fitted
// readings, which those outputs call phase_first_reading and
// phase_last_reading (their lower_cycle and upper_cycle are cycles).
std::string machineName(int v) {
    if (v == zentrimo::kLowerCycle) return "phase_first_reading";
    if (v == zentrimo::kUpperCycle) return "phase_last_reading";
    return zentrimo::sampleValueNames()[static_cast<std::size_t>(v)];
}

// A standard error the table writes as 0 because it stands on one value:
// tidy and JSON leave it out.
void expectLeftOut(const std::string& fromPython, const std::string& tableCell, const std::string& where) {
    EXPECT_EQ(fromPython, "") << where;
    EXPECT_EQ(tableCell, "0") << where;
}

// With one accepted window (table value 13) the sample's two standard errors
// (values 15 and 17) stand on one value.
bool singleWindowValue(const std::vector<std::string>& tableRow, int v) {
    return tableRow[1 + zentrimo::kRegressionWindows] == "1" &&
           (v == zentrimo::kWeightedPValueStderr || v == zentrimo::kEfficiencyStderr);
}

// The named run's exit status: 2 where some samples of the plate fail.
int namedExitStatus(const std::string& plate) { return plate == "reps3" ? 0 : 2; }

class cliMachineFormats : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        plate_ = GetParam();
        zentrimo::test::copyData(platePath(plate_), scratch_.file(plate_ + ".tsv"));
        ASSERT_EQ(zentrimo::test::parseByRow(golden(plate_, "byrow.tsv"), table_), "");
        ASSERT_FALSE(table_.samples.empty());
    }
    // Runs python3 -c script with these arguments; skips the test when
    // python3 is not there.
    ProcessRun python(const std::string& script, const Values& arguments) {
        Values values = {"-c", script};
        values.insert(values.end(), arguments.begin(), arguments.end());
        return scratch_.run("python3", values);
    }
    std::string plate_;
    Scratch scratch_;
    zentrimo::test::ByRowResult table_;
};

TEST_P(cliMachineFormats, tidyLoadsWithPythonCsvAndHoldsTheTablesNumbers) {
    const ProcessRun run = scratch_.zentrimo({"-q", "--format", "tidy", plate_ + ".tsv"});
    ASSERT_EQ(run.exitStatus, namedExitStatus(plate_));
    // Every cell as Python's csv module reads it; numbers as repr(float()).
    Values tidyArguments = {plate_ + ".tidy.tsv"};
    for (int v = 0; v < 19; ++v) tidyArguments.push_back(machineName(v));
    const ProcessRun py = python(
        "import csv, sys\n"
        "with open(sys.argv[1], newline='') as f:\n"
        "    rows = list(csv.reader(f, delimiter='\\t', quoting=csv.QUOTE_NONE))\n"
        "h = {c: i for i, c in enumerate(rows[0])}\n"
        "print('\\t'.join(rows[0]))\n"
        "for r in rows[1:]:\n"
        "    assert len(r) == len(rows[0]), r\n"
        "    c = [r[h[k]] for k in sys.argv[2:]]\n"
        "    print('\\t'.join([r[0]] + [repr(float(x)) if x else '' for x in c] +\n"
        "                    [r[h['replicate_group']], r[h['gene']], str(int(r[h['status']])), r[h['message']]]))\n",
        tidyArguments);
    if (!py.started) {
        GTEST_SKIP() << "python3 is not installed: the tidy file is not read back with Python's csv module";
    }
    ASSERT_EQ(py.exitStatus, 0) << py.err;

    const zentrimo::test::Table rows = zentrimo::test::splitTable(py.out);
    ASSERT_EQ(rows.size(), table_.samples.size() + 1);
    EXPECT_EQ(zentrimo::test::joinTable({rows[0]}), zentrimo::test::joinTable({zentrimo::tidyColumns()}));
    for (std::size_t s = 0; s < table_.samples.size(); ++s) {
        const std::vector<std::string>& row = rows[s + 1];
        const std::vector<std::string>& tableRow = table_.samples[s];
        SCOPED_TRACE(tableRow[0]);
        ASSERT_EQ(row.size(), 24u);
        EXPECT_EQ(row[0], tableRow[0]);
        for (int v = 0; v < 19; ++v) {
            if (singleWindowValue(tableRow, v)) {
                expectLeftOut(row[v + 1], tableRow[v + 1], machineName(v));
            } else {
                expectSameNumber(row[v + 1], tableRow[v + 1], false, machineName(v));
            }
        }
        const std::string group = zentrimo::replicateGroupName(tableRow[0]);
        EXPECT_EQ(row[20], group);
        EXPECT_EQ(row[21], zentrimo::geneName(group));
        EXPECT_EQ(row[22], std::to_string(tableStatus(tableRow)));
        // The message: what the table's outcome means, for the samples its
        // error list names.
        EXPECT_EQ(row[23], zentrimo::outcomeExplanation(tableStatus(tableRow)));
        EXPECT_EQ(row[23].empty(), tableMessage(table_, s + 1).empty());
    }

    // Full precision: the tidy numbers are the very doubles of the JSON
    // document, whose writer formats numbers on its own.
    ASSERT_EQ(scratch_.zentrimo({"-q", "--format", "json", plate_ + ".tsv"}).exitStatus, run.exitStatus);
    Values arguments = {plate_ + ".json"};
    for (int v = 0; v < 19; ++v) arguments.push_back(machineName(v));
    const ProcessRun fromJson = python(
        "import json, sys\n"
        "with open(sys.argv[1]) as f:\n"
        "    d = json.load(f)\n"
        "for x in d['samples']:\n"
        "    print('\\t'.join([x['name']] + ['' if x[k] is None else repr(x[k]) for k in sys.argv[2:]]))\n",
        arguments);
    ASSERT_EQ(fromJson.exitStatus, 0) << fromJson.err;
    const zentrimo::test::Table jsonRows = zentrimo::test::splitTable(fromJson.out);
    ASSERT_EQ(jsonRows.size(), table_.samples.size());
    std::size_t fullPrecision = 0;
    for (std::size_t s = 0; s < jsonRows.size(); ++s) {
        for (int v = 1; v <= 19; ++v) {
            const std::string& tidyValue = rows[s + 1][v];
            const std::string& jsonValue = jsonRows[s][v];
            if (jsonValue.empty()) {
                EXPECT_TRUE(tidyValue.empty() || tidyValue == "nan" || tidyValue == "inf" || tidyValue == "-inf")
                    << jsonRows[s][0] << " " << arguments[v] << ": " << tidyValue;
                continue;
            }
            EXPECT_EQ(std::strtod(tidyValue.c_str(), nullptr), std::strtod(jsonValue.c_str(), nullptr))
                << jsonRows[s][0] << " " << arguments[v];
            if (zentrimo::formatNumber(std::strtod(tidyValue.c_str(), nullptr)) != tidyValue) ++fullPrecision;
        }
    }
    // Most values of a real plate need more than the table's six digits.
    EXPECT_GT(fullPrecision, table_.samples.size() * 5);
}

TEST_P(cliMachineFormats, jsonLoadsWithPythonJsonAndHoldsTheTablesNumbers) {
    const ProcessRun run = scratch_.zentrimo({"-q", "--format", "json", plate_ + ".tsv"});
    const std::string status = golden(plate_, "bycolumn.status");
    ASSERT_EQ(run.exitStatus, namedExitStatus(plate_));
    Values arguments = {plate_ + ".json"};
    for (int v = 0; v < 19; ++v) arguments.push_back(machineName(v));
    const ProcessRun py = python(
        "import json, sys\n"
        "with open(sys.argv[1]) as f:\n"
        "    d = json.load(f)\n"
        "def n(x):\n"
        "    return '' if x is None else repr(float(x))\n"
        "print(d['version']); print(d['input']); print(d['status'])\n"
        "s = d['settings']\n"
        "print(s['input_by_row'], n(s['max_p']), n(s['max_eff']), n(s['min_eff']), n(s['max_phase_size']),\n"
        "      s['first_data_index'])\n"
        "for x in d['samples']:\n"
        "    print('\\t'.join([x['name']] + [n(x[k]) for k in sys.argv[2:]] + [x['replicate_group'], x['gene'],\n"
        "                     str(x['status']), x['message']]))\n"
        "print('groups')\n"
        "for g in d['replicate_groups']:\n"
        "    print('\\t'.join([g['name']] + [n(g[k]) for k in ('efficiency_mean', 'efficiency_stderr',\n"
        "        'efficiency_cv_percent', 'ct_mean', 'ct_stderr', 'ct_cv_percent')] +\n"
        "        [str(g['efficiency_n']), str(g['ct_n'])]))\n"
        "print('genes')\n"
        "for g in d['genes']:\n"
        "    print('\\t'.join([g['name']] + [n(g[k]) for k in ('efficiency_mean', 'efficiency_stderr',\n"
        "        'efficiency_cv_percent_mean', 'ct_cv_percent_mean')] +\n"
        "        [str(g['efficiency_n']), str(g['ct_n'])]))\n"
        "print('errors')\n"
        "for e in d['errors']:\n"
        "    print(e)\n"
        "print('warnings', len(d['warnings']))\n",
        arguments);
    if (!py.started) {
        GTEST_SKIP() << "python3 is not installed: the JSON file is not read back with Python's json module";
    }
    ASSERT_EQ(py.exitStatus, 0) << py.err;

    const std::vector<std::string> lines = zentrimo::test::splitLines(py.out);
    const std::size_t S = table_.samples.size(), R = table_.replicates.size(), G = table_.genes.size();
    ASSERT_EQ(lines.size(), 4 + S + 1 + R + 1 + G + 1 + table_.errors.size() + 1);
    EXPECT_EQ(lines[0], ZENTRIMO_EXPECTED_VERSION);
    EXPECT_EQ(lines[1], plate_ + ".tsv");
    // The run's status code: 10002 for exit status 2, 0 for 0.
    EXPECT_EQ(lines[2], status == "2\n" ? "10002" : "0");
    EXPECT_EQ(lines[3], "False 0.05 1.5 0.5 8.0 1");
    std::size_t i = 4;
    for (std::size_t s = 0; s < S; ++s, ++i) {
        const std::vector<std::string> row = zentrimo::test::splitTable(lines[i]).front();
        const std::vector<std::string>& tableRow = table_.samples[s];
        SCOPED_TRACE(tableRow[0]);
        ASSERT_EQ(row.size(), 24u);
        EXPECT_EQ(row[0], tableRow[0]);
        for (int v = 0; v < 19; ++v) {
            if (singleWindowValue(tableRow, v)) {
                expectLeftOut(row[v + 1], tableRow[v + 1], arguments[v + 1]);
            } else {
                expectSameNumber(row[v + 1], tableRow[v + 1], true, arguments[v + 1]);
            }
        }
        EXPECT_EQ(row[22], std::to_string(tableStatus(tableRow)));
        // The message: what the table's outcome means, for the samples its
        // error list names.
        EXPECT_EQ(row[23], zentrimo::outcomeExplanation(tableStatus(tableRow)));
        EXPECT_EQ(row[23].empty(), tableMessage(table_, s + 1).empty());
    }
    EXPECT_EQ(lines[i++], "groups");
    for (std::size_t g = 0; g < R; ++g, ++i) {
        const std::vector<std::string> row = zentrimo::test::splitTable(lines[i]).front();
        SCOPED_TRACE(table_.replicates[g][0]);
        ASSERT_EQ(row.size(), 9u);
        EXPECT_EQ(row[0], table_.replicates[g][0]);
        // The SE and CV% of a part that stands on one sample are left out.
        const bool oneEfficiency = row[7] == "1", oneCt = row[8] == "1";
        for (int j = 0; j < 6; ++j) {
            const bool single = j == 1 || j == 2 ? oneEfficiency : (j == 4 || j == 5 ? oneCt : false);
            if (single) {
                expectLeftOut(row[j + 1], table_.replicates[g][j + 1], "group value");
            } else {
                expectSameNumber(row[j + 1], table_.replicates[g][j + 1], true, "group value");
            }
        }
    }
    EXPECT_EQ(lines[i++], "genes");
    for (std::size_t g = 0; g < G; ++g, ++i) {
        const std::vector<std::string> row = zentrimo::test::splitTable(lines[i]).front();
        SCOPED_TRACE(table_.genes[g][0]);
        ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(row[0], table_.genes[g][0]);
        // The SE and mean CV% of a part that stands on one group are left out.
        const bool oneEfficiency = row[5] == "1", oneCt = row[6] == "1";
        for (int j = 0; j < 4; ++j) {
            const bool single = j == 1 || j == 2 ? oneEfficiency : (j == 3 ? oneCt : false);
            if (single) {
                expectLeftOut(row[j + 1], table_.genes[g][j + 1], "gene value");
            } else {
                expectSameNumber(row[j + 1], table_.genes[g][j + 1], true, "gene value");
            }
        }
    }
    EXPECT_EQ(lines[i++], "errors");
    for (const std::string& error : table_.errors) EXPECT_EQ(lines[i++], error);
    EXPECT_EQ(lines[i], "warnings " + std::to_string(table_.warnings.size()));
}

// htPCR_60 has samples without an exponential window and without an
// exponential phase; competimer_30 and reps3 end with status 0.
INSTANTIATE_TEST_SUITE_P(cli, cliMachineFormats, testing::Values("htPCR_60", "competimer_30", "reps3"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
