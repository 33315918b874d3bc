// Building the MCB on both sides from stand-in modules, and finding the model of a device.
#include <atomic>
#include <cstring>
#include <optional>
#include <thread>
#include <gtest/gtest.h>
#include "modeldata/mcb.h"
#include "pscore/functable.h"
#include "module_folder.h"
#include "spooler.h"
#include "test_support.h"

using testsupport::W;

namespace {

// A folder holding the host library and the modules of one case.
class ModelMcb : public ::testing::Test {
protected:
    // Tests with several cases also call this after each case, and the framework runs it once more
    // at the end, so host_ is cleared to keep it from being freed twice. The library ends before
    // its host is unloaded. The spooler hook is removed because it may hold a reference to a local
    // variable of the test.
    void TearDown() override {
        ModelLibraryTerm();
        if (host_) FreeLibrary(host_);
        host_ = nullptr;
        layer::spooler::test_set_printer_call_hook(nullptr);
    }

    // files: stand-in file names, "from=to" to copy under another name.
    void Start(ModelSide side, std::initializer_list<std::string> files, const ModelHostHooks* hooks = nullptr) {
        // Replacing the folder destroys the one before it, so a test must call TearDown between
        // two Starts to let go of the modules loaded from it.
        folder_.emplace("modeldata-mcb");
        Add("modelhost.DLL");
        for (const std::string& f : files) Add(f);
        host_ = folder_->Load("modelhost.DLL");
        // A failed ASSERT here leaves only Start; the test body carries on and meets the failure
        // at its own checks.
        ASSERT_NE(host_, nullptr);
        ASSERT_TRUE(ModelLibraryInit(side, host_, hooks));
    }
    // Copies a stand-in module: "name" or "source=target".
    void Add(const std::string& entry) {
        auto eq = entry.find('=');
        // With no '=' the position is npos, substr returns the entire entry, and the file keeps
        // its name. "panelcore_bare.DLL=panelcore.DLL" puts the bare module where the core is
        // expected.
        std::string from = entry.substr(0, eq), to = eq == std::string::npos ? from : entry.substr(eq + 1);
        ASSERT_TRUE(folder_->Add(STANDIN_DIR "/" + from, to));
    }
    static LONG Calls(HMODULE m) {
        auto f = reinterpret_cast<LONG(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(m, "StandInCalls")));
        return f ? f() : -1;
    }

    std::optional<testsupport::ModuleFolder> folder_;  // a fresh one for each Start
    HMODULE host_ = nullptr;
};

const BYTE* Defaults(const MCB* m) { return m->pDefaults; }
// off is in bytes. memcpy reads the value without asking anything of its alignment.
DWORD Word(const BYTE* p, DWORD off) {
    DWORD v;
    std::memcpy(&v, p + off, 4);
    return v;
}

