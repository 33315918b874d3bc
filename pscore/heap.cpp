// The core heap.  Blocks carry their size (a multiple of 16, header and footer included) in
// a 4-byte header before the payload and a 4-byte footer at their end, bit 0 set while the
// block is in use.  Free blocks keep the links of a circular list in their payload.  Every
// region begins and ends with an in-use marker, so merging never leaves a region.
#include "heap.h"
#include "win/winddi.h"
#include <mutex>
#include <new>

namespace {

constexpr DWORD kInUse = 1;
constexpr ULONG kPoolTag = 0x63737770;   // "pwsc"

inline DWORD& Tag(BYTE* p) { return *reinterpret_cast<DWORD*>(p); }
inline DWORD Tag(const BYTE* p) { return *reinterpret_cast<const DWORD*>(p); }
inline ULONG SizeOf(const BYTE* block) { return Tag(block) & ~kInUse; }
inline BYTE*& Next(BYTE* block) { return *reinterpret_cast<BYTE**>(block + 4); }
inline BYTE*& Prev(BYTE* block) { return *reinterpret_cast<BYTE**>(block + 8); }
inline BYTE* Next(const BYTE* block) { return *reinterpret_cast<BYTE* const*>(block + 4); }

inline void SetBlock(BYTE* block, ULONG size, DWORD flags) {
    Tag(block) = size | flags;
    Tag(block + size - 4) = size | flags;
}

inline ULONG RoundDown16(ULONG v) { return v & ~15u; }

}  // namespace

PSHeap::PSHeap(RegionAllocProc alloc, RegionFreeProc release, void* context)
    : m_alloc(alloc), m_release(release), m_context(context) {
    m_semaphore = EngCreateSemaphore();
    Tag(m_anchor) = 0;
    Next(m_anchor) = m_anchor;
    Prev(m_anchor) = m_anchor;
    m_rover = m_anchor;
}

PSHeap::~PSHeap() {
    for (int i = 0; i < m_allocationCount; ++i)
        m_release(m_allocations[i], m_context);
    if (m_semaphore)
        EngDeleteSemaphore(static_cast<HSEMAPHORE>(m_semaphore));
}

void PSHeap::Unlink(BYTE* block) {
    if (m_rover == block)
        m_rover = Next(block);
    Next(Prev(block)) = Next(block);
    Prev(Next(block)) = Prev(block);
}

void PSHeap::InsertAfterAnchor(BYTE* block) {
    Next(block) = Next(m_anchor);
    Prev(block) = m_anchor;
    Prev(Next(m_anchor)) = block;
    Next(m_anchor) = block;
}

BYTE* PSHeap::Search(ULONG size) {
    BYTE* best = nullptr;
    ULONG bestSize = 0;
    BYTE* p = m_rover;
    do {
        if (p != m_anchor) {
            ULONG s = SizeOf(p);
            if (s == size)
                return p;
            if (s > size && (!best || s < bestSize)) {
                best = p;
                bestSize = s;
            }
        }
        p = Next(p);
    } while (p != m_rover);
    return best;
}

BYTE* PSHeap::Take(BYTE* block, ULONG size) {
    ULONG have = SizeOf(block);
    if (have - size > 31) {
        // The front part is handed out; the rest takes the block's place in the list.
        BYTE* rest = block + size;
        SetBlock(rest, have - size, 0);
        Next(rest) = Next(block);
        Prev(rest) = Prev(block);
        Next(Prev(rest)) = rest;
        Prev(Next(rest)) = rest;
        m_rover = rest;
    } else {
        size = have;
        Unlink(block);
        m_rover = Next(block);
    }
    SetBlock(block, size, kInUse);
    return block + 4;
}

void* PSHeap::Alloc(ULONG size) {
    if (size == 0 || !m_semaphore || size > 0xFFFFFFFFu - 0x40000u)
        return nullptr;
    ULONG blockSize = size < 8 ? 16 : RoundDown16(size + 23);
    EngAcquireSemaphore(static_cast<HSEMAPHORE>(m_semaphore));
    void* result = nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (BYTE* block = Search(blockSize)) {
            result = Take(block, blockSize);
            break;
        }
        // The region markers take 8 bytes and the rounding of a region's end up to 8 more.
        if (attempt == 1 || !Grow(blockSize + 16))
            break;
    }
    EngReleaseSemaphore(static_cast<HSEMAPHORE>(m_semaphore));
    return result;
}

void PSHeap::Free(void* payload) {
    if (!payload || !m_semaphore)
        return;
    BYTE* block = static_cast<BYTE*>(payload) - 4;
    if (!(Tag(block) & kInUse))
        return;   // not a block in use: freeing it again would corrupt the list
    EngAcquireSemaphore(static_cast<HSEMAPHORE>(m_semaphore));
    FreeLocked(block);
    EngReleaseSemaphore(static_cast<HSEMAPHORE>(m_semaphore));
}

