// The control-type framework, the description strings and conditions, and the PageState's
// setting access, on a PageState of a test sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modeldata/depexpr.h"
#include "modeldata/uicb.h"
#include "panelcore.h"
#include "test_support.h"

namespace {

using testsupport::U8;

// Runs the framework functions on a PageState built by hand in plain memory, with no window or
// sheet behind it. SetUp makes a fresh state for each test: a context with a zeroed working block,
// the string buffer, the two resource modules and room for the current and the saved settings.
// Messages to the model end in Callback, which keeps a copy of each record and replies with the
// value a test has put in answer. Tests that set a global hook clear it again, because the hooks
// outlive the fixture.
class FrameworkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PanelcoreAttach(nullptr);
        const std::string dir = PANELCORE_STANDIN_DIR;
        stringMap = LoadLibraryW(testsupport::W(dir + "/stringmap.DLL").c_str());
        templates = LoadLibraryW(testsupport::W(dir + "/templates.DLL").c_str());
        ASSERT_TRUE(stringMap && templates);
    }
    static void TearDownTestSuite() {
        // Both modules are freed before PanelcoreDetach, the reverse of the order in
        // SetUpTestSuite.
        FreeLibrary(stringMap);
        FreeLibrary(templates);
        PanelcoreDetach();
    }
    void SetUp() override {
        mcb.dwDevmodeSize = kModelDevmodeSize;
        mcb.dwRunTimeOffset = kModelRunTimeOffset;
        mcb.dwUICBSize = kModelUICBSize;
        context.pMCB = &mcb;
        context.dwDevmodeSize = kModelDevmodeSize;
        context.dwRunTimeOffset = kModelRunTimeOffset;
        context.dwBlockSize = kModelUICBSize;
        context.pfnUICallback = &Callback;
        // The context's working block is separate memory from the blocks behind the PageState, so
        // a test can give the two different values.
        working.assign(kModelUICBSize, 0);
        context.pWorking = working.data();
        // The PageState is followed by two settings blocks, the current and the saved copy. Zero
        // fill makes them equal at the start, so nothing counts as changed until a test sets
        // something.
        memory.assign(sizeof(PageState) + 2 * kModelUICBSize, 0);
        state = reinterpret_cast<PageState*>(memory.data());
        // The state is built by hand here, so its signatures, block size and pointers have to be
        // filled in before a framework function gets it.
        state->dwSignature1 = kPageStateSignature1;
        state->dwSignature2 = kPageStateSignature2;
        state->dwBlockSize = kModelUICBSize;
        state->pContext = &context;
        state->hStringMap = stringMap;
        state->hTemplates = templates;
        // The size constant counts bytes, and a WCHAR takes two.
        strings.assign(kStringBufferBytes / 2, 0);
        state->pStrings = strings.data();
        // The records and the answer are static because Callback is, so they must be cleared by
        // hand or the last test's values would carry over.
        records.clear();
        answer = 0;
    }
    static LONG WINAPI Callback(LONG, UICallbackRecord* r, SheetContext*) {
        // The record is copied, so the tests can still check it after the notifying call has
        // returned.
        records.push_back(*r);
        // A help text answer can be a pointer, which a LONG would cut short in a 64-bit build, so
        // it goes into the wider result of the help record.
        if (r->lEvent == UIEVENT_HELPTEXT) reinterpret_cast<UIHelpCallbackRecord*>(r)->lResult = answer;
        else r->lResult = LONG(answer);
        return 0;
    }

    static HMODULE stringMap, templates;
    static std::vector<UICallbackRecord> records;
    static LONG_PTR answer;
    MCB mcb{};
    SheetContext context{};
    std::vector<BYTE> working, memory;
    std::vector<WCHAR> strings;
    PageState* state = nullptr;
};
HMODULE FrameworkTest::stringMap = nullptr;
HMODULE FrameworkTest::templates = nullptr;
std::vector<UICallbackRecord> FrameworkTest::records;
LONG_PTR FrameworkTest::answer = 0;