TEST_F(ModelMcb, InterfaceSideWithAndWithoutWatermark) {
    struct Case {
        bool watermark;
        DWORD devmode, runTime, uicb;
    };
    // The watermark block is seven INTs, 28 bytes, and sits at the end of the DEVMODE part, so all
    // three sizes move by 28: 4408 to 4436, 5696 to 5724 and 6828 to 6856.
    for (const Case& c : {Case{true, 4436, 5724, 6856}, Case{false, 4408, 5696, 6828}}) {
        SCOPED_TRACE(c.watermark);
        if (c.watermark) Start(MODEL_SIDE_UI, {"panelcore.DLL", "langpack.DLL", "stampcore.DLL"});
        else Start(MODEL_SIDE_UI, {"panelcore.DLL", "langpack.DLL"});
        MCB* m = GetModelDataControlBlock(u"Vantor 9410 PS", nullptr, nullptr);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->dwTypeId, 105u);
        EXPECT_EQ(m->dwSize, 220u);
        EXPECT_EQ(m->dwOSCode, 0x500u);
        EXPECT_EQ(m->nAddOns, 1u);
        EXPECT_EQ(m->iModelIndex, 0);
        EXPECT_EQ(m->iPDLKind, 4u);
        EXPECT_EQ(m->dwDevmodeSize, c.devmode);
        EXPECT_EQ(m->dwRunTimeOffset, c.runTime);
        EXPECT_EQ(m->dwUICBSize, c.uicb);
        EXPECT_EQ(m->pModelData, &ModelData0);
        EXPECT_EQ(std::u16string(m->wszModuleName), u"renderhost.DLL");
        // One allocation holds the 220-byte MCB, one 40-byte add-on record and the defaults, in
        // that order. With the watermark that is 220 + 40 + 6856 = 7116 bytes, and GlobalSize must
        // agree exactly.
        EXPECT_EQ(m->pDefaults, reinterpret_cast<BYTE*>(m) + 220 + 40);
        EXPECT_EQ(GlobalSize(m), 220 + 40 + c.uicb);
        EXPECT_NE(m->hUICore, nullptr);
        EXPECT_NE(m->pUIFuncTable, nullptr);
        EXPECT_NE(m->hLangPack, nullptr);
        EXPECT_EQ(m->hFontPack, nullptr);  // absent
        // The graphics core's members stay null on the interface side.
        EXPECT_EQ(m->hPSCore, nullptr);
        EXPECT_EQ(m->pCoreFuncTable, nullptr);
        EXPECT_EQ(m->hDriver, host_);
        EXPECT_EQ(m->dwStartDocSwitch, 1u);
        EXPECT_NE(m->pfnRegisterPrinterDataFile, nullptr);
        EXPECT_NE(m->pfnRegisterPrinterIniFile, nullptr);
        EXPECT_EQ(m->pfnModelWriteCallBack, nullptr);
        EXPECT_EQ(m->pfnModelGetOffsetUICB(sid::iOrientation), 0x822Cu);
        EXPECT_EQ(m->pfnGetModelDataTable(m->pModelData, mdt::PaperCount, nullptr),
                  GetModelDataTable(&ModelData0, mdt::PaperCount, nullptr));

        // The add-on record is there with or without its module; only the handle, the table and
        // the offsets tell whether the module was found.
        const AddOnRecord& r = MCBAddOns(m)[0];
        EXPECT_EQ(r.dwTypeId, 104u);
        EXPECT_EQ(r.dwSize, 40u);
        EXPECT_EQ(r.lAboutId, 716);
        EXPECT_EQ(r.pDependency, DepWatermark);
        EXPECT_EQ(r.hModule != nullptr, c.watermark);
        EXPECT_EQ(r.pFuncTable != nullptr, c.watermark);
        // The document block starts at 4408, where the DEVMODE ends without the watermark. The
        // other two offsets equal the run-time offset and the total size, the ends of their areas,
        // since the watermark adds nothing to those.
        EXPECT_EQ(r.dwDocBlockOffset, c.watermark ? 4408u : 0u);
        EXPECT_EQ(r.dwPrtBlockOffset, c.watermark ? 5724u : 0u);
        EXPECT_EQ(r.dwRunBlockOffset, c.watermark ? 6856u : 0u);

        // The defaults area carries its own bounds and the defaults of every block.
        const BYTE* d = Defaults(m);
        const DEVMODEW* dm = reinterpret_cast<const DEVMODEW*>(d);
        EXPECT_EQ(dm->dmDriverExtra, c.devmode - 220);
        EXPECT_EQ(dm->dmDriverVersion, 0x0C0A);
        EXPECT_EQ(std::u16string(dm->dmDeviceName), u"Vantor 9410 PS");
        EXPECT_EQ(Word(d, 532), c.devmode);
        EXPECT_EQ(Word(d, 536), c.uicb);
        // Stays 6828 in both cases: the total size without the add-on's 28 bytes.
        EXPECT_EQ(Word(d, 540), 6828u);
        EXPECT_EQ(Word(d, 548), c.devmode);
        EXPECT_EQ(Word(d, 552), c.runTime);
        // Offsets past the DEVMODE part are taken from the case's own sizes, because the watermark
        // block shifts everything behind it.
        EXPECT_EQ(Word(d, c.devmode + 1284), 1u);                 // iADU
        EXPECT_EQ(Word(d, c.runTime + 0), 4u);                    // iPrinterClass
        EXPECT_EQ(Word(d, c.runTime + 4), 0x500u);                // iWinVersion
        // Without the module there is no watermark block in the settings, and the lookup must
        // return null instead of a pointer into the next area.
        INT* wm = GetWatermarkDS(m->pDefaults, m);
        EXPECT_EQ(wm != nullptr, c.watermark);
        if (wm) {
            EXPECT_EQ(wm, reinterpret_cast<INT*>(m->pDefaults + 4408));
            const INT expected[7] = {0, 0, 1, 0, 0, 1, 0};  // unit: millimetres
            EXPECT_EQ(std::memcmp(wm, expected, sizeof expected), 0);
        }
        // Ends the library here so that the next case builds its MCB from its own set of modules
        // rather than getting this one.
        TearDown();
    }
}

