// panelcore.DLL: its entry point, the entry table and the model-data access every part uses.
#include "panelcore.h"

#include "modeldata/depexpr.h"

HMODULE g_hPanelcore = nullptr;
WCHAR g_szClassPrefix[256] = {};
BOOL g_bNewLook = TRUE;
UINT g_uHelpMessage = 0, g_uPopupMessage = 0;

namespace {
CRITICAL_SECTION g_csCustomTypes;

LONG WINAPI UIReserved0(DWORD, DWORD, DWORD, DWORD) { return 0; }
LONG WINAPI UIReserved7(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) { return 0; }
LONG WINAPI UIQueryPrintEx(MCB*, PDEVQUERYPRINT_INFO) { return 1; }
}  // namespace

void ClassPrefixOf(HMODULE module, WCHAR (&prefix)[256]) {
    WCHAR path[MAX_PATH + 1] = {};
    DWORD n = module ? GetModuleFileNameW(module, path, MAX_PATH) : 0;
    if (n == 0 || n >= MAX_PATH) {
        std::memcpy(prefix, u"CONFIG", sizeof(u"CONFIG"));
        return;
    }
    DWORD start = n;
    while (start > 0 && path[start - 1] != u'\\' && path[start - 1] != u'/') --start;
    DWORD end = n;
    for (DWORD i = n; i > start; --i)
        if (path[i - 1] == u'.') {
            end = i - 1;
            break;
        }
    DWORD len = end - start;
    if (len == 0) {
        std::memcpy(prefix, u"CONFIG", sizeof(u"CONFIG"));
        return;
    }
    if (len > 255) len = 255;
    std::memcpy(prefix, path + start, len * sizeof(WCHAR));
    prefix[len] = 0;
}

const void* ModelItem(const MCB* mcb, INT index) {
    if (!mcb || !mcb->pfnGetModelDataTable) return nullptr;
    return mcb->pfnGetModelDataTable(mcb->pModelData, index, nullptr);
}

DWORD ModelWord(const MCB* mcb, INT index) {
    const void* p = ModelItem(mcb, index);
    DWORD v = 0;
    if (p) std::memcpy(&v, p, sizeof v);
    return v;
}

WORD ModelHalfWord(const MCB* mcb, INT index) {
    const void* p = ModelItem(mcb, index);
    WORD v = 0;
    if (p) std::memcpy(&v, p, sizeof v);
    return v;
}

INT WINAPI UIEvaluateDependencies(const MCB* mcb, const INT* expression, void* block1, void* block2, INT param) {
    if (mcb && mcb->pfnEvaluator && expression && expression != kDepAlwaysTrue) {
        return mcb->pfnEvaluator(mcb, expression, block1, block2, param);
    }
    return EvaluateExpression(&kDepInterfaceOperators, mcb, expression, block1, block2, param, g_bNewLook ? 1 : 0);
}

INT UIEvaluate(const MCB* mcb, const INT* expression, void* block1, void* block2, INT param) {
    return UIEvaluateDependencies(mcb, expression, block1, block2, param);
}

LONG SettingOffset(const MCB* mcb, INT id) {
    if (!mcb || !mcb->pfnModelGetOffsetUICB) return -1;
    DWORD word = mcb->pfnModelGetOffsetUICB(id);
    if (!word) return -1;
    DWORD at;
    if (!ResolveSettingWord(UICBBounds{mcb->dwDevmodeSize, mcb->dwRunTimeOffset, mcb->dwUICBSize}, word, 4, &at))
        return -1;
    return LONG(at);
}

BYTE* AllocBlock(const MCB* mcb) {
    return mcb ? static_cast<BYTE*>(AllocTrackedGlobal(GHND, mcb->dwUICBSize)) : nullptr;
}

void FreeBlock(BYTE* block) { FreeTrackedGlobal(block); }

const UIFuncTable& PanelcoreTable() {
    static const UIFuncTable table = [] {
        UIFuncTable t = {};
        t.pfnReserved0 = &UIReserved0;
        t.pfnQueryPrintEx = &UIQueryPrintEx;
        t.pfnReserved7 = &UIReserved7;
        t.pfnEvaluateDependencies = &UIEvaluateDependencies;
        t.pfnPromptDocumentProperties = &UIPromptDocumentProperties;
        t.pfnDefCallbackHandler = &UIDefCallbackHandler;
        FillEntrySlots(t);
        return t;
    }();
    return table;
}

const UIFuncTable* WINAPI GetUIFuncTable() { return &PanelcoreTable(); }

BOOL PanelcoreAttach(HMODULE module) {
    g_hPanelcore = module;
    TrackedHandlesCreate();
    InitializeCriticalSection(&g_csCustomTypes);
    UIHeapCreate();
    SpinnerAttach();
    g_uHelpMessage = RegisterWindowMessageW(u"commdlg_help");
    g_uPopupMessage = RegisterWindowMessageW(u"Popup_Message");
    ClassPrefixOf(module, g_szClassPrefix);
    if (!g_uHelpMessage || !g_uPopupMessage || !RegisterAllControlClasses(module, g_szClassPrefix)) {
        SpinnerDetach();
        UIHeapDestroy();
        DeleteCriticalSection(&g_csCustomTypes);
        TrackedHandlesDestroy();
        return FALSE;
    }
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExW(&version)) {
        g_bNewLook = TRUE;
    } else {
        DWORD v = GetVersion();
        BYTE major = BYTE(v), minor = BYTE(v >> 8);
        g_bNewLook = major > 3 || (major == 3 && minor >= 95);
    }
    return TRUE;
}

void PanelcoreDetach() {
    ForgetSheetPages();
    ForgetHtmlHelp();
    TrackedHandlesDestroy();
    UnregisterAllControlClasses(g_hPanelcore, g_szClassPrefix);
    SpinnerDetach();
    UIHeapDestroy();
    DeleteCriticalSection(&g_csCustomTypes);
}

BOOL WINAPI UIDllEntry(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) return PanelcoreAttach(module);
    if (reason == DLL_PROCESS_DETACH) PanelcoreDetach();
    return TRUE;
}
