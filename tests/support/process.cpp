#include "process.h"

#include "files.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace zentrimo::test {

namespace {

// Owns a posix_spawn_file_actions_t for the length of one spawn.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// The folder that holds the captured console and the standard input text of
// one run, removed when the run has been read.
class CaptureFolder {
public:
    CaptureFolder() {
        std::string pattern = (fs::temp_directory_path() / "zentrimo-run.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no capture folder: " + pattern);
        path_ = pattern;
    }
    ~CaptureFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    CaptureFolder(const CaptureFolder&) = delete;
    CaptureFolder& operator=(const CaptureFolder&) = delete;
    fs::path operator/(const char* name) const { return path_ / name; }

private:
    fs::path path_;
};

void check(int result, const char* what) {
    if (result != 0) throw std::runtime_error(std::string(what) + " failed");
}

// Waits for `pid`, with its resource usage; kills it once the time limit has
// passed.
int waitWithLimit(pid_t pid, double seconds, bool& timedOut, rusage& usage) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
            timedOut = true;
            return status;
        }
        const timespec pause{0, 2'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

// Where the child's three standard streams come from and go to, and where it
// runs: what the spawn's file actions do, for a child started by fork.
struct ChildStreams {
    const char* input = nullptr;  // a file to open as standard input
    int inputDescriptor = -1;     // or this descriptor
    const char* output = nullptr;
    const char* error = nullptr;
    const char* directory = nullptr;
};

// posix_spawn cannot set a resource limit in the child, so a run under an
// address space limit forks. Between fork and exec the child only makes
// system calls: this process may have other threads.
pid_t forkWithLimit(char* const argv[], bool searchPath, const ChildStreams& streams, unsigned long long limit) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid < 0 ? 0 : pid;
    const int in = streams.input != nullptr ? ::open(streams.input, O_RDONLY) : streams.inputDescriptor;
    const int out = ::open(streams.output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(streams.error, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    if (streams.directory != nullptr && ::chdir(streams.directory) != 0) ::_exit(127);
    const rlimit addressSpace{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (::setrlimit(RLIMIT_AS, &addressSpace) != 0) ::_exit(127);
    if (searchPath) {
        ::execvp(argv[0], argv);
    } else {
        ::execve(argv[0], argv, environ);
    }
    ::_exit(127);
}

}  // namespace

ProcessRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunOptions& options) {
    // Everything the child needs is prepared here: argument vector, paths.
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const CaptureFolder capture;
    const std::string outPath = options.output ? options.output->string() : (capture / "stdout").string();
    const std::string errPath = (capture / "stderr").string();
    const std::string inPath = (capture / "stdin").string();
    FileActions actions;
    int pipeEnds[2] = {-1, -1};
    switch (options.input) {
        case Input::devNull:
            check(posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0), "addopen");
            break;
        case Input::text:
            writeFile(inPath, options.inputText);
            check(posix_spawn_file_actions_addopen(actions.get(), 0, inPath.c_str(), O_RDONLY, 0), "addopen");
            break;
        case Input::file:
            check(posix_spawn_file_actions_addopen(actions.get(), 0, options.inputFile.c_str(), O_RDONLY, 0),
                  "addopen");
            break;
        case Input::openPipe:
            // Both ends close on exec; the child gets the read end as its
            // standard input, the write end stays open here until it ends.
            if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
            check(posix_spawn_file_actions_adddup2(actions.get(), pipeEnds[0], 0), "adddup2");
            break;
    }
    check(posix_spawn_file_actions_addopen(actions.get(), 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
          "addopen");
    check(posix_spawn_file_actions_addopen(actions.get(), 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
          "addopen");
    // The child changes folder itself: the test's own working folder never
    // changes, so suites may run cases on several threads.
    const std::string directory = options.directory.string();
    if (!directory.empty()) check(posix_spawn_file_actions_addchdir_np(actions.get(), directory.c_str()), "addchdir");

    ProcessRun run;
    pid_t pid = 0;
    const bool searchPath = program.find('/') == std::string::npos;
    int spawned = 0;
    if (options.addressSpaceLimit) {
        ChildStreams streams;
        switch (options.input) {
            case Input::devNull: streams.input = "/dev/null"; break;
            case Input::text: streams.input = inPath.c_str(); break;
            case Input::file: streams.input = options.inputFile.c_str(); break;
            case Input::openPipe: streams.inputDescriptor = pipeEnds[0]; break;
        }
        streams.output = outPath.c_str();
        streams.error = errPath.c_str();
        if (!directory.empty()) streams.directory = directory.c_str();
        pid = forkWithLimit(argv.data(), searchPath, streams, *options.addressSpaceLimit);
        spawned = pid > 0 ? 0 : -1;
    } else {
        spawned = searchPath ? posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ)
                             : posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), environ);
    }
    if (pipeEnds[0] >= 0) ::close(pipeEnds[0]);
    if (spawned != 0) {
        if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
        return run;
    }
    run.started = true;
    rusage usage{};
    const int status = waitWithLimit(pid, options.timeoutSeconds, run.timedOut, usage);
    run.maxResidentKb = usage.ru_maxrss;
    if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.exitStatus = -WTERMSIG(status);
    if (!options.output) run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

ProcessRun runZentrimo(const std::vector<std::string>& arguments, const RunOptions& options) {
    return runProgram(zentrimoBinary().string(), arguments, options);
}

}  // namespace zentrimo::test
