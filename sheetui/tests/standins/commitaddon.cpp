// A test add-on whose page hook sets the duplex unit in a sheet's working block and commits
// the sheet through panelcore's table, as an add-on's page does.
#include <cstddef>

#include "call_counts.h"
#include "modeldata/mcb.h"
#include "modeldata/uicb.h"
#include "sheetui/uifunctable.h"

namespace {

INT g_adu = 1;
testsupport::CallCounts<1> g_calls;

INT WINAPI AddPages(MCB* mcb, SheetContext* context, BYTE* working) {
    g_calls.Hit();
    INT* adu = reinterpret_cast<INT*>(working + mcb->dwDevmodeSize + offsetof(PrtSettings, iADU));
    *adu = g_adu;
    auto* table = static_cast<const UIFuncTable*>(static_cast<const void*>(mcb->pUIFuncTable));
    return table->pfnCommitSheet(context);
}

struct Table {
    DWORD first, size, reserved, id, cb[3];
    const void* defaults[3];
    DWORD words10to13[4];
    void* addPages;    // +0x38
    void* apply;       // +0x3c
    DWORD rest[6];
};
static_assert(sizeof(Table) == 88 && offsetof(Table, addPages) == 0x38);
const Table g_table = {1235, 88, 0, 7000, {0, 0, 0}, {}, {}, reinterpret_cast<void*>(&AddPages), nullptr, {}};

const void* WINAPI GetFuncTable() { return &g_table; }
void WINAPI SetDuplexUnit(INT value) { g_adu = value; }
LONG WINAPI Calls() { return g_calls.Of(); }

}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetFuncTable", 1, GetFuncTable)
WIN_EXPORT("SetDuplexUnit", 2, SetDuplexUnit)
WIN_EXPORT("Calls", 3, Calls)
WIN_EXPORTS_END
