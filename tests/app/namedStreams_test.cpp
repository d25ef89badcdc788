// The built program run with named options on standard input and output:
// the result alone on standard output, --quiet, output failures; the refused
// command lines, help and version.
#include "support/files.h"
#include "support/process.h"
#include "support/resultTable.h"
#include "support/scratch.h"
#include "support/tables.h"

#include "analysis/resultLayout.h"
#include "app/namedOptions.h"
#include "base/numberText.h"
#include "base/sampleNaming.h"
#include "output/resultCells.h"
#include "output/runOutcome.h"
#include "output/tidyResults.h"

#include "namedRunFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace namedRun;

// ---------------------------------------------------------------------------
// Standard input and output.

TEST(cliStreams, resultToStandardOutputKeepsItAloneThere) {
    Scratch scratch;
    zentrimo::test::copyData(platePath("htPCR_60"), scratch.file("plate.tsv"));
    // The plate is fed to the process as its standard input, to match the trailing "-" argument
    // below.
    const RunOptions fromPlate = zentrimo::test::inputFromFile(scratch.file("plate.tsv"));

    // "-o -" sends the result to standard output and the final "-" reads standard input. The same
    // plate goes to a plain run and a --verbose run, so that verbosity can be shown to leave
    // standard output unchanged.
    const ProcessRun run = scratch.zentrimo({"-o", "-", "-"}, fromPlate);
    const ProcessRun verbose = scratch.zentrimo({"--verbose", "-o", "-", "-"}, fromPlate);

    // The counts must add up: 60 samples = 26 analysed + 34 failed, and the 34 failed = 31 + 3 by
    // cause. The target after "->" is named "standard output", not a file.
    const std::string summary =
        "zentrimo: standard input: 60 samples: 26 analysed, 34 failed (31 no exponential window, 3 no exponential "
        "phase); completed with failed samples -> standard output";
    // Both runs finish with status 2 because some samples failed, and both write the same
    // by-column table.
    for (const ProcessRun* r : {&run, &verbose}) {
        EXPECT_EQ(r->exitStatus, 2);
        // The check passes only when firstDifference reports nothing, so a failure shows where the
        // output first differs from the golden file.
        EXPECT_EQ(zentrimo::test::firstDifference(r->out, golden("htPCR_60", "bycolumn.tsv")), "");
    }
    EXPECT_EQ(run.err, summary + "\n");
    // Standard error with --verbose: the diagnostic lines and the error lines,
    // each in the order the positional run writes them to its two streams,
    // then the summary.
    ASSERT_GE(verbose.err.size(), summary.size() + 1);
    EXPECT_EQ(verbose.err.substr(verbose.err.size() - summary.size() - 1), summary + "\n");
    std::string errors, others;
    // The verbose lines before the summary are split into error lines and the other lines. Each
    // part is compared with the golden stdout and stderr of the positional form.
    splitErrorLines(verboseLines(verbose.err, "standard input", summary), errors, others);
    EXPECT_EQ(zentrimo::test::firstDifference(others, golden("htPCR_60", "bycolumn.stdout")), "");
    EXPECT_EQ(zentrimo::test::firstDifference(errors, golden("htPCR_60", "bycolumn.stderr")), "");
    EXPECT_EQ(scratch.snapshot().size(), 1u);  // no file written
}

// Each case gives a plate, the command line, whether the plate arrives on standard input, and the
// expected standard error.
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
        // The plate and the last argument ("-" or "plate.tsv") together tell the four cases apart
        // in a failure message.
        SCOPED_TRACE(std::string(c.plate) + " " + c.values.back());
        Scratch scratch;
        zentrimo::test::copyData(platePath(c.plate), scratch.file("plate.tsv"));
        const RunOptions options =
            c.fromStandardInput ? zentrimo::test::inputFromFile(scratch.file("plate.tsv")) : RunOptions{};
        const ProcessRun run = scratch.zentrimo(c.values, options);
        EXPECT_EQ(zentrimo::test::firstDifference(run.out, golden(c.plate, "bycolumn.tsv")), "");
        // Standard error must be empty even for htPCR_60, whose failed samples give status 2
        // without -q.
        EXPECT_EQ(zentrimo::test::firstDifference(run.err, c.err), "");
        // The scratch folder still holds one file, so with -o - no result file was also written
        // beside the plate.
        EXPECT_EQ(scratch.snapshot().size(), 1u);
    }
}

