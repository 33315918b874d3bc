// pagewriter.DLL: the module's exports and entry point.
#include "writers.h"
#include "device.h"
#include "win/module.h"

namespace {
BOOL WINAPI PagewriterEntry(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH)
        PSCoreTerm();
    return TRUE;
}
}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetFuncTable", 1, GetFuncTable)
WIN_EXPORT("_pdlWriteDev@16", 2, pdlWriteDev)
WIN_EXPORTS_END
WIN_ENTRY_POINT(PagewriterEntry)
