// Engine services: memory, semaphores and the last error.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "layer.h"
#include "windows.h"
#include "win/winddi.h"

namespace {

// Every block carries a small header in front of the caller's bytes (size and tag), kept at
// 8-byte alignment so that the caller's bytes are 8-byte aligned as on Windows.
struct alignas(8) BlockHeader {
    ULONG size;
    ULONG tag;
};
static_assert(sizeof(BlockHeader) == 8);

}  // namespace

WINBASEAPI PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG Tag) {
    if (MemSize > 0x7FFFFFF0u - sizeof(BlockHeader)) {
        layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    size_t total = sizeof(BlockHeader) + (MemSize ? MemSize : 1);
    void* raw = (Flags & FL_ZERO_MEMORY) ? std::calloc(1, total) : std::malloc(total);
    if (!raw) {
        layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* h = static_cast<BlockHeader*>(raw);
    h->size = MemSize;
    h->tag = Tag;
    return h + 1;
}

WINBASEAPI VOID APIENTRY EngFreeMem(PVOID Mem) {
    if (!Mem) return;
    std::free(static_cast<BlockHeader*>(Mem) - 1);
}

WINBASEAPI HSEMAPHORE APIENTRY EngCreateSemaphore(VOID) {
    auto* m = new (std::nothrow) std::recursive_mutex;
    if (!m) layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
    return reinterpret_cast<HSEMAPHORE>(m);
}

WINBASEAPI VOID APIENTRY EngAcquireSemaphore(HSEMAPHORE hsem) {
    if (hsem) reinterpret_cast<std::recursive_mutex*>(hsem)->lock();
}

WINBASEAPI VOID APIENTRY EngReleaseSemaphore(HSEMAPHORE hsem) {
    if (hsem) reinterpret_cast<std::recursive_mutex*>(hsem)->unlock();
}

WINBASEAPI VOID APIENTRY EngDeleteSemaphore(HSEMAPHORE hsem) {
    delete reinterpret_cast<std::recursive_mutex*>(hsem);
}

WINBASEAPI VOID APIENTRY EngSetLastError(ULONG iError) { layer::set_error(iError); }

WINBASEAPI ULONG APIENTRY EngGetLastError(VOID) { return layer::get_error(); }
