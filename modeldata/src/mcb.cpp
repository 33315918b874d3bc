// The model control block: finding the model of a device, building the MCB, the add-on
// records, and the per-process table of MCBs.
#include <cstring>
#include <mutex>
#include <vector>
#include "modeldata/devmode.h"
#include "modeldata/mcb.h"
#include "modeldata/printerdata.h"
#include "pscore/functable.h"
#include "sheetui/uifunctable.h"
#include "watermark/addon.h"

namespace {

// One instance serves the whole process. A model index picks the same slot in both arrays, and
// ModelLibraryTerm empties both. While side is MODEL_SIDE_NONE, GetModelDataControlBlock hands out
// no MCB.
struct LibraryState {
    ModelSide side = MODEL_SIDE_NONE;
    HMODULE self = nullptr;
    ModelHostHooks hooks{};
    // This field has no initialiser. It can be entered only while lockReady is true, which Lock()
    // sets and ModelLibraryTerm clears, both under g_lockInit.
    CRITICAL_SECTION csMCBList;
    bool lockReady = false;
    MCB* aLPMCB[iNumDevices] = {};
    HMODULE aCoreSelf[iNumDevices] = {};   // the core's own load, kept by its GetFuncTable
};

LibraryState& State() {
    static LibraryState s;
    return s;
}
std::mutex g_lockInit;
// Creates the critical section on the first call; g_lockInit keeps two threads from initialising
// it twice. The mutex is released on return, before the caller enters the section, so a thread
// waiting for the section does not hold the mutex. A call after ModelLibraryTerm builds the
// section anew.
CRITICAL_SECTION& Lock() {
    std::lock_guard<std::mutex> g(g_lockInit);
    LibraryState& s = State();
    if (!s.lockReady) {
        InitializeCriticalSection(&s.csMCBList);
        s.lockReady = true;
    }
    return s.csMCBList;
}

// Holds the table lock for one scope. A critical section may be entered again by the thread that
// owns it, so nested guards on one thread do not block.
struct LockGuard {
    LockGuard() { EnterCriticalSection(&Lock()); }
    ~LockGuard() { LeaveCriticalSection(&Lock()); }
};

// Reads no more than max characters and returns max when no terminator is found, so it can measure
// fixed-size fields that are filled to the end.
size_t WLen(LPCWSTR s, size_t max) {
    size_t n = 0;
    while (n < max && s[n]) ++n;
    return n;
}

// A model name of at most 32 characters from a buffer that may lack the terminator.
struct NameBuf {
    WCHAR text[33] = {};
    // A null source gives the empty name, and a longer name is cut after 32 characters; the 33rd
    // element is there for the terminator.
    void Set(const WCHAR* src) {
        size_t n = src ? WLen(src, 32) : 0;
        std::memcpy(text, src, n * sizeof(WCHAR));
        text[n] = 0;
    }
    bool Empty() const { return !text[0]; }
};

// The private model of a DEVMODE: its index when the private index and name agree.
INT PrivateModel(const DEVMODEW* dm, NameBuf* candidate) {
    // The index and the name lie in the private part, so a DEVMODE whose public and private sizes
    // together end before kDocSettingsOffset is turned away before anything is read.
    if (!dm || DWORD(dm->dmSize) + dm->dmDriverExtra < kDocSettingsOffset) return -1;
    const BYTE* p = reinterpret_cast<const BYTE*>(dm);
    INT index;
    std::memcpy(&index, p + kOffPrinterIndex, sizeof index);
    WCHAR name[32];
    std::memcpy(name, p + kOffDeviceName, sizeof name);
    // The name goes to the caller even when the index check below fails, so that
    // GetModelDataControlBlock can still look the model up by name.
    if (candidate) candidate->Set(name);
    if (index < 0 || index >= iNumDevices) return -1;
    const WCHAR* row = DeviceNameTable[index].szName;
    // The names must agree up to and including the terminator, or in all 32 characters when there
    // is none. What follows the terminator is not compared.
    for (int i = 0; i < 32; ++i) {
        if (name[i] != row[i]) return -1;
        if (!name[i]) break;
    }
    return index;
}

// Returns null for a row the model's table does not have. The sign is tested before the cast,
// since -1 as a DWORD would be a huge row number.
HMODULE LoadRow(const ModelData* root, int row) {
    if (row < 0 || DWORD(row) >= root->nModules) return nullptr;
    return LibLoadImage(root->pModules[row].pwszFileName);
}

// Clears the caller's handle as well, so freeing the same field twice does nothing the second
// time.
void FreeModule(HMODULE& h) {
    if (h) FreeLibrary(h);
    h = nullptr;
}

// The core's handle goes back the way it came: through the host's free hook if there is one, and
// through FreeLibrary only when the host has no load hook either. A handle loaded by a host
// without a free hook is just forgotten.
void FreeCoreSelf(HMODULE& h) {
    const LibraryState& s = State();
    if (h) {
        if (s.hooks.pfnFreeCoreModule) s.hooks.pfnFreeCoreModule(h);
        else if (!s.hooks.pfnLoadCoreModule) FreeLibrary(h);
    }
    h = nullptr;
}

// Also runs on a half-built scratch header. That memory starts zeroed, so modules not yet loaded
// are null and are skipped. The core's own handle in aCoreSelf is not released here.
void FreeMCBModules(MCB* mcb) {
    FreeModule(mcb->hUICore);
    FreeModule(mcb->hPSCore);
    FreeModule(mcb->hExtraModule);
    FreeModule(mcb->hJFCore);
    FreeModule(mcb->hLangPack);
    FreeModule(mcb->hFontPack);
    AddOnRecord* rec = MCBAddOns(mcb);
    for (DWORD i = 0; i < mcb->nAddOns; ++i) FreeModule(rec[i].hModule);
}

// Accepts a null module and then returns null, so callers can pass the result of a load without
// testing it first.
template <typename T>
T Proc(HMODULE h, const char* name) {
    return h ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(h, name))) : nullptr;
}

