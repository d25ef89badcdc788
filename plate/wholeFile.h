// Writing a whole result text to a file the way the result table is written:
// under a temporary name in the target's directory, renamed over the target
// once complete, so a failed write never leaves a truncated result behind.
#ifndef ZENTRIMO_PLATE_WHOLEFILE_H
#define ZENTRIMO_PLATE_WHOLEFILE_H

#include <filesystem>
#include <string>

namespace zentrimo {

// true when the text reached the file whole. A link is followed: the file it
// points to is replaced. A new file gets 0666 less the umask.
bool writeWholeFile(const std::filesystem::path& target, const std::string& text);

}  // namespace zentrimo

#endif