// Hooks of a host that only mark their place.
INT WINAPI MarkUICallBack(DWORD, UICallbackRecord*, MCB*, BYTE*) { return 0; }
VOID WINAPI MarkWrite(MCB*, PDEVHeader*, BYTE*, INT, INT, DWORD) {}
INT WINAPI MarkGeneric(MCB*, PDEVHeader*, DWORD, INT, BYTE*, void*) { return 0; }
INT WINAPI MarkBitmap(MCB*, SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                      RECTL*, POINTL*, ULONG) {
    return 0;
}

TEST_F(ModelMcb, GraphicsSide) {
    struct Case {
        bool finishcore;
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.finishcore);
        ModelHostHooks hooks{};
        // An interface-side hook, handed over on purpose: the graphics side must drop it, as
        // checked further down.
        hooks.pfnMiniLibDriverCallBack = &MarkUICallBack;
        hooks.pfnModelWriteCallBack = &MarkWrite;
        hooks.pfnModelGenericCallBack = &MarkGeneric;
        hooks.pfnModelOutputBitmap = &MarkBitmap;
        // The font pack comes and goes together with finishcore, so one flag answers for both
        // modules in the checks below.
        if (c.finishcore) Start(MODEL_SIDE_GRAPHICS, {"pagewriter.DLL", "langpack.DLL", "fontpack.DLL",
                                                      "stampkernel.DLL", "finishcore.DLL"}, &hooks);
        else Start(MODEL_SIDE_GRAPHICS, {"pagewriter.DLL", "langpack.DLL", "stampkernel.DLL"}, &hooks);
        MCB* m = GetModelDataControlBlock(u"Vantor 9435 PS", nullptr, nullptr);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->iModelIndex, 3);
        EXPECT_EQ(m->dwDevmodeSize, 4436u);
        EXPECT_NE(m->hPSCore, nullptr);
        EXPECT_EQ(m->hExtraModule, nullptr);
        ASSERT_NE(m->pCoreFuncTable, nullptr);
        // The core's GetFuncTable got a handle of its own file.
        auto handle = reinterpret_cast<HMODULE(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(m->hPSCore, "StandInHandle")));
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle(), m->hPSCore);
        // The MCB keeps its own copy of this slot from the core's table, so the two must match and
        // not be null.
        EXPECT_EQ(m->pCoreSlot61, m->pCoreFuncTable->pSlot61);
        EXPECT_NE(m->pCoreSlot61, nullptr);
        EXPECT_EQ(m->hUICore, nullptr);
        EXPECT_EQ(m->pUIFuncTable, nullptr);
        EXPECT_EQ(m->dwStartDocSwitch, 0u);
        EXPECT_EQ(m->pfnRegisterPrinterDataFile, nullptr);
        EXPECT_EQ(m->pfnRegisterPrinterIniFile, nullptr);
        EXPECT_NE(m->pfnSavePrinterDataToRegistry, nullptr);
        // The host's hooks of this side, and none of the other side's.
        EXPECT_EQ(m->pfnModelWriteCallBack, &MarkWrite);
        EXPECT_EQ(m->pfnModelGenericCallBack, &MarkGeneric);
        EXPECT_EQ(m->pfnModelOutputBitmap, &MarkBitmap);
        EXPECT_EQ(m->pfnMiniLibDriverCallBack, nullptr);
        EXPECT_EQ(m->hJFCore != nullptr, c.finishcore);
        EXPECT_EQ(m->pJFFuncTable != nullptr, c.finishcore);
        EXPECT_EQ(m->pJFData != nullptr, c.finishcore);
        EXPECT_EQ(m->hFontPack != nullptr, c.finishcore);
        // The graphics side's country is 0 whatever the locale.
        EXPECT_EQ(Word(m->pDefaults, 4436 + 1276), 0u);
        TearDown();
    }
}

