/*
 * Provides the two RunFiles back ends and OutputSet's gathering of the files it prepares.
 * OutputSet keeps each prepared file together with its name, hands only the written ones to the
 * back end in order of preparation, and maps the index that comes back to a name. DiskFiles stages
 * each text through a WholeFile and commits them with commitTogether(); MemoryFiles keeps texts in
 * a map by name, and its inputs are moved out when read. Each back end's commit casts the files
 * back to its own kind, so every file passed to it must come from that same back end's prepare().
 */
#include "app/runFiles.h"

#include "analysis/resultLayout.h"
#include "app/progress.h"
#include "platform/terminal.h"
#include "platform/wholeFile.h"

#include <filesystem>
#include <iostream>
#include <iterator>
#include <utility>

namespace zentrimo {

namespace {

class DiskFile : public PendingFile {
public:
    explicit DiskFile(const std::string& name) : file_(name) {}
    WholeFile& file() { return file_; }

private:
    // The written flag is whatever staging the text into the WholeFile returned.
    bool put(const std::string& text) override { return file_.stage(text); }
    WholeFile file_;
};

class MemoryFile : public PendingFile {
public:
    explicit MemoryFile(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    std::string& text() { return text_; }

private:
    bool put(const std::string& text) override {
        text_ = text;
        return true;
    }
    // Moves the text instead of copying it, so a large result is held only once.
    bool putOwned(std::string&& text) override {
        text_ = std::move(text);
        return true;
    }
    std::string name_;
    std::string text_;
};

}  // namespace

PendingFile& OutputSet::prepare(const std::string& name) {
    // The name is kept beside the file because commit() reports a failure by name.
    pending_.emplace_back(name, files_.prepare(name));
    return *pending_.back().second;
}

std::string OutputSet::commit() {
    std::vector<PendingFile*> written;
    std::vector<const std::string*> names;
    for (auto& [name, file] : pending_) {
        // Files that were prepared but not written are left out and dropped at clear(), so their
        // targets stay untouched.
        if (!file->written()) continue;
        written.push_back(file.get());
        names.push_back(&name);
    }
    const std::size_t failed = files_.commit(written);
    // When the back end returns names.size(), every file took its place and the result is "". If
    // three are written and it returns 1, the second file's name is returned.
    std::string failedName = failed < names.size() ? *names[failed] : "";
    // The set is emptied whether or not the commit succeeded, so it can be used again.
    pending_.clear();
    return failedName;
}

Problem DiskFiles::readInput(const std::string& name, InputFormat format, std::string& bytes) {
    if (name == "-") {
        // Standard input is read whole to end of file; format is not used, and this path never
        // reports a problem.
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return {};
    }
    return readNamedInput(name, format, bytes);
}

namespace {

// Integer division rounds down: a limit of 67108864 bytes reads "64 MiB", and a limit of 1.5 MiB
// would read "1 MiB".
std::string largerThan(std::size_t limit) { return "is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB"; }

}  // namespace

// Read as an input is read; only the words differ: a file that is not an
// input is one that "cannot be read", whatever stopped it.
std::string DiskFiles::readFile(const std::string& name, std::size_t limit, std::string& bytes) {
    const Problem problem = readWholeInput(name, limit, bytes);
    if (!problem) return "";
    // Only a problem whose text equals what largerThan(limit) builds is passed on; every other
    // problem becomes "cannot be read".
    return problem.text == largerThan(limit) ? problem.text : "cannot be read";
}

std::unique_ptr<PendingFile> DiskFiles::prepare(const std::string& name) { return std::make_unique<DiskFile>(name); }

std::size_t DiskFiles::commit(const std::vector<PendingFile*>& files) {
    std::vector<WholeFile*> wholeFiles;
    // The static_cast holds only for files made by DiskFiles::prepare().
    for (PendingFile* file : files) wholeFiles.push_back(&static_cast<DiskFile*>(file)->file());
    return commitTogether(wholeFiles);
}

std::ostream& DiskFiles::standardOutput() { return std::cout; }
std::ostream& DiskFiles::standardError() { return std::cerr; }
bool DiskFiles::standardErrorWatched() { return standardErrorIsTerminal(); }

Problem MemoryFiles::readInput(const std::string& name, InputFormat, std::string& bytes) {
    const auto found = inputs_.find(name);
    if (found == inputs_.end()) return {ProblemKind::inputNotRead, "cannot be opened"};
    // The bytes are moved out and the entry erased, so a second read of the same name fails.
    bytes = std::move(found->second);
    inputs_.erase(found);
    return {};
}

std::string MemoryFiles::readFile(const std::string& name, std::size_t limit, std::string& bytes) {
    const auto found = inputs_.find(name);
    if (found == inputs_.end()) return "cannot be read";
    // Unlike readInput, this copies and keeps the entry, so the same file can be read again. The
    // size is checked against the whole stored text.
    if (found->second.size() > limit) return largerThan(limit);
    bytes = found->second;
    return "";
}

std::string MemoryFiles::shown(const std::string& name) const {
    const auto found = shownNames_.find(name);
    if (found != shownNames_.end()) return found->second;
    // With shownNames {"input-1.tsv" to "boggy.tsv"}, the stem is "input-1". "input-1.results.tsv"
    // matches because a '.' follows the stem, giving "boggy.results.tsv"; "input-10.tsv" does not
    // match. The first match in map order wins.
    for (const auto& [input, shownName] : shownNames_) {
        const std::string stem = std::filesystem::path(input).stem().string();
        if (name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 && name[stem.size()] == '.') {
            return std::filesystem::path(shownName).stem().string() + name.substr(stem.size());
        }
    }
    return name;
}

std::unique_ptr<PendingFile> MemoryFiles::prepare(const std::string& name) {
    return std::make_unique<MemoryFile>(name);
}

std::size_t MemoryFiles::commit(const std::vector<PendingFile*>& files) {
    for (PendingFile* file : files) {
        auto& memoryFile = *static_cast<MemoryFile*>(file);
        // A later commit under the same name overwrites the earlier text; the move leaves the
        // MemoryFile's text empty.
        files_[memoryFile.name()] = std::move(memoryFile.text());
    }
    // Storing in memory cannot fail, so every file counts as placed.
    return files.size();
}

}  // namespace zentrimo
