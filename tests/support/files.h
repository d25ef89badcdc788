// Files for the tests: where the built program and the data folders are, and
// whole files read and written as bytes.
#ifndef ZENTRIMO_TESTS_SUPPORT_FILES_H
#define ZENTRIMO_TESTS_SUPPORT_FILES_H

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace zentrimo::test {

namespace fs = std::filesystem;

// The zentrimo program of this build.
fs::path zentrimoBinary();
// A file of the repository's test data folder (tests/data), e.g. "reps3.tsv"
// or "golden/htPCR_60.tsv".
fs::path dataPath(const std::string& relative);
// A file of the shared data folder beside the repository (../shared), which
// holds the full real plates and their reference outputs. A test that reads
// it starts with ZENTRIMO_REQUIRE_SHARED_DATA() (support/sharedData.h).
fs::path sharedPath(const std::string& relative);
// Empty when the shared data folder is there; otherwise why a test that needs
// it cannot run, naming the folder.
std::string sharedDataMissing();

// The whole file, bytes as they are; empty when it cannot be read.
std::string readFile(const fs::path& path);
// Replaces the file with these bytes, creating missing parent folders;
// throws std::runtime_error when it cannot be written.
void writeFile(const fs::path& path, const std::string& bytes);
// Copies a file of the test data folder to `target`.
void copyData(const std::string& relative, const fs::path& target);

// The status of the name itself (a link is not followed); all zeros when
// there is nothing by that name.
struct stat statusOf(const fs::path& path);
// Its permission bits, set-id and sticky bits included.
unsigned modeOf(const fs::path& path);
// Whether the tests run as root, whom permission checks let through.
bool runningAsRoot();

}  // namespace zentrimo::test

#endif
