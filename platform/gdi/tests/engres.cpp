// A module that only carries resources.
#include "windows.h"

static BOOL WINAPI entry(HINSTANCE, DWORD, LPVOID) { return TRUE; }
WIN_ENTRY_POINT(entry)
WIN_EXPORTS_BEGIN
WIN_EXPORTS_END
