// SHELL32.DLL: opening documents (recorded; nothing is started).
#include "windows.h"

WIN_EXPORTS_BEGIN
WIN_EXPORT("ShellExecuteW", 0, ShellExecuteW)
WIN_EXPORTS_END
