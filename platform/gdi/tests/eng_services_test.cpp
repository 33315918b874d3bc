#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "windows.h"
#include "win/winddi.h"

TEST(EngMemory, ZeroFlagZeroesAndBlocksAreAligned) {
    for (ULONG size : {1u, 7u, 64u, 4096u}) {
        auto* p = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, size, 0x74736574));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        for (ULONG i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << size;
        EngFreeMem(p);
    }
    EngFreeMem(nullptr);
}

TEST(EngMemory, HugeRequestFailsWithOutOfMemory) {
    EngSetLastError(0);
    EXPECT_EQ(EngAllocMem(0, 0xFFFFFFF0u, 0), nullptr);
    EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_NOT_ENOUGH_MEMORY);
}

TEST(EngSemaphore, ReentrantForOwnerAndExcludesOthers) {
    HSEMAPHORE s = EngCreateSemaphore();
    ASSERT_NE(s, nullptr);
    EngAcquireSemaphore(s);
    EngAcquireSemaphore(s);  // the owner may take it again
    std::atomic<bool> got{false};
    std::thread t([&] {
        EngAcquireSemaphore(s);
        got = true;
        EngReleaseSemaphore(s);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(got.load());
    EngReleaseSemaphore(s);
    EXPECT_FALSE(got.load());
    EngReleaseSemaphore(s);
    t.join();
    EXPECT_TRUE(got.load());
    EngDeleteSemaphore(s);
}

TEST(EngLastError, SharesTheThreadsLastError) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    SetLastError(ERROR_CANCELLED);
    EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_CANCELLED);
    std::thread([] { EXPECT_EQ(EngGetLastError(), 0u); }).join();
}
