// Global, local and virtual memory.
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "layer.h"
#include "win/kernel.h"

namespace {

// ---- global and local memory (one implementation, as in Win32) ----

struct Block {
    void* data;  // null for a zero-byte moveable block
    SIZE_T size;
    // Decides what the handle is (see handle_of), whether locks are counted and whether zero bytes
    // may mean no data.
    bool moveable;
    unsigned locks;
};

// Every live block is in by_handle, and one that has data is also in by_pointer. Both maps change
// under the one mutex, so a lookup by either key sees the same set of blocks.
struct GlobalTable {
    std::mutex mutex;
    std::unordered_map<uintptr_t, Block*> by_handle;   // fixed: handle == data
    std::unordered_map<uintptr_t, Block*> by_pointer;  // data -> block
};

GlobalTable& globals() {
    static GlobalTable* table = new GlobalTable;  // lives until exit: modules free late
    return *table;
}

uintptr_t key(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// A fixed block's handle is its data address, so the caller can use it as memory at once. A
// moveable block's handle is the address of its Block record, and GlobalLock must turn it into the
// data pointer. Both are addresses of live heap allocations, so the two kinds can share by_handle
// without clashing.
HGLOBAL handle_of(Block* b) { return b->moveable ? HGLOBAL(b) : HGLOBAL(b->data); }

Block* find_handle(GlobalTable& t, HGLOBAL h) {
    auto it = t.by_handle.find(key(h));
    return it == t.by_handle.end() ? nullptr : it->second;
}

HGLOBAL allocate(UINT flags, SIZE_T bytes) {
    bool moveable = flags & GMEM_MOVEABLE;
    void* data = nullptr;
    // A fixed block of zero bytes still gets one byte, because its address has to serve as a
    // non-null handle. A moveable one keeps null data, and its size stays 0 either way.
    if (!moveable || bytes) {
        data = (flags & GMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
        if (!data) {
            layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    Block* b = new Block{data, bytes, moveable, 0};
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.by_handle.emplace(key(handle_of(b)), b);
    if (data) t.by_pointer.emplace(key(data), b);
    return handle_of(b);
}

// Returns null on success, the handle when it is not a live block.
HGLOBAL release(HGLOBAL h) {
    // Freeing null counts as success and leaves the last error alone.
    if (!h) return nullptr;
    GlobalTable& t = globals();
    Block* b;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        b = find_handle(t, h);
        if (!b) {
            layer::set_error(ERROR_INVALID_HANDLE);
            return h;
        }
        // Both keys go before the memory is freed. The heap may hand the same address out again at
        // once, and emplace in allocate would not replace a stale entry.
        t.by_handle.erase(key(h));
        if (b->data) t.by_pointer.erase(key(b->data));
    }
    std::free(b->data);
    delete b;
    return nullptr;
}

// ---- virtual memory ----

constexpr uintptr_t kPage = 4096;
// Region bases are multiples of this, while region sizes are only multiples of kPage.
constexpr uintptr_t kGranularity = 65536;

struct Region {
    uintptr_t size;
};

// Holds only where each region lies. Which pages are committed is not recorded here: the page
// protections set by mprotect and mmap carry that. The map is ordered because find_region searches
// by neighbouring base.
struct VirtualTable {
    std::mutex mutex;
    std::map<uintptr_t, Region> regions;  // by base address
};

VirtualTable& virtuals() {
    static VirtualTable* table = new VirtualTable;
    return *table;
}

// Failure is -1 because PROT_NONE is itself 0.
int native_protection(DWORD protect) {
    switch (protect) {
    case PAGE_NOACCESS: return PROT_NONE;
    case PAGE_READONLY: return PROT_READ;
    case PAGE_READWRITE: return PROT_READ | PROT_WRITE;
    default: return -1;
    }
}

// The region that holds [start, end), or none.
std::map<uintptr_t, Region>::iterator find_region(VirtualTable& t, uintptr_t start, uintptr_t end) {
    // upper_bound gives the first region that starts after start, so only the one before it can
    // contain start. With regions at 0x10000 and 0x40000, a start of 0x11000 finds 0x40000 and
    // steps back to 0x10000.
    auto it = t.regions.upper_bound(start);
    if (it == t.regions.begin()) return t.regions.end();
    --it;
    if (start < it->first || end > it->first + it->second.size || end < start) return t.regions.end();
    return it;
}

// Reserved pages are PROT_NONE, so touching them faults until mprotect commits them.
void* map_reserved(void* at, size_t size, int extra_flags) {
    return mmap(at, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | extra_flags, -1, 0);
}

// Reserves size bytes (a multiple of the page) at a 64 KB boundary, or at want when given.
uintptr_t reserve(uintptr_t want, uintptr_t size) {
    if (want) {
        // MAP_FIXED_NOREPLACE fails when something is already mapped there, where MAP_FIXED would
        // replace it. Kernels that do not know the flag take the address as a hint, hence the
        // check of the result below.
        void* p = map_reserved(reinterpret_cast<void*>(want), size, MAP_FIXED_NOREPLACE);
        if (p == MAP_FAILED) return 0;
        if (key(p) != want) {
            munmap(p, size);
            return 0;
        }
        return want;
    }
    if (size > UINTPTR_MAX - kGranularity) return 0;
    // Maps 64 KB too much, then trims both ends to leave an aligned block. For size 0x3000 and raw
    // 0x12345000, base is 0x12350000; 0xB000 bytes go from the front and 0x5000 from the end.
    void* p = map_reserved(nullptr, size + kGranularity, 0);
    if (p == MAP_FAILED) return 0;
    uintptr_t raw = key(p);
    uintptr_t base = (raw + kGranularity - 1) & ~(kGranularity - 1);
    if (base > raw) munmap(p, base - raw);
    uintptr_t tail = raw + size + kGranularity - (base + size);
    if (tail) munmap(reinterpret_cast<void*>(base + size), tail);
    return base;
}

}  // namespace

WINBASEAPI HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) { return allocate(flags, bytes); }

WINBASEAPI LPVOID WINAPI GlobalLock(HGLOBAL mem) {
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> lock(t.mutex);
    Block* b = find_handle(t, mem);
    if (!b) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Only a zero-byte moveable block gets here: its handle is valid, but there is no memory to
    // point to.
    if (!b->data) {
        layer::set_error(ERROR_DISCARDED);
        return nullptr;
    }
    // The count stops at GMEM_LOCKCOUNT instead of growing past it. Fixed blocks are never
    // counted.
    if (b->moveable && b->locks < GMEM_LOCKCOUNT) ++b->locks;
    return b->data;
}

WINBASEAPI BOOL WINAPI GlobalUnlock(HGLOBAL mem) {
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> lock(t.mutex);
    Block* b = find_handle(t, mem);
    if (!b) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!b->moveable) return TRUE;
    if (b->locks == 0) {
        layer::set_error(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // TRUE means that locks remain. The last unlock returns FALSE with NO_ERROR, which callers
    // tell from the ERROR_NOT_LOCKED failure by the last error.
    if (--b->locks) return TRUE;
    layer::set_error(NO_ERROR);
    return FALSE;
}

WINBASEAPI HGLOBAL WINAPI GlobalFree(HGLOBAL mem) { return release(mem); }

WINBASEAPI HGLOBAL WINAPI GlobalHandle(LPCVOID p) {
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Matches only the start of a block's data, not an address inside it. A value that is already
    // a handle is accepted next and comes back unchanged.
    if (auto it = t.by_pointer.find(key(p)); it != t.by_pointer.end()) return handle_of(it->second);
    if (Block* b = find_handle(t, HGLOBAL(p))) return handle_of(b);
    layer::set_error(ERROR_INVALID_HANDLE);
    return nullptr;
}

WINBASEAPI SIZE_T WINAPI GlobalSize(HGLOBAL mem) {
    GlobalTable& t = globals();
    std::lock_guard<std::mutex> lock(t.mutex);
    Block* b = find_handle(t, mem);
    if (!b) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}

// Shares the tables with the Global functions, so a block from one family can be freed by the
// other.
WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) { return allocate(flags, bytes); }
WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL mem) { return release(mem); }

WINBASEAPI LPVOID WINAPI VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
    int prot = native_protection(protect);
    if (size == 0 || prot < 0 || !(type & (MEM_COMMIT | MEM_RESERVE)) || (type & ~DWORD(MEM_COMMIT | MEM_RESERVE))) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    uintptr_t addr = key(address);
    if (size > UINTPTR_MAX - kGranularity - addr) {  // no room to round up to whole pages
        layer::set_error(addr ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    VirtualTable& t = virtuals();
    std::lock_guard<std::mutex> lock(t.mutex);

    // A commit without an address has no region to refer to, so it reserves one as well.
    if ((type & MEM_RESERVE) || !addr) {
        uintptr_t base = addr & ~(kGranularity - 1);
        // The base rounds down to 64 KB and the end up to a page, so the span covers all the bytes
        // asked for. Address 0x12345 with size 0x100 gives base 0x10000 and span 0x3000.
        uintptr_t span = ((addr + size + kPage - 1) & ~(kPage - 1)) - (addr ? base : 0);
        uintptr_t got = reserve(base, span);
        if (!got) {
            layer::set_error(addr ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // Committing only opens the protection: the fresh anonymous pages already read as zero. On
        // failure the mapping is undone, as it is not yet in regions and nothing else could
        // release it.
        if ((type & MEM_COMMIT) && mprotect(reinterpret_cast<void*>(got), span, prot) != 0) {
            munmap(reinterpret_cast<void*>(got), span);
            layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        t.regions.emplace(got, Region{span});
        return reinterpret_cast<LPVOID>(got);
    }

    // Commit pages of a reserved region; pages committed anew read as zero.
    uintptr_t start = addr & ~(kPage - 1);
    uintptr_t end = (addr + size + kPage - 1) & ~(kPage - 1);
    auto it = find_region(t, start, end);
    if (it == t.regions.end()) {
        layer::set_error(ERROR_INVALID_ADDRESS);
        return nullptr;
    }
    // Pages that are already committed keep their contents and just take the new protection. The
    // range must lie within one region.
    if (mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0) {
        layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<LPVOID>(start);
}

WINBASEAPI BOOL WINAPI VirtualFree(LPVOID address, SIZE_T size, DWORD type) {
    uintptr_t addr = key(address);
    VirtualTable& t = virtuals();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (type == MEM_RELEASE) {
        if (size != 0) {
            layer::set_error(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Release takes exactly the base that the reservation returned and drops the whole region.
        auto it = t.regions.find(addr);
        if (it == t.regions.end()) {
            layer::set_error(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        // The lock is held across both steps, so no other thread can reserve this address and find
        // the old entry still in the map.
        munmap(address, it->second.size);
        t.regions.erase(it);
        return TRUE;
    }
    if (type != MEM_DECOMMIT) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uintptr_t start = addr & ~(kPage - 1), end;
    std::map<uintptr_t, Region>::iterator it;
    // Size 0 means the whole region and needs its base address; otherwise each page touched by the
    // range is decommitted. Address 0x10FFF with size 2 covers 0x10000 up to 0x12000.
    if (size == 0) {
        it = t.regions.find(addr);
        if (it == t.regions.end()) {
            layer::set_error(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        end = addr + it->second.size;
    } else {
        if (size > UINTPTR_MAX - kPage - addr) {
            layer::set_error(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        end = (addr + size + kPage - 1) & ~(kPage - 1);
        it = find_region(t, start, end);
        if (it == t.regions.end()) {
            layer::set_error(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
    }
    // A fresh mapping drops the pages' contents, so a later commit reads zero.
    if (map_reserved(reinterpret_cast<void*>(start), end - start, MAP_FIXED) == MAP_FAILED) {
        layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // The region stays in the map, so its pages can be committed again.
    return TRUE;
}
