// Where a named run reads its inputs and writes its files and lines. On the
// command line that is the file system and the process's standard streams;
// in the page it is memory: the files a person dropped, and the products
// handed back. The run itself is the same code for both.
#ifndef ZENTRIMO_APP_RUNFILES_H
#define ZENTRIMO_APP_RUNFILES_H

#include "base/problem.h"
#include "input/instrumentInput.h"

#include <cstddef>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zentrimo {

// A file on its way to receiving its whole text: prepared before a long
// analysis (on disk its temporary then exists while the run works), written
// once, and committed (RunFiles::commit) with the other files of its run.
// Until then its target is as it was; a file dropped uncommitted leaves it so.
class PendingFile {
public:
    virtual ~PendingFile() = default;
    // true when the text is whole where the commit takes it from (on disk
    // the temporary; a device or standard stream gets it here). Call once.
    bool write(const std::string& text) { return written_ = put(text); }
    // The same for a text the caller has no more use for: a file in memory
    // keeps it as it is instead of a copy, so a large result is not held
    // twice.
    bool writeOwned(std::string&& text) { return written_ = putOwned(std::move(text)); }
    bool written() const { return written_; }

private:
    virtual bool put(const std::string& text) = 0;
    virtual bool putOwned(std::string&& text) { return put(text); }
    bool written_ = false;
};

class RunFiles;

// The files one part of a run writes (an input's result, its other formats,
// report, tables and plate table; the tables of all plates together; the
// log), prepared and written one by one and put in place together, so that
// they are never a mixture of this run's and an earlier one's: a failure or
// a signal before the commit leaves every target as it was.
class OutputSet {
public:
    explicit OutputSet(RunFiles& files) : files_(files) {}
    // Prepares `name` for the set; its temporary exists from now on.
    PendingFile& prepare(const std::string& name);
    // Prepares `name` and writes `text` to it; true when written.
    bool writeWhole(const std::string& name, const std::string& text) { return prepare(name).write(text); }
    bool writeWhole(const std::string& name, std::string&& text) { return prepare(name).writeOwned(std::move(text)); }
    // Puts every file of the set in place as one step: "" when all took
    // their places, else the name of the first that did not (it and those
    // after it are left as they were). Files prepared but never written are
    // dropped, their targets untouched.
    std::string commit();
    RunFiles& files() const { return files_; }

private:
    RunFiles& files_;
    std::vector<std::pair<std::string, std::unique_ptr<PendingFile>>> pending_;
};

class RunFiles {
public:
    virtual ~RunFiles() = default;
    // The whole input `name` ("-": standard input) for `format`; the problem
    // when it cannot be read.
    virtual Problem readInput(const std::string& name, InputFormat format, std::string& bytes) = 0;
    // A whole file that is not an input (the design), of at most `limit`
    // bytes. "" when read; else what stops it: "cannot be read", or "is
    // larger than N MiB" (read no further than the limit).
    virtual std::string readFile(const std::string& name, std::size_t limit, std::string& bytes) = 0;
    virtual std::unique_ptr<PendingFile> prepare(const std::string& name) = 0;
    // Puts the written files (all prepared here) in place together; the
    // index of the first that did not take its place, or files.size().
    virtual std::size_t commit(const std::vector<PendingFile*>& files) = 0;
    virtual std::ostream& standardOutput() = 0;
    virtual std::ostream& standardError() = 0;
    // Whether a person watches standard error (the progress line is drawn
    // only then).
    virtual bool standardErrorWatched() = 0;
    // The name the lines and results show for the file `name` (an input, or
    // a file named after one): on disk the name itself.
    virtual std::string shown(const std::string& name) const { return name; }
};

// The file system (WholeFile for every file written) and the process's own
// streams.
class DiskFiles : public RunFiles {
public:
    Problem readInput(const std::string& name, InputFormat format, std::string& bytes) override;
    std::string readFile(const std::string& name, std::size_t limit, std::string& bytes) override;
    std::unique_ptr<PendingFile> prepare(const std::string& name) override;
    std::size_t commit(const std::vector<PendingFile*>& files) override;
    std::ostream& standardOutput() override;
    std::ostream& standardError() override;
    bool standardErrorWatched() override;
};

// Inputs handed over as bytes, by name, and every file written kept by name;
// the streams kept as text. An input can be read under a name of the
// caller's (the page's "input-1") and shown under another (the person's
// "boggy.tsv"): `shownNames` maps the one to the other, and a file named
// after such an input ("input-1.results.tsv") is shown named after the shown
// name ("boggy.results.tsv"), as the program names the results of that file.
class MemoryFiles : public RunFiles {
public:
    explicit MemoryFiles(std::map<std::string, std::string> inputs, std::map<std::string, std::string> shownNames = {})
        : inputs_(std::move(inputs)), shownNames_(std::move(shownNames)) {}
    // An input's bytes are handed over when it is read, not copied: a run
    // reads each input once, and a large plate is not held twice. A second
    // read of the same input finds it gone ("cannot be opened").
    Problem readInput(const std::string& name, InputFormat format, std::string& bytes) override;
    std::string readFile(const std::string& name, std::size_t limit, std::string& bytes) override;
    std::unique_ptr<PendingFile> prepare(const std::string& name) override;
    std::size_t commit(const std::vector<PendingFile*>& files) override;
    std::ostream& standardOutput() override { return out_; }
    std::ostream& standardError() override { return err_; }
    bool standardErrorWatched() override { return false; }
    std::string shown(const std::string& name) const override;

    // Every file written (the log included), by name, once the run is over;
    // handed over, not copied.
    std::map<std::string, std::string> takeWritten() { return std::move(files_); }
    std::string standardOutputText() const { return out_.str(); }
    std::string standardErrorText() const { return err_.str(); }

private:
    std::map<std::string, std::string> inputs_;
    std::map<std::string, std::string> shownNames_;
    std::map<std::string, std::string> files_;
    std::ostringstream out_;
    std::ostringstream err_;
};

}  // namespace zentrimo

#endif