void PSHeap::FreeLocked(BYTE* block) {
    ULONG size = SizeOf(block);
    BYTE* merged = block;
    BOOL listed = FALSE;
    DWORD prevFooter = Tag(block - 4);
    if (!(prevFooter & kInUse)) {
        merged = block - prevFooter;
        size += prevFooter;
        listed = TRUE;
    }
    BYTE* next = block + SizeOf(block);
    if (!(Tag(next) & kInUse)) {
        size += SizeOf(next);
        Unlink(next);
    }
    SetBlock(merged, size, 0);
    if (!listed)
        InsertAfterAnchor(merged);
}

BOOL PSHeap::Hand(BYTE* memory, ULONG length) {
    for (int i = 0; i < m_regionCount; ++i) {
        Region& r = m_regions[i];
        if (r.start + r.size != memory)
            continue;
        // The region grows: the old end marker becomes the header of the new block.
        ULONG oldBlocks = RoundDown16(r.size - 8);
        ULONG newBlocks = RoundDown16(r.size + length - 8);
        r.size += length;
        if (newBlocks == oldBlocks)
            return TRUE;
        BYTE* block = r.start + 4 + oldBlocks;
        Tag(r.start + 4 + newBlocks) = kInUse;
        SetBlock(block, newBlocks - oldBlocks, kInUse);
        FreeLocked(block);
        return TRUE;
    }
    if (m_regionCount == kMaxRegions || length < 32)
        return FALSE;
    Region& r = m_regions[m_regionCount++];
    r.start = memory;
    r.size = length;
    ULONG blocks = RoundDown16(length - 8);
    Tag(memory) = kInUse;
    Tag(memory + 4 + blocks) = kInUse;
    SetBlock(memory + 4, blocks, kInUse);
    FreeLocked(memory + 4);
    return TRUE;
}

BOOL PSHeap::Grow(ULONG n) {
    ULONG m = (n + kRegionSize - 1) / kRegionSize * kRegionSize;
    if (m < n)
        return FALSE;
    ULONG missing = m;
    if (m_reserveEnd > m_reserveStart) {
        ULONG take = static_cast<ULONG>(m_reserveEnd - m_reserveStart);
        if (take > m)
            take = m;
        if (!Hand(m_reserveStart, take))
            return FALSE;
        m_reserveStart += take;
        if (take == m)
            return TRUE;
        missing = m - take;
    }
    if (m_allocationCount == kMaxAllocations)
        return FALSE;
    ULONG regionBytes = (m + kRegionSize - 1) / kRegionSize * kRegionSize;
    BYTE* memory = static_cast<BYTE*>(m_alloc(regionBytes, m_context));
    if (!memory)
        return FALSE;
    ULONG hand = memory == m_reserveEnd ? missing : m;
    if (!Hand(memory, hand)) {
        m_release(memory, m_context);   // the region table is full
        return FALSE;
    }
    m_allocations[m_allocationCount++] = memory;
    m_reserveStart = memory + hand;
    m_reserveEnd = memory + regionBytes;
    return TRUE;
}

int PSHeap::FreeBlocks(ULONG* sizes, int max) const {
    int n = 0;
    for (const BYTE* p = Next(m_anchor); p != m_anchor; p = Next(p)) {
        if (n < max)
            sizes[n] = SizeOf(p);
        ++n;
    }
    return n;
}

// ---- the process heap -------------------------------------------------------------------------

namespace {

void* EngineRegion(ULONG cb, void*) { return EngAllocMem(0, cb, kPoolTag); }
void EngineRegionFree(void* memory, void*) { EngFreeMem(memory); }

// Built by the first GetFuncTable (or the first allocation) and destroyed at the module's
// detach, which gives its regions back to the engine.
alignas(PSHeap) unsigned char g_storage[sizeof(PSHeap)];
PSHeap* g_heap = nullptr;
std::mutex g_heapInit;

}  // namespace

BOOL PSHeapInit() {
    std::lock_guard<std::mutex> g(g_heapInit);
    if (!g_heap)
        g_heap = new (g_storage) PSHeap(&EngineRegion, &EngineRegionFree, nullptr);
    return g_heap->Valid();
}

void PSHeapTerm() {
    std::lock_guard<std::mutex> g(g_heapInit);
    if (!g_heap)
        return;
    g_heap->~PSHeap();
    g_heap = nullptr;
}

void* PSMemAlloc(ULONG size) {
    if (!g_heap)
        PSHeapInit();
    return g_heap->Alloc(size);
}

void PSMemFree(void* block) {
    if (g_heap)
        g_heap->Free(block);
}
