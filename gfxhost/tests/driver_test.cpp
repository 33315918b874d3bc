// renderhost.DLL as the engine sees it: the driver calls, the dispatch table built from the
// core's entry table, the device checks of every hook, the cancel state, the overlay flag,
// and the choice between the PostScript core and the job-finishing core.
#include <cstring>
#include <filesystem>
#include <set>
#include <gtest/gtest.h>

#include "printui/escapes.h"
#include "modeldata/mcb.h"
#include "modeldata/uicb.h"
#include "pscore/pdev.h"
#include "module_folder.h"
#include "test_support.h"
#include "win/winddi.h"

namespace fs = std::filesystem;
using testsupport::W;

namespace {

// Drives renderhost.DLL through its driver interface and judges it by counters kept in the cores
// it loads. The fixture is used in a fixed order: Start fills a folder with the modules and loads
// them, Enable fetches the hook table into fn_ by DDI index, and EnablePDEV creates the device
// that the hooks take. A test then calls hooks and compares the count of a core slot before and
// after, which tells a forwarded call from one refused or answered in renderhost. The font
// resource test at the end stands apart and uses no fixture.
template <class T, class F>
T FnCast(F f) {
    // The step through `void (*)()` is the form that compilers accept without a warning about
    // casts between unrelated function types.
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(f));
}

template <class T>
T Proc(HMODULE m, const char* name) {
    // Gives null for a null module as well as for a name that is not exported, so a caller can
    // test one result for both.
    return m ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

// A driver directory holding renderhost, a core and, for some cases, the job-finishing core.
class RenderhostDriver : public ::testing::Test {
protected:
    // Runs before folder_ is destroyed, so the handles are released while the folder object still
    // exists. A handle is null when Start stopped early or, for jf_, when no job-finishing core
    // was asked for.
    void TearDown() override {
        if (host_) FreeLibrary(host_);
        if (core_) FreeLibrary(core_);
        if (jf_) FreeLibrary(jf_);
    }

    void Start(bool finishcore = false, const std::string& core = STANDIN_DIR "/pagewriter.DLL") {
        ASSERT_TRUE(folder_.Add(testsupport::module_path("renderhost.DLL")));
        // The core is stored as pagewriter.DLL whatever its source is called. That lets a test put
        // another module in the core's place.
        ASSERT_TRUE(folder_.Add(core, "pagewriter.DLL"));
        // Having this module in the folder is what switches renderhost to job finishing, so it is
        // added just for the tests that ask for it.
        if (finishcore) ASSERT_TRUE(folder_.Add(FINISHCORE_STUB_DIR "/finishcore.DLL"));
        host_ = folder_.Load("renderhost.DLL");
        ASSERT_NE(host_, nullptr);
        // The same module instance that renderhost loads from its directory.
        core_ = folder_.Load("pagewriter.DLL");
        ASSERT_NE(core_, nullptr);
        if (finishcore) jf_ = folder_.Load("finishcore.DLL");
        enableDriver_ = Proc<PFN_DrvEnableDriver>(host_, "DrvEnableDriver");
        ASSERT_NE(enableDriver_, nullptr);
    }

    void Enable() {
        ded_ = {};
        ASSERT_TRUE(enableDriver_(DDI_DRIVER_VERSION_NT5_01, sizeof ded_, &ded_));
        // The table belongs to the driver; its function pointers are copied into the map so that a
        // hook is found by its DDI index, not its position.
        for (ULONG i = 0; i < ded_.c; ++i) fn_[ded_.pdrvfn[i].iFunc] = ded_.pdrvfn[i].pfn;
    }
    template <class T>
    T Hook(ULONG index) {
        // Looks before it reads, because operator[] would add an empty entry for an index that is
        // not offered and the loops over fn_ would then call it.
        return fn_.count(index) ? FnCast<T>(fn_[index]) : nullptr;
    }
    // The count lives inside the module, so it is right just because core_ is the very instance
    // that renderhost calls.
    LONG CoreCalls(int slot) { return Proc<LONG(WINAPI*)(INT)>(core_, "StandInCalls")(slot); }
    // Has to come before Enable, where the hook table is built from the slots that are filled at
    // that moment.
    void SetCoreSlot(int slot, bool on) { Proc<VOID(WINAPI*)(INT, BOOL)>(core_, "StandInSetSlot")(slot, on); }
    LONG JFCalls(int slot) { return Proc<LONG(WINAPI*)(INT)>(jf_, "StubCalls")(slot); }

    PDEVHeader* EnablePDEV(DEVMODEW* dm = nullptr) {
        auto enable = Hook<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
        // An array and not a literal, since the driver call takes a pointer to writable
        // characters.
        WCHAR name[] = u"Vantor 9420 PS";
        // The device handle is the address of its PDEVHeader, which is how the tests read and
        // change the device's fields directly.
        return reinterpret_cast<PDEVHeader*>(enable(dm, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, name, nullptr));
    }
    void DisablePDEV(PDEVHeader* pdev) { Hook<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(reinterpret_cast<DHPDEV>(pdev)); }
    static INT JobFinishType(PDEVHeader* pdev) {
        // Two offsets lead to the value: offSettings from the device to its settings, then the
        // DWORD at kOffOffsetSS from the start of the settings to RunTimeSettings. memcpy is used
        // because neither place has to be aligned for its type.
        const BYTE* s = reinterpret_cast<const BYTE*>(pdev) + pdev->offSettings;
        DWORD run;
        std::memcpy(&run, s + kOffOffsetSS, 4);
        INT v;
        std::memcpy(&v, s + run + offsetof(RunTimeSettings, iJobFinishType), 4);
        return v;
    }

    testsupport::ModuleFolder folder_{"gfxhost-driver"};
    HMODULE host_ = nullptr, core_ = nullptr, jf_ = nullptr;
    PFN_DrvEnableDriver enableDriver_ = nullptr;
    DRVENABLEDATA ded_{};
    std::map<ULONG, PFN> fn_;
};

TEST_F(RenderhostDriver, EnableDriverChecksVersionAndBuffer) {
    Start();
    DRVENABLEDATA ded{};
    SetLastError(0);
    // 0x1FFFF is one below the lowest version accepted here, 0x20000.
    EXPECT_FALSE(enableDriver_(0x1FFFF, sizeof ded, &ded));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_DRIVER_LEVEL));
    EXPECT_FALSE(enableDriver_(0x10000, sizeof ded, &ded));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_DRIVER_LEVEL));
    SetLastError(0);
    // The size limit is exact: 11 bytes are refused with the block left untouched, 12 are enough.
    EXPECT_FALSE(enableDriver_(0x20000, 11, &ded));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(ded.c, 0u);
    EXPECT_TRUE(enableDriver_(0x20000, 12, &ded));
    EXPECT_EQ(ded.iDriverVersion, 0x20000u);
}

