// renderhost's exports: the entry point and the driver calls, and the dispatch table built
// from the PostScript core's entry table.
#include <cstring>
#include <mutex>

#include "hooks.h"
#include "modeldata/mcb.h"

WCHAR gawcDriverDirectory[MAX_PATH] = u"\\SystemRoot\\system32\\spool\\drivers\\w32x86\\3\\";
HMODULE ghDriverDLL = nullptr;

namespace {

ULONG gEngineVersion = 0;
std::mutex gTableMu;
DRVFN gadrvfn[kHookRows];

size_t WLen(LPCWSTR s, size_t max) {
    size_t n = 0;
    while (n < max && s[n]) ++n;
    return n;
}

// gawcDriverDirectory + name; false for an empty name or a path of MAX_PATH characters or more.
bool DriverPath(LPCWSTR fileName, WCHAR (&path)[MAX_PATH]) {
    if (!fileName || !fileName[0]) return false;
    size_t dir = WLen(gawcDriverDirectory, MAX_PATH);
    size_t name = WLen(fileName, MAX_PATH);
    if (dir + name >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    std::memcpy(path, gawcDriverDirectory, dir * sizeof(WCHAR));
    std::memcpy(path + dir, fileName, name * sizeof(WCHAR));
    path[dir + name] = 0;
    return true;
}

const ModelHostHooks kHooks = {
    nullptr,                                            // MiniLibDriverCallBack (setupui)
    nullptr, nullptr,                                   // property pages (setupui)
    &ModelWriteCallBack,
    &ModelOutputBitmap,
    nullptr,                                            // ModelJobFinishCallBack
    &ModelGenericCallBack,
    &LibLoadModule,
    &LibFreeModule,
};


// Builds gadrvfn from the PostScript core's table: one entry per hook whose slot is filled.
bool CreateDispatchTable(ULONG* count) {
    const ModelData* root = DeviceNameTable[0].pModelData;
    LPCWSTR coreName = root->pModules[MODROW_PSCORE].pwszFileName;
    HMODULE image = LibLoadImage(coreName);
    if (!image) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return false;
    }
    HMODULE engineLoad = LibLoadModule(coreName);
    auto get = reinterpret_cast<PFN_GetCoreFuncTable>(reinterpret_cast<void*>(GetProcAddress(image, "GetFuncTable")));
    const CoreFuncTable* table = get ? get(engineLoad ? engineLoad : image) : nullptr;
    bool ok = table != nullptr;
    if (ok) {
        ULONG n = 0;
        for (const HookRow& row : entire_fn_table)
            if (row.filled(*table)) gadrvfn[n++] = DRVFN{row.index, row.hook};
        *count = n;
    }
    if (engineLoad) EngFreeModule(engineLoad);
    FreeLibrary(image);
    if (!ok) SetLastError(ERROR_PROC_NOT_FOUND);
    return ok;
}

}  // namespace

HMODULE LibLoadModule(LPCWSTR fileName) {
    WCHAR path[MAX_PATH];
    if (!DriverPath(fileName, path)) return nullptr;
    return static_cast<HMODULE>(EngLoadModule(path));
}

void LibFreeModule(HMODULE module) { EngFreeModule(module); }

BOOL LibInitialise(DHPDEV) { return TRUE; }

BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ghDriverDLL = module;
        WCHAR path[MAX_PATH] = {};
        DWORD len = GetModuleFileNameW(module, path, MAX_PATH);
        if (len && len < MAX_PATH) {
            size_t cut = len;
            while (cut > 0 && path[cut - 1] != u'\\') --cut;
            if (cut) {
                std::memcpy(gawcDriverDirectory, path, cut * sizeof(WCHAR));
                gawcDriverDirectory[cut] = 0;
            }
        }
    } else if (reason == DLL_PROCESS_DETACH) {
        // The MCBs with the modules they loaded, and what the devices kept.
        ModelLibraryTerm();
        ReleaseDevices();
        ghDriverDLL = nullptr;
    }
    return TRUE;
}

BOOL WINAPI DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
    gEngineVersion = iEngineVersion;
    if (iEngineVersion <= 0x1FFFF) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return FALSE;
    }
    if (cj < sizeof(DRVENABLEDATA) || !pded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The model library on the graphics side (creates the MCB table's lock).
    if (!ModelLibraryInit(MODEL_SIDE_GRAPHICS, ghDriverDLL, &kHooks)) return FALSE;
    std::lock_guard<std::mutex> g(gTableMu);
    ULONG count = 0;
    if (!CreateDispatchTable(&count)) return FALSE;
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
    pded->c = count;
    pded->pdrvfn = gadrvfn;
    return TRUE;
}

VOID WINAPI DrvDisableDriver(VOID) {}

BOOL WINAPI DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
    if (dwMode != DRVQUERY_USERMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pcbNeeded) *pcbNeeded = sizeof(DWORD);
    if (!pBuffer || cbBuf < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    DWORD userMode = 1;
    std::memcpy(pBuffer, &userMode, sizeof userMode);
    return TRUE;
}

WIN_EXPORTS_BEGIN
WIN_EXPORT("DllEntryPoint", 1, DllEntryPoint)
WIN_EXPORT("DrvEnableDriver", 2, DrvEnableDriver)
WIN_EXPORT("DrvDisableDriver", 3, DrvDisableDriver)
WIN_EXPORT("DrvQueryDriverInfo", 4, DrvQueryDriverInfo)
WIN_EXPORTS_END
WIN_ENTRY_POINT(DllEntryPoint)
