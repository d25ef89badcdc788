// Runs a program as a process for the end-to-end tests: argument vector, no
// shell, standard input from /dev/null, standard output and error captured
// through files, in a given working directory.
#ifndef ZENTRIMO_TESTS_RDML_PROCESSRUN_H
#define ZENTRIMO_TESTS_RDML_PROCESSRUN_H

#include <filesystem>
#include <string>
#include <vector>

namespace rdmlTest {

struct Finished {
    int status = -1;  // exit status; -1 when it could not start or a signal ended it
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` in `directory`; the captured streams are
// kept in `captureDirectory`, outside the directory the program sees.
Finished runProgram(const std::string& program, const std::vector<std::string>& arguments,
        const std::filesystem::path& directory, const std::filesystem::path& captureDirectory);

std::string readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace rdmlTest

#endif
