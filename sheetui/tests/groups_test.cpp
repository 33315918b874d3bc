// Inserted control groups, the warning lists, the per-printer "Popup" value and the set of
// controls disabled for lack of permission.
#include "page_fixture.h"

#include "win/registry.h"

namespace {

using pctest::PageFixture;
using testsupport::U8;

class GroupsTest : public PageFixture {};

TEST_F(GroupsTest, DisabledSetGrowsBy256BytesAndRefusesWideIds) {
    EXPECT_FALSE(IsControlIdDisabled(state, 300));
    struct Case {
        DWORD id;
        BOOL accepted;
        DWORD size;
    };
    const Case cases[] = {{5, TRUE, 256}, {300, TRUE, 256}, {2047, TRUE, 256}, {2100, TRUE, 512},
                          {0xFFFF, TRUE, 8192}, {0x10000, FALSE, 8192}, {0xFFFFFFFF, FALSE, 8192}};
    for (const Case& c : cases) {
        EXPECT_EQ(DisableControlId(state, c.id), c.accepted) << c.id;
        EXPECT_EQ(state->cbDisabledSet, c.size) << c.id;
    }
    // Growing keeps what was set; neighbours stay clear.
    for (DWORD id : {5u, 300u, 2047u, 2100u, 0xFFFFu}) EXPECT_TRUE(IsControlIdDisabled(state, id)) << id;
    for (DWORD id : {4u, 6u, 301u, 2101u, 0x10000u}) EXPECT_FALSE(IsControlIdDisabled(state, id)) << id;
    // The standard step disables a control of the set whatever its conditions say.
    OpenPage(9000);
    DisableControlId(state, 9001);
    ControlDescription cd{};
    cd.dwControlId = 9001;
    cd.lSettingWord = kNoSettingWord;
    UpdateControlState(page, &cd, state);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 9001)));
}

std::u16string StoredPopup(const std::u16string& keyName) {
    const std::u16string path = u"System\\CurrentControlSet\\control\\Print\\Printers\\" + keyName +
                                u"\\PrinterDriverData";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<no key>";
    WCHAR text[32] = {};
    DWORD type = 0, size = sizeof text;
    LONG rc = RegQueryValueExW(key, u"Popup", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return u"<no value>";
    return std::u16string(text, size / 2);
}

void StorePopup(LPCWSTR keyName, const std::u16string& bytes) {
    const std::u16string path = std::u16string(u"System\\CurrentControlSet\\control\\Print\\Printers\\") + keyName +
                                u"\\PrinterDriverData";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"Popup", 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size() * 2));
    RegCloseKey(key);
}

TEST_F(GroupsTest, PopupValueLivesUnderThePrintersKeyWithCommas) {
    EXPECT_EQ(GetPrinterDataInt(u"\\\\server\\printer", u"Popup", POPUP_DEFAULT), 7);   // absent: the default
    EXPECT_TRUE(PrintTimePromptEnabled(u"\\\\server\\printer"));
    EXPECT_FALSE(PrinterDataWritable(u"\\\\server\\printer"));   // no key yet
    ASSERT_TRUE(SetPrinterDataInt(u"\\\\server\\printer", u"Popup", 3));
    EXPECT_EQ(StoredPopup(u",,server,printer"), std::u16string(u"3\0", 2));   // text and its terminator
    EXPECT_TRUE(PrinterDataWritable(u"\\\\server\\printer"));
    EXPECT_EQ(GetPrinterDataInt(u"\\\\server\\printer", u"Popup", POPUP_DEFAULT), 3);
    const INT bits = GetPrinterDataInt(u"\\\\server\\printer", u"Popup", POPUP_DEFAULT);
    EXPECT_TRUE(bits & POPUP_TOOLTIPS);
    EXPECT_TRUE(bits & POPUP_WARNINGS);
    EXPECT_FALSE(PrintTimePromptEnabled(u"\\\\server\\printer"));
    ASSERT_TRUE(SetPrinterDataInt(u"\\\\server\\printer", u"Popup", -12));
    EXPECT_EQ(StoredPopup(u",,server,printer"), std::u16string(u"-12\0", 4));

    // Stored texts as other writers leave them: at most 16 bytes are read and parsed.
    const std::pair<std::u16string, INT> stored[] = {
        {std::u16string(u"5\0", 2), 5},
        {u"12345678", 12345678},              // fills the 16 bytes, no terminator
        {u"123456789", 77},                   // longer than 16 bytes: not read
        {std::u16string(u"6 1\0", 4), 6},     // a space ends the number
        {std::u16string(u"1x2\0", 4), 12},    // other characters are skipped
        {std::u16string(u"\0", 1), 0},
    };
    for (const auto& [text, value] : stored) {
        StorePopup(u"Parse", text);
        EXPECT_EQ(GetPrinterDataInt(u"Parse", u"Popup", 77), value) << U8(text);
    }
    // A printer name far longer than a path still has a key of its own.
    const std::u16string longName(600, u'n');
    ASSERT_TRUE(SetPrinterDataInt(longName.c_str(), u"Popup", 1));
    EXPECT_EQ(GetPrinterDataInt(longName.c_str(), u"Popup", 7), 1);
}

