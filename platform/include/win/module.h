// Module export tables and entry points.
//
// A module (an ELF shared object named like "pagewriter.DLL") lists what GetProcAddress
// finds in it, by name (decorated names included) and by ordinal, in one table:
//
//   WIN_EXPORTS_BEGIN
//     WIN_EXPORT("GetFuncTable", 1, GetFuncTable)
//     WIN_EXPORT("_pdlWriteDev@16", 2, pdlWriteDev)
//   WIN_EXPORTS_END
//
// and names its entry point, which LoadLibrary calls with DLL_PROCESS_ATTACH and FreeLibrary
// with DLL_PROCESS_DETACH:
//
//   WIN_ENTRY_POINT(DllEntryPoint)      // BOOL WINAPI DllEntryPoint(HINSTANCE, DWORD, LPVOID)
#pragma once
#include "types.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

struct WinExportEntry {
    const char* name;   // may be null for an ordinal-only export
    WORD ordinal;       // 0 when the export has no ordinal
    void* proc;
};

typedef BOOL(WINAPI* WinEntryProc)(HINSTANCE, DWORD, LPVOID);

#define WIN_EXPORTS_BEGIN \
    extern "C" __attribute__((visibility("default"), used)) const WinExportEntry win_module_exports[] = {
#define WIN_EXPORT(name, ordinal, fn) {name, ordinal, reinterpret_cast<void*>(&fn)},
#define WIN_EXPORTS_END {nullptr, 0, nullptr}};

#define WIN_ENTRY_POINT(fn) \
    extern "C" __attribute__((visibility("default"), used)) const WinEntryProc win_module_entry = &fn;
