// Engine services: memory, semaphores and the last error.
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "layer.h"
#include "windows.h"
#include "win/winddi.h"

namespace {

// Every block carries a small header in front of the caller's bytes (size and tag), kept at
// 8-byte alignment so that the caller's bytes are 8-byte aligned as on Windows.
struct alignas(8) BlockHeader {
    ULONG size;
    ULONG tag;
};
static_assert(sizeof(BlockHeader) == 8);

}  // namespace

WINBASEAPI PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG Tag) {
    if (MemSize > 0x7FFFFFF0u - sizeof(BlockHeader)) {
        layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    size_t total = sizeof(BlockHeader) + (MemSize ? MemSize : 1);
    void* raw = (Flags & FL_ZERO_MEMORY) ? std::calloc(1, total) : std::malloc(total);
    if (!raw) {
        layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* h = static_cast<BlockHeader*>(raw);
    h->size = MemSize;
    h->tag = Tag;
    return h + 1;
}

WINBASEAPI VOID APIENTRY EngFreeMem(PVOID Mem) {
    if (!Mem) return;
    std::free(static_cast<BlockHeader*>(Mem) - 1);
}

namespace {

// A lock that costs one atomic operation to take and one to give back when no other thread
// wants it, and sleeps on a futex otherwise. state: 0 free, 1 held, 2 held with sleepers.
class FutexLock {
public:
    void lock() {
        int c = 0;
        if (state_.compare_exchange_strong(c, 1, std::memory_order_acquire)) return;
        if (c != 2) c = state_.exchange(2, std::memory_order_acquire);
        while (c != 0) {
            syscall(SYS_futex, reinterpret_cast<int*>(&state_), FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
            c = state_.exchange(2, std::memory_order_acquire);
        }
    }
    void unlock() {
        if (state_.fetch_sub(1, std::memory_order_release) != 1) {
            state_.store(0, std::memory_order_release);
            syscall(SYS_futex, reinterpret_cast<int*>(&state_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
        }
    }

private:
    std::atomic<int> state_{0};
    static_assert(sizeof(std::atomic<int>) == sizeof(int));
};

// A semaphore its owner may take again: the owner's nested takes only count, without the lock.
// Only the owner stores its own id, so a thread finds its id there exactly when it holds it.
struct Semaphore {
    FutexLock lock;
    std::atomic<pthread_t> owner{0};
    ULONG depth = 0;
};

}  // namespace

WINBASEAPI HSEMAPHORE APIENTRY EngCreateSemaphore(VOID) {
    auto* s = new (std::nothrow) Semaphore;
    if (!s) layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
    return reinterpret_cast<HSEMAPHORE>(s);
}

WINBASEAPI VOID APIENTRY EngAcquireSemaphore(HSEMAPHORE hsem) {
    if (!hsem) return;
    auto* s = reinterpret_cast<Semaphore*>(hsem);
    const pthread_t self = pthread_self();
    if (s->owner.load(std::memory_order_relaxed) == self) {
        ++s->depth;
        return;
    }
    s->lock.lock();
    s->owner.store(self, std::memory_order_relaxed);
    s->depth = 1;
}

WINBASEAPI VOID APIENTRY EngReleaseSemaphore(HSEMAPHORE hsem) {
    if (!hsem) return;
    auto* s = reinterpret_cast<Semaphore*>(hsem);
    if (s->owner.load(std::memory_order_relaxed) != pthread_self()) return;  // not held by this thread
    if (--s->depth) return;
    s->owner.store(0, std::memory_order_relaxed);
    s->lock.unlock();
}

WINBASEAPI VOID APIENTRY EngDeleteSemaphore(HSEMAPHORE hsem) {
    delete reinterpret_cast<Semaphore*>(hsem);
}

WINBASEAPI VOID APIENTRY EngSetLastError(ULONG iError) { layer::set_error(iError); }

WINBASEAPI ULONG APIENTRY EngGetLastError(VOID) { return layer::get_error(); }
