// The spinner and its buddy edit on a dialog of the test template module, driven by messages,
// the mouse and the keyboard on the layer's virtual clock.
#include "page_fixture.h"

#include "win/commctrl.h"

namespace {

using pctest::PageFixture;
using testsupport::U8;

// The system up-down control's part: the messages it gets, as text.
std::vector<std::string> g_upDown;
LRESULT CALLBACK UpDownProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    char line[64];
    switch (m) {
        case UDM_SETBUDDY:
            std::snprintf(line, sizeof line, "buddy %d", GetDlgCtrlID(reinterpret_cast<HWND>(wp)));
            break;
        case UDM_SETRANGE:
            std::snprintf(line, sizeof line, "range %d..%d", SHORT(HIWORD(lp)), SHORT(LOWORD(lp)));
            break;
        case UDM_SETACCEL: {
            auto* a = reinterpret_cast<const UDACCEL*>(lp);
            std::snprintf(line, sizeof line, "accel %u {%u, %u}", unsigned(wp), a->nSec, a->nInc);
            break;
        }
        case UDM_SETPOS: std::snprintf(line, sizeof line, "pos %d", SHORT(LOWORD(lp))); break;
        default: return DefWindowProcW(w, m, wp, lp);
    }
    g_upDown.push_back(line);
    return 0;
}

class SpinnerTest : public PageFixture {
protected:
    static void SetUpTestSuite() {
        PageFixture::SetUpTestSuite();
        ASSERT_TRUE(SpinnerRegisterClass(nullptr, u"panelcore"));   // exists: nothing to do
        WNDCLASSW wc{};
        wc.lpfnWndProc = &UpDownProc;
        wc.style = CS_GLOBALCLASS;
        wc.lpszClassName = u"TestUpDown";
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
    void SetUp() override {
        PageFixture::SetUp();
        g_upDown.clear();
        WriteProfileStringW(u"Intl", u"sDecimal", nullptr);
        OpenPage(9100);
        winlayer::clear_call_log();
    }
    LRESULT Spin(int id, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return SendDlgItemMessageW(page, id, m, wp, lp); }
    LONG Pos(int id) { return LONG(Spin(id, SPINM_GETPOS)); }
    POINT Half(int id, bool upper) {
        RECT rc;
        GetWindowRect(GetDlgItem(page, id), &rc);
        return POINT{(rc.left + rc.right) / 2, upper ? rc.top + 2 : rc.bottom - 3};
    }
    int Beeps() {
        int n = 0;
        for (const std::string& c : winlayer::call_log()) n += c.rfind("MessageBeep", 0) == 0;
        return n;
    }
    void Type(std::u16string_view text) {
        winlayer::type_text(text);
        winlayer::pump();
    }
    // Keys as a user presses them on the focused buddy.
    void Press(int id, UINT vk) {
        SetFocus(GetDlgItem(page, id));
        winlayer::key_press(vk);
        winlayer::pump();
    }
};

TEST_F(SpinnerTest, EmptyTextKeepsTheDefaultsAndMessagesDoNotClampUntilARangeMessage) {
    EXPECT_EQ(Spin(9111, SPINM_GETRANGE), MAKELONG(0, 100));
    EXPECT_EQ(Pos(9111), 1);
    EXPECT_EQ(Spin(9111, SPINM_GETSTEP), 1);
    EXPECT_EQ(Spin(9111, SPINM_GETDECIMALS), 0);
    EXPECT_EQ(Spin(9111, SPINM_GETUPDOWN), 0);
    EXPECT_EQ(GetPropW(GetDlgItem(page, 9110), u"EditControl"), nullptr);   // no buddy
    Spin(9111, SPINM_SETPOS, 500);
    EXPECT_EQ(Pos(9111), 500);
    Spin(9111, SPINM_SETPOSRANGE, WPARAM(-20), MAKELONG(WORD(-5), 5));   // signed 16-bit halves
    EXPECT_EQ(Spin(9111, SPINM_GETMIN), -5);
    EXPECT_EQ(Spin(9111, SPINM_GETMAX), 5);
    EXPECT_EQ(Pos(9111), -5);
    Spin(9111, SPINM_SETPOS, 500);
    EXPECT_EQ(Pos(9111), 5);
    EXPECT_EQ(Spin(9111, 1027), 0);   // unknown private numbers answer 0
    EXPECT_EQ(Spin(9111, 1500), 0);
}

TEST_F(SpinnerTest, MinEqualToMaxAttachesTheBuddyAndClampsUntilTheRangeTurnsInvalid) {
    HWND edit = GetDlgItem(page, 9120);
    EXPECT_NE(GetPropW(edit, u"EditControl"), nullptr);
    EXPECT_EQ(U8(Text(9120)), "");   // the text is not written at creation
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 1);
    Spin(9121, SPINM_SETPOS, 5, 1);
    EXPECT_EQ(Pos(9121), 0);
    EXPECT_EQ(U8(Text(9120)), "0");
    Spin(9121, SPINM_SETRANGE, 3, 3);   // min not below max: messages stop clamping
    Spin(9121, SPINM_SETPOS, 7);
    EXPECT_EQ(Pos(9121), 7);
    Spin(9121, WM_KEYDOWN, VK_UP);      // keys always clamp
    EXPECT_EQ(Pos(9121), 3);
    Spin(9121, SPINM_SETRANGE, 0, 10);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 2);
}