TEST_F(FrameworkTest, SettingWordsResolveByArea) {
    // One setting from each area: the run-time data, the printer settings and the document
    // settings.
    const DWORD run = sw_run::hPrinter, prt = sw_prt::iADU, doc = sw_doc::iJFOption;
    SetSetting(state, doc, 5);
    SetSetting(state, prt, 7);
    // SetSetting returns the value it replaces: 0 at first, then the 9 stored here.
    EXPECT_EQ(SetSetting(state, run, 9), 0);
    EXPECT_EQ(SetSetting(state, run, 10), 9);
    BYTE* cur = PageStateCurrent(state);
    INT v;
    // Reads the raw bytes to pin the layout: the printer settings start right after the devmode,
    // and the run-time data at its own offset.
    std::memcpy(&v, cur + kModelDevmodeSize + offsetof(PrtSettings, iADU), 4);
    EXPECT_EQ(v, 7);
    std::memcpy(&v, cur + kModelRunTimeOffset + offsetof(RunTimeSettings, hPrinter), 4);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(GetSetting(state, doc), 5);
    EXPECT_EQ(GetSavedSetting(state, doc), 0);
    // Commit copies the current values to the saved ones, and revert goes the other way. The 5 is
    // committed, so the later 6 is dropped and 5 comes back.
    CommitSettings(state);
    EXPECT_EQ(GetSavedSetting(state, doc), 5);
    SetSetting(state, doc, 6);
    RevertSettings(state);
    EXPECT_EQ(GetSetting(state, doc), 5);
    // Beyond the block: reads 0, writes nothing.
    const std::vector<BYTE> before(PageStateCurrent(state), PageStateCurrent(state) + kModelUICBSize);
    EXPECT_EQ(SetSetting(state, 0xFFFF, 3), 0);
    EXPECT_EQ(GetSetting(state, 0xFFFF), 0);
    EXPECT_EQ(GetSettingText(state, 0xFFFF), nullptr);
    EXPECT_EQ(std::vector<BYTE>(PageStateCurrent(state), PageStateCurrent(state) + kModelUICBSize), before);
    // v still holds the 10 read from the run-time area. It goes into the context's working block
    // only, so reading 10 and not the current copy's 7 proves which block is used.
    std::memcpy(working.data() + kModelDevmodeSize + offsetof(PrtSettings, iADU), &v, 4);
    EXPECT_EQ(GetWorkingSetting(state, prt), 10);
}

TEST_F(FrameworkTest, ConditionsHoldOnTheCurrentAndSavedCopies) {
    // Operands come before their operator. This condition compares one setting between the current
    // and the saved copy: 0 against 0 does not hold, and after the change 2 against 0 does.
    const INT changed[] = {INT(sw_doc::iJFOption), DEP_BLOCK2, INT(sw_doc::iJFOption), DEP_NE, DEP_END};
    // Compares 1 with 0 for equality, so it fails whatever the settings are.
    const INT never[] = {1, 0, DEP_EQ, DEP_END};
    EXPECT_TRUE(ConditionHolds(kConditionNone, state));
    EXPECT_TRUE(ConditionHolds(kConditionAlways, state));
    EXPECT_FALSE(ConditionHolds(never, state));
    EXPECT_FALSE(ConditionHolds(changed, state));
    SetSetting(state, sw_doc::iJFOption, 2);
    EXPECT_TRUE(ConditionHolds(changed, state));
}

