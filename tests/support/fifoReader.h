// Reads a FIFO to its end on a thread of its own, as a pipeline's reader
// does: for tests of writers that must write into a named pipe in place.
#ifndef ZENTRIMO_TEST_FIFOREADER_H
#define ZENTRIMO_TEST_FIFOREADER_H

#include "support/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

namespace zentrimo::test {

class FifoReader {
public:
    explicit FifoReader(const std::filesystem::path& fifo)
        : fifo_(fifo), thread_([this] { text_ = readFile(fifo_); }) {}
    ~FifoReader() {
        if (thread_.joinable()) text();
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    // What it read; call once the writer has ended. A reader still waiting
    // for a writer that never came is released with an empty text.
    std::string text() {
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        thread_.join();
        return text_;
    }

private:
    std::filesystem::path fifo_;
    std::string text_;
    std::thread thread_;
};

}  // namespace zentrimo::test

#endif