TEST_F(SpinnerTest, ThreeDecimalsWithANegativeValueUseTheLocaleSeparator) {
    HWND edit = GetDlgItem(page, 9130);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 6);   // four digits, separator, sign
    Spin(9131, SPINM_SETPOS, WPARAM(-1234), 1);
    EXPECT_EQ(U8(Text(9130)), "-1.234");
    WriteProfileStringW(u"Intl", u"sDecimal", u",");   // read at every use
    Spin(9131, SPINM_SETPOS, WPARAM(-5), 1);
    EXPECT_EQ(U8(Text(9130)), "-0,005");
    Spin(9131, SPINM_SETPOS, 4000, 1);
    EXPECT_EQ(U8(Text(9130)), "4,000");
    // "-" typed in the buddy turns the sign; the selection stays on its digits.
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 1, 1);
    Type(u"-");
    EXPECT_EQ(U8(Text(9130)), "-4,000");
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    Type(u"-");
    EXPECT_EQ(U8(Text(9130)), "4,000");
    // Decimals set by message: the text is rewritten when asked.
    Spin(9131, SPINM_SETDECIMALS, 1, 1);
    EXPECT_EQ(U8(Text(9130)), "400,0");
    EXPECT_EQ(Spin(9131, SPINM_GETDECIMALS), 1);
}

TEST_F(SpinnerTest, HoldingAnArrowRepeatsAt200MsThenFasterDownTo10Ms) {
    const POINT up = Half(9141, true);
    winlayer::mouse_move(up);
    winlayer::mouse_down(up);
    winlayer::pump();
    EXPECT_EQ(Pos(9141), 2);   // the press itself steps
    EXPECT_EQ(GetFocus(), GetDlgItem(page, 9140));
    LONG expected = 2;
    for (DWORD period = 200; period >= 10; period -= 10) {
        winlayer::advance(period - 1);
        ASSERT_EQ(Pos(9141), expected) << period;
        winlayer::advance(1);
        ASSERT_EQ(Pos(9141), ++expected) << period;
    }
    for (int i = 0; i < 3; ++i) {
        winlayer::advance(10);
        EXPECT_EQ(Pos(9141), ++expected);
    }
    EXPECT_EQ(U8(Text(9140)), std::to_string(expected));
    // Outside the pressed half nothing steps and the period starts again at 200 ms.
    winlayer::mouse_move(Half(9141, false));
    winlayer::advance(1000);
    EXPECT_EQ(Pos(9141), expected);
    winlayer::mouse_move(up);
    int waited = 0;
    while (Pos(9141) == expected && waited < 300) {
        winlayer::advance(1);
        ++waited;
    }
    EXPECT_LE(waited, 200);
    EXPECT_EQ(Pos(9141), ++expected);
    winlayer::advance(189);
    EXPECT_EQ(Pos(9141), expected);
    winlayer::advance(1);
    EXPECT_EQ(Pos(9141), ++expected);
    winlayer::mouse_up(up);
    winlayer::pump();
    winlayer::advance(1000);
    EXPECT_EQ(Pos(9141), expected);
    EXPECT_EQ(GetCapture(), nullptr);
    // The lower half steps down, and stops at the minimum.
    Spin(9141, SPINM_SETPOS, 1, 1);
    const POINT down = Half(9141, false);
    winlayer::mouse_down(down);
    winlayer::advance(2000);
    winlayer::mouse_up(down);
    EXPECT_EQ(Pos(9141), 0);
    EXPECT_EQ(U8(Text(9140)), "0");
}

