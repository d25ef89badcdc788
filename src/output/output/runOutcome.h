// How a run went, counted once for every output: how many samples were
// analysed, how many failed and how, how many negative controls showed no
// amplification (what they should show), and the word that sums it up. The
// summary line on standard error and the exit status of the named form
// come from here.
#ifndef ZENTRIMO_OUTPUT_RUNOUTCOME_H
#define ZENTRIMO_OUTPUT_RUNOUTCOME_H

#include "output/resultView.h"

#include <array>
#include <cstddef>
#include <string>

namespace zentrimo {

struct RunOutcome {
    int runStatus = 0;                             // the analyzer's errorCode
    bool completed = false;                        // every sample of the table was analysed or failed on its own
    std::size_t samples = 0;                       // result rows
    std::size_t analysed = 0;                      // status 0
    std::size_t noWindow = 0;                      // failed: no exponential window accepted
    std::size_t noPhase = 0;                       // failed: no exponential phase
    std::size_t fitFailed = 0;                     // failed: logistic fit failed
    std::size_t controlsWithoutAmplification = 0;  // negative controls that failed, as they should
    std::size_t warnings = 0;                      // warning lines of the run

    std::size_t failed() const { return noWindow + noPhase + fitFailed; }
};

// What a sample's outcome is called and what it means, in one table, so
// that the report, the tidy and JSON message, the summary line and the named
// form's per-sample error line say the same. The sentence says what happened
// and what to try, naming only options the named form has.
struct OutcomeText {
    int status;               // kNoExponentialWindow, kNoExponentialPhase or kLogisticFitFailed
    const char* heading;      // the report's panel and summary row: "No exponential phase"
    const char* counted;      // in running text and counts: "no exponential phase"
    const char* explanation;  // one sentence (or two) ending in a full stop
};
extern const std::array<OutcomeText, 3> kOutcomeTexts;

// The row of a failed sample's status; null for kAnalysed or any other code.
const OutcomeText* outcomeText(int status);
// Its sentence; empty for a status without one.
std::string outcomeExplanation(int status);

// The sentence of a negative control without amplification (see
// SampleView::controlWithoutAmplification()), said plainly, as this is what
// the control should show.
extern const char* const kControlExplanation;  // "No amplification, as expected of a negative control."

// What the tidy and JSON writers give as a sample's message: empty for an
// analysed sample, the control sentence for a negative control without
// amplification, the outcome's sentence for a failed sample. The raw
// messages stay in SampleView::message and the run's error list.
std::string sampleExplanation(const SampleView& sample);

// The named form's error line of a failed sample, "no exponential phase:
// <sentence>"; for a negative control of an export that lacks a CT (it
// failed other than without an accepted window, which keeps the CT) the
// control sentence instead. Empty for a status without a sentence.
std::string failureLine(int status, bool negativeControl);

// The outcome of a finished run. A run is completed when its status is a
// sample's (see isSampleStatus()), or data warnings after samples were read;
// any other status stopped it.
RunOutcome runOutcome(const ResultView& results);

// The named form's exit status: 0 for a completed run whose samples were all
// analysed (a negative control without amplification counts as analysed as
// it should be), kCompletedWithFailedSamplesExit when some failed, and the
// status table's exit status of a run that did not complete.
constexpr int kCompletedWithFailedSamplesExit = 2;
int namedExitStatus(const RunOutcome& outcome);

// "completed", "completed with failed samples", or the meaning of the status
// of a run that did not complete ("input file cannot be opened", ...).
std::string outcomeWord(const RunOutcome& outcome);

// What the run holds, for the summary line: "96 samples: 90 analysed, 6
// failed (4 no exponential phase, 2 logistic fit failed), 3 negative
// controls without amplification, 2 warnings".
std::string outcomeCounts(const RunOutcome& outcome);

}  // namespace zentrimo

#endif