// The host's detach: every module the MCBs loaded is freed, the core's own load through the
// host's hook, and nothing is found until the library is started again.
TEST_F(ModelMcb, EndingTheLibraryFreesEveryModule) {
    // The hooks are plain function pointers, so their lambdas can't capture anything and the
    // counters have to be static. They are set to zero because statics keep their values if the
    // test is repeated in one process.
    static int loads, frees;
    loads = frees = 0;
    ModelHostHooks hooks{};
    hooks.pfnLoadCoreModule = [](LPCWSTR file) {
        ++loads;
        return LibLoadImage(file);
    };
    hooks.pfnFreeCoreModule = [](HMODULE m) {
        ++frees;
        FreeLibrary(m);
    };
    Start(MODEL_SIDE_GRAPHICS, {"pagewriter.DLL", "langpack.DLL", "fontpack.DLL", "stampkernel.DLL"}, &hooks);
    // Two models make two MCBs, and each loads the core for itself, hence the two loads expected
    // next.
    for (const char16_t* name : {u"Vantor 9410 PS", u"Vantor 9435 PS"})
        ASSERT_NE(GetModelDataControlBlock(name, nullptr, nullptr), nullptr);
    EXPECT_EQ(loads, 2);
    // GetModuleHandleW finds a module only while it is loaded and adds no reference, so the check
    // doesn't keep anything alive.
    for (const char16_t* file : {u"pagewriter.DLL", u"langpack.DLL", u"fontpack.DLL", u"stampkernel.DLL"})
        EXPECT_NE(GetModuleHandleW(file), nullptr) << testsupport::U8(file);
    ModelLibraryTerm();
    EXPECT_EQ(frees, 2);
    // Modules are counted by reference. Had either MCB left one load unfreed, the name would still
    // be found here.
    for (const char16_t* file : {u"pagewriter.DLL", u"langpack.DLL", u"fontpack.DLL", u"stampkernel.DLL"})
        EXPECT_EQ(GetModuleHandleW(file), nullptr) << testsupport::U8(file);
    // Clears the thread's error first, so the code read after the call can't be left over from an
    // earlier one.
    SetLastError(0);
    EXPECT_EQ(GetModelDataControlBlock(u"Vantor 9410 PS", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FUNCTION));
    // Starting again with the same host and hooks must build a new MCB, which shows as a third
    // core load.
    ASSERT_TRUE(ModelLibraryInit(MODEL_SIDE_GRAPHICS, host_, &hooks));
    EXPECT_NE(GetModelDataControlBlock(u"Vantor 9410 PS", nullptr, nullptr), nullptr);
    EXPECT_EQ(loads, 3);
}

