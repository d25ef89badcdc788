// The quantification as a named run asks for it and shows it: the request
// made from the options, the tables written where the job names them, and
// the summary lines.
#ifndef ZENTRIMO_APP_QUANTLINES_H
#define ZENTRIMO_APP_QUANTLINES_H

#include "app/namedOptions.h"
#include "app/runFiles.h"
#include "app/runPlan.h"
#include "pipeline/runMessages.h"
#include "pipeline/runRequest.h"
#include "quant/experiment.h"

#include <ostream>
#include <string>

namespace zentrimo {

// The quantification the options ask for (the plan holds the design, which
// must outlive the request).
QuantRequest quantRequestOf(const NamedOptions& options, const RunPlan& plan);

// Whether the command line asks for tests between conditions, so that a run
// without conditions says it has none.
bool testsAsked(const NamedOptions& options);

// Writes each table of the quantities into `outputs` where the job names a
// file and the run has its content; returns `status`, or kOutputFailed when
// a table could not be written (one line on `errors` each, and the first
// one's name in `failed` unless an earlier file's is there).
int writeQuantTables(const FileJob& job, const QuantRun& quant, int status, OutputSet& outputs, std::ostream& errors,
                     std::string& failed);

// The summary lines of the quantities, one per part the run made, and the
// tests' line when they were asked for; the tables named as `files` shows
// them. After the tests' line the answer: one line per target of interest
// and condition against the control, and one naming the references, which
// are not tested (report/answerLines.h).
void printQuantSummary(const FileJob& job, const QuantRun& quant, bool testsAsked, const RunFiles& files,
                       const RunMessages& messages);

}  // namespace zentrimo

#endif
