// COMCTL32.DLL: the common controls, image lists and property sheets. Loading it registers the
// controls' window classes.
#include "windows.h"
#include "win/commctrl.h"

namespace {

// Runs on each load and unload notice but acts only when a process attaches, so thread notices and
// unloading change nothing. It answers TRUE to every reason and therefore never refuses a load.
BOOL WINAPI entry(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) InitCommonControls();
    return TRUE;
}

}  // namespace

// Makes the function above the module's entry point; without it, loading would not register the
// classes.
WIN_ENTRY_POINT(entry)

WIN_EXPORTS_BEGIN
WIN_EXPORT("InitCommonControls", 17, InitCommonControls)
WIN_EXPORT("InitCommonControlsEx", 0, InitCommonControlsEx)
WIN_EXPORT("CreatePropertySheetPageW", 0, CreatePropertySheetPageW)
WIN_EXPORT("DestroyPropertySheetPage", 0, DestroyPropertySheetPage)
WIN_EXPORT("PropertySheetW", 0, PropertySheetW)
WIN_EXPORT("ImageList_Create", 0, ImageList_Create)
WIN_EXPORT("ImageList_Destroy", 0, ImageList_Destroy)
WIN_EXPORT("ImageList_AddMasked", 0, ImageList_AddMasked)
WIN_EXPORT("ImageList_ReplaceIcon", 0, ImageList_ReplaceIcon)
WIN_EXPORT("ImageList_Draw", 0, ImageList_Draw)
WIN_EXPORT("ImageList_SetBkColor", 0, ImageList_SetBkColor)
WIN_EXPORT("ImageList_GetImageCount", 0, ImageList_GetImageCount)
WIN_EXPORTS_END