// A core that is absent and a core lacking the needed export must each give no MCB and their own
// error code. Once the real core is in place, the same call must succeed.
TEST_F(ModelMcb, MissingCoreModuleBuildsNoMCBUntilItIsThere) {
    struct Case {
        ModelSide side;
        const char* core;   // stand-in core module ("source=target"), or null
        DWORD error;
    };
    // A null core means the file isn't there at all. The bare module loads under the core's name
    // but lacks what is asked of it, so the error is about the procedure and not the module.
    for (const Case& c : {Case{MODEL_SIDE_UI, nullptr, ERROR_MOD_NOT_FOUND},
                          Case{MODEL_SIDE_UI, "panelcore_bare.DLL=panelcore.DLL", ERROR_PROC_NOT_FOUND},
                          Case{MODEL_SIDE_GRAPHICS, nullptr, ERROR_MOD_NOT_FOUND},
                          Case{MODEL_SIDE_GRAPHICS, "panelcore_bare.DLL=pagewriter.DLL", ERROR_PROC_NOT_FOUND}}) {
        SCOPED_TRACE(c.error);
        Start(c.side, {"langpack.DLL"});
        if (c.core) Add(c.core);
        SetLastError(0);
        EXPECT_EQ(GetModelDataControlBlock(u"Vantor 9410 PS", nullptr, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
        // The library isn't started again before the second try, so this also proves that a failed
        // build is not remembered.
        Add(c.side == MODEL_SIDE_UI ? "panelcore.DLL" : "pagewriter.DLL");
        EXPECT_NE(GetModelDataControlBlock(u"Vantor 9410 PS", nullptr, nullptr), nullptr);
        TearDown();
    }
}

// A driver DEVMODE with the given private model index and name.
std::vector<BYTE> Devmode(INT index, const std::u16string& name, WORD extra = 4436 - 220) {
    // The block is zero-filled, so whatever isn't set below reads as 0 and a short name is
    // terminated without copying its terminator.
    std::vector<BYTE> b(220 + extra);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(b.data());
    dm->dmSpecVersion = 0x401;
    dm->dmSize = 220;
    dm->dmDriverExtra = extra;
    // 14 characters and the terminator, 30 bytes. This name leads to the installed printer whose
    // DEVMODE says model 3, which is why several cases below expect 3.
    std::memcpy(dm->dmDeviceName, u"Office printer", 30);
    // Writes the private index and name only if the block reaches offset 556. With extra = 100 the
    // block has 320 bytes and gets neither, although a model was passed in.
    if (b.size() >= 556) {
        std::memcpy(b.data() + 528, &index, 4);
        std::memcpy(b.data() + 224, name.c_str(), std::min<size_t>(64, name.size() * 2));
    }
    return b;
}

// The driver's printers, and three printers whose DEVMODE or driver tells their model: "Office
// printer" of the 9420's driver with a DEVMODE of the 9435, "Plain printer" of the 9430's driver
// with a DEVMODE that has no private part, and "Foreign printer" of another driver.
void InstallPrinters() {
    // A static initialised by a lambda runs once per process. The printers outlast a single test,
    // so a second caller finds them installed and adds nothing.
    static const bool done = [] {
        EXPECT_EQ(testsupport::install_printers(), "");
        DRIVER_INFO_3W di{};
        di.cVersion = 3;
        di.pName = const_cast<LPWSTR>(u"Other driver");
        di.pEnvironment = const_cast<LPWSTR>(u"Windows NT x86");
        di.pDriverPath = const_cast<LPWSTR>(u"otherdrv.DLL");
        di.pConfigFile = const_cast<LPWSTR>(u"otherui.DLL");
        EXPECT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di))) << GetLastError();
        std::vector<BYTE> office = Devmode(3, u"Vantor 9435 PS"), plain = Devmode(0, u"", 0);
        // 13 characters and the terminator, 28 bytes. The terminator matters, since this name is
        // shorter than the "Office printer" it replaces.
        std::memcpy(reinterpret_cast<DEVMODEW*>(plain.data())->dmDeviceName, u"Plain printer", 28);
        struct Printer {
            const char16_t* name;
            const char16_t* driver;
            std::vector<BYTE>* devmode;
        };
        // In the first row the driver is model 1 but the DEVMODE is model 3, so a test can tell
        // which of the two was used.
        for (const Printer& p : {Printer{u"Office printer", u"Vantor 9420 PS", &office},
                                 Printer{u"Plain printer", u"Vantor 9430 PS", &plain},
                                 Printer{u"Foreign printer", u"Other driver", nullptr}}) {
            PRINTER_INFO_2W pi{};
            pi.pPrinterName = const_cast<LPWSTR>(p.name);
            pi.pDriverName = const_cast<LPWSTR>(p.driver);
            pi.pPortName = const_cast<LPWSTR>(u"C:\\Jobs\\out.prn");
            if (p.devmode) pi.pDevMode = reinterpret_cast<DEVMODEW*>(p.devmode->data());
            HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
            EXPECT_NE(h, nullptr) << GetLastError();
            if (h) ClosePrinter(h);
        }
        return true;
    }();
    (void)done;
}

