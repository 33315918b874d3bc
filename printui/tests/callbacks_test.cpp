// The model's UI callbacks as panelcore calls them (the MCB's MiniLibDriverCallBack with the
// sheet's block): the paper and output size pair, the custom size and ID and password
// sub-dialogs, the summary rows, the duplex check, and the two halftone dialogs.
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "ghostscript.h"
#include "jobstream.h"
#include "modeldata/uicb.h"
#include "setupui_fixture.h"
#include "sheetui/controltypes.h"
#include "win/htui.h"
#include "win/user_testing.h"

INT PickDefaultHTPatSize(DWORD xdpi, DWORD ydpi, BOOL smaller);

namespace {

using sutest::RecordedPanel;

// Drives the callback through the MCB's function pointer, as the panel would, on a private copy of
// the model's default settings. Tests put values into the block with Doc, Prt and Run, send a
// control event with Event, and then read the block, the record's result and the controls. The
// page is a plain window that serves as parent for the controls a test needs.
class Callbacks : public RecordedPanel {
protected:
    void SetUp() override {
        RecordedPanel::SetUp();
        winlayer::test_begin([](const std::string& m) { ADD_FAILURE() << m; });
        mcb_ = ModelMCB(u"Vantor 9410 PS");
        ASSERT_NE(mcb_, nullptr);
        // A copy, so that a test's changes never reach the MCB's own defaults.
        uicb_.assign(mcb_->pDefaults, mcb_->pDefaults + mcb_->dwUICBSize);
        page_ = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPED, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(page_, nullptr);
    }
    void TearDown() override {
        // Destroyed before test_end, while the window layer's test session is still open; this
        // also destroys the child controls.
        DestroyWindow(page_);
        winlayer::test_end();
        RecordedPanel::TearDown();
    }
    // The three accessors differ in their base: the start of the block, the private settings after
    // the DEVMODE, and the run-time area. They check no bounds, so the offset must be that of a
    // 4-byte field in the matching structure.
    INT& Doc(size_t offset) { return *reinterpret_cast<INT*>(uicb_.data() + offset); }
    INT& Prt(size_t offset) { return *reinterpret_cast<INT*>(uicb_.data() + mcb_->dwDevmodeSize + offset); }
    INT& Run(size_t offset) { return *reinterpret_cast<INT*>(uicb_.data() + mcb_->dwRunTimeOffset + offset); }
    HWND Child(const char16_t* cls, int id, DWORD style = 0) {
        return CreateWindowExW(0, cls, u"", WS_CHILD | style, 0, 0, 100, 100, page_, reinterpret_cast<HMENU>(intptr_t(id)),
                               nullptr, nullptr);
    }
    // A combo box whose items carry their index as data.
    HWND PaperList(int id) {
        // The style has no CBS_SORT, so items keep the order in which they are added. Position,
        // item data and row in pPapers are thus the same number, and the tests can pass a paper
        // index straight to CB_SETCURSEL.
        HWND w = Child(u"ComboBox", id, CBS_DROPDOWNLIST);
        for (DWORD i = 0; i < mcb_->pModelData->nPapers; ++i) {
            LRESULT at = SendMessageW(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"paper"));
            SendMessageW(w, CB_SETITEMDATA, WPARAM(at), LPARAM(i));
        }
        return w;
    }
    // Turns a Windows paper number, such as 9 for A4, into the model's row. A missing paper fails
    // the test but still returns row 0, so the caller can go on.
    INT PaperIndex(LONG dmPaper) {
        for (DWORD i = 0; i < mcb_->pModelData->nPapers; ++i)
            if (mcb_->pModelData->pPapers[i].dmPaper == dmPaper) return INT(i);
        ADD_FAILURE() << "no paper " << dmPaper;
        return 0;
    }
    // One control event; returns the callback's result and leaves the record's in result.
    INT Event(LONG id, HWND window, LONG event, LONG value, LONG* result = nullptr) {
        UICallbackRecord r{};
        r.lCallbackId = id;
        r.hWindow = window;
        r.lEvent = event;
        r.lValue = value;
        // A marker that the tests do not expect as an answer: finding 0x5A5A afterwards shows that
        // the callback left lResult alone.
        r.lResult = 0x5A5A;
        r.pBlock = uicb_.data();
        INT ret = mcb_->pfnMiniLibDriverCallBack(0, &r, mcb_, uicb_.data());
        if (result) *result = r.lResult;
        return ret;
    }
    // Reads the expected text from the same language library as the model, so the tests do not
    // depend on its wording. A missing string gives an empty text.
    std::u16string Text(UINT id) {
        WCHAR buf[512] = {};
        int n = LoadStringW(mcb_->hLangPack, id, buf, 512);
        return std::u16string(buf, n > 0 ? size_t(n) : 0);
    }

