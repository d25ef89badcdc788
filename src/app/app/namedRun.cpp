#include "app/namedRun.h"

#include "analysis/resultLayout.h"
#include "app/progress.h"
#include "app/quantLines.h"
#include "base/memoryShortage.h"
#include "output/jsonResults.h"
#include "output/quantTable.h"
#include "output/rdmlResults.h"
#include "output/runOutcome.h"
#include "output/tidyResults.h"
#include "pipeline/analyzePlate.h"
#include "platform/wholeFile.h"
#include "report/htmlReport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace zentrimo {

namespace fs = std::filesystem;

namespace {

// The input and the result as the lines and results name them.
std::string inputLabel(const FileJob& job, const RunFiles& files) {
    return job.input == "-" ? "standard input" : files.shown(job.input);
}
std::string outputLabel(const FileJob& job, const RunFiles& files) {
    return job.toStandardOutput ? "standard output" : files.shown(job.output);
}

// Whether the job writes its result in `format`, as its result or besides.
bool writesFormat(const NamedOptions& options, const FileJob& job, ResultFormat format) {
    return options.format == format || std::any_of(job.alsoAs.begin(), job.alsoAs.end(),
                                                   [format](const auto& also) { return also.first == format; });
}

// What one input's run is asked to do, from the command line's options and
// the job's files.
RunRequest requestOf(const NamedOptions& options, const RunPlan& plan, const FileJob& job) {
    RunRequest request;
    request.settings = options.settings;
    request.iDirection = options.settings.iDirection;
    request.oDirection = options.settings.oDirection;
    request.jobs = options.jobs;
    request.inputFormat = options.inputFormat;
    request.selection = options.selection;
    // The curves cost memory on large plates; only the report draws them.
    request.keepCurves = !job.report.empty();
    // A new RDML document for a plate table carries its readings.
    request.keepReadings = writesFormat(options, job, ResultFormat::rdml);
    request.keepRdmlDocument = request.keepReadings;
    request.keepPlateTable = options.dumpTable.has_value();
    if (options.quantifies() && !options.combine) request.quant = quantRequestOf(options, plan);
    return request;
}

// The one writer of every format: a FinishedRun in, the file's bytes out;
// the problem when the run's RDML document cannot be used.
Problem resultBytes(const FinishedRun& run, const FileJob& job, ResultFormat format, const RunFiles& files,
                    std::string& bytes) {
    switch (format) {
        case ResultFormat::table: bytes = resultTableText(run.results, run.oDirection); return {};
        case ResultFormat::tidy: bytes = tidyResults(run); return {};
        case ResultFormat::json:
            bytes = jsonResults(run, RunInfo{programVersion(), files.shown(job.input), ""});
            return {};
        case ResultFormat::rdml: {
            const std::string runName =
                job.input == "-" ? "standard input" : fs::path(files.shown(job.input)).stem().string();
            return rdmlResults(run, runName, std::string("Zentrimo ") + programVersion(), bytes);
        }
    }
    return {ProblemKind::outputNotWritten, ""};
}

// Records a result that did not reach its file or standard output whole:
// the run's status becomes kOutputFailed and its error line goes with the
// run's other diagnostic lines.
int outputFailed(FinishedRun& run, const RunMessages& messages) {
    messages.diagnostic(run.lastSample, recordOutputFailure(run));
    return run.status;
}

// Writes the run's result in `format` to standard output or to `file`, the
// job's prepared result file named `name`; returns the file's status (the
// run's status, or kOutputFailed when the result could not be written, with
// its name in `failed` unless an earlier file's is there).
int writeResult(FinishedRun& run, const FileJob& job, ResultFormat format, RunFiles& files, const RunMessages& messages,
                PendingFile* file, const std::string& name, std::string& failed) {
    const auto fail = [&] {
        if (failed.empty()) failed = name;
        return outputFailed(run, messages);
    };
    std::string bytes;
    if (const Problem problem = resultBytes(run, job, format, files, bytes)) {
        messages.say(problem.text);
        return fail();
    }
    if (job.toStandardOutput) {
        std::ostream& out = files.standardOutput();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        return out ? run.status : fail();
    }
    return file->writeOwned(std::move(bytes)) ? run.status : fail();
}

// Writes the HTML report of a finished run after its result, so the page shows
// the same messages the result holds; returns the file's status, kOutputFailed when
// the page could not be written (its name then in `failed` unless an earlier
// file's is there).
int writeReport(const FinishedRun& run, const FileJob& job, OutputSet& outputs, int status, std::ostream& errors,
                std::string& failed) {
    if (job.report.empty()) return status;
    RunFiles& files = outputs.files();
    if (outputs.writeWhole(
            job.report, htmlReport(run, RunInfo{programVersion(), inputLabel(job, files), outputLabel(job, files)}))) {
        return status;
    }
    programLine(errors, "report " + inQuotes(files.shown(job.report)) + " cannot be written");
    if (failed.empty()) failed = files.shown(job.report);
    return kOutputFailed;
}

// Puts a job's written files in place together; returns `status`, or
// kOutputFailed with a line naming the file that did not take its place.
int commitOutputs(OutputSet& outputs, std::ostream& errors, int status, std::string& failed) {
    const std::string refused = outputs.commit();
    if (refused.empty()) return status;
    const std::string shown = outputs.files().shown(refused);
    programLine(errors, inQuotes(shown) + " cannot be written");
    if (failed.empty()) failed = shown;
    return kOutputFailed;
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One line naming the input and why its file ends without results; returns
// `status`.
int stopFile(const RunMessages& messages, ProgressDisplay* progress, const std::string& line, int status) {
    if (progress) progress->clear();
    messages.say(line);
    return status;
}

// One line naming the input and why it cannot be used; returns the exit
// status of the problem's kind.
int refuseInput(const RunMessages& messages, ProgressDisplay* progress, const Problem& problem) {
    return stopFile(messages, progress, problem.text, problemExitStatus(problem.kind));
}

// The reactions of every plate of a combined run, each named by its plate,
// and the reference targets and the annotations their exports mark.
struct CombinedReactions {
    std::vector<QuantReaction> reactions;
    std::vector<std::string> references;
    std::size_t files = 0;
    std::vector<std::string> plates;  // in order of first appearance
    AnnotationList annotations;
};

// Every run of an export is a plate of its own, named by file and run
// ("a.rdml run 'Run1'"); any other input is one plate, named by its file.
void addToCombined(const FinishedRun& run, const NamedOptions& options, const std::string& file,
                   CombinedReactions& combined) {
    ++combined.files;
    for (QuantReaction& r : quantReactions(run.view, options.condition.value_or(""))) {
        r.plate = r.plate.empty() ? file : file + " " + r.plate;
        if (std::find(combined.plates.begin(), combined.plates.end(), r.plate) == combined.plates.end()) {
            combined.plates.push_back(r.plate);
        }
        combined.reactions.push_back(std::move(r));
    }
    for (const SampleOrigin& origin : run.origins) combined.annotations.add(origin.annotations);
    for (const std::string& reference : exportReferences(run.view)) {
        if (std::find(combined.references.begin(), combined.references.end(), reference) == combined.references.end()) {
            combined.references.push_back(reference);
        }
    }
}

// What a job's run goes through besides its files: the lines and the
// progress display.
struct JobContext {
    const NamedOptions& options;
    const RunPlan& plan;
    const RunAdditions& additions;
    RunFiles& files;
    std::ostream& errors;
    std::vector<std::ostream*> lineTargets;
    ProgressDisplay* progress;
    CombinedReactions* combined;
    // Set once a job has come to writing its files: a run that writes
    // nothing leaves the log as it was too.
    bool* writes;
};

// Runs one file: reads and analyses it and writes its result, report and
// tables. Returns its exit status.
int runJob(const JobContext& context, const FileJob& job) {
    const NamedOptions& options = context.options;
    ProgressDisplay* progress = context.progress;
    const RunMessages messages(context.errors, inputLabel(job, context.files), options.quiet, context.lineTargets);
    RunRequest request = requestOf(options, context.plan, job);
    if (progress) {
        progress->beginFile(inputLabel(job, context.files));
        request.onSampleDone = [progress](std::size_t done, std::size_t total) { progress->update(done, total); };
    } else if (context.additions.onSampleDone) {
        request.onSampleDone = [&context, &job](std::size_t done, std::size_t total) {
            context.additions.onSampleDone(context.files.shown(job.input), done, total);
        };
    }
    // The input's files: written one by one, put in place together once
    // all are written. The result's temporary exists from before the input
    // is read; a refused or stopped run removes every temporary, and so does
    // the unwinding when memory runs out, leaving every target as it was.
    OutputSet outputs(context.files);
    PendingFile* resultFile = job.toStandardOutput ? nullptr : &outputs.prepare(job.output);
    std::string bytes;
    if (const Problem problem = context.files.readInput(job.input, options.inputFormat, bytes)) {
        return refuseInput(messages, progress, problem);
    }
    // The name tells the input's format: the name the file is shown under.
    PlateInput input = readInput(job.input == "-" ? "" : context.files.shown(job.input), std::move(bytes), request);
    if (input.problem) return refuseInput(messages, progress, input.problem);
    sayInputNotes(input, messages);
    if (options.dumpTable && !outputs.writeWhole(*options.dumpTable, input.text)) {
        return refuseInput(
            messages, progress,
            {ProblemKind::outputNotWritten, "plate table " + inQuotes(*options.dumpTable) + " cannot be written"});
    }
    FinishedRun run = analyzePlate(std::move(input), request, messages);
    // A run that stopped before its first sample ends with its run status.
    if (run.stoppedBeforeAnySample()) {
        return stopFile(
            messages, progress,
            outcomeWord(runOutcome(run.view)) + " (status " + std::to_string(run.status) + "); nothing written",
            exitStatus(run.status));
    }
    // Quantified with the other plates once all are analysed.
    if (context.combined) addToCombined(run, options, inputLabel(job, context.files), *context.combined);
    // Settings the run's reactions cannot satisfy (a reference that is not
    // among its targets) stop the file before anything is written.
    if (run.quant && !run.quant->problem.empty()) {
        return refuseInput(messages, progress, {ProblemKind::usage, run.quant->problem + "; nothing written"});
    }
    *context.writes = true;
    // The first file that could not be written, named by the summary line.
    std::string failed;
    int status = writeResult(run, job, options.format, context.files, messages, resultFile,
                             outputLabel(job, context.files), failed);
    for (const auto& [format, file] : job.alsoAs) {
        if (status == kOutputFailed) break;
        status = writeResult(run, job, format, context.files, messages, &outputs.prepare(file),
                             context.files.shown(file), failed);
    }
    status = writeReport(run, job, outputs, status, context.errors, failed);
    if (run.quant) status = writeQuantTables(job, *run.quant, status, outputs, context.errors, failed);
    if (progress) progress->clear();
    // All or nothing: one file that could not be written leaves the others'
    // targets as they were too.
    if (status != kOutputFailed) status = commitOutputs(outputs, context.errors, status, failed);

    // A result, report or table that could not be written stops the file
    // like any run-level failure, and the summary names that file.
    RunOutcome outcome = runOutcome(run.view);
    if (status == kOutputFailed) {
        outcome.runStatus = kOutputFailed;
        outcome.completed = false;
    }
    if (!options.quiet || !outcome.completed) {
        messages.say(outcomeCounts(outcome) + "; " + outcomeWord(outcome) + " -> " +
                     (failed.empty() ? outputLabel(job, context.files) : failed));
    }
    if (run.quant && !options.quiet) {
        printQuantSummary(job, *run.quant, testsAsked(options), context.files, messages);
    }
    return namedExitStatus(outcome);
}

// The quantities of every plate together: one line and status 64 for
// settings they cannot satisfy, else their tables and summary lines.
int runCombined(const JobContext& context, CombinedReactions combined) {
    const FileJob& job = context.plan.combined;
    // Named by the plates that came together, the runs of each export
    // counted: "2 plates combined", "3 plates of 2 files combined".
    const std::size_t plates = combined.plates.size();
    std::string label = std::to_string(plates) + (plates == 1 ? " plate" : " plates");
    if (combined.files != plates) {
        label += " of " + std::to_string(combined.files) + (combined.files == 1 ? " file" : " files");
    }
    const RunMessages messages(context.errors, label + " combined", context.options.quiet);
    const QuantRun run =
        quantifyReactions(std::move(combined.reactions), combined.references, combined.annotations.properties(),
                          quantRequestOf(context.options, context.plan), messages);
    if (!run.problem.empty()) {
        return refuseInput(messages, nullptr, {ProblemKind::usage, run.problem + "; no quantities written"});
    }
    *context.writes = true;
    std::string failed;
    OutputSet outputs(context.files);
    int status = writeQuantTables(job, run, 0, outputs, context.errors, failed);
    if (status != kOutputFailed) status = commitOutputs(outputs, context.errors, status, failed);
    if (!context.options.quiet) printQuantSummary(job, run, testsAsked(context.options), context.files, messages);
    return exitStatus(status);
}

int runPlan(const NamedOptions& options, const RunPlan& plan, const RunAdditions& additions, RunFiles& files) {
    // The progress line only where a person watches, and not where the lines
    // of --verbose scroll past.
    std::unique_ptr<ProgressDisplay> progress;
    if (files.standardErrorWatched() && !options.verbose) {
        progress = std::make_unique<ProgressDisplay>(files.standardError(), steadySeconds);
    }
    std::ostream& errors = progress ? progress->lines() : files.standardError();

    // The analyzer's per-sample lines (its progress, diagnostics and the
    // fitters' error lines) say nothing a result does not say better; they
    // go where --verbose and --log ask, named by file and sample, and
    // standard output stays free for a result. The log is a file like the
    // result: its temporary is prepared now, its lines are kept here and
    // written once with the other files.
    OutputSet logOutput(files);
    PendingFile* logFile = options.log ? &logOutput.prepare(*options.log) : nullptr;
    std::ostringstream logLines;
    bool writes = false;
    CombinedReactions combined;
    JobContext context{
        options, plan, additions, files, errors, {}, progress.get(), options.combine ? &combined : nullptr, &writes};
    if (options.verbose) context.lineTargets.push_back(&errors);
    if (logFile) context.lineTargets.push_back(&logLines);

    int firstExit = 0;
    for (const FileJob& job : plan.files) {
        // A file whose run ran out of memory: one line, status 70. Its
        // input, analysis and result's temporary are gone with the unwinding.
        // clang-format off
        const int status = orWhenMemoryRunsOut([&] { return runJob(context, job); }, [&] { return refuseInput(RunMessages(errors, inputLabel(job, files), false), progress.get(),
                                                                                                              {ProblemKind::outOfMemory, "not enough memory"}); });
        // clang-format on
        if (firstExit == 0) firstExit = status;
    }
    if (options.combine) {
        const int status = runCombined(context, std::move(combined));
        if (firstExit == 0) firstExit = status;
    }
    // A run that wrote nothing (every input stopped before its files) leaves
    // an earlier log as it was.
    if (logFile && writes && !(logFile->write(logLines.str()) && logOutput.commit().empty())) {
        if (progress) progress->clear();
        programLine(files.standardError(), "the log " + inQuotes(*options.log) + " cannot be written");
        if (firstExit == 0) firstExit = problemExitStatus(ProblemKind::outputNotWritten);
    }
    return firstExit;
}

}  // namespace

int runNamedCommandLine(const std::vector<std::string>& values, const RunAdditions& additions) {
    DiskFiles disk;
    return runNamedCommandLine(values, additions, disk);
}

int runNamedCommandLine(const std::vector<std::string>& values, const RunAdditions& additions, RunFiles& files) {
    const NamedCommandLine line = parseNamedOptions(values);
    switch (line.request) {
        case NamedRequest::help: files.standardOutput() << namedHelpText() << std::flush; return 0;
        case NamedRequest::version: files.standardOutput() << versionText() << std::flush; return 0;
        case NamedRequest::usageError:
            programLine(files.standardError(), line.problem);
            return problemExitStatus(ProblemKind::usage);
        case NamedRequest::run: break;
    }
    const RunPlan plan = planRun(line.options, additions, &files);
    if (!plan.problem.empty()) {
        programLine(files.standardError(), plan.problem);
        return problemExitStatus(ProblemKind::usage);
    }
    return runPlan(line.options, plan, additions, files);
}

}  // namespace zentrimo
