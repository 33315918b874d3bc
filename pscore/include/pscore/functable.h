// The CoreFuncTable: the entry table that a core's GetFuncTable returns (the PostScript core's,
// and the job-finishing core's, laid out the same way). renderhost offers the graphics engine
// the DDI function of every filled slot and calls the slot with the device (the MCB for slot 0)
// in front of the engine's arguments.
#pragma once
#include "windows.h"
#include "win/winddi.h"
#include "modeldata/mcb.h"

// Slot 0: DrvEnablePDEV with the MCB in front.
typedef DHPDEV(WINAPI* PFN_CoreEnablePDEV)(MCB* mcb, DEVMODEW* devmode, LPWSTR logAddress, ULONG cPatterns,
                                           HSURF* patterns, ULONG cjCaps, ULONG* caps, ULONG cjDevInfo,
                                           DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName, HANDLE printer);
// Slot 49: the job-finishing record check (MCB, settings block, 80-byte record, result).
typedef BOOL(WINAPI* PFN_CoreValidateJobFinishRec)(MCB* mcb, BYTE* settings, BYTE* record, INT* result);

// Count of pointer-sized entries in the table. The size assertion below ties the struct to it, and
// CORE_FUNC_SLOTS in psdevice.h states the same 62, so a change of the slot count has to reach
// both.
constexpr int kCoreFuncSlots = 62;

// The position of an entry is the contract, not its name: a caller finds a function by its slot
// index, so a member can't be moved, inserted or dropped without shifting all those after it. The
// sum is 32 entries (0-31), 17 reserved ones (32-48), slot 49 and 12 more (50-61), which gives 62.
struct CoreFuncTable {
    // DrvEnablePDEV creates the device, so no device exists yet that could be passed in front of
    // the arguments. The MCB takes that place, and the DHPDEV returned here is what the later
    // device calls receive.
    PFN_CoreEnablePDEV pfnEnablePDEV;                       // 0
    PFN_DrvResetPDEV pfnResetPDEV;                          // 1
    PFN_DrvCompletePDEV pfnCompletePDEV;                    // 2
    PFN_DrvDisablePDEV pfnDisablePDEV;                      // 3
    PFN_DrvEnableSurface pfnEnableSurface;                  // 4
    PFN_DrvDisableSurface pfnDisableSurface;                // 5
    PFN_DrvTextOut pfnTextOut;                              // 6
    PFN_DrvQueryFont pfnQueryFont;                          // 7
    PFN_DrvQueryFontTree pfnQueryFontTree;                  // 8
    PFN_DrvQueryFontData pfnQueryFontData;                  // 9
    PFN_DrvGetGlyphMode pfnGetGlyphMode;                    // 10
    PFN_DrvQueryAdvanceWidths pfnQueryAdvanceWidths;        // 11
    PFN_DrvStartDoc pfnStartDoc;                            // 12
    PFN_DrvStartPage pfnStartPage;                          // 13
    PFN_DrvSendPage pfnSendPage;                            // 14
    PFN_DrvEndDoc pfnEndDoc;                                // 15
    PFN_DrvStartBanding pfnStartBanding;                    // 16
    PFN_DrvNextBand pfnNextBand;                            // 17
    PFN_DrvEscape pfnEscape;                                // 18
    PFN_DrvDrawEscape pfnDrawEscape;                        // 19
    PFN_DrvRealizeBrush pfnRealizeBrush;                    // 20
    PFN_DrvDitherColor pfnDitherColor;                      // 21
    PFN_DrvBitBlt pfnBitBlt;                                // 22
    PFN_DrvStretchBlt pfnStretchBlt;                        // 23
    PFN_DrvCopyBits pfnCopyBits;                            // 24
    PFN_DrvPaint pfnPaint;                                  // 25
    PFN_DrvStrokePath pfnStrokePath;                        // 26
    PFN_DrvFillPath pfnFillPath;                            // 27
    PFN_DrvStrokeAndFillPath pfnStrokeAndFillPath;          // 28
    // PSEvaluateDependencies, the PostScript core's function for this slot, takes an MCB and two
    // settings blocks instead of a device, so an expression can be evaluated without a PDEV.
    PFN_EvaluateDependencies pfnEvaluateDependencies;       // 29: no DDI function
    PFN_DrvFontManagement pfnFontManagement;                // 30
    PFN_DrvQuerySpoolType pfnQuerySpoolType;                // 31
    // The array length keeps the next member in place: 32 + 17 = 49. Giving one of these slots a
    // function means splitting the array so that the entries before and after it still add up to
    // 17.
    const void* apReserved32[17];                           // 32-48: no DDI function, empty
    PFN_CoreValidateJobFinishRec pfnValidateJobFinishRec;   // 49: no DDI function
    PFN_DrvAlphaBlend pfnAlphaBlend;                        // 50
    PFN_DrvDisableDriver pfnDisableDriver;                  // 51
    PFN_DrvGradientFill pfnGradientFill;                    // 52
    PFN_DrvIcmCheckBitmapBits pfnIcmCheckBitmapBits;        // 53
    PFN_DrvIcmCreateColorTransform pfnIcmCreateColorTransform;  // 54
    PFN_DrvIcmDeleteColorTransform pfnIcmDeleteColorTransform;  // 55
    PFN_DrvPlgBlt pfnPlgBlt;                                // 56
    PFN_DrvQueryDeviceSupport pfnQueryDeviceSupport;        // 57
    PFN_DrvQueryPerBandInfo pfnQueryPerBandInfo;            // 58
    PFN_DrvStretchBltROP pfnStretchBltROP;                  // 59
    PFN_DrvTransparentBlt pfnTransparentBlt;                // 60
    const void* pSlot61;                                    // 61: copied into the MCB, read by no one
};

