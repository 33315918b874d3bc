// The parts of the framework and the entry slots that work on windows: the standard
// hide/disable step, the model's way back into panelcore, and the WM_DEVMODECHANGE broadcasts.
#include <cstring>
#include <string>
#include <vector>

#include "inprocess.h"
#include "modeldata/depexpr.h"
#include "modeldata/mcb.h"
#include "modeldata/uicb.h"
#include "panelcore.h"

namespace {

using pctest::kPrinter;

struct Seen {
    std::u16string name;
    SHORT orientation;
};
std::vector<Seen> g_seen;
const DEVMODEW* g_watched = nullptr;

LRESULT CALLBACK TopProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DEVMODECHANGE) {
        g_seen.push_back({reinterpret_cast<const WCHAR*>(lp), g_watched ? g_watched->dmOrientation : SHORT(0)});
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        mcb = pctest::StartInProcess();
        ASSERT_NE(mcb, nullptr);
        WNDCLASSW wc{};
        wc.lpfnWndProc = &TopProc;
        wc.lpszClassName = u"PanelcoreTestTop";
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
    static void TearDownTestSuite() { pctest::StopInProcess(); }
    void SetUp() override {
        top = CreateWindowExW(0, u"PanelcoreTestTop", u"top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(top, nullptr);
        page = CreateWindowExW(0, u"PanelcoreTestTop", u"page", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, top, nullptr,
                               nullptr, nullptr);
        control = CreateWindowExW(0, u"button", u"box", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 100, 20, page,
                                  reinterpret_cast<HMENU>(1500), nullptr, nullptr);
        ASSERT_TRUE(page && control);
        handle = GlobalAlloc(GHND, sizeof(PageState) + 2 * mcb->dwUICBSize);
        state = static_cast<PageState*>(GlobalLock(handle));
        state->dwSignature1 = kPageStateSignature1;
        state->dwSignature2 = kPageStateSignature2;
        state->dwBlockSize = mcb->dwUICBSize;
        context.pMCB = mcb;
        context.dwDevmodeSize = mcb->dwDevmodeSize;
        context.dwRunTimeOffset = mcb->dwRunTimeOffset;
        context.pfnUICallback = &Callback;
        state->pContext = &context;
        std::memcpy(PageStateCurrent(state), mcb->pDefaults, mcb->dwUICBSize);
        std::memcpy(PageStateSaved(state), mcb->pDefaults, mcb->dwUICBSize);
        SetPropW(top, u"QW_UI_PS", handle);
        events.clear();
        g_seen.clear();
    }
    void TearDown() override {
        RemovePropW(top, u"QW_UI_PS");
        DestroyWindow(top);
        GlobalUnlock(handle);
        GlobalFree(handle);
    }
    static LONG WINAPI Callback(LONG, UICallbackRecord* r, SheetContext*) {
        events.push_back(r->lEvent);
        return 0;
    }
    std::vector<BYTE> Devmode() {
        std::vector<BYTE> dm(mcb->dwDevmodeSize);
        std::memcpy(dm.data(), mcb->pDefaults, dm.size());
        return dm;
    }

    static MCB* mcb;
    static std::vector<LONG> events;
    HWND top = nullptr, page = nullptr, control = nullptr;
    HGLOBAL handle = nullptr;
    PageState* state = nullptr;
    SheetContext context{};
};
MCB* WindowTest::mcb = nullptr;
std::vector<LONG> WindowTest::events;

TEST_F(WindowTest, StandardStepHidesShowsDisablesAndForces) {
    const INT hideWhenBooklet[] = {INT(sw_doc::iJFOption), 2, DEP_EQ, DEP_END};
    const INT disableWhenPoster[] = {INT(sw_doc::iJFOption), 5, DEP_EQ, DEP_END};
    ControlDescription cd{};
    cd.dwType = CTL_CHECKBOX;
    cd.dwControlId = 1500;
    cd.lCallbackId = 4;
    cd.pHide = hideWhenBooklet;
    cd.lHiddenValue = 1;
    cd.pDisable = disableWhenPoster;
    cd.lDisabledValue = 0;
    cd.lSettingWord = sw_doc::fMirror;
    SetSetting(state, sw_doc::fMirror, 1);

    UpdateControlState(page, &cd, state);   // nothing holds
    EXPECT_TRUE(IsWindowVisible(control));
    EXPECT_TRUE(IsWindowEnabled(control));
    EXPECT_TRUE(events.empty());

    SetSetting(state, sw_doc::iJFOption, 5);
    UpdateControlState(page, &cd, state);
    EXPECT_FALSE(IsWindowEnabled(control));
    EXPECT_EQ(GetSetting(state, sw_doc::fMirror), 0);   // forced when disabled
    EXPECT_TRUE(state->dwFlags & PS_CHANGED);
    EXPECT_EQ(events, std::vector<LONG>{UIEVENT_DISABLE});

    SetSetting(state, sw_doc::iJFOption, 2);
    UpdateControlState(page, &cd, state);
    EXPECT_FALSE(IsWindowVisible(control));
    EXPECT_TRUE(IsWindowEnabled(control));
    EXPECT_EQ(GetSetting(state, sw_doc::fMirror), 1);   // forced when hidden
    EXPECT_EQ(events, (std::vector<LONG>{UIEVENT_DISABLE, UIEVENT_HIDE, UIEVENT_ENABLE}));

    SetSetting(state, sw_doc::iJFOption, 0);
    UpdateControlState(page, &cd, state);
    EXPECT_TRUE(IsWindowVisible(control));
    EXPECT_EQ(events.back(), UIEVENT_SHOW);

    // A control whose setting word is -1 is never forced.
    cd.lSettingWord = kNoSettingWord;
    SetSetting(state, sw_doc::iJFOption, 5);
    const std::vector<BYTE> before(PageStateCurrent(state), PageStateCurrent(state) + mcb->dwUICBSize);
    UpdateControlState(page, &cd, state);
    EXPECT_FALSE(IsWindowEnabled(control));
    EXPECT_EQ(std::vector<BYTE>(PageStateCurrent(state), PageStateCurrent(state) + mcb->dwUICBSize), before);
}

TEST_F(WindowTest, EmptyTypeIsOnlyDisabledByTheDefault) {
    ControlDescription cd{};
    cd.dwType = 16;
    cd.dwControlId = 1500;
    EXPECT_EQ(CtlUpdate(page, &cd, state), 0);
    EXPECT_TRUE(IsWindowEnabled(control));
    EXPECT_EQ(CtlDisable(page, &cd, state), 1);
    EXPECT_FALSE(IsWindowEnabled(control));
}

TEST_F(WindowTest, DefCallbackHandlerFindsThePageState) {
    ControlDescription cd{};
    cd.dwType = CTL_COMBOBOX;
    cd.dwControlId = 1500;
    UICallbackRecord r{4, control, 1500, UIEVENT_FILL, 0, 7, nullptr, 0, &cd, nullptr, nullptr};
    EXPECT_EQ(PanelcoreTable().pfnDefCallbackHandler(&r), 1);
    EXPECT_EQ(r.lResult, 7);   // no default-event slot: the result stays
    UICallbackRecord pageEvent{4, page, 500, UIEVENT_CREATE, 0, 0, nullptr, 0, nullptr, nullptr, nullptr};
    EXPECT_EQ(PanelcoreTable().pfnDefCallbackHandler(&pageEvent), 0);
    EXPECT_EQ(pageEvent.lResult, 1);
    RemovePropW(top, u"QW_UI_PS");
    r.lResult = 7;
    EXPECT_EQ(PanelcoreTable().pfnDefCallbackHandler(&r), 0);
}

TEST_F(WindowTest, OrientationAndTrayChangesAreBroadcast) {
    std::vector<BYTE> bytes = Devmode();
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    // A device name that fills all 32 characters arrives terminated.
    for (int i = 0; i < 32; ++i) dm->dmDeviceName[i] = u'A' + (i % 26);
    g_watched = dm;
    const SHORT before = dm->dmOrientation;
    INT landscape = before == DMORIENT_PORTRAIT ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    EXPECT_EQ(PanelcoreTable().pfnSyncOrientation(mcb, dm, &landscape), before);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].name.size(), 32u);
    EXPECT_EQ(g_seen[0].orientation, before);   // the caller's DEVMODE never changes
    EXPECT_EQ(dm->dmOrientation, before);
    INT same = before;
    PanelcoreTable().pfnSyncOrientation(mcb, dm, &same);
    EXPECT_EQ(g_seen.size(), 1u);

    INT tray = 257;
    EXPECT_FALSE(PanelcoreTable().pfnSyncPaperSource(mcb, dm, &tray, nullptr));
    EXPECT_EQ(dm->dmDefaultSource, 257);
    EXPECT_EQ(g_seen.size(), 2u);
    INT quiet = 256 | 0x8000;
    EXPECT_FALSE(PanelcoreTable().pfnSyncPaperSource(mcb, dm, &quiet, nullptr));
    EXPECT_EQ(dm->dmDefaultSource, 256);
    EXPECT_EQ(g_seen.size(), 2u);   // bit 15: no broadcast
    INT out[2] = {};
    EXPECT_TRUE(PanelcoreTable().pfnSyncPaperSource(mcb, dm, nullptr, out));
    EXPECT_EQ(out[0], 1);   // tray 1 is the second of the available trays
    EXPECT_EQ(out[1], 4);
    g_watched = nullptr;
}

TEST_F(WindowTest, PromptWithoutPromptPagesGivesTwo) {
    std::vector<BYTE> block(mcb->dwUICBSize);
    std::memcpy(block.data(), mcb->pDefaults, block.size());
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter.c_str()), &printer, &d));
    EXPECT_EQ(PanelcoreTable().pfnPromptDocumentProperties(mcb, printer, const_cast<LPWSTR>(kPrinter.c_str()),
                                                            block.data()),
              2);
    SetPrinterDataW(printer, const_cast<LPWSTR>(u"Popup"), REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(u"3")),
                    4);
    EXPECT_EQ(PanelcoreTable().pfnPromptDocumentProperties(mcb, printer, const_cast<LPWSTR>(kPrinter.c_str()),
                                                            block.data()),
              2);
    ClosePrinter(printer);
}

}  // namespace
