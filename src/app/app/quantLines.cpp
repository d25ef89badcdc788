/*
 * Turns the named options into a quantification request, then writes the run's tables and summary
 * lines. quantRequestOf() copies the options and points at the plan's design, so the plan must
 * outlive the request. writeQuantTables() passes up to four tables through one helper that threads
 * the status and the first failed name from call to call. The tables are only written into the
 * OutputSet here; they take their places when that set is committed. printQuantSummary() then
 * gives one line per part the run produced, each ending with the file it went to or why none was
 * written.
 */
#include "app/quantLines.h"

#include "analysis/resultLayout.h"
#include "output/experimentTables.h"
#include "output/quantTable.h"
#include "report/answerLines.h"

#include <functional>
#include <string>
#include <vector>

namespace zentrimo {

QuantRequest quantRequestOf(const NamedOptions& options, const RunPlan& plan) {
    QuantRequest request;
    request.efficiency = options.efficiency;
    request.references = options.references;
    request.calibrator = options.calibrator;
    // An absent condition becomes the empty string.
    request.condition = options.condition.value_or("");
    request.control = options.control;
    request.nonparametric = options.nonparametric;
    // Stability is computed when either genorm option is given. candidates is then empty for
    // "auto", and also when only the table option is set.
    request.stability = options.genorm || options.genormTable;
    request.candidates = options.genorm.value_or(std::vector<std::string>{});
    request.interRunCalibrators = options.interRunCalibrators.value_or(std::vector<std::string>{});
    // This is a pointer into plan.design, not a copy, so it dangles if the plan goes first.
    request.design = plan.design ? &*plan.design : nullptr;
    return request;
}

// Any one of the three options counts as asking for tests.
bool testsAsked(const NamedOptions& options) { return options.stats || options.control || options.nonparametric; }

namespace {

// Writes one table where the job names a file and the run has its content.
int writeQuantTable(const std::string& file, bool hasContent, const std::string& what,
                    const std::function<std::string()>& text, int status, OutputSet& outputs, std::ostream& errors,
                    std::string& failed) {
    // When no file is named or the part is empty, text() is never called, so the table is not even
    // built, and the status passes through unchanged.
    if (file.empty() || !hasContent) return status;
    if (outputs.writeWhole(file, text())) return status;
    // Each failed table adds one error line, but failed keeps only the first name it was given.
    programLine(errors, what + " " + inQuotes(outputs.files().shown(file)) + " cannot be written");
    if (failed.empty()) failed = outputs.files().shown(file);
    // This replaces whatever status came in.
    return kOutputFailed;
}

}  // namespace

int writeQuantTables(const FileJob& job, const QuantRun& quant, int status, OutputSet& outputs, std::ostream& errors,
                     std::string& failed) {
    // clang-format off
    status = writeQuantTable(job.quant, !quant.quantification.rows.empty(), "the quantification table",
                             [&] { return quantTable(quant.quantification); }, status, outputs, errors, failed);
    // The status is threaded through each call, so after a failed table the later tables are still
    // attempted, and a later success returns kOutputFailed unchanged.
    status = writeQuantTable(job.stdcurve, !quant.curves.empty(), "the standard curve table",
                             [&] { return standardCurveTable(quant.curves); }, status, outputs, errors, failed);
    status = writeQuantTable(job.stats, !quant.tests.rows.empty(), "the table of tests",
                             [&] { return testTable(quant.tests); }, status, outputs, errors, failed);
    // *quant.stability is dereferenced only inside the lambda, which runs only when has_value() is
    // true.
    status = writeQuantTable(job.genorm, quant.stability.has_value(), "the reference stability table",
                             [&] { return stabilityTable(*quant.stability); }, status, outputs, errors, failed);
    // clang-format on
    return status;
}

void printQuantSummary(const FileJob& job, const QuantRun& quant, bool testsAsked, const RunFiles& files,
                       const RunMessages& messages) {
    // A part without content says "no table written"; a part with content but no file named gets a
    // hint to name one.
    const auto destination = [&files](const std::string& table, bool hasContent) {
        if (!hasContent) return std::string("; no table written");
        if (table.empty()) return std::string("; no table written (name its file to get one)");
        return " -> " + files.shown(table);
    };
    const Quantification& q = quant.quantification;
    std::string line = "quantification: " + quantSummary(q);
    // The quantification line has its own wording so that its hint can name --quant.
    if (q.rows.empty()) {
        line += "; no quantification table written";
    } else if (job.quant.empty()) {
        line += "; no table written (--quant FILE writes one)";
    } else {
        line += " -> " + files.shown(job.quant);
    }
    messages.say(line);
    // Standard curves and stability pass true for hasContent because their blocks run only when
    // they exist.
    if (!quant.curves.empty()) {
        messages.say("standard curves: " + standardCurveSummary(quant.curves) + destination(job.stdcurve, true));
    }
    // With conditions present but no rows, the tests line still appears and says "no table
    // written".
    if (!quant.tests.conditions.empty() || testsAsked) {
        messages.say("tests: " + testSummary(quant.tests) + destination(job.stats, !quant.tests.rows.empty()));
    }
    // The answer right after the tests' count: each target of interest in
    // each condition against the control, then the references left untested.
    for (const std::string& answer : report::answerLines(quant.tests)) messages.say(answer);
    // A null stability pointer tells referencesLine() that there is no stability result.
    const std::string references =
        report::referencesLine(q, quant.tests, quant.stability ? &*quant.stability : nullptr);
    if (!references.empty()) messages.say(references);
    if (quant.stability) {
        messages.say("reference stability: " + stabilitySummary(*quant.stability) + destination(job.genorm, true));
    }
}

}  // namespace zentrimo
