// The built program writing to targets that are not plain new files, in both
// command-line forms: devices, FIFOs and descriptor names written in place
// and left what they are, earlier results replaced with their mode kept,
// write-protected ones refused; a signal while the result's temporary exists;
// and readers that close their pipe early.
#include "support/fifoReader.h"
#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace zentrimo::test;
using Values = std::vector<std::string>;
using Lines = std::vector<std::string>;

std::string reps3Result() { return readFile(zentrimo::test::dataPath("golden/reps3.bycolumn.tsv")); }
const std::string kEarlierResult = "SampleNames:\tearlier\n\nAnalysis completed without warnings or errors.";

// ----------------------------------------------- the program in the background

// The program started with the given descriptors as standard output and
// error, standard input from /dev/null, in `directory`, with the default
// action for every signal the tests send (whatever the suite inherited).
class Background {
public:
    Background(const fs::path& directory, const Values& arguments, int out, int err) {
        std::vector<std::string> all{zentrimo::test::zentrimoBinary().string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out, 1);
        posix_spawn_file_actions_adddup2(&actions, err, 2);
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) throw std::runtime_error("zentrimo could not be started");
    }
    ~Background() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    void send(int signal) const { ::kill(pid_, signal); }
    // The exit status, or -N when signal N ended it.
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
        return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
    }

private:
    pid_t pid_ = -1;
};

