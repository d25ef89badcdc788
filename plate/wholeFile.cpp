/*
 * Replaces a file's contents by writing the text to an mkstemp file in the target's directory,
 * giving it a new file's mode, closing it and renaming it over the target. On any failure the
 * temporary file is removed and false is returned.
 */
#include "plate/wholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace zentrimo {

namespace {

// The umask can only be read by setting it, so it is set to 0 and restored at once; with umask 022
// the mode is 0666 & ~022 = 0644.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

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

bool writeWholeFile(const std::filesystem::path& target, const std::string& text) {
    std::error_code ignored;
    std::filesystem::path file = target;
    if (std::filesystem::is_symlink(target, ignored)) {
        std::error_code linkError;
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, linkError);
        if (!linkError) file = resolved;
    }
    std::filesystem::path directory = file.parent_path();
    if (directory.empty()) directory = ".";
    std::string tempName = (directory / ".zentrimo-result.XXXXXX").string();

    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) return false;
    // mkstemp creates the file as 0600; fchmod gives it the mode a new file would get.
    const bool written = ::fchmod(fd, newFileMode()) == 0 && writeAll(fd, text);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(tempName.c_str(), file.c_str()) != 0) {
        std::filesystem::remove(tempName, ignored);
        return false;
    }
    return true;
}

}  // namespace zentrimo