TEST_F(SpinnerTest, FilterModeValidatesAfterKeysUnlessTheDeferWordIsSet) {
    for (int id : {9141, 9151}) Spin(id, SPINM_SETPOS, 57, 1);
    EXPECT_EQ(U8(Text(9140)), "57");
    // Deleting the whole text: defer 0 writes the clamped value back when the key is released.
    for (int id : {9140, 9150}) {
        SendDlgItemMessageW(page, id, EM_SETSEL, 0, -1);
        Press(id, VK_BACK);
    }
    EXPECT_EQ(U8(Text(9140)), "0");
    EXPECT_EQ(Pos(9141), 0);
    EXPECT_EQ(U8(Text(9150)), "");
    EXPECT_EQ(Pos(9151), 57);
    // Above the range: clamped and selected whole.
    SetDlgItemTextW(page, 9140, u"15");
    SendDlgItemMessageW(page, 9140, EM_SETSEL, 2, 2);
    Press(9140, '0');
    EXPECT_EQ(U8(Text(9140)), "100");
    DWORD start = 1, end = 0;
    SendDlgItemMessageW(page, 9140, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
    // Letters beep and are swallowed; a separator needs decimals; arrow keys step the spinner.
    Type(u"x.");
    EXPECT_EQ(U8(Text(9140)), "100");
    EXPECT_EQ(Beeps(), 2);
    Press(9140, VK_DOWN);
    EXPECT_EQ(Pos(9141), 99);
    EXPECT_EQ(U8(Text(9140)), "99");
}

TEST_F(SpinnerTest, OnlyTheSpinnerThatSubclassedABuddyAttachesToIt) {
    const UINT subclass = RegisterWindowMessageW(u"TORVIXEDITSUBCLASS");
    HWND buddy = GetDlgItem(page, 9140), plain = GetDlgItem(page, 9110);
    HANDLE own = GetPropW(buddy, u"EditControl");
    ASSERT_NE(own, nullptr);
    // Another spinner's state, and a pointer that is no state at all.
    const LPARAM foreign = GetWindowLongW(GetDlgItem(page, 9151), 0);
    int junk[32] = {};
    for (LPARAM p : {foreign, reinterpret_cast<LPARAM>(junk)}) {
        SendMessageW(buddy, subclass, SPIN_ATTACH, p);
        SendMessageW(plain, subclass, SPIN_ATTACH, p);
        EXPECT_EQ(GetPropW(buddy, u"EditControl"), own);
        EXPECT_EQ(GetPropW(plain, u"EditControl"), nullptr);
    }
    // Detached, the buddy is a plain edit: letters go in and nothing is validated.
    SendMessageW(buddy, subclass, SPIN_DETACH, 0);
    EXPECT_EQ(GetPropW(buddy, u"EditControl"), nullptr);
    SetDlgItemTextW(page, 9140, u"");
    SetFocus(buddy);
    Type(u"a1");
    SendMessageW(buddy, subclass, SPIN_REVALIDATE, 0);
    Press(9140, VK_BACK);
    EXPECT_EQ(U8(Text(9140)), "a");
    EXPECT_EQ(Beeps(), 0);
    // Its own spinner attaches again; destroying the spinner gives the edit its procedure back.
    SendMessageW(buddy, subclass, SPIN_ATTACH, GetWindowLongW(GetDlgItem(page, 9141), 0));
    EXPECT_EQ(GetPropW(buddy, u"EditControl"), own);
    const LONG plainProc = GetWindowLongW(plain, GWL_WNDPROC);
    DestroyWindow(GetDlgItem(page, 9141));
    EXPECT_EQ(GetWindowLongW(buddy, GWL_WNDPROC), plainProc);
    EXPECT_EQ(GetPropW(buddy, u"EditControl"), nullptr);
    Type(u"z");
    EXPECT_EQ(U8(Text(9140)), "az");
}

TEST_F(SpinnerTest, TheUpDownCompanionFollowsBuddyRangeStepAndPosition) {
    EXPECT_EQ(g_upDown, (std::vector<std::string>{"buddy 9170", "range 1..10", "accel 1 {0, 2}", "pos 1"}));
    EXPECT_EQ(Spin(9171, SPINM_GETUPDOWN), reinterpret_cast<LRESULT>(GetDlgItem(page, 9172)));
    g_upDown.clear();
    Spin(9171, SPINM_SETSTEP, 3);
    Spin(9171, SPINM_SETPOS, 4);
    Spin(9171, SPINM_SETRANGE, 2, 8);
    EXPECT_EQ(g_upDown, (std::vector<std::string>{"accel 1 {0, 3}", "pos 4", "range 2..8"}));
    Spin(9171, WM_KEYDOWN, VK_UP);
    EXPECT_EQ(Pos(9171), 7);
}

TEST_F(SpinnerTest, OvertypeModeReplacesDigitsAndHoldsTheRange) {
    HWND edit = GetDlgItem(page, 9160);
    auto selection = [&] {
        DWORD s = 0, e = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        return std::to_string(s) + "-" + std::to_string(e);
    };
    SetFocus(edit);
    // A text beyond the range is set as the limit, selected whole.
    SetWindowTextW(edit, u"5000");
    EXPECT_EQ(U8(Text(9160)), "999");
    EXPECT_EQ(selection(), "0-3");
    // With the whole text to replace, a digit starts the number and the rest is selected to be
    // typed over.
    Type(u"4");
    EXPECT_EQ(U8(Text(9160)), "4");
    EXPECT_EQ(selection(), "1-1");
    Type(u"2");
    EXPECT_EQ(U8(Text(9160)), "42");
    Type(u"x");
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(U8(Text(9160)), "42");
    // A leading zero in front of digits is ignored.
    SendMessageW(edit, EM_SETSEL, 0, 0);
    Type(u"0");
    EXPECT_EQ(U8(Text(9160)), "42");
    // Deleting everything leaves the minimum (the empty text may not stand when min > 0).
    SendMessageW(edit, EM_SETSEL, 0, -1);
    Press(9160, VK_DELETE);
    EXPECT_EQ(U8(Text(9160)), "");
    // A negative range with one decimal (-5.0 to -1.0): the sign is written in front.
    Spin(9181, SPINM_SETPOS, WPARAM(-23), 1);
    EXPECT_EQ(U8(Text(9180)), "-2.3");
    SetDlgItemTextW(page, 9180, u"-0.5");   // above the maximum
    EXPECT_EQ(U8(Text(9180)), "-1.0");
}

TEST_F(SpinnerTest, PaintsWithoutABuddyAndDisabled) {
    EnableWindow(GetDlgItem(page, 9111), FALSE);
    UpdateWindow(page);
    const char* keep = std::getenv("SPINNER_PNG");
    const std::string path = keep ? keep : testsupport::layer_root() + "/spinners.png";
    EXPECT_TRUE(winlayer::render_png(page, path));
}

}  // namespace