TEST_F(GroupsTest, PopupValueOfTheLegacyLookIsInWinIni) {
    g_bNewLook = FALSE;
    EXPECT_EQ(GetPrinterDataInt(u"Old Printer", u"Popup", 7), 7);
    EXPECT_TRUE(SetPrinterDataInt(u"Old Printer", u"Popup", 5));
    WCHAR text[16] = {};
    GetProfileStringW(u"Old Printer", u"Popup", u"", text, 16);
    EXPECT_EQ(U8(text), "5");
    EXPECT_EQ(GetPrinterDataInt(u"Old Printer", u"Popup", 7), 5);
    g_bNewLook = TRUE;
    EXPECT_EQ(StoredPopup(u"Old Printer"), u"<no key>");
}

// A window that holds the mouse and notes WM_CANCELMODE.
int g_cancelModes = 0;
LRESULT CALLBACK CaptureProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CANCELMODE) {
        ++g_cancelModes;
        ReleaseCapture();
    }
    return DefWindowProcW(w, m, wp, lp);
}

TEST_F(GroupsTest, WarningsAskTheFirstHoldingEntry) {
    const INT holds[] = {INT(sw_doc::iJFOption), 2, DEP_EQ, DEP_END};
    const INT fails[] = {INT(sw_doc::iJFOption), 3, DEP_EQ, DEP_END};
    const WarningEntry entries[] = {
        {kConditionNone, 7100, 7100, MB_ICONSTOP},     // no condition: never applies
        {fails, 7100, 7100, MB_ICONSTOP},
        {holds, 7005, 7073, MB_ICONEXCLAMATION},       // caption "Template 7005", text "Cell"
        {holds, 7100, 7100, MB_ICONSTOP},
    };
    const WarningList list{4, entries}, empty{0, nullptr};
    OpenPage(9000);
    // No entry applies: the no-warning codes of the three forms.
    context.pImmediateWarnings = context.pPageChangeWarnings = context.pOkApplyWarnings = &list;
    struct NoWarning {
        INT form, flag, code;
    };
    const NoWarning codes[] = {{WARN_IMMEDIATE, 1, 1}, {WARN_IMMEDIATE, 0, 2}, {WARN_PAGE_CHANGE, 1, 2},
                               {WARN_PAGE_CHANGE, 0, 1}, {WARN_OK_APPLY, 1, 2},  {WARN_OK_APPLY, 0, 1}};
    for (const NoWarning& c : codes) EXPECT_EQ(ShowSheetWarning(state, c.form, c.flag), c.code) << c.form << c.flag;
    context.pOkApplyWarnings = &empty;
    context.pPageChangeWarnings = nullptr;
    Set(sw_doc::iJFOption, 2);
    EXPECT_EQ(ShowSheetWarning(state, WARN_OK_APPLY, 1), 2);
    EXPECT_EQ(ShowSheetWarning(state, WARN_PAGE_CHANGE, 0), 1);

    // The immediate form adds OK and Cancel; the answer comes back as it is. A window that
    // holds the mouse gets WM_CANCELMODE first.
    WNDCLASSW wc{};
    wc.lpfnWndProc = &CaptureProc;
    wc.lpszClassName = u"WarnCapture";
    RegisterClassW(&wc);
    HWND holder = CreateWindowExW(0, u"WarnCapture", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, page, nullptr,
                                  nullptr, nullptr);
    SetCapture(holder);
    g_cancelModes = 0;
    HWND owner = nullptr;
    winlayer::expect_box(u"Template 7005", u"Cell", MB_ICONEXCLAMATION | MB_OKCANCEL, IDCANCEL,
                         [&](HWND box) { owner = GetWindow(box, GW_OWNER); });
    EXPECT_EQ(ShowSheetWarning(state, WARN_IMMEDIATE, 1), IDCANCEL);
    EXPECT_EQ(g_cancelModes, 1);
    EXPECT_EQ(owner, page);
    context.pPageChangeWarnings = &list;
    winlayer::expect_box(u"Template 7005", u"Cell", MB_ICONEXCLAMATION, IDOK);
    EXPECT_EQ(ShowSheetWarning(state, WARN_PAGE_CHANGE, 1), IDOK);
    EXPECT_EQ(winlayer::boxes_left(), 0u);
}

