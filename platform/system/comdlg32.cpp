// COMDLG32.DLL: the common dialogs.
#include "windows.h"

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetOpenFileNameW", 0, GetOpenFileNameW)
WIN_EXPORT("GetSaveFileNameW", 0, GetSaveFileNameW)
WIN_EXPORT("CommDlgExtendedError", 0, CommDlgExtendedError)
WIN_EXPORTS_END
