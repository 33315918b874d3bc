// The model's own page 4000 on langpack's template, filled and driven through the control types
// with the model data of the installed "Vantor 9410 PS" (the page manager's routing stands in
// for the sheet).
#include "inprocess.h"
#include "page_fixture.h"

namespace {


TEST(ModelPageTest, Page4000FillsAndFollowsThePrinterFontsBox) {
    MCB* mcb = pctest::StartInProcess();
    ASSERT_NE(mcb, nullptr);
    ASSERT_TRUE(SpinnerRegisterClass(nullptr, u"panelcore"));
    HMODULE langpack = testsupport::load_driver_module("langpack.DLL");
    HMODULE setupui = testsupport::load_driver_module("setupui.DLL");
    ASSERT_TRUE(langpack && setupui);
    const void* item = ModelItem(mcb, mdt::TabList);   // the address of the page list
    ASSERT_NE(item, nullptr);
    const auto* pages = *static_cast<const PageList* const*>(item);
    ASSERT_NE(pages, nullptr);
    const PageDescription* page4000 = nullptr;
    for (DWORD i = 0; i < pages->nPages; ++i)
        if (pages->pPages[i].dwTemplateId == 4000) page4000 = &pages->pPages[i];
    ASSERT_NE(page4000, nullptr);

    std::vector<std::string> failures;
    winlayer::test_begin([&](const std::string& f) { failures.push_back(f); });
    SheetContext context{};
    context.pMCB = mcb;
    context.dwDevmodeSize = mcb->dwDevmodeSize;
    context.dwRunTimeOffset = mcb->dwRunTimeOffset;
    context.dwBlockSize = mcb->dwUICBSize;
    HGLOBAL handle = GlobalAlloc(GHND, sizeof(PageState) + 2 * mcb->dwUICBSize);
    auto* s = static_cast<PageState*>(GlobalLock(handle));
    s->dwSignature1 = kPageStateSignature1;
    s->dwSignature2 = kPageStateSignature2;
    s->dwBlockSize = mcb->dwUICBSize;
    s->pContext = &context;
    s->hStringMap = setupui;
    s->hTemplates = langpack;
    std::vector<WCHAR> strings(kStringBufferBytes / 2);
    s->pStrings = strings.data();
    std::memcpy(PageStateCurrent(s), mcb->pDefaults, mcb->dwUICBSize);
    std::memcpy(PageStateSaved(s), mcb->pDefaults, mcb->dwUICBSize);

    std::vector<ControlDescription> controls(page4000->pControls, page4000->pControls + page4000->nControls);
    pctest::g_controls = &controls;
    pctest::g_state = s;
    HWND top = CreateWindowExW(0, u"#32770", u"sheet", WS_POPUP | WS_VISIBLE, 0, 0, 640, 520, nullptr, nullptr,
                               nullptr, nullptr);
    HWND page = CreateDialogParamW(langpack, MAKEINTRESOURCEW(4000), top, &pctest::RoutingProc, 0);
    ASSERT_NE(page, nullptr);
    // As the sheet shows its page: enabled and visible.
    EnableWindow(page, TRUE);
    ShowWindow(page, SW_SHOW);
    SetPropW(top, u"QW_UI_PS", handle);
    s->hOwner = s->hActive = page;
    for (const ControlDescription& cd : controls) CtlInit(page, &cd, s, 1);
    for (const ControlDescription& cd : controls) CtlInit(page, &cd, s, 0);

    // Every list shows the entry of its setting; the numeric edit its number.
    for (int id : {4002, 4004}) {
        const ControlDescription* cd = nullptr;
        for (const ControlDescription& c : controls)
            if (INT(c.dwControlId) == id) cd = &c;
        ASSERT_NE(cd, nullptr);
        HWND combo = GetDlgItem(page, id);
        ASSERT_GT(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0) << id;
        const LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        ASSERT_GE(sel, 0) << id;
        EXPECT_EQ(LONG(SendMessageW(combo, CB_GETITEMDATA, WPARAM(sel), 0) & 0xFFFF),
                  GetSetting(s, DWORD(cd->lSettingWord))) << id;
    }
    WCHAR text[32] = {};
    GetDlgItemTextW(page, 4006, text, 32);
    EXPECT_EQ(testsupport::U8(text), std::to_string(GetSetting(s, sw_prt::iType1Threshold)));
    EXPECT_EQ(SendDlgItemMessageW(page, 4007, SPINM_GETPOS, 0, 0), GetSetting(s, sw_prt::iType1Threshold));

    // The printer fonts box: its click writes the setting, and the controls that depend on it
    // follow their conditions on the next update.
    const INT before = GetSetting(s, sw_prt::fUsePrinterFonts);
    EXPECT_EQ(SendDlgItemMessageW(page, 4012, BM_GETCHECK, 0, 0) == BST_CHECKED, before > 0);
    const bool enabledBefore = IsWindowEnabled(GetDlgItem(page, 4009)) != 0;
    std::string error;
    EXPECT_TRUE(winlayer::run_script(page, langpack, "click 4012", error)) << error;
    EXPECT_EQ(GetSetting(s, sw_prt::fUsePrinterFonts), before > 0 ? 0 : 1);
    for (const ControlDescription& cd : controls)
        if (CtlNeedsUpdate(&cd, s)) CtlUpdate(page, &cd, s);
    EXPECT_NE(IsWindowEnabled(GetDlgItem(page, 4009)) != 0, enabledBefore);
    // Typing a number into the edit writes it.
    EXPECT_TRUE(winlayer::run_script(page, langpack, "type 4006 \"7\"", error)) << error;
    GetDlgItemTextW(page, 4006, text, 32);
    EXPECT_EQ(GetSetting(s, sw_prt::iType1Threshold), std::atoi(testsupport::U8(text).c_str()));

    for (const ControlDescription& cd : controls) CtlDestroy(page, &cd, s);
    pctest::g_controls = nullptr;
    RemovePropW(top, u"QW_UI_PS");
    DestroyWindow(top);
    winlayer::test_end();
    for (const std::string& f : failures) ADD_FAILURE() << f;
    GlobalUnlock(handle);
    GlobalFree(handle);
    FreeLibrary(setupui);
    FreeLibrary(langpack);
    SpinnerUnregisterClass(nullptr, u"panelcore");
    pctest::StopInProcess();
}

}  // namespace
