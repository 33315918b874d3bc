// The model control block (MCB): one per model and process, built by the host library
// (setupui on the interface side, renderhost on the graphics side) on first use and handed
// to panelcore, pagewriter and the add-ons, which reach the model only through it.
#pragma once
#include "windows.h"
#include "win/winddi.h"
#include "modeldata/modeldata.h"

struct MCB;
struct PDEVHeader;          // pscore/pdev.h
struct CoreFuncTable;       // pscore/functable.h
struct UIFuncTable;         // sheetui/uifunctable.h
struct AddOnFuncTable;      // watermark/addon.h
struct UICallbackRecord;    // panelcore's control-event record
struct SheetContext;        // panelcore's sheet state

// ---- hooks of the model library (all stdcall) ------------------------------------------------
typedef const void*(WINAPI* PFN_GetModelDataTable)(const ModelData* root, INT index, void* unused);
typedef INT(WINAPI* PFN_ModelMergeEnvironment)(MCB* mcb, void* current, const void* input);
typedef INT(WINAPI* PFN_ModelConvertUICB)(MCB* mcb, void* uicb);        // ModelDMtoUICB, ModelUICBtoDM
typedef UINT(WINAPI* PFN_ModelGetOffsetUICB)(INT id);
typedef INT(WINAPI* PFN_ModelSync)(MCB* mcb, void* uicb);               // the five ModelSync*
typedef BOOL(WINAPI* PFN_SavePrinterDataToRegistry)(HANDLE printer, const void* data, DWORD size);
// size: in, the capacity of buffer when buffer is given; out, the size stored.
typedef BOOL(WINAPI* PFN_GetPrinterDataFromRegistry)(HANDLE printer, LPDWORD size, void* buffer);
typedef BOOL(WINAPI* PFN_RegisterPrinterDataFile)(HANDLE printer, LPCWSTR path, DWORD reserved);
typedef BOOL(WINAPI* PFN_RegisterPrinterIniFile)(void* uicb, LPCWSTR file);
// The evaluator of dependency expressions (the interface table's slot 13, the core table's
// slot 29, the MCB's optional replacement evaluator).
typedef INT(WINAPI* PFN_EvaluateDependencies)(const MCB* mcb, DependencyExpression expr, void* block1,
                                              void* block2, INT param);

// ---- hooks of the interface side ------------------------------------------------------------------
// MiniLibDriverCallBack (0, control-event record, MCB, the record's settings block): the model's
// answer to a control event; also the type of the optional fallback callback.
typedef INT(WINAPI* PFN_MiniLibDriverCallBack)(DWORD reserved, UICallbackRecord* record, MCB* mcb, BYTE* uicb);
// ModelAddPropertyPage (MCB, sheet, working block) while a sheet is built; 1 when pages were added.
typedef INT(WINAPI* PFN_ModelAddPropertyPage)(MCB* mcb, SheetContext* sheet, BYTE* uicb);
// ModelApplyPropertyPage (MCB, sheet, working block, apply flag) after a sheet is applied.
typedef INT(WINAPI* PFN_ModelApplyPropertyPage)(MCB* mcb, SheetContext* sheet, BYTE* uicb, BOOL apply);
// Optional refresh of the values of a settings block after a change.
typedef VOID(WINAPI* PFN_ModelRefreshValues)(MCB* mcb, BYTE* uicb);
// Optional option-value list of a setting: with index -1 the number of values; otherwise the
// value at index, its condition stored at *condition.
typedef INT(WINAPI* PFN_ModelOptionList)(MCB* mcb, INT settingWord, INT index, DependencyExpression* condition);

// ---- hooks of the graphics side -------------------------------------------------------------------
// Request numbers of ModelWriteCallBack.
#define WRITECB_USER_NAME 5001      // szUser as stored, no line end
#define WRITECB_HOLD_KEY 5006       // "@PJL SET HOLDKEY=" line
#define WRITECB_USER_ID 5007        // "@PJL SET USERID=" line
#define WRITECB_SEND_TIME 5008      // the delayed-send time between double quotes
#define WRITECB_SEND_ID 5009        // SendIDEdit, no line end
#define WRITECB_SUB_ADDRESS 5010    // SubAddEdit, no line end
#define WRITECB_FAX_NUMBERS 5020    // one "@PJL SET PCFAXNUM=" line per fax number