TEST_F(RenderhostDriver, ThirtyHooksForTheFullCore) {
    Start();
    Enable();
    EXPECT_EQ(ded_.iDriverVersion, 0x20000u);
    ASSERT_EQ(ded_.c, 30u);
    const std::set<ULONG> expected = {
        INDEX_DrvEnablePDEV,   INDEX_DrvResetPDEV,     INDEX_DrvCompletePDEV,  INDEX_DrvDisablePDEV,
        INDEX_DrvEnableSurface, INDEX_DrvDisableSurface, INDEX_DrvTextOut,     INDEX_DrvQueryFont,
        INDEX_DrvQueryFontTree, INDEX_DrvQueryFontData, INDEX_DrvGetGlyphMode, INDEX_DrvQueryAdvanceWidths,
        INDEX_DrvStartPage,    INDEX_DrvStartDoc,      INDEX_DrvEndDoc,        INDEX_DrvSendPage,
        INDEX_DrvStartBanding, INDEX_DrvNextBand,      INDEX_DrvRealizeBrush,  INDEX_DrvDitherColor,
        INDEX_DrvEscape,       INDEX_DrvDrawEscape,    INDEX_DrvBitBlt,        INDEX_DrvStretchBlt,
        INDEX_DrvCopyBits,     INDEX_DrvPaint,         INDEX_DrvStrokePath,    INDEX_DrvFillPath,
        INDEX_DrvStrokeAndFillPath, INDEX_DrvFontManagement};
    std::set<ULONG> got;
    for (ULONG i = 0; i < ded_.c; ++i) {
        EXPECT_NE(ded_.pdrvfn[i].pfn, nullptr);
        got.insert(ded_.pdrvfn[i].iFunc);
    }
    // With the count of 30 checked above, equal sets also rule out an index offered twice: a
    // duplicate would leave the set one short.
    EXPECT_EQ(got, expected);
}

