/*
 * Makes memory run out on other threads: while a WorkersOutOfMemory lives, every allocation
 * outside its creating thread throws std::bad_alloc and is counted. The constructor records its
 * thread and clears the count before turning refusal on; the destructor turns it off. Delete uses
 * free, matching the malloc in new.
 */
#include "workerMemory.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<bool> refusing{false};
std::thread::id allowedThread;
std::atomic<int> refusedCount{0};

}  // namespace

// Every other form of new and delete of the library goes through these two.
void* operator new(std::size_t size) {
    if (refusing.load() && std::this_thread::get_id() != allowedThread) {
        refusedCount.fetch_add(1);
        throw std::bad_alloc();
    }
    // A zero-byte request asks malloc for 1 byte, so a distinct non-null pointer comes back.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace zentrimo::test {

WorkersOutOfMemory::WorkersOutOfMemory() {
    allowedThread = std::this_thread::get_id();
    refusedCount.store(0);
    // Switched on last, so a thread that sees refusal already meets the recorded thread and a
    // zeroed count.
    refusing.store(true);
}

WorkersOutOfMemory::~WorkersOutOfMemory() { refusing.store(false); }

int WorkersOutOfMemory::refused() const { return refusedCount.load(); }

}  // namespace zentrimo::test