TEST(cliStreams, quietWithResultFilesSaysNothingOfFilesThatCompleted) {
    Scratch scratch;
    zentrimo::test::copyData(platePath("htPCR_60"), scratch.file("htPCR_60.tsv"));
    zentrimo::test::copyData(platePath("reps3"), scratch.file("reps3.tsv"));
    // Without -o, each input's result goes to a file named from the input, e.g. htPCR_60.tsv gives
    // htPCR_60.results.tsv. Status 2 comes from htPCR_60's failed samples.
    const ProcessRun run = scratch.zentrimo({"-q", "reps3.tsv", "htPCR_60.tsv"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(zentrimo::test::readFile(scratch.file("htPCR_60.results.tsv")), golden("htPCR_60", "bycolumn.tsv"));
}

// Each format is run once to standard output and once to a file named from the input
// (plate.tidy.tsv, plate.json), so the two can be compared.
TEST(cliStreams, machineFormatsOnStandardOutputEqualTheirFiles) {
    Scratch scratch;
    zentrimo::test::copyData(platePath("competimer_30"), scratch.file("plate.tsv"));
    const RunOptions fromPlate = zentrimo::test::inputFromFile(scratch.file("plate.tsv"));

    // Tidy with "-" and no -o still sends the result to standard output.
    const ProcessRun tidy = scratch.zentrimo({"--format", "tidy", "-q", "-"}, fromPlate);
    const ProcessRun json = scratch.zentrimo({"--format", "json", "-q", "-o", "-", "-"}, fromPlate);
    const ProcessRun files = scratch.zentrimo({"-q", "--format=tidy", "plate.tsv"});
    const ProcessRun jsonFile = scratch.zentrimo({"-q", "--format=json", "plate.tsv"});

    // Some samples of the plate fail: status 2, the results written all the same.
    EXPECT_EQ(tidy.exitStatus, 2);
    EXPECT_EQ(json.exitStatus, 2);
    EXPECT_EQ(files.exitStatus, 2);
    EXPECT_EQ(jsonFile.exitStatus, 2);
    // The tidy table on standard output must match the file byte for byte.
    EXPECT_EQ(zentrimo::test::firstDifference(tidy.out, zentrimo::test::readFile(scratch.file("plate.tidy.tsv"))), "");
    // The documents differ only in the input's name.
    std::string fromFile = zentrimo::test::readFile(scratch.file("plate.json"));
    const std::string named = "\"input\": \"plate.tsv\"";
    // Aborting here matters because find would return npos and replace would then throw.
    ASSERT_NE(fromFile.find(named), std::string::npos);
    // Only the first "input" field is rewritten to "-". After that, the file and standard output
    // must match entirely.
    fromFile.replace(fromFile.find(named), named.size(), "\"input\": \"-\"");
    EXPECT_EQ(zentrimo::test::firstDifference(json.out, fromFile), "");
}

TEST(cliStreams, aResultThatCannotReachStandardOutputIsAnOutputFailure) {
    Scratch scratch;
    zentrimo::test::copyData(platePath("reps3"), scratch.file("plate.tsv"));
    // Each format takes its own write path, so each must report the failure.
    for (const char* format : {"table", "tidy", "json"}) {
        SCOPED_TRACE(format);
        RunOptions full;
        full.output = "/dev/full";  // every write fails with "no space left"
        // "-o -" points the result at the process's standard output, which is /dev/full. The run
        // ends with status 13, and the summary still counts the analysed samples.
        const ProcessRun run = scratch.zentrimo({"-q", "--format", format, "-o", "-", "plate.tsv"}, full);
        EXPECT_EQ(run.exitStatus, 13);
        EXPECT_EQ(run.err,
                  "zentrimo: plate.tsv: 21 samples: 21 analysed; output file cannot be written -> standard output\n");
    }
}

TEST(cliStreams, anUnwritableResultFileIsAnOutputFailure) {
    Scratch scratch;
    zentrimo::test::copyData(platePath("reps3"), scratch.file("plate.tsv"));
    // An earlier result that nobody may write (refused also for root); a
    // directory in its place is refused before the run (outputChecks_test).
    zentrimo::test::writeFile(scratch.file("plate.tidy.tsv"), "earlier\n");
    std::filesystem::permissions(scratch.file("plate.tidy.tsv"), std::filesystem::perms::owner_read);
    const auto before = scratch.snapshot();
    // The tidy format aims the result at plate.tidy.tsv, the read-only file.
    const ProcessRun run = scratch.zentrimo({"-q", "--format", "tidy", "plate.tsv"});
    EXPECT_EQ(run.exitStatus, 13);
    EXPECT_EQ(run.err,
              "zentrimo: plate.tsv: 21 samples: 21 analysed; output file cannot be written -> plate.tidy.tsv\n");
    EXPECT_EQ(scratch.snapshot(), before);  // no temporary file left behind
}

// ---------------------------------------------------------------------------
// Refused command lines: status 64, one line naming the problem, nothing read
// or written.

struct BadCase {
    // This is the command line; message is standard error after the "zentrimo: " prefix.
    Values values;
    const char* message;
};

class cliBadInput : public testing::TestWithParam<BadCase> {};

TEST_P(cliBadInput, exitStatus64OneLineAndNoFileTouched) {
    const BadCase& c = GetParam();
    Scratch scratch;
    // The two inputs share the base name plate.tsv, so cases can make their default or
    // output-directory results collide. "out" exists as an empty directory.
    zentrimo::test::copyData(platePath("reps3"), scratch.file("plate.tsv"));
    zentrimo::test::copyData(platePath("boggy"), scratch.file("sub/plate.tsv"));
    std::filesystem::create_directory(scratch.file("out"));
    const auto before = scratch.snapshot();

    // No RunOptions are given, so nothing is fed on standard input.
    const ProcessRun run = scratch.zentrimo(c.values);

    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("zentrimo: ") + c.message + "\n");
    // Comparing whole snapshots shows that nothing was created, removed or changed.
    EXPECT_EQ(scratch.snapshot(), before);
}

// Some messages spell out how names are derived. "--output-dir --quiet" treats the following
// option as a missing value. "-j 0" is reported under --jobs. sub/plate.tsv's default result is
// sub/plate.results.tsv, which is the second input. Both plate.tsv and sub/plate.tsv map to
// out/plate.results.tsv. "./out/" keeps its spelling in the derived name.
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
    // Help wins wherever it stands: before an unknown option, after an input, and after a value
    // that would be refused as "not a number".
    for (const Values& values : {Values{"--help"}, Values{"-h"}, Values{"-h", "--bogus"}, Values{"plate.tsv", "--help"},
                                 Values{"--max-p", "abc", "-h", "plate.tsv"}}) {
        SCOPED_TRACE(values.front());
        Scratch scratch;
        zentrimo::test::copyData(platePath("reps3"), scratch.file("plate.tsv"));
        const auto before = scratch.snapshot();
        RunOptions openInput;
        openInput.input = zentrimo::test::Input::openPipe;  // never written to, never closed while it runs
        // A program that read standard input would block on the open pipe until this timeout.
        // timedOut would then report the wait.
        openInput.timeoutSeconds = 20;

        const ProcessRun run = scratch.zentrimo(values, openInput);

        EXPECT_FALSE(run.timedOut) << "the help waited for input";
        EXPECT_EQ(run.exitStatus, 0);
        // The expected text comes from namedHelpText(), so the test follows the help without
        // copying it.
        EXPECT_EQ(run.out, zentrimo::namedHelpText());
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(scratch.snapshot(), before);
    }
}

TEST(cliHelpVersion, versionNamesTheBuildVersion) {
    // Version is answered even when an input file is named.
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
        // ZENTRIMO_EXPECTED_VERSION must expand to a string literal. It is joined to its
        // neighbours at compile time.
        EXPECT_EQ(run.out, "zentrimo " ZENTRIMO_EXPECTED_VERSION "\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(scratch.snapshot(), before);
    }
}

}  // namespace
