// The AddOnFuncTable: the table an add-on's GetFuncTable returns (the interface-side watermark
// add-on stampcore, and the graphics-side add-on laid out the same way). The model library keeps
// it in the add-on's AddOnRecord; every host reaches the add-on only through it and skips an
// empty slot.
#pragma once
#include "windows.h"
#include "modeldata/mcb.h"

// Sheet hook (+0x38): (MCB, sheet, working block) while a sheet is built; 1 when pages were added.
typedef PFN_ModelAddPropertyPage PFN_AddOnAddPages;
// Apply hook (+0x3c): (MCB, sheet, working block, apply flag).
typedef PFN_ModelApplyPropertyPage PFN_AddOnApply;
// Command-program hook (+0x40): (MCB, device, block, argument 1, add-on id, argument 2, sheet
// counter, the add-on's document block, its printer block); the result is not used.
typedef INT(WINAPI* PFN_AddOnCommand)(MCB* mcb, PDEVHeader* pdev, BYTE* block, INT argument1, DWORD addOnId,
                                      INT argument2, DWORD sheetCounter, BYTE* docBlock, BYTE* prtBlock);
// Document-event hook (+0x4c): (MCB, printer, DC, event code, input size, input, output size,
// output); a non-zero result becomes the event's result.
typedef INT(WINAPI* PFN_AddOnDocumentEvent)(MCB* mcb, HANDLE printer, HDC dc, INT event, ULONG cbIn, PVOID pvIn,
                                            ULONG cbOut, PVOID pvOut);
// Dialog-mode command entry (+0x50): (owner window, MCB, working block, add-on id, command).
typedef INT(WINAPI* PFN_AddOnDialogCommand)(HWND owner, MCB* mcb, BYTE* uicb, DWORD addOnId, DWORD command);
// Reserved hook (+0x30): seven words, no result; no host calls it.
typedef VOID(WINAPI* PFN_AddOnReserved)(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD);

struct WatermarkSubTable;

struct AddOnFuncTable {
    DWORD dwFirst;                              // +0x00: 1235, read by no host
    DWORD dwSize;                               // +0x04: 88
    DWORD dwReserved08;                         // +0x08
    DWORD dwAddOnId;                            // +0x0c: ADDON_ID_WATERMARK for the watermark add-ons
    DWORD cbBlock[3];                           // +0x10: sizes of blocks 1 (DocSticky), 2 (PrtSticky), 3 (RunTimeArea)
    const void* pBlockDefaults[3];              // +0x1c: their defaults, copied into the MCB's defaults area
    DWORD dwReserved28[2];                      // +0x28, +0x2c
    PFN_AddOnReserved pfnReserved;              // +0x30
    DWORD dwReserved34;                         // +0x34
    PFN_AddOnAddPages pfnAddPages;              // +0x38
    PFN_AddOnApply pfnApply;                    // +0x3c
    PFN_AddOnCommand pfnCommand;                // +0x40
    DWORD dwReserved44[2];                      // +0x44, +0x48
    PFN_AddOnDocumentEvent pfnDocumentEvent;    // +0x4c
    PFN_AddOnDialogCommand pfnDialogCommand;    // +0x50
    const WatermarkSubTable* pSubTable;         // +0x54: the add-on's private sub-table
};
static_assert(sizeof(AddOnFuncTable) == 88);
static_assert(offsetof(AddOnFuncTable, dwAddOnId) == 0x0c && offsetof(AddOnFuncTable, cbBlock) == 0x10);
static_assert(offsetof(AddOnFuncTable, pBlockDefaults) == 0x1c && offsetof(AddOnFuncTable, pfnReserved) == 0x30);
static_assert(offsetof(AddOnFuncTable, pfnAddPages) == 0x38 && offsetof(AddOnFuncTable, pfnApply) == 0x3c);
static_assert(offsetof(AddOnFuncTable, pfnCommand) == 0x40 && offsetof(AddOnFuncTable, pfnDocumentEvent) == 0x4c);
static_assert(offsetof(AddOnFuncTable, pfnDialogCommand) == 0x50 && offsetof(AddOnFuncTable, pSubTable) == 0x54);

// The watermark add-on's private sub-table (20 bytes): {3, 20, draw page, fill list, ini file}.
typedef INT(WINAPI* PFN_WatermarkDrawPage)(MCB* mcb, HDC dc, BYTE* settings, void* pageInfo);
typedef VOID(WINAPI* PFN_WatermarkFillList)(HWND combo, MCB* mcb);
// (language-resource module, buffer, capacity in characters): the path's length with one
// separator, or 0.
typedef INT(WINAPI* PFN_WatermarkGetIniFile)(HMODULE langpack, LPWSTR buffer, INT capacity);

struct WatermarkSubTable {
    DWORD cEntries;                             // 3
    DWORD dwSize;                               // 20
    PFN_WatermarkDrawPage pfnDrawPage;
    PFN_WatermarkFillList pfnFillList;
    PFN_WatermarkGetIniFile pfnGetIniFile;
};
static_assert(sizeof(WatermarkSubTable) == 20);

// The add-on's export: no argument.
typedef const AddOnFuncTable*(WINAPI* PFN_GetAddOnFuncTable)(void);
