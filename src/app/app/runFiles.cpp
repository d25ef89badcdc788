#include "app/runFiles.h"

#include "analysis/resultLayout.h"
#include "app/progress.h"
#include "platform/terminal.h"
#include "platform/wholeFile.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <utility>

namespace zentrimo {

namespace {

class DiskFile : public PendingFile {
public:
    explicit DiskFile(const std::string& name) : file_(name) {}
    bool write(const std::string& text) override { return file_.write(text); }

private:
    WholeFile file_;
};

class MemoryFile : public PendingFile {
public:
    MemoryFile(std::map<std::string, std::string>& files, std::string name) : files_(files), name_(std::move(name)) {}
    bool write(const std::string& text) override {
        files_[name_] = text;
        return true;
    }

private:
    std::map<std::string, std::string>& files_;
    std::string name_;
};

}  // namespace

Problem DiskFiles::readInput(const std::string& name, InputFormat format, std::string& bytes) {
    if (name == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return {};
    }
    return readNamedInput(name, format, bytes);
}

bool DiskFiles::readFile(const std::string& name, std::string& bytes) {
    std::ifstream file(name, std::ios::binary);
    if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return file || file.eof();
}

std::unique_ptr<PendingFile> DiskFiles::prepare(const std::string& name) { return std::make_unique<DiskFile>(name); }

std::ostream& DiskFiles::standardOutput() { return std::cout; }
std::ostream& DiskFiles::standardError() { return std::cerr; }
bool DiskFiles::standardErrorWatched() { return standardErrorIsTerminal(); }

Problem MemoryFiles::readInput(const std::string& name, InputFormat, std::string& bytes) {
    const auto found = inputs_.find(name);
    if (found == inputs_.end()) return {ProblemKind::inputNotRead, "cannot be opened"};
    bytes = found->second;
    return {};
}

bool MemoryFiles::readFile(const std::string& name, std::string& bytes) {
    const auto found = inputs_.find(name);
    if (found == inputs_.end()) return false;
    bytes = found->second;
    return true;
}

std::unique_ptr<PendingFile> MemoryFiles::prepare(const std::string& name) {
    return std::make_unique<MemoryFile>(files_, name);
}

}  // namespace zentrimo
