// The winspool calls of the model library, served from memory (they take the place of the
// platform layer's in this test program).
#include "fake_spooler.h"
#include <cstring>
#include <mutex>

namespace fakespool {
namespace {
// Locked by Add, Reset and the entry points that look at a printer. Find takes no lock itself,
// because OpenPrinterW calls it with the mutex already held and a std::mutex can't be locked twice
// by one thread.
std::mutex g_mutex;
// A printer handle is the address of a map entry. Map nodes don't move, so open handles stay good
// while other printers are added; Reset ends them all.
std::map<std::u16string, Printer> g_printers;
// -1 lets each write through, 0 fails each write, and a positive count goes down by one per write.
// FailWritesAfter(2) goes 2, 1, 0, so the third write fails.
int g_failAfter = -1;
// Counts attempts, so an open that fails on an unknown or null name is included.
int g_opens = 0;
}  // namespace

Printer& Add(const std::u16string& name, const std::u16string& driver, std::vector<BYTE> devmode) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Printer& p = g_printers[name];
    // Assigning over the entry also empties its printer data. The address stays the same, so a
    // handle opened earlier sees the new contents.
    p = Printer{name, driver, std::move(devmode), {}};
    return p;
}
Printer* Find(const std::u16string& name) {
    auto it = g_printers.find(name);
    return it == g_printers.end() ? nullptr : &it->second;
}
void Reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_printers.clear();
    g_failAfter = -1;
    g_opens = 0;
}
void FailWritesAfter(int n) { g_failAfter = n; }
int OpenCount() { return g_opens; }

}  // namespace fakespool

using namespace fakespool;

extern "C" {

BOOL WINAPI OpenPrinterW(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_opens;
    Printer* p = name ? Find(name) : nullptr;
    if (!p) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    *printer = p;
    return TRUE;
}

BOOL WINAPI ClosePrinter(HANDLE) { return TRUE; }

BOOL WINAPI GetPrinterW(HANDLE h, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Printer* p = static_cast<Printer*>(h);
    if (level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // Both strings are counted with their terminators: one-letter names for printer and driver
    // take (1 + 1 + 1 + 1) * 2 = 8 bytes.
    DWORD strings = DWORD((p->name.size() + 1 + p->driver.size() + 1) * sizeof(WCHAR));
    DWORD total = sizeof(PRINTER_INFO_2W) + strings + DWORD(p->devmode.size());
    *needed = total;
    // The needed size is already stored here, so a caller can ask with a null buffer, allocate,
    // and call again.
    if (!buffer || size < total) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Fields not filled in below read as zero, and pDevMode stays null for a printer with no
    // DEVMODE.
    std::memset(buffer, 0, total);
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
    BYTE* at = buffer + sizeof(PRINTER_INFO_2W);
    info->pPrinterName = reinterpret_cast<LPWSTR>(at);
    std::memcpy(at, p->name.c_str(), (p->name.size() + 1) * sizeof(WCHAR));
    at += (p->name.size() + 1) * sizeof(WCHAR);
    info->pDriverName = reinterpret_cast<LPWSTR>(at);
    std::memcpy(at, p->driver.c_str(), (p->driver.size() + 1) * sizeof(WCHAR));
    at += (p->driver.size() + 1) * sizeof(WCHAR);
    if (!p->devmode.empty()) {
        info->pDevMode = reinterpret_cast<LPDEVMODEW>(at);
        std::memcpy(at, p->devmode.data(), p->devmode.size());
    }
    return TRUE;
}

DWORD WINAPI GetPrinterDataW(HANDLE h, LPWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Printer* p = static_cast<Printer*>(h);
    auto it = p->data.find(name);
    if (it == p->data.end()) return ERROR_FILE_NOT_FOUND;
    if (type) *type = it->second.type;
    *needed = DWORD(it->second.bytes.size());
    // Type and size are already set, so a size query gets both along with this error. An empty
    // value succeeds even with size 0.
    if (size < it->second.bytes.size()) return ERROR_MORE_DATA;
    if (!it->second.bytes.empty()) std::memcpy(data, it->second.bytes.data(), it->second.bytes.size());
    return ERROR_SUCCESS;
}

DWORD WINAPI SetPrinterDataW(HANDLE h, LPWSTR name, DWORD type, LPBYTE data, DWORD size) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Tested before the countdown, so the count rests at 0 and failing goes on. A failed write
    // leaves the stored value as it was.
    if (g_failAfter == 0) return ERROR_WRITE_FAULT;
    if (g_failAfter > 0) --g_failAfter;
    Printer* p = static_cast<Printer*>(h);
    p->data[name] = Value{type, std::vector<BYTE>(data, data + size)};
    return ERROR_SUCCESS;
}

}  // extern "C"
