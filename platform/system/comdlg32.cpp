// COMDLG32.DLL: the common dialogs.
#include "windows.h"

// Exports the file, font and colour dialogs by name, with CommDlgExtendedError to tell cancelling
// from failure.
WIN_EXPORTS_BEGIN
WIN_EXPORT("GetOpenFileNameW", 0, GetOpenFileNameW)
WIN_EXPORT("GetSaveFileNameW", 0, GetSaveFileNameW)
WIN_EXPORT("CommDlgExtendedError", 0, CommDlgExtendedError)
WIN_EXPORT("ChooseFontW", 0, ChooseFontW)
WIN_EXPORT("ChooseColorW", 0, ChooseColorW)
WIN_EXPORTS_END
