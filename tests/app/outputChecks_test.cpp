// The named form's outputs checked against the files the run reads, run as a
// process: a result, report, table, plate table or log that would replace an
// input or the design (by name, link or hard link), that is a directory or
// that lies in a missing folder is refused before anything is read; the log
// is written at the end like every other output, and left as it was by a run
// that writes nothing; a side file that fails is the one the summary names.
#include "app/namedRun.h"
#include "app/runFiles.h"
#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zentrimo::test;
using Values = std::vector<std::string>;

const std::string kDesign = "name\tcondition\nF1\tctrl\n";
const std::string kEarlierLog = "earlier log\n";

// p1.tsv and p2.tsv are plates, keep.design and p1.results.tsv designs;
// link.design leads to keep.design and hard.design is a second name of it;
// hard.tsv is a second name of p2.tsv; sub/ is a folder holding a folder in
// the place of p1's result; locked.tsv nobody may write.
void runFolder(const Scratch& scratch) {
    copyData("reps3.tsv", scratch / "p1.tsv");
    copyData("guescini1.tsv", scratch / "p2.tsv");
    writeFile(scratch / "keep.design", kDesign);
    writeFile(scratch / "p1.results.tsv", kDesign);
    writeFile(scratch / "locked.tsv", "");
    fs::permissions(scratch / "locked.tsv", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink("keep.design", scratch / "link.design");
    fs::create_hard_link(scratch / "keep.design", scratch / "hard.design");
    fs::create_hard_link(scratch / "p2.tsv", scratch / "hard.tsv");
    fs::create_directories(scratch / "sub" / "p1.results.tsv");
    writeFile(scratch / "old.log", kEarlierLog);
}

struct RefusedCase {
    const char* name;
    Values command;
    std::string line;  // standard error, after "zentrimo: "
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class cliNamedOutputRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(cliNamedOutputRefused, status64OneLineNothingReadOrWritten) {
    Scratch scratch;
    runFolder(scratch);
    const auto before = scratch.snapshot();

    const ProcessRun run = scratch.zentrimo(GetParam().command);

    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zentrimo: " + GetParam().line + "\n");
    EXPECT_EQ(scratch.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    commands, cliNamedOutputRefused,
    testing::Values(
        // A file the run reads, replaced by what it writes.
        RefusedCase{"resultOnDesign",
                    {"-q", "--design", "keep.design", "-o", "keep.design", "p1.tsv"},
                    "the result of 'p1.tsv' would replace the design 'keep.design'"},
        RefusedCase{"defaultResultOnDesign",
                    {"--design", "sub/../p1.results.tsv", "p1.tsv"},
                    "the result of 'p1.tsv' would replace the design 'sub/../p1.results.tsv'"},
        RefusedCase{"resultInOutputDirOnDesign",
                    {"--design", "p1.results.tsv", "--output-dir", ".", "p1.tsv"},
                    "the result of 'p1.tsv' would replace the design 'p1.results.tsv'"},
        RefusedCase{"resultOnDesignThroughLink",
                    {"-q", "--design", "keep.design", "-o", "link.design", "p1.tsv"},
                    "the result of 'p1.tsv' would replace the design 'keep.design'"},
        RefusedCase{"resultOnDesignHardLink",
                    {"-q", "--design", "keep.design", "-o", "hard.design", "p1.tsv"},
                    "the result of 'p1.tsv' would replace the design 'keep.design'"},
        RefusedCase{"resultOnInputHardLink",
                    {"-q", "-o", "hard.tsv", "p2.tsv"},
                    "the result of 'p2.tsv' would replace the input 'p2.tsv'"},
        RefusedCase{"logOnDesign",
                    {"--design", "keep.design", "--log", "./keep.design", "-o", "r.tsv", "p1.tsv"},
                    "the log './keep.design' would replace the design 'keep.design'"},
        RefusedCase{"quantOnDesign",
                    {"--design", "keep.design", "--quant", "keep.design", "-o", "r.tsv", "p1.tsv"},
                    "the quantification table 'keep.design' would replace the design 'keep.design'"},
        RefusedCase{"combinedStatsOnDesignHardLink",
                    {"--combine", "--design", "keep.design", "--stats", "hard.design", "--output-dir", "sub", "p2.tsv",
                     "hard.tsv"},
                    "the table of tests 'hard.design' would replace the design 'keep.design'"},
        // The input replaced is the one named, not the file whose run it is.
        RefusedCase{"logOnSecondInput",
                    {"-q", "--log", "p2.tsv", "--output-dir", ".", "keep.design", "p2.tsv"},
                    "the log 'p2.tsv' would replace the input 'p2.tsv'"},
        RefusedCase{"logOnSecondInputHardLink",
                    {"-q", "--log", "hard.tsv", "--output-dir", ".", "keep.design", "p2.tsv"},
                    "the log 'hard.tsv' would replace the input 'p2.tsv'"},
        // A directory named as an output, and a folder that does not exist.
        RefusedCase{"resultIsDirectory", {"-q", "-o", "sub", "p1.tsv"}, "the result 'sub' is a directory"},
        RefusedCase{"resultInOutputDirIsDirectory",
                    {"-q", "--output-dir", "sub", "p1.tsv"},
                    "the result 'sub/p1.results.tsv' is a directory"},
        RefusedCase{
            "reportIsDirectory", {"--report", "sub/", "-o", "r.tsv", "p1.tsv"}, "the report 'sub/' is a directory"},
        RefusedCase{"logIsDirectory", {"--log", ".", "-o", "r.tsv", "p1.tsv"}, "the log '.' is a directory"},
        RefusedCase{"plateTableIsDirectory",
                    {"--dump-table", "sub", "-o", "r.tsv", "p1.tsv"},
                    "the plate table 'sub' is a directory"},
        RefusedCase{"quantIsDirectory",
                    {"--quant", "sub", "-o", "r.tsv", "p1.tsv"},
                    "the quantification table 'sub' is a directory"},
        RefusedCase{"logInMissingFolder",
                    {"--log", "missing/run.log", "-o", "r.tsv", "p1.tsv"},
                    "output directory 'missing' does not exist"},
        RefusedCase{"statsInMissingFolder",
                    {"--stats", "missing/t.tsv", "-o", "r.tsv", "p1.tsv"},
                    "output directory 'missing' does not exist"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ the log

TEST(cliNamedLog, aLogThatCannotBeWrittenEndsWithStatus13AfterTheResult) {
    Scratch scratch;
    runFolder(scratch);
    const ProcessRun run = scratch.zentrimo({"-q", "--log", "/dev/full", "-o", "r.tsv", "p1.tsv"});
    EXPECT_EQ(run.exitStatus, 13);
    EXPECT_EQ(run.err, "zentrimo: the log '/dev/full' cannot be written\n");
    EXPECT_EQ(readFile(scratch / "r.tsv"), readFile(dataPath("golden/reps3.bycolumn.tsv")));
}

TEST(cliNamedLog, aWriteProtectedLogIsRefusedAsAResultIsAlsoForRoot) {
    Scratch scratch;
    runFolder(scratch);
    ASSERT_EQ(::chmod((scratch / "old.log").c_str(), 0444), 0);
    const ProcessRun run = scratch.zentrimo({"-q", "--log", "old.log", "-o", "r.tsv", "p1.tsv"});
    EXPECT_EQ(run.exitStatus, 13);
    EXPECT_EQ(run.err, "zentrimo: the log 'old.log' cannot be written\n");
    EXPECT_EQ(readFile(scratch / "old.log"), kEarlierLog);
    struct stat status {};
    ASSERT_EQ(::stat((scratch / "old.log").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);
    EXPECT_TRUE(resultTemporaries(scratch.work()).empty());
}

struct NothingWrittenCase {
    const char* name;
    Values command;
    int exitStatus;
};

void PrintTo(const NothingWrittenCase& c, std::ostream* os) { *os << c.name; }

class cliNamedLogUntouched : public testing::TestWithParam<NothingWrittenCase> {};

TEST_P(cliNamedLogUntouched, aRunThatWritesNothingLeavesTheLogAsItWas) {
    Scratch scratch;
    runFolder(scratch);
    const auto before = scratch.snapshot();
    const ProcessRun run = scratch.zentrimo(GetParam().command);
    EXPECT_EQ(run.exitStatus, GetParam().exitStatus) << run.err;
    EXPECT_EQ(scratch.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    runs, cliNamedLogUntouched,
    testing::Values(NothingWrittenCase{"missingInput", {"-q", "--log", "old.log", "-o", "r.tsv", "missing.tsv"}, 14},
                    NothingWrittenCase{"unknownCalibrator",
                                       {"-q", "--log", "old.log", "--calibrator", "NOPE", "-o", "r.tsv", "p1.tsv"},
                                       64},
                    NothingWrittenCase{
                        "everyInputMissing", {"-v", "--log", "old.log", "--output-dir", "sub", "a.tsv", "b.tsv"}, 14}),
    [](const testing::TestParamInfo<NothingWrittenCase>& info) { return std::string(info.param.name); });

TEST(cliNamedLog, theLogHoldsTheLinesOfVerboseAlsoWhenAnInputIsMissing) {
    // One input written, one missing: the run wrote, so the log is replaced,
    // and it holds what --verbose shows for the input that was analysed.
    Scratch scratch;
    runFolder(scratch);
    const ProcessRun logged = scratch.zentrimo({"-q", "--log", "old.log", "-o", "r.tsv", "p1.tsv"});
    const ProcessRun verbose = scratch.zentrimo({"-q", "-v", "-o", "v.tsv", "p1.tsv"});
    EXPECT_EQ(logged.exitStatus, 0);
    EXPECT_EQ(logged.err, "");
    EXPECT_NE(readFile(scratch / "old.log").find("zentrimo: p1.tsv: sample 1: "), std::string::npos);
    EXPECT_EQ(readFile(scratch / "old.log"), verbose.err);

    const ProcessRun batch = scratch.zentrimo({"-q", "--log", "old.log", "--output-dir", ".", "missing.tsv", "p1.tsv"});
    EXPECT_EQ(batch.exitStatus, 14);
    EXPECT_EQ(readFile(scratch / "old.log"), verbose.err);
}

// ------------------------------------------------- a side file that fails

struct SideFileCase {
    const char* name;
    Values options;  // before "-o r.tsv p1.tsv"
    std::string err;
};

void PrintTo(const SideFileCase& c, std::ostream* os) { *os << c.name; }

class cliNamedSideFileFails : public testing::TestWithParam<SideFileCase> {};

// An input's files are all new or all as they were: the result that could
// be written does not replace the earlier one beside a report that failed.
TEST_P(cliNamedSideFileFails, theSummaryNamesTheFileThatFailedAndNoFileIsReplaced) {
    Scratch scratch;
    runFolder(scratch);
    writeFile(scratch / "r.tsv", "earlier result\n");
    Values command = GetParam().options;
    command.insert(command.end(), {"-o", "r.tsv", "p1.tsv"});
    const ProcessRun run = scratch.zentrimo(command);
    EXPECT_EQ(run.exitStatus, 13);
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(readFile(scratch / "r.tsv"), "earlier result\n");
    EXPECT_TRUE(resultTemporaries(scratch.work()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    files, cliNamedSideFileFails,
    testing::Values(
        SideFileCase{"report",
                     {"--report", "/dev/full"},
                     "zentrimo: report '/dev/full' cannot be written\n"
                     "zentrimo: p1.tsv: 21 samples: 21 analysed; output file cannot be written -> /dev/full\n"},
        SideFileCase{"quantificationTable",
                     {"-q", "--efficiency", "0.9", "--quant", "/dev/full"},
                     "zentrimo: the quantification table '/dev/full' cannot be written\n"
                     "zentrimo: p1.tsv: 21 samples: 21 analysed; output file cannot be written -> /dev/full\n"},
        SideFileCase{"writeProtectedTable",
                     {"-q", "--efficiency", "0.9", "--quant", "locked.tsv"},
                     "zentrimo: the quantification table 'locked.tsv' cannot be written\n"
                     "zentrimo: p1.tsv: 21 samples: 21 analysed; output file cannot be written -> locked.tsv\n"},
        // The first that failed, when both do.
        SideFileCase{"reportThenTable",
                     {"-q", "--report", "/dev/full", "--efficiency", "0.9", "--quant", "locked.tsv"},
                     "zentrimo: report '/dev/full' cannot be written\n"
                     "zentrimo: the quantification table 'locked.tsv' cannot be written\n"
                     "zentrimo: p1.tsv: 21 samples: 21 analysed; output file cannot be written -> /dev/full\n"}),
    [](const testing::TestParamInfo<SideFileCase>& info) { return std::string(info.param.name); });

// ------------------------------------ an input's files are committed together

// The disk, but memory runs out while one named file is made, after the
// files before it were written to their temporaries.
class MemoryRunsOutAt : public zentrimo::DiskFiles {
public:
    explicit MemoryRunsOutAt(std::string name) : name_(std::move(name)) {}
    std::unique_ptr<zentrimo::PendingFile> prepare(const std::string& name) override {
        if (name == name_) return std::make_unique<OutOfMemory>();
        return DiskFiles::prepare(name);
    }
    std::ostream& standardError() override { return errors_; }
    std::string errors() const { return errors_.str(); }

private:
    class OutOfMemory : public zentrimo::PendingFile {
        bool put(const std::string&) override { throw std::bad_alloc(); }
    };
    std::string name_;
    std::ostringstream errors_;
};

// Memory runs out at the report, after the tidy result was complete: status
// 70, one line, and every target as it was (no new result beside the old
// report), no temporary.
TEST(cliNamedCommit, memoryRunningOutAtOneFileLeavesEveryFileAsItWas) {
    Scratch scratch;
    runFolder(scratch);
    writeFile(scratch / "r.tsv", "earlier result\n");
    writeFile(scratch / "r.html", "earlier report\n");
    const auto before = scratch.snapshot();
    const std::string report = (scratch / "r.html").string();
    MemoryRunsOutAt files(report);
    const int status = zentrimo::runNamedCommandLine(
        {"-q", "--format", "tidy", "--report", report, "--efficiency", "0.9", "--quant", (scratch / "q.tsv").string(),
         "-o", (scratch / "r.tsv").string(), (scratch / "p1.tsv").string()},
        {}, files);
    EXPECT_EQ(status, 70);
    EXPECT_EQ(files.errors(), "zentrimo: " + (scratch / "p1.tsv").string() + ": not enough memory\n");
    EXPECT_TRUE(scratch.snapshot() == before);
    EXPECT_TRUE(resultTemporaries(scratch.work()).empty());
}

// Every file written: all replace their targets.
TEST(cliNamedCommit, aCompleteRunReplacesEveryFile) {
    Scratch scratch;
    runFolder(scratch);
    writeFile(scratch / "r.tsv", "earlier result\n");
    writeFile(scratch / "r.html", "earlier report\n");
    const ProcessRun run = scratch.zentrimo({"-q", "--format", "tidy", "--report", "r.html", "--efficiency", "0.9",
                                             "--quant", "q.tsv", "-o", "r.tsv", "p1.tsv"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(readFile(scratch / "r.tsv"), "earlier result\n");
    EXPECT_NE(readFile(scratch / "r.html"), "earlier report\n");
    EXPECT_TRUE(fs::exists(scratch / "q.tsv"));
    EXPECT_TRUE(resultTemporaries(scratch.work()).empty());
}

}  // namespace
