// The engine and the entry table in this process: panelcore's parts linked in, the MCB built
// by the model library on the installed printer.
#include <cstring>
#include <vector>

#include "inprocess.h"
#include "modeldata/mcb.h"
#include "modeldata/uicb.h"
#include "panelcore.h"

namespace {

using pctest::kPrinter;

// Calls the engine through its function table and directly, with one MCB shared by the whole
// suite. StartInProcess supplies the MCB before the first test and StopInProcess ends its use
// after the last, so the tests copy its default devmode with DriverDevmode and alter the copy, not
// the original. Buffers filled with a known byte and handle counts taken before and after show
// what a call wrote or left allocated.
class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        mcb = pctest::StartInProcess();
        ASSERT_NE(mcb, nullptr);
    }
    static void TearDownTestSuite() { pctest::StopInProcess(); }
    static std::vector<BYTE> DriverDevmode() {
        std::vector<BYTE> dm(mcb->dwDevmodeSize);
        std::memcpy(dm.data(), mcb->pDefaults, dm.size());
        return dm;
    }
    static MCB* mcb;
};
MCB* EngineTest::mcb = nullptr;

TEST_F(EngineTest, FilledSlotsOfTheTable) {
    const UIFuncTable& t = PanelcoreTable();
    // Reads the table as a plain array of 45 pointers, so a member that is added, removed or moved
    // shifts the indexes expected below. The empty slots are 16, 29 to 31, 34 to 42 and 44.
    const void* const* slots = reinterpret_cast<const void* const*>(&t);
    std::vector<int> filled;
    for (int i = 0; i < 45; ++i)
        if (slots[i]) filled.push_back(i);
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                        22, 23, 24, 25, 26, 27, 28, 32, 33, 43}));
    EXPECT_EQ(t.pfnQueryPrintEx(mcb, nullptr), 1);
    EXPECT_EQ(t.pfnReserved0(1, 2, 3, 4), 0);
}

TEST_F(EngineTest, TheModuleExportsItsTableAndCarriesItsResources) {
    HMODULE module = LoadLibraryW(testsupport::W(testsupport::module_path("panelcore.DLL")).c_str());
    ASSERT_NE(module, nullptr);
    auto byName = testsupport::proc<PFN_GetUIFuncTable>(module, "GetUIFuncTable");
    // An ordinal is passed as a small number in place of the name pointer. Ordinal 2 and the name
    // must lead to the same function.
    auto byOrdinal = testsupport::proc<PFN_GetUIFuncTable>(module, reinterpret_cast<LPCSTR>(2));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName, byOrdinal);
    EXPECT_EQ(byName(), byName());
    // Pairs of resource id and Windows resource type: 12 is a cursor group, 2 a bitmap and 24 a
    // manifest.
    const std::pair<WORD, WORD> resources[] = {{200, 12}, {201, 12}, {26567, 2}, {124, 24}};
    for (auto [id, type] : resources)
        EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type)), nullptr) << id;
    WCHAR name[64] = {};
    ASSERT_GT(LoadStringW(module, 743, name, 64), 0);
    EXPECT_EQ(std::u16string(name), u"pagehost.DLL");
    FreeLibrary(module);
}

