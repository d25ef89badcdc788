#include "pipeline/analyzePlate.h"

#include "analysis/resultLayout.h"
#include "input/instrumentPlate.h"
#include "output/quantTable.h"
#include "output/runOutcome.h"
#include "pipeline/prefixedLines.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

namespace zentrimo {

namespace {

// A line of the analyzer as a named run prints it: a sample's failure line
// (the positional form's "Error found! No Exponential phase found!") names
// the outcome and says what it means and what to try, in the words of the
// report and the tidy and JSON messages; a negative control of an export
// without amplification is said to be what it should. Other lines stay as
// they are.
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

// The warning for values that pool the replicates of several plates without
// inter-run calibration (flagged plates-pooled), naming their samples (the
// first few); "" when no value does.
std::string pooledPlatesWarning(const Quantification& q) {
    constexpr std::size_t kShown = 4;
    std::vector<std::string> samples;
    std::size_t values = 0;
    for (const QuantRow& row : q.rows) {
        if (std::find(row.flags.begin(), row.flags.end(), QuantFlag::platesPooled) == row.flags.end()) continue;
        ++values;
        if (std::find(samples.begin(), samples.end(), row.sample) == samples.end()) samples.push_back(row.sample);
    }
    if (values == 0) return "";
    std::string named;
    for (std::size_t k = 0; k < samples.size() && k < kShown; ++k) named += (k > 0 ? ", " : "") + shownId(samples[k]);
    if (samples.size() > kShown) named += ", ... (" + std::to_string(samples.size()) + " in all)";
    return std::string(samples.size() == 1 ? "sample " : "samples ") + named + " pool replicates of several plates" +
           " in " + std::to_string(values) + (values == 1 ? " value" : " values") +
           " without inter-run calibration: the plates' differences are not corrected (flagged " +
           quantFlagName(QuantFlag::platesPooled) +
           "; --combine with --inter-run-calibrator SAMPLES aligns the plates)";
}

}  // namespace

PlateInput readInput(const std::string& name, std::string bytes, const RunRequest& request) {
    PlateInputWants wants;
    wants.tableBytes = request.keepPlateTable;
    wants.rdmlDocument = request.keepRdmlDocument;
    PlateInput input = readPlateBytes(name, std::move(bytes), request.inputFormat, request.selection, wants);
    if (!input.problem && input.format != InputFormat::tsv) {
        const AnnotationList annotations = annotationsOf(input.origins);
        if (!annotations.properties().empty()) {
            input.summary += "; annotations: " + annotationsText(annotations.properties());
        }
    }
    return input;
}

AnnotationList annotationsOf(const SampleOrigins& origins) {
    AnnotationList annotations;
    for (const SampleOrigin& origin : origins) annotations.add(origin.annotations);
    return annotations;
}

void sayInputNotes(const PlateInput& input, const RunMessages& messages) {
    if (input.summary.empty()) return;
    messages.note(input.summary);
    for (const std::string& warning : input.warnings) messages.warn(warning);
}

FinishedRun finishRun(Zentrimo& analyzer, SampleOrigins origins, std::string rdmlDocument) {
    FinishedRun run;
    run.settings = analyzer.settings();
    run.status = analyzer.errorCode;
    run.lastSample = analyzer.sampleIndex;
    run.results = analyzer.takeResults();
    run.origins = std::move(origins);
    run.rdmlDocument = std::move(rdmlDocument);
    viewRun(run);
    return run;
}

int analyzeInput(Zentrimo& analyzer, PlateInput& input, int iDirection) {
    if (input.format == InputFormat::tsv) return analyzer.plateAnalyzeBytes(std::move(input.text), iDirection);
    if (input.curves.empty()) return analyzer.plateAnalyze(std::move(input.text), 0);
    // The curves are handed over as they are, each with its own cycles.
    std::vector<Zentrimo::NamedCurve> curves;
    curves.reserve(input.curves.size());
    for (InstrumentCurve& curve : input.curves) {
        curves.push_back({std::move(curve.name), std::move(curve.cycles), std::move(curve.readings)});
    }
    input.curves.clear();
    return analyzer.curvesAnalyze(curves);
}

FinishedRun analyzePlate(PlateInput input, const RunRequest& request, const RunMessages& messages) {
    Zentrimo analyzer;
    analyzer.settings() = request.settings;
    // A cell that is not a number is no reading, as an empty cell is.
    analyzer.nonNumbersMissing = true;
    analyzer.hooks.jobs = request.jobs;
    analyzer.hooks.keepCurves = request.keepCurves;
    analyzer.hooks.keepReadings = request.keepReadings;
    analyzer.hooks.onSampleDone = request.onSampleDone;
    SampleOrigins origins = std::move(input.origins);
    {
        // The analyzer's lines, named by file and sample; their wording reads
        // the samples' origins.
        PrefixedLines sampleLines(
            messages.diagnostics(), [&messages, &analyzer] { return messages.diagnosticPrefix(analyzer.sampleIndex); },
            [&analyzer, &origins](const std::string& line) { return namedLine(line, analyzer, origins); });
        std::ostream sampleLineStream(&sampleLines);
        analyzer.setStreams(sampleLineStream, sampleLineStream);
        analyzeInput(analyzer, input, request.iDirection);
    }
    FinishedRun run = finishRun(analyzer, std::move(origins), std::move(input.rdmlDocument));
    run.iDirection = request.iDirection;
    run.oDirection = request.oDirection;
    if (request.quant && !run.stoppedBeforeAnySample()) {
        run.quant = quantifyReactions(quantReactions(run.view, request.quant->condition), exportReferences(run.view),
                                      annotationsOf(run.origins).properties(), *request.quant, messages);
    }
    return run;
}

FinishedRun runPipeline(const std::string& name, std::string bytes, const RunRequest& request,
                        const RunMessages& messages) {
    PlateInput input = readInput(name, std::move(bytes), request);
    if (input.problem) {
        FinishedRun refused;
        refused.problem = std::move(input.problem);
        return refused;
    }
    sayInputNotes(input, messages);
    return analyzePlate(std::move(input), request, messages);
}

QuantRun quantifyReactions(std::vector<QuantReaction> reactions, const std::vector<std::string>& marked,
                           const std::vector<AnnotationValues>& annotations, const QuantRequest& request,
                           const RunMessages& messages) {
    QuantRun run;
    // A condition property no sample has would leave every sample without a
    // condition and the tests silently undone.
    run.problem = conditionProblem(request.condition, annotations);
    if (!run.problem.empty()) return run;
    if (request.design != nullptr) {
        applyDesign(*request.design, reactions, [&](const std::string& warning) { messages.warn(warning); });
    }
    run.curves = standardCurves(reactions, quantify(reactions, QuantSettings{}));
    QuantSettings settings;
    if (request.efficiency) settings.efficiency = *request.efficiency;
    for (const StandardCurve& curve : run.curves) {
        for (const LeftOut& point : curve.leftOut) {
            if (point.reason != "not analysed")
                messages.warn("standard " + point.name + ": " + point.reason + ", left out");
        }
        if (!std::isnan(curve.efficiency)) {
            settings.efficiency.fromCurves[curve.target] = {curve.efficiency, curve.efficiencySe};
        }
    }
    settings.references = request.references ? *request.references : marked;
    settings.calibrator = request.calibrator;
    settings.interRunCalibrators = request.interRunCalibrators;
    run.quantification = quantify(reactions, settings);
    run.problem = run.quantification.problem;
    if (!run.problem.empty()) return run;
    addAbsoluteQuantities(run.quantification, run.curves);
    run.tests = conditionTests(run.quantification, request.control, request.nonparametric);
    run.problem = run.tests.problem;
    if (!run.problem.empty()) return run;
    if (request.stability) {
        run.stability = candidateStability(run.quantification, request.candidates);
        if (!request.candidates.empty()) {
            // Candidates the command line names that cannot be judged are a
            // setting to correct: nothing is written.
            run.problem = run.stability->problem;
        } else if (!run.stability->problem.empty()) {
            // `auto` takes what the run offers; too few is a finding of this
            // run, which loses none of its other outputs for it.
            messages.warn(run.stability->problem + "; no reference stability");
            run.stability->reason = run.stability->problem;
        }
    }
    // Said of a run that is written, as its flags are.
    const std::string pooled = pooledPlatesWarning(run.quantification);
    if (run.problem.empty() && !pooled.empty()) messages.warn(pooled);
    return run;
}

}  // namespace zentrimo
