// Stand-in for a watermark add-on (stampcore, stampkernel, and the job-finishing core's
// table export): GetFuncTable() returns an 88-byte add-on table with a 28-byte block 1.
#include "windows.h"
#include "watermark/addon.h"

namespace {
const INT g_defaults[7] = {0, 0, 1, 0, 0, 0, 0};
AddOnFuncTable MakeTable() {
    AddOnFuncTable t{};
    t.dwFirst = 1235;
    t.dwSize = sizeof(AddOnFuncTable);
    t.dwAddOnId = ADDON_ID_WATERMARK;
    t.cbBlock[0] = sizeof g_defaults;
    t.pBlockDefaults[0] = g_defaults;
    return t;
}
const AddOnFuncTable g_table = MakeTable();
const AddOnFuncTable* WINAPI GetFuncTable() { return &g_table; }
}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetFuncTable", 1, GetFuncTable)
WIN_EXPORTS_END