TEST_F(FrameworkTest, ParseNumbers) {
    struct Case {
        const char16_t* text;
        WCHAR separator;
        LONG value;
        size_t consumed;
        bool isSigned;
    };
    // With a separator, characters that are not digits are skipped: 12x3,4 gives 123 and uses five
    // characters, the comma included. With separator 0 the first such character ends the number,
    // so 12x3 gives 12 after two. An empty field, as in ,5, gives 0 and still uses up its comma.
    const Case cases[] = {
        {u"123,45", u',', 123, 4, false}, {u"12x3,4", u',', 123, 5, false}, {u"77", u',', 77, 2, false},
        {u"12x3", 0, 12, 2, false},       {u",5", u',', 0, 1, false},       {u"-42,1", u',', -42, 4, true},
        {u"42", 0, 42, 2, true},          {u"", u',', 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        LPCWSTR p = c.text;
        // The parser moves p forward, and the distance from the start of the text is the count
        // checked below.
        LONG v = c.isSigned ? ParseSignedNumber(&p, c.separator) : LONG(ParseNumber(&p, c.separator));
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(size_t(p - c.text), c.consumed);
    }
}

TEST_F(FrameworkTest, PageStringsFollowTheMapEntries) {
    const std::pair<DWORD, std::string> cases[] = {
        {6003, "Template 7005"},        // a map number
        {6004, "0,Cell"},               // a prefix, the comma and the template text
        {6005, "Plain text"},           // not a number: the entry itself
        {6006, "3,0"},                  // map number 0: the entry itself
        {6007, "Prefix,Template 7005"},
        {7100, "Own 7100"},             // not in the map: the template module
        {65541, "Long text of type 256"},
        {9999, ""},                     // nowhere
        {0, ""},
    };
    for (const auto& [id, text] : cases) EXPECT_EQ(U8(LoadPageString(state, id, STR_PAGE_0)), text) << id;
    // Two slots: a second load into the other slot keeps the first.
    LPCWSTR a = LoadPageString(state, 6003, STR_PAGE_0);
    LPCWSTR b = LoadPageString(state, 7100, STR_PAGE_1);
    EXPECT_EQ(U8(a), "Template 7005");
    EXPECT_EQ(U8(b), "Own 7100");
    // The raw entry still has the number 7073 after its comma, where LoadPageString above put the
    // template text Cell.
    EXPECT_EQ(U8(LoadModuleString(state, stringMap, 6004, STR_MODULE_0)), "0,7073");   // without mapping
    // A caption of # and a number is looked up as a string id; other text comes back as it is.
    EXPECT_EQ(U8(TranslateCaption(state, u"#7073", STR_MODULE_1)), "Cell");
    EXPECT_EQ(U8(TranslateCaption(state, u"Caption", STR_MODULE_1)), "Caption");
}

TEST_F(FrameworkTest, OverridesWinAndAreCutToTheSlot) {
    g_pfnStringOverride = [](PageState*, DWORD id, WCHAR* buffer, DWORD bytes) -> DWORD {
        // Returning 0 means no override, and the normal lookup goes on.
        if (id != 6003) return 0;
        // An override longer than the slot.
        DWORD n = bytes / 2;
        // Fills the slot to its last character and leaves no room for a terminator. The loader has
        // to cut the text, which is why one character less than the slot is expected.
        for (DWORD i = 0; i < n; ++i) buffer[i] = u'x';
        return bytes;
    };
    // The text is copied out at once, because the later load into the same slot overwrites it.
    std::u16string text(LoadPageString(state, 6003, STR_PAGE_0));
    // The hook is global and has to be cleared, or it would still replace string 6003 in the check
    // below and in later tests.
    g_pfnStringOverride = nullptr;
    EXPECT_EQ(text.size(), kStringSlotChars - 1);
    EXPECT_EQ(U8(LoadPageString(state, 6003, STR_PAGE_0)), "Template 7005");
}

TEST_F(FrameworkTest, BuiltinTypesAndTheirDefaults) {
    const ControlTypeRecord* types = BuiltinControlTypes();
    std::vector<DWORD> withHandlers;
    for (DWORD i = 0; i < CTL_BUILTIN_COUNT; ++i) {
        EXPECT_EQ(types[i].dwTypeId, i);
        // Walks the 31 handler pointers from pfnInit on as an array. This relies on them lying
        // next to each other in the record, so a changed layout needs a new count here.
        const void* const* slots = reinterpret_cast<const void* const*>(&types[i].pfnInit);
        for (int k = 0; k < 31; ++k)
            if (slots[k]) {
                // One filled slot is enough, and the break keeps a type from being listed twice.
                withHandlers.push_back(i);
                break;
            }
    }
    // The types whose handlers are built; the others take the defaults.
    EXPECT_EQ(withHandlers, (std::vector<DWORD>{0, 3, 4, 5, 6, 7, 9, 19, 20, 21, 24, 25, 26, 27, 28, 29, 31, 33}));
    ControlDescription cd{};
    // Type 16 has no handlers of its own, so the calls below show the defaults: init, update,
    // destroy and command give 0, an id is owned only if it equals dwControlId, and CtlDefault
    // hands back the result passed in.
    cd.dwType = 16;
    cd.dwControlId = 1200;
    EXPECT_EQ(FindControlType(&cd, state), &types[16]);
    EXPECT_EQ(state->pTypeCache, &types[16]);
    EXPECT_EQ(CtlInit(nullptr, &cd, state, 1), 0);
    EXPECT_EQ(CtlUpdate(nullptr, &cd, state), 0);
    EXPECT_EQ(CtlOwnsId(&cd, state, 1200), 1);
    EXPECT_EQ(CtlOwnsId(&cd, state, 1201), 0);
    EXPECT_EQ(CtlDefault(nullptr, &cd, state, 1, nullptr), 1);
    EXPECT_EQ(CtlDefault(nullptr, &cd, state, 0, nullptr), 0);
    EXPECT_EQ(CtlDestroy(nullptr, &cd, state), 0);
    EXPECT_EQ(CtlCommand(nullptr, &cd, state, 1200, 0, 0), 0);
    cd.dwType = 47;   // unknown: no record
    EXPECT_EQ(FindControlType(&cd, state), nullptr);
    // The id matches, but without a type record the control owns nothing.
    EXPECT_EQ(CtlOwnsId(&cd, state, 1200), 0);
    cd.dwType = 1001;  // a custom type without a registry
    EXPECT_EQ(FindControlType(&cd, state), nullptr);
}

TEST_F(FrameworkTest, DefaultNeedsUpdateWalksTheDependencyList) {
    // The list ends with -1. The setting changed below is the second entry, so a check that
    // stopped at the first would miss it.
    const INT deps[] = {INT(sw_doc::iMedia), INT(sw_prt::iPF), -1};
    ControlDescription cd{};
    cd.dwType = CTL_LABEL;
    EXPECT_EQ(CtlNeedsUpdate(&cd, state), 0);   // no list
    cd.pDependencies = deps;
    EXPECT_EQ(CtlNeedsUpdate(&cd, state), 0);
    SetSetting(state, sw_prt::iPF, 1);
    EXPECT_EQ(CtlNeedsUpdate(&cd, state), 1);
    // Once committed, the current and saved values agree again and no update is due.
    CommitSettings(state);
    EXPECT_EQ(CtlNeedsUpdate(&cd, state), 0);
}

// A custom type that records its default-event calls.
LONG g_defaultEvents = 0;
// The comma expression counts the call and adds 0, so the result is just 100 more than the one
// passed in: 1 becomes 101.
LONG WINAPI FillDefault(HWND, PCCD, PageState*, LONG result) { return result + 100 + (++g_defaultEvents, 0); }
// Weighting the value by ten shows that value and result arrive in the right places: 3 and 2 give
// 32, while swapped they would give 23.
LONG WINAPI ChangeDefault(HWND, PCCD, PageState*, LONG value, void*, LONG result) { return value * 10 + result; }
ControlTypeRecord g_custom = [] {
    ControlTypeRecord r{};
    r.dwTypeId = 1005;
    // Event numbers start at 1 and the slots at 0, hence the minus one.
    r.apfnDefaultEvent[UIEVENT_FILL - 1] = reinterpret_cast<void*>(&FillDefault);
    r.apfnDefaultEvent[UIEVENT_CHANGE - 1] = reinterpret_cast<void*>(&ChangeDefault);
    return r;
}();

TEST_F(FrameworkTest, DefaultEventsReachTheTypesSlots) {
    g_pfnFindCustomType = [](DWORD id, PageState*) -> const ControlTypeRecord* { return id == 1005 ? &g_custom : nullptr; };
    ControlDescription cd{};
    cd.dwType = 1005;
    EXPECT_EQ(DefaultEventHandler(nullptr, &cd, state, 0, UIEVENT_FILL, nullptr, 1), 101);
    EXPECT_EQ(g_defaultEvents, 1);
    EXPECT_EQ(DefaultEventHandler(nullptr, &cd, state, 3, UIEVENT_CHANGE, nullptr, 2), 32);
    EXPECT_EQ(DefaultEventHandler(nullptr, &cd, state, 0, UIEVENT_APPLY, nullptr, 7), 7);   // empty slot
    EXPECT_EQ(DefaultEventHandler(nullptr, &cd, state, 0, 14, nullptr, 7), 7);              // beyond 13
    // The hook knows no type 1006, so there is no record and the result passes through unchanged.
    cd.dwType = 1006;
    EXPECT_EQ(DefaultEventHandler(nullptr, &cd, state, 0, UIEVENT_FILL, nullptr, 5), 5);
    g_pfnFindCustomType = nullptr;
}

TEST_F(FrameworkTest, ModelNotificationsCarryTheRecord) {
    ControlDescription cd{};
    cd.dwType = CTL_COMBOBOX;
    cd.dwControlId = 1300;
    cd.lCallbackId = 55;
    answer = 1;
    // Expected to reach the model as -1 in lNoPermission.
    state->dwFlags |= PS_NO_PERMISSION;
    int data = 0;
    EXPECT_EQ(NotifyModel(HWND(0x1234), state, 1300, 4, 55, UIEVENT_CHANGE, &cd, &data), 1);
    ASSERT_EQ(records.size(), 1u);
    // This reference is good only until the next notification, since adding a record may move the
    // vector's contents.
    const UICallbackRecord& r = records[0];
    EXPECT_EQ(r.lCallbackId, 55);
    EXPECT_EQ(r.hWindow, HWND(0x1234));
    EXPECT_EQ(r.lControlId, 1300);
    EXPECT_EQ(r.lEvent, UIEVENT_CHANGE);
    EXPECT_EQ(r.lValue, 4);
    EXPECT_EQ(r.pBlock, PageStateCurrent(state));
    EXPECT_EQ(r.lNoPermission, -1);
    EXPECT_EQ(r.pControl, &cd);
    EXPECT_EQ(r.pPage, nullptr);
    EXPECT_EQ(r.pData, &data);
    // No callback id: nothing is sent.
    EXPECT_EQ(NotifyModel(nullptr, state, 1300, 0, 0, UIEVENT_FILL, &cd, nullptr), 0);
    EXPECT_EQ(records.size(), 1u);
    // The page form: page description, no control, no permission word; 1 when the callback says 0.
    PageDescription page{};
    page.dwTemplateId = 500;
    page.lCallbackId = 9;
    // The template id takes the place of the control id in the record.
    EXPECT_EQ(NotifyModelPage(nullptr, state, &page, UIEVENT_CREATE), 1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].lControlId, 500);
    EXPECT_EQ(records[1].pPage, &page);
    EXPECT_EQ(records[1].pControl, nullptr);
    EXPECT_EQ(records[1].lNoPermission, 0);
    // The owner-draw form puts the structure into the block field.
    EXPECT_EQ(NotifyModelOwnerDraw(nullptr, state, 1300, 55, UIEVENT_DRAWITEM, &cd, &data), 1);
    EXPECT_EQ(records[2].pBlock, &data);
}