TEST_F(RenderhostDriver, OnlyTheFilledSlotsAreOffered) {
    Start();
    SetCoreSlot(6, false);   // DrvTextOut
    SetCoreSlot(31, true);   // DrvQuerySpoolType
    SetCoreSlot(50, true);   // DrvAlphaBlend
    SetCoreSlot(51, true);   // DrvDisableDriver
    Enable();
    // 30 hooks, less DrvTextOut, plus the three slots switched on, make 32. A slot nobody filled,
    // such as DrvGradientFill's, stays out.
    EXPECT_EQ(ded_.c, 32u);
    EXPECT_EQ(fn_.count(INDEX_DrvTextOut), 0u);
    EXPECT_EQ(fn_.count(INDEX_DrvQuerySpoolType), 1u);
    EXPECT_EQ(fn_.count(INDEX_DrvAlphaBlend), 1u);
    EXPECT_EQ(fn_.count(INDEX_DrvDisableDriver), 1u);
    EXPECT_EQ(fn_.count(INDEX_DrvGradientFill), 0u);
}

TEST_F(RenderhostDriver, CoreWithoutTableFailsTheDriver) {
    // fontpack.DLL loads under the core's name but has no function table to give, so the failure
    // comes from the missing export and not from a missing module.
    Start(false, testsupport::module_path("fontpack.DLL"));
    DRVENABLEDATA ded{};
    EXPECT_FALSE(enableDriver_(0x20000, sizeof ded, &ded));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
}