// Kinds of ModelGenericCallBack.
#define GENERICCB_PAPER_GEOMETRY 2
#define GENERICCB_DEVICE_FONT_MASK 25
#define GENERICCB_FAX_DATA 37

// Query codes of ModelJobFinishCallBack.
#define JFCB_ARRANGES_PAGES 4       // answer {1, 1} preset; word 2 left 0: the core does not arrange

// The last argument of ModelGenericCallBack for kind 37: the escape's buffers. The PostScript
// core passes the escape's input and output with their sizes; the packet is read and the
// answer written only within them.
struct GenericCallBackBuffers {
    const void* pvIn;
    void* pvOut;
    ULONG cjIn;
    ULONG cjOut;
};
static_assert(sizeof(GenericCallBackBuffers) == 16);

// ModelWriteCallBack (MCB, device, settings block, request, argument, sheet counter).
typedef VOID(WINAPI* PFN_ModelWriteCallBack)(MCB* mcb, PDEVHeader* pdev, BYTE* settings, INT request, INT argument,
                                              DWORD context);
// ModelGenericCallBack (MCB, device, 0, kind, settings block, data); 1 when it handled the request.
typedef INT(WINAPI* PFN_ModelGenericCallBack)(MCB* mcb, PDEVHeader* pdev, DWORD reserved, INT kind, BYTE* settings,
                                               void* data);
// ModelOutputBitmap (MCB, then the arguments of a stretch); non-zero when the model wrote the bits.
typedef INT(WINAPI* PFN_ModelOutputBitmap)(MCB* mcb, SURFOBJ* dest, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip,
                                            XLATEOBJ* xlate, COLORADJUSTMENT* ca, POINTL* htOrigin,
                                            RECTL* destRect, RECTL* srcRect, POINTL* maskOrigin, ULONG mode);
// ModelJobFinishCallBack (MCB, device or 0, settings block, DC or 0, query code, answer buffer).
typedef INT(WINAPI* PFN_ModelJobFinishCallBack)(MCB* mcb, PDEVHeader* pdev, BYTE* settings, HDC dc, INT code,
                                                 void* answer);

