// The handlers of panelcore's basic control types (labels, group boxes, radio groups, lists,
// check boxes, push buttons, integer and numeric edits), for the built-in type table, and the
// helpers they share.
#pragma once
#include "panelcore.h"

// ---- shared --------------------------------------------------------------------------------
// Whether the model is told about the control's events.
BOOL ModelIsTold(PCCD cd, PageState* state);
// NotifyModel for the control of a description on its page.
LONG NotifyControl(HWND window, PCCD cd, PageState* state, INT event, LONG value, void* data);
// UIEVENT_CHANGE to the model instead of the type's own processing: a non-zero answer marks the
// page changed; the result is 1 then, else 0.
LONG TellModelChange(HWND window, PCCD cd, PageState* state, LONG value, void* data);
// Writes a value into the control's setting when it differs; the page is then marked changed.
BOOL WriteControlSetting(PCCD cd, PageState* state, INT value);
// Replaces a "#" window text by its template string.
void TranslateWindowText(HWND control, PageState* state);

// ---- types 0 and 3 ---------------------------------------------------------------------------
LONG WINAPI TextInit(HWND, PCCD, PageState*, INT);
LONG WINAPI TextUpdate(HWND, PCCD, PageState*);
LONG WINAPI TextDestroy(HWND, PCCD, PageState*);
// ---- type 4 ----------------------------------------------------------------------------------
LONG WINAPI RadioInit(HWND, PCCD, PageState*, INT);
LONG WINAPI RadioUpdate(HWND, PCCD, PageState*);
LONG WINAPI RadioCommand(HWND, PCCD, PageState*, INT, INT, LPARAM);
LONG WINAPI RadioOwnsId(PCCD, INT);
LONG_PTR WINAPI RadioHelpText(HWND, PCCD, PageState*, INT, const POINT*);
LONG WINAPI RadioDefaultChange(HWND, PCCD, PageState*, LONG, void*, LONG);
// ---- type 7 ----------------------------------------------------------------------------------
LONG WINAPI CheckInit(HWND, PCCD, PageState*, INT);
LONG WINAPI CheckUpdate(HWND, PCCD, PageState*);
LONG WINAPI CheckCommand(HWND, PCCD, PageState*, INT, INT, LPARAM);
LONG WINAPI CheckDefaultChange(HWND, PCCD, PageState*, LONG, void*, LONG);
// ---- types 19, 20, 24 and 25 -------------------------------------------------------------------
LONG WINAPI ButtonInit(HWND, PCCD, PageState*, INT);
LONG WINAPI ButtonUpdate(HWND, PCCD, PageState*);
LONG WINAPI ButtonCommand(HWND, PCCD, PageState*, INT, INT, LPARAM);
LONG WINAPI ButtonDefault(HWND, PCCD, PageState*, INT, void*);
LONG WINAPI ButtonDefaultChange(HWND, PCCD, PageState*, LONG, void*, LONG);
LONG WINAPI PictureButtonInit(HWND, PCCD, PageState*, INT);
LONG WINAPI PictureButtonUpdate(HWND, PCCD, PageState*);
LONG WINAPI PictureButtonMeasure(HWND, PCCD, PageState*, INT, void*);
LONG WINAPI PictureButtonDraw(HWND, PCCD, PageState*, INT, void*);
// ---- types 5, 6, 26, 27, 28, 29 --------------------------------------------------------------
LONG WINAPI ListInit(HWND, PCCD, PageState*, INT);
LONG WINAPI ListUpdate(HWND, PCCD, PageState*);
LONG WINAPI ListCommand(HWND, PCCD, PageState*, INT, INT, LPARAM);
LONG WINAPI ListApply(HWND, PCCD, PageState*);
LONG WINAPI ListDefault(HWND, PCCD, PageState*, INT, void*);
LONG WINAPI ListDestroy(HWND, PCCD, PageState*);
LONG_PTR WINAPI ListHelpText(HWND, PCCD, PageState*, INT, const POINT*);
LONG WINAPI ListDefaultFill(HWND, PCCD, PageState*, LONG);
LONG WINAPI ListDefaultChange(HWND, PCCD, PageState*, LONG, void*, LONG);
LONG WINAPI PictureListMeasure(HWND, PCCD, PageState*, INT, void*);
LONG WINAPI PictureListDraw(HWND, PCCD, PageState*, INT, void*);
LONG_PTR WINAPI PictureListColor(HWND, PCCD, PageState*, HDC, UINT);
// Fills a list or combo box from the description's items (or its ini file); non-zero when
// entries were inserted or deleted or the selection changed.
BOOL FillListControl(HWND window, PCCD cd, PageState* state);
// ---- types 21, 9, 31, 33 ---------------------------------------------------------------------
LONG WINAPI IntEditUpdate(HWND, PCCD, PageState*);
LONG WINAPI IntEditInit(HWND, PCCD, PageState*, INT);
LONG WINAPI IntEditCommand(HWND, PCCD, PageState*, INT, INT, LPARAM);
LONG WINAPI NumEditInit(HWND, PCCD, PageState*, INT);
LONG WINAPI NumEditUpdate(HWND, PCCD, PageState*);
LONG WINAPI NumEditCommand(HWND, PCCD, PageState*, INT, INT, LPARAM);
LONG WINAPI NumEditOwnsId(PCCD, INT);
LONG WINAPI NumEditDefault(HWND, PCCD, PageState*, INT, void*);
LONG WINAPI NumEditNotify(HWND, PCCD, PageState*, void*);
LONG WINAPI NumEditDisable(HWND, PCCD, PageState*);
LONG WINAPI NumEditDefaultFill(HWND, PCCD, PageState*, LONG);
LONG WINAPI NumEditDefaultChange(HWND, PCCD, PageState*, LONG, void*, LONG);
void UpdateNumericEdit(HWND window, PCCD cd, PageState* state);
void FillNumericEdit(HWND window, PCCD cd, PageState* state);
LONG ParseNumericEdit(HWND window, PCCD cd, PageState* state);
LONG StepNumericEdit(HWND window, PCCD cd, PageState* state, LONG delta);
