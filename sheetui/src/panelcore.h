// panelcore's internal interfaces between its parts.
#pragma once
#include <cstring>

#include "windows.h"
#include "heap.h"
#include "modeldata/mcb.h"
#include "sheetui/uifunctable.h"

// ---- module ---------------------------------------------------------------------------------
extern HMODULE g_hPanelcore;
extern WCHAR g_szClassPrefix[256];      // own file base name, or "CONFIG"
extern BOOL g_bNewLook;
const UIFuncTable& PanelcoreTable();
void FillEntrySlots(UIFuncTable& table);
void* WINAPI GetUIFuncTable();
BOOL WINAPI UIDllEntry(HINSTANCE module, DWORD reason, LPVOID reserved);
// What the entry point does at process attach and detach.
BOOL PanelcoreAttach(HMODULE module);
void PanelcoreDetach();
// The class-name prefix of a module: its file name without directory and extension.
void ClassPrefixOf(HMODULE module, WCHAR (&prefix)[256]);

// ---- the MCB and the model data ---------------------------------------------------------------
// Converts between a hook field of the MCB and the typed pointer a caller needs.
template <typename T, typename F>
T HookAs(F field) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(field));
}
const void* ModelItem(const MCB* mcb, INT index);
DWORD ModelWord(const MCB* mcb, INT index);
WORD ModelHalfWord(const MCB* mcb, INT index);
INT UIEvaluate(const MCB* mcb, const INT* expression, void* block1, void* block2, INT param);
// The UICB's byte offset of a setting id (through ModelGetOffsetUICB); -1 when it has none or
// 4 bytes there would leave the block.
LONG SettingOffset(const MCB* mcb, INT id);
// A zeroed settings block of the MCB's UICB size from global memory (tracked), and its release.
BYTE* AllocBlock(const MCB* mcb);
void FreeBlock(BYTE* block);

INT WINAPI UIEvaluateDependencies(const MCB* mcb, const INT* expression, void* block1, void* block2, INT param);

// ---- document-properties engine -----------------------------------------------------------------
// The driver's own DEVMODE: spec version 0x401, the model's driver version, dmSize 220 and the
// private part of the MCB's size.
BOOL IsDriverDevmode(const MCB* mcb, const DEVMODEW* dm);
// The public and the private size of a DEVMODE as far as they can be trusted: dmSize within
// 1..220 (0 when not) and a private part only when dmSize is 220 and both fit in the MCB's
// DEVMODE size.
void TrustedDevmodeSizes(const MCB* mcb, const DEVMODEW* dm, DWORD* publicSize, DWORD* privateSize);
BOOL ReadPrinterSettings(MCB* mcb, HANDLE printer, BYTE* block);
DWORD MergeSameDriverDevmode(const MCB* mcb, const DEVMODEW* source, DEVMODEW* target);
void CopyDevmodeOut(const MCB* mcb, const DEVMODEW* in, const BYTE* working, DEVMODEW* out);
SHORT DocumentPropertiesEngine(MCB* mcb, HWND parent, HANDLE printer, LPCWSTR deviceName, DEVMODEW* out,
                               const DEVMODEW* in, DWORD mode, BOOL sheetCall, HANDLE host,
                               PFNCOMPROPSHEET hostCallback, LPARAM lParam, BOOL deviceSheet, DWORD noPermission,
                               BOOL prompt);
SHORT FinishDocumentProperties(SheetContext* context, BOOL free);
LONG WINAPI ApplySheet(SheetContext* context, void* block, BOOL free);
BOOL WINAPI UIBuildPropertySheet(SheetContext* context);
BOOL WINAPI UICommitSheet(SheetContext* context);
BOOL WINAPI UIAddAddOnPages(SheetContext*, const void* pageList, DWORD rawIds, HMODULE stringMap, HMODULE templates,
                            void* dialogProc, void* pageCallback, void* current, void* defaults);
BOOL WINAPI UIRemoveAddOnPages(SheetContext* context);
BOOL WINAPI UILoadPrinterSettings(MCB* mcb, HANDLE printer, void* uicb, LPCWSTR name, const DEVMODEW* dm);
LONG WINAPI UIDeviceCapabilities(MCB* mcb, HANDLE printer, DWORD capability, LPWSTR deviceName, PVOID output,
                                 PDEVMODEW dm);
LONG WINAPI UICallbackThunk(LONG zero, UICallbackRecord* record, SheetContext* context);
// The page filter of a sheet (own pages also obey the never-own flag).
BOOL PagePassesFilter(const SheetContext* context, DWORD flags, BOOL ownPage);