// The 220-byte header (55 words).
struct MCB {
    DWORD dwTypeId;                         // 1: 105
    DWORD dwSize;                           // 2: 220
    DWORD dwOSCode;                         // 3: 0x400 below Windows 5, else 0x500
    HMODULE hUICore;                        // 4: panelcore (setupui)
    HMODULE hPSCore;                        // 5: pagewriter (renderhost)
    HMODULE hExtraModule;                   // 6
    DWORD dwReserved7;                      // 7
    HMODULE hJFCore;                        // 8: finishcore (renderhost)
    HMODULE hLangPack;                      // 9
    HMODULE hFontPack;                      // 10: 0 when absent
    HMODULE hDriver;                        // 11: the host library itself
    DWORD nAddOns;                          // 12
    INT iModelIndex;                        // 13
    DWORD iPDLKind;                         // 14
    DWORD dwRunTimeOffset;                  // 15
    DWORD dwUICBSize;                       // 16
    DWORD dwDevmodeSize;                    // 17 (= PrtSticky offset)
    const ModelData* pModelData;            // 18
    LPCWSTR pwszModelName;                  // 19
    LPCWSTR wszModuleName;                  // 20: "renderhost.DLL"
    BYTE* pDefaults;                        // 21: the defaults area (a UICB)
    const UIFuncTable* pUIFuncTable;        // 22: panelcore's table (setupui)
    const CoreFuncTable* pCoreFuncTable;    // 23: pagewriter's table (renderhost)
    const void* pCoreSlot61;                // 24: the core table's slot 61
    DWORD dwReserved25;                     // 25
    PFN_GetModelDataTable pfnGetModelDataTable;             // 26
    const CoreFuncTable* pJFFuncTable;      // 27: finishcore's table (renderhost)
    PFN_ModelRefreshValues pfnRefreshValues;                // 28: optional, unset
    PFN_ModelMergeEnvironment pfnModelMergeEnvironment;     // 29
    PFN_ModelConvertUICB pfnModelDMtoUICB;                  // 30
    PFN_ModelConvertUICB pfnModelUICBtoDM;                  // 31
    PFN_ModelGetOffsetUICB pfnModelGetOffsetUICB;           // 32
    PFN_MiniLibDriverCallBack pfnMiniLibDriverCallBack;     // 33 (setupui)
    PFN_MiniLibDriverCallBack pfnFallbackCallBack;          // 34: optional, unset
    DWORD dwReserved35;                     // 35
    DWORD dwReserved36;                     // 36
    PFN_ModelAddPropertyPage pfnModelAddPropertyPage;       // 37
    PFN_ModelApplyPropertyPage pfnModelApplyPropertyPage;   // 38
    PFN_ModelSync pfnModelSyncOrientation;  // 39
    PFN_ModelSync pfnModelSyncPaperSize;    // 40
    PFN_ModelSync pfnModelSyncPaperSource;  // 41
    PFN_ModelSync pfnModelSyncCopies;       // 42
    PFN_ModelSync pfnModelSyncDuplex;       // 43
    PFN_ModelWriteCallBack pfnModelWriteCallBack;           // 44 (renderhost)
    PFN_ModelOutputBitmap pfnModelOutputBitmap;             // 45 (renderhost)
    PFN_ModelOptionList pfnOptionList;                      // 46: optional, unset
    PFN_EvaluateDependencies pfnEvaluator;                  // 47: optional, unset
    DWORD dwStartDocSwitch;                 // 48 (setupui)
    const void* pJFData;                    // 49: JfData0 when finishcore is loaded
    PFN_ModelJobFinishCallBack pfnModelJobFinishCallBack;   // 50
    PFN_ModelGenericCallBack pfnModelGenericCallBack;       // 51
    PFN_SavePrinterDataToRegistry pfnSavePrinterDataToRegistry;     // 52
    PFN_GetPrinterDataFromRegistry pfnGetPrinterDataFromRegistry;   // 53
    PFN_RegisterPrinterDataFile pfnRegisterPrinterDataFile;         // 54 (setupui)
    PFN_RegisterPrinterIniFile pfnRegisterPrinterIniFile;           // 55 (setupui)
};
static_assert(sizeof(MCB) == 220);
#define MCB_WORD(member, n) static_assert(offsetof(MCB, member) == 4 * ((n) - 1), #member " is word " #n)
MCB_WORD(nAddOns, 12);
MCB_WORD(iModelIndex, 13);
MCB_WORD(dwRunTimeOffset, 15);
MCB_WORD(dwUICBSize, 16);
MCB_WORD(dwDevmodeSize, 17);
MCB_WORD(pModelData, 18);
MCB_WORD(pDefaults, 21);
MCB_WORD(pUIFuncTable, 22);
MCB_WORD(pCoreFuncTable, 23);
MCB_WORD(pfnGetModelDataTable, 26);
MCB_WORD(pJFFuncTable, 27);
MCB_WORD(pfnRefreshValues, 28);
MCB_WORD(pfnModelGetOffsetUICB, 32);
MCB_WORD(pfnMiniLibDriverCallBack, 33);
MCB_WORD(pfnFallbackCallBack, 34);
MCB_WORD(pfnModelAddPropertyPage, 37);
MCB_WORD(pfnModelApplyPropertyPage, 38);
MCB_WORD(pfnModelSyncOrientation, 39);
MCB_WORD(pfnModelWriteCallBack, 44);
MCB_WORD(pfnOptionList, 46);
MCB_WORD(pfnEvaluator, 47);
MCB_WORD(dwStartDocSwitch, 48);
MCB_WORD(pfnModelJobFinishCallBack, 50);
MCB_WORD(pfnModelGenericCallBack, 51);
MCB_WORD(pfnSavePrinterDataToRegistry, 52);
MCB_WORD(pfnRegisterPrinterIniFile, 55);
#undef MCB_WORD