// A custom type that notes its Init and Destroy calls.
std::vector<std::pair<DWORD, INT>> g_inits;
std::vector<DWORD> g_destroys;
LONG WINAPI NoteInit(HWND, PCCD cd, PageState*, INT create) {
    g_inits.push_back({cd->dwControlId, create});
    return 0;
}
LONG WINAPI NoteDestroy(HWND, PCCD cd, PageState*) {
    g_destroys.push_back(cd->dwControlId);
    return 0;
}
const ControlTypeRecord g_noting = [] {
    ControlTypeRecord r{};
    r.dwTypeId = 1010;
    r.pfnInit = &NoteInit;
    r.pfnDestroy = &NoteDestroy;
    return r;
}();

class InsertedGroupsTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        g_inits.clear();
        g_destroys.clear();
        g_pfnFindCustomType = [](DWORD id, PageState*) { return id == 1010 ? &g_noting : nullptr; };
        for (int i = 0; i < 3; ++i) {
            controls[i].dwType = 1010;
            controls[i].lSettingWord = kNoSettingWord;
        }
        controls[0].dwControlId = 9101;   // group 0
        controls[1].dwControlId = 9103;
        controls[2].dwControlId = 9201;   // group 1
        own.dwType = 1010;
        own.dwControlId = 9001;
        pageDesc.dwTemplateId = 9000;
        pageDesc.nControls = 1;
        pageDesc.pControls = &own;
        const DWORD templatesOf[] = {9010, 9020, 0, 9999, 9030};
        for (int i = 0; i < 5; ++i) {
            groupDesc[i].dwTemplateId = templatesOf[i];
            groupDesc[i].dwFlags = PAGE_SUBDIALOG;
            groupDesc[i].lCallbackId = 40 + i;
        }
        groupDesc[0].nControls = 2;
        groupDesc[0].pControls = &controls[0];
        groupDesc[1].nControls = 1;
        groupDesc[1].pControls = &controls[2];
        dialogs = DialogList{0, nullptr, 5, groupDesc};
        context.pDialogList = &dialogs;
    }
    void TearDown() override {
        if (page) DestroyPageGroups(page, state);
        g_pfnFindCustomType = nullptr;
        PageFixture::TearDown();
    }
    void SelectAll(DWORD value) {
        for (DWORD i = 0; i < 5; ++i) {
            EXPECT_EQ(SetGroupOwned(page, state, i, 1), 1);
            EXPECT_EQ(SetGroupSelected(page, state, i, value), 1);
        }
        ShowSelectedGroups(page, state);
    }
    RECT DialogRect(int l, int t, int r, int b) {
        RECT rc{l, t, r, b};
        MapDialogRect(page, &rc);
        return rc;
    }
    RECT ChildRect(int id) {
        RECT rc{};
        HWND w = GetDlgItem(page, id);
        GetWindowRect(w, &rc);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    ControlDescription controls[3]{}, own{};
    PageDescription pageDesc{}, groupDesc[5]{};
    DialogList dialogs{};
};