// 62 pointers take 248 bytes in a 32-bit build and 496 in a 64-bit one. The total alone wouldn't
// notice two members that changed places, which is why each slot's offset is checked as well.
static_assert(sizeof(CoreFuncTable) == kCoreFuncSlots * sizeof(void*), "62 slots");
// Compares a member's byte offset with its slot number times the pointer size. The member's name
// becomes the assertion message, so a failed build names the entry that moved.
#define CORE_SLOT(member, n) static_assert(offsetof(CoreFuncTable, member) == (n) * sizeof(void*), #member)
CORE_SLOT(pfnEnablePDEV, 0);
CORE_SLOT(pfnResetPDEV, 1);
CORE_SLOT(pfnCompletePDEV, 2);
CORE_SLOT(pfnDisablePDEV, 3);
CORE_SLOT(pfnEnableSurface, 4);
CORE_SLOT(pfnDisableSurface, 5);
CORE_SLOT(pfnTextOut, 6);
CORE_SLOT(pfnQueryFont, 7);
CORE_SLOT(pfnQueryFontTree, 8);
CORE_SLOT(pfnQueryFontData, 9);
CORE_SLOT(pfnGetGlyphMode, 10);
CORE_SLOT(pfnQueryAdvanceWidths, 11);
CORE_SLOT(pfnStartDoc, 12);
CORE_SLOT(pfnStartPage, 13);
CORE_SLOT(pfnSendPage, 14);
CORE_SLOT(pfnEndDoc, 15);
CORE_SLOT(pfnStartBanding, 16);
CORE_SLOT(pfnNextBand, 17);
CORE_SLOT(pfnEscape, 18);
CORE_SLOT(pfnDrawEscape, 19);
CORE_SLOT(pfnRealizeBrush, 20);
CORE_SLOT(pfnDitherColor, 21);
CORE_SLOT(pfnBitBlt, 22);
CORE_SLOT(pfnStretchBlt, 23);
CORE_SLOT(pfnCopyBits, 24);
CORE_SLOT(pfnPaint, 25);
CORE_SLOT(pfnStrokePath, 26);
CORE_SLOT(pfnFillPath, 27);
CORE_SLOT(pfnStrokeAndFillPath, 28);
CORE_SLOT(pfnEvaluateDependencies, 29);
CORE_SLOT(pfnFontManagement, 30);
CORE_SLOT(pfnQuerySpoolType, 31);
CORE_SLOT(apReserved32, 32);
// The step from slot 32 to slot 49 checks the length of the reserved array: one element more or
// less would put this member at 50 or 48.
CORE_SLOT(pfnValidateJobFinishRec, 49);
CORE_SLOT(pfnAlphaBlend, 50);
CORE_SLOT(pfnDisableDriver, 51);
CORE_SLOT(pfnGradientFill, 52);
CORE_SLOT(pfnIcmCheckBitmapBits, 53);
CORE_SLOT(pfnIcmCreateColorTransform, 54);
CORE_SLOT(pfnIcmDeleteColorTransform, 55);
CORE_SLOT(pfnPlgBlt, 56);
CORE_SLOT(pfnQueryDeviceSupport, 57);
CORE_SLOT(pfnQueryPerBandInfo, 58);
CORE_SLOT(pfnStretchBltROP, 59);
CORE_SLOT(pfnTransparentBlt, 60);
// Together with the size assertion this closes the table: slot 61 is the last, and nothing can
// follow it.
CORE_SLOT(pSlot61, 61);
#undef CORE_SLOT

// pagewriter's export: takes a module handle of its own file and returns its table.
typedef const CoreFuncTable*(WINAPI* PFN_GetCoreFuncTable)(HMODULE self);
// The job-finishing core's export: no argument.
typedef const CoreFuncTable*(WINAPI* PFN_GetJFCoreFuncTable)(void);