// One add-on, directly after the header (ten words).
struct AddOnRecord {
    DWORD dwTypeId;                         // 104
    DWORD dwSize;                           // 40
    HMODULE hModule;                        // 0 when loading failed
    DWORD dwReserved;
    const AddOnFuncTable* pFuncTable;       // the add-on's table, or 0
    DWORD dwDocBlockOffset;                 // block 1, inside the DEVMODE
    DWORD dwPrtBlockOffset;                 // block 2, inside PrtSticky
    DWORD dwRunBlockOffset;                 // block 3, inside RunTimeArea
    LONG lAboutId;
    DependencyExpression pDependency;       // 0: always
};
static_assert(sizeof(AddOnRecord) == 40);
static_assert(offsetof(AddOnRecord, pFuncTable) == 16 && offsetof(AddOnRecord, dwDocBlockOffset) == 20);
static_assert(offsetof(AddOnRecord, lAboutId) == 32 && offsetof(AddOnRecord, pDependency) == 36);

inline AddOnRecord* MCBAddOns(MCB* mcb) { return reinterpret_cast<AddOnRecord*>(mcb + 1); }
inline const AddOnRecord* MCBAddOns(const MCB* mcb) { return reinterpret_cast<const AddOnRecord*>(mcb + 1); }

// The host side the library runs in.
enum ModelSide { MODEL_SIDE_NONE = 0, MODEL_SIDE_UI = 1, MODEL_SIDE_GRAPHICS = 2 };

// Hooks that the host supplies from its own code (null: the hook stays empty).
struct ModelHostHooks {
    PFN_MiniLibDriverCallBack pfnMiniLibDriverCallBack;     // setupui
    PFN_ModelAddPropertyPage pfnModelAddPropertyPage;
    PFN_ModelApplyPropertyPage pfnModelApplyPropertyPage;
    PFN_ModelWriteCallBack pfnModelWriteCallBack;           // renderhost
    PFN_ModelOutputBitmap pfnModelOutputBitmap;             // renderhost
    PFN_ModelJobFinishCallBack pfnModelJobFinishCallBack;
    PFN_ModelGenericCallBack pfnModelGenericCallBack;
    // renderhost: loads the PostScript core a second time for the handle its GetFuncTable
    // keeps (the engine's module load) and frees that load; null: LibLoadImage and FreeLibrary.
    HMODULE (*pfnLoadCoreModule)(LPCWSTR file);
    void (*pfnFreeCoreModule)(HMODULE module);
};

// Starts the library in a host: the side, the host's own module handle (whose directory the
// modules are loaded from; null: the process's executable) and the host's hooks. Creates
// the lock of the MCB table. Returns FALSE for an unknown side.
BOOL ModelLibraryInit(ModelSide side, HMODULE self, const ModelHostHooks* hooks);
// Frees every MCB, the modules it loaded and the table's lock (the host's process detach);
// the next ModelLibraryInit starts afresh.
void ModelLibraryTerm();
ModelSide ModelLibrarySide();

// The MCB of the model that the arguments identify, built on first use; an unidentified
// device is model 0. Null only when the MCB cannot be built (the host's core module or its
// table is missing, or no memory): the last error says why, and the next call tries again.
MCB* GetModelDataControlBlock(LPCWSTR deviceName, const DEVMODEW* devmode, HANDLE printer);
// Builds and registers the MCB of a model (called under the MCB table lock).
MCB* CreateModelControlBlock(INT model, LPCWSTR printerName);
// Number of add-on records of a model's data.
INT GetNumAddOns(const ModelData* root);
// DeviceNameTable row of a model name (exact), -1 when none; 0 for an empty name.
INT GetPrinterIndex(LPCWSTR modelName);
// Loads a module by bare file name from the host's directory; null for an empty name or a
// path that is too long.
HMODULE LibLoadImage(LPCWSTR fileName);

// The watermark add-on's block (WatermarkDocSticky) inside a DEVMODE of this MCB, or null.
INT* GetWatermarkDS(void* devmode, const MCB* mcb);
