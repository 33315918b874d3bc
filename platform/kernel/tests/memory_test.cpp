/*
 * Exercises the memory calls of windows.h with GoogleTest: global and local heap blocks first,
 * then address ranges that are reserved, committed, decommitted and released. Apart from one
 * zero-check helper and two size constants the tests share nothing, so they can run in any order.
 * Where an error code matters, the last error is usually set to a known value just before the
 * call, so that a code left by an earlier call cannot satisfy the check.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "windows.h"

namespace {

// Reads each byte up to the first nonzero one, so the whole range must be readable; a length of 0
// counts as zero-filled.
bool all_zero(const void* p, size_t n) {
    const BYTE* b = static_cast<const BYTE*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

TEST(GlobalMemory, FixedBlockIsItsOwnPointer) {
    HGLOBAL h = GlobalAlloc(GPTR, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(all_zero(h, 100));
    EXPECT_EQ(GlobalLock(h), h);
    EXPECT_TRUE(GlobalUnlock(h));  // fixed blocks have no lock count
    EXPECT_EQ(GlobalSize(h), 100u);
    EXPECT_EQ(GlobalHandle(h), h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

// The two GlobalLock calls bring the count to 2. The first unlock leaves 1 and returns TRUE, the
// second reaches 0 and returns FALSE with NO_ERROR, and the third finds nothing locked and returns
// FALSE with ERROR_NOT_LOCKED.
TEST(GlobalMemory, MoveableBlockCountsLocks) {
    HGLOBAL h = GlobalAlloc(GHND, 64);
    ASSERT_NE(h, nullptr);
    BYTE* p = static_cast<BYTE*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), h);
    EXPECT_TRUE(all_zero(p, 64));
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(GlobalSize(h), 64u);
    std::memset(p, 0xAB, 64);

    EXPECT_TRUE(GlobalUnlock(h));  // still locked once
    // Starts from a nonzero code, because the point is that the call itself writes NO_ERROR; only
    // that tells the last unlock from a failure.
    SetLastError(1);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
    SetLastError(0);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_LOCKED));
    EXPECT_EQ(static_cast<BYTE*>(GlobalLock(h))[63], 0xAB);  // contents survive unlocking
    // The lock taken on the line above is still held, so this also shows that a locked block can
    // be freed.
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, BadHandlesFailWithoutHarm) {
    HGLOBAL freed = GlobalAlloc(GHND, 8);
    ASSERT_EQ(GlobalFree(freed), nullptr);
    int on_stack = 0;
    // A handle already freed, a number that is no valid address, and the address of live memory
    // that no allocation returned. Following such a value as a pointer could crash, so it has to
    // be recognised as unknown first.
    HGLOBAL bad[] = {freed, reinterpret_cast<HGLOBAL>(0x1234), &on_stack};
    for (HGLOBAL h : bad) {
        SetLastError(0);
        // The free calls return null on success and the handle itself on failure.
        EXPECT_EQ(GlobalFree(h), h);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        SetLastError(0);
        EXPECT_EQ(LocalFree(h), h);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        EXPECT_EQ(GlobalLock(h), nullptr);
        EXPECT_FALSE(GlobalUnlock(h));
        EXPECT_EQ(GlobalSize(h), 0u);
        SetLastError(0);
        EXPECT_EQ(GlobalHandle(h), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    }
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(GlobalMemory, ZeroByteMoveableBlockHasNoMemory) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(LocalMemory, ZeroFilledAndFreed) {
    HLOCAL h = LocalAlloc(LPTR, 56);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(all_zero(h, 56));
    EXPECT_EQ(LocalFree(h), nullptr);
    SetLastError(0);
    EXPECT_EQ(LocalFree(h), h);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

// 4 MiB, which is 64 steps of 64 KiB.
constexpr SIZE_T kRegion = 4 << 20;
constexpr SIZE_T kStep = 64 << 10;

TEST(VirtualMemory, ReserveThenCommitParts) {
    BYTE* base = static_cast<BYTE*>(VirtualAlloc(nullptr, kRegion, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(base, nullptr);
    // Reservations start on a 64 KiB boundary, which is coarser than the 4096-byte page.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % 65536, 0u);

    BYTE* part = static_cast<BYTE*>(VirtualAlloc(base + kStep + 10, kStep, MEM_COMMIT, PAGE_READWRITE));
    EXPECT_EQ(part, base + kStep);  // rounded down to the page
    EXPECT_TRUE(all_zero(part, kStep));
    std::memset(part, 0x5A, kStep);
    // Committing again keeps the contents.
    EXPECT_EQ(VirtualAlloc(part, 4096, MEM_COMMIT, PAGE_READWRITE), part);
    EXPECT_EQ(part[100], 0x5A);

    // Decommitted pages come back zero.
    EXPECT_TRUE(VirtualFree(part, 4096, MEM_DECOMMIT));
    // The page after the decommitted one keeps its contents, so only the named 4096 bytes were
    // dropped.
    EXPECT_EQ(part[4096], 0x5A);
    EXPECT_EQ(VirtualAlloc(part, 4096, MEM_COMMIT, PAGE_READWRITE), part);
    EXPECT_TRUE(all_zero(part, 4096));

    SetLastError(0);
    // Starts on the last page of the region and runs 4096 bytes past its end.
    EXPECT_EQ(VirtualAlloc(base + kRegion - 4096, 8192, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
    SetLastError(0);
    // A release covers the whole reservation and takes size 0 only.
    EXPECT_FALSE(VirtualFree(base, 4096, MEM_RELEASE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_FALSE(VirtualFree(part, 0, MEM_RELEASE));  // not the base
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));

    // Size 0 at the base decommits the whole region but keeps it reserved, so the release that
    // follows still succeeds.
    EXPECT_TRUE(VirtualFree(base, 0, MEM_DECOMMIT));
    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
    SetLastError(0);
    EXPECT_FALSE(VirtualFree(base, 0, MEM_RELEASE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
    SetLastError(0);
    EXPECT_EQ(VirtualAlloc(part, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
}

TEST(VirtualMemory, ReservedPagesAreNotAccessible) {
    BYTE* base = static_cast<BYTE*>(VirtualAlloc(nullptr, kRegion, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(VirtualAlloc(base, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    base[0] = 1;
    // In this style the child process runs the test again from its start, so it makes its own
    // reservation before the fatal write.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The volatile access keeps the compiler from dropping a store that nothing reads.
    EXPECT_DEATH(static_cast<volatile BYTE*>(base)[4096] = 1, "");
    ASSERT_TRUE(VirtualFree(base, 4096, MEM_DECOMMIT));
    EXPECT_DEATH(static_cast<volatile BYTE*>(base)[0] = 1, "");
    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST(VirtualMemory, CommitWithoutReserve) {
    BYTE* p = static_cast<BYTE*>(VirtualAlloc(nullptr, 10000, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(p, nullptr);
    // 10000 bytes round up to three pages of 4096, that is 12288, and index 12287 is the last
    // usable byte.
    EXPECT_TRUE(all_zero(p, 12288));  // whole pages
    p[12287] = 1;
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    p = static_cast<BYTE*>(VirtualAlloc(nullptr, kStep, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(p, nullptr);
    p[kStep - 1] = 1;
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

TEST(VirtualMemory, BadArguments) {
    struct Case {
        SIZE_T size;
        DWORD type;
        DWORD protect;
    } cases[] = {
        {0, MEM_RESERVE, PAGE_READWRITE},
        {4096, MEM_DECOMMIT, PAGE_READWRITE},
        {4096, 0, PAGE_READWRITE},
        {4096, MEM_COMMIT, 0},
        {4096, MEM_COMMIT, 0x40},  // executable pages are not offered
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(VirtualAlloc(nullptr, c.size, c.type, c.protect), nullptr) << c.type << " " << c.protect;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    SetLastError(0);
    // Rounded up to whole pages this is 0x100000000, which no longer fits 32 bits; it must be
    // refused and not wrap to a tiny size.
    EXPECT_EQ(VirtualAlloc(nullptr, 0xFFFFF800u, MEM_RESERVE, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    void* p = VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
    SetLastError(0);
    // The address is valid here and only the length is wrong. The failed calls must leave the
    // block intact, as the final release shows.
    EXPECT_FALSE(VirtualFree(p, 0xFFFFFFF0u, MEM_DECOMMIT));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_FALSE(VirtualFree(p, 0, MEM_DECOMMIT | MEM_RELEASE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

}  // namespace
