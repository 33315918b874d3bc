// The core heap (regions from the engine, boundary-tagged blocks, best fit) and the bit sets
// kept in it.
#pragma once
#include "windows.h"

BOOL PSHeapInit();
// Gives the heap's regions back to the engine (the module's detach); every block is gone.
void PSHeapTerm();
void* PSMemAlloc(ULONG size);
void PSMemFree(void* block);

// Bit sets: u32 bit count, then the bits.
BYTE* PSBitSetCreate(ULONG bits);
BYTE* PSBitSetCopy(const BYTE* set);
void PSBitSetClear(BYTE* set);
void PSBitSetAdd(BYTE* set, ULONG bit);
BOOL PSBitSetTest(const BYTE* set, ULONG bit);

// Frees a heap block when the scope ends, unless released.
class PSHeapBlock {
public:
    explicit PSHeapBlock(void* block = nullptr) : m_block(block) {}
    ~PSHeapBlock() { if (m_block) PSMemFree(m_block); }
    PSHeapBlock(const PSHeapBlock&) = delete;
    PSHeapBlock& operator=(const PSHeapBlock&) = delete;
    void* get() const { return m_block; }
    void* release() { void* b = m_block; m_block = nullptr; return b; }
private:
    void* m_block;
};

class PSHeap {
public:
    // Region source: returns cb bytes of memory, or null.
    typedef void* (*RegionAllocProc)(ULONG cb, void* context);
    typedef void (*RegionFreeProc)(void* memory, void* context);

    static constexpr ULONG kRegionSize = 0x20000;
    static constexpr int kMaxRegions = 64;
    // Allocations taken from the source (contiguous ones share a region entry).
    static constexpr int kMaxAllocations = 4 * kMaxRegions;

    PSHeap(RegionAllocProc alloc, RegionFreeProc release, void* context);
    // Gives every allocation back to the source and deletes the semaphore.
    ~PSHeap();
    PSHeap(const PSHeap&) = delete;
    PSHeap& operator=(const PSHeap&) = delete;

    BOOL Valid() const { return m_semaphore != nullptr; }
    void* Alloc(ULONG size);
    void Free(void* block);

    // For tests: the number of regions, and the free blocks' sizes in list order.
    int RegionCount() const { return m_regionCount; }
    ULONG RegionSize(int i) const { return m_regions[i].size; }
    int FreeBlocks(ULONG* sizes, int max) const;

private:
    struct Region {
        BYTE* start;
        ULONG size;   // bytes of memory the region covers
    };

    BYTE* Search(ULONG size);
    BYTE* Take(BYTE* block, ULONG size);
    BOOL Grow(ULONG n);
    BOOL Hand(BYTE* memory, ULONG length);
    void FreeLocked(BYTE* block);
    void Unlink(BYTE* block);
    void InsertAfterAnchor(BYTE* block);

    RegionAllocProc m_alloc;
    RegionFreeProc m_release;
    void* m_context;
    void* m_semaphore;
    Region m_regions[kMaxRegions];
    int m_regionCount = 0;
    void* m_allocations[kMaxAllocations];
    int m_allocationCount = 0;
    BYTE* m_reserveStart = nullptr;
    BYTE* m_reserveEnd = nullptr;
    alignas(16) BYTE m_anchor[16];
    BYTE* m_rover;
};
