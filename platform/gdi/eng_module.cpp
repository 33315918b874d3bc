// Engine services: data modules (EngLoadModule / EngMapModule / EngFreeModule) and
// EngFindResource.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <unordered_set>

#include "layer.h"
#include "resources.h"
#include "windows.h"
#include "win/winddi.h"

namespace {

// A file loaded by EngLoadModule: mapped read-only for EngMapModule, and, when it is a module
// file, also loaded as a data file for its resources.
struct EngModule {
    // Null for an empty file, since mmap refuses a length of zero; EngMapModule and EngFreeModule
    // both test for that.
    void* base = nullptr;
    ULONG size = 0;
    HMODULE resources = nullptr;
};

// The mutex and the set are allocated once and never destroyed, so calls made while the process
// exits still find them.
std::mutex& modules_mu() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::unordered_set<EngModule*>& modules() {
    static auto* s = new std::unordered_set<EngModule*>;
    return *s;
}

// The handle is the EngModule's address, but it is only compared with the set's entries and never
// dereferenced, so an unknown value simply gives null. The lock ends on return, so the pointer
// holds only until EngFreeModule takes the same handle.
EngModule* find_module(HANDLE h) {
    std::lock_guard<std::mutex> g(modules_mu());
    auto* m = static_cast<EngModule*>(h);
    return modules().count(m) ? m : nullptr;
}

}  // namespace

WINBASEAPI HANDLE APIENTRY EngLoadModule(LPWSTR pwsz) {
    std::string native;
    if (!pwsz || !layer::map_path(pwsz, native)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        layer::set_error(layer::error_from_errno(errno));
        return nullptr;
    }
    struct stat st;
    // The upper bound keeps the size within a ULONG without truncation.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF) {
        ::close(fd);
        layer::set_error(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto* m = new EngModule;
    m->size = (ULONG)st.st_size;
    if (m->size) {
        void* p = ::mmap(nullptr, m->size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            // errno is copied first because close may overwrite it.
            int e = errno;
            ::close(fd);
            delete m;
            layer::set_error(layer::error_from_errno(e));
            return nullptr;
        }
        // The mapping stays valid after the descriptor is closed.
        m->base = p;
    }
    ::close(fd);
    // A plain file makes LoadLibraryExW fail although this call succeeds, so the caller's last
    // error is put back afterwards.
    DWORD saved = layer::get_error();
    m->resources = LoadLibraryExW(pwsz, nullptr, LOAD_LIBRARY_AS_DATAFILE);  // null for a plain file
    layer::set_error(saved);
    std::lock_guard<std::mutex> g(modules_mu());
    modules().insert(m);
    return m;
}

WINBASEAPI PVOID APIENTRY EngMapModule(HANDLE h, PULONG pSize) {
    EngModule* m = find_module(h);
    if (!m) {
        layer::set_error(ERROR_INVALID_HANDLE);
        if (pSize) *pSize = 0;
        return nullptr;
    }
    if (pSize) *pSize = m->size;
    // An empty module yields the address of this byte with size 0, which leaves null to mean
    // failure alone.
    static const BYTE empty = 0;
    return m->base ? m->base : const_cast<BYTE*>(&empty);
}

WINBASEAPI VOID APIENTRY EngFreeModule(HANDLE h) {
    EngModule* m;
    {
        std::lock_guard<std::mutex> g(modules_mu());
        m = static_cast<EngModule*>(h);
        // The erase under the lock decides who frees: of two calls with the same handle, only the
        // one that removes the entry goes on to unmap and delete.
        if (!modules().erase(m)) return;
    }
    if (m->base) ::munmap(m->base, m->size);
    if (m->resources) FreeLibrary(m->resources);
    delete m;
}

WINBASEAPI PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize) {
    if (pulSize) *pulSize = 0;
    HMODULE module;
    if (EngModule* m = find_module(h)) {
        module = m->resources;
        if (!module) {
            layer::set_error(ERROR_RESOURCE_DATA_NOT_FOUND);
            return nullptr;
        }
    } else {
        // A handle outside the set is taken as an ordinary module handle, so resources can be
        // looked up in modules that EngLoadModule did not open.
        module = static_cast<HMODULE>(h);
        if (!module) {
            layer::set_error(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    layer::ResourceData rd;
    // Both ids must fit 16 bits, because MAKEINTRESOURCEW keeps only the low word: 0x10001 would
    // otherwise find resource 1. Negative ids fail the same test.
    if ((iName & ~0xFFFF) || (iType & ~0xFFFF) ||
        !layer::find_resource(module, MAKEINTRESOURCEW(iType), MAKEINTRESOURCEW(iName), rd)) {
        layer::set_error(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    if (pulSize) *pulSize = rd.size;
    return const_cast<void*>(rd.data);
}
