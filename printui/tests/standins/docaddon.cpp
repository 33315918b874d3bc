// A stand-in for the interface-side watermark add-on whose document-event hook counts its calls
// per event and keeps the MCB it was given.
#include "call_counts.h"
#include "windows.h"
#include "watermark/addon.h"

namespace {
const INT g_defaults[7] = {};
testsupport::CallCounts<16> g_calls;
MCB* g_mcb = nullptr;

INT WINAPI DocumentEvent(MCB* mcb, HANDLE, HDC, INT event, ULONG, PVOID, ULONG, PVOID) {
    g_mcb = mcb;
    g_calls.Hit(event);
    return 0;
}

AddOnFuncTable MakeTable() {
    AddOnFuncTable t{};
    t.dwFirst = 1235;
    t.dwSize = sizeof(AddOnFuncTable);
    t.dwAddOnId = ADDON_ID_WATERMARK;
    t.cbBlock[0] = sizeof g_defaults;
    t.pBlockDefaults[0] = g_defaults;
    t.pfnDocumentEvent = &DocumentEvent;
    return t;
}
const AddOnFuncTable g_table = MakeTable();

const AddOnFuncTable* WINAPI GetFuncTable() { return &g_table; }
LONG WINAPI AddOnCalls(INT event) { return g_calls.Of(event); }
void WINAPI AddOnReset() { g_calls.Reset(); }
MCB* WINAPI AddOnMCB() { return g_mcb; }
}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetFuncTable", 1, GetFuncTable)
WIN_EXPORT("AddOnCalls", 2, AddOnCalls)
WIN_EXPORT("AddOnReset", 3, AddOnReset)
WIN_EXPORT("AddOnMCB", 4, AddOnMCB)
WIN_EXPORTS_END
