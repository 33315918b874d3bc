// COMPSTUI: the common property-sheet host of printer interface DLLs.
#pragma once
#include "winddiui.h"

#define PROPSHEETUI_INFO_VERSION 0x0100
#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_SET_RESULT 9
#define ERR_CPSUI_GETLASTERROR (-1)

WINBASEAPI LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                              LPDWORD pResult);