    MCB* mcb_ = nullptr;
    std::vector<BYTE> uicb_;
    HWND page_ = nullptr;
};

#define DOC(name) offsetof(DriverDevmode, doc.name)
#define RUN(name) offsetof(RunTimeSettings, name)

// Callback 2054 is the output size and 2053 the paper size. For the output, the relation flag must
// become 0 for equal sizes, 2 for a smaller and 1 for a larger output. A differing size turns
// finishing option 0 into 3 but leaves 6, and equal sizes turn 3 back into 0.
TEST_F(Callbacks, PaperAndOutputSizePair) {
    HWND paper = PaperList(1010);
    HWND output = PaperList(1012);
    const INT a4 = PaperIndex(9), a5 = PaperIndex(11), a3 = PaperIndex(8);
    struct Case {
        const char* name;
        LONG id;
        INT jfBefore;
        INT select;       // the item chosen in the record's list
        INT ftp, jfAfter, paperAfter, outputAfter;
        LONG result;
    };
    const Case cases[] = {
        {"same output", 2054, 0, a4, 0, 0, a4, a4, -1},
        {"smaller output", 2054, 0, a5, 2, 3, a4, a5, -1},
        {"smaller output keeps 6", 2054, 6, a5, 2, 6, a4, a5, -1},
        {"same again resets 3", 2054, 3, a4, 0, 0, a4, a4, -1},
        {"larger output", 2054, 0, a3, 1, 3, a4, a3, -1},
        {"paper follows into the output", 2053, 3, a3, 0, 0, a3, a3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from A4 on A4 with the flag cleared, so the rows do not depend on their
        // order.
        Doc(DOC(iPaperSize)) = a4;
        Doc(DOC(iMultiPaperInd)) = a4;
        Doc(DOC(iFTPFlag)) = 0;
        Doc(DOC(iJFOption)) = c.jfBefore;
        HWND list = c.id == 2054 ? output : paper;
        SendMessageW(list, CB_SETCURSEL, WPARAM(c.select), 0);
        LONG result = 0;
        Event(c.id, list, UIEVENT_CHANGE, 1, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Doc(DOC(iFTPFlag)), c.ftp);
        EXPECT_EQ(Doc(DOC(iJFOption)), c.jfAfter);
        EXPECT_EQ(Doc(DOC(iPaperSize)), c.paperAfter);
        EXPECT_EQ(Doc(DOC(iMultiPaperInd)), c.outputAfter);
        // Choosing a paper must also move the selection of the output combo, not just the stored
        // setting.
        if (c.id == 2053) {
            EXPECT_EQ(SendMessageW(output, CB_GETCURSEL, 0, 0), c.outputAfter);
        }
    }
}

TEST_F(Callbacks, SizeUnitsFinishingOptionAndOutputDefault) {
    // The size units combo of the job-finishing dialog: item data 0 (page size), 1 and 2.
    HWND units = Child(u"ComboBox", 2536, CBS_DROPDOWNLIST);
    for (LONG d : {0, 1, 2}) {
        LRESULT at = SendMessageW(units, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"units"));
        SendMessageW(units, CB_SETITEMDATA, WPARAM(at), LPARAM(d));
    }
    struct UnitCase {
        const char* name;
        LONG value;
        INT comboBefore, select, unitsAfter, comboAfter, ret;
        LONG result;
    };
    // With 0 stored, choosing item 1 must give 300 units and a stored choice of 1. Choosing the
    // stored item again must leave units and result untouched yet return 0, while the edit
    // notification returns 1 before anything is read.
    const UnitCase unitCases[] = {
        {"300 dpi", 1, 0, 1, 300, 1, 0, -1},
        {"600 dpi", 1, 1, 2, 600, 2, 0, -1},
        {"page size", 1, 2, 0, 0, 0, 0, -1},
        {"same choice changes nothing", 1, 2, 2, 77, 2, 0, 0x5A5A},
        {"edit notification returns at once", 768, 0, 2, 77, 0, 1, 0x5A5A},
    };
    for (const UnitCase& c : unitCases) {
        SCOPED_TRACE(c.name);
        // 77 is none of the values the callback writes here, so finding it afterwards shows that
        // the units were not touched.
        Doc(DOC(iSizeUnits)) = 77;
        Doc(DOC(iSizeUnitsCombo)) = c.comboBefore;
        SendMessageW(units, CB_SETCURSEL, WPARAM(c.select), 0);
        LONG result = 0;
        EXPECT_EQ(Event(2050, units, UIEVENT_CHANGE, c.value, &result), c.ret);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Doc(DOC(iSizeUnits)), c.unitsAfter);
        EXPECT_EQ(Doc(DOC(iSizeUnitsCombo)), c.comboAfter);
    }
    // Its other events are the paper size's: the default resets the output relation.
    Doc(DOC(iFTPFlag)) = 2;
    // Event overwrites this start value; the 0 expected below must have been written by the
    // callback over the record's marker.
    LONG result = 0x77;
    Event(2050, units, UIEVENT_DEFAULT, 0, &result);
    EXPECT_EQ(Doc(DOC(iFTPFlag)), 0);
    EXPECT_EQ(result, 0);

    // The finishing style list (an owner-drawn list box as on the page): the option is the
    // item data's low word.
    HWND styles = Child(u"ListBox", 1025, LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
    for (LONG n = 0; n < 8; ++n) {
        LRESULT at = SendMessageW(styles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"style"));
        // The high word is filled on purpose: for style 1 the item data is 0x00410001, so a
        // callback that stored the whole value instead of the low word would fail.
        SendMessageW(styles, LB_SETITEMDATA, WPARAM(at), LPARAM(MAKELONG(n, 0x40 + n)));
    }
    const INT a4 = PaperIndex(9), a5 = PaperIndex(11), a3 = PaperIndex(8);
    struct OptionCase {
        const char* name;
        INT optionBefore, output, select, optionAfter, ftpAfter, outputAfter;
        LONG result;
        bool byDefault;
    };
    // Options 3 and 6 keep an output smaller than the paper, here A5 for A4. Options 1 and 4 set
    // the output back to the paper size and clear the flag. In the last row the choice equals the
    // stored option, so the event must go to the default handler and leave the result alone.
    const OptionCase optionCases[] = {
        {"poster keeps a smaller output", 0, a5, 3, 3, 2, a5, 1, false},
        {"6 keeps it too", 0, a5, 6, 6, 2, a5, 1, false},
        {"another option resets the output", 3, a5, 1, 1, 0, a4, 1, false},
        {"a larger output too", 6, a3, 4, 4, 0, a4, 1, false},
        {"the same option is the default's", 3, a5, 3, 3, 2, a5, 0x5A5A, true},
    };
    for (const OptionCase& c : optionCases) {
        SCOPED_TRACE(c.name);
        Doc(DOC(iPaperSize)) = a4;
        Doc(DOC(iMultiPaperInd)) = c.output;
        Doc(DOC(iFTPFlag)) = 2;
        Doc(DOC(iJFOption)) = c.optionBefore;
        SendMessageW(styles, LB_SETCURSEL, WPARAM(c.select), 0);
        // Drops the calls recorded so far, so that the count below belongs to this one event.
        recClear_();
        LONG result = 0;
        Event(2056, styles, UIEVENT_CHANGE, 1, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Doc(DOC(iJFOption)), c.optionAfter);
        EXPECT_EQ(Doc(DOC(iFTPFlag)), c.ftpAfter);
        EXPECT_EQ(Doc(DOC(iMultiPaperInd)), c.outputAfter);
        EXPECT_EQ(Calls().size(), c.byDefault ? 1u : 0u);  // slot 43, DefUICallbackHandler
    }

    // The output size of the fit-to-page tab: a change (the default has written the setting)
    // compares the two sizes; its default is A4 or Letter by the printer's country.
    HWND output = PaperList(2532);
    // The event does not write the output size here, so the test stores it first and checks only
    // the flag derived from it: A5 for A4 gives 2, A3 gives 1.
    for (auto [out, ftp] : {std::pair{a4, 0}, {a5, 2}, {a3, 1}}) {
        SCOPED_TRACE(out);
        Doc(DOC(iPaperSize)) = a4;
        Doc(DOC(iMultiPaperInd)) = out;
        recClear_();
        LONG r = 0;
        Event(2057, output, UIEVENT_CHANGE, 1, &r);
        EXPECT_EQ(Doc(DOC(iFTPFlag)), ftp);
        EXPECT_EQ(r, 1);
        // Exactly one recorded call, in slot 43, shows that the default handler ran once for the
        // change.
        auto calls = Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, 43);
    }
    // The second number is a row of the model's paper table, not a Windows paper number. Both the
    // setting and the combo's selection must move to it.
    for (auto [country, index] : {std::pair{0, 8}, {1, 1}}) {
        SCOPED_TRACE(country);
        Prt(offsetof(PrtSettings, iCountry)) = country;
        LONG r = 0;
        Event(2057, output, UIEVENT_DEFAULT, 0, &r);
        EXPECT_EQ(Doc(DOC(iMultiPaperInd)), index);
        EXPECT_EQ(SendMessageW(output, CB_GETCURSEL, 0, 0), index);
        EXPECT_EQ(r, 1);
    }
}