// The write end of a pipe whose reader has already gone: every write to it
// fails at once, as after `| head -c1` has read its byte.
class ClosedPipe {
public:
    ClosedPipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        ::close(ends[0]);
        fd_ = ends[1];
    }
    ~ClosedPipe() { ::close(fd_); }
    ClosedPipe(const ClosedPipe&) = delete;
    ClosedPipe& operator=(const ClosedPipe&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// A file outside the work folder that takes a stream.
class Capture {
public:
    Capture() : fd_(::open((scratch_ / "capture").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {}
    ~Capture() { ::close(fd_); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    int fd() const { return fd_; }
    std::string text() const { return readFile(scratch_ / "capture"); }

private:
    Scratch scratch_;
    int fd_;
};

// ------------------------------------------------------------ targets

enum class Form { named, positional };

Values commandFor(Form form, const std::string& target) {
    if (form == Form::named) return {"-q", "-o", target, "plate.tsv"};
    return {"plate.tsv", target};
}

struct TargetCase {
    const char* name;
    Form form;
    bool needsRoot;
    const char* target;
    void (*prepare)(const fs::path& work);
    int exitStatus;
    // What the target and its folder hold afterwards.
    void (*check)(const fs::path& work, const std::string& readByFifo);
};

void noPreparation(const fs::path&) {}
void makeFifo(const fs::path& work) { ASSERT_EQ(::mkfifo((work / "pipe").c_str(), 0600), 0); }
void makeLinkedFifo(const fs::path& work) {
    makeFifo(work);
    fs::create_symlink("pipe", work / "link");
}
void privateEarlierResult(const fs::path& work) {
    writeFile(work / "result.tsv", kEarlierResult);
    ::chmod((work / "result.tsv").c_str(), 0600);
}
void readOnlyEarlierResult(const fs::path& work) {
    writeFile(work / "result.tsv", kEarlierResult);
    ::chmod((work / "result.tsv").c_str(), 0444);
}

void devNullIsADevice(const fs::path& work, const std::string&) {
    EXPECT_TRUE(S_ISCHR(statusOf("/dev/null").st_mode));
    EXPECT_TRUE(S_ISCHR(statusOf("/dev/full").st_mode));
    EXPECT_EQ(zentrimo::test::listing(work), Lines{"plate.tsv"});
}
void fifoGotTheResult(const fs::path& work, const std::string& read) {
    EXPECT_EQ(read, reps3Result());
    EXPECT_TRUE(S_ISFIFO(statusOf(work / "pipe").st_mode));
    EXPECT_TRUE(resultTemporaries(work).empty());
}
void linkStillLeadsToTheFifo(const fs::path& work, const std::string& read) {
    fifoGotTheResult(work, read);
    EXPECT_TRUE(fs::is_symlink(work / "link"));
}
void replacedKeepingMode(const fs::path& work, const std::string&) {
    EXPECT_EQ(readFile(work / "result.tsv"), reps3Result());
    EXPECT_EQ(modeOf(work / "result.tsv"), 0600u);
    EXPECT_EQ(zentrimo::test::listing(work), (Lines{"plate.tsv", "result.tsv"}));
}
void leftAsItWas(const fs::path& work, const std::string&) {
    EXPECT_EQ(readFile(work / "result.tsv"), kEarlierResult);
    EXPECT_EQ(modeOf(work / "result.tsv"), 0444u);
    EXPECT_EQ(zentrimo::test::listing(work), (Lines{"plate.tsv", "result.tsv"}));
}

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class cliOutputTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(cliOutputTarget, exitStatusAndTargetAfterwards) {
    const TargetCase& c = GetParam();
    // As another user the device rows cannot replace anything; as root a
    // faulty build would replace the machine's /dev/null.
    if (c.needsRoot && !runningAsRoot()) GTEST_SKIP() << "device rows run as root only";
    Scratch scratch;
    zentrimo::test::copyData("reps3.tsv", scratch / "plate.tsv");
    c.prepare(scratch.work());
    const bool toFifo = S_ISFIFO(statusOf(scratch / "pipe").st_mode);
    std::unique_ptr<FifoReader> reader;
    if (toFifo) reader = std::make_unique<FifoReader>(scratch / "pipe");

    const ProcessRun run = scratch.zentrimo(commandFor(c.form, c.target));

    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    // The positional form says so in the analyzer's words, the named form in
    // its summary line.
    if (c.exitStatus == 13) {
        const char* said =
            c.form == Form::named ? "; output file cannot be written -> " : "Error found! Open output file failed!\n";
        EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    }
    c.check(scratch.work(), reader ? reader->text() : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    targets, cliOutputTarget,
    testing::Values(
        TargetCase{"namedDevNull", Form::named, true, "/dev/null", noPreparation, 0, devNullIsADevice},
        TargetCase{"positionalDevNull", Form::positional, true, "/dev/null", noPreparation, 0, devNullIsADevice},
        TargetCase{"namedDevFull", Form::named, true, "/dev/full", noPreparation, 13, devNullIsADevice},
        TargetCase{"positionalDevFull", Form::positional, true, "/dev/full", noPreparation, 13, devNullIsADevice},
        TargetCase{"namedFifo", Form::named, false, "pipe", makeFifo, 0, fifoGotTheResult},
        TargetCase{"positionalFifo", Form::positional, false, "pipe", makeFifo, 0, fifoGotTheResult},
        TargetCase{"namedLinkToFifo", Form::named, false, "link", makeLinkedFifo, 0, linkStillLeadsToTheFifo},
        TargetCase{"positionalLinkToFifo", Form::positional, false, "link", makeLinkedFifo, 0, linkStillLeadsToTheFifo},
        TargetCase{"namedPrivateResult", Form::named, false, "result.tsv", privateEarlierResult, 0,
                   replacedKeepingMode},
        TargetCase{"positionalPrivateResult", Form::positional, false, "result.tsv", privateEarlierResult, 0,
                   replacedKeepingMode},
        TargetCase{"namedReadOnlyResult", Form::named, false, "result.tsv", readOnlyEarlierResult, 13, leftAsItWas},
        TargetCase{"positionalReadOnlyResult", Form::positional, false, "result.tsv", readOnlyEarlierResult, 13,
                   leftAsItWas}),
    [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

TEST(cliOutputTarget, devStdoutIntoAPipeGetsTheResultAndStaysAPipe) {
    // The named form takes /dev/stdout as "-": the diagnostic lines go to
    // standard error and the pipe carries the result alone.
    Scratch scratch;
    zentrimo::test::copyData("reps3.tsv", scratch / "plate.tsv");
    for (const Values& command : {Values{"-o", "/dev/stdout", "plate.tsv"}, Values{"plate.tsv", "/dev/stdout"}}) {
        SCOPED_TRACE(command.front());
        std::string line = "\"$0\"";
        for (const std::string& value : command) line += " " + value;
        // The program's own status comes last on standard error.
        const std::string script = "{ " + line + "; echo \"status $?\" >&2; } | cat";
        const ProcessRun run = scratch.run("sh", {"-c", script, zentrimo::test::zentrimoBinary().string()});
        ASSERT_GE(run.err.size(), 9u);
        EXPECT_EQ(run.err.substr(run.err.size() - 9), "status 0\n");
        const std::string result = reps3Result();
        ASSERT_GE(run.out.size(), result.size());
        // The positional form writes its diagnostic lines to standard output first.
        EXPECT_EQ(run.out.substr(run.out.size() - result.size()), result);
        if (command.front() == "-o") {
            EXPECT_EQ(run.out, result);
        }
        EXPECT_EQ(scratch.listing(), Lines{"plate.tsv"});
    }
}

// ------------------------------------------------------------- signals

// A run whose input is a FIFO that never gets data waits for it forever,
// with its result's temporary already made: the moment is reached for sure
// and held, so the signal meets the temporary without any timing.
TEST(cliSignal, temporaryIsRemovedAndTheRunEndsByTheSignal) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const Form form : {Form::named, Form::positional}) {
            SCOPED_TRACE(std::to_string(signal) + (form == Form::named ? " named" : " positional"));
            Scratch scratch;
            ASSERT_EQ(::mkfifo((scratch / "never.tsv").c_str(), 0600), 0);
            writeFile(scratch / "result.tsv", kEarlierResult);
            const Values command =
                form == Form::named ? Values{"-o", "result.tsv", "never.tsv"} : Values{"never.tsv", "result.tsv"};
            Capture out, err;
            Background run(scratch.work(), command, out.fd(), err.fd());

            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (resultTemporaries(scratch.work()).empty() && std::chrono::steady_clock::now() < deadline) {
                const timespec pause{0, 2'000'000};
                ::nanosleep(&pause, nullptr);
            }
            ASSERT_EQ(resultTemporaries(scratch.work()).size(), 1u) << "no temporary while the input is awaited";
            run.send(signal);

            EXPECT_EQ(run.wait(), -signal);
            EXPECT_EQ(scratch.listing(), (Lines{"never.tsv", "result.tsv"}));
            EXPECT_EQ(readFile(scratch / "result.tsv"), kEarlierResult);
        }
    }
}

// ------------------------------------------------------ closed pipes

struct BrokenPipeCase {
    const char* name;
    Values command;
    bool errorsClosed;  // standard error also goes to a pipe without reader
    int exitStatus;
    bool resultFile;  // result.tsv holds the plate's result afterwards
};

void PrintTo(const BrokenPipeCase& c, std::ostream* os) { *os << c.name; }

class cliBrokenPipe : public testing::TestWithParam<BrokenPipeCase> {};

TEST_P(cliBrokenPipe, diagnosticsNeverStopTheRun) {
    const BrokenPipeCase& c = GetParam();
    Scratch scratch;
    zentrimo::test::copyData("reps3.tsv", scratch / "plate.tsv");
    ClosedPipe out;
    Capture errCapture;
    std::unique_ptr<ClosedPipe> err;
    if (c.errorsClosed) err = std::make_unique<ClosedPipe>();
    Background run(scratch.work(), c.command, out.fd(), err ? err->fd() : errCapture.fd());

    EXPECT_EQ(run.wait(), c.exitStatus);
    if (c.resultFile) {
        EXPECT_EQ(readFile(scratch / "result.tsv"), reps3Result());
        EXPECT_EQ(scratch.listing(), (Lines{"plate.tsv", "result.tsv"}));
    } else {
        EXPECT_EQ(scratch.listing(), Lines{"plate.tsv"});
    }
    if (c.exitStatus == 13) {
        EXPECT_NE(errCapture.text().find("; output file cannot be written -> standard output\n"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    pipes, cliBrokenPipe,
    // --verbose: the named form's per-sample lines go to standard error.
    testing::Values(BrokenPipeCase{"named", {"-o", "result.tsv", "plate.tsv"}, false, 0, true},
                    BrokenPipeCase{"namedBothStreams", {"--verbose", "-o", "result.tsv", "plate.tsv"}, true, 0, true},
                    BrokenPipeCase{"positional", {"plate.tsv", "result.tsv"}, false, 0, true},
                    BrokenPipeCase{"positionalBothStreams", {"plate.tsv", "result.tsv"}, true, 0, true},
                    BrokenPipeCase{"resultToStandardOutput", {"-o", "-", "plate.tsv"}, false, 13, false},
                    BrokenPipeCase{"quietResultToStandardOutput", {"-q", "-o", "-", "plate.tsv"}, false, 13, false},
                    BrokenPipeCase{"help", {"--help"}, false, 0, false}),
    [](const testing::TestParamInfo<BrokenPipeCase>& info) { return std::string(info.param.name); });

}  // namespace
