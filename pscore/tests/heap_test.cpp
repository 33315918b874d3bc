/*
 * Tests the heap against a region source that records its calls, then the process-wide allocator
 * and the small conversion helpers. The PSHeap tests hand Arena's two callbacks to a heap and
 * check block sizes, free holes and regions against what the arena saw. Its gap decides whether
 * neighbouring regions can join. The expected sizes follow from 8 bytes of overhead per block,
 * rounding up to 16, and 16 bytes of markers per region. The later tests call PSHeapInit
 * themselves before using PSMemAlloc or bit sets, so they do not depend on test order.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>
#include "heap.h"
#include "convert.h"

namespace {

// A region source over one arena: regions follow each other directly, or with a gap between
// them so that none is contiguous with the one before.
struct Arena {
    // Must not be resized after construction, since the heap holds pointers into it.
    std::vector<unsigned char> memory;
    size_t used = 0;
    size_t gap = 0;
    // Counts refused requests as well, whereas sizes and handed grow only when memory is given
    // out.
    int calls = 0;
    std::vector<ULONG> sizes;
    std::vector<void*> handed, released;
    // The 64 spare bytes cover the alignment skip of at most 15. An address ending in 8 skips 8;
    // the outer % 16 turns the 16 of an aligned address into 0.
    explicit Arena(size_t size, size_t gapBytes) : memory(size + 64), gap(gapBytes) {
        // start on a 16-byte boundary
        used = (16 - reinterpret_cast<uintptr_t>(memory.data()) % 16) % 16;
    }
    static void* Alloc(ULONG cb, void* ctx) {
        auto* a = static_cast<Arena*>(ctx);
        ++a->calls;
        if (a->used + cb > a->memory.size())
            return nullptr;
        void* p = a->memory.data() + a->used;
        // The gap is added after the check, so a last region may end right at the arena's end.
        a->used += cb + a->gap;
        a->sizes.push_back(cb);
        a->handed.push_back(p);
        return p;
    }
    // Only records the pointer; the memory lives as long as the arena, so tests can compare
    // released with handed afterwards.
    static void Free(void* p, void* ctx) { static_cast<Arena*>(ctx)->released.push_back(p); }
};

int FreeCount(const PSHeap& heap, std::vector<ULONG>* sizes = nullptr) {
    ULONG buf[256];
    int n = heap.FreeBlocks(buf, 256);
    if (sizes)
        sizes->assign(buf, buf + (n < 256 ? n : 256));
    return n;
}

// Reads the size word just before the block. Sizes are multiples of 16, so the lowest bit is not
// part of the size and is masked off.
ULONG BlockSize(void* p) { return *reinterpret_cast<ULONG*>(static_cast<BYTE*>(p) - 4) & ~1u; }

TEST(CoreHeap, BlockSizesAndZero) {
    Arena arena(1 << 20, 64);
    PSHeap heap(&Arena::Alloc, &Arena::Free, &arena);
    EXPECT_EQ(heap.Alloc(0), nullptr);
    void* a = heap.Alloc(1);
    void* b = heap.Alloc(8);
    void* c = heap.Alloc(9);
    void* d = heap.Alloc(24);
    ASSERT_TRUE(a && b && c && d);
    // The request plus 8 is rounded up to 16: 1 and 8 give 16, while 9 gives 17 and so 32, and 24
    // gives exactly 32.
    EXPECT_EQ(BlockSize(a), 16u);
    EXPECT_EQ(BlockSize(b), 16u);
    EXPECT_EQ(BlockSize(c), 32u);
    EXPECT_EQ(BlockSize(d), 32u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
    EXPECT_EQ(heap.Alloc(0xFFFFFFF0u), nullptr);
    EXPECT_EQ(arena.calls, 1);   // an overflowing size is refused before the heap grows
}

TEST(CoreHeap, NeighboursMergeInEitherOrder) {
    // Order 0 frees the lower block first, order 1 the upper, so the second free must merge once
    // with the block before it and once with the one after.
    for (int order = 0; order < 2; ++order) {
        Arena arena(1 << 20, 64);
        PSHeap heap(&Arena::Alloc, &Arena::Free, &arena);
        void* a = heap.Alloc(100);   // 112-byte blocks
        void* b = heap.Alloc(100);
        // Keeps the freed pair from merging with the rest of the region.
        void* guard = heap.Alloc(100);
        ASSERT_TRUE(a && b && guard);
        std::vector<ULONG> before;
        FreeCount(heap, &before);
        ASSERT_EQ(before.size(), 1u);   // the rest of the region
        heap.Free(order ? b : a);
        heap.Free(order ? a : b);
        std::vector<ULONG> after;
        FreeCount(heap, &after);
        ASSERT_EQ(after.size(), 2u);
        // Two blocks of 112 bytes joined. Either position is accepted, as the order of the free
        // list is not part of the test.
        EXPECT_TRUE(after[0] == 224u || after[1] == 224u) << after[0] << " " << after[1];
        // Freeing the guard joins everything into one block again.
        heap.Free(guard);
        FreeCount(heap, &after);
        ASSERT_EQ(after.size(), 1u);
        // The whole region less its 16 bytes of markers. A request 8 bytes smaller, for the
        // block's own overhead, then takes all of it.
        EXPECT_EQ(after[0], PSHeap::kRegionSize - 16);
        // The joined memory serves the next request of their combined size.
        void* big = heap.Alloc(PSHeap::kRegionSize - 16 - 8);
        EXPECT_NE(big, nullptr);
        EXPECT_EQ(arena.calls, 1);
    }
}

TEST(CoreHeap, BestFitAndSplit) {
    Arena arena(1 << 20, 64);
    PSHeap heap(&Arena::Alloc, &Arena::Free, &arena);
    void* blocks[6];
    // The 24-byte blocks stay allocated and separate the holes, which would otherwise merge.
    ULONG sizes[6] = {200, 24, 100, 24, 60, 24};
    for (int i = 0; i < 6; ++i)
        blocks[i] = heap.Alloc(sizes[i]);
    heap.Free(blocks[0]);   // 208-byte hole
    heap.Free(blocks[2]);   // 112-byte hole
    heap.Free(blocks[4]);   // 80-byte hole
    void* p = heap.Alloc(80);   // 96: best fit is the 112-byte hole, taken whole (16 left)
    EXPECT_EQ(p, blocks[2]);
    EXPECT_EQ(BlockSize(p), 112u);
    void* q = heap.Alloc(60);   // exact fit of the 80-byte hole
    EXPECT_EQ(q, blocks[4]);
    void* r = heap.Alloc(20);   // 32 from the 208-byte hole, split
    EXPECT_EQ(r, blocks[0]);
    EXPECT_EQ(BlockSize(r), 32u);
    std::vector<ULONG> holes;
    FreeCount(heap, &holes);
    // What the split left over: 208 - 32 = 176.
    EXPECT_NE(std::find(holes.begin(), holes.end(), 176u), holes.end());
    // Data in blocks survives other traffic.
    memset(q, 0x5A, 60);
    heap.Free(r);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(static_cast<BYTE*>(q)[i], 0x5A);
}

TEST(CoreHeap, LargeRequestGrowsByRoundedSize) {
    Arena arena(4 << 20, 64);
    PSHeap heap(&Arena::Alloc, &Arena::Free, &arena);
    void* p = heap.Alloc(200000);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(arena.sizes.size(), 1u);
    // One growth covers the request, rounded up instead of asking for the exact size.
    EXPECT_EQ(arena.sizes[0], 262144u);
    // A request that needs a whole region with its markers still fits after one growth.
    void* q = heap.Alloc(PSHeap::kRegionSize - 24);
    ASSERT_NE(q, nullptr);
    // kRegionSize - 24 plus 8 of block overhead and 16 of markers is exactly one region.
    EXPECT_EQ(arena.sizes.size(), 2u);
}

TEST(CoreHeap, ContiguousRegionsJoin) {
    Arena arena(2 << 20, 0);
    PSHeap heap(&Arena::Alloc, &Arena::Free, &arena);
    void* a = heap.Alloc(PSHeap::kRegionSize - 24);   // fills the first region
    void* b = heap.Alloc(1000);                        // a second region right after it
    ASSERT_TRUE(a && b);
    EXPECT_EQ(heap.RegionCount(), 1);
    // With no gap the second region starts where the first ends, so the heap extends the first
    // instead of adding an entry.
    EXPECT_EQ(heap.RegionSize(0), 2 * PSHeap::kRegionSize);
    heap.Free(a);
    heap.Free(b);
    std::vector<ULONG> sizes;
    FreeCount(heap, &sizes);
    ASSERT_EQ(sizes.size(), 1u);
    // A joined region pays for its markers once, so those at the seam have become usable memory.
    EXPECT_EQ(sizes[0], 2 * PSHeap::kRegionSize - 16);
}

TEST(CoreHeap, SixtyFiveRegionsFail) {
    // The gap keeps the regions apart, so each one uses up an entry of its own.
    Arena arena(70u * PSHeap::kRegionSize, 4096);
    PSHeap heap(&Arena::Alloc, &Arena::Free, &arena);
    for (int i = 0; i < 64; ++i)
        ASSERT_NE(heap.Alloc(PSHeap::kRegionSize - 24), nullptr) << i;
    EXPECT_EQ(heap.RegionCount(), 64);
    EXPECT_EQ(heap.Alloc(PSHeap::kRegionSize - 24), nullptr);
    // The blocks fill their regions completely, so even 16 bytes would need a 65th region.
    EXPECT_EQ(heap.Alloc(16), nullptr);
    EXPECT_EQ(heap.RegionCount(), 64);
}

// Destroying the heap (the module's detach) gives every allocation back to its source once,
// those joined to a region before them too.
TEST(CoreHeap, DestroyedHeapGivesEveryRegionBack) {
    for (size_t gap : {size_t(0), size_t(64)}) {
        Arena arena(2 << 20, gap);
        {
            // The inner scope destroys the heap while the arena is still alive to record the
            // releases.
            PSHeap heap(&Arena::Alloc, &Arena::Free, &arena);
            ASSERT_NE(heap.Alloc(PSHeap::kRegionSize - 24), nullptr);
            ASSERT_NE(heap.Alloc(1000), nullptr);
            ASSERT_NE(heap.Alloc(200000), nullptr);
            // The first request fills its region and 200000 bytes do not fit beside the 1000, so
            // there are three growths; without a gap they join into one region.
            EXPECT_EQ(heap.RegionCount(), gap ? 3 : 1);
            EXPECT_TRUE(arena.released.empty());
        }
        // Equal vectors mean the same pointers in the same order, with none missing or released
        // twice.
        EXPECT_EQ(arena.released, arena.handed);
        EXPECT_EQ(arena.handed.size(), 3u);
    }
}

TEST(CoreHeap, ProcessHeapServesManyBlocks) {
    ASSERT_TRUE(PSHeapInit());
    std::vector<void*> blocks;
    for (int i = 0; i < 2000; ++i) {
        // Sizes run from 1 to 3000: i = 100 gives 1 + 3700 % 3000 = 701. The check below computes
        // them again, so the formulas must stay alike.
        void* p = PSMemAlloc(1 + (i * 37) % 3000);
        ASSERT_NE(p, nullptr);
        memset(p, i & 0xFF, 1 + (i * 37) % 3000);
        blocks.push_back(p);
    }
    // Freeing every other block first leaves holes around the survivors, whose contents must not
    // change when neighbours are freed.
    for (size_t i = 0; i < blocks.size(); i += 2)
        PSMemFree(blocks[i]);
    for (size_t i = 1; i < blocks.size(); i += 2) {
        BYTE* p = static_cast<BYTE*>(blocks[i]);
        size_t n = 1 + (i * 37) % 3000;
        for (size_t k = 0; k < n; ++k)
            ASSERT_EQ(p[k], static_cast<BYTE>(i & 0xFF));
        PSMemFree(p);
    }
    PSMemFree(nullptr);
}

TEST(CoreHeap, ThreadsShareTheHeap) {
    ASSERT_TRUE(PSHeapInit());
    // Each thread fills its blocks with its own seed, so memory handed to two threads at once
    // shows up as a foreign byte. Results are returned, leaving the assertions to the main thread.
    auto work = [](int seed) {
        std::vector<std::pair<BYTE*, size_t>> live;
        unsigned v = static_cast<unsigned>(seed) * 2654435761u;
        bool ok = true;
        for (int i = 0; i < 20000; ++i) {
            v = v * 1103515245u + 12345u;
            if (live.size() < 50 && (v & 0x100)) {
                // Bit 0x100 is set here, so v >> 8 is odd; 5000 being even, n is an even size from
                // 2 to 5000.
                size_t n = 1 + (v >> 8) % 5000;
                BYTE* p = static_cast<BYTE*>(PSMemAlloc(static_cast<ULONG>(n)));
                if (!p)
                    return false;
                memset(p, seed, n);
                live.emplace_back(p, n);
            } else if (!live.empty()) {
                auto [p, n] = live.back();
                live.pop_back();
                for (size_t k = 0; k < n; ++k)
                    ok = ok && p[k] == static_cast<BYTE>(seed);
                PSMemFree(p);
            }
        }
        for (auto [p, n] : live)
            PSMemFree(p);
        return ok;
    };
    bool results[4] = {};
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it; each thread writes its own element,
    // which is read after the joins.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { results[t] = work(t + 1); });
    for (auto& t : threads)
        t.join();
    for (bool r : results)
        EXPECT_TRUE(r);
}

TEST(CoreHelpers, BitSets) {
    PSHeapInit();
    BYTE* set = PSBitSetCreate(20);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(*reinterpret_cast<ULONG*>(set), 20u);
    PSBitSetAdd(set, 0);
    PSBitSetAdd(set, 9);
    PSBitSetAdd(set, 19);
    PSBitSetAdd(set, 20);   // outside: ignored
    // Bits follow the 4-byte count, lowest first: 9 is bit 1 of byte 5 and 19 is bit 3 of byte 6.
    // Had 20 been added, byte 6 would be 0x18.
    EXPECT_EQ(set[4], 0x01);
    EXPECT_EQ(set[5], 0x02);
    EXPECT_EQ(set[6], 0x08);
    BYTE* copy = PSBitSetCopy(set);
    // Clearing the original after the copy shows that the copy has storage of its own.
    PSBitSetClear(set);
    EXPECT_FALSE(PSBitSetTest(set, 9));
    EXPECT_TRUE(PSBitSetTest(copy, 9));
    EXPECT_FALSE(PSBitSetTest(copy, 8));
    EXPECT_FALSE(PSBitSetTest(nullptr, 1));
    PSBitSetAdd(nullptr, 1);
    PSBitSetClear(nullptr);
    PSMemFree(set);
    PSMemFree(copy);
}

TEST(CoreHelpers, CharsetsAndLeadBytes) {
    PSCharsetCodePage cp{};
    ASSERT_TRUE(PSCharsetToCodePage(128, &cp));
    EXPECT_EQ(cp.codePage, 932);
    ASSERT_TRUE(PSCharsetToCodePage(222, &cp));
    EXPECT_EQ(cp.codePage, 874);
    EXPECT_FALSE(PSCharsetToCodePage(2, &cp));
    ASSERT_TRUE(PSCodePageToCharset(1361, &cp));
    EXPECT_EQ(cp.charset, 130);
    EXPECT_FALSE(PSCodePageToCharset(437, &cp));

    // In code page 932 0xB1 is a single-byte katakana, lying between the two lead byte ranges that
    // start at 0x81 and 0xE0.
    EXPECT_FALSE(PSIsLeadByte(932, 0xB1));
    EXPECT_TRUE(PSIsLeadByte(932, 0x81));
    EXPECT_TRUE(PSIsLeadByte(932, 0xE0));
    EXPECT_FALSE(PSIsLeadByte(932, 0x41));
    EXPECT_FALSE(PSIsLeadByte(1252, 0x81));
    EXPECT_TRUE(PSIsLeadByte(949, 0xA1));
    EXPECT_FALSE(PSIsLeadByte(950, 0x7F));
}

TEST(CoreHelpers, TextCopyAndCount) {
    char out[8];
    memset(out, 'x', sizeof(out));
    PSCopyText(out, "abcdefghij", sizeof(out));
    EXPECT_STREQ(out, "abcdefg");
    PSCopyText(out, "ab", sizeof(out));
    EXPECT_STREQ(out, "ab");
    // The rest of the buffer is filled with zeros, so nothing of the longer text remains.
    for (size_t i = 2; i < sizeof(out); ++i)
        EXPECT_EQ(out[i], 0);
    // A lead byte and its trail byte count as one character.
    EXPECT_EQ(PSMultiByteToWide(932, nullptr, "a\x82\xa0" "b", 0), 3);
    // Code page 1252 has no lead bytes, so the same bytes count as four. The literal is split
    // because "\xa0b" would be read as one hex escape.
    EXPECT_EQ(PSMultiByteToWide(1252, nullptr, "a\x82\xa0" "b", 0), 4);
    WCHAR wide[16];
    EXPECT_EQ(PSMultiByteToWide(1252, wide, "abc", 16), 3);
    EXPECT_EQ(wide[0], u'a');
    EXPECT_EQ(wide[3], 0);
    EXPECT_EQ(PSAnsiToUnicode(wide, "hello", 0), 5);
    EXPECT_EQ(wide[4], u'o');
    EXPECT_EQ(wide[5], 0);
    // The limit includes the terminator: 3 leaves room for two characters and the zero. A limit of
    // 0 above converts the whole text.
    EXPECT_EQ(PSAnsiToUnicode(wide, "hello", 3), 2);
    EXPECT_EQ(wide[2], 0);
    char narrow[16];
    EXPECT_EQ(PSUnicodeToAnsi(narrow, u"text", 0), 4);
    EXPECT_STREQ(narrow, "text");
}

// An inch is 18432 units, which is 72 points of 256 units each. Results are cut, not rounded:
// 18431 * 600 / 18432 = 599.97 gives 599.
TEST(CoreHelpers, Units) {
    EXPECT_EQ(PSPointsToPixels(18432, 600), 600);       // one inch
    EXPECT_EQ(PSPointsToPixels(18431, 600), 599);       // truncated
    EXPECT_EQ(PSPointsToMicrons(18432), 25400);
    EXPECT_EQ(PSModelUnitsToPoints(300, 300), 18432);
    EXPECT_EQ(PSModelUnitsToPoints(54, 300), 3317);     // 54 * 18432 / 300 = 3317.76
}

}  // namespace