// A dialog of langpack's whose button hands its events to the callback as panelcore's push
// buttons do; it records the OK commands it gets and closes on them.
struct PressOkDialog {
    static inline WORD button = 0;
    static inline std::function<void(HWND, LONG)> event;
    static inline std::vector<LPARAM> oks;
    static INT_PTR CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_INITDIALOG) {
            event(GetDlgItem(w, button), UIEVENT_CREATE);
            event(GetDlgItem(w, button), UIEVENT_FILL);
            // Queued rather than done at once, because the click must arrive when the modal dialog
            // is up and running.
            winlayer::push_step([w] {
                EXPECT_TRUE(winlayer::click_control(w, button));
                winlayer::pump();
                // Without this way out, a callback that sends no OK would leave the modal loop
                // running; now the test fails on the IDCANCEL result.
                if (oks.empty()) EndDialog(w, IDCANCEL);  // the click did not close it
            });
            return TRUE;
        }
        if (m != WM_COMMAND) return FALSE;
        if (LOWORD(wp) == button && HIWORD(wp) == BN_CLICKED) event(reinterpret_cast<HWND>(lp), UIEVENT_CHANGE);
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            // Keeps lParam, the window of the control that sent the command; 0 means that no
            // control is named.
            if (LOWORD(wp) == IDOK) oks.push_back(lp);
            EndDialog(w, LOWORD(wp));
        }
        return TRUE;
    }
};

