// Memory that runs out on worker threads alone, for tests of what a thread of
// the parallel sample loop does when an allocation fails. plate_tests replaces
// the global operator new with one that is malloc's, as the library's own is,
// until a test refuses memory: from then on an allocation on any thread but
// the one that refused it throws std::bad_alloc, as when memory runs out in
// the middle of a sample.
#ifndef ZENTRIMO_TESTS_PLATE_WORKERMEMORY_H
#define ZENTRIMO_TESTS_PLATE_WORKERMEMORY_H

namespace zentrimo::test {

// Refuses every allocation of every other thread for as long as this lives;
// the calling thread allocates as before.
class WorkersOutOfMemory {
public:
    WorkersOutOfMemory();
    ~WorkersOutOfMemory();
    WorkersOutOfMemory(const WorkersOutOfMemory&) = delete;
    WorkersOutOfMemory& operator=(const WorkersOutOfMemory&) = delete;

    // Allocations refused so far.
    int refused() const;
};

}  // namespace zentrimo::test

#endif
