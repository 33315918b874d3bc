// The engine heap: block sizes, double free, coalescing, growth, a random run against a
// shadow record, and the tracked-handle table.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "heap.h"

namespace {

struct HeapCase {
    DWORD request;
    DWORD block;
};

TEST(UIHeap, BlockSizesFollowTheRequestRule) {
    const HeapCase cases[] = {{1, 16}, {4, 16}, {7, 16}, {8, 16}, {9, 20}, {12, 20}, {13, 24}, {100, 108}};
    UIHeap heap;
    for (const HeapCase& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(UIHeap::BlockSize(c.request), c.block);
        void* p = heap.Alloc(c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(heap.LiveSize(p), c.block);
    }
    EXPECT_EQ(heap.Alloc(0), nullptr);
}

TEST(UIHeap, DoubleFreeAndForeignPointersAreIgnored) {
    UIHeap heap;
    void* a = heap.Alloc(40);
    void* b = heap.Alloc(40);
    heap.Free(a);
    DWORD before[8];
    int n = heap.FreeBlocks(before, 8);
    heap.Free(a);                      // bit already clear
    int local = 0;
    heap.Free(&local);                 // outside every region
    heap.Free(nullptr);
    DWORD after[8];
    EXPECT_EQ(heap.FreeBlocks(after, 8), n);
    EXPECT_EQ(std::vector<DWORD>(before, before + n), std::vector<DWORD>(after, after + n));
    EXPECT_EQ(heap.LiveSize(b), 48u);
}

TEST(UIHeap, NeighboursCoalesceIntoOneBlock) {
    UIHeap heap;
    void* a = heap.Alloc(100);
    void* b = heap.Alloc(100);
    void* c = heap.Alloc(100);
    ASSERT_TRUE(a && b && c);
    DWORD sizes[8];
    const int base = heap.FreeBlocks(sizes, 8);  // the rest of the region
    heap.Free(a);
    EXPECT_EQ(heap.FreeBlocks(sizes, 8), base + 1);
    heap.Free(b);                                // merges with a
    ASSERT_EQ(heap.FreeBlocks(sizes, 8), base + 1);
    bool found = false;
    for (int i = 0; i < base + 1; ++i) found = found || sizes[i] == 216;
    EXPECT_TRUE(found);
    heap.Free(c);                                // merges with a+b and the rest
    EXPECT_EQ(heap.FreeBlocks(sizes, 8), 1);
    EXPECT_EQ(sizes[0], heap.Committed() - 8);   // one block between the two guards
}

TEST(UIHeap, NearFitIsTakenWholeAndLargerBlocksSplit) {
    UIHeap heap;
    void* a = heap.Alloc(60);   // 68
    void* sep = heap.Alloc(4);
    heap.Free(a);
    // 68 is within 32 of 48: taken whole, not split.
    void* b = heap.Alloc(40);
    EXPECT_EQ(b, a);
    EXPECT_EQ(heap.LiveSize(b), 68u);
    heap.Free(b);
    // A 16-byte request leaves 52 > 31 bytes behind and splits.
    void* c = heap.Alloc(8);
    EXPECT_EQ(heap.LiveSize(c), 16u);
    (void)sep;
}

TEST(UIHeap, LargeRequestGrowsByTheRequestRoundedUp) {
    UIHeap heap;
    EXPECT_EQ(heap.Committed(), 0u);
    void* small = heap.Alloc(10);
    EXPECT_EQ(heap.Committed(), 65536u);
    void* big = heap.Alloc(100000);    // 100008 bytes: grows by 131072
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(heap.Committed(), 65536u + 131072u);
    EXPECT_EQ(heap.RegionCount(), 1);  // the commit continues the region
    void* huge = heap.Alloc(5u << 20); // beyond the reservation: a new region
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(heap.RegionCount(), 2);
    std::memset(huge, 0xAB, 5u << 20);
    heap.Free(big);
    heap.Free(small);
    heap.Free(huge);
}

TEST(UIHeap, RandomRunAgreesWithAShadowRecord) {
    UIHeap heap;
    std::mt19937 rng(1234);
    std::map<BYTE*, std::pair<DWORD, BYTE>> live;
    std::vector<BYTE*> order;
    for (int step = 0; step < 100000; ++step) {
        bool alloc = order.empty() || rng() % 100 < 55;
        if (alloc) {
            DWORD n = 1 + rng() % (rng() % 16 == 0 ? 20000 : 300);
            BYTE* p = static_cast<BYTE*>(heap.Alloc(n));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<ULONG_PTR>(p) % 4, 0u);
            // No overlap with a live block.
            auto next = live.lower_bound(p);
            if (next != live.end()) {
                ASSERT_LE(p + n, next->first);
            }
            if (next != live.begin()) {
                auto prev = std::prev(next);
                ASSERT_LE(prev->first + prev->second.first, p);
            }
            // A near fit is handed out whole: at most 31 bytes more than the request.
            ASSERT_GE(heap.LiveSize(p), UIHeap::BlockSize(n));
            ASSERT_LT(heap.LiveSize(p), UIHeap::BlockSize(n) + 32);
            BYTE fill = BYTE(step);
            std::memset(p, fill, n);
            live[p] = {n, fill};
            order.push_back(p);
        } else {
            size_t i = rng() % order.size();
            BYTE* p = order[i];
            auto [n, fill] = live[p];
            for (DWORD k = 0; k < n; ++k) ASSERT_EQ(p[k], fill) << "block overwritten";
            heap.Free(p);
            live.erase(p);
            order[i] = order.back();
            order.pop_back();
        }
    }
    for (BYTE* p : order) heap.Free(p);
    DWORD sizes[80];
    int n = heap.FreeBlocks(sizes, 80);
    EXPECT_EQ(n, heap.RegionCount());   // everything coalesced back, one block per region
}

}  // namespace