// The OK buttons of the custom size and ID and password dialogs: a click sends the dialog its
// OK command (these templates have no IDOK control, so the command names none); creating and
// filling the button send nothing.
TEST_F(Callbacks, PressOkButtonsCloseTheirDialog) {
    // The custom size dialog's spinners are panelcore's class; a plain window stands in.
    WNDCLASSW spinner{};
    // The dialog templates live in the language library, and a global class can be found from a
    // module other than the one that registered it. Without the class the dialog could not be
    // created.
    spinner.style = CS_GLOBALCLASS;
    spinner.lpfnWndProc = &DefWindowProcW;
    spinner.lpszClassName = u"PANELCORE_SPINNER";
    ASSERT_TRUE(RegisterClassW(&spinner));
    for (auto [templateId, button, callbackId] : {std::tuple{6500, 6514, 2063}, {1500, 1505, 4005}}) {
        SCOPED_TRACE(templateId);
        PressOkDialog::button = WORD(button);
        PressOkDialog::oks.clear();
        // A plain copy, because before C++20 a lambda cannot capture a structured binding.
        const LONG id = callbackId;
        PressOkDialog::event = [this, id](HWND w, LONG e) { Event(id, w, e, 0); };
        EXPECT_EQ(DialogBoxParamW(mcb_->hLangPack, MAKEINTRESOURCEW(templateId), page_, &PressOkDialog::Proc, 0),
                  IDOK);
        // Exactly one entry: a second one would mean that creating or filling the button had sent
        // an OK as well.
        EXPECT_EQ(PressOkDialog::oks, std::vector<LPARAM>{0});
        EXPECT_EQ(winlayer::steps_left(), 0u);
    }
    // The static function holds this fixture's pointer, so it is emptied before the fixture goes
    // away.
    PressOkDialog::event = nullptr;
    UnregisterClassW(u"PANELCORE_SPINNER", nullptr);
}

