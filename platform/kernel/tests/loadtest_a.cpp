// Test module with an export table, an entry point and resources. Its entry point appends
// "A attach" / "A detach" to the file named by $LOADTEST_LOG and fails the attach when
// $LOADTEST_FAIL_ATTACH is set; with $LOADTEST_ATTACH_LOAD it loads that module while it
// attaches and frees it when it detaches.
#include <cstdio>
#include <cstdlib>

#include "windows.h"

namespace {

void log_event(const char* what) {
    const char* path = std::getenv("LOADTEST_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}

HMODULE g_loaded = nullptr;

int WINAPI Add(int a, int b) { return a + b; }
int WINAPI Mul(int a, int b) { return a * b; }
int WINAPI Secret() { return 42; }

BOOL WINAPI Entry(HINSTANCE inst, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // The module is known by its handle while it attaches.
        WCHAR path[MAX_PATH];
        DWORD n = GetModuleFileNameW(inst, path, MAX_PATH);
        bool known = n > 0 && n < MAX_PATH && GetModuleHandleW(path) == inst;
        log_event(known ? "A attach" : "A attach unknown");
        if (const char* other = std::getenv("LOADTEST_ATTACH_LOAD")) {
            WCHAR name[64] = {};
            for (int i = 0; other[i] && i < 63; ++i) name[i] = WCHAR(other[i]);
            g_loaded = LoadLibraryW(name);
            if (!g_loaded) return FALSE;
        }
        const char* fail = std::getenv("LOADTEST_FAIL_ATTACH");
        return fail && *fail ? FALSE : TRUE;
    }
    if (reason == DLL_PROCESS_DETACH) {
        log_event("A detach");
        if (g_loaded) FreeLibrary(g_loaded);
        g_loaded = nullptr;
    }
    return TRUE;
}

}  // namespace

// Visible to the dynamic linker but not in the export table.
extern "C" __attribute__((visibility("default"))) int Unlisted() { return 7; }

WIN_EXPORTS_BEGIN
WIN_EXPORT("Add", 1, Add)
WIN_EXPORT("_Mul@8", 2, Mul)
WIN_EXPORT(nullptr, 5, Secret)
WIN_EXPORTS_END

WIN_ENTRY_POINT(Entry)
