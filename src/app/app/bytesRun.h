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
// line ("zentrimo: boggy.tsv: ... -> boggy.results.tsv"). Everything stays
// in memory: no file, no working folder and no stream of the process is
// used, so runs on several threads at once do not meet. Two inputs with one
// name keep the later one.
BytesRun runOnBytes(const std::vector<NamedBytes>& inputs, const std::vector<std::string>& options,
                    const RunAdditions& additions = {});

}  // namespace zentrimo

#endif
