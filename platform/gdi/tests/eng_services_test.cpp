/*
 * Calls the engine services that a graphics driver relies on and checks both their results and
 * their refusals. The tests cover memory, semaphores, the last error, resources, mapped files,
 * surfaces, palettes and paths, and each makes the objects it needs itself. Several use a handle
 * again after its object is gone and expect a plain failure, because the services must tell living
 * objects from dropped ones. The semaphore tests add threads of their own and join them before the
 * semaphore is deleted.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "windows.h"
#include "win/winddi.h"
#include "win/gdi_testing.h"

TEST(EngMemory, ZeroFlagZeroesAndBlocksAreAligned) {
    // Sizes 1 and 7 are not multiples of eight, so the alignment has to come from the allocator
    // and not from the request.
    for (ULONG size : {1u, 7u, 64u, 4096u}) {
        auto* p = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, size, 0x74736574));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        for (ULONG i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << size;
        EngFreeMem(p);
    }
    // Freeing null must do nothing; the check is simply that the call returns.
    EngFreeMem(nullptr);
}

TEST(EngMemory, HugeRequestFailsWithOutOfMemory) {
    EngSetLastError(0);
    // The size is 16 bytes short of 4 GiB. If a 32-byte header were added in 32-bit arithmetic,
    // the sum would wrap to 0x10 and a tiny block would pass for a huge one.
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
    // Gives the thread time to reach its acquire. If it starts late the check below still holds,
    // so a slow machine cannot make the test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(got.load());
    EngReleaseSemaphore(s);
    // One release undoes only one of the two acquires, so the other thread must still be waiting.
    EXPECT_FALSE(got.load());
    EngReleaseSemaphore(s);
    t.join();
    EXPECT_TRUE(got.load());
    EngDeleteSemaphore(s);
}

// Threads that take it in turn, each twice over, lose none of each other's updates.
TEST(EngSemaphore, ThreadsTakingItInTurnLoseNoUpdate) {
    HSEMAPHORE s = EngCreateSemaphore();
    ASSERT_NE(s, nullptr);
    constexpr int kThreads = 4, kRounds = 20000;
    long counter = 0;
    std::vector<std::thread> threads;
    // The read and the write lie on either side of the inner release. If that release gave the
    // semaphore up, two threads could both read 5 and both write 6, and one update would be lost.
    // The counter is a plain long, so the semaphore alone protects it.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                EngAcquireSemaphore(s);
                EngAcquireSemaphore(s);
                long v = counter;
                EngReleaseSemaphore(s);
                counter = v + 1;
                EngReleaseSemaphore(s);
            }
        });
    for (auto& t : threads) t.join();
    // 4 threads of 20000 rounds each make 80000.
    EXPECT_EQ(counter, long(kThreads) * kRounds);
    EngDeleteSemaphore(s);
}

TEST(EngLastError, SharesTheThreadsLastError) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    SetLastError(ERROR_CANCELLED);
    EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_CANCELLED);
    // A new thread starts with its own last error of 0, so ERROR_CANCELLED set on this thread must
    // not show there.
    std::thread([] { EXPECT_EQ(EngGetLastError(), 0u); }).join();
}

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

using testsupport::W;

namespace {
std::u16string win_path(const std::string& native) { return W(native); }
}  // namespace

TEST(EngResources, TypedResourcesFromLoadedAndEngineModules) {
    std::u16string path = win_path(testsupport::test_path("ENGRES.DLL"));
    HMODULE lib = LoadLibraryW(path.c_str());
    ASSERT_NE(lib, nullptr);
    HANDLE eng = EngLoadModule(path.data());
    ASSERT_NE(eng, nullptr);
    // The same lookups must work on a handle from LoadLibraryW and on one from EngLoadModule.
    for (HANDLE h : {static_cast<HANDLE>(lib), eng}) {
        ULONG size = 0;
        auto* ps = static_cast<const char*>(EngFindResource(h, 1, 259, &size));
        ASSERT_NE(ps, nullptr);
        // The text has 12 characters, and the explicit length of 13 keeps the terminating zero, so
        // the reported size must count it.
        EXPECT_EQ(std::string(ps, size), std::string("%!PS procset\0", 13));
        auto* words = static_cast<const WORD*>(EngFindResource(h, 7, 258, &size));
        ASSERT_NE(words, nullptr);
        ASSERT_EQ(size, 6u);
        EXPECT_EQ(words[2], 3);
        ASSERT_NE(EngFindResource(h, 3, 260, &size), nullptr);
        EXPECT_EQ(size, 6u);
        // A value that no lookup here returns shows that a failed search really writes 0.
        size = 99;
        EXPECT_EQ(EngFindResource(h, 2, 259, &size), nullptr);
        EXPECT_EQ(size, 0u);
        // Id 1 exists under type 259 but not under 258, so type and id must both match.
        EXPECT_EQ(EngFindResource(h, 1, 258, &size), nullptr);
    }
    EngFreeModule(eng);
    FreeLibrary(lib);
}

TEST(EngModules, MapsAnyFileAndRejectsMissingOnes) {
    std::string native = testsupport::layer_root() + "/data.bin";
    // The temporary stream is closed at the end of this statement, so the ten bytes are on disk
    // before the module is loaded.
    std::ofstream(native, std::ios::binary) << "0123456789";
    std::u16string path = win_path(native);
    HANDLE h = EngLoadModule(path.data());
    ASSERT_NE(h, nullptr);
    ULONG size = 0;
    auto* p = static_cast<const char*>(EngMapModule(h, &size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p, size), "0123456789");
    EXPECT_EQ(EngFindResource(h, 1, 259, &size), nullptr);  // not a module: no resources
    EngFreeModule(h);
    EXPECT_EQ(EngMapModule(h, &size), nullptr);  // a freed handle is refused

    std::u16string missing = win_path(testsupport::layer_root() + "/nothing.bin");
    EXPECT_EQ(EngLoadModule(missing.data()), nullptr);
    EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_FILE_NOT_FOUND);
}

TEST(EngSurfaces, DeviceSurfaceAndPaletteLifetimes) {
    SIZEL size{100, 50};
    HSURF s = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(0x1234), size, BMF_24BPP);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(EngAssociateSurface(s, reinterpret_cast<HDEV>(0x42), HOOK_BITBLT));  // not a device
    EXPECT_EQ(EngGetLastError(), (ULONG)ERROR_INVALID_HANDLE);
    EXPECT_TRUE(EngDeleteSurface(s));
    // The second delete must report failure and not release the surface twice.
    EXPECT_FALSE(EngDeleteSurface(s));
    EXPECT_EQ(EngCreateDeviceSurface(nullptr, SIZEL{0, 10}, BMF_24BPP), nullptr);
    EXPECT_EQ(EngCreateDeviceSurface(nullptr, size, 0), nullptr);

    HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    ASSERT_NE(rgb, nullptr);
    ULONG colors[2] = {0, 0xFFFFFF};
    HPALETTE idx = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    ASSERT_NE(idx, nullptr);
    // An indexed palette needs entries, while the PAL_RGB one above was accepted without them.
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(EngCreatePalette(0x80, 0, nullptr, 0, 0, 0), nullptr);
    EXPECT_TRUE(EngDeletePalette(rgb));
    EXPECT_TRUE(EngDeletePalette(idx));
    EXPECT_FALSE(EngDeletePalette(idx));
}

// Engine objects are made and dropped at every drawing call: the services know exactly the
// living ones, whatever the order they were made and dropped in.
TEST(EngObjects, ServicesKnowTheLivingPathsOnly) {
    constexpr int kPaths = 300;
    std::vector<PATHOBJ*> paths;
    for (int i = 0; i < kPaths; ++i) {
        PATHOBJ* p = WinLayerPathCreate();
        // The x coordinate differs for each path, so the bounds read back later show which path
        // answered.
        POINTFIX pt{i * 256, i * 512};
        ASSERT_TRUE(WinLayerPathAdd(p, 0, &pt, 1));
        paths.push_back(p);
    }
    std::vector<bool> alive(kPaths, true);
    unsigned rng = 3;
    // The fixed seed makes each run drop the same paths in the same scattered order. Some bits of
    // the number pick the path and higher bits decide, about one time in three, whether it goes.
    for (int k = 0; k < 2 * kPaths; ++k) {
        rng = rng * 1664525u + 1013904223u;
        int i = int((rng >> 8) % kPaths);
        if (alive[i] && (rng >> 20) % 3 == 0) {
            EngDeletePath(paths[i]);
            alive[i] = false;
        }
    }
    for (int i = 0; i < kPaths; ++i) {
        // Starts at -1 so that the 0 expected for a dropped path must have been written by the
        // service.
        RECTFX box{-1, -1, -1, -1};
        PATHOBJ_vGetBounds(paths[i], &box);
        if (alive[i])
            EXPECT_EQ(box.xLeft, i * 256) << i;
        else
            EXPECT_EQ(box.xLeft, 0) << i;   // a dropped path is refused, never read
    }
    for (int i = 0; i < kPaths; ++i)
        if (alive[i])
            EngDeletePath(paths[i]);
}
