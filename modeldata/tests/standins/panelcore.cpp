// Stand-in for panelcore: a 45-slot table from GetUIFuncTable, and a count of its calls.
#include "windows.h"

namespace {
LONG g_calls = 0;
void* g_table[45] = {};
void* WINAPI GetUIFuncTable() {
    InterlockedIncrement(&g_calls);
    return g_table;
}
LONG WINAPI StandInCalls() { return g_calls; }
}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetUIFuncTable", 2, GetUIFuncTable)
WIN_EXPORT("StandInCalls", 3, StandInCalls)
WIN_EXPORTS_END