TEST_F(Callbacks, CustomSizeSwapAndIdPassword) {
    HWND width = Child(u"Edit", 7502), length = Child(u"Edit", 7505);
    ASSERT_TRUE(width && length);
    // Width 300 over length 200: Cancel keeps the dialog and the counter, OK swaps.
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        SetWindowTextW(width, u"300");
        SetWindowTextW(length, u"200");
        // The edit texts and the stored sizes are set alike, because the swap has to change both.
        Doc(DOC(iPaperWidth)) = 300;
        Doc(DOC(iPaperHeight)) = 200;
        Run(RUN(CustomPaperOK)) = 4;
        EXPECT_EQ(Event(2064, page_, UIEVENT_CREATE, 0), 1);
        // The expected box and its answer are registered before the event, since the box opens
        // while the callback is still running.
        winlayer::expect_box(Text(7000), Text(7241), ~0u, answer);
        LONG result = 0;
        EXPECT_EQ(Event(2064, page_, 7, 1, &result), 1);
        EXPECT_EQ(winlayer::boxes_left(), 0u);
        WCHAR w[16], l[16];
        GetWindowTextW(width, w, 16);
        GetWindowTextW(length, l, 16);
        if (answer == IDOK) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(Doc(DOC(iPaperWidth)), 200);
            EXPECT_EQ(Doc(DOC(iPaperHeight)), 300);
            EXPECT_EQ(std::u16string(w), u"200");
            EXPECT_EQ(std::u16string(l), u"300");
            // The counter goes up by one, from 4 to 5, only when the size is accepted; after
            // Cancel it must still be 4.
            EXPECT_EQ(Run(RUN(CustomPaperOK)), 5);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(Doc(DOC(iPaperWidth)), 300);
            EXPECT_EQ(std::u16string(w), u"300");
            EXPECT_EQ(Run(RUN(CustomPaperOK)), 4);
        }
        EXPECT_EQ(Event(2064, page_, UIEVENT_DESTROY, 0), 1);
        // The window property must be gone after the destroy event, so that the second pass starts
        // with a fresh page.
        EXPECT_EQ(GetPropW(page_, u"VAL"), nullptr);
    }

    // The ID and password dialog cancelled after opening switches the check box off; confirmed
    // without a password it asks and stays.
    HWND id = Child(u"Edit", 1502), password = Child(u"Edit", 1504);
    ASSERT_TRUE(id && password);
    Doc(DOC(PasswordChkBox)) = 1;
    Run(RUN(PassOk)) = 2;
    EXPECT_EQ(Event(4006, page_, UIEVENT_CREATE, 0), 1);
    // Destroyed without a confirmation in between, which is what counts as a cancelled dialog.
    EXPECT_EQ(Event(4006, page_, UIEVENT_DESTROY, 0), 1);
    EXPECT_EQ(Doc(DOC(PasswordChkBox)), 0);
    Doc(DOC(PasswordChkBox)) = 1;
    EXPECT_EQ(Event(4006, page_, UIEVENT_CREATE, 0), 1);
    winlayer::expect_box(Text(7232), Text(7233), ~0u, IDOK);
    LONG result = 0;
    // The password edit is still empty, so the callback asks and answers 0, and PassOk stays at 2.
    EXPECT_EQ(Event(4006, page_, 7, 1, &result), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Doc(DOC(PasswordOK)), 1);
    EXPECT_EQ(Run(RUN(PassOk)), 2);
    // Only the password is filled in. The ID edit stays empty and the confirmation is still
    // accepted, raising PassOk from 2 to 3.
    SetWindowTextW(password, u"secret");
    EXPECT_EQ(Event(4006, page_, 7, 1, &result), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Run(RUN(PassOk)), 3);
    EXPECT_EQ(Event(4006, page_, UIEVENT_DESTROY, 0), 1);
    EXPECT_EQ(Doc(DOC(PasswordChkBox)), 1);  // confirmed: kept
}

