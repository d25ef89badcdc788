/*
 * Finds the build's program and data folders from paths fixed when the tests are compiled, and
 * reads, writes and inspects whole files; copyData chains dataPath, readFile and writeFile.
 */
#include "files.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace zentrimo::test {

fs::path zentrimoBinary() { return ZENTRIMO_BINARY; }

fs::path dataPath(const std::string& relative) { return fs::path(ZENTRIMO_TEST_DATA_DIR) / relative; }

fs::path sharedPath(const std::string& relative) { return fs::path(ZENTRIMO_SHARED_DIR) / relative; }

std::string sharedDataMissing() {
    std::error_code error;
    // The error_code overload keeps a folder that cannot be checked from throwing; it then counts
    // as absent.
    if (fs::is_directory(ZENTRIMO_SHARED_DIR, error)) return "";
    return "the shared data folder " + std::string(ZENTRIMO_SHARED_DIR) +
           " is absent; it holds the full real plates this test reads";
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, so the range is empty and so is the
    // result.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so a failure while flushing also throws.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void copyData(const std::string& relative, const fs::path& target) { writeFile(target, readFile(dataPath(relative))); }

struct stat statusOf(const fs::path& path) {
    // Zero-initialised because the result of lstat is ignored: on failure the status stays all
    // zeros.
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

unsigned modeOf(const fs::path& path) { return statusOf(path).st_mode & 07777; }

bool runningAsRoot() { return ::geteuid() == 0; }

}  // namespace zentrimo::test