// Shows the order in which the interface side looks for a model: a private index and name that
// agree, then the printer's DEVMODE, then its driver name, then the private name alone, and at
// last model 0.
TEST_F(ModelMcb, ModelOfADevice) {
    InstallPrinters();
    Start(MODEL_SIDE_UI, {"panelcore.DLL"});
    const std::u16string n1 = u"Vantor 9420 PS", n2 = u"Vantor 9430 PS";
    struct Case {
        const char* what;
        const char16_t* device;
        std::vector<BYTE> devmode;
        INT model;
    };
    // In the second case index 2 is in range but the name belongs to row 1, so the pair is
    // rejected. With no device given, the DEVMODE's own "Office printer" is looked up, and that
    // printer's DEVMODE gives 3.
    std::vector<Case> cases = {
        {"private index and name agree", u"Office printer", Devmode(2, n2), 2},
        {"index 2 with row 1's name: the printer decides", nullptr, Devmode(2, n1), 3},
        {"index out of range: the printer decides", nullptr, Devmode(7, n1), 3},
        {"too short for a private part", nullptr, Devmode(2, n2, 100), 3},
        {"no DEVMODE: the printer's DEVMODE", u"Office printer", {}, 3},
        {"printer's DEVMODE without a private part: its driver name", u"Plain printer", {}, 2},
        {"unknown driver name", u"Foreign printer", {}, 0},
        {"no such printer", u"Nowhere", {}, 0},
        {"no such printer, private name kept", u"Nowhere", Devmode(9, n1), 1},
        {"nothing at all", nullptr, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> dm = c.devmode;
        // Devmode always writes "Office printer", which exists. It is replaced here, with its
        // terminator (8 characters, 16 bytes), so that neither name leads to a printer and only
        // the private name can decide.
        if (!dm.empty() && std::u16string(c.device ? c.device : u"") == u"Nowhere")
            std::memcpy(reinterpret_cast<DEVMODEW*>(dm.data())->dmDeviceName, u"Nowhere\0", 16);
        MCB* m = GetModelDataControlBlock(c.device, dm.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dm.data()),
                                          nullptr);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->iModelIndex, c.model);
    }
}

