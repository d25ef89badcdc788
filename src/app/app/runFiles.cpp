#include "app/runFiles.h"

#include "analysis/resultLayout.h"
#include "app/progress.h"
#include "platform/terminal.h"
#include "platform/wholeFile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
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
    bool writeOwned(std::string&& text) override {
        files_[name_] = std::move(text);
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

namespace {

std::string largerThan(std::size_t limit) { return "is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB"; }

}  // namespace

std::string DiskFiles::readFile(const std::string& name, std::size_t limit, std::string& bytes) {
    std::ifstream file(name, std::ios::binary);
    if (!file) return "cannot be read";
    bytes.clear();
    // Room for a file of known size at once; else the room doubles, never
    // past the limit, so a file at the limit holds at most one and a half
    // times it at the peak.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(name, error);
    if (!error && size <= limit) bytes.reserve(static_cast<std::size_t>(size));
    // In pieces, checked against the limit as they come: a file that never
    // ends (a device) is refused at the limit, not when memory runs out.
    std::string piece(64 * 1024, '\0');
    while (file) {
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const std::size_t got = static_cast<std::size_t>(file.gcount());
        if (got > limit - bytes.size()) {
            bytes = std::string();
            return largerThan(limit);
        }
        if (got > bytes.capacity() - bytes.size()) {
            bytes.reserve(std::min(limit, std::max(bytes.size() + got, 2 * bytes.capacity())));
        }
        bytes.append(piece.data(), got);
    }
    return file.bad() ? "cannot be read" : "";
}

std::unique_ptr<PendingFile> DiskFiles::prepare(const std::string& name) { return std::make_unique<DiskFile>(name); }

std::ostream& DiskFiles::standardOutput() { return std::cout; }
std::ostream& DiskFiles::standardError() { return std::cerr; }
bool DiskFiles::standardErrorWatched() { return standardErrorIsTerminal(); }

Problem MemoryFiles::readInput(const std::string& name, InputFormat, std::string& bytes) {
    const auto found = inputs_.find(name);
    if (found == inputs_.end()) return {ProblemKind::inputNotRead, "cannot be opened"};
    bytes = std::move(found->second);
    inputs_.erase(found);
    return {};
}

std::string MemoryFiles::readFile(const std::string& name, std::size_t limit, std::string& bytes) {
    const auto found = inputs_.find(name);
    if (found == inputs_.end()) return "cannot be read";
    if (found->second.size() > limit) return largerThan(limit);
    bytes = found->second;
    return "";
}

std::string MemoryFiles::shown(const std::string& name) const {
    const auto found = shownNames_.find(name);
    if (found != shownNames_.end()) return found->second;
    for (const auto& [input, shownName] : shownNames_) {
        const std::string stem = std::filesystem::path(input).stem().string();
        if (name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 && name[stem.size()] == '.') {
            return std::filesystem::path(shownName).stem().string() + name.substr(stem.size());
        }
    }
    return name;
}

std::unique_ptr<PendingFile> MemoryFiles::prepare(const std::string& name) {
    return std::make_unique<MemoryFile>(files_, name);
}

}  // namespace zentrimo
