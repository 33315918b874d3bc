// The model's sub-dialogs and its immediate warning, reached the way a user reaches them: a
// test page whose controls are the model's own descriptions (paper size, the security box and
// button, bitmap and JPEG compression, the PostScript button, duplex, finishing style) on a sheet
// of the engine, with the model's dialog list and langpack's templates and texts, driven by
// scripted clicks, selections and typing.
#include <cstring>
#include <string>
#include <vector>

#include "installed.h"
#include "modeldata/uicb.h"
#include "sheetfixture.h"

namespace {

using pctest::CurrentPage;
using pctest::g_items;

// Every sub-dialog that opened, by template id, in order.
std::vector<DWORD> g_opened;

// The model's callback as a model without rules of its own answers it: every control event goes
// to panelcore's default handling.
INT WINAPI DefaultModel(DWORD, UICallbackRecord* record, MCB*, BYTE*) { return INT(UIDefCallbackHandler(record)); }

DWORD TemplateOf(HWND dialog) {
    const auto* d = static_cast<const PageDescription*>(GetPropW(dialog, u"QW_UI_TB"));
    return d ? d->dwTemplateId : 0;
}

class SubDialogTest : public pctest::TestSheet {
protected:
    void SetUp() override {
        TestSheet::SetUp();
        setupui = testsupport::load_driver_module("setupui.DLL");
        langpack = testsupport::load_driver_module("langpack.DLL");
        ASSERT_TRUE(setupui && langpack);
        mcb->hDriver = setupui;     // the string map of the model's texts
        mcb->pfnMiniLibDriverCallBack = &DefaultModel;
        g_opened.clear();
        // The test page carries the model's own descriptions of these controls.
        const auto* model = *static_cast<const PageList* const*>(g_items.real(mcb->pModelData, 17, nullptr));
        ASSERT_NE(model, nullptr);
        for (DWORD id : {1010u, 1021u, 1025u, 1051u, 1052u, 6013u, 6015u, 6024u})
            for (DWORD p = 0; p < model->nPages; ++p)
                for (DWORD c = 0; c < model->pPages[p].nControls; ++c)
                    if (model->pPages[p].pControls[c].dwControlId == id) controls.push_back(model->pPages[p].pControls[c]);
        ASSERT_EQ(controls.size(), 8u);
        page = pctest::Page(9900, 0, 0);
        page.nControls = DWORD(controls.size());
        page.pControls = controls.data();
        pages = {page};
        SetList(pages);
    }
    void TearDown() override {
        pctest::RemovePopupValue();
        TestSheet::TearDown();
        FreeLibrary(langpack);
        FreeLibrary(setupui);
    }
    // The model's own warning lists instead of the fixture's empty ones.
    void UseModelWarnings() {
        g_items.immediateItem = *static_cast<const WarningList* const*>(g_items.real(mcb->pModelData, 18, nullptr));
        ASSERT_NE(g_items.immediateItem, nullptr);
    }

