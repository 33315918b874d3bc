// USER32.DLL: windows, dialogs, messages and resources of the window layer.
#include "windows.h"

// Ties exported names to the functions for string and icon resources, message boxes, dialogs,
// messages and window handling. The export test looks up DialogBoxParamW and WinHelpW here, so
// these entries must keep their spelling.
WIN_EXPORTS_BEGIN
WIN_EXPORT("LoadStringW", 0, LoadStringW)
WIN_EXPORT("LoadIconW", 0, LoadIconW)
WIN_EXPORT("MessageBoxW", 0, MessageBoxW)
WIN_EXPORT("DialogBoxParamW", 0, DialogBoxParamW)
WIN_EXPORT("CreateDialogParamW", 0, CreateDialogParamW)
WIN_EXPORT("SendMessageW", 0, SendMessageW)
WIN_EXPORT("PostMessageW", 0, PostMessageW)
WIN_EXPORT("DefWindowProcW", 0, DefWindowProcW)
WIN_EXPORT("GetDlgItem", 0, GetDlgItem)
WIN_EXPORT("SetWindowTextW", 0, SetWindowTextW)
WIN_EXPORT("EndDialog", 0, EndDialog)
WIN_EXPORT("DestroyWindow", 0, DestroyWindow)
WIN_EXPORT("RegisterWindowMessageW", 0, RegisterWindowMessageW)
WIN_EXPORT("WinHelpW", 0, WinHelpW)
WIN_EXPORTS_END