TEST_F(EngineTest, ModeZeroAllocatesNothing) {
    const DWORD before = TrackedHandleCount();
    // With mode 0 and no buffers both entries give just the size needed, 220 public plus 4188
    // driver bytes, which is 4408.
    DOCUMENTPROPERTYHEADER h{sizeof h, 0, nullptr, const_cast<LPWSTR>(kPrinter.c_str()), nullptr, nullptr, 0, 0};
    EXPECT_EQ(PanelcoreTable().pfnDocumentPropertySheets(mcb, nullptr, reinterpret_cast<LPARAM>(&h)), 4408);
    EXPECT_EQ(PanelcoreTable().pfnDocumentProperties(mcb, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 4408);
    EXPECT_EQ(TrackedHandleCount(), before);
}

TEST_F(EngineTest, PlainCallRefusesAForeignDevmode) {
    std::vector<BYTE> in = DriverDevmode();
    auto* dm = reinterpret_cast<DEVMODEW*>(in.data());
    // The 0x5A pattern shows any write: after a refused call the whole buffer must still hold it.
    std::vector<BYTE> out(4408, 0x5A);
    auto* o = reinterpret_cast<DEVMODEW*>(out.data());
    const UIFuncTable& t = PanelcoreTable();
    const DWORD before = TrackedHandleCount();
    // The unspoiled devmode is accepted first, so the refusals below can be put down to the one
    // field each case changes.
    EXPECT_EQ(t.pfnDocumentProperties(mcb, nullptr, nullptr, nullptr, o, dm, DM_COPY), 1);
    EXPECT_EQ(o->dmSize, 220);
    EXPECT_EQ(o->dmDriverExtra, 4188);
    // The accepted call has written to the buffer, so the pattern is laid down again before the
    // refusals.
    std::fill(out.begin(), out.end(), 0x5A);
    const struct {
        const char* name;
        void (*spoil)(DEVMODEW*);
    } cases[] = {
        {"driver extra 4215", [](DEVMODEW* d) { d->dmDriverExtra = 4215; }},
        {"spec version", [](DEVMODEW* d) { d->dmSpecVersion = 0x400; }},
        {"driver version", [](DEVMODEW* d) { d->dmDriverVersion = 0x0C0B; }},
        {"size", [](DEVMODEW* d) { d->dmSize = 156; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy; otherwise the spoiled fields would add up and hide
        // which one was refused.
        std::vector<BYTE> bad = in;
        c.spoil(reinterpret_cast<DEVMODEW*>(bad.data()));
        EXPECT_EQ(t.pfnDocumentProperties(mcb, nullptr, nullptr, nullptr, o, reinterpret_cast<DEVMODEW*>(bad.data()),
                                          DM_COPY),
                  -1);
        EXPECT_EQ(out, std::vector<BYTE>(4408, 0x5A));
    }
    EXPECT_EQ(t.pfnDocumentProperties(mcb, nullptr, nullptr, nullptr, o, nullptr, DM_COPY), -1);
    EXPECT_EQ(TrackedHandleCount(), before);
}

TEST_F(EngineTest, MergeSameDriverDevmodeCopiesTheCommonParts) {
    std::vector<BYTE> src = DriverDevmode(), dst(4408, 0);
    auto* s = reinterpret_cast<DEVMODEW*>(src.data());
    auto* d = reinterpret_cast<DEVMODEW*>(dst.data());
    d->dmSpecVersion = 0x401;
    d->dmSize = 220;
    // The target has room for just 100 driver bytes, fewer than the source holds, so 220 + 100 =
    // 320 bytes are merged. The target keeps its own driver version and extra size, and byte 320,
    // the first one past the merge, stays 0.
    d->dmDriverExtra = 100;
    d->dmDriverVersion = 0x1234;
    EXPECT_EQ(MergeSameDriverDevmode(mcb, s, d), 320u);
    EXPECT_EQ(d->dmDriverVersion, 0x1234);
    EXPECT_EQ(d->dmDriverExtra, 100);
    EXPECT_EQ(std::memcmp(dst.data() + 220, src.data() + 220, 100), 0);
    EXPECT_EQ(dst[320], 0);
    // A target whose sizes cannot be trusted gets public fields only.
    d->dmDriverExtra = 60000;
    // 220 is the public part alone; none of the driver bytes are counted.
    EXPECT_EQ(MergeSameDriverDevmode(mcb, s, d), 220u);
}

TEST_F(EngineTest, PageFilter) {
    struct Case {
        DWORD flags;
        bool document, device, prompt;
    };
    // Each flag value is tried on a document sheet, a device sheet and a prompt sheet. 0x03 passes
    // on the document sheet alone, 0x07 on document and device, 0x11 on none of them and 0x23 on
    // the prompt alone.
    const Case cases[] = {
        {0x00, true, true, false},  {0x01, false, true, false}, {0x02, true, false, false},
        {0x03, true, false, false}, {0x04, false, true, false}, {0x07, true, true, false},
        {0x10, true, false, false}, {0x11, false, false, false}, {0x20, false, false, true},
        {0x23, false, false, true}, {0x40, false, false, false},
    };
    SheetContext c{};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.flags);
        // The context is reused for all cases, so both fields are set back to the document sheet
        // before each one.
        c.fDeviceSheet = 0;
        c.fPrompt = 0;
        EXPECT_EQ(PagePassesFilter(&c, k.flags, TRUE) != 0, k.document);
        c.fDeviceSheet = 1;
        EXPECT_EQ(PagePassesFilter(&c, k.flags, TRUE) != 0, k.device);
        c.fDeviceSheet = 0;
        c.fPrompt = 1;
        EXPECT_EQ(PagePassesFilter(&c, k.flags, TRUE) != 0, k.prompt);
    }
    // The prompt flag is still set from the last case and would otherwise affect this check.
    c.fPrompt = 0;
    EXPECT_TRUE(PagePassesFilter(&c, 0x40, FALSE));   // the never-own flag binds own pages only
}

}  // namespace