TEST_F(InsertedGroupsTest, GroupsAreCreatedFromBothTemplateFormsWhenFirstShown) {
    OpenPage(9000);
    ASSERT_TRUE(CreatePageGroups(page, state));
    HGLOBAL list = GetPropW(page, u"QW_CI_PS");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GlobalSize(list), 5u * 44);
    EXPECT_EQ(SetGroupOwned(page, state, 5, 1), 0);   // beyond the list
    EXPECT_EQ(GetDlgItem(page, 9101), nullptr);       // nothing is created before it is shown
    DWORD n = 0;
    EXPECT_EQ(PageControls(page, state, &pageDesc, &n), &own);
    EXPECT_EQ(n, 1u);

    SelectAll(1);
    // The classic template: predefined classes, its own position added, dialog units mapped.
    ASSERT_NE(GetDlgItem(page, 9101), nullptr);
    WCHAR cls[32];
    GetClassNameW(GetDlgItem(page, 9101), cls, 32);
    EXPECT_EQ(lstrcmpiW(cls, u"button"), 0);
    RECT want = DialogRect(10, 20, 50, 34), got = ChildRect(9101);
    EXPECT_TRUE(EqualRect(&want, &got)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    EXPECT_EQ(U8(Text(9102)), "Cell");   // "#7073" is the template string
    HWND edit = GetDlgItem(page, 9103);
    EXPECT_FALSE(GetWindowLongW(edit, GWL_STYLE) & WS_BORDER);
    EXPECT_TRUE(GetWindowLongW(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_EQ(SendMessageW(edit, WM_GETFONT, 0, 0), SendMessageW(page, WM_GETFONT, 0, 0));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 9101)));
    // The extended template: 32-bit ids, its classes by name.
    ASSERT_NE(GetDlgItem(page, 9201), nullptr);
    EXPECT_NE(GetDlgItem(page, 9202), nullptr);
    want = DialogRect(4, 16, 64, 56);
    got = ChildRect(9202);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    // The group without template, the missing template and the cut-short one create nothing.
    HWND child = GetWindow(page, GW_CHILD);
    int children = 0;
    for (; child; child = GetWindow(child, GW_HWNDNEXT)) ++children;
    EXPECT_EQ(children, 1 + 4 + 2);
    // Created groups told the model and ran their controls' Init with create 1.
    EXPECT_EQ(EventsOf(UIEVENT_CREATE), (std::vector<LONG>{9010, 9020, 9030}));
    EXPECT_EQ(g_inits, (std::vector<std::pair<DWORD, INT>>{{9101, 1}, {9103, 1}, {9201, 1}}));
    // The page's control list goes on with the created, owned groups.
    const ControlDescription* all = PageControls(page, state, &pageDesc, &n);
    ASSERT_EQ(n, 4u);
    EXPECT_EQ(all[0].dwControlId, 9001u);
    EXPECT_EQ(all[1].dwControlId, 9101u);
    EXPECT_EQ(all[3].dwControlId, 9201u);
    SetGroupOwned(page, state, 1, 0);
    all = PageControls(page, state, &pageDesc, &n);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(all[2].dwControlId, 9103u);

    DestroyPageGroups(page, state);
    EXPECT_EQ(GetPropW(page, u"QW_CI_PS"), nullptr);
    EXPECT_EQ(g_destroys, (std::vector<DWORD>{9101, 9103, 9201}));
    EXPECT_EQ(EventsOf(UIEVENT_DESTROY), (std::vector<LONG>{9010, 9020, 9030}));
}

TEST_F(InsertedGroupsTest, HidingEmptiesButtonAndLabelTextsAndShowingRestoresThem) {
    OpenPage(9000);
    CreatePageGroups(page, state);
    SelectAll(1);
    EnableWindow(GetDlgItem(page, 9101), FALSE);
    SetDlgItemTextW(page, 9103, u"typed");
    g_inits.clear();
    SelectAll(0);
    for (int id : {9101, 9102, 9103, 9104, 9201}) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, id))) << id;
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
    }
    EXPECT_EQ(U8(Text(9101)), "");
    EXPECT_EQ(U8(Text(9102)), "");
    EXPECT_EQ(U8(Text(9201)), "");
    EXPECT_EQ(U8(Text(9103)), "typed");     // an edit keeps its text
    EXPECT_EQ(U8(Text(9104)), "Literal");   // so does a label without prefix processing
    EXPECT_TRUE(g_inits.empty());

    SelectAll(1);
    EXPECT_EQ(U8(Text(9101)), "Push");
    EXPECT_EQ(U8(Text(9102)), "Cell");
    EXPECT_EQ(U8(Text(9201)), "Tick");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 9101)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 9101)));   // as it was when hidden
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 9102)));
    EXPECT_EQ(g_inits, (std::vector<std::pair<DWORD, INT>>{{9101, 0}, {9103, 0}, {9201, 0}}));
    EXPECT_EQ(EventsOf(UIEVENT_CREATE).size(), 3u);   // created once

    // Repainting keeps the focus where it was.
    SetFocus(GetDlgItem(page, 9103));
    RepaintGroups(page, state, FALSE);
    EXPECT_EQ(GetFocus(), GetDlgItem(page, 9103));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 9102)));
}

TEST_F(InsertedGroupsTest, GroupsOfASheetWithoutPermissionStartDisabled) {
    state->dwFlags |= PS_NO_PERMISSION;
    OpenPage(9000);
    CreatePageGroups(page, state);
    SelectAll(1);
    for (int id : {9101, 9102, 9103, 9201}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
}

}  // namespace