// An add-on table whose blocks would push the DEVMODE past what its 16-bit size fields or
// the setting words can address is not used.
bool UsableAddOnTable(const AddOnFuncTable* t, DWORD devmodeSize, DWORD uicbSize) {
    constexpr DWORD kMaxBlock = 0x3FFF;
    // Each block is bounded before the sums are formed, so the three blocks together add at most 3
    // * 16383 = 49149 bytes to the second sum.
    for (DWORD cb : t->cbBlock)
        if (cb > kMaxBlock) return false;
    // With a DEVMODE of 16000 bytes, a first block of 400 gives 16400, which is above 0x3FFF
    // (16383), and the table is refused.
    return devmodeSize + t->cbBlock[0] <= 0x3FFF &&
           uicbSize + t->cbBlock[0] + t->cbBlock[1] + t->cbBlock[2] <= 0xFFFF;
}

}  // namespace

// Must run before GetModelDataControlBlock. The hooks are copied here and copied again into an MCB
// when it is built, so an MCB that already exists keeps the hooks it was given.
BOOL ModelLibraryInit(ModelSide side, HMODULE self, const ModelHostHooks* hooks) {
    if (side != MODEL_SIDE_UI && side != MODEL_SIDE_GRAPHICS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockGuard guard;
    LibraryState& s = State();
    s.side = side;
    s.self = self;
    s.hooks = hooks ? *hooks : ModelHostHooks{};
    return TRUE;
}

ModelSide ModelLibrarySide() { return State().side; }

// Frees every MCB with its modules, so pointers that GetModelDataControlBlock returned earlier are
// dead afterwards.
void ModelLibraryTerm() {
    LibraryState& s = State();
    {
        LockGuard guard;
        for (INT i = 0; i < iNumDevices; ++i) {
            if (MCB*& mcb = s.aLPMCB[i]) {
                FreeMCBModules(mcb);
                GlobalFree(mcb);
                mcb = nullptr;
            }
            // Has to happen before the hooks are cleared below, because FreeCoreSelf consults them
            // to decide how the handle is released.
            FreeCoreSelf(s.aCoreSelf[i]);
        }
        s.side = MODEL_SIDE_NONE;
        s.self = nullptr;
        s.hooks = ModelHostHooks{};
    }
    // Taken only after the guard's scope has ended. The guard's destructor calls Lock(), which
    // takes this same non-recursive mutex, so holding it earlier would deadlock.
    std::lock_guard<std::mutex> g(g_lockInit);
    if (s.lockReady) {
        DeleteCriticalSection(&s.csMCBList);
        s.lockReady = false;
    }
}

// A missing or empty name means model 0, while a name that is not in the table gives -1. The
// comparison is exact, including case.
INT GetPrinterIndex(LPCWSTR name) {
    if (!name || !name[0] || iNumDevices <= 1) return 0;
    for (INT i = 0; i < iNumDevices; ++i) {
        const WCHAR* row = DeviceNameTable[i].szName;
        size_t k = 0;
        while (row[k] && row[k] == name[k]) ++k;
        // Both names must end at the same place, so a name that is only the beginning of a table
        // name does not match.
        if (!row[k] && !name[k]) return i;
    }
    return -1;
}

// The first row's dwModuleId holds the row where the add-on pairs begin. With 12 rows and first
// row 8 the sum is 5, giving 2 add-ons; a file named in the model add-on row makes it 7, giving 3.
// The extra 1 rounds a half pair up.
INT GetNumAddOns(const ModelData* root) {
    if (!root || !root->pModules || root->nModules == 0) return 0;
    INT count = INT(root->nModules);
    INT first = INT(root->pModules[0].dwModuleId);
    INT n = count - first + 1;
    if (count > MODROW_MODEL_ADDON && root->pModules[MODROW_MODEL_ADDON].pwszFileName) n += 2;
    return n > 0 ? n / 2 : 0;
}

// Loads a file from the directory of this library's own module by building a full path. Null means
// an empty name, a path that is too long, or a failed load.
HMODULE LibLoadImage(LPCWSTR fileName) {
    if (!fileName || !fileName[0]) return nullptr;
    LibraryState& s = State();
    WCHAR own[MAX_PATH + 1] = {};
    DWORD len = GetModuleFileNameW(s.self, own, MAX_PATH);
    // GetModuleFileNameW returns the buffer size when it had to cut the path, so a length of
    // MAX_PATH is treated as a failure.
    if (len == 0 || len >= MAX_PATH) return nullptr;
    size_t nameLen = WLen(fileName, MAX_PATH + 1);
    // The interface side counts the library's full path, file name included. A path of 200 with a
    // name of 60 makes 260 and is refused, even if the directory alone would leave room.
    if (s.side == MODEL_SIDE_UI && nameLen + len >= 259) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    // Walks back to the last separator and keeps it, so the file name can be appended directly.
    size_t dirLen = len;
    while (dirLen > 0 && own[dirLen - 1] != u'\\' && own[dirLen - 1] != u'/') --dirLen;
    if (dirLen + nameLen >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    WCHAR path[MAX_PATH];
    std::memcpy(path, own, dirLen * sizeof(WCHAR));
    std::memcpy(path + dirLen, fileName, nameLen * sizeof(WCHAR));
    path[dirLen + nameLen] = 0;
    return LoadLibraryW(path);
}

namespace {

// The header fields that come from the model's data.
void FillHeader(MCB* h, INT model, const ModelData* root, INT nAddOns, HMODULE self, bool ui) {
    h->dwTypeId = 105;
    h->dwSize = sizeof(MCB);
    // The low byte of GetVersion is the major version; below 5 the code is 0x400, from 5 on it is
    // 0x500.
    h->dwOSCode = (GetVersion() & 0xFF) < 5 ? 0x400 : 0x500;
    h->nAddOns = DWORD(nAddOns);
    h->iModelIndex = model;
    h->iPDLKind = root->iPDLKind;
    h->pModelData = root;
    h->pwszModelName = DeviceNameTable[model].szName;
    h->wszModuleName = u"renderhost.DLL";
    h->hDriver = self;
    if (ui) h->dwStartDocSwitch = root->dwStartDocSwitch;
}

// panelcore and its table (interface side); 0 or the error.
DWORD LoadUICore(MCB* h, const ModelData* root) {
    // On an error the loaded module stays in the header; the caller's fail path frees it.
    h->hUICore = LoadRow(root, MODROW_PANELCORE);
    if (!h->hUICore) return ERROR_MOD_NOT_FOUND;
    auto get = Proc<PFN_GetUIFuncTable>(h->hUICore, "GetUIFuncTable");
    if (!get) return ERROR_PROC_NOT_FOUND;
    h->pUIFuncTable = get();
    return h->pUIFuncTable ? 0 : ERROR_PROC_NOT_FOUND;
}

// pagewriter and its table, and finishcore when the model has job-finishing data (graphics
// side); 0 or the error.
DWORD LoadPSCore(LibraryState& s, MCB* h, const ModelData* root, INT model) {
    h->hPSCore = LoadRow(root, MODROW_PSCORE);
    if (!h->hPSCore) return ERROR_MOD_NOT_FOUND;
    // The second load is the handle the core keeps for its resources; it stays with the
    // core until the library is ended.
    LPCWSTR coreName = root->pModules[MODROW_PSCORE].pwszFileName;
    HMODULE coreSelf = s.hooks.pfnLoadCoreModule ? s.hooks.pfnLoadCoreModule(coreName) : LibLoadImage(coreName);
    auto get = Proc<PFN_GetCoreFuncTable>(h->hPSCore, "GetFuncTable");
    h->pCoreFuncTable = (coreSelf && get) ? get(coreSelf) : nullptr;
    if (!h->pCoreFuncTable) {
        // Noted before FreeCoreSelf clears the handle, since the error depends on whether the load
        // or the lookup of the table failed.
        const bool loaded = coreSelf != nullptr;
        FreeCoreSelf(coreSelf);
        return loaded ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND;
    }
    // A handle can be left from an earlier attempt that stored it and then failed to get memory
    // for the MCB. It is released before the new one takes its slot.
    FreeCoreSelf(s.aCoreSelf[model]);
    s.aCoreSelf[model] = coreSelf;

    const ModuleRow& jf = root->pModules[MODROW_JFCORE];
    const void* const* jfData = static_cast<const void* const*>(jf.pData);
    // Job finishing is optional: without a file, a data array or an entry for this model nothing
    // is loaded, and a load that fails does not stop the MCB.
    if (jf.pwszFileName && jfData && jfData[model]) {
        h->hJFCore = LoadRow(root, MODROW_JFCORE);
        auto getJF = Proc<PFN_GetJFCoreFuncTable>(h->hJFCore, "GetFuncTable");
        if (getJF) {
            h->pJFFuncTable = getJF();
            h->pJFData = jfData[model];
        } else {
            FreeModule(h->hJFCore);
        }
    }
    h->pCoreSlot61 = h->pCoreFuncTable->pSlot61;
    return 0;
}

// Add-on records: row 7 when it names a file, then the pairs from the first add-on row; the
// interface side takes the second file of a pair, the graphics side the first. Each usable
// add-on's three blocks follow the model's: the DEVMODE parts first, then the printer parts,
// then the run-time parts; the MCB's offsets and size grow by them.
void AddAddOnRecords(MCB* h, const ModelData* root, INT nAddOns, bool ui) {
    DWORD devmodeSize = root->dwDevmodeSize, runTimeOffset = root->dwRunTimeOffset, uicbSize = root->dwUICBSize;
    AddOnRecord* rec = MCBAddOns(h);
    // Runs parallel to the records. A null entry marks an add-on whose table is missing or
    // unusable, and the later passes skip it.
    std::vector<const AddOnFuncTable*> tables(size_t(nAddOns), nullptr);
    INT used = 0;
    const INT count = INT(root->nModules);
    const INT first = INT(root->pModules[0].dwModuleId);
    const bool row7 = count > MODROW_MODEL_ADDON && root->pModules[MODROW_MODEL_ADDON].pwszFileName;
    auto addRecord = [&](INT row) {
        if (used >= nAddOns || row < 0 || row >= count) return;
        const ModuleRow& m = root->pModules[row];
        AddOnRecord& r = rec[used];
        r.dwTypeId = 104;
        r.dwSize = sizeof(AddOnRecord);
        r.hModule = LibLoadImage(m.pwszFileName);
        r.lAboutId = m.lAboutId;
        r.pDependency = m.pDependency;
        auto get = Proc<PFN_GetAddOnFuncTable>(r.hModule, "GetFuncTable");
        const AddOnFuncTable* t = get ? get() : nullptr;
        if (t && UsableAddOnTable(t, devmodeSize, uicbSize)) {
            r.pFuncTable = t;
            // With sizes 2000, 3000 and 4000 (DEVMODE, run-time offset, whole) and one add-on with
            // blocks 100, 50 and 30, the blocks land at 2000, 3100 and 4150, and the sizes end as
            // 2100, 3150 and 4180.
            r.dwDocBlockOffset = devmodeSize;
            devmodeSize += t->cbBlock[0];
            runTimeOffset += t->cbBlock[0];
            uicbSize += t->cbBlock[0];
            tables[used] = t;
        }
        // The record counts even without a usable table, because it may hold a loaded module that
        // FreeMCBModules has to release.
        ++used;
    };
    if (row7 && ui) addRecord(MODROW_MODEL_ADDON);
    // An unpaired last row gives row + 1 == count on the interface side, which addRecord ignores.
    for (INT row = first; row < count; row += 2) addRecord(ui ? row + 1 : row);
    // Needs a pass of its own: the printer blocks can be placed only when all DEVMODE blocks are
    // in, since each of those moves the run-time offset.
    for (INT i = 0; i < used; ++i) {
        if (!tables[i]) continue;
        rec[i].dwPrtBlockOffset = runTimeOffset;
        runTimeOffset += tables[i]->cbBlock[1];
        uicbSize += tables[i]->cbBlock[1];
    }
    for (INT i = 0; i < used; ++i) {
        if (!tables[i]) continue;
        rec[i].dwRunBlockOffset = uicbSize;
        uicbSize += tables[i]->cbBlock[2];
    }
    h->dwRunTimeOffset = runTimeOffset;
    h->dwUICBSize = uicbSize;
    h->dwDevmodeSize = devmodeSize;
}

// The model library's hooks, and the host's of the side.
void SetHooks(MCB* mcb, const ModelHostHooks& hooks, bool ui) {
    mcb->pfnGetModelDataTable = GetModelDataTable;
    mcb->pfnModelMergeEnvironment = ModelMergeEnvironment;
    mcb->pfnModelDMtoUICB = ModelDMtoUICB;
    mcb->pfnModelUICBtoDM = ModelUICBtoDM;
    mcb->pfnModelGetOffsetUICB = ModelGetOffsetUICB;
    mcb->pfnModelAddPropertyPage = hooks.pfnModelAddPropertyPage;
    mcb->pfnModelApplyPropertyPage = hooks.pfnModelApplyPropertyPage;
    mcb->pfnModelSyncOrientation = ModelSyncOrientation;
    mcb->pfnModelSyncPaperSize = ModelSyncPaperSize;
    mcb->pfnModelSyncPaperSource = ModelSyncPaperSource;
    mcb->pfnModelSyncCopies = ModelSyncCopies;
    mcb->pfnModelSyncDuplex = ModelSyncDuplex;
    mcb->pfnModelJobFinishCallBack = hooks.pfnModelJobFinishCallBack;
    mcb->pfnModelGenericCallBack = hooks.pfnModelGenericCallBack;
    mcb->pfnSavePrinterDataToRegistry = SavePrinterDataToRegistry;
    mcb->pfnGetPrinterDataFromRegistry = GetPrinterDataFromRegistry;
    if (ui) {
        mcb->pfnMiniLibDriverCallBack = hooks.pfnMiniLibDriverCallBack;
        mcb->pfnRegisterPrinterDataFile = RegisterPrinterDataFile;
        mcb->pfnRegisterPrinterIniFile = RegisterPrinterIniFile;
    } else {
        mcb->pfnModelWriteCallBack = hooks.pfnModelWriteCallBack;
        mcb->pfnModelOutputBitmap = hooks.pfnModelOutputBitmap;
    }
}

}  // namespace

// The MCB of a model: a header built in scratch memory (the side's modules and the add-on
// records fix its size), then moved in front of its defaults area, given its hooks and
// filled with the model's default settings.
MCB* CreateModelControlBlock(INT model, LPCWSTR printerName) {
    LibraryState& s = State();
    // An index outside the table falls back to model 0 instead of failing.
    if (model < 0 || model >= iNumDevices) model = 0;
    const ModelData* root = DeviceNameTable[model].pModelData;
    const bool ui = s.side == MODEL_SIDE_UI;
    const INT nAddOns = GetNumAddOns(root);

    const size_t headerBytes = sizeof(MCB) + sizeof(AddOnRecord) * size_t(nAddOns);
    // GPTR memory is zeroed, which the fail path and the add-on records rely on.
    BYTE* scratch = static_cast<BYTE*>(GlobalAlloc(GPTR, headerBytes));
    if (!scratch) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    MCB* h = reinterpret_cast<MCB*>(scratch);
    // The error is set last, because the freeing calls before it may change the thread's last
    // error.
    auto fail = [&](DWORD error) -> MCB* {
        FreeMCBModules(h);
        GlobalFree(scratch);
        SetLastError(error);
        return nullptr;
    };
    FillHeader(h, model, root, nAddOns, s.self, ui);
    // Without its core module and table the MCB is not built.
    if (DWORD error = ui ? LoadUICore(h, root) : LoadPSCore(s, h, root, model)) return fail(error);
    h->hLangPack = LoadRow(root, MODROW_LANGPACK);
    h->hFontPack = LoadRow(root, MODROW_FONTPACK);
    AddAddOnRecords(h, root, nAddOns, ui);

    // One block holds the header, the add-on records and the defaults, so a single GlobalFree
    // releases them. The size is known only after the add-ons have added their blocks.
    MCB* mcb = static_cast<MCB*>(GlobalAlloc(GPTR, headerBytes + h->dwUICBSize));
    if (!mcb) return fail(ERROR_NOT_ENOUGH_MEMORY);
    std::memcpy(mcb, scratch, headerBytes);
    GlobalFree(scratch);
    mcb->pDefaults = reinterpret_cast<BYTE*>(mcb) + headerBytes;
    SetHooks(mcb, s.hooks, ui);

    CreateDefaultDM(mcb, model);
    ModelDMtoUICB(mcb, mcb->pDefaults);
    (void)printerName;
    s.aLPMCB[model] = mcb;
    return mcb;
}

// Looks for the model in the DEVMODE first, then on the interface side in the spooler, then by
// name, and ends at model 0. The MCB is built on first demand and stays owned by the table, so the
// caller must not free it.
MCB* GetModelDataControlBlock(LPCWSTR deviceName, const DEVMODEW* devmode, HANDLE printer) {
    LibraryState& s = State();
    if (s.side == MODEL_SIDE_NONE) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    NameBuf candidate;
    INT model = PrivateModel(devmode, &candidate);
    NameBuf printerName;

    if (s.side == MODEL_SIDE_UI && model < 0) {
        HANDLE h = printer;
        bool opened = false;
        if (!h) {
            NameBuf target;
            if (devmode) {
                target.Set(devmode->dmDeviceName);
            }
            PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_READ};
            // A DEVMODE's device name takes precedence over the deviceName argument. It goes
            // through NameBuf because the field may be full and lack a terminator.
            LPCWSTR name = devmode ? target.text : deviceName;
            if (name && OpenPrinterW(const_cast<LPWSTR>(name), &h, &defaults)) opened = true;
            else h = nullptr;
        }
        if (h) {
            DWORD needed = 0;
            // This call has no buffer and serves only to learn the size that the second call
            // needs.
            GetPrinterW(h, 2, nullptr, 0, &needed);
            BYTE* buf = needed >= sizeof(PRINTER_INFO_2W) ? static_cast<BYTE*>(GlobalAlloc(GPTR, needed)) : nullptr;
            if (buf && GetPrinterW(h, 2, buf, needed, &needed)) {
                const PRINTER_INFO_2W* info = reinterpret_cast<const PRINTER_INFO_2W*>(buf);
                model = PrivateModel(info->pDevMode, nullptr);
                printerName.Set(info->pPrinterName);
                // The driver's name replaces the name from the DEVMODE only when that one is empty
                // or unknown to the table.
                if (model < 0 && (candidate.Empty() || GetPrinterIndex(candidate.text) < 0))
                    candidate.Set(info->pDriverName);
            }
            if (buf) GlobalFree(buf);
            // A handle passed in by the caller stays open; only one opened here is closed.
            if (opened) ClosePrinter(h);
        }
    } else if (s.side == MODEL_SIDE_GRAPHICS && model < 0 && deviceName) {
        candidate.Set(deviceName);
    }
    if (model < 0) {
        model = GetPrinterIndex(candidate.text);
        if (model < 0) model = 0;
    }

    // The lock covers both the lookup and the creation, so two threads asking for the same model
    // cannot each build an MCB.
    LockGuard guard;
    MCB* mcb = s.aLPMCB[model];
    if (!mcb) mcb = CreateModelControlBlock(model, printerName.text);
    return mcb;
}

// Returns a pointer into the caller's DEVMODE, not a copy. The DEVMODE must have been made for
// this MCB, since the offset comes from its add-on record and is not checked against the DEVMODE's
// size.
INT* GetWatermarkDS(void* devmode, const MCB* mcb) {
    if (!devmode || !mcb) return nullptr;
    const AddOnRecord* rec = MCBAddOns(mcb);
    for (DWORD i = 0; i < mcb->nAddOns; ++i) {
        const AddOnFuncTable* t = rec[i].pFuncTable;
        if (!t) continue;
        // A sole add-on is accepted whatever its id. In either case its first block must hold at
        // least 7 INTs, or 28 bytes.
        if ((t->dwAddOnId == ADDON_ID_WATERMARK || mcb->nAddOns == 1) && t->cbBlock[0] >= 7 * sizeof(INT))
            return reinterpret_cast<INT*>(static_cast<BYTE*>(devmode) + rec[i].dwDocBlockOffset);
    }
    return nullptr;
}
