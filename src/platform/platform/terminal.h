// What the process can tell of the terminal around it.
#ifndef ZENTRIMO_PLATFORM_TERMINAL_H
#define ZENTRIMO_PLATFORM_TERMINAL_H

namespace zentrimo {

// Whether standard error is a terminal a person watches: where a progress
// line may be drawn.
bool standardErrorIsTerminal();

}  // namespace zentrimo

#endif
