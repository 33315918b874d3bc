/*
 * Checks that critical sections can be entered repeatedly by their owner and keep other threads
 * out, and that the Interlocked functions return the right values and lose no update. Ownership
 * belongs to a thread, so whether a section is free is probed from a second thread.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "windows.h"

namespace {

// Returns whether another thread could enter at this moment. The owner cannot test this itself, as
// its own attempt would succeed by recursion. A successful probe leaves again, so the section is
// unchanged afterwards.
BOOL try_from_other_thread(CRITICAL_SECTION* cs) {
    BOOL got = FALSE;
    std::thread t([&] {
        got = TryEnterCriticalSection(cs);
        if (got) LeaveCriticalSection(cs);
    });
    // Joining first makes the result complete before it is read.
    t.join();
    return got;
}

TEST(CriticalSection, IsRecursive) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    // The successful try counts as an entry too, so three leaves are needed to free the section.
    EXPECT_EQ(cs.RecursionCount, 3);
    EXPECT_FALSE(try_from_other_thread(&cs));
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    EXPECT_FALSE(try_from_other_thread(&cs));  // entered three times, left twice
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(try_from_other_thread(&cs));
    DeleteCriticalSection(&cs);
}

TEST(CriticalSection, LeaveByANonOwnerIsIgnored) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // The leave from a thread that does not own the section must not lower the count, so the
    // section stays held until its owner leaves.
    std::thread([&] { LeaveCriticalSection(&cs); }).join();
    EXPECT_FALSE(try_from_other_thread(&cs));
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(try_from_other_thread(&cs));
    DeleteCriticalSection(&cs);
}

TEST(CriticalSection, ExcludesOtherThreads) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50000; ++i) {
                EnterCriticalSection(&cs);
                EnterCriticalSection(&cs);
                // Reading and writing in two steps would lose updates if two threads were inside
                // together. The total is exact, 4 * 50000 = 200000, only if the inner leave keeps
                // the section held.
                int v = counter;
                counter = v + 1;
                LeaveCriticalSection(&cs);
                LeaveCriticalSection(&cs);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 200000);
    DeleteCriticalSection(&cs);
}

// Increment and decrement return the new value, while exchange, compare-exchange and exchange-add
// return the old one: adding -3 to 1 returns 1 and leaves -2.
TEST(Interlocked, ResultsAndAtomicity) {
    LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 8), 9);  // no match: unchanged
    EXPECT_EQ(v, 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(InterlockedExchangeAdd(&v, -3), 1);
    EXPECT_EQ(v, -2);
    LONG max = 0x7FFFFFFF;
    EXPECT_EQ(InterlockedIncrement(&max), LONG(0x80000000u));  // wraps

    volatile LONG shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Each round adds 1 + 2 = 3, so 4 threads with 50000 rounds give 600000. Mixing two
            // functions on one variable shows that they are atomic towards each other as well.
            for (int i = 0; i < 50000; ++i) {
                InterlockedIncrement(&shared);
                InterlockedExchangeAdd(&shared, 2);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared, 600000);
}

}  // namespace