TEST_F(ModelMcb, GraphicsSideModelFromNames) {
    InstallPrinters();
    Start(MODEL_SIDE_GRAPHICS, {"pagewriter.DLL"});
    int opens = 0;
    // Counts only the opens among the printer calls. The lambda refers to the local counter, which
    // is why TearDown takes the hook away.
    layer::spooler::test_set_printer_call_hook([&opens](layer::spooler::PrinterCall call, std::u16string_view,
                                                        std::u16string_view) {
        opens += call == layer::spooler::PrinterCall::open;
        return DWORD(ERROR_SUCCESS);
    });
    // Index 9 is out of range, so the model 1 expected below can come only from the private name.
    auto dm = Devmode(9, u"Vantor 9420 PS");
    EXPECT_EQ(GetModelDataControlBlock(u"Vantor 9430 PS", nullptr, nullptr)->iModelIndex, 2);
    EXPECT_EQ(GetModelDataControlBlock(nullptr, reinterpret_cast<DEVMODEW*>(dm.data()), nullptr)->iModelIndex, 1);
    // This printer exists, and its DEVMODE would give 3 on the interface side. Here the name is
    // only compared with the model names, matches none, and falls back to 0.
    EXPECT_EQ(GetModelDataControlBlock(u"Office printer", nullptr, nullptr)->iModelIndex, 0);
    EXPECT_EQ(opens, 0);  // the graphics side never asks the spooler
}

TEST_F(ModelMcb, TwoThreadsGetOneMCBBuiltOnce) {
    Start(MODEL_SIDE_UI, {"panelcore.DLL"});
    for (int round = 0; round < 20; ++round) {
        // Ending and restarting the library throws away the MCB of the round before, so the two
        // threads compete for a first build in each of the 20 rounds.
        ModelLibraryTerm();
        ASSERT_TRUE(ModelLibraryInit(MODEL_SIDE_UI, host_, nullptr));
        std::atomic<int> ready{0};
        MCB* got[2] = {};
        auto run = [&](int i) {
            ready.fetch_add(1);
            // Each thread spins until both have arrived, so their calls start as close together as
            // possible.
            while (ready.load() < 2) {
            }
            got[i] = GetModelDataControlBlock(u"Vantor 9420 PS", nullptr, nullptr);
        };
        std::thread a(run, 0), b(run, 1);
        a.join();
        b.join();
        ASSERT_NE(got[0], nullptr);
        EXPECT_EQ(got[0], got[1]);
        // The count starts afresh with each load of the module. Two builds in one round would give
        // 2, even if both threads were handed the same MCB.
        EXPECT_EQ(Calls(got[0]->hUICore), 1);  // panelcore's table asked for once: built once
    }
}

TEST(ModelLookup, PrinterIndexAndAddOnCount) {
    struct Case {
        const char16_t* name;
        INT index;
    };
    // The match is exact: other letter case, a trailing space or a missing part gives -1. An empty
    // or null name counts as the first model, 0, and not as unknown.
    for (const Case& c : {Case{u"Vantor 9410 PS", 0}, {u"Vantor 9430 PS", 2}, {u"Vantor 9435 PS", 3},
                          {u"vantor 9430 ps", -1}, {u"Vantor 9430 PS ", -1}, {u"Vantor 9430", -1},
                          {u"", 0}, {nullptr, 0}})
        EXPECT_EQ(GetPrinterIndex(c.name), c.index);
    EXPECT_EQ(GetNumAddOns(&ModelData0), 1);
    // A null model has no add-ons and is a valid question, not an error.
    EXPECT_EQ(GetNumAddOns(nullptr), 0);
}

TEST_F(ModelMcb, LibLoadImageNames) {
    Start(MODEL_SIDE_UI, {"langpack.DLL"});
    EXPECT_EQ(LibLoadImage(nullptr), nullptr);
    EXPECT_EQ(LibLoadImage(u""), nullptr);
    EXPECT_EQ(LibLoadImage(u"missing.DLL"), nullptr);
    HMODULE m = LibLoadImage(u"langpack.DLL");
    EXPECT_NE(m, nullptr);
    if (m) FreeLibrary(m);
    // 260 characters is MAX_PATH itself, so the name can't fit in a path of that length along with
    // a terminator. The load must return null.
    std::u16string longName(260, u'x');
    EXPECT_EQ(LibLoadImage(longName.c_str()), nullptr);
}

}  // namespace
