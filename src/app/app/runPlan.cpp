#include "app/runPlan.h"

#include "pipeline/runMessages.h"
#include "platform/wholeFile.h"

#include <filesystem>
#include <map>
#include <utility>

namespace zentrimo {

namespace fs = std::filesystem;

namespace {

// One name per file, whether or not it exists yet: links and "." or ".."
// resolved as far as the path exists. The name is made absolute first: of a
// relative name none of whose parts exists, weakly_canonical() returns the
// name as it stands, so "a.html" and "sub/../a.html" would differ.
fs::path fileKey(const std::string& name) {
    std::error_code error;
    const fs::path absolute = fs::absolute(name, error);
    if (error) return fs::path(name).lexically_normal();
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved;
}

// The directory a result file is written into must exist beforehand.
std::string directoryProblem(const fs::path& directory) {
    std::error_code error;
    const fs::path shown = directory.empty() ? fs::path(".") : directory;
    if (!fs::exists(shown, error)) return "output directory " + inQuotes(shown.string()) + " does not exist";
    if (!fs::is_directory(shown, error)) return "output directory " + inQuotes(shown.string()) + " is not a directory";
    return "";
}

// A file written by the run (`what` names it, "the report 'rep.html'") must
// not be a directory: it would fail only once the analysis is done. Devices
// and FIFOs pass, they are written in place.
std::string directoryTargetProblem(const std::string& what, const std::string& file) {
    std::error_code error;
    return fs::is_directory(file, error) ? what + " is a directory" : "";
}

// A file named on the command line must also go into a directory that
// exists.
std::string targetProblem(const std::string& what, const std::string& file) {
    const std::string directory = directoryProblem(fs::path(file).parent_path());
    return directory.empty() ? directoryTargetProblem(what, file) : directory;
}

// Every file the run reads (each input, the design), each name resolved
// once so that long batches stay quick. replaced() is the one check that
// keeps a written file from replacing any of them.
class ReadFiles {
public:
    ReadFiles(const std::vector<FileJob>& jobs, const NamedOptions& options) {
        for (const FileJob& job : jobs) {
            if (job.input != "-") add(job.input, "the input " + inQuotes(job.input));
        }
        if (options.design) add(*options.design, "the design " + inQuotes(*options.design));
    }

    // What `file` (whose fileKey() is `key`) would replace ("the input
    // 'a.tsv'"), or "" when it is none of the files read. The same file is
    // the same name once resolved, or, where both exist, the same file under
    // another name (a hard link).
    std::string replaced(const std::string& file, const fs::path& key) const {
        const auto found = byKey_.find(key);
        if (found != byKey_.end()) return files_[found->second].second;
        // Links and "." are resolved in the keys: an existing file that is a
        // read file under another name has a second link to it.
        std::error_code error;
        if (!fs::exists(file, error) || fs::hard_link_count(file, error) < 2 || error) return "";
        for (const auto& [name, what] : files_) {
            if (fs::equivalent(file, name, error)) return what;
        }
        return "";
    }

private:
    void add(const std::string& name, std::string what) {
        if (byKey_.emplace(fileKey(name), files_.size()).second) files_.emplace_back(name, std::move(what));
    }
    std::vector<std::pair<std::string, std::string>> files_;  // the name, what it is
    std::map<fs::path, std::size_t> byKey_;
};

// The files written beside the result (the report, the tables, the dumped
// plate table, the log) are checked like a result: each must be a file in a
// directory that exists, and none may replace a file the run reads, the
// result of the same run or another of them, since one would overwrite the
// other.
std::string sideFilesProblem(const FileJob& job, const NamedOptions& options, const ReadFiles& reads) {
    std::vector<std::pair<std::string, std::string>> files;  // what, file name
    if (!job.report.empty()) files.emplace_back("the report", job.report);
    if (!job.quant.empty()) files.emplace_back("the quantification table", job.quant);
    if (!job.stdcurve.empty()) files.emplace_back("the standard curve table", job.stdcurve);
    if (!job.stats.empty()) files.emplace_back("the table of tests", job.stats);
    if (!job.genorm.empty()) files.emplace_back("the reference stability table", job.genorm);
    if (options.dumpTable) files.emplace_back("the plate table", *options.dumpTable);
    if (options.log) files.emplace_back("the log", *options.log);
    if (files.empty()) return "";
    // The results' names, each resolved once for all the side files.
    std::vector<std::pair<fs::path, std::string>> results;
    if (!job.toStandardOutput) results.emplace_back(fileKey(job.output), job.output);
    for (const auto& also : job.alsoAs) results.emplace_back(fileKey(also.second), also.second);
    std::vector<fs::path> keys;
    for (const auto& [what, file] : files) {
        const std::string target = targetProblem(what + " " + inQuotes(file), file);
        if (!target.empty()) return target;
        const fs::path key = fileKey(file);
        const std::string read = reads.replaced(file, key);
        if (!read.empty()) return what + " " + inQuotes(file) + " would replace " + read;
        for (const auto& [resultKey, result] : results) {
            if (key == resultKey) return what + " " + inQuotes(file) + " would replace the result " + inQuotes(result);
        }
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (keys[k] == key) {
                return files[k].first + " and " + what + " would both write " + inQuotes(file);
            }
        }
        keys.push_back(key);
    }
    return "";
}

// Reads and checks the design file; returns the problem, or "".
std::string readDesignFile(const std::string& name, std::optional<Design>& design, RunFiles& files) {
    std::string text;
    const std::string notRead = files.readFile(name, kMaxDesignBytes, text);
    if (!notRead.empty()) return "the design " + inQuotes(name) + " " + notRead;
    Design read;
    const std::string problem = readDesign(std::move(text), read);
    if (!problem.empty()) return "the design " + inQuotes(name) + ": " + problem;
    design = std::move(read);
    return "";
}
}  // namespace

