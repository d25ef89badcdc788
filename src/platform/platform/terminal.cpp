#include "platform/terminal.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Asks the host without eval (which the page's security policy forbids):
// Node.js knows its standard error; a page has none.
// clang-format off
EM_JS(int, hostStandardErrorIsTerminal, (), {
    return typeof process === 'object' && process.stderr && process.stderr.isTTY ? 1 : 0;
});
// clang-format on
#else
#include <unistd.h>
#endif

namespace zentrimo {

// In the browser build, the runtime's own standard streams are terminals
// whatever the host connects them to, so only the host can tell.
bool standardErrorIsTerminal() {
#ifdef __EMSCRIPTEN__
    return hostStandardErrorIsTerminal() == 1;
#else
    return ::isatty(2) == 1;
#endif
}

}  // namespace zentrimo
