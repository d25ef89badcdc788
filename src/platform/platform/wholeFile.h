// Writing a whole result text to its target without ever destroying what the
// target is.
//
// What happens depends on what the name leads to (links followed):
// - nothing yet, or a regular file: the text goes to a temporary file in the
//   target's directory, which is renamed over the target once complete, so a
//   failed write never leaves a truncated result behind. A replaced file
//   keeps its mode and, where the process may set them, its owner and group.
//   A regular file this process may not write, or one that nobody may write
//   (no write permission bit at all, also for root), is refused, not
//   replaced; so is a directory that does not take a new file.
// - a character device, FIFO or socket (/dev/null, a named pipe): it is
//   opened and written in place; it is never renamed over or replaced.
// - a name of one of this process's open descriptors (/dev/stdout,
//   /dev/stderr, /dev/fd/N, /proc/self/fd/N): the text is written to that
//   descriptor where it stands, whatever it leads to.
// - anything else (a directory, a block device): refused.
//
// A temporary exists only between prepare and commit (or discard); while it
// exists its name is registered, and removeTemporariesOnSignals() removes it
// when a terminating signal ends the process. Several files staged apart
// can be committed together (commitTogether), so that the files of one run
// are renamed over their targets in one short step no signal interrupts.
#ifndef ZENTRIMO_PLATFORM_WHOLEFILE_H
#define ZENTRIMO_PLATFORM_WHOLEFILE_H

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zentrimo {

// One target on its way to receiving its text. Preparing early (before a long
// analysis) lets a run hold its temporary while it works; the target itself
// is untouched until write().
class WholeFile;
std::size_t commitTogether(const std::vector<WholeFile*>& files);

class WholeFile {
public:
    // Looks at the target and, for a regular file or a new one, creates the
    // temporary. Nothing is reported here: a target that cannot be written
    // makes write() return false.
    explicit WholeFile(std::filesystem::path target);
    // Removes a temporary that was not renamed over the target.
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Writes `text` as the whole content of the target (in place for a
    // device, FIFO, socket or descriptor name); true when it reached it whole.
    // Call once; later calls return false.
    bool write(const std::string& text) { return stage(text) && commit(); }
    // The first half of write(): the text goes whole into the temporary,
    // and the target stays as it was until commit(). A device, FIFO, socket
    // or descriptor is written here, in place: it has no earlier content to
    // keep. true when the text got there whole. Call once.
    bool stage(const std::string& text);
    // The second half: the staged temporary renamed over the target (nothing
    // to do for a target written in place); true when it took its place.
    // false, with the temporary removed, when nothing was staged.
    bool commit();
    // Leaves the target as it was and removes the temporary, if any.
    void discard();

    // Whether the target is written in place rather than replaced.
    bool inPlace() const { return way_ == Way::inPlace || way_ == Way::descriptor; }

private:
    friend std::size_t commitTogether(const std::vector<WholeFile*>& files);
    bool renameOver();

    enum class Way { refused, replace, inPlace, descriptor };
    std::filesystem::path target_;
    Way way_ = Way::refused;
    int descriptor_ = -1;  // Way::descriptor: the process's own descriptor
    int tempFd_ = -1;      // Way::replace: the open temporary
    int slot_ = -1;        // its registered name; -1 when there is none
    bool done_ = false;    // staged (or discarded): written no more
    bool staged_ = false;  // the text is whole where commit() expects it
};

// Commits staged files as one step: while they are renamed the terminating
// signals are held (one that arrives is handled once all are in place). A
// file that was not staged, or whose rename fails, stops the step there:
// the files before it are in place, it and the rest are discarded. The index
// of that file, or files.size() when all took their place.
std::size_t commitTogether(const std::vector<WholeFile*>& files);

// The descriptor a name stands for when it names one of this process's own
// open descriptors, whether or not it is open: 0, 1, 2 for /dev/stdin,
// /dev/stdout, /dev/stderr, N for /dev/fd/N and /proc/self/fd/N; -1 for any
// other name (a link to them included).
int namedDescriptor(const std::string& name);

// Prepares and writes at once; true when the text reached the target whole.
bool writeWholeFile(const std::filesystem::path& target, const std::string& text);

// Installs the handlers of every signal whose default action ends the
// process and that a process may catch, bar the faults a crash raises (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS, which debuggers and
// sanitizers report): SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
// SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU (the CPU-time limit), SIGXFSZ (the
// file-size limit), SIGPIPE, SIGIO, SIGPWR, SIGSTKFLT and the real-time
// signals. Each removes every registered temporary and then ends the process
// by the same signal, as the default action would (exit status 128 + signal
// in a shell; a core dump where the default makes one). A signal the process
// was started with ignored (nohup, a background job), or has ignored since
// (standard output's SIGPIPE), stays ignored. Call once, early in main, after
// ignoring what the program ignores.
void removeTemporariesOnSignals();

}  // namespace zentrimo

#endif