    // One line of script on a window.
    void Script(HWND w, const std::string& line) {
        std::string error;
        EXPECT_TRUE(winlayer::run_script(w, TestSheet::pages, line, error)) << line << ": " << error;
        winlayer::pump();
    }
    // Chooses the item of a list whose value (the low word of its item data) is `value`.
    void Choose(HWND w, int id, INT value) {
        HWND list = GetDlgItem(w, id);
        WCHAR cls[16] = {};
        GetClassNameW(list, cls, 16);
        const bool combo = lstrcmpiW(cls, u"ComboBox") == 0;
        const int n = int(SendMessageW(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
            if (INT(SendMessageW(list, combo ? CB_GETITEMDATA : LB_GETITEMDATA, WPARAM(i), 0) & 0xFFFF) == value) {
                Script(w, "select " + std::to_string(id) + " #" + std::to_string(i));
                return;
            }
        ADD_FAILURE() << "control " << id << " offers no value " << value;
    }
    INT Selected(HWND w, int id) {
        HWND list = GetDlgItem(w, id);
        WCHAR cls[16] = {};
        GetClassNameW(list, cls, 16);
        const bool combo = lstrcmpiW(cls, u"ComboBox") == 0;
        const LRESULT i = SendMessageW(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
        return i < 0 ? -1 : INT(SendMessageW(list, combo ? CB_GETITEMDATA : LB_GETITEMDATA, WPARAM(i), 0) & 0xFFFF);
    }
    static INT Setting(HWND sheet, DWORD word) {
        PageState* s = LockState(sheet);
        const INT v = s ? GetSetting(s, word) : -1;
        UnlockState(sheet);
        return v;
    }
    static std::vector<BYTE> Block(HWND sheet) {
        PageState* s = LockState(sheet);
        std::vector<BYTE> b(PageStateCurrent(s), PageStateCurrent(s) + s->dwBlockSize);
        UnlockState(sheet);
        return b;
    }
    // Runs `action` expecting the sub-dialog `expected` to open once (0: none; an unexpected one
    // fails in the window layer); `inside` works in it and must close it (default: Cancel).
    void Expect(DWORD expected, std::function<void()> action, std::function<void(HWND)> inside = {}) {
        if (expected) {
            winlayer::push_step([this, expected, inside] {
                HWND dialog = GetActiveWindow();
                g_opened.push_back(TemplateOf(dialog));
                EXPECT_EQ(TemplateOf(dialog), expected);
                if (inside && TemplateOf(dialog) == expected) inside(dialog);
                else Script(dialog, "click 2");
            });
        }
        action();
        if (expected) EXPECT_EQ(winlayer::steps_left(), 0u) << "sub-dialog " << expected << " did not open";
    }

    HMODULE setupui = nullptr, langpack = nullptr;
    PageDescription page;
    std::vector<ControlDescription> controls;
    std::vector<PageDescription> pages;
};

constexpr INT kCustomSize = 10, kA4 = 1, kJpegBitmaps = 2, kCustomJpeg = 4;

TEST_F(SubDialogTest, EachConditionOpensItsDialogOncePerChange) {
    RunSheet([&](HWND sheet) {
        HWND p = CurrentPage(sheet);
        // Custom size opens the custom paper dialog, once per change of the size.
        Expect(6500, [&] { Choose(p, 1010, kCustomSize); });
        EXPECT_EQ(Setting(sheet, sw_doc::iPaperSize), kCustomSize);
        Expect(0, [&] { Choose(p, 6013, kJpegBitmaps); });       // another setting, custom size kept
        Expect(0, [&] { Choose(p, 1010, kA4); });
        Expect(6500, [&] { Choose(p, 1010, kCustomSize); });
        // The security box opens the user settings when ticked, not when cleared; its button
        // opens them whatever the box says.
        Expect(1500, [&] { Script(p, "check 1051 on"); });
        EXPECT_EQ(Setting(sheet, sw_doc::PasswordChkBox), 1);
        Expect(1500, [&] { Script(p, "click 1052"); });
        Expect(0, [&] { Script(p, "check 1051 off"); });
        EXPECT_EQ(Setting(sheet, sw_doc::PasswordChkBox), 0);
        Expect(1500, [&] { Script(p, "click 1052"); });
        Expect(1500, [&] { Script(p, "click 1052"); });
        // The custom JPEG setting opens its dialog when it becomes 4, not while it stays 4.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(p, 6015)));
        Expect(7500, [&] { Choose(p, 6015, kCustomJpeg); });
        Expect(0, [&] { Choose(p, 6015, kCustomJpeg); });
        Expect(0, [&] { Choose(p, 6015, 0); });
        Expect(7500, [&] { Choose(p, 6015, kCustomJpeg); });
        // The PostScript button opens the PostScript details.
        Expect(4500, [&] { Script(p, "click 6024"); });
        Expect(4500, [&] { Script(p, "click 6024"); });
        winlayer::click_control(sheet, IDCANCEL);
    });
    // The hidden settings dialog never opened.
    EXPECT_EQ(g_opened, (std::vector<DWORD>{6500, 6500, 1500, 1500, 1500, 1500, 7500, 7500, 4500, 4500}));
}

TEST_F(SubDialogTest, CancelRestoresTheBlockOfTheOpeningOrOfTheLastRestorePointAndOkKeeps) {
    RunSheet([&](HWND sheet) {
        HWND p = CurrentPage(sheet);
        Choose(p, 6013, kJpegBitmaps);
        // The JPEG dialog's open counter, from the model's dialog list.
        const auto* dialogs = *static_cast<const DialogList* const*>(g_items.real(mcb->pModelData, 22, nullptr));
        DWORD counter = 0;
        for (DWORD i = 0; i < dialogs->nDialogs; ++i)
            if (dialogs->pDialogs[i].page.dwTemplateId == 7500) counter = dialogs->pDialogs[i].page.dwCounterWord;
        ASSERT_NE(counter, 0u);
        const INT closed = Setting(sheet, counter);
        std::vector<BYTE> opening, restorePoint;
        // Several changes, then Cancel: the block is the one the dialog opened with.
        Expect(7500, [&] { Choose(p, 6015, kCustomJpeg); }, [&](HWND d) {
            opening = Block(sheet);
            EXPECT_EQ(Setting(sheet, counter), closed + 1);
            const INT quality = Setting(sheet, sw_doc::JPEGQuality), smoothing = Setting(sheet, sw_doc::JPEGSmoothing),
                      speed = Setting(sheet, sw_doc::JPEGSpeed);
            Script(d, "type 7502 \"5\"");
            Script(d, "type 7505 \"1\"");
            Script(d, "click 7507");
            EXPECT_NE(Setting(sheet, sw_doc::JPEGQuality), quality);
            EXPECT_NE(Setting(sheet, sw_doc::JPEGSmoothing), smoothing);
            EXPECT_NE(Setting(sheet, sw_doc::JPEGSpeed), speed);
            Script(d, "click 2");
        });
        std::vector<BYTE> after = Block(sheet);
        EXPECT_EQ(Setting(sheet, counter), closed);
        // Only the counter differs from the opening block: it was raised while the dialog was open.
        ASSERT_EQ(after.size(), opening.size());
        PageState* s = LockState(sheet);
        const size_t at = size_t(reinterpret_cast<BYTE*>(GetSettingText(s, counter)) - PageStateCurrent(s));
        UnlockState(sheet);
        std::memcpy(&opening[at], &after[at], sizeof(INT));
        EXPECT_TRUE(after == opening);
        EXPECT_EQ(Selected(p, 6015), kCustomJpeg);

        // 304 stores a restore point: Cancel returns to it, not to the opening.
        Choose(p, 6015, 0);
        INT quality = 0;
        Expect(7500, [&] { Choose(p, 6015, kCustomJpeg); }, [&](HWND d) {
            const INT before = Setting(sheet, sw_doc::JPEGQuality);
            Script(d, "type 7502 \"5\"");
            quality = Setting(sheet, sw_doc::JPEGQuality);
            EXPECT_NE(quality, before);
            SendMessageW(d, WM_COMMAND, 304, 0);
            restorePoint = Block(sheet);
            Script(d, "type 7505 \"1\"");
            Script(d, "click 7507");
            EXPECT_NE(Block(sheet), restorePoint);
            Script(d, "click 2");
        });
        after = Block(sheet);
        std::memcpy(&restorePoint[at], &after[at], sizeof(INT));
        EXPECT_TRUE(after == restorePoint);
        EXPECT_EQ(Setting(sheet, sw_doc::JPEGQuality), quality);
        EXPECT_EQ(Setting(sheet, counter), closed);

        // OK keeps what was changed inside.
        const INT handler = Setting(sheet, sw_doc::fErrHandler);
        Expect(4500, [&] { Script(p, "click 6024"); }, [&](HWND d) {
            Script(d, "click 4502");
            Script(d, "click 1");
        });
        EXPECT_EQ(Setting(sheet, sw_doc::fErrHandler), handler ? 0 : 1);
        winlayer::click_control(sheet, IDCANCEL);
    });
}

// The model's immediate warning: leaving booklet for standard with duplex on.
class ImmediateWarningTest : public SubDialogTest {
protected:
    void SetUp() override {
        SubDialogTest::SetUp();
        UseModelWarnings();
        WCHAR text[512] = {};
        LoadStringW(langpack, 7000, text, 512);
        caption = text;
        LoadStringW(langpack, 7001, text, 512);
        message = text;
        ASSERT_FALSE(caption.empty() || message.empty());
    }
    std::u16string caption, message;
};

constexpr INT kStandard = 0, kBooklet = 2, kPoster = 5;

TEST_F(ImmediateWarningTest, LeavingBookletWithDuplexAsksAndCancelReverts) {
    RunSheet([&](HWND sheet) {
        HWND p = CurrentPage(sheet);
        struct {
            int answer;
            INT style;      // the finishing style afterwards
        } cases[] = {{IDCANCEL, kBooklet}, {IDOK, kStandard}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.answer);
            Choose(p, 1025, kBooklet);
            // Booklet offers only short-edge duplex; the duplex list moved to it.
            EXPECT_EQ(Setting(sheet, sw_doc::iDuplex), 2);
            winlayer::expect_box(caption, message, MB_ICONEXCLAMATION | MB_OKCANCEL, c.answer);
            Choose(p, 1025, kStandard);
            EXPECT_EQ(winlayer::boxes_left(), 0u);
            EXPECT_EQ(Setting(sheet, sw_doc::iJFOption), c.style);
            EXPECT_EQ(Selected(p, 1025), c.style);
            EXPECT_EQ(Setting(sheet, sw_doc::iDuplex), 2);
        }
        // Booklet to poster asks nothing (an unexpected box fails in the window layer).
        Choose(p, 1025, kBooklet);
        Choose(p, 1025, kPoster);
        EXPECT_EQ(Setting(sheet, sw_doc::iJFOption), kPoster);
        // Nor does booklet to standard once the options menu has switched warnings off.
        Choose(p, 1025, kBooklet);
        EXPECT_NE(Setting(sheet, sw_doc::iDuplex), 0);
        Script(sheet, "syscommand 302");
        EXPECT_FALSE(GetMenuState(GetSystemMenu(sheet, FALSE), 302, MF_BYCOMMAND) & MF_CHECKED);
        Choose(p, 1025, kStandard);
        EXPECT_EQ(Setting(sheet, sw_doc::iJFOption), kStandard);
        winlayer::click_control(sheet, IDCANCEL);
    });
}

}  // namespace
