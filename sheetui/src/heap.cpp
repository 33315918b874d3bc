// The engine heap.
#include "heap.h"

#include <cstdlib>
#include <cstring>
#if defined(PANELCORE_PLATFORM_HEAP)
#include <unordered_set>
#endif

namespace {

constexpr DWORD kUsed = 1;
constexpr DWORD kMinBlock = 16;

inline DWORD& TagAt(BYTE* p) { return *reinterpret_cast<DWORD*>(p); }
inline DWORD SizeOf(BYTE* block) { return TagAt(block) & ~DWORD(3); }
inline BYTE*& NextOf(BYTE* block) { return *reinterpret_cast<BYTE**>(block + 4); }
inline BYTE*& PrevOf(BYTE* block) { return *reinterpret_cast<BYTE**>(block + 8); }
inline void SetTags(BYTE* block, DWORD size, DWORD used) {
    TagAt(block) = size | used;
    TagAt(block + size - 4) = size | used;
}
inline DWORD RoundUp(DWORD v, DWORD step) { return (v + step - 1) / step * step; }

}  // namespace

UIHeap::UIHeap() {
    InitializeCriticalSection(&m_cs);
    NextOf(m_sentinel) = m_sentinel;
    PrevOf(m_sentinel) = m_sentinel;
    m_rover = m_sentinel;
}

UIHeap::~UIHeap() {
    Release();
    DeleteCriticalSection(&m_cs);
}

DWORD UIHeap::BlockSize(DWORD length) {
    if (length == 0 || length > 0xFFFFFFF0u) return 0;
    DWORD size = ((length + 3) & ~DWORD(3)) + 8;
    return size < kMinBlock ? kMinBlock : size;
}

void UIHeap::Unlink(BYTE* block) {
    if (m_rover == block) m_rover = NextOf(block);
    NextOf(PrevOf(block)) = NextOf(block);
    PrevOf(NextOf(block)) = PrevOf(block);
}

void UIHeap::InsertFront(BYTE* block) {
    BYTE* first = NextOf(m_sentinel);
    NextOf(block) = first;
    PrevOf(block) = m_sentinel;
    PrevOf(first) = block;
    NextOf(m_sentinel) = block;
}

BYTE* UIHeap::Search(DWORD size) {
    BYTE* best = nullptr;
    DWORD bestSize = 0xFFFFFFFFu;
    BYTE* start = m_rover;
    BYTE* p = start;
    do {
        if (p != m_sentinel) {
            DWORD s = SizeOf(p);
            if (s >= size) {
                if (s - size < 32) return p;
                if (s < bestSize) {
                    best = p;
                    bestSize = s;
                }
            }
        }
        p = NextOf(p);
    } while (p != start);
    return best;
}

BYTE* UIHeap::Take(BYTE* block, DWORD size) {
    DWORD s = SizeOf(block);
    if (s - size > 31) {
        // The rest takes the block's place in the list and becomes the rover.
        BYTE* rest = block + size;
        SetTags(rest, s - size, 0);
        BYTE* next = NextOf(block);
        BYTE* prev = PrevOf(block);
        NextOf(rest) = next;
        PrevOf(rest) = prev;
        NextOf(prev) = rest;
        PrevOf(next) = rest;
        m_rover = rest;
        SetTags(block, size, kUsed);
    } else {
        Unlink(block);
        SetTags(block, s, kUsed);
    }
    return block + 4;
}

void* UIHeap::Alloc(DWORD length) {
    DWORD size = BlockSize(length);
    if (!size) return nullptr;
    EnterCriticalSection(&m_cs);
    BYTE* block = Search(size);
    if (!block && Grow(size)) block = Search(size);
    void* result = block ? Take(block, size) : nullptr;
    LeaveCriticalSection(&m_cs);
    return result;
}

bool UIHeap::InRegion(const BYTE* p, DWORD bytes) const {
    for (int i = 0; i < m_nRegions; ++i) {
        const Region& r = m_regions[i];
        if (p >= r.base && p < r.base + r.size && bytes <= DWORD(r.base + r.size - p)) return true;
    }
    return false;
}

void UIHeap::FreeLocked(BYTE* block) {
    DWORD size = SizeOf(block);
    TagAt(block) = size;  // a second free of this pointer finds the bit clear
    bool merged = false;
    DWORD prevTag = TagAt(block - 4);
    if (!(prevTag & kUsed)) {
        DWORD ps = prevTag & ~DWORD(3);
        block -= ps;
        size += ps;
        merged = true;
    }
    BYTE* next = block + size;
    DWORD nextTag = TagAt(next);
    if (!(nextTag & kUsed)) {
        Unlink(next);
        size += nextTag & ~DWORD(3);
    }
    SetTags(block, size, 0);
    if (!merged) InsertFront(block);
}

void UIHeap::Free(void* pointer) {
    if (!pointer) return;
    BYTE* block = static_cast<BYTE*>(pointer) - 4;
    EnterCriticalSection(&m_cs);
    // Only a live block of this heap: inside a region, both tags alike with the bit set.
    if (InRegion(block, kMinBlock)) {
        DWORD tag = TagAt(block);
        DWORD size = tag & ~DWORD(3);
        if ((tag & kUsed) && size >= kMinBlock && InRegion(block, size) && TagAt(block + size - 4) == tag)
            FreeLocked(block);
    }
    LeaveCriticalSection(&m_cs);
}

