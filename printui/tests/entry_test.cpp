// setupui's exports against a recording stand-in panelcore: each reaches its slot with the MCB
// first, missing arguments get their answers, the printer event's own steps, and process
// detach releasing HTUI.DLL once.
#include "setupui_fixture.h"
#include "sheetui/controltypes.h"
#include "win/kernel_testing.h"

namespace {

using sutest::RecordedPanel;
// Calls setupui's exports by name and checks what they pass on, what they return and what they
// leave behind in files, printer data and module counts. The fixture loads setupui next to a
// panelcore that records slot numbers and first arguments, so a test clears the record, makes a
// call and reads the record back. Slot answers can be set as well, which is how the printer
// event's early exit is reached. The last test unloads setupui itself and so takes that step over
// from the fixture's teardown.
const std::u16string kPrinter = u"Vantor 9410 PS";

TEST_F(RecordedPanel, EachExportReachesItsSlotWithTheMCB) {
    LPWSTR name = const_cast<LPWSTR>(kPrinter.c_str());
    DEVMODEW dm{};
    // The terminator is copied too: 14 characters plus one, times 2, makes 30 of the 64 bytes in
    // dmDeviceName.
    std::memcpy(dm.dmDeviceName, kPrinter.c_str(), (kPrinter.size() + 1) * 2);
    dm.dmSpecVersion = 0x401;
    dm.dmSize = sizeof dm;
    std::vector<BYTE> out(8192);
    LONG count = LONG(out.size());
    DEVQUERYPRINT_INFO query{sizeof query, 1, nullptr, &dm, nullptr, 0, 0};
    DEVICEPROPERTYHEADER device{sizeof device, 0, nullptr, name};
    DOCUMENTPROPERTYHEADER document{sizeof document, 0, nullptr, name, nullptr, nullptr, 0, 0};
    DRIVER_UPGRADE_INFO_1W upgrade{name, nullptr};
    // The calls are wrapped in closures because the exports differ in signature; slot is the
    // number the recorder should report.
    struct Case {
        const char* name;
        int slot;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"DevQueryPrintEx", 1, [&] { Export<BOOL(WINAPI*)(PDEVQUERYPRINT_INFO)>("DevQueryPrintEx")(&query); }},
        {"DrvConvertDevMode", 3,
         [&] {
             Export<BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD)>("DrvConvertDevMode")(
                 name, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &count, CDM_DRIVER_DEFAULT);
         }},
        {"DrvDeviceCapabilities", 4, [&] { Capabilities(name); }},
        {"DrvDevicePropertySheets", 6,
         [&] {
             Export<LONG(WINAPI*)(PPROPSHEETUI_INFO, LPARAM)>("DrvDevicePropertySheets")(
                 nullptr, reinterpret_cast<LPARAM>(&device));
         }},
        {"DrvDocumentPropertySheets", 9,
         [&] {
             Export<LONG(WINAPI*)(PPROPSHEETUI_INFO, LPARAM)>("DrvDocumentPropertySheets")(
                 nullptr, reinterpret_cast<LPARAM>(&document));
         }},
        {"DrvPrinterEvent", 10,
         [&] { Export<BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM)>("DrvPrinterEvent")(name, 5, 0, 0); }},
        {"DrvUpgradePrinter", 11,
         [&] {
             Export<BOOL(WINAPI*)(DWORD, LPBYTE)>("DrvUpgradePrinter")(1, reinterpret_cast<LPBYTE>(&upgrade));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the record ties index 0 to this row's call; without it the size check would
        // also count earlier rows.
        recClear_();
        c.call();
        auto calls = Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, c.slot);
        // The recorder hands the argument back as a 32-bit DWORD, so the widened value is a usable
        // pointer only while the MCB lies below 4 GB.
        const MCB* mcb = reinterpret_cast<const MCB*>(uintptr_t(calls[0].second));
        ASSERT_NE(mcb, nullptr);
        EXPECT_EQ(mcb->dwTypeId, 105u);
        EXPECT_EQ(mcb->dwSize, 220u);
        EXPECT_EQ(std::u16string(mcb->pwszModelName), kPrinter);
    }

    // Missing arguments: no slot runs.
    recClear_();
    DEVQUERYPRINT_INFO noDevmode{sizeof noDevmode, 1, nullptr, nullptr, nullptr, 0, 0};
    EXPECT_EQ(Export<BOOL(WINAPI*)(PDEVQUERYPRINT_INFO)>("DevQueryPrintEx")(&noDevmode), FALSE);
    // Without a printer name the answer is -1 seen as a DWORD, 0xFFFFFFFF, not 0.
    EXPECT_EQ(Export<DWORD(WINAPI*)(HANDLE, LPWSTR, WORD, PVOID, PDEVMODEW)>("DrvDeviceCapabilities")(
                  nullptr, nullptr, DC_COPIES, nullptr, nullptr),
              DWORD(-1));
    // A null upgrade block counts as success, unlike a missing DEVMODE or printer name.
    EXPECT_EQ(Export<BOOL(WINAPI*)(DWORD, LPBYTE)>("DrvUpgradePrinter")(1, nullptr), TRUE);
    EXPECT_EQ(Export<LONG(WINAPI*)(PPROPSHEETUI_INFO, LPARAM)>("DrvDevicePropertySheets")(nullptr, 0), 0);
    EXPECT_EQ(Export<LONG(WINAPI*)(PPROPSHEETUI_INFO, LPARAM)>("DrvDocumentPropertySheets")(nullptr, 0), 0);
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    EXPECT_EQ(Export<LONG(WINAPI*)(PPROPSHEETUI_INFO, LPARAM)>("DrvDocumentPropertySheets")(&info, 0), 0);
    EXPECT_EQ(Export<BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM)>("DrvPrinterEvent")(nullptr, 1, 0, 0), FALSE);
    // The record was cleared once before these seven calls, so a slot run by any of them would
    // show here.
    EXPECT_TRUE(Calls().empty());
}

