// A page of the test template module with a PageState of its own, for the tests that drive
// panelcore's handlers through real windows of the layer: the PageState sits in global memory
// in the page's "QW_UI_PS", the model callback records every event, and the layer runs on its
// virtual clock with unexpected message boxes reported as failures.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modeldata/depexpr.h"
#include "modeldata/uicb.h"
#include "panelcore.h"
#include "test_support.h"
#include "win/user_testing.h"

namespace pctest {

struct Event {
    LONG event, controlId, value, callbackId;
};

// The controls of the page that RoutingProc serves, and their state.
inline std::vector<ControlDescription>* g_controls = nullptr;
inline PageState* g_state = nullptr;
// The page manager's routing: a command goes to the first control that owns its id.
inline INT_PTR CALLBACK RoutingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (!g_controls) return FALSE;
    if (m == WM_COMMAND) {
        for (const ControlDescription& cd : *g_controls)
            if (CtlOwnsId(&cd, g_state, LOWORD(wp))) {
                CtlCommand(w, &cd, g_state, LOWORD(wp), HIWORD(wp), lp);
                break;
            }
        return TRUE;
    }
    if (m == WM_DRAWITEM || m == WM_MEASUREITEM) {
        for (const ControlDescription& cd : *g_controls)
            if (CtlOwnsId(&cd, g_state, INT(wp))) {
                LONG r = m == WM_DRAWITEM ? CtlDrawItem(w, &cd, g_state, INT(wp), reinterpret_cast<void*>(lp))
                                          : CtlMeasureItem(w, &cd, g_state, INT(wp), reinterpret_cast<void*>(lp));
                SetWindowLongW(w, DWLP_MSGRESULT, r);
                return TRUE;
            }
        return FALSE;
    }
    if (m == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(lp);
        for (const ControlDescription& cd : *g_controls)
            if (CtlNotify(w, &cd, g_state, nm)) break;
        return TRUE;
    }
    return FALSE;
}

class PageFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PanelcoreAttach(nullptr);
        // The spinner class as langpack's templates name it (class names compare without case).
        ASSERT_TRUE(SpinnerRegisterClass(nullptr, u"panelcore"));
        const std::string dir = PANELCORE_STANDIN_DIR;
        stringMap = LoadLibraryW(testsupport::W(dir + "/stringmap.DLL").c_str());
        templates = LoadLibraryW(testsupport::W(dir + "/templates.DLL").c_str());
        ASSERT_TRUE(stringMap && templates);
    }
    static void TearDownTestSuite() {
        SpinnerUnregisterClass(nullptr, u"panelcore");
        FreeLibrary(stringMap);
        FreeLibrary(templates);
        PanelcoreDetach();
    }
    void SetUp() override {
        failures.clear();
        winlayer::test_begin([](const std::string& f) { failures.push_back(f); });
        mcb.dwDevmodeSize = kModelDevmodeSize;
        mcb.dwRunTimeOffset = kModelRunTimeOffset;
        mcb.dwUICBSize = kModelUICBSize;
        context.pMCB = &mcb;
        context.dwDevmodeSize = kModelDevmodeSize;
        context.dwRunTimeOffset = kModelRunTimeOffset;
        context.dwBlockSize = kModelUICBSize;
        context.pfnUICallback = &Callback;
        context.hStringMap = stringMap;
        context.hTemplates = templates;
        handle = GlobalAlloc(GHND, sizeof(PageState) + 2 * kModelUICBSize);
        state = static_cast<PageState*>(GlobalLock(handle));
        state->dwSignature1 = kPageStateSignature1;
        state->dwSignature2 = kPageStateSignature2;
        state->dwBlockSize = kModelUICBSize;
        state->pContext = &context;
        state->hStringMap = stringMap;
        state->hTemplates = templates;
        strings.assign(kStringBufferBytes / 2, 0);
        state->pStrings = strings.data();
        events.clear();
        answer = 0;
    }
    void TearDown() override {
        if (page) DestroyWindow(page);
        FreeDisabledSet(state);
        GlobalUnlock(handle);
        GlobalFree(handle);
        winlayer::test_end();
        for (const std::string& f : failures) ADD_FAILURE() << f;
    }
    // The page: a modeless dialog of the template module, shown, with the state in its property.
    HWND OpenPage(DWORD templateId) {
        page = CreateDialogParamW(templates, MAKEINTRESOURCEW(templateId), nullptr, &PageProc, 0);
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        SetPropW(page, u"QW_UI_PS", handle);
        ShowWindow(page, SW_SHOW);
        state->hOwner = state->hActive = page;
        return page;
    }
    static INT_PTR CALLBACK PageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
    static LONG WINAPI Callback(LONG, UICallbackRecord* r, SheetContext*) {
        events.push_back({r->lEvent, r->lControlId, r->lValue, r->lCallbackId});
        r->lResult = answer;
        return 0;
    }
    std::vector<LONG> EventsOf(LONG event) const {
        std::vector<LONG> ids;
        for (const Event& e : events)
            if (e.event == event) ids.push_back(e.controlId);
        return ids;
    }
    std::u16string Text(int id) const {
        WCHAR buf[256] = {};
        GetDlgItemTextW(page, id, buf, 256);
        return buf;
    }
    INT Get(DWORD word) { return GetSetting(state, word); }
    void Set(DWORD word, INT v) { SetSetting(state, word, v); }

    static HMODULE stringMap, templates;
    static inline std::vector<Event> events;
    static inline LONG answer = 0;
    static inline std::vector<std::string> failures;
    MCB mcb{};
    SheetContext context{};
    HGLOBAL handle = nullptr;
    PageState* state = nullptr;
    std::vector<WCHAR> strings;
    HWND page = nullptr;
};
inline HMODULE PageFixture::stringMap = nullptr;
inline HMODULE PageFixture::templates = nullptr;

}  // namespace pctest
