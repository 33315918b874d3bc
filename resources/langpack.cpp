// langpack: the driver's language resources.  Everything but the entry point is resource
// data (the .rc scripts of this folder).
#include "windows.h"

namespace {

HINSTANCE g_module = nullptr;

BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) g_module = module;
    return TRUE;
}

}  // namespace

WIN_EXPORTS_BEGIN
    WIN_EXPORT("DllInitialize", 1, DllInitialize)
WIN_EXPORTS_END
WIN_ENTRY_POINT(DllInitialize)
