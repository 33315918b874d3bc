// The core heap: regions from the engine, boundary-tagged blocks, best fit.
#pragma once
#include "windows.h"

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
