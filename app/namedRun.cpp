#include "app/namedRun.h"

#include "analysis/Zentrimo.h"
#include "analysis/resultLayout.h"
#include "app/prefixedLines.h"
#include "app/progress.h"
#include "input/instrumentInput.h"
#include "input/rdmlArchive.h"
#include "input/sampleOrigin.h"
#include "output/jsonResults.h"
#include "output/experimentTables.h"
#include "output/quantTable.h"
#include "output/rdmlResults.h"
#include "output/resultView.h"
#include "output/runOutcome.h"
#include "output/tidyResults.h"
#include "plate/wholeFile.h"
#include "report/htmlReport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <streambuf>
#include <utility>
#include <vector>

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

std::string inQuotes(const std::string& text) { return "'" + text + "'"; }

// The directory a result file is written into must exist beforehand.
std::string directoryProblem(const fs::path& directory) {
    std::error_code error;
    const fs::path shown = directory.empty() ? fs::path(".") : directory;
    if (!fs::exists(shown, error)) return "output directory " + inQuotes(shown.string()) + " does not exist";
    if (!fs::is_directory(shown, error)) return "output directory " + inQuotes(shown.string()) + " is not a directory";
    return "";
}

// The files written beside the result (the report, the dumped plate table)
// are checked like a result: each one's directory must exist, and none may
// replace an input, the result of the same run or another of them, since
// one would overwrite the other. Every such check is here.
std::string sideFilesProblem(const FileJob& job, const NamedOptions& options,
                             const std::map<fs::path, std::size_t>& inputs) {
    std::vector<std::pair<std::string, std::string>> files;  // what, file name
    if (!job.report.empty()) files.emplace_back("the report", job.report);
    if (!job.quant.empty()) files.emplace_back("the quantification table", job.quant);
    if (!job.stdcurve.empty()) files.emplace_back("the standard curve table", job.stdcurve);
    if (!job.stats.empty()) files.emplace_back("the table of tests", job.stats);
    if (!job.genorm.empty()) files.emplace_back("the reference stability table", job.genorm);
    if (options.dumpTable) files.emplace_back("the plate table", *options.dumpTable);
    if (options.log) files.emplace_back("the log", *options.log);
    std::vector<fs::path> keys;
    for (const auto& [what, file] : files) {
        const std::string directory = directoryProblem(fs::path(file).parent_path());
        if (!directory.empty()) return directory;
        const fs::path key = fileKey(file);
        if (inputs.count(key) > 0) {
            return what + " " + inQuotes(file) + " would replace the input " + inQuotes(job.input);
        }
        if (options.design && key == fileKey(*options.design)) {
            return what + " " + inQuotes(file) + " would replace the design " + inQuotes(*options.design);
        }
        if (!job.toStandardOutput && key == fileKey(job.output)) {
            return what + " " + inQuotes(file) + " would replace the result " + inQuotes(job.output);
        }
        for (const auto& also : job.alsoAs) {
            if (key == fileKey(also.second)) {
                return what + " " + inQuotes(file) + " would replace the result " + inQuotes(also.second);
            }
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
std::string readDesignFile(const std::string& name, std::optional<Design>& design) {
    std::ifstream file(name, std::ios::binary);
    std::string text;
    if (file) text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file && !file.eof()) return "the design " + inQuotes(name) + " cannot be read";
    Design read;
    const std::string problem = readDesign(text, read);
    if (!problem.empty()) return "the design " + inQuotes(name) + ": " + problem;
    design = std::move(read);
    return "";
}

std::string inputLabel(const FileJob& job) { return job.input == "-" ? "standard input" : job.input; }
std::string outputLabel(const FileJob& job) { return job.toStandardOutput ? "standard output" : job.output; }

// The named form hands on the same settings as the positional one, and the
// number of threads.
void applyOptions(Zentrimo& analyzer, const NamedOptions& options) {
    applySettings(analyzer, options.settings);
    analyzer.hooks.jobs = options.jobs;
}

// A result that did not reach its file or standard output whole is an output
// failure, reported as the result table reports one.
int outputFailed(Zentrimo& analyzer) { return analyzer.reportOutputFailure(); }

int writeToStandardOutput(Zentrimo& analyzer, const std::string& text) {
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
    return std::cout ? analyzer.errorCode : outputFailed(analyzer);
}

// What an input leaves for the outputs besides the analysis.
struct InputKept {
    SampleOrigins origins;     // one per sample of an instrument export
    std::string rdmlDocument;  // an RDML export's document, when results go back into it
};

// Writes a result to standard output or to `file`, the job's prepared result
// file.
int writeText(Zentrimo& analyzer, const FileJob& job, const std::string& text, WholeFile* file) {
    if (job.toStandardOutput) return writeToStandardOutput(analyzer, text);
    return file->write(text) ? analyzer.errorCode : outputFailed(analyzer);
}

// The results as an RDML archive: written into the export's own document, or
// a new document for a plate table (or an RDES export, which has none).
int writeRdml(Zentrimo& analyzer, const FileJob& job, const InputKept& kept, std::ostream& errors, WholeFile* file) {
    const ResultView results = viewResults(analyzer, kept.origins);
    const std::string method = std::string("Zentrimo ") + programVersion();
    std::string xml;
    std::string problem;
    if (kept.rdmlDocument.empty()) {
        const std::string runName = job.input == "-" ? "standard input" : fs::path(job.input).stem().string();
        xml = rdmlFromPlate(results, analyzer.sampleReadings, runName, method);
    } else if (!rdmlWithResults(kept.rdmlDocument, results, method, xml, problem)) {
        errors << "zentrimo: " << inputLabel(job) << ": " << problem << std::endl;
        return outputFailed(analyzer);
    }
    std::string archive;
    if (!packRdmlDocument(xml, archive, problem)) {
        errors << "zentrimo: " << inputLabel(job) << ": " << problem << std::endl;
        return outputFailed(analyzer);
    }
    return writeText(analyzer, job, archive, file);
}

// Writes the analyzer's results in the chosen format to standard output or
// to `file`, the job's prepared result file; returns the file's status (the
// run's status, or kOutputFailed when the result could not be written).
int writeResult(Zentrimo& analyzer, const FileJob& job, const NamedOptions& options, ResultFormat format,
                const InputKept& kept, const QuantRun* quant, std::ostream& errors, WholeFile* file) {
    const SampleOrigins& origins = kept.origins;
    if (format == ResultFormat::rdml) return writeRdml(analyzer, job, kept, errors, file);
    if (format == ResultFormat::table) {
        std::string text;
        analyzer.saveResults(text, options.settings.oDirection);
        return writeText(analyzer, job, text, file);
    }
    const ResultView results = viewResults(analyzer, origins);
    std::string text;
    if (format == ResultFormat::tidy) {
        text = tidyResults(results);
    } else {
        // An instrument export reaches the analyzer as a table by column.
        const bool byRow = options.settings.iDirection == 1 && origins.empty();
        text = jsonResults(results, RunInfo{programVersion(), job.input, "", byRow,
                                            quant ? &quant->quantification : nullptr, quant});
    }
    return writeText(analyzer, job, text, file);
}

// A run that stopped before its first sample (the input missing, empty,
// unreadable or without data, a first data index below 1, equal cycles in the
// first sample) has no result to give: its file would hold the error lines
// alone, in place of whatever stood there. Such a run writes nothing.
bool stoppedBeforeAnySample(const Zentrimo& analyzer) { return analyzer.sampleResults.empty(); }

// Writes the HTML report of a finished run after its result, so the page shows
// the same messages the result holds; returns the file's status, kOutputFailed when
// the page could not be written.
int writeReport(const Zentrimo& analyzer, const FileJob& job, const NamedOptions& options,
                const SampleOrigins& origins, const QuantRun* quant, int status, std::ostream& errors) {
    if (job.report.empty()) return status;
    RunInfo info{programVersion(), inputLabel(job), outputLabel(job), options.settings.iDirection == 1,
                 quant ? &quant->quantification : nullptr, quant};
    if (writeWholeFile(job.report, htmlReport(analyzer, info, origins))) return status;
    errors << "zentrimo: report " << inQuotes(job.report) << " cannot be written" << std::endl;
    return kOutputFailed;
}

// The relative quantities of a finished run and the experiment around them:
// its samples as reactions, the design applied (its warnings on `errors`
// unless -q), the references the command line names or else those the
// export marks, the standard curves of its standards (whose efficiency
// --efficiency standard-curve takes), the tests between its conditions and,
// when asked, the stability of reference candidates.
// The quantities of reactions from one input or, with --combine, several.
QuantRun quantifyReactions(std::vector<QuantReaction> reactions, const std::vector<std::string>& marked,
                           const NamedOptions& options, const std::optional<Design>& design,
                           const std::function<void(const std::string&)>& warn) {
    if (design) {
        for (const std::string& warning : applyDesign(*design, reactions)) warn(warning);
    }
    QuantRun run;
    run.curves = standardCurves(reactions, quantify(reactions, QuantSettings{}));
    QuantSettings settings;
    if (options.efficiency) settings.efficiency = *options.efficiency;
    for (const StandardCurve& curve : run.curves) {
        for (const LeftOut& point : curve.leftOut) {
            if (point.reason != "not analysed") warn("standard " + point.name + ": " + point.reason + ", left out");
        }
        if (!std::isnan(curve.efficiency)) {
            settings.efficiency.fromCurves[curve.target] = {curve.efficiency, curve.efficiencySe};
        }
    }
    settings.references = options.references ? *options.references : marked;
    settings.calibrator = options.calibrator;
    settings.interRunCalibrators = options.interRunCalibrators.value_or(std::vector<std::string>{});
    run.quantification = quantify(reactions, settings);
    run.problem = run.quantification.problem;
    if (!run.problem.empty()) return run;
    addAbsoluteQuantities(run.quantification, run.curves);
    run.tests = conditionTests(run.quantification, options.control, options.nonparametric);
    run.problem = run.tests.problem;
    if (!run.problem.empty()) return run;
    if (options.genorm || options.genormTable) {
        run.stability = candidateStability(run.quantification, options.genorm.value_or(std::vector<std::string>{}));
        run.problem = run.stability->problem;
    }
    return run;
}

// A warning about the quantities of `label`, unless -q.
std::function<void(const std::string&)> quantWarnings(const std::string& label, const NamedOptions& options,
                                                      std::ostream& errors) {
    return [label, &options, &errors](const std::string& warning) {
        if (!options.quiet) errors << "zentrimo: " << label << ": warning: " << warning << std::endl;
    };
}

QuantRun quantifyRun(const Zentrimo& analyzer, const FileJob& job, const NamedOptions& options,
                     const InputKept& kept, const std::optional<Design>& design, std::ostream& errors) {
    const ResultView results = viewResults(analyzer, kept.origins);
    return quantifyReactions(quantReactions(results, options.condition.value_or("")), exportReferences(results),
                             options, design, quantWarnings(inputLabel(job), options, errors));
}

// Writes one table of the quantities where the job names a file and the run
// has its content; returns the file's status, kOutputFailed when the table
// could not be written.
int writeQuantTable(const std::string& file, bool hasContent, const std::string& what,
                    const std::function<std::string()>& text, int status, std::ostream& errors) {
    if (file.empty() || !hasContent) return status;
    if (writeWholeFile(file, text())) return status;
    errors << "zentrimo: " << what << " " << inQuotes(file) << " cannot be written" << std::endl;
    return kOutputFailed;
}

int writeQuantTables(const FileJob& job, const QuantRun* quant, int status, std::ostream& errors) {
    if (quant == nullptr) return status;
    status = writeQuantTable(job.quant, !quant->quantification.rows.empty(), "the quantification table",
                             [&] { return quantTable(quant->quantification); }, status, errors);
    status = writeQuantTable(job.stdcurve, !quant->curves.empty(), "the standard curve table",
                             [&] { return standardCurveTable(quant->curves); }, status, errors);
    status = writeQuantTable(job.stats, !quant->tests.rows.empty(), "the table of tests",
                             [&] { return testTable(quant->tests); }, status, errors);
    status = writeQuantTable(job.genorm, quant->stability.has_value(), "the reference stability table",
                             [&] { return stabilityTable(*quant->stability); }, status, errors);
    return status;
}

// Whether the command line asks for tests between conditions, so that a run
// without conditions says it has none.
bool testsAsked(const NamedOptions& options) { return options.stats || options.control || options.nonparametric; }

// The summary lines of the quantities, one per part the run made, and the
// tests' line when they were asked for.
void printQuantSummary(const FileJob& job, const QuantRun& quant, bool testsAsked, std::ostream& errors) {
    const std::string file = "zentrimo: " + inputLabel(job) + ": ";
    const auto destination = [](const std::string& table, bool hasContent) {
        if (!hasContent) return std::string("; no table written");
        if (table.empty()) return std::string("; no table written (name its file to get one)");
        return " -> " + table;
    };
    const Quantification& q = quant.quantification;
    errors << file << "quantification: " << quantSummary(q);
    if (q.rows.empty()) {
        errors << "; no quantification table written" << std::endl;
    } else if (job.quant.empty()) {
        errors << "; no table written (--quant FILE writes one)" << std::endl;
    } else {
        errors << " -> " << job.quant << std::endl;
    }
    if (!quant.curves.empty()) {
        errors << file << "standard curves: " << standardCurveSummary(quant.curves)
               << destination(job.stdcurve, true) << std::endl;
    }
    if (!quant.tests.conditions.empty() || testsAsked) {
        errors << file << "tests: " << testSummary(quant.tests)
               << destination(job.stats, !quant.tests.rows.empty()) << std::endl;
    }
    if (quant.stability) {
        errors << file << "reference stability: " << stabilitySummary(*quant.stability)
               << destination(job.genorm, true) << std::endl;
    }
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Reads text in place as a stream, without a copy of a plate that may be
// hundreds of megabytes.
class TextBuffer : public std::streambuf {
public:
    explicit TextBuffer(std::string& text) { setg(text.data(), text.data(), text.data() + text.size()); }
};

// One line naming the input and why it cannot be used; returns its exit status.
int refuseInput(const FileJob& job, const std::string& problem, int status, std::ostream& errors) {
    errors << "zentrimo: " << inputLabel(job) << ": " << problem << std::endl;
    return status;
}

// Whether the job writes its result in `format`, as its result or besides.
bool writesFormat(const NamedOptions& options, const FileJob& job, ResultFormat format) {
    return options.format == format ||
           std::any_of(job.alsoAs.begin(), job.alsoAs.end(), [format](const auto& also) { return also.first == format; });
}

// Reads the input in its format and analyses it. An RDML or RDES export goes
// through its reader into curves, which the analyzer takes as a table by
// column without building one, or into their plate table (see PlateInput);
// the samples' wells and sample types go to `origins`.
// Returns 0 once the analyzer has run, or the exit status of an input that
// cannot be used (one line on `errors`, nothing written).
int analyzeInput(Zentrimo& analyzer, const FileJob& job, const NamedOptions& options, std::ostream& errors,
                 InputKept& kept) {
    PlateInputWants wants;
    wants.tableBytes = options.dumpTable.has_value();
    wants.rdmlDocument = writesFormat(options, job, ResultFormat::rdml);
    PlateInput input = readPlateInput(job.input, options.inputFormat, options.selection, std::cin, wants);
    const bool table = input.format == InputFormat::tsv;
    if (!input.problem.empty()) return refuseInput(job, input.problem, input.problemExit, errors);
    if (input.readByAnalyzer) {
        analyzer.plateAnalyze(fs::path(job.input), options.settings.iDirection);
        return 0;
    }
    if (!input.summary.empty() && !options.quiet) {
        errors << "zentrimo: " << inputLabel(job) << ": " << input.summary << std::endl;
        for (const std::string& warning : input.warnings) {
            errors << "zentrimo: " << inputLabel(job) << ": warning: " << warning << std::endl;
        }
    }
    if (options.dumpTable && !writeWholeFile(*options.dumpTable, input.text)) {
        return refuseInput(job, "plate table '" + *options.dumpTable + "' cannot be written", exitStatus(kOutputFailed),
                           errors);
    }
    kept.origins = std::move(input.origins);
    kept.rdmlDocument = std::move(input.rdmlDocument);
    if (!table && input.curves.empty()) {
        analyzer.plateAnalyze(std::move(input.text), 0);
        return 0;
    }
    if (!table) {
        // The curves are handed over as they are, each with its own cycles.
        std::vector<Zentrimo::NamedCurve> curves;
        curves.reserve(input.curves.size());
        for (InstrumentCurve& curve : input.curves) {
            curves.push_back({std::move(curve.name), std::move(curve.cycles), std::move(curve.readings)});
        }
        input.curves.clear();
        analyzer.curvesAnalyze(curves);
        return 0;
    }
    TextBuffer buffer(input.text);
    std::istream text(&buffer);
    analyzer.plateAnalyze(text, options.settings.iDirection);
    return 0;
}

// Runs one file: reads and analyses it and writes its result and report.
// Returns its exit status.
// The reactions of every plate of a combined run, each named by its plate,
// and the reference targets their exports mark.
struct CombinedReactions {
    std::vector<QuantReaction> reactions;
    std::vector<std::string> references;
};

// A line of the analyzer as the named form prints it: a sample's failure
// line (the positional form's "Error found! No Exponential phase found!")
// names the outcome and says what it means and what to try, in the words
// of the report and the tidy and JSON messages; a negative control of an
// export without amplification is said to be what it should. Other lines
// stay as they are.
std::string namedLine(const std::string& line, const Zentrimo& analyzer, const SampleOrigins& origins) {
    for (const OutcomeText& outcome : kOutcomeTexts) {
        if (line != sampleFailureLine(outcome.status)) continue;
        const std::size_t sample = analyzer.sampleIndex > 0 ? static_cast<std::size_t>(analyzer.sampleIndex) : 0;
        const bool control =
                sample > 0 && sample <= origins.size() && isNegativeControl(origins[sample - 1].sampleType);
        return failureLine(outcome.status, control);
    }
    return line;
}

int runJob(const NamedOptions& options, const RunPlan& plan, const FileJob& job,
           const std::vector<std::ostream*>& lineTargets, std::ostream& errors, ProgressDisplay* progress,
           const RunAdditions& additions, CombinedReactions* combined) {
    Zentrimo analyzer;
    applyOptions(analyzer, options);
    // Before the lines: their wording reads the samples' origins.
    InputKept kept;
    PrefixedLines sampleLines(
            lineTargets,
            [&job, &analyzer] {
                const std::string file = "zentrimo: " + inputLabel(job) + ": ";
                return analyzer.sampleIndex > 0 ? file + "sample " + std::to_string(analyzer.sampleIndex) + ": "
                                                : file;
            },
            [&analyzer, &kept](const std::string& line) { return namedLine(line, analyzer, kept.origins); });
    std::ostream sampleLineStream(&sampleLines);
    analyzer.setStreams(sampleLineStream, sampleLineStream);
    // The curves cost memory on large plates; only the report draws them.
    analyzer.hooks.keepCurves = !job.report.empty();
    if (progress) {
        progress->beginFile(inputLabel(job));
        analyzer.hooks.onSampleDone = [progress](std::size_t done, std::size_t total) { progress->update(done, total); };
    } else if (additions.onSampleDone) {
        analyzer.hooks.onSampleDone = [&additions, &job](std::size_t done, std::size_t total) {
            additions.onSampleDone(job.input, done, total);
        };
    }
    // A new RDML document for a plate table carries its readings.
    analyzer.hooks.keepReadings = writesFormat(options, job, ResultFormat::rdml);
    // The result's temporary exists from before the input is read until
    // the result takes its place; a refused or stopped run removes it, and
    // so does the unwinding when memory runs out.
    std::optional<WholeFile> resultFile;
    if (!job.toStandardOutput) resultFile.emplace(job.output);
    const int refused = analyzeInput(analyzer, job, options, errors, kept);
    if (refused != 0) {
        if (progress) progress->clear();
        return refused;
    }
    if (stoppedBeforeAnySample(analyzer)) {
        if (progress) progress->clear();
        const int status = analyzer.errorCode;
        errors << "zentrimo: " << inputLabel(job) << ": " << outcomeWord(runOutcome(viewResults(analyzer)))
               << " (status " << status << "); nothing written" << std::endl;
        return exitStatus(status);
    }
    // Settings the run's reactions cannot satisfy (a reference that is not
    // among its targets) stop the file before anything is written.
    if (combined) {
        // Quantified with the other plates once all are analysed.
        const ResultView results = viewResults(analyzer, kept.origins);
        for (QuantReaction& r : quantReactions(results, options.condition.value_or(""))) {
            r.plate = inputLabel(job);
            combined->reactions.push_back(std::move(r));
        }
        for (const std::string& reference : exportReferences(results)) {
            if (std::find(combined->references.begin(), combined->references.end(), reference) ==
                combined->references.end()) {
                combined->references.push_back(reference);
            }
        }
    }
    std::optional<QuantRun> quantities;
    if (options.quantifies() && !combined) {
        quantities = quantifyRun(analyzer, job, options, kept, plan.design, errors);
        if (!quantities->problem.empty()) {
            if (progress) progress->clear();
            return refuseInput(job, quantities->problem + "; nothing written", kUsageErrorExit, errors);
        }
    }
    const QuantRun* quant = quantities ? &*quantities : nullptr;
    int status = writeResult(analyzer, job, options, options.format, kept, quant, errors,
                             resultFile ? &*resultFile : nullptr);
    for (const auto& [format, file] : job.alsoAs) {
        if (status == kOutputFailed) break;
        WholeFile also(file);
        status = writeResult(analyzer, job, options, format, kept, quant, errors, &also);
    }
    status = writeReport(analyzer, job, options, kept.origins, quant, status, errors);
    status = writeQuantTables(job, quant, status, errors);
    if (progress) progress->clear();

    // A result or report that could not be written stops the file like any
    // run-level failure.
    RunOutcome outcome = runOutcome(viewResults(analyzer, kept.origins));
    if (status == kOutputFailed) {
        outcome.runStatus = kOutputFailed;
        outcome.completed = false;
    }
    if (!options.quiet || !outcome.completed) {
        errors << "zentrimo: " << inputLabel(job) << ": " << outcomeCounts(outcome) << "; " << outcomeWord(outcome)
               << " -> " << outputLabel(job) << std::endl;
    }
    if (quant && !options.quiet) printQuantSummary(job, *quant, testsAsked(options), errors);
    return namedExitStatus(outcome);
}

// A file whose run ran out of memory: one line, status 70. Its analyzer, its
// input and its result's temporary are gone with the unwinding.
int notEnoughMemory(const FileJob& job, std::ostream& errors, ProgressDisplay* progress) {
    if (progress) progress->clear();
    errors << "zentrimo: " << inputLabel(job) << ": not enough memory" << std::endl;
    return kOutOfMemoryExit;
}

// The quantities of every plate together: one line and status 64 for
// settings they cannot satisfy, else their tables and summary lines.
int runCombined(const NamedOptions& options, const RunPlan& plan, CombinedReactions combined,
                std::ostream& errors) {
    const FileJob& job = plan.combined;
    const QuantRun run = quantifyReactions(std::move(combined.reactions), combined.references, options, plan.design,
                                           quantWarnings(inputLabel(job), options, errors));
    if (!run.problem.empty()) return refuseInput(job, run.problem + "; no quantities written", kUsageErrorExit, errors);
    const int status = writeQuantTables(job, &run, 0, errors);
    if (!options.quiet) printQuantSummary(job, run, testsAsked(options), errors);
    return exitStatus(status);
}

int runPlan(const NamedOptions& options, const RunPlan& plan, const RunAdditions& additions) {
    // The progress line only where a person watches, and not where the lines
    // of --verbose scroll past.
    std::unique_ptr<ProgressDisplay> progress;
    if (standardErrorIsTerminal() && !options.verbose && !additions.standardErrorCaptured) {
        progress = std::make_unique<ProgressDisplay>(std::cerr, steadySeconds);
    }
    std::ostream& errors = progress ? progress->lines() : std::cerr;

    // The analyzer's per-sample lines (its progress, diagnostics and the
    // fitters' error lines) say nothing a result does not say better; they
    // go where --verbose and --log ask, named by file and sample, and
    // standard output stays free for a result.
    std::ofstream log;
    if (options.log) {
        log.open(*options.log, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!log) {
            std::cerr << "zentrimo: the log " << inQuotes(*options.log) << " cannot be written" << std::endl;
            return exitStatus(kOutputFailed);
        }
    }
    std::vector<std::ostream*> lineTargets;
    if (options.verbose) lineTargets.push_back(&errors);
    if (options.log) lineTargets.push_back(&log);

    int firstExit = 0;
    CombinedReactions combined;
    for (const FileJob& job : plan.files) {
        int status = 0;
        try {
            status = runJob(options, plan, job, lineTargets, errors, progress.get(), additions,
                            options.combine ? &combined : nullptr);
        } catch (const std::bad_alloc&) {
            status = notEnoughMemory(job, errors, progress.get());
        } catch (const std::length_error&) {
            status = notEnoughMemory(job, errors, progress.get());
        }
        if (firstExit == 0) firstExit = status;
    }
    if (options.combine) {
        const int status = runCombined(options, plan, std::move(combined), errors);
        if (firstExit == 0) firstExit = status;
    }
    return firstExit;
}

}  // namespace

RunPlan planRun(const NamedOptions& options, const std::vector<ResultFormat>& alsoAs) {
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
            for (const ResultFormat format : alsoAs) {
                if (format != options.format) {
                    job.alsoAs.emplace_back(format, (directory / outputFileName(input, format)).string());
                }
            }
        }
        if (options.report) job.report = *options.report;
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
                if (options.genorm || options.genormTable) plan.combined.genorm = combinedFile(options.genormTable, "genorm");
            }
            job.quant = job.stdcurve = job.stats = job.genorm = "";
        }
        plan.files.push_back(job);
    }

    // Each name is resolved once, so that long batches stay quick.
    std::map<fs::path, std::size_t> inputs;
    for (std::size_t k = 0; k < plan.files.size(); ++k) {
        if (plan.files[k].input != "-") inputs.emplace(fileKey(plan.files[k].input), k);
    }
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
            const fs::path key = fileKey(file);
            // A result must not replace an input before (or after) it is read.
            const auto input = inputs.find(key);
            if (input != inputs.end()) {
                plan.problem = "the result of " + inQuotes(job.input) + " would replace the input " +
                               inQuotes(plan.files[input->second].input);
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
        plan.problem = sideFilesProblem(job, options, inputs);
        if (!plan.problem.empty()) return plan;
    }
    if (options.combine) {
        plan.problem = sideFilesProblem(plan.combined, options, inputs);
        if (!plan.problem.empty()) return plan;
        for (const FileJob& job : plan.files) {
            for (const std::string* table : {&plan.combined.quant, &plan.combined.stdcurve, &plan.combined.stats,
                                             &plan.combined.genorm}) {
                if (!table->empty() && !job.toStandardOutput && fileKey(*table) == fileKey(job.output)) {
                    plan.problem = "the combined table " + inQuotes(*table) + " would replace the result " +
                                   inQuotes(job.output);
                    return plan;
                }
            }
        }
    }
    if (options.design) plan.problem = readDesignFile(*options.design, plan.design);
    return plan;
}

int runNamedCommandLine(const std::vector<std::string>& values, const RunAdditions& additions) {
    const NamedCommandLine line = parseNamedOptions(values);
    switch (line.request) {
        case NamedRequest::help:
            std::cout << namedHelpText() << std::flush;
            return 0;
        case NamedRequest::version:
            std::cout << versionText() << std::flush;
            return 0;
        case NamedRequest::usageError:
            std::cerr << "zentrimo: " << line.problem << std::endl;
            return kUsageErrorExit;
        case NamedRequest::run: break;
    }
    const RunPlan plan = planRun(line.options, additions.alsoAs);
    if (!plan.problem.empty()) {
        std::cerr << "zentrimo: " << plan.problem << std::endl;
        return kUsageErrorExit;
    }
    return runPlan(line.options, plan, additions);
}

}  // namespace zentrimo