TEST_F(RenderhostDriver, QueryDriverInfo) {
    Start();
    auto query = Proc<PFN_DrvQueryDriverInfo>(host_, "DrvQueryDriverInfo");
    ASSERT_NE(query, nullptr);
    BYTE buf[8] = {};
    DWORD needed = 0;
    // One byte too few. The size needed is reported even though the call fails, so a caller can
    // ask again with a large enough buffer.
    EXPECT_FALSE(query(DRVQUERY_USERMODE, buf, 3, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, 4u);
    EXPECT_TRUE(query(DRVQUERY_USERMODE, buf, 4, &needed));
    DWORD v;
    std::memcpy(&v, buf, 4);
    EXPECT_EQ(v, 1u);
    EXPECT_FALSE(query(2, buf, 4, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_NE(Proc<PFN_DrvDisableDriver>(host_, "DrvDisableDriver"), nullptr);
    EXPECT_NE(GetProcAddress(host_, "DllEntryPoint"), nullptr);
}

// Calls the hook of a DDI index with a device (or a SURFOBJ naming it) and empty arguments;
// returns the hook's result as a number (1 for hooks without a result that reached the core).
ULONG_PTR CallHook(ULONG index, PFN pfn, PDEVHeader* pdev) {
    static SURFOBJ so;
    // Cleared on each call, so nothing a hook left in the surface reaches the next one; dhpdev is
    // the one field set.
    so = SURFOBJ{};
    so.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    DHPDEV d = reinterpret_cast<DHPDEV>(pdev);
    ULONG in = 513;
    ULONG out[4];
    // The arguments are chosen so that a hook with a good device forwards the call: escape 15000
    // and font management mode 0x202 are not among those renderhost answers by itself.
    switch (index) {
// Builds the index constant and the function type from one name, so a hook can't be called through
// another hook's signature. The cast turns BOOL, handle and pointer results into one comparable
// number.
#define CASE(name, ...) \
    case INDEX_##name: return ULONG_PTR(FnCast<PFN_##name>(pfn)(__VA_ARGS__));
        CASE(DrvEnableSurface, d)
        CASE(DrvTextOut, &so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)
        CASE(DrvQueryFont, d, 0, 0, nullptr)
        CASE(DrvQueryFontTree, d, 0, 0, 0, nullptr)
        CASE(DrvQueryFontData, d, nullptr, 0, 0, nullptr, nullptr, 0)
        CASE(DrvGetGlyphMode, d, nullptr)
        CASE(DrvQueryAdvanceWidths, d, nullptr, 0, nullptr, nullptr, 0)
        CASE(DrvStartPage, &so)
        CASE(DrvStartDoc, &so, nullptr, 1)
        CASE(DrvEndDoc, &so, 0)
        CASE(DrvSendPage, &so)
        CASE(DrvStartBanding, &so, nullptr)
        CASE(DrvNextBand, &so, nullptr)
        CASE(DrvRealizeBrush, nullptr, &so, nullptr, nullptr, nullptr, 0)
        CASE(DrvDitherColor, d, 0, 0, out)
        CASE(DrvEscape, &so, 15000, 0, nullptr, sizeof out, out)
        CASE(DrvDrawEscape, &so, 0, nullptr, nullptr, 0, nullptr)
        CASE(DrvBitBlt, &so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)
        CASE(DrvStretchBlt, &so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)
        CASE(DrvCopyBits, &so, nullptr, nullptr, nullptr, nullptr, nullptr)
        CASE(DrvPaint, &so, nullptr, nullptr, nullptr, 0)
        CASE(DrvStrokePath, &so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)
        CASE(DrvFillPath, &so, nullptr, nullptr, nullptr, nullptr, 0, 0)
        CASE(DrvStrokeAndFillPath, &so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0)
        CASE(DrvFontManagement, &so, nullptr, 0x202, sizeof in, &in, 0, nullptr)
        CASE(DrvResetPDEV, d, d)
#undef CASE
        case INDEX_DrvCompletePDEV: FnCast<PFN_DrvCompletePDEV>(pfn)(d, nullptr); return 1;
        // This hook returns nothing, so the 1 says nothing about success; a caller has to look at
        // the slot's counter and the last error.
        case INDEX_DrvDisableSurface: FnCast<PFN_DrvDisableSurface>(pfn)(d); return 1;
        // A newly offered hook that has a slot in SlotOf but no case here fails the test instead
        // of being passed over.
        default: ADD_FAILURE() << "no call for index " << index; return 0;
    }
}

// The core slot of each DDI index offered by the full core.
int SlotOf(ULONG index) {
    static const std::map<ULONG, int> slots = {
        {INDEX_DrvResetPDEV, 1},      {INDEX_DrvCompletePDEV, 2},  {INDEX_DrvEnableSurface, 4},
        {INDEX_DrvDisableSurface, 5}, {INDEX_DrvTextOut, 6},       {INDEX_DrvQueryFont, 7},
        {INDEX_DrvQueryFontTree, 8},  {INDEX_DrvQueryFontData, 9}, {INDEX_DrvGetGlyphMode, 10},
        {INDEX_DrvQueryAdvanceWidths, 11}, {INDEX_DrvStartDoc, 12}, {INDEX_DrvStartPage, 13},
        {INDEX_DrvSendPage, 14},      {INDEX_DrvEndDoc, 15},       {INDEX_DrvStartBanding, 16},
        {INDEX_DrvNextBand, 17},      {INDEX_DrvEscape, 18},       {INDEX_DrvDrawEscape, 19},
        {INDEX_DrvRealizeBrush, 20},  {INDEX_DrvDitherColor, 21},  {INDEX_DrvBitBlt, 22},
        {INDEX_DrvStretchBlt, 23},    {INDEX_DrvCopyBits, 24},     {INDEX_DrvPaint, 25},
        {INDEX_DrvStrokePath, 26},    {INDEX_DrvFillPath, 27},     {INDEX_DrvStrokeAndFillPath, 28},
        {INDEX_DrvFontManagement, 30},
    };
    auto it = slots.find(index);
    // -1 makes the loops skip a hook. In the full set these are DrvEnablePDEV and DrvDisablePDEV,
    // whose slots 0 and 3 the tests check by hand because they create and end the device the loop
    // works with.
    return it == slots.end() ? -1 : it->second;
}

// Hooks that a cancelled job still reaches.
bool PassesCancel(ULONG index) {
    // Ending the document, releasing the surface and completing the device have to work after a
    // cancel, or the job could not be wound up. DrvDisablePDEV passes too and is checked apart
    // from this list.
    return index == INDEX_DrvEndDoc || index == INDEX_DrvDisableSurface || index == INDEX_DrvCompletePDEV ||
           index == INDEX_DrvQueryFontTree;
}

TEST_F(RenderhostDriver, EveryHookForwardsToItsSlot) {
    Start();
    Enable();
    PDEVHeader* pdev = EnablePDEV();
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(CoreCalls(0), 1);
    for (auto& [index, pfn] : fn_) {
        int slot = SlotOf(index);
        if (slot < 0) continue;
        SCOPED_TRACE(index);
        // Compared with the count just before, not with a fixed number, so earlier calls to the
        // same slot do not matter.
        LONG before = CoreCalls(slot);
        EXPECT_NE(CallHook(index, pfn, pdev), 0u);
        EXPECT_EQ(CoreCalls(slot), before + 1);
        EXPECT_EQ(pdev->pRHSurfObj, nullptr);  // held only while the call runs
    }
    DisablePDEV(pdev);
    EXPECT_EQ(CoreCalls(3), 1);
}

TEST_F(RenderhostDriver, EveryHookRefusesDevicesItDidNotCreate) {
    Start();
    Enable();
    PDEVHeader* mine = EnablePDEV();
    ASSERT_NE(mine, nullptr);
    // A copy of a real device: right signature and header, but not one renderhost created.
    std::vector<BYTE> copy(sizeof(PDEVHeader));
    std::memcpy(copy.data(), mine, sizeof(PDEVHeader));
    PDEVHeader* foreign = reinterpret_cast<PDEVHeader*>(copy.data());
    // Three kinds of bad device: a copy at another address, the real device with its signature
    // changed, and null. The copy shows that a right signature is not enough, the second that a
    // known address is not enough either.
    for (int round = 0; round < 3; ++round) {
        PDEVHeader* target = round == 0 ? foreign : round == 1 ? mine : nullptr;
        if (round == 1) mine->dwSignature = 0x00564B4E;
        for (auto& [index, pfn] : fn_) {
            int slot = SlotOf(index);
            if (slot < 0) continue;
            SCOPED_TRACE(testing::Message() << "round " << round << " index " << index);
            LONG before = CoreCalls(slot);
            SetLastError(0);
            ULONG_PTR r = CallHook(index, pfn, target);
            // For these two CallHook returns a fixed 1, so their refusal shows in the last error
            // and the counter alone.
            if (index != INDEX_DrvCompletePDEV && index != INDEX_DrvDisableSurface) {
                EXPECT_EQ(r, 0u);
            }
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
            EXPECT_EQ(CoreCalls(slot), before);
        }
    }
    // The signature stays changed through the null round. It must be put back before the device is
    // disabled, or that call would be refused as well.
    mine->dwSignature = PDEV_SIGNATURE;
    DisablePDEV(foreign);  // refused: the core never sees it
    EXPECT_EQ(CoreCalls(3), 0);
    DisablePDEV(mine);
    EXPECT_EQ(CoreCalls(3), 1);
    // A disabled device is no longer one of renderhost's.
    EXPECT_EQ(Hook<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(reinterpret_cast<DHPDEV>(mine)), nullptr);
}

TEST_F(RenderhostDriver, CancelledJobIsRefused) {
    Start();
    Enable();
    PDEVHeader* pdev = EnablePDEV();
    ASSERT_NE(pdev, nullptr);
    // Set straight in the device header, the state that the hooks look at before they forward a
    // call.
    pdev->dwCancel = 1;
    for (auto& [index, pfn] : fn_) {
        int slot = SlotOf(index);
        if (slot < 0) continue;
        SCOPED_TRACE(index);
        LONG before = CoreCalls(slot);
        // Cleared for each hook, so an ERROR_CANCELLED left by the one before can't pass for this
        // one's.
        SetLastError(0);
        ULONG_PTR r = CallHook(index, pfn, pdev);
        if (PassesCancel(index)) {
            EXPECT_EQ(CoreCalls(slot), before + 1);
        } else {  // refused
            EXPECT_EQ(r, 0u);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
            EXPECT_EQ(CoreCalls(slot), before);
        }
    }
    DisablePDEV(pdev);  // the device can still be freed
    EXPECT_EQ(CoreCalls(3), 1);
}

TEST_F(RenderhostDriver, EscapesAnsweredHereAndFontQuerySupport) {
    Start();
    Enable();
    PDEVHeader* pdev = EnablePDEV();
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(pdev->iRHCoreMode, 0);
    EXPECT_FALSE(pdev->fRHOverlayDocStarted);
    SURFOBJ so{};
    so.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    auto esc = Hook<PFN_DrvEscape>(INDEX_DrvEscape);
    EXPECT_EQ(esc(&so, ESCAPE_MACRO_DOC_STARTED, 0, nullptr, 0, nullptr), 1u);
    EXPECT_TRUE(pdev->fRHOverlayDocStarted);
    // The job-finishing queries: unequal sizes, and codes other than 8 and 13, answer 0.
    BYTE in[12] = {8, 0}, out[12] = {};
    // Sizes 10 and 12 differ, which is enough for an answer of 0.
    EXPECT_EQ(esc(&so, ESCAPE_JF_QUERY, 10, in, 12, out), 0u);
    // Both buffers are 65 bytes, so here it is the code 21 that is turned down.
    BYTE mark[65] = {65, 0, 0, 0, 21, 0};
    BYTE markOut[65] = {};
    EXPECT_EQ(esc(&so, ESCAPE_JF_PAGE_MARK, 65, mark, 65, markOut), 0u);
    // Slot 18 is DrvEscape. A count of 0 shows that the three escapes above, the accepted one
    // included, were answered without the core.
    EXPECT_EQ(CoreCalls(18), 0);

    // Mode 8 of DrvFontManagement is answered before any check.
    auto fm = Hook<PFN_DrvFontManagement>(INDEX_DrvFontManagement);
    for (ULONG asked : {8u, 256u, 513u, 514u, 515u, 1u}) {
        ULONG v = asked;
        bool yes = asked != 515 && asked != 1;
        EXPECT_EQ(fm(nullptr, nullptr, QUERYESCSUPPORT, sizeof v, &v, 0, nullptr), yes ? 1u : 0u) << asked;
    }
    // Without an input value there is no code to look up, and the answer is 0 as for an unknown
    // code.
    EXPECT_EQ(fm(nullptr, nullptr, QUERYESCSUPPORT, 0, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(CoreCalls(30), 0);
    DisablePDEV(pdev);
}

TEST_F(RenderhostDriver, StartPageMarksTheOverlayDocumentAndResetCarriesIt) {
    Start();
    Enable();
    PDEVHeader* a = EnablePDEV();
    PDEVHeader* b = EnablePDEV();
    ASSERT_TRUE(a && b);
    SURFOBJ so{};
    so.dhpdev = reinterpret_cast<DHPDEV>(a);
    EXPECT_TRUE(Hook<PFN_DrvStartPage>(INDEX_DrvStartPage)(&so));
    EXPECT_TRUE(a->fRHOverlayDocStarted);
    // The old device comes first and the new one second. The flag is copied to b, which has
    // started no page of its own; both devices still have to be disabled afterwards.
    EXPECT_TRUE(Hook<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(reinterpret_cast<DHPDEV>(a), reinterpret_cast<DHPDEV>(b)));
    EXPECT_EQ(CoreCalls(1), 1);
    EXPECT_TRUE(b->fRHOverlayDocStarted);
    DisablePDEV(a);
    DisablePDEV(b);
}

// The model hooks of renderhost's MCB, called as the PostScript core calls them.
TEST_F(RenderhostDriver, ModelHooksOfTheMcbAndFaxFilesAcrossAReset) {
    Start();
    Enable();
    PDEVHeader* a = EnablePDEV();
    ASSERT_NE(a, nullptr);
    MCB* mcb = a->pMCB;
    ASSERT_NE(mcb->pfnModelWriteCallBack, nullptr);
    ASSERT_NE(mcb->pfnModelGenericCallBack, nullptr);
    ASSERT_NE(mcb->pfnModelOutputBitmap, nullptr);
    PFN_ModelWriteCallBack write = mcb->pfnModelWriteCallBack;
    PFN_ModelGenericCallBack generic = mcb->pfnModelGenericCallBack;
    PFN_ModelOutputBitmap bitmap = mcb->pfnModelOutputBitmap;
    // Reading also empties what the core has collected, so each call returns just the text written
    // since the last one. The length returned may be more than the buffer holds and is capped at
    // its 512 bytes.
    auto output = [&] {
        char buf[512];
        INT n = Proc<INT(WINAPI*)(CHAR*, INT)>(core_, "StandInOutput")(buf, sizeof buf);
        return std::string(buf, size_t(n < 512 ? n : 512));
    };
    auto settings = [](PDEVHeader* p) { return reinterpret_cast<BYTE*>(p) + p->offSettings; };
    // The settings block begins with a DriverDevmode, so its address serves for both.
    auto doc = [&](PDEVHeader* p) { return &reinterpret_cast<DriverDevmode*>(settings(p))->doc; };

    // Six bytes: the five letters and the closing zero.
    std::memcpy(doc(a)->szUser, "carol", 6);
    write(mcb, a, settings(a), 5001, 0, 0);
    EXPECT_EQ(output(), "carol");
    EXPECT_EQ(bitmap(mcb, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
              0);

    // A numbers file handed over as ESCAPE_FAX_DATA gives the fax number lines.
    std::u16string text = u"0311,1,0,1\r\n";
    // The packet is a 12-byte head followed by UTF-16 text. The first DWORD is the size of the
    // whole: 12 characters of text are 24 bytes, so it is 36 here. The second is 1 and the last
    // four bytes stay zero.
    std::string packet(12, '\0');
    DWORD head[2] = {DWORD(12 + text.size() * 2), 1};
    std::memcpy(packet.data(), head, 8);
    packet.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    GenericCallBackBuffers io{packet.data(), nullptr, ULONG(packet.size()), 0};
    ASSERT_EQ(generic(mcb, a, 0, GENERICCB_FAX_DATA, settings(a), &io), 1);
    // The same buffers with another code give 0, so the 1 above means that this request was taken,
    // not just that the hook was called.
    EXPECT_EQ(generic(mcb, a, 0, GENERICCB_DEVICE_FONT_MASK, settings(a), &io), 0);
    // One recipient and one line in the numbers file give one PCFAXNUM line; the file's line end
    // does not get into the quoted value.
    doc(a)->iNumFaxRecip = 1;
    write(mcb, a, settings(a), 5020, 0, 0);
    EXPECT_EQ(output(), "@PJL SET PCFAXNUM=\"0311,1,0,1\"\r\n");

    // A reset hands the fax files to the new device; the old one keeps none.
    PDEVHeader* b = EnablePDEV();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(doc(b)->NumbersFax, 0);
    ASSERT_TRUE(Hook<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(reinterpret_cast<DHPDEV>(a), reinterpret_cast<DHPDEV>(b)));
    EXPECT_NE(doc(b)->NumbersFax, 0);
    // Each device has its own settings, and this count is set on b by hand before its lines are
    // written.
    doc(b)->iNumFaxRecip = 1;
    write(mcb, b, settings(b), 5020, 0, 0);
    EXPECT_EQ(output(), "@PJL SET PCFAXNUM=\"0311,1,0,1\"\r\n");
    // The recipient count of a is still 1, so the empty output comes from the file having moved to
    // b. It is handed over, not shared, and so has one owner.
    write(mcb, a, settings(a), 5020, 0, 0);
    EXPECT_EQ(output(), "");
    DisablePDEV(a);
    DisablePDEV(b);
}

DEVMODEW ReplayDevmode(const char* frequency = "DSPL") {
    DEVMODEW dm{};
    // 14 characters and the closing zero are 15 UTF-16 units, 30 bytes.
    std::memcpy(dm.dmDeviceName, u"Vantor 9420 PS", 30);
    dm.dmSpecVersion = 0x401;
    dm.dmSize = sizeof dm;
    dm.dmFields = 0x400000;
    // The replay mark is four letters put straight into each of two DWORD fields, without a
    // closing zero. Both have to match: "DSPX" in the second one makes the job an ordinary one.
    std::memcpy(&dm.dmDisplayFlags, "VKM ", 4);
    std::memcpy(&dm.dmDisplayFrequency, frequency, 4);
    return dm;
}

TEST_F(RenderhostDriver, DirectJobWithoutTheJobFinishingCore) {
    Start();
    Enable();
    DEVMODEW dm = ReplayDevmode();
    PDEVHeader* pdev = EnablePDEV(&dm);  // the mark alone does not make a replay
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(pdev->iRHCoreMode, 0);
    EXPECT_EQ(JobFinishType(pdev), 0);
    // With no finishcore.DLL in the folder there is nothing to record a job or replay it, so the
    // device stays in mode 0 despite its mark.
    EXPECT_EQ(pdev->pMCB->hJFCore, nullptr);
    DisablePDEV(pdev);
}

TEST_F(RenderhostDriver, JobFinishingCoreRecordsAndReplaysGoToThePostScriptCore) {
    Start(true);
    ASSERT_NE(jf_, nullptr);
    Enable();
    // A replay (mark present) goes to the PostScript core in mode 2.
    DEVMODEW replay = ReplayDevmode();
    PDEVHeader* replayed = EnablePDEV(&replay);
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(CoreCalls(0), 1);
    EXPECT_EQ(JFCalls(0), 0);
    EXPECT_EQ(replayed->iRHCoreMode, 2);
    EXPECT_EQ(JobFinishType(replayed), 2);
    // Each device carries the table its hooks go through. A replay points at the PostScript core's
    // table and a recorded job at the job-finishing core's, so both kinds can be open at once.
    EXPECT_EQ(replayed->pCoreFuncTable, replayed->pMCB->pCoreFuncTable);

    // Without "DSPL" the job is recorded by the job-finishing core.
    DEVMODEW recorded = ReplayDevmode("DSPX");
    PDEVHeader* rec = EnablePDEV(&recorded);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(JFCalls(0), 1);
    // Still 1 from the replay above: recording did not create a device in the PostScript core.
    EXPECT_EQ(CoreCalls(0), 1);
    EXPECT_EQ(JobFinishType(rec), 1);
    EXPECT_FALSE(rec->fRHOverlayDocStarted);
    EXPECT_EQ(rec->pCoreFuncTable, rec->pMCB->pJFFuncTable);
    // Its hooks reach its own table.
    SURFOBJ so{};
    so.dhpdev = reinterpret_cast<DHPDEV>(rec);
    EXPECT_TRUE(Hook<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(&so, nullptr, 1));
    EXPECT_EQ(JFCalls(12), 1);
    EXPECT_EQ(CoreCalls(12), 0);
    // A reset goes through the job-finishing core, which hands the PostScript core's devices on.
    PDEVHeader* second = EnablePDEV(&replay);
    auto reset = Hook<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
    EXPECT_TRUE(reset(reinterpret_cast<DHPDEV>(replayed), reinterpret_cast<DHPDEV>(second)));
    // Both devices are replays and belong to the PostScript core, yet the reset enters through the
    // job-finishing core's slot 1. The count of 1 in each core shows one pass through both.
    EXPECT_EQ(JFCalls(1), 1);
    EXPECT_EQ(CoreCalls(1), 1);
    DisablePDEV(rec);
    EXPECT_EQ(JFCalls(3), 1);
    DisablePDEV(replayed);
    DisablePDEV(second);
}

// The real PostScript core: one hook per filled slot of its table (30 once every slot of the
// drawing Parts is filled).
TEST_F(RenderhostDriver, RealCoreOffersItsFilledSlots) {
    const std::string real = testsupport::module_path("pagewriter.DLL");
    // The real core may be absent from a partial build, and the test is then skipped and not
    // failed.
    if (!fs::exists(real)) GTEST_SKIP() << "pagewriter.DLL not built";
    Start(false, real);
    auto get = Proc<void*(WINAPI*)(HMODULE)>(core_, "GetFuncTable");
    ASSERT_NE(get, nullptr);
    Enable();
    void* const* table = static_cast<void* const*>(get(core_));
    // The slots that can become hooks. Their order does not matter here, since they are just
    // counted.
    const int rowSlots[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 12, 15, 14, 16, 17, 20, 21, 18,
                            19, 22, 23, 24, 25, 26, 27, 28, 30, 31, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60};
    ULONG filled = 0;
    for (int s : rowSlots) filled += table[s] != nullptr;
    EXPECT_EQ(ded_.c, filled);
    // Slots 0 to 28 and slot 30 make 30. The other slots in the list, 31 and 50 to 60, have to be
    // empty, as checked below.
    EXPECT_LE(ded_.c, 30u);
    EXPECT_EQ(table[31], nullptr);
    for (int s = 50; s <= 60; ++s) EXPECT_EQ(table[s], nullptr) << s;
}

}  // namespace

namespace {

// fontpack is a resource library of device font records (type 258, names from 1) and DBCS
// glyph sets (type 260), read in place through the engine; it offers no text resources.
TEST(RenderhostFontpack, DeviceFontRecordsOnly) {
    // A string of its own, because EngLoadModule takes a pointer to writable characters.
    std::u16string path = W(testsupport::module_path("fontpack.DLL"));
    HANDLE h = EngLoadModule(path.data());
    ASSERT_NE(h, nullptr);
    ULONG size = 0;
    const DWORD* first = static_cast<const DWORD*>(EngFindResource(h, 1, 258, &size));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[1], 1u);      // font number
    EXPECT_EQ(first[2], size);    // the record's own size
    // The fourth DWORD is an offset in bytes from the start of the record to the font's name, so
    // it is added to a char pointer and not to the DWORD pointer.
    EXPECT_STREQ(reinterpret_cast<const char*>(first) + first[3], "Times-Roman");
    // Set to a value other than 0 beforehand, to show that a failed search clears the size and
    // does not leave the old one.
    size = 123;
    EXPECT_EQ(EngFindResource(h, 1, 259, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_NE(EngFindResource(h, 1, 260, &size), nullptr);
    EXPECT_EQ(EngFindResource(h, 3, 260, &size), nullptr);
    // `first` points into the loaded module, so the reads through it have to come before this
    // call.
    EngFreeModule(h);
    HMODULE m = LoadLibraryW(path.c_str());
    EXPECT_NE(m, nullptr);
    if (m) FreeLibrary(m);
}

}  // namespace
