// A stand-in panelcore whose 45 entry-table slots record each call (the slot and the first
// argument) and answer a result that the test sets per slot (default 1).
#include <mutex>
#include <tuple>
#include <type_traits>
#include <vector>

#include "windows.h"
#include "sheetui/uifunctable.h"

namespace {

std::mutex g_mu;
std::vector<std::pair<int, uintptr_t>> g_calls;
LONG g_result[45];

template <class T>
uintptr_t Word(T v) {
    if constexpr (std::is_pointer_v<T>) return reinterpret_cast<uintptr_t>(v);
    else return uintptr_t(v);
}
template <class R>
R Answer(LONG v) {
    if constexpr (std::is_pointer_v<R>) return reinterpret_cast<R>(intptr_t(v));
    else return R(v);
}

template <int Slot, class F>
struct Rec;
template <int Slot, class R, class... A>
struct Rec<Slot, R(WINAPI*)(A...)> {
    static R WINAPI Call(A... a) {
        std::lock_guard<std::mutex> lock(g_mu);
        g_calls.emplace_back(Slot, Word(std::get<0>(std::tuple<A...>(a...))));
        return Answer<R>(g_result[Slot]);
    }
};

UIFuncTable MakeTable() {
    for (LONG& r : g_result) r = 1;
    UIFuncTable t{};
    t.pfnReserved0 = &Rec<0, decltype(t.pfnReserved0)>::Call;
    t.pfnQueryPrintEx = &Rec<1, decltype(t.pfnQueryPrintEx)>::Call;
    t.pfnAdvancedDocumentProperties = &Rec<2, decltype(t.pfnAdvancedDocumentProperties)>::Call;
    t.pfnConvertDevMode = &Rec<3, decltype(t.pfnConvertDevMode)>::Call;
    t.pfnDeviceCapabilities = &Rec<4, decltype(t.pfnDeviceCapabilities)>::Call;
    t.pfnPrinterProperties = &Rec<5, decltype(t.pfnPrinterProperties)>::Call;
    t.pfnDevicePropertySheets = &Rec<6, decltype(t.pfnDevicePropertySheets)>::Call;
    t.pfnReserved7 = &Rec<7, decltype(t.pfnReserved7)>::Call;
    t.pfnDocumentProperties = &Rec<8, decltype(t.pfnDocumentProperties)>::Call;
    t.pfnDocumentPropertySheets = &Rec<9, decltype(t.pfnDocumentPropertySheets)>::Call;
    t.pfnPrinterEvent = &Rec<10, decltype(t.pfnPrinterEvent)>::Call;
    t.pfnUpgradePrinter = &Rec<11, decltype(t.pfnUpgradePrinter)>::Call;
    t.pfnLoadPrinterSettings = &Rec<12, decltype(t.pfnLoadPrinterSettings)>::Call;
    t.pfnEvaluateDependencies = &Rec<13, decltype(t.pfnEvaluateDependencies)>::Call;
    t.pfnAddAddOnPages = &Rec<14, decltype(t.pfnAddAddOnPages)>::Call;
    t.pfnRemoveAddOnPages = &Rec<15, decltype(t.pfnRemoveAddOnPages)>::Call;
    t.pfnCreateTooltipWindow = &Rec<16, decltype(t.pfnCreateTooltipWindow)>::Call;
    t.pfnPageMessageHandler = &Rec<17, decltype(t.pfnPageMessageHandler)>::Call;
    t.pfnSubDialogMessageHandler = &Rec<18, decltype(t.pfnSubDialogMessageHandler)>::Call;
    t.pfnAttachSheetMenu = &Rec<19, decltype(t.pfnAttachSheetMenu)>::Call;
    t.pfnDetachSheetMenu = &Rec<20, decltype(t.pfnDetachSheetMenu)>::Call;
    t.pfnBuildPropertySheet = &Rec<21, decltype(t.pfnBuildPropertySheet)>::Call;
    t.pfnGetActionProgram = &Rec<22, decltype(t.pfnGetActionProgram)>::Call;
    t.pfnSyncDuplex = &Rec<23, decltype(t.pfnSyncDuplex)>::Call;
    t.pfnSyncCopies = &Rec<24, decltype(t.pfnSyncCopies)>::Call;
    t.pfnGetPaperSourceList = &Rec<25, decltype(t.pfnGetPaperSourceList)>::Call;
    t.pfnSyncPaperSource = &Rec<26, decltype(t.pfnSyncPaperSource)>::Call;
    t.pfnSyncOrientation = &Rec<27, decltype(t.pfnSyncOrientation)>::Call;
    t.pfnEnumPageWindowHandles = &Rec<28, decltype(t.pfnEnumPageWindowHandles)>::Call;
    t.pfnPageHook3D = &Rec<29, decltype(t.pfnPageHook3D)>::Call;
    t.pfnRegisterControlType = &Rec<30, decltype(t.pfnRegisterControlType)>::Call;
    t.pfnUnregisterControlType = &Rec<31, decltype(t.pfnUnregisterControlType)>::Call;
    t.pfnPromptDocumentProperties = &Rec<32, decltype(t.pfnPromptDocumentProperties)>::Call;
    t.pfnCommitSheet = &Rec<33, decltype(t.pfnCommitSheet)>::Call;
    t.pfnSetStringOverride = &Rec<34, decltype(t.pfnSetStringOverride)>::Call;
    t.pfnReplaceStringOverride = &Rec<35, decltype(t.pfnReplaceStringOverride)>::Call;
    t.pfnRemoveStringOverride = &Rec<36, decltype(t.pfnRemoveStringOverride)>::Call;
    t.pfnInsertControlItem = &Rec<37, decltype(t.pfnInsertControlItem)>::Call;
    t.pfnReplaceControlItem = &Rec<38, decltype(t.pfnReplaceControlItem)>::Call;
    t.pfnDeleteControlItem = &Rec<39, decltype(t.pfnDeleteControlItem)>::Call;
    t.pfnSetControlHideCondition = &Rec<40, decltype(t.pfnSetControlHideCondition)>::Call;
    t.pfnSetControlDisableCondition = &Rec<41, decltype(t.pfnSetControlDisableCondition)>::Call;
    t.pfnHideControl = &Rec<42, decltype(t.pfnHideControl)>::Call;
    t.pfnDefCallbackHandler = &Rec<43, decltype(t.pfnDefCallbackHandler)>::Call;
    t.pfnOpenFileHookProc = &Rec<44, decltype(t.pfnOpenFileHookProc)>::Call;
    return t;
}
const UIFuncTable g_table = MakeTable();

const UIFuncTable* WINAPI GetUIFuncTable() { return &g_table; }
// The calls so far: slot and first argument of the call at index; -1 past the end.
INT WINAPI RecCall(INT index, DWORD* first) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (index < 0 || size_t(index) >= g_calls.size()) return -1;
    if (first) *first = DWORD(g_calls[size_t(index)].second);
    return g_calls[size_t(index)].first;
}
VOID WINAPI RecClear() {
    std::lock_guard<std::mutex> lock(g_mu);
    g_calls.clear();
}
VOID WINAPI RecSetResult(INT slot, LONG result) {
    if (slot >= 0 && slot < 45) g_result[slot] = result;
}

}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetUIFuncTable", 2, GetUIFuncTable)
WIN_EXPORT("RecCall", 3, RecCall)
WIN_EXPORT("RecClear", 4, RecClear)
WIN_EXPORT("RecSetResult", 5, RecSetResult)
WIN_EXPORTS_END
