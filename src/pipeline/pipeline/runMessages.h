// Where the lines of one input's run go, each begun with "zentrimo: " and
// the input's name: its notes (what an export held, how a table was read),
// warnings and refusals on standard error, and the analyzer's per-sample
// diagnostic lines, named by sample too, to whatever asks for them (the
// command line's --verbose and --log). One per run: two runs at once each
// have their own, and nothing of it is global.
#ifndef ZENTRIMO_PIPELINE_RUNMESSAGES_H
#define ZENTRIMO_PIPELINE_RUNMESSAGES_H

#include <ostream>
#include <string>
#include <vector>

namespace zentrimo {

// A file's or a name's text as lines quote it: 'text'.
inline std::string inQuotes(const std::string& text) { return "'" + text + "'"; }

// "zentrimo: " and the text, as one line on `out`.
void programLine(std::ostream& out, const std::string& text);

class RunMessages {
public:
    // `errors` takes notes, warnings and refusals; -q (quiet) keeps notes
    // and warnings off it. `diagnostics` take the per-sample lines; none:
    // they are dropped.
    RunMessages(std::ostream& errors, std::string label, bool quiet, std::vector<std::ostream*> diagnostics = {});

    // The input's name as lines show it ("standard input" for "-").
    const std::string& label() const { return label_; }
    bool quiet() const { return quiet_; }
    std::ostream& errors() const { return *errors_; }
    const std::vector<std::ostream*>& diagnostics() const { return diagnostics_; }

    // "zentrimo: LABEL: text", whatever -q says (refusals, outcomes).
    void say(const std::string& text) const;
    // The same unless -q.
    void note(const std::string& text) const;
    // "zentrimo: LABEL: warning: text" unless -q.
    void warn(const std::string& text) const;
    // The prefix of a diagnostic line about sample `sample` (0: about none).
    std::string diagnosticPrefix(int sample) const;
    // One diagnostic line about sample `sample`, on every diagnostic target.
    void diagnostic(int sample, const std::string& text) const;

private:
    std::ostream* errors_;
    std::string label_;
    bool quiet_;
    std::vector<std::ostream*> diagnostics_;
};

}  // namespace zentrimo

#endif
