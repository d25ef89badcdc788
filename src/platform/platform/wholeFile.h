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
// A temporary exists only between prepare and write (or discard); while it
// exists its name is registered, and removeTemporariesOnSignals() removes it
// when SIGINT, SIGTERM or SIGHUP end the process.
#ifndef ZENTRIMO_PLATFORM_WHOLEFILE_H
#define ZENTRIMO_PLATFORM_WHOLEFILE_H

#include <filesystem>
#include <string>

namespace zentrimo {

// One target on its way to receiving its text. Preparing early (before a long
// analysis) lets a run hold its temporary while it works; the target itself
// is untouched until write().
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
    bool write(const std::string& text);
    // Leaves the target as it was and removes the temporary, if any.
    void discard();

private:
    enum class Way { refused, replace, inPlace, descriptor };
    std::filesystem::path target_;
    Way way_ = Way::refused;
    int descriptor_ = -1;  // Way::descriptor: the process's own descriptor
    int tempFd_ = -1;      // Way::replace: the open temporary
    int slot_ = -1;        // its registered name; -1 when there is none
    bool done_ = false;
};

// The descriptor a name stands for when it names one of this process's own
// open descriptors, whether or not it is open: 0, 1, 2 for /dev/stdin,
// /dev/stdout, /dev/stderr, N for /dev/fd/N and /proc/self/fd/N; -1 for any
// other name (a link to them included).
int namedDescriptor(const std::string& name);

// Prepares and writes at once; true when the text reached the target whole.
bool writeWholeFile(const std::filesystem::path& target, const std::string& text);

// Installs the handlers of SIGINT, SIGTERM and SIGHUP that remove every
// registered temporary and then end the process by the same signal, as the
// default action would (exit status 128 + signal in a shell). A signal the
// process was started with ignored (nohup, a background job) stays ignored.
// Call once, early in main.
void removeTemporariesOnSignals();

}  // namespace zentrimo

#endif
