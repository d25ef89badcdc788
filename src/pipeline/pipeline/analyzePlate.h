// One input through the whole analysis, in memory: its bytes read as a plate
// table or an instrument export, every sample analysed, the results finished
// into a FinishedRun, and the quantities made when asked. No files, no
// streams of the process, no working folder: two runs on two threads at once
// give what each gives alone.
#ifndef ZENTRIMO_PIPELINE_ANALYZEPLATE_H
#define ZENTRIMO_PIPELINE_ANALYZEPLATE_H

#include "analysis/Zentrimo.h"
#include "input/instrumentInput.h"
#include "output/finishedRun.h"
#include "pipeline/runMessages.h"
#include "pipeline/runRequest.h"
#include "quant/experiment.h"

#include <string>
#include <vector>

namespace zentrimo {

// The input's bytes as the analysis takes them (see readPlateBytes()); a
// PlateInput with a problem cannot be used. The summary of an export names
// its samples' annotations and their values ("; annotations: Biological
// Replicate (Adult, Embryo)"), what --condition and --control choose from.
PlateInput readInput(const std::string& name, std::string bytes, const RunRequest& request);

// Hands a plate read by readInput() (without a problem) to the analyzer: a
// plate table in `iDirection`, an export's curves as they are or, where they
// go as their table, that table by column. The plate's curves and text are
// taken. Returns the analyzer's status.
int analyzeInput(Zentrimo& analyzer, PlateInput& input, int iDirection);

// Analyses a plate read by readInput() (without a problem) and finishes the
// run; its quantities are made when the request asks and a sample was
// analysed. The analyzer's per-sample lines go to the messages' diagnostic
// targets; warnings of the quantification to its warnings. The plate's
// notes are not said here: see sayInputNotes().
FinishedRun analyzePlate(PlateInput input, const RunRequest& request, const RunMessages& messages);

// What reading the input noted (its summary, the reader's warnings), unless
// -q.
void sayInputNotes(const PlateInput& input, const RunMessages& messages);

// Reads, notes and analyses in one call. A refused input gives a run with
// its problem and nothing analysed.
FinishedRun runPipeline(const std::string& name, std::string bytes, const RunRequest& request,
                        const RunMessages& messages);

// The results of an analyzer that has run, taken over whole (the analyzer's
// result fields are left empty), with the origins of its samples and the
// document of their export, viewed.
FinishedRun finishRun(Zentrimo& analyzer, SampleOrigins origins = {}, std::string rdmlDocument = {});

// The quantities of reactions from one run or, with several plates, from
// many: the design applied, standard curves, the quantities, tests between
// conditions and reference stability as asked; warnings through `warn`.
// `marked` are the reference targets the exports mark, taken when the
// request names none; `annotations` those of the exports' samples, among
// which the request's condition property must be (conditionProblem()).
QuantRun quantifyReactions(std::vector<QuantReaction> reactions, const std::vector<std::string>& marked,
                           const std::vector<AnnotationValues>& annotations, const QuantRequest& request,
                           const RunMessages& messages);

// The annotations of the samples of an export (none for a plate table).
AnnotationList annotationsOf(const SampleOrigins& origins);

}  // namespace zentrimo

#endif
