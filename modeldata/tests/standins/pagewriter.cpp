// Stand-in for the PostScript core: GetFuncTable(own handle) returns an empty entry table
// (slot 61 set) and keeps the handle it was given.
#include "call_counts.h"
#include "windows.h"
#include "pscore/functable.h"

namespace {
testsupport::CallCounts<1> g_calls;
HMODULE g_handle = nullptr;
CoreFuncTable g_table{};
int g_slot61;
const CoreFuncTable* WINAPI GetFuncTable(HMODULE self) {
    g_calls.Hit();
    g_handle = self;
    g_table.pSlot61 = &g_slot61;
    return &g_table;
}
LONG WINAPI StandInCalls() { return g_calls.Of(); }
HMODULE WINAPI StandInHandle() { return g_handle; }
}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetFuncTable", 1, GetFuncTable)
WIN_EXPORT("StandInCalls", 2, StandInCalls)
WIN_EXPORT("StandInHandle", 3, StandInHandle)
WIN_EXPORTS_END
