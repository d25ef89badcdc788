/*
 * Starts a program from an argument vector with posix_spawn, with no shell, in a chosen working
 * directory, with standard input from /dev/null and standard output and error sent into two files
 * under the capture directory. It waits for the child, then reads both files back into the
 * returned Finished. readBytes and writeBytes move whole files as raw bytes.
 */
#include "processRun.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

extern char** environ;

namespace rdmlTest {

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Finished runProgram(const std::string& program, const std::vector<std::string>& arguments,
        const std::filesystem::path& directory, const std::filesystem::path& captureDirectory) {
    Finished finished;
    const std::filesystem::path outPath = captureDirectory / "stdout";
    const std::filesystem::path errPath = captureDirectory / "stderr";
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must outlive the posix_spawn call; the
    // trailing nullptr ends the vector.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child changes into the directory itself, so the test's own working
    // directory never changes.
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A nonzero result is an error number, and Finished then keeps status -1 with empty out and
    // err.
    if (started != 0) return finished;
    int status = 0;
    // Retries a wait that a signal interrupted, so the child is still reaped and its status read.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) finished.status = WEXITSTATUS(status);
    // Read only after the wait, once the child has finished writing both files.
    finished.out = readBytes(outPath);
    finished.err = readBytes(errPath);
    return finished;
}

}  // namespace rdmlTest
