// The named form run on inputs handed over as bytes rather than named on a
// command line: the browser page hands over the files a person drops, and
// receives every file the run wrote. Everything below the command line is
// the program's own: the same options, analysis, writers and messages.
#ifndef ZENTRIMO_APP_BYTESRUN_H
#define ZENTRIMO_APP_BYTESRUN_H

#include "app/namedRun.h"

#include <string>
#include <vector>

namespace zentrimo {

// A file by its name alone (folders dropped) and its whole content.
struct NamedBytes {
    std::string name;
    std::string bytes;
};

struct BytesRun {
    int status = 0;                 // the exit status the command line would give
    std::string standardOutput;     // what it would print there (help, version)
    std::string standardError;      // its summary, warning and error lines
    std::vector<NamedBytes> files;  // every file it wrote, by name
};

// Runs `zentrimo OPTIONS -- NAME...` as it runs in a folder that holds these
// inputs alone, and returns what it printed and wrote: with no -o, each
// result is written beside its input, so the lines read as on the command
// line ("zentrimo: boggy.tsv: ... -> boggy.results.tsv"). A name is taken as
// a file's name alone: its last part ("../x.tsv" is "x.tsv"), never standard
// input ("-") nor an option ("--help"), and never the name of a file the run
// writes (a "x.json" beside its own JSON result "x.json"): each input is read
// under a name of the run's own, and the lines, the results and the names of
// the files written show the name given. Files the options name (--report
// r.html) keep their names. Everything stays in memory: no file, no working
// folder and no stream of the process is used, so runs on several threads at
// once do not meet. The inputs' bytes are handed over, not copied. Two
// inputs with one name keep the later one.
BytesRun runOnBytes(std::vector<NamedBytes> inputs, const std::vector<std::string>& options,
                    const RunAdditions& additions = {});

}  // namespace zentrimo

#endif
