// The model's page 4000 in the printer properties of the installed "Vantor 9410 PS", and its
// sub-dialogs 1500, 4500, 6500 and 7500 on langpack's templates, opened by their conditions from
// that page and filled from the printer's settings, rendered and compared with their stored
// pictures (WINLAYER_WRITE_PICTURES=1 writes them anew).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "inprocess.h"
#include "modeldata/uicb.h"
#include "spooler.h"
#include "win/commctrl.h"
#include "win/user_testing.h"

namespace {

using pctest::kPrinter;

std::string PicturePath(const std::string& name) {
    return std::string(TEST_SOURCE_DIR) + "/sheetui/tests/pictures/" + name + ".png";
}

// A rendering compared with its stored picture.
void ExpectPicture(const std::string& rendered, const std::string& name) {
    const std::string bytes = testsupport::read_file(rendered);
    ASSERT_NE(bytes, "<missing>") << name;
    if (std::getenv("WINLAYER_WRITE_PICTURES")) testsupport::write_file(PicturePath(name), bytes);
    EXPECT_TRUE(bytes == testsupport::read_file(PicturePath(name))) << name << " differs from its picture " << rendered;
}

// The first control id of a sub-dialog of the model's dialog list.
int FirstControl(MCB* mcb, DWORD dialog) {
    const auto* list = *static_cast<const DialogList* const*>(ModelItem(mcb, mdt::DialogList));
    for (DWORD i = 0; list && i < list->nDialogs; ++i)
        if (list->pDialogs[i].page.dwTemplateId == dialog) return int(list->pDialogs[i].page.pControls[0].dwControlId);
    return -1;
}

TEST(ModelPictures, SubDialogsOpenedByTheirConditionsMatchTheirPictures) {
    MCB* mcb = pctest::StartInProcess();
    ASSERT_NE(mcb, nullptr);
    // The string map is setupui's, as in the spooler's process.
    HMODULE setupui = testsupport::load_driver_module("setupui.DLL");
    ASSERT_NE(setupui, nullptr);
    HMODULE driver = mcb->hDriver;
    mcb->hDriver = setupui;
    ASSERT_NE(mcb->hLangPack, nullptr);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter.c_str()), &printer, &all));
    winlayer::test_begin([](const std::string& what) { ADD_FAILURE() << what; });

    // The setting change that meets each dialog's open condition.
    struct Case {
        DWORD dialog;
        DWORD word;
        INT value;   // 0: the setting's value plus one
    };
    const Case cases[] = {
        {1500, sw_run::SecurityButton, 0},
        {4500, sw_run::PostscriptOptions, 0},
        {6500, sw_doc::iPaperSize, 10},
        {7500, sw_doc::iJPEGCompression, 4},
    };
    const std::string dir = testsupport::layer_root();
    std::vector<DWORD> opened;
    winlayer::push_step([&] {
        HWND sheet = GetActiveWindow();
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        ASSERT_NE(GetDlgItem(page, 4012), nullptr);
        HGLOBAL h = static_cast<HGLOBAL>(GetPropW(sheet, u"QW_UI_PS"));
        auto* s = static_cast<PageState*>(GlobalLock(h));
        ASSERT_NE(s, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.dialog);
            const INT was = GetSetting(s, c.word);
            SetSetting(s, c.word, c.value ? c.value : was + 1);
            winlayer::push_step([&] {
                // The dialog of the case: it holds the first control of the model's table.
                HWND dialog = GetActiveWindow();
                opened.push_back(dialog != sheet && GetDlgItem(dialog, FirstControl(mcb, c.dialog)) ? c.dialog : 0);
                EXPECT_TRUE(winlayer::render_png(dialog, dir + "/" + std::to_string(c.dialog) + ".png"));
                EXPECT_TRUE(winlayer::click_control(dialog, IDCANCEL));
            });
            OpenSubDialogs(page, s);
            SetSetting(s, c.word, was);
            CommitSettings(s);
        }
        GlobalUnlock(h);
        EXPECT_TRUE(winlayer::click_control(sheet, IDCANCEL));
    });
    std::vector<BYTE> in(mcb->dwDevmodeSize), out(mcb->dwDevmodeSize);
    std::memcpy(in.data(), mcb->pDefaults, in.size());
    const SHORT r = DocumentPropertiesEngine(mcb, nullptr, printer, kPrinter.c_str(), reinterpret_cast<DEVMODEW*>(out.data()),
                             reinterpret_cast<DEVMODEW*>(in.data()), DM_PROMPT | DM_COPY, FALSE, nullptr, nullptr, 0,
                             TRUE, 0, FALSE);
    EXPECT_EQ(r, UI_CANCELLED);
    winlayer::test_end();
    ClosePrinter(printer);
    mcb->hDriver = driver;
    FreeLibrary(setupui);
    pctest::StopInProcess();

    EXPECT_EQ(opened, (std::vector<DWORD>{1500, 4500, 6500, 7500}));
    for (const Case& c : cases) {
        const std::string id = std::to_string(c.dialog);
        ExpectPicture(dir + "/" + id + ".png", "subdialog_" + id);
    }
}

// The sheet as PrinterProperties shows it through the spooler, setupui and COMPSTUI.
TEST(ModelPictures, PrinterPropertiesShowPage4000AsItsPicture) {
    pctest::InstallPrinters();
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter.c_str()), &printer, &all));
    winlayer::test_begin([](const std::string& what) { ADD_FAILURE() << what; });
    const std::string png = testsupport::layer_root() + "/4000.png";
    winlayer::push_step([&] {
        HWND sheet = GetActiveWindow();
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        EXPECT_NE(GetDlgItem(page, 4012), nullptr);
        EXPECT_TRUE(winlayer::render_png(sheet, png));
        EXPECT_TRUE(winlayer::click_control(sheet, IDCANCEL));
    });
    EXPECT_TRUE(PrinterProperties(nullptr, printer));
    EXPECT_EQ(layer::spooler::last_sheet_result(), CPSUI_CANCEL);
    winlayer::test_end();
    ClosePrinter(printer);
    ExpectPicture(png, "page_4000");
}

}  // namespace
