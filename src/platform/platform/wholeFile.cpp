#include "platform/wholeFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The browser build's runtime keeps a mask of its own that starts at 0777
// (every new file would get no permission at all); under Node.js the host's
// mask is Node's, and a page, which has no host files, takes the usual 022.
// Asked without eval, which the page's security policy forbids.
// clang-format off
EM_JS(int, hostFileCreationMask, (), {
    return typeof process === 'object' && process.umask ? process.umask() : 0o022;
});
// clang-format on
#endif

namespace zentrimo {

namespace {

// ------------------------------------------------ temporaries and signals

// The names of the temporaries that exist right now, in fixed buffers the
// signal handler may read: a handler must not allocate, lock or touch a
// std::string. One input's run holds a temporary per file it writes (result,
// its other formats, report, tables, plate table) and the log's; the spare
// slots cost nothing.
constexpr int kSlots = 24;
constexpr std::size_t kNameBytes = 4096;
struct PendingTemporary {
    char name[kNameBytes];
    volatile std::sig_atomic_t used;
};
PendingTemporary pending[kSlots];

// The signals whose default action ends the process, bar the faults of a
// crash, which debuggers and sanitizers report; the real-time ones are added
// where the set is made (their numbers are known only at run time).
constexpr int kCleanupSignals[] = {
    SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

template <typename Each>
void forEachCleanupSignal(Each each) {
    for (int signal : kCleanupSignals) each(signal);
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
#endif
}

sigset_t cleanupSignals() {
    sigset_t set;
    sigemptyset(&set);
    forEachCleanupSignal([&set](int signal) { sigaddset(&set, signal); });
    return set;
}

// Holds the cleanup signals back in this thread for a scope, so that a
// temporary and its registration come into being, and go, as one step, and
// so that the files of one run take their places as one step. A signal that
// arrives meanwhile is delivered when the scope ends.
class SignalsHeld {
public:
    SignalsHeld() {
        const sigset_t held = cleanupSignals();
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// Async-signal-safe only: unlink, sigaction and raise. The signal is blocked
// while its handler runs, so the raised one waits until the handler returns
// and then ends the process with the default action.
void removeTemporariesAndEnd(int signal) {
    for (PendingTemporary& temporary : pending) {
        if (temporary.used) ::unlink(temporary.name);
    }
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signal, &defaultAction, nullptr);
    ::raise(signal);
}

// Creates a temporary from `pattern` (ending in XXXXXX) in a free slot; the
// slot's number, or -1 when no temporary could be made. Called with the
// signals held.
int createRegistered(const std::string& pattern, int& fd) {
    if (pattern.size() >= kNameBytes) return -1;
    for (int slot = 0; slot < kSlots; ++slot) {
        PendingTemporary& temporary = pending[slot];
        if (temporary.used) continue;
        std::memcpy(temporary.name, pattern.c_str(), pattern.size() + 1);
        fd = ::mkstemp(temporary.name);
        if (fd < 0) return -1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        temporary.used = 1;
        return slot;
    }
    return -1;
}

void release(int slot) {
    pending[slot].used = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

// ---------------------------------------------------------------- writing

mode_t fileCreationMask() {
#ifdef __EMSCRIPTEN__
    return static_cast<mode_t>(hostFileCreationMask());
#else
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
#endif
}

mode_t newFileMode() { return 0666 & ~fileCreationMask(); }

bool writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

// The names a shell or a pipeline passes instead of a file.
int namedDescriptor(const std::string& name) {
    if (name == "/dev/stdin") return 0;
    if (name == "/dev/stdout") return 1;
    if (name == "/dev/stderr") return 2;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const std::size_t length = std::strlen(prefix);
        if (name.compare(0, length, prefix) != 0 || name.size() == length || name.size() > length + 9) continue;
        int fd = 0;
        for (std::size_t k = length; k < name.size(); ++k) {
            if (name[k] < '0' || name[k] > '9') return -1;
            fd = fd * 10 + (name[k] - '0');
        }
        return fd;
    }
    return -1;
}

namespace {

// Where a link leads: the file it points to is the one replaced, the link stays.
std::filesystem::path followLinks(const std::filesystem::path& target) {
    std::error_code error;
    if (!std::filesystem::is_symlink(target, error)) return target;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
    return error ? target : resolved;
}

bool writableByThisProcess(const std::string& name, const struct stat& status) {
    // Without any write permission bit the file's owner has marked it as not
    // to be changed; the program honours that also when run as root.
    if ((status.st_mode & 0222) == 0) return false;
    return ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

WholeFile::WholeFile(std::filesystem::path target) : target_(std::move(target)) {
    const std::string name = target_.string();
    const int fd = namedDescriptor(name);
    if (fd >= 0) {
        if (::fcntl(fd, F_GETFD) != -1) {
            way_ = Way::descriptor;
            descriptor_ = fd;
        }
        return;
    }
    struct stat status {};
    const bool exists = ::stat(name.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) return;
    if (exists && (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))) {
        way_ = Way::inPlace;
        return;
    }
    if (exists && (!S_ISREG(status.st_mode) || !writableByThisProcess(name, status))) return;

    const std::filesystem::path file = followLinks(target_);
    std::filesystem::path directory = file.parent_path();
    if (directory.empty()) directory = ".";
    const SignalsHeld held;
    slot_ = createRegistered((directory / ".zentrimo-result.XXXXXX").string(), tempFd_);
    if (slot_ < 0) return;
    bool moded = false;
    if (exists) {
        // Owner and group first: changing them may clear set-id bits the mode
        // then restores. Only root may give a file away; elsewhere the
        // temporary keeps this process's owner.
        if (::fchown(tempFd_, status.st_uid, status.st_gid) != 0) {
            // Not permitted: the mode alone is kept.
        }
        moded = ::fchmod(tempFd_, status.st_mode & 07777) == 0;
    } else {
        moded = ::fchmod(tempFd_, newFileMode()) == 0;
    }
    if (!moded) {
        ::close(tempFd_);
        tempFd_ = -1;
        ::unlink(pending[slot_].name);
        release(slot_);
        slot_ = -1;
        return;
    }
    target_ = file;
    way_ = Way::replace;
}

WholeFile::~WholeFile() { discard(); }

void WholeFile::discard() {
    done_ = true;
    if (tempFd_ >= 0) ::close(tempFd_);
    tempFd_ = -1;
    if (slot_ < 0) return;
    const SignalsHeld held;
    ::unlink(pending[slot_].name);
    release(slot_);
    slot_ = -1;
}

bool WholeFile::stage(const std::string& text) {
    if (done_) return false;
    done_ = true;
    switch (way_) {
        case Way::refused: return false;
        case Way::descriptor: return staged_ = writeAll(descriptor_, text);
        case Way::inPlace: {
            const int fd = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) return false;
            // Something else took the name since it was looked at: a regular
            // file is never written over in place.
            struct stat status {};
            const bool special = ::fstat(fd, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
            const bool written = special && writeAll(fd, text);
            return staged_ = ::close(fd) == 0 && written;
        }
        case Way::replace: break;
    }
    const bool written = writeAll(tempFd_, text);
    const bool closed = ::close(tempFd_) == 0;
    tempFd_ = -1;
    if (!(written && closed)) {
        discard();
        return false;
    }
    return staged_ = true;
}

bool WholeFile::commit() {
    const SignalsHeld held;
    return renameOver();
}

// Called with the signals held.
bool WholeFile::renameOver() {
    if (!staged_) {
        discard();
        return false;
    }
    staged_ = false;
    if (way_ != Way::replace) return true;
    const bool renamed = std::rename(pending[slot_].name, target_.c_str()) == 0;
    if (!renamed) ::unlink(pending[slot_].name);
    release(slot_);
    slot_ = -1;
    return renamed;
}

std::size_t commitTogether(const std::vector<WholeFile*>& files) {
    const SignalsHeld held;
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (files[k]->renameOver()) continue;
        for (std::size_t rest = k + 1; rest < files.size(); ++rest) files[rest]->discard();
        return k;
    }
    return files.size();
}

bool writeWholeFile(const std::filesystem::path& target, const std::string& text) {
    WholeFile file(target);
    return file.write(text);
}

void removeTemporariesOnSignals() {
    const sigset_t all = cleanupSignals();
    forEachCleanupSignal([&all](int signal) {
        struct sigaction current {};
        // Ignored stays ignored, and a handler something else installed (a
        // runtime's own) stays in place.
        if (::sigaction(signal, nullptr, &current) != 0) return;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) return;
        struct sigaction action {};
        action.sa_handler = removeTemporariesAndEnd;
        action.sa_mask = all;
        ::sigaction(signal, &action, nullptr);
    });
}

}  // namespace zentrimo
