// Kernel synchronisation: critical sections and interlocked operations.
#pragma once
#include "types.h"

// The Windows layout (24 bytes). A critical section is recursive: the owning thread may enter
// it again and leaves it as often as it entered.
typedef struct _RTL_CRITICAL_SECTION {
    void* DebugInfo;
    LONG LockCount;       // 0 free, 1 held, 2 held with waiters
    LONG RecursionCount;
    HANDLE OwningThread;  // thread id of the owner
    HANDLE LockSemaphore;
    ULONG_PTR SpinCount;
} RTL_CRITICAL_SECTION, *PRTL_CRITICAL_SECTION, CRITICAL_SECTION, *PCRITICAL_SECTION, *LPCRITICAL_SECTION;
static_assert(sizeof(CRITICAL_SECTION) == 24, "CRITICAL_SECTION has its Windows size");

WINBASEAPI void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs);
WINBASEAPI void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs);
WINBASEAPI void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs);
WINBASEAPI BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs);
WINBASEAPI void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs);

// Full-barrier operations on 32-bit values. Increment/Decrement return the new value; the
// others return the value before the operation.
WINBASEAPI LONG WINAPI InterlockedIncrement(LONG volatile* target);
WINBASEAPI LONG WINAPI InterlockedDecrement(LONG volatile* target);
WINBASEAPI LONG WINAPI InterlockedExchange(LONG volatile* target, LONG value);
WINBASEAPI LONG WINAPI InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);
WINBASEAPI LONG WINAPI InterlockedExchangeAdd(LONG volatile* target, LONG value);
