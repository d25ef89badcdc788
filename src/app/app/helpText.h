// What the program says about itself in the named-option form: the help text
// ("zentrimo --help") and the version ("zentrimo --version"). The defaults the
// help names are printed from RunSettings, so it cannot drift from what a run
// uses.
#ifndef ZENTRIMO_APP_HELPTEXT_H
#define ZENTRIMO_APP_HELPTEXT_H

#include <string>

namespace zentrimo {

// The usage summary of the named form, each line ended by a line feed.
const std::string& namedHelpText();

// The "Exit status:" section of that help, heading and blank line after it
// included: what every exit status of the program means, the run statuses'
// from their table (analysis/resultLayout.h).
std::string exitStatusHelp();

// "zentrimo <version>\n".
std::string versionText();
// The version of this build, e.g. "0.1.0".
const char* programVersion();

}  // namespace zentrimo

#endif