TEST_F(Callbacks, SummaryRowsAndTheDuplexCheck) {
    HWND summary = Child(u"ListBox", 1100);
    // Puts twelve placeholder rows into the list before the fill event, so a row that the callback
    // does not write would still read "row".
    auto fill = [&] {
        SendMessageW(summary, LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < 12; ++i) SendMessageW(summary, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"row"));
        Event(2055, summary, UIEVENT_FILL, 0);
    };
    // Returns a row's text with its item data, so that one comparison covers both.
    auto row = [&](int i) {
        WCHAR text[300] = {};
        SendMessageW(summary, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        return std::make_pair(std::u16string(text), LONG(SendMessageW(summary, LB_GETITEMDATA, WPARAM(i), 0)));
    };
    Doc(DOC(iJFOption)) = 0;
    fill();
    EXPECT_EQ(row(7), std::make_pair(u"  " + Text(7289), LONG(62)));  // no watermark
    EXPECT_EQ(row(9), std::make_pair(u"  " + Text(7291), LONG(66)));  // no overlay
    // An overlay chosen in the list: its name and ".eps".
    HWND overlays = Child(u"ListBox", 8002);
    // The list shows name and size separated by a tab; the summary must take only the part before
    // the tab and append ".eps", giving "Form1.eps".
    SendMessageW(overlays, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Form1\t12 KB"));
    SendMessageW(overlays, LB_SETCURSEL, 0, 0);
    Doc(DOC(iJFOption)) = 3;
    fill();
    EXPECT_EQ(row(11), std::make_pair(std::u16string(u"  Form1.eps"), LONG(68)));
    EXPECT_EQ(Doc(DOC(MacroDummyCheckBox)), 1);
    LONG result = 0;
    Event(2055, summary, UIEVENT_QUERYFILL, 0, &result);
    EXPECT_EQ(result, 1);

    // No automatic duplex unit: job-finishing option 2 becomes 0 and simplex.
    struct Case {
        INT adu, option, optionAfter, duplexAfter;
    };
    // The second row shows that option 2 survives when the unit is present, the third that option
    // 1 and its duplex setting stay even without a unit.
    for (const Case& c : {Case{0, 2, 0, 0}, Case{1, 2, 2, 1}, Case{0, 1, 1, 1}}) {
        // Puts both inputs into the trace as one number: 12 stands for unit 1 with option 2.
        SCOPED_TRACE(c.adu * 10 + c.option);
        Prt(offsetof(PrtSettings, iADU)) = c.adu;
        Doc(DOC(iJFOption)) = c.option;
        Doc(DOC(iDuplex)) = 1;
        Event(900, page_, UIEVENT_APPLY, 0);
        EXPECT_EQ(Doc(DOC(iJFOption)), c.optionAfter);
        EXPECT_EQ(Doc(DOC(iDuplex)), c.duplexAfter);
    }
}

TEST_F(Callbacks, HalftoneDialogsEditTheSettings) {
    // The lower resolution decides: 150 by 300 counts as 150 and gives 3. 1200 by 600 counts as
    // 600, gives 7, and the smaller size takes off 2, leaving 5.
    EXPECT_EQ(PickDefaultHTPatSize(600, 600, FALSE), 7);
    EXPECT_EQ(PickDefaultHTPatSize(150, 300, FALSE), 3);
    EXPECT_EQ(PickDefaultHTPatSize(1200, 600, TRUE), 5);
    EXPECT_EQ(PickDefaultHTPatSize(2400, 2400, FALSE), 15);

    auto* ca = reinterpret_cast<COLORADJUSTMENT*>(uicb_.data() + DOC(coloradj));
    const SHORT contrast = ca->caContrast;
    winlayer::HalftoneDialogCall seen;
    // The first argument is the simulated answer, false for Cancel. The dialog's edit to 40 must
    // then not show up in the settings.
    winlayer::expect_halftone_dialog(false, [](COLORADJUSTMENT* a, DEVHTINFO*) { a->caContrast = 40; }, &seen);
    LONG result = 0;
    Event(1000, page_, UIEVENT_CHANGE, 0, &result);
    EXPECT_EQ(ca->caContrast, contrast);  // Cancel leaves it
    EXPECT_EQ(seen.title, u"Vantor 9410 PS");
    winlayer::expect_halftone_dialog(true, [](COLORADJUSTMENT* a, DEVHTINFO*) { a->caContrast = 40; });
    Event(1000, page_, UIEVENT_CHANGE, 0, &result);
    EXPECT_EQ(ca->caContrast, 40);
    EXPECT_EQ(result, 1);

    // The device dialog: the resolution of the settings and a default pattern size for it.
    Doc(DOC(iResolution)) = 2;  // 600 dpi
    // Found by its offset, independently of ModelGetDevHTInfo, so the test also checks where the
    // callback puts the result.
    auto* info = reinterpret_cast<DEVHTINFO*>(uicb_.data() + mcb_->dwDevmodeSize + offsetof(PrtSettings, DevHTInfo));
    winlayer::expect_halftone_dialog(true, [](COLORADJUSTMENT*, DEVHTINFO* i) { i->HTPatternSize = 11; }, &seen);
    Event(1001, page_, UIEVENT_CHANGE, 0, &result);
    EXPECT_EQ(seen.device.DeviceXDPI, 600u);
    EXPECT_EQ(seen.device.DeviceYDPI, 600u);
    // The defaults must offer 7 for 600 dpi, while the 11 set in the dialog lands in the settings.
    // The two values differ so that a mix-up would show.
    EXPECT_EQ(seen.defaults.HTPatternSize, 7u);
    EXPECT_EQ(info->HTPatternSize, 11u);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(winlayer::halftone_dialogs_left(), 0u);
}

// The header download job of request 17: one page, the header page, on the printer's port.
TEST_F(Callbacks, HeaderDownloadPrintsOneHeaderPage) {
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Vantor 9410 PS"), &h, nullptr));
    DWORD needed = 0;
    // This first call only asks for the buffer size, so its failure is expected.
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
    ClosePrinter(h);
    const std::u16string port = reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pPortName;
    // The port of this printer is a file path. Removing any old output means that a file found
    // later was written by this test.
    DeleteFileW(port.c_str());
    LONG result = 0;
    // The callback returns 1 for other events too, so the absence of the port file is what shows
    // that nothing was printed.
    EXPECT_EQ(Event(17, page_, UIEVENT_FILL, 0, &result), 1);  // only a click prints
    EXPECT_EQ(GetFileAttributesW(port.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Event(17, page_, UIEVENT_CHANGE, 0, &result), 1);
    EXPECT_EQ(result, 1);
    HANDLE file = CreateFileW(port.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr);
    CloseHandle(file);
    jobstream::Job job;
    std::string error;
    ASSERT_TRUE(jobstream::Parse(bytes, job, error)) << error;
    bool named = false;
    // "Header" is the document name that the download passes to StartDoc, which must come through
    // as the job name.
    for (const std::string& l : job.pjl) named |= l == "@PJL SET JOBNAME=\"Header\"";
    EXPECT_TRUE(named);
    gstest::GsOptions text;
    text.device = "txtwrite";
    // Ghostscript's txtwrite device extracts the page's text, and "-" sends it to standard output,
    // where the message is looked for.
    text.outputFile = "-";
    gstest::GsResult r = gstest::RunProgram(testsupport::layer_root(), "header.ps", job.postscript, text);
    ASSERT_TRUE(r.ok()) << r.describe();
    EXPECT_NE(r.out.find("Windows PostScript Header downloaded."), std::string::npos) << r.out;
    gstest::GsOptions pages;
    pages.device = "bbox";
    r = gstest::RunProgram(testsupport::layer_root(), "header.ps", job.postscript, pages);
    ASSERT_TRUE(r.ok()) << r.describe();
    // The bbox device reports each page on the error stream, so one match means one page. Its
    // "%%HiResBoundingBox" lines do not contain the searched text and are not counted.
    EXPECT_EQ(testsupport::Count(r.err, "%%BoundingBox"), 1u) << r.err;
}

}  // namespace
