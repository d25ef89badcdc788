// The whole-file writer on every kind of target: a new or regular file is
// replaced through a temporary and keeps its mode (and owner, as root); a file
// that may not be written is refused and left as it was; a FIFO, a character
// device or a descriptor name is written in place and stays what it is; and a
// signal while the temporary exists removes it, as does a write or a rename of
// the temporary that fails.
#include "support/fifoReader.h"
#include "support/files.h"
#include "support/scratch.h"

#include "platform/wholeFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zentrimo::WholeFile;
using zentrimo::writeWholeFile;
using namespace zentrimo::test;
using Lines = std::vector<std::string>;

const std::string kText = "SampleNames:\tG_A_1\nCT:\t9.5\n";

// ------------------------------------------------------ regular files

struct ReplaceCase {
    const char* name;
    unsigned mode;  // of the earlier file
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class wholeFileReplace : public testing::TestWithParam<ReplaceCase> {};

TEST_P(wholeFileReplace, earlierFileTakesTheTextAndKeepsItsMode) {
    Scratch dir;
    writeFile(dir / "result.tsv", std::string(3000, 'x'));
    ASSERT_EQ(::chmod((dir / "result.tsv").c_str(), GetParam().mode), 0);
    const ino_t before = statusOf(dir / "result.tsv").st_ino;

    EXPECT_TRUE(writeWholeFile(dir / "result.tsv", kText));

    EXPECT_EQ(readFile(dir / "result.tsv"), kText);
    EXPECT_EQ(modeOf(dir / "result.tsv"), GetParam().mode);
    // Replaced, not written over: a reader of the earlier file keeps it whole.
    EXPECT_NE(statusOf(dir / "result.tsv").st_ino, before);
    EXPECT_EQ(dir.listing(), Lines{"result.tsv"});
}

INSTANTIATE_TEST_SUITE_P(modes, wholeFileReplace,
                         testing::Values(ReplaceCase{"private", 0600}, ReplaceCase{"groupReads", 0640},
                                         ReplaceCase{"ownerOnlyWrites", 0200}, ReplaceCase{"everyone", 0666}),
                         [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

// A new file gets what any program's new file gets under the creation mask,
// not the temporary's private 0600 and not the mask's own bits; the writer
// reads the mask without changing it.
class wholeFileNew : public testing::TestWithParam<unsigned> {};

TEST_P(wholeFileNew, newFileTakesTheCreationMask) {
    Scratch dir;
    const mode_t earlier = ::umask(static_cast<mode_t>(GetParam()));
    const bool written = writeWholeFile(dir / "result.tsv", kText);
    const mode_t during = ::umask(earlier);

    EXPECT_TRUE(written);
    EXPECT_EQ(during, static_cast<mode_t>(GetParam()));
    EXPECT_EQ(modeOf(dir / "result.tsv"), 0666u & ~GetParam());
    EXPECT_EQ(readFile(dir / "result.tsv"), kText);
    EXPECT_EQ(dir.listing(), Lines{"result.tsv"});
}

INSTANTIATE_TEST_SUITE_P(masks, wholeFileNew, testing::Values(0022u, 0077u, 0002u, 0u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                             return "mask0" + std::to_string(info.param / 64) + std::to_string(info.param / 8 % 8) +
                                    std::to_string(info.param % 8);
                         });

TEST(wholeFile, replacedFileKeepsItsOwnerAndGroupWhenRunAsRoot) {
    if (!runningAsRoot()) GTEST_SKIP() << "only root may give a file to another owner";
    Scratch dir;
    writeFile(dir / "result.tsv", "earlier\n");
    ASSERT_EQ(::chown((dir / "result.tsv").c_str(), 4321, 8765), 0);
    EXPECT_TRUE(writeWholeFile(dir / "result.tsv", kText));
    EXPECT_EQ(statusOf(dir / "result.tsv").st_uid, 4321u);
    EXPECT_EQ(statusOf(dir / "result.tsv").st_gid, 8765u);
    EXPECT_EQ(readFile(dir / "result.tsv"), kText);
}

// Targets that must be left exactly as they are, with nothing beside them.
struct RefusedCase {
    const char* name;
    bool rootMayWrite;  // root passes permission checks: the row needs another user
    void (*prepare)(const fs::path& dir);
    const char* target;
};

void readOnlyFile(const fs::path& dir) {
    writeFile(dir / "result.tsv", "earlier\n");
    ::chmod((dir / "result.tsv").c_str(), 0444);
}
void readOnlyDirectory(const fs::path& dir) {
    writeFile(dir / "locked" / "result.tsv", "earlier\n");
    ::chmod((dir / "locked").c_str(), 0555);
}
void directoryTarget(const fs::path& dir) { writeFile(dir / "result.tsv" / "inside.txt", "earlier\n"); }
void nothing(const fs::path&) {}

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class wholeFileRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(wholeFileRefused, targetStaysAsItWas) {
    if (GetParam().rootMayWrite && runningAsRoot()) GTEST_SKIP() << "root may write it";
    Scratch dir;
    GetParam().prepare(dir.work());
    const auto before = dir.snapshot();
    EXPECT_FALSE(writeWholeFile(dir / GetParam().target, kText));
    EXPECT_EQ(dir.snapshot(), before);
    ::chmod((dir / "locked").c_str(), 0755);  // lets the scratch folder go
}

INSTANTIATE_TEST_SUITE_P(
    targets, wholeFileRefused,
    testing::Values(RefusedCase{"writeProtectedFile", false, readOnlyFile, "result.tsv"},
                    RefusedCase{"fileInReadOnlyDirectory", true, readOnlyDirectory, "locked/result.tsv"},
                    RefusedCase{"newFileInReadOnlyDirectory", true, readOnlyDirectory, "locked/new.tsv"},
                    RefusedCase{"directory", false, directoryTarget, "result.tsv"},
                    RefusedCase{"missingDirectory", false, nothing, "missing/result.tsv"},
                    RefusedCase{"belowARegularFile", false, readOnlyFile, "result.tsv/inner.tsv"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------ written in place

TEST(wholeFile, fifoIsWrittenInPlaceAndStaysAFifo) {
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a link" : "by its name");
        Scratch dir;
        ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
        if (throughLink) fs::create_symlink("pipe", dir / "link");
        FifoReader reader(dir / "pipe");
        EXPECT_TRUE(writeWholeFile(dir / (throughLink ? "link" : "pipe"), kText));
        EXPECT_EQ(reader.text(), kText);
        EXPECT_TRUE(S_ISFIFO(statusOf(dir / "pipe").st_mode));
        if (throughLink) {
            EXPECT_TRUE(fs::is_symlink(dir / "link"));
        }
        EXPECT_EQ(dir.listing(), throughLink ? (Lines{"link", "pipe"}) : Lines{"pipe"});
    }
}

TEST(wholeFile, characterDeviceIsWrittenInPlace) {
    // As another user /dev/null cannot be replaced anyway; as root a rename
    // over it would replace the machine's /dev/null.
    if (!runningAsRoot()) GTEST_SKIP() << "the case that could replace a device needs root";
    EXPECT_TRUE(writeWholeFile("/dev/null", kText));
    EXPECT_TRUE(S_ISCHR(statusOf("/dev/null").st_mode));
    // A device that takes no bytes is a failed write, and stays a device.
    EXPECT_FALSE(writeWholeFile("/dev/full", kText));
    EXPECT_TRUE(S_ISCHR(statusOf("/dev/full").st_mode));
    EXPECT_EQ(readFile("/dev/null"), "");
}

TEST(wholeFile, descriptorNameWritesWhereTheDescriptorStands) {
    // An earlier text in a file opened for appending, as `>> log` opens it:
    // the text is added after it, the file is not replaced.
    Scratch dir;
    writeFile(dir / "log.txt", "earlier line\n");
    const ino_t before = statusOf(dir / "log.txt").st_ino;
    const int fd = ::open((dir / "log.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(zentrimo::namedDescriptor("/dev/fd/" + std::to_string(fd)), fd);
    EXPECT_TRUE(writeWholeFile("/proc/self/fd/" + std::to_string(fd), kText));
    EXPECT_TRUE(writeWholeFile("/dev/fd/" + std::to_string(fd), "second\n"));
    ::close(fd);
    EXPECT_EQ(readFile(dir / "log.txt"), "earlier line\n" + kText + "second\n");
    EXPECT_EQ(statusOf(dir / "log.txt").st_ino, before);
    EXPECT_EQ(dir.listing(), Lines{"log.txt"});
    // A descriptor that is not open is a failed write.
    EXPECT_FALSE(writeWholeFile("/dev/fd/" + std::to_string(fd), kText));
}

TEST(wholeFile, namedDescriptors) {
    const struct {
        const char* name;
        int descriptor;
    } cases[] = {{"/dev/stdout", 1},       {"/dev/stderr", 2}, {"/dev/stdin", 0},          {"/dev/fd/7", 7},
                 {"/proc/self/fd/12", 12}, {"/dev/fd/", -1},   {"/dev/fd/1x", -1},         {"dev/stdout", -1},
                 {"/dev/stdout/", -1},     {"/dev/null", -1},  {"/dev/fd/12345678901", -1}};
    for (const auto& c : cases) EXPECT_EQ(zentrimo::namedDescriptor(c.name), c.descriptor) << c.name;
}

// ------------------------------------------------ the temporary

TEST(wholeFile, temporaryLivesFromPrepareToWriteOrDiscard) {
    Scratch dir;
    writeFile(dir / "result.tsv", "earlier\n");
    {
        WholeFile file(dir / "result.tsv");
        EXPECT_EQ(resultTemporaries(dir.work()).size(), 1u);
        EXPECT_EQ(readFile(dir / "result.tsv"), "earlier\n");  // untouched until written
        file.discard();
        EXPECT_TRUE(resultTemporaries(dir.work()).empty());
        EXPECT_FALSE(file.write(kText));
    }
    EXPECT_EQ(readFile(dir / "result.tsv"), "earlier\n");
    {
        WholeFile file(dir / "result.tsv");  // never written: the destructor cleans up
    }
    EXPECT_EQ(dir.listing(), Lines{"result.tsv"});
    WholeFile file(dir / "result.tsv");
    EXPECT_TRUE(file.write(kText));
    EXPECT_FALSE(file.write("again\n"));
    EXPECT_EQ(readFile(dir / "result.tsv"), kText);
    EXPECT_EQ(dir.listing(), Lines{"result.tsv"});
}

// Lowers the file size limit of this process for a scope (RLIMIT_FSIZE binds
// root too): a write beyond it fails with EFBIG instead of ending the process
// by SIGXFSZ. Pipes and devices are not bound by it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0) return;
        rlimit lowered = previous_;
        lowered.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        if (set_) ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool set() const { return set_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool set_ = false;
};

// A write that fails once the temporary exists (the file size limit stops it
// after its first bytes): write() reports it, the temporary goes, and an
// earlier result is kept as it was, the same file; a new target never
// appears.
TEST(wholeFile, failedWriteOfTheTemporaryRemovesItAndKeepsTheEarlierFile) {
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "earlier result" : "new target");
        Scratch dir;
        if (earlier) writeFile(dir / "result.tsv", "earlier\n");
        const ino_t before = earlier ? statusOf(dir / "result.tsv").st_ino : 0;
        bool written = true;
        {
            WholeFile file(dir / "result.tsv");
            ASSERT_EQ(resultTemporaries(dir.work()).size(), 1u);
            const FileSizeLimit limit(8);  // below the text's 27 bytes
            ASSERT_TRUE(limit.set());
            written = file.write(kText);
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(resultTemporaries(dir.work()).empty());
        if (earlier) {
            EXPECT_EQ(dir.listing(), Lines{"result.tsv"});
            EXPECT_EQ(readFile(dir / "result.tsv"), "earlier\n");
            EXPECT_EQ(statusOf(dir / "result.tsv").st_ino, before);
        } else {
            EXPECT_TRUE(dir.listing().empty());
        }
    }
}

// A rename that fails once the temporary is written: a folder with a file in
// it took the target's name after the writer looked at it. write() reports
// it, the temporary goes, and the folder stays as it is, its file included.
TEST(wholeFile, failedRenameOfTheTemporaryRemovesItAndLeavesTheTargetAsItIs) {
    Scratch dir;
    writeFile(dir / "result.tsv", "earlier\n");
    WholeFile file(dir / "result.tsv");
    ASSERT_EQ(resultTemporaries(dir.work()).size(), 1u);
    fs::remove(dir / "result.tsv");
    writeFile(dir / "result.tsv" / "inside.txt", "earlier\n");

    EXPECT_FALSE(file.write(kText));

    EXPECT_TRUE(resultTemporaries(dir.work()).empty());
    const std::map<std::string, std::string> expected = {{"result.tsv", "<dir>"},
                                                         {"result.tsv/inside.txt", "earlier\n"}};
    EXPECT_EQ(dir.snapshot(), expected);
}

// The signal arrives while two temporaries exist (a result and a plate table
// of a named run); the process ends by that signal and leaves neither.
void signalWhileTemporariesExist(const fs::path& dir, int signal) {
    std::signal(signal, SIG_DFL);  // not ignored, whatever the suite was started with
    zentrimo::removeTemporariesOnSignals();
    WholeFile result(dir / "result.tsv");
    WholeFile table(dir / "new.tsv");
    std::raise(signal);
    std::_Exit(0);  // not reached
}

TEST(wholeFileDeathTest, signalRemovesEveryTemporaryAndEndsTheProcessBySignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Every terminating signal a process may catch, the CPU-time and
    // file-size limits' and a real-time one among them.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU, SIGXFSZ,
                             SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(signal);
        Scratch dir;
        writeFile(dir / "result.tsv", "earlier\n");
        EXPECT_EXIT(signalWhileTemporariesExist(dir.work(), signal), testing::KilledBySignal(signal), "");
        EXPECT_EQ(dir.listing(), Lines{"result.tsv"});
        EXPECT_EQ(readFile(dir / "result.tsv"), "earlier\n");
    }
}

// Files staged apart and committed together: until the commit every target
// is as it was (a signal then leaves them so, and no temporary); the commit
// puts all in place.
void signalBetweenStagingAndCommit(const fs::path& dir) {
    std::signal(SIGTERM, SIG_DFL);
    zentrimo::removeTemporariesOnSignals();
    WholeFile result(dir / "result.tsv");
    WholeFile report(dir / "report.html");
    if (!result.stage("new result\n") || !report.stage("new report\n")) std::_Exit(1);
    std::raise(SIGTERM);
    std::_Exit(0);  // not reached
}

TEST(wholeFileDeathTest, aSignalBeforeTheCommitLeavesEveryTargetAsItWas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Scratch dir;
    writeFile(dir / "result.tsv", "earlier result\n");
    writeFile(dir / "report.html", "earlier report\n");
    EXPECT_EXIT(signalBetweenStagingAndCommit(dir.work()), testing::KilledBySignal(SIGTERM), "");
    const std::map<std::string, std::string> expected = {{"report.html", "earlier report\n"},
                                                         {"result.tsv", "earlier result\n"}};
    EXPECT_EQ(dir.snapshot(), expected);
}

TEST(wholeFile, commitTogetherPutsEveryStagedFileInPlace) {
    Scratch dir;
    writeFile(dir / "result.tsv", "earlier result\n");
    WholeFile result(dir / "result.tsv");
    WholeFile table(dir / "quant.tsv");
    ASSERT_TRUE(result.stage("new result\n"));
    ASSERT_TRUE(table.stage("new table\n"));
    EXPECT_EQ(readFile(dir / "result.tsv"), "earlier result\n");
    EXPECT_FALSE(fs::exists(dir / "quant.tsv"));

    EXPECT_EQ(zentrimo::commitTogether({&result, &table}), 2u);

    const std::map<std::string, std::string> expected = {{"quant.tsv", "new table\n"}, {"result.tsv", "new result\n"}};
    EXPECT_EQ(dir.snapshot(), expected);
}

// A file that was never staged stops the step at itself: those before it
// are in place, it and those after it are discarded, no temporary stays.
TEST(wholeFile, commitTogetherStopsAtAFileThatWasNotStaged) {
    Scratch dir;
    WholeFile first(dir / "first.tsv");
    WholeFile unstaged(dir / "second.tsv");
    WholeFile third(dir / "third.tsv");
    ASSERT_TRUE(first.stage("first\n"));
    ASSERT_TRUE(third.stage("third\n"));

    EXPECT_EQ(zentrimo::commitTogether({&first, &unstaged, &third}), 1u);

    EXPECT_EQ(dir.listing(), Lines{"first.tsv"});
}

}  // namespace
