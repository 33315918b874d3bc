// Stand-in for a watermark add-on (stampcore, stampkernel, and the job-finishing core's
// table export): GetFuncTable() returns an 88-byte add-on table with a 28-byte block 1.
#include "windows.h"

namespace {
const INT g_defaults[7] = {0, 0, 1, 0, 0, 0, 0};
struct Table {
    DWORD first, size, reserved, id, cb[3];
    const void* defaults[3];
    DWORD rest[12];
};
static_assert(sizeof(Table) == 88);
const Table g_table = {1235, 88, 0, 6969, {28, 0, 0}, {g_defaults, nullptr, nullptr}, {}};
const void* WINAPI GetFuncTable() { return &g_table; }
}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetFuncTable", 1, GetFuncTable)
WIN_EXPORTS_END