RunPlan planRun(const NamedOptions& options, const RunAdditions& additions, RunFiles* files) {
    RunPlan plan;
    if (options.outputDirectory) {
        plan.problem = directoryProblem(*options.outputDirectory);
        if (!plan.problem.empty()) return plan;
    }
    for (const std::string& input : options.inputs) {
        FileJob job;
        job.input = input;
        if (options.output) {
            // "/dev/stdout" is standard output under another name: the
            // diagnostic lines then go to standard error, as with "-".
            job.toStandardOutput = *options.output == "-" || namedDescriptor(*options.output) == 1;
            if (!job.toStandardOutput) job.output = *options.output;
        } else if (input == "-") {
            job.toStandardOutput = true;
        } else {
            const fs::path directory =
                options.outputDirectory ? fs::path(*options.outputDirectory) : fs::path(input).parent_path();
            job.output = (directory / outputFileName(input, options.format)).string();
        }
        if (!job.toStandardOutput) {
            const fs::path directory = fs::path(job.output).parent_path();
            for (const ResultFormat format : additions.alsoAs) {
                if (format != options.format) {
                    job.alsoAs.emplace_back(format, (directory / outputFileName(input, format)).string());
                }
            }
        }
        if (options.report) {
            job.report = *options.report;
        } else if (additions.reportBeside && !job.toStandardOutput) {
            job.report = (fs::path(job.output).parent_path() / reportFileName(input)).string();
        }
        // The quantities' tables in the files named, or beside a result named
        // after the input.
        const fs::path directory =
            options.outputDirectory ? fs::path(*options.outputDirectory) : fs::path(input).parent_path();
        const bool beside = options.quantifies() && !options.output && input != "-";
        const auto tableFile = [&](const std::optional<std::string>& named, const char* kind) {
            if (named) return *named;
            return beside ? (directory / quantFileName(input, kind)).string() : std::string();
        };
        job.quant = tableFile(options.quant, "quant");
        job.stdcurve = tableFile(options.stdcurve, "stdcurve");
        job.stats = tableFile(options.stats, "stats");
        job.genorm = options.genorm || options.genormTable ? tableFile(options.genormTable, "genorm") : "";
        if (options.combine) {
            // The plates' quantities are written once, for all of them.
            if (plan.files.empty()) {
                plan.combined.input = std::to_string(options.inputs.size()) + " plates combined";
                const fs::path together = options.outputDirectory ? fs::path(*options.outputDirectory)
                                                                  : fs::path(input == "-" ? "" : input).parent_path();
                const auto combinedFile = [&](const std::optional<std::string>& named, const char* kind) {
                    return named ? *named : (together / quantFileName("combined.tsv", kind)).string();
                };
                plan.combined.quant = combinedFile(options.quant, "quant");
                plan.combined.stdcurve = combinedFile(options.stdcurve, "stdcurve");
                plan.combined.stats = combinedFile(options.stats, "stats");
                if (options.genorm || options.genormTable)
                    plan.combined.genorm = combinedFile(options.genormTable, "genorm");
            }
            job.quant = job.stdcurve = job.stats = job.genorm = "";
        }
        plan.files.push_back(job);
    }

    const ReadFiles reads(plan.files, options);
    std::map<fs::path, std::pair<std::size_t, std::string>> outputs;  // the job and the name it gave
    for (std::size_t k = 0; k < plan.files.size(); ++k) {
        const FileJob& job = plan.files[k];
        if (job.toStandardOutput) continue;
        if (options.output) {
            plan.problem = directoryProblem(fs::path(job.output).parent_path());
            if (!plan.problem.empty()) return plan;
        }
        std::vector<std::string> written{job.output};
        for (const auto& also : job.alsoAs) written.push_back(also.second);
        for (const std::string& file : written) {
            // The directory of a result beside its input is the input's.
            plan.problem = directoryTargetProblem("the result " + inQuotes(file), file);
            if (!plan.problem.empty()) return plan;
            // A result must not replace an input or the design before (or
            // after) it is read.
            const fs::path key = fileKey(file);
            const std::string read = reads.replaced(file, key);
            if (!read.empty()) {
                plan.problem = "the result of " + inQuotes(job.input) + " would replace " + read;
                return plan;
            }
            const auto earlier = outputs.emplace(key, std::make_pair(k, file));
            if (!earlier.second) {
                const FileJob& first = plan.files[earlier.first->second.first];
                plan.problem = inQuotes(first.input) + " and " + inQuotes(job.input) + " would both write " +
                               inQuotes(earlier.first->second.second);
                return plan;
            }
        }
    }
    for (const FileJob& job : plan.files) {
        plan.problem = sideFilesProblem(job, options, reads);
        if (!plan.problem.empty()) return plan;
    }
    if (options.combine) {
        plan.problem = sideFilesProblem(plan.combined, options, reads);
        if (!plan.problem.empty()) return plan;
        for (const FileJob& job : plan.files) {
            for (const std::string* table :
                 {&plan.combined.quant, &plan.combined.stdcurve, &plan.combined.stats, &plan.combined.genorm}) {
                if (!table->empty() && !job.toStandardOutput && fileKey(*table) == fileKey(job.output)) {
                    plan.problem =
                        "the combined table " + inQuotes(*table) + " would replace the result " + inQuotes(job.output);
                    return plan;
                }
            }
        }
    }
    if (options.design) {
        DiskFiles disk;
        plan.problem = readDesignFile(*options.design, plan.design, files != nullptr ? *files : disk);
    }
    return plan;
}

}  // namespace zentrimo
