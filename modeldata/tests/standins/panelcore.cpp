// Stand-in for panelcore: a 45-slot table from GetUIFuncTable, and a count of its calls.
#include "call_counts.h"
#include "windows.h"

namespace {
testsupport::CallCounts<1> g_calls;
void* g_table[45] = {};
void* WINAPI GetUIFuncTable() {
    g_calls.Hit();
    return g_table;
}
LONG WINAPI StandInCalls() { return g_calls.Of(); }
}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetUIFuncTable", 2, GetUIFuncTable)
WIN_EXPORT("StandInCalls", 3, StandInCalls)
WIN_EXPORTS_END
