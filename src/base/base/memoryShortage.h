// What a run does when memory runs out: std::bad_alloc, or std::length_error
// from a container asked to grow beyond what it can hold. One place catches
// both, so every caller ends the same way: one line and status 70, never an
// abort.
#ifndef ZENTRIMO_BASE_MEMORYSHORTAGE_H
#define ZENTRIMO_BASE_MEMORYSHORTAGE_H

#include <new>
#include <stdexcept>

namespace zentrimo {

// work(), or shortage() when memory runs out while it works (whatever work
// holds is gone with the unwinding by then).
template <typename Work, typename Shortage>
auto orWhenMemoryRunsOut(Work&& work, Shortage&& shortage) -> decltype(work()) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return shortage();
    } catch (const std::length_error&) {
        return shortage();
    }
}

}  // namespace zentrimo

#endif