// The printer event removes the model's section from the bare-named watermark file in the
// Windows directory (as specified, not the user's list in the personal folder) and names the
// user-mode driver module in the printer data.
TEST_F(RecordedPanel, PrinterEventSteps) {
    auto event = Export<BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM)>("DrvPrinterEvent");
    LPWSTR name = const_cast<LPWSTR>(kPrinter.c_str());
    HANDLE printer = nullptr;
    // prepare deletes printer data through this handle, so it asks for full access instead of the
    // default.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name, &printer, &all));
    // Puts back the state before an event: the model's section and a foreign one are present, the
    // printer value is absent. Without it a later round could pass on what an earlier one left.
    auto prepare = [&] {
        WritePrivateProfileStringW(name, u"Item1", u"a,b", u"WATER611.INI");
        WritePrivateProfileStringW(u"Other", u"Key", u"v", u"WATER611.INI");
        DeletePrinterDataW(printer, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"));
    };
    auto section = [&] {
        WCHAR keys[64] = {};
        // A null key name asks for the list of keys, so a length above 0 means the section still
        // holds at least one.
        return GetPrivateProfileStringW(name, nullptr, u"", keys, 64, u"WATER611.INI") > 0;
    };
    auto userModeDriver = [&] {
        WCHAR value[64] = {};
        DWORD type = 0, needed = 0;
        if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), &type,
                            reinterpret_cast<LPBYTE>(value), sizeof value, &needed) != ERROR_SUCCESS)
            return std::u16string(u"<none>");
        EXPECT_EQ(type, DWORD(REG_SZ));
        // The size includes the terminator: 13 characters plus one, times 2, is 28 bytes.
        EXPECT_EQ(needed, DWORD(sizeof(u"spoolhost.DLL")));
        return std::u16string(value);
    };
    // The file is the bare name in the Windows directory.
    WCHAR windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::u16string full = std::u16string(windows) + u"\\WATER611.INI";
    for (INT e : {PRINTER_EVENT_ADD_CONNECTION, PRINTER_EVENT_INITIALIZE}) {
        SCOPED_TRACE(e);
        prepare();
        ASSERT_TRUE(section());
        EXPECT_TRUE(event(name, e, 0, 0));
        EXPECT_FALSE(section());
        WCHAR other[8] = {};
        // Reading through the full path shows two things at once: the bare name resolves to the
        // Windows directory, and the foreign section survived.
        GetPrivateProfileStringW(u"Other", u"Key", u"", other, 8, full.c_str());
        EXPECT_EQ(std::u16string(other), u"v");
        EXPECT_EQ(userModeDriver(), u"spoolhost.DLL");
    }
    prepare();
    // Event 5 succeeds but takes neither step, so section and missing value stay as prepared.
    EXPECT_TRUE(event(name, 5, 0, 0));
    EXPECT_TRUE(section());
    EXPECT_EQ(userModeDriver(), u"<none>");
    // A 0 from slot 10 ends the event there: the section is already gone, the data is not written.
    recResult_(10, 0);
    // No prepare is needed: event 5 left the section in place, so its absence below is the work of
    // this call.
    EXPECT_FALSE(event(name, PRINTER_EVENT_INITIALIZE, 0, 0));
    // The failed-expectation macros above do not end the test, so slot 10 gets its answer of 1
    // back even when a check fails.
    recResult_(10, 1);
    EXPECT_FALSE(section());
    EXPECT_EQ(userModeDriver(), u"<none>");
    ClosePrinter(printer);
}

TEST_F(RecordedPanel, TwoMCBsThenDetachReleaseHTUIOnce) {
    MCB* first = ModelMCB(u"Vantor 9410 PS");
    MCB* second = ModelMCB(u"Vantor 9420 PS");
    ASSERT_TRUE(first && second);
    ASSERT_NE(first, second);
    // Two different MCBs and a repeat of the first: however many use the callback, setupui should
    // hold a single reference to the module.
    for (MCB* mcb : {first, second, first}) {
        // The callback gets a fresh copy of the defaults, so a change it makes cannot reach the
        // MCB's own block.
        std::vector<BYTE> uicb(mcb->pDefaults, mcb->pDefaults + mcb->dwUICBSize);
        UICallbackRecord r{};
        r.lCallbackId = 1000;
        r.lEvent = UIEVENT_CHANGE;
        mcb->pfnMiniLibDriverCallBack(0, &r, mcb, uicb.data());
    }
    // The test's own load of the module shows the count: setupui's one and this one.
    HMODULE htui = LoadLibraryW(u"HTUI.DLL");
    ASSERT_NE(htui, nullptr);
    EXPECT_EQ(winlayer::module_references(htui), 2);
    FreeLibrary(setupui_);
    // Cleared so that TearDown does not free the same handle again.
    setupui_ = nullptr;
    // Detach takes the count from 2 to 1; the one left is the test's own load.
    EXPECT_EQ(winlayer::module_references(htui), 1);
    FreeLibrary(htui);
}

}  // namespace
