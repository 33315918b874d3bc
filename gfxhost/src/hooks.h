// The hook table of renderhost: core slot, DDI function index and hook for every DDI function
// that a core may serve.
#pragma once
#include "pscore/functable.h"
#include "renderhost.h"

struct HookRow {
    bool (*filled)(const CoreFuncTable& table);     // the slot of the core's entry table is set
    ULONG index;                                    // DDI function index
    PFN hook;
};
constexpr int kHookRows = 42;
extern const HookRow entire_fn_table[kHookRows];

VOID WINAPI DrvDisableDriver(VOID);
// QUERYESCSUPPORT of DrvFontManagement: 1 for the modes answered (8, 256, 513, 514).
ULONG DrvFontManagementQuerySupport(ULONG cjIn, const void* pvIn);
