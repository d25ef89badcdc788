/*
 * Formats one input's messages as "zentrimo: LABEL: …" lines. Notes and warnings go through say()
 * to the errors stream unless quiet is set. Diagnostics carry a per-sample prefix and are copied
 * to every diagnostic target.
 */
#include "pipeline/runMessages.h"

#include "base/unicodeText.h"

#include <utility>

namespace zentrimo {

// Lines name files, samples and targets as the input wrote them; what could
// drive a terminal is shown escaped.
void programLine(std::ostream& out, const std::string& text) {
    // std::endl flushes, so each line appears at once.
    out << "zentrimo: " << shownOnTerminal(text) << std::endl;
}

RunMessages::RunMessages(std::ostream& errors, std::string label, bool quiet, std::vector<std::ostream*> diagnostics)
    : errors_(&errors), label_(std::move(label)), quiet_(quiet), diagnostics_(std::move(diagnostics)) {}

void RunMessages::say(const std::string& text) const { programLine(*errors_, label_ + ": " + text); }

void RunMessages::note(const std::string& text) const {
    if (!quiet_) say(text);
}

void RunMessages::warn(const std::string& text) const {
    if (!quiet_) say("warning: " + text);
}

std::string RunMessages::diagnosticPrefix(int sample) const {
    const std::string file = "zentrimo: " + label_ + ": ";
    // With label "a.csv", sample 3 gives "zentrimo: a.csv: sample 3: ", and sample 0 gives
    // "zentrimo: a.csv: ".
    return sample > 0 ? file + "sample " + std::to_string(sample) + ": " : file;
}

void RunMessages::diagnostic(int sample, const std::string& text) const {
    // With no targets, the prefix is never built.
    if (diagnostics_.empty()) return;
    const std::string prefix = diagnosticPrefix(sample);
    for (std::ostream* target : diagnostics_) {
        *target << shownOnTerminal(prefix + text) << '\n';
        target->flush();
    }
}

}  // namespace zentrimo
