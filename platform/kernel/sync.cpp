// Critical sections (a futex word in LockCount) and interlocked operations.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "layer.h"
#include "win/kernel.h"

namespace {

// The thread id is cached per thread, so entering a section usually costs no system call. It is
// never 0 and can't match the null owner of a free section.
HANDLE self_id() {
    static thread_local HANDLE id = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(syscall(SYS_gettid)));
    return id;
}

// A relaxed read is enough: a thread stores only its own id here, so a match means that the caller
// itself holds the section.
HANDLE owner(LPCRITICAL_SECTION cs) { return __atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED); }

void futex(LONG* word, int op, LONG value) {
    syscall(SYS_futex, word, op | FUTEX_PRIVATE_FLAG, value, nullptr, nullptr, 0);
}

bool try_acquire(LPCRITICAL_SECTION cs) {
    LONG expected = 0;
    return __atomic_compare_exchange_n(&cs->LockCount, &expected, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED);
}

// LockCount is 0 when free, 1 when held and 2 when threads may be waiting. A thread that has
// waited takes the lock with 2, because others may still be asleep.
void acquire(LPCRITICAL_SECTION cs) {
    LONG c = 0;
    if (__atomic_compare_exchange_n(&cs->LockCount, &c, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) return;
    if (c != 2) c = __atomic_exchange_n(&cs->LockCount, 2, __ATOMIC_ACQUIRE);
    while (c != 0) {
        // The kernel sleeps only while the word is still 2, so a release just before this call
        // isn't missed. The exchange below rechecks after any wake-up.
        futex(&cs->LockCount, FUTEX_WAIT, 2);
        c = __atomic_exchange_n(&cs->LockCount, 2, __ATOMIC_ACQUIRE);
    }
}

// Call only with LockCount already acquired; RecursionCount is a plain field guarded by that lock.
void take(LPCRITICAL_SECTION cs) {
    __atomic_store_n(&cs->OwningThread, self_id(), __ATOMIC_RELAXED);
    cs->RecursionCount = 1;
}

}  // namespace

WINBASEAPI void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    if (cs) std::memset(cs, 0, sizeof(*cs));
}

WINBASEAPI void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) {
    if (!cs) return;
    if (owner(cs) == self_id()) {
        ++cs->RecursionCount;
        return;
    }
    acquire(cs);
    take(cs);
}

WINBASEAPI BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    if (!cs) return FALSE;
    if (owner(cs) == self_id()) {
        ++cs->RecursionCount;
        return TRUE;
    }
    if (!try_acquire(cs)) return FALSE;
    take(cs);
    return TRUE;
}

WINBASEAPI void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    // Leaving a section this thread does not own is ignored.
    if (!cs || owner(cs) != self_id() || cs->RecursionCount <= 0) return;
    if (--cs->RecursionCount) return;
    // The owner must be cleared before the lock is released; later, this store could wipe out the
    // id of the next owner.
    __atomic_store_n(&cs->OwningThread, HANDLE(nullptr), __ATOMIC_RELAXED);
    // Only the value 2 calls for a wake, so leaving an uncontended section needs no system call.
    if (__atomic_exchange_n(&cs->LockCount, 0, __ATOMIC_RELEASE) == 2) futex(&cs->LockCount, FUTEX_WAKE, 1);
}

WINBASEAPI void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    if (cs) std::memset(cs, 0, sizeof(*cs));
}

WINBASEAPI LONG WINAPI InterlockedIncrement(LONG volatile* target) {
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}

WINBASEAPI LONG WINAPI InterlockedDecrement(LONG volatile* target) {
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}

WINBASEAPI LONG WINAPI InterlockedExchange(LONG volatile* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

WINBASEAPI LONG WINAPI InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    // On a mismatch the builtin stores the current value in comparand; on a match the two are
    // equal. Either way this is the old value.
    return comparand;
}

WINBASEAPI LONG WINAPI InterlockedExchangeAdd(LONG volatile* target, LONG value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
