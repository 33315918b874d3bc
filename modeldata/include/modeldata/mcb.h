// The model control block (MCB): one per model and process, built by the host library
// (setupui on the interface side, renderhost on the graphics side) on first use and handed
// to panelcore, pagewriter and the add-ons, which reach the model only through it.
#pragma once
#include "windows.h"
#include "modeldata/modeldata.h"

struct MCB;

// Hooks the model library fills (all stdcall).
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
    void* pUIFuncTable;                     // 22: panelcore's table (setupui)
    void* pCoreFuncTable;                   // 23: pagewriter's table (renderhost)
    void* pCoreSlot61;                      // 24
    DWORD dwReserved25;                     // 25
    PFN_GetModelDataTable pfnGetModelDataTable;             // 26
    void* pJFFuncTable;                     // 27: finishcore's table (renderhost)
    void* pfnRefreshValues;                 // 28: optional, unset
    PFN_ModelMergeEnvironment pfnModelMergeEnvironment;     // 29
    PFN_ModelConvertUICB pfnModelDMtoUICB;                  // 30
    PFN_ModelConvertUICB pfnModelUICBtoDM;                  // 31
    PFN_ModelGetOffsetUICB pfnModelGetOffsetUICB;           // 32
    void* pfnMiniLibDriverCallBack;         // 33 (setupui)
    void* pfnFallbackCallBack;              // 34: optional, unset
    DWORD dwReserved35;                     // 35
    DWORD dwReserved36;                     // 36
    void* pfnModelAddPropertyPage;          // 37
    void* pfnModelApplyPropertyPage;        // 38
    PFN_ModelSync pfnModelSyncOrientation;  // 39
    PFN_ModelSync pfnModelSyncPaperSize;    // 40
    PFN_ModelSync pfnModelSyncPaperSource;  // 41
    PFN_ModelSync pfnModelSyncCopies;       // 42
    PFN_ModelSync pfnModelSyncDuplex;       // 43
    void* pfnModelWriteCallBack;            // 44 (renderhost)
    void* pfnModelOutputBitmap;             // 45 (renderhost)
    void* pfnOptionList;                    // 46: optional, unset
    void* pfnEvaluator;                     // 47: optional, unset
    DWORD dwStartDocSwitch;                 // 48 (setupui)
    const void* pJFData;                    // 49: JfData0 when finishcore is loaded
    void* pfnModelJobFinishCallBack;        // 50
    void* pfnModelGenericCallBack;          // 51
    PFN_SavePrinterDataToRegistry pfnSavePrinterDataToRegistry;     // 52
    PFN_GetPrinterDataFromRegistry pfnGetPrinterDataFromRegistry;   // 53
    PFN_RegisterPrinterDataFile pfnRegisterPrinterDataFile;         // 54 (setupui)
    PFN_RegisterPrinterIniFile pfnRegisterPrinterIniFile;           // 55 (setupui)
};
static_assert(sizeof(MCB) == 220);
static_assert(offsetof(MCB, nAddOns) == 44 && offsetof(MCB, pModelData) == 68);
static_assert(offsetof(MCB, pDefaults) == 80 && offsetof(MCB, pUIFuncTable) == 84);
static_assert(offsetof(MCB, pCoreFuncTable) == 88 && offsetof(MCB, pfnGetModelDataTable) == 100);
static_assert(offsetof(MCB, pfnModelGetOffsetUICB) == 124 && offsetof(MCB, pfnMiniLibDriverCallBack) == 128);
static_assert(offsetof(MCB, pfnModelSyncOrientation) == 152 && offsetof(MCB, pfnModelWriteCallBack) == 172);
static_assert(offsetof(MCB, dwStartDocSwitch) == 188 && offsetof(MCB, pfnModelJobFinishCallBack) == 196);
static_assert(offsetof(MCB, pfnSavePrinterDataToRegistry) == 204 && offsetof(MCB, pfnRegisterPrinterIniFile) == 216);

// One add-on, directly after the header (ten words).
struct AddOnRecord {
    DWORD dwTypeId;                         // 104
    DWORD dwSize;                           // 40
    HMODULE hModule;                        // 0 when loading failed
    DWORD dwReserved;
    const void* pFuncTable;                 // the add-on's AddOnFuncTable, or 0
    DWORD dwDocBlockOffset;                 // block 1, inside the DEVMODE
    DWORD dwPrtBlockOffset;                 // block 2, inside PrtSticky
    DWORD dwRunBlockOffset;                 // block 3, inside RunTimeArea
    LONG lAboutId;
    DependencyExpression pDependency;       // 0: always
};
static_assert(sizeof(AddOnRecord) == 40);

inline AddOnRecord* MCBAddOns(MCB* mcb) { return reinterpret_cast<AddOnRecord*>(mcb + 1); }
inline const AddOnRecord* MCBAddOns(const MCB* mcb) { return reinterpret_cast<const AddOnRecord*>(mcb + 1); }

// The head of an add-on's AddOnFuncTable that the model library reads: the id and the three
// settings blocks with their defaults.
struct AddOnTableHead {
    DWORD dwFirst;                          // 1235
    DWORD dwSize;                           // 88
    DWORD dwReserved;
    DWORD dwAddOnId;                        // ADDON_ID_WATERMARK for the watermark add-ons
    DWORD cbBlock[3];
    const void* pBlockDefaults[3];
};
static_assert(offsetof(AddOnTableHead, cbBlock) == 0x10 && offsetof(AddOnTableHead, pBlockDefaults) == 0x1c);

// The host side the library runs in.
enum ModelSide { MODEL_SIDE_NONE = 0, MODEL_SIDE_UI = 1, MODEL_SIDE_GRAPHICS = 2 };

// Hooks that the host supplies from its own code (null: the hook stays empty).
struct ModelHostHooks {
    void* pfnMiniLibDriverCallBack;         // setupui
    void* pfnModelAddPropertyPage;
    void* pfnModelApplyPropertyPage;
    void* pfnModelWriteCallBack;            // renderhost
    void* pfnModelOutputBitmap;             // renderhost
    void* pfnModelJobFinishCallBack;
    void* pfnModelGenericCallBack;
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
