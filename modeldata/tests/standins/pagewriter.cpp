// Stand-in for the PostScript core: GetFuncTable(own handle) returns a 62-slot table and
// keeps the handle it was given.
#include "windows.h"

namespace {
LONG g_calls = 0;
HMODULE g_handle = nullptr;
void* g_table[62] = {};
int g_slot61;
void* WINAPI GetFuncTable(HMODULE self) {
    InterlockedIncrement(&g_calls);
    g_handle = self;
    g_table[61] = &g_slot61;
    return g_table;
}
LONG WINAPI StandInCalls() { return g_calls; }
HMODULE WINAPI StandInHandle() { return g_handle; }
}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetFuncTable", 1, GetFuncTable)
WIN_EXPORT("StandInCalls", 2, StandInCalls)
WIN_EXPORT("StandInHandle", 3, StandInHandle)
WIN_EXPORTS_END
