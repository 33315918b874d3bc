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
extern const UIFuncTable g_UIFuncTable;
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