DWORD UIHeap::LiveSize(const void* pointer) {
    if (!pointer) return 0;
    BYTE* block = const_cast<BYTE*>(static_cast<const BYTE*>(pointer)) - 4;
    DWORD result = 0;
    EnterCriticalSection(&m_cs);
    if (InRegion(block, kMinBlock) && (TagAt(block) & kUsed)) result = SizeOf(block);
    LeaveCriticalSection(&m_cs);
    return result;
}

void UIHeap::AddMemory(BYTE* memory, DWORD length) {
    BYTE* block = nullptr;
    DWORD size = 0;
    for (int i = 0; i < m_nRegions && !block; ++i) {
        Region& r = m_regions[i];
        if (r.base + r.size == memory) {
            // The old end guard becomes the front of the new block.
            block = memory - 4;
            size = length;
            r.size += length;
        }
    }
    if (!block) {
        if (m_nRegions >= kMaxRegions) return;  // beyond the table the memory is not used
        m_regions[m_nRegions++] = Region{memory, length};
        TagAt(memory) = kUsed;
        block = memory + 4;
        size = length - 8;
    }
    TagAt(block + size) = kUsed;
    SetTags(block, size, kUsed);
    FreeLocked(block);
}

bool UIHeap::Grow(DWORD request) {
    if (request > 0x7FFF0000u) return false;
    const DWORD amount = RoundUp(request, kCommitStep);
    DWORD got = 0;
    if (m_nReserved > 0) {
        Reservation& r = m_reserved[m_nReserved - 1];
        DWORD n = r.size - r.committed;
        if (n > amount) n = amount;
        BYTE* at = r.base + r.committed;
        if (n && VirtualAlloc(at, n, MEM_COMMIT, PAGE_READWRITE)) {
            r.committed += n;
            m_committed += n;
            AddMemory(at, n);
            got = n;
        }
    }
    if (got >= amount) return true;
    if (m_nReserved >= kMaxRegions) return false;
    const DWORD remaining = amount - got;
    const DWORD reserve = RoundUp(amount, kReserveStep);
    BYTE* base = static_cast<BYTE*>(VirtualAlloc(nullptr, reserve, MEM_RESERVE, PAGE_NOACCESS));
    if (!base) return false;
    bool continues = false;
    if (m_nReserved > 0) {
        const Reservation& r = m_reserved[m_nReserved - 1];
        continues = got > 0 && r.base + r.size == base && r.committed == r.size;
    }
    DWORD commit = continues ? remaining : amount;
    if (!VirtualAlloc(base, commit, MEM_COMMIT, PAGE_READWRITE)) {
        VirtualFree(base, commit, MEM_DECOMMIT);
        VirtualFree(base, 0, MEM_RELEASE);
        return false;
    }
    m_reserved[m_nReserved++] = Reservation{base, reserve, commit};
    m_committed += commit;
    AddMemory(base, commit);
    return true;
}

void UIHeap::Release() {
    EnterCriticalSection(&m_cs);
    for (int i = m_nReserved - 1; i >= 0; --i) {
        Reservation& r = m_reserved[i];
        if (r.committed) VirtualFree(r.base, r.committed, MEM_DECOMMIT);
        VirtualFree(r.base, 0, MEM_RELEASE);
    }
    m_nReserved = 0;
    m_nRegions = 0;
    m_committed = 0;
    NextOf(m_sentinel) = m_sentinel;
    PrevOf(m_sentinel) = m_sentinel;
    m_rover = m_sentinel;
    LeaveCriticalSection(&m_cs);
}

int UIHeap::FreeBlocks(DWORD* sizes, int max) {
    EnterCriticalSection(&m_cs);
    int n = 0;
    for (BYTE* p = NextOf(m_sentinel); p != m_sentinel; p = NextOf(p)) {
        if (n < max) sizes[n] = SizeOf(p);
        ++n;
    }
    LeaveCriticalSection(&m_cs);
    return n;
}

// The module's heap. The sanitizer build takes the blocks from the C allocator so that the
// sanitizers see overruns, keeping the size and release rules of the own heap.
namespace {
UIHeap* g_heap = nullptr;
#if defined(PANELCORE_PLATFORM_HEAP)
CRITICAL_SECTION g_liveCs;
std::unordered_set<void*>* g_live = nullptr;
#endif
}  // namespace

void UIHeapCreate() {
    if (g_heap) return;
    g_heap = new UIHeap;
#if defined(PANELCORE_PLATFORM_HEAP)
    InitializeCriticalSection(&g_liveCs);
    g_live = new std::unordered_set<void*>;
#endif
}

void UIHeapDestroy() {
#if defined(PANELCORE_PLATFORM_HEAP)
    if (g_live) {
        for (void* p : *g_live) std::free(p);
        delete g_live;
        g_live = nullptr;
        DeleteCriticalSection(&g_liveCs);
    }
#endif
    delete g_heap;
    g_heap = nullptr;
}

void* UIMemAlloc(DWORD length) {
    if (!g_heap) return nullptr;
#if defined(PANELCORE_PLATFORM_HEAP)
    DWORD size = UIHeap::BlockSize(length);
    if (!size) return nullptr;
    void* p = std::malloc(size - 8);
    if (!p) return nullptr;
    EnterCriticalSection(&g_liveCs);
    g_live->insert(p);
    LeaveCriticalSection(&g_liveCs);
    return p;
#else
    return g_heap->Alloc(length);
#endif
}

void UIMemFree(void* block) {
    if (!g_heap || !block) return;
#if defined(PANELCORE_PLATFORM_HEAP)
    EnterCriticalSection(&g_liveCs);
    bool live = g_live->erase(block) != 0;
    LeaveCriticalSection(&g_liveCs);
    if (live) std::free(block);
#else
    g_heap->Free(block);
#endif
}