TEST_F(FrameworkTest, HelpTextAnswers) {
    static const char16_t kText[] = u"From the model";
    ControlDescription cd{};
    cd.dwType = CTL_CHECKBOX;
    cd.dwControlId = 1400;
    cd.lCallbackId = 3;
    cd.lTooltipId = 6003;
    POINT pt{10, 20};
    answer = reinterpret_cast<LONG_PTR>(kText);
    // The pointers are compared, not the texts: a string from the model is handed on without a
    // copy.
    EXPECT_EQ(GetControlHelpText(nullptr, &cd, state, 1400, &pt), reinterpret_cast<LPCWSTR>(kText));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].lEvent, UIEVENT_HELPTEXT);
    // A small number is taken as a string id and not as a pointer, and 7073 loads Cell.
    answer = 7073;
    EXPECT_EQ(U8(GetControlHelpText(nullptr, &cd, state, 1400, &pt)), "Cell");
    answer = 0;   // falls back to the tooltip id, through the map
    EXPECT_EQ(U8(GetControlHelpText(nullptr, &cd, state, 1400, &pt)), "Template 7005");
    // 0xFFFF from the model means no help at all, so not even the tooltip id 6003 is used.
    answer = 0xFFFF;
    EXPECT_EQ(GetControlHelpText(nullptr, &cd, state, 1400, &pt), nullptr);
    cd.lCallbackId = 0;   // the model is not asked
    answer = 0xFFFF;
    EXPECT_EQ(U8(GetControlHelpText(nullptr, &cd, state, 1400, &pt)), "Template 7005");
    // With no callback id and a tooltip id of -1 there is no source left for a text.
    cd.lTooltipId = -1;
    EXPECT_EQ(GetControlHelpText(nullptr, &cd, state, 1400, &pt), nullptr);
}

}  // namespace
