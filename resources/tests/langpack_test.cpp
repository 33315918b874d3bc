// langpack.DLL as the other modules see it through the platform layer: strings, templates,
// menu, cursors, icon, pictures, PostScript text resources, version block, entry point.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "dlg_template.h"
#include "test_support.h"
#include "windows.h"

using testsupport::U8;
using testsupport::W;

namespace {

// Shared by every helper below, which pass it on without a check. SetUpTestSuite fills it and
// SetUp guards it, so code that calls the helpers belongs in a test of this fixture.
HMODULE g_lang = nullptr;

// Loads the module once for the whole suite instead of once per test. The tests only read from it,
// so sharing one handle lets them run in any order.
class Langpack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_lang = LoadLibraryW(W(testsupport::module_path("langpack.DLL")).c_str());
    }
    static void TearDownTestSuite() {
        if (g_lang) FreeLibrary(g_lang);
        g_lang = nullptr;
    }
    // A fatal failure in SetUp makes gtest skip the test body, so when the load failed the tests
    // report this one cause and do not run their lookups with a null handle.
    void SetUp() override { ASSERT_NE(g_lang, nullptr) << "langpack.DLL did not load"; }
};

// The string of id, or nullopt-like "absent" flag when LoadStringW finds none.
bool load_string(UINT id, std::u16string& out) {
    WCHAR buf[1024];
    // LoadStringW returns 0 for a missing id and for an empty string alike, so both count as
    // absent here; EveryIdOfTheRangesIsPresent relies on that for its empty options. A string
    // longer than 1023 characters would arrive cut but still count as present.
    int n = LoadStringW(g_lang, id, buf, 1024);
    out.assign(buf, n > 0 ? size_t(n) : 0);
    return n > 0;
}

// Drops the found flag: an absent id gives an empty string, which then fails any comparison with a
// non-empty expected text. The result is UTF-8, so expected texts have to be UTF-8 too.
std::string str(UINT id) {
    std::u16string s;
    load_string(id, s);
    return U8(s);
}

// Bytes of a resource; empty when it is missing.
std::vector<uint8_t> resource(LPCWSTR name, LPCWSTR type) {
    // Each way of failing ends in an empty vector, so callers test for empty() or a minimum size
    // before they read. The bytes are copied out, so the result does not depend on the module
    // staying loaded.
    HRSRC r = FindResourceW(g_lang, name, type);
    if (!r) return {};
    HGLOBAL h = LoadResource(g_lang, r);
    const uint8_t* p = static_cast<const uint8_t*>(LockResource(h));
    DWORD n = SizeofResource(g_lang, r);
    if (!p) return {};
    return std::vector<uint8_t>(p, p + n);
}

// Little-endian read at any byte offset, without alignment needs. There is no bounds check, so the
// caller asserts the size first.
uint16_t rd16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
// Joins two 16-bit halves, low half first: the bytes 00 00 02 00 give 0x0000 and 0x0002, hence
// 0x00020000. The cast before the shift keeps a high half of 0x8000 or more out of the sign bit of
// int.
uint32_t rd32(const std::vector<uint8_t>& b, size_t at) { return rd16(b, at) | (uint32_t(rd16(b, at + 2)) << 16); }

// ---------------------------------------------------------------------------------------
// Strings

struct Quoted {
    UINT id;
    const char* text;
};
// The include file supplies the initializers, one id and text pair each; the texts are compared
// with the UTF-8 that str returns.
const Quoted kQuoted[] = {
#include "quoted_strings.inc"
};

// Most of the absent ids sit in gaps or just outside the ranges of EveryIdOfTheRangesIsPresent:
// 368 and 369 lie between 367 and 370, 7195 and 7518 are holes inside 7000-7621, and 19063, 19100
// and 19115 border the 19000 blocks. A string added there by mistake shows up here.
TEST_F(Langpack, NamedFilesAndAbsentIds) {
    EXPECT_EQ(str(19049), "WATER611.INI");
    EXPECT_EQ(str(700), "guidebook.HLP");
    EXPECT_EQ(str(19050), "stampcore.HLP");
    std::u16string s;
    for (UINT id : {7195u, 7518u, 1005u, 368u, 369u, 701u, 7622u, 19063u, 19100u, 19115u}) {
        EXPECT_FALSE(load_string(id, s)) << id << " should be absent, holds " << U8(s);
    }
}

TEST_F(Langpack, QuotedTextsAreByteExact) {
    // Guards the loop below, which would pass without checking anything if the include file were
    // empty.
    ASSERT_GE(sizeof(kQuoted) / sizeof(kQuoted[0]), 60u);
    for (const Quoted& q : kQuoted) {
        EXPECT_EQ(str(q.id), std::string(q.text)) << "string " << q.id;
    }
    // A few by hand, with their line breaks and half-width katakana.
    EXPECT_EQ(str(61984), "OK\n50");
    EXPECT_EQ(str(7562), "FAX \xEF\xBD\xB4\xEF\xBE\x97\xEF\xBD\xB0");  // FAX ｴﾗｰ
    EXPECT_EQ(str(805), "Now re-insert the pages for Manual Duplexing");
    EXPECT_EQ(str(808), "Prn Files|*.prn|EPS Files|*.eps|All Files|*.*");
    EXPECT_EQ(str(19109), "0,0,192,192,192,520,400,0,0,100,Arial,CONFIDENTIAL");
    // The two searches agree when the first line break of the string is the one that opens the
    // blank line before OK.
    EXPECT_EQ(str(7241).find("\n\nOK"), str(7241).find("\n"));
}

TEST_F(Langpack, EveryIdOfTheRangesIsPresent) {
    struct Range { UINT first, last; };
    // Both ends of a range are included, so a single id is written as a range with equal ends.
    const Range ranges[] = {{351, 367}, {370, 372}, {700, 700}, {702, 707}, {715, 716}, {760, 765},
                            {768, 768}, {770, 770}, {740, 740}, {800, 811}, {1000, 1004}, {1006, 1031},
                            {4000, 4010}, {6500, 6500}, {6502, 6502}, {6520, 6520}, {6530, 6530},
                            {6540, 6540}, {6545, 6546}, {7000, 7621}, {19000, 19062}, {19101, 19114},
                            {28007, 28007}, {28500, 28505}, {28600, 28623}, {28700, 28700},
                            {34004, 34007}, {61984, 61988}};
    // Option strings whose value in this language is "none".
    const std::set<UINT> empty_options = {19055, 19057, 19060, 19061, 19062};
    int present = 0;
    std::u16string s;
    for (const Range& r : ranges) {
        for (UINT id = r.first; id <= r.last; ++id) {
            // The two holes of the 7000-7621 block; NamedFilesAndAbsentIds checks that they really
            // are absent.
            if (id == 7195 || id == 7518) continue;
            bool has = load_string(id, s);
            // Empty options are checked and not just skipped, so giving one of them a value fails
            // here. They do not enter the count.
            if (empty_options.count(id)) {
                EXPECT_FALSE(has) << id;
                continue;
            }
            EXPECT_TRUE(has) << "string " << id << " missing";
            present += has;
        }
    }
    // The ranges span 839 ids; without the two holes and the five empty options 832 remain.
    // Extending a range means changing this sum as well.
    EXPECT_EQ(present, 832);
    // The options of the watermark add-on in this language.
    EXPECT_EQ(str(19051), "1");
    EXPECT_EQ(str(19052), "0");
    EXPECT_EQ(str(19053), "0");
    EXPECT_EQ(str(19054), "0");
    EXPECT_EQ(str(19056), "0,0,0");
    EXPECT_EQ(str(19058), "0");
    EXPECT_EQ(str(19059), "\xC2\xB0");  // the degree sign
}

// A line is ten numeric fields, a name and a text. In
// "0,0,192,192,192,520,400,0,0,100,Arial,CONFIDENTIAL" fields 0 to 9 are the numbers, field 10 is
// Arial and the rest is CONFIDENTIAL.
TEST_F(Langpack, DefaultWatermarksHaveTwelveFields) {
    for (UINT id = 19101; id <= 19114; ++id) {
        std::string line = str(id);
        ASSERT_FALSE(line.empty()) << id;
        EXPECT_LE(line.size(), 255u);
        size_t pos = 0;
        // Looks for eleven commas only; whatever follows the last one is the twelfth field, so
        // that text may itself contain commas.
        for (int f = 0; f < 11; ++f) {
            size_t comma = line.find(',', pos);
            ASSERT_NE(comma, std::string::npos) << id << " field " << f;
            std::string field = line.substr(pos, comma - pos);
            if (f < 10) {
                ASSERT_FALSE(field.empty()) << id;
                // Only the first two fields may carry a minus sign. The check is on the characters
                // used, not on the range of the value.
                EXPECT_EQ(field.find_first_not_of(f < 2 ? "-0123456789" : "0123456789"), std::string::npos)
                    << id << " field " << f << " " << field;
            } else {
                // A LOGFONT face name has room for 31 characters and a NUL. size() counts UTF-8
                // bytes, which makes the limit stricter for a name outside ASCII.
                EXPECT_LE(field.size(), 31u);
            }
            pos = comma + 1;
        }
        EXPECT_FALSE(line.substr(pos).empty()) << id;
    }
}

// Strings are stored in blocks of 16 under the name id / 16 + 1. For 19049 that is 1190 + 1 =
// 1191, the block holding 19040 to 19055.
TEST_F(Langpack, DefaultLanguageLookups) {
    // Tagged with language 1033, found with the default language as well.
    HRSRC any = FindResourceW(g_lang, MAKEINTRESOURCEW(19049 / 16 + 1), RT_STRING);
    HRSRC us = FindResourceExW(g_lang, RT_STRING, MAKEINTRESOURCEW(19049 / 16 + 1),
                               MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT));
    EXPECT_NE(any, nullptr);
    // Equal handles show that both lookups reached the same resource entry, not two language
    // copies with the same content.
    EXPECT_EQ(any, us);
}

// ---------------------------------------------------------------------------------------
// Templates

constexpr uint32_t kPageStyle = 0x48C00040;
// Unlike the page style, this one has WS_VISIBLE set and neither WS_CHILD nor WS_DISABLED. The
// tests compare the whole word, so a change to any style bit of a template has to be made here
// too.
constexpr uint32_t kModalStyle = 0x90C820C4;

// What one template must look like. A row with a name leaves id at 0, so tests that pick out a
// template by e.id do not match it by accident.
struct Expected {
    const char16_t* name;  // null: numeric id
    UINT id;
    uint32_t style;
    // With -1 the expected caption is caption_text; if that is null as well, any caption passes as
    // long as it is not empty.
    int caption_id;        // string id of the caption; 0 none; -1 given text
    const char* caption_text;
    std::vector<std::pair<UINT, UINT>> ids;  // ranges of control ids
};

// The order of the rows matters: ControlsHaveTheClassesOfTheirTypes takes the watermark page by
// its index, 17. New rows belong at the end.
const std::vector<Expected>& expected_templates() {
    static const std::vector<Expected> t = {
        {nullptr, 1000, kPageStyle, 7002, nullptr, {{1001, 1060}, {302, 302}, {300, 300}}},
        {nullptr, 2000, kPageStyle, 7305, nullptr, {{2001, 2013}, {1058, 1059}, {300, 300}}},
        {nullptr, 3000, kPageStyle, 7336, nullptr, {{3001, 3025}, {3027, 3027}, {1058, 1059}, {300, 300}}},
        {nullptr, 4000, kPageStyle, 7466, nullptr, {{4001, 4014}, {300, 300}}},
        {nullptr, 5000, kPageStyle, 7491, nullptr, {{5001, 5037}}},
        {nullptr, 6000, kPageStyle, 7420, nullptr, {{6001, 6024}, {6026, 6034}, {1058, 1059}, {300, 300}}},
        {nullptr, 7000, kPageStyle, 7581, nullptr, {{7001, 7015}}},
        {nullptr, 8000, kPageStyle, 7290, nullptr, {{8001, 8011}, {1058, 1059}}},
        {nullptr, 1500, kModalStyle, 7231, nullptr, {{1501, 1505}, {2, 2}}},
        {nullptr, 2500, kModalStyle, 7179, nullptr, {{2501, 2561}, {1, 2}, {300, 300}}},
        {nullptr, 3500, kModalStyle, 0, nullptr, {{3501, 3540}}},
        {nullptr, 4500, kModalStyle, 7420, nullptr, {{4501, 4528}, {4532, 4532}, {1, 2}, {300, 300}}},
        {nullptr, 5500, kModalStyle, 7549, nullptr, {{5501, 5519}, {1, 2}}},
        {nullptr, 6500, kModalStyle, 7242, nullptr, {{6501, 6514}, {2, 2}, {300, 300}}},
        {nullptr, 7500, kModalStyle, 7462, nullptr, {{7501, 7507}, {1, 2}, {300, 300}}},
        {nullptr, 201, 0x80C800C0, -1, "Font Substitution", {{3005, 3005}, {3007, 3007}, {202, 204}, {1, 2}}},
        {u"AboutBox", 0, kModalStyle, 0, nullptr, {{750, 752}, {1, 1}}},
        {nullptr, 19000, kPageStyle, -1, "Watermark", {{19001, 19034}}},
        {nullptr, 19100, kModalStyle, -1, nullptr,
         {{19001, 19012}, {19017, 19021}, {19026, 19031}, {19033, 19034}, {1, 2}, {306, 306}}},
        {nullptr, 19200, kModalStyle, -1, nullptr,
         {{19001, 19012}, {19017, 19021}, {19026, 19031}, {19033, 19034}, {1, 2}, {306, 306}}},
    };
    return t;
}

std::string tname(const Expected& e) { return e.name ? U8(e.name) : std::to_string(e.id); }

// Looks a template up by name or by number and parses it. On failure, why holds "missing" or
// whatever the parser reported, which the callers print with their assertion.
bool load_template(const Expected& e, dlgtpl::Template& t, std::string& why) {
    std::vector<uint8_t> b = resource(e.name ? e.name : MAKEINTRESOURCEW(e.id), RT_DIALOG);
    if (b.empty()) {
        why = "missing";
        return false;
    }
    return dlgtpl::parse_template(b.data(), b.size(), t, &why);
}

// A control's text field can hold a resource number instead of characters; such a control counts
// as having no text.
std::u16string text_of(const dlgtpl::Item& it) { return it.text.is_ordinal ? u"" : it.text.text; }

// Class of every control id by the control types of the model's tables (ids are the same
// class wherever they appear).
std::map<UINT, std::u16string> expected_classes() {
    // Ids that are left out of this map are plain labels and frames, which
    // ControlsHaveTheClassesOfTheirTypes checks by a looser rule. An id entered twice keeps the
    // class set last.
    std::map<UINT, std::u16string> m;
    auto set = [&](std::initializer_list<UINT> ids, const char16_t* cls) {
        for (UINT id : ids) m[id] = cls;
    };
    auto range = [&](UINT a, UINT b, const char16_t* cls) {
        for (UINT id = a; id <= b; ++id) m[id] = cls;
    };
    set({1003, 1029, 1042, 1047, 4007, 5027, 5030, 6020, 2520, 2523, 2538, 2547, 2552, 2555, 2558, 3507, 3534,
         3537, 4513, 4516, 4522, 4525, 6503, 6506, 7503, 7506},
        u"PANELCORE_SPINNER");
    set({1058, 1060, 2013, 7004, 2543, 751, 1026, 1050, 1054, 1056, 2002, 2007, 3013, 3014, 5036, 7005, 2507},
        u"PANELCORE_IMAGE");
    set({2501}, u"PANELCORE_TABCONTROL");
    set({3002}, u"PANELCORE_PAGE");
    set({1010, 1012, 1014, 1016, 1019, 1021, 1023, 1031, 1033, 1035, 1037, 1039, 1044, 2012, 3024, 4002, 4004,
         5008, 6009, 6011, 6013, 6015, 6017, 6034, 7003, 7007, 7009, 7011, 7013, 7015, 2504, 2510, 2512, 2514,
         2525, 2532, 2534, 2536, 2549, 2561, 3531, 4507, 4509, 4518, 4528, 19013},
        u"COMBOBOX");
    set({1025, 1059, 4009, 4011, 5019, 8002, 3525, 203, 204, 752}, u"LISTBOX");
    set({1002, 1028, 1041, 1046, 4006, 5026, 5029, 6019, 2519, 2522, 2537, 2546, 2551, 2554, 2557, 3506, 3533,
         3536, 4512, 4515, 4521, 4524, 6502, 6505, 7502, 7505, 5011, 5013, 5032, 5034, 1502, 1504, 3524, 3526,
         5507, 5510, 5512, 5514, 5516, 5518, 6005, 6030, 3513, 19002},
        u"EDIT");
    set({3007, 3009, 3011, 19004, 19008, 19010, 19017, 19019}, u"SCROLLBAR");
    set({1007, 1008, 2004, 2005, 2009, 2010, 3016, 3017, 5002, 5003, 6002, 6003, 6027, 6028, 2540, 2541, 2542,
         3518, 3519, 3520, 3529, 3530, 6512, 6513, 19033, 19034, 1051, 1055, 1057, 2003, 2008, 3019, 3020, 3022,
         3025, 3027, 4012, 4013, 5005, 5014, 5015, 5016, 5023, 5024, 5031, 5033, 6021, 6023, 8003, 2505, 2506,
         2515, 2517, 3501, 3508, 3509, 3510, 3511, 3512, 3515, 3516, 3517, 3521, 3522, 3523, 3532, 3535, 4502,
         4503, 4504, 4505, 4519, 4532, 5502, 5503, 5504, 5505, 5509, 5511, 5513, 5515, 5517, 7507, 19022, 19023,
         19024, 1048, 1052, 302, 300, 4014, 5006, 5017, 5020, 5021, 5037, 6024, 6032, 8004, 8005, 8006, 8007,
         1505, 3502, 3503, 3504, 3505, 3527, 3528, 3538, 3539, 3540, 1, 2, 306, 6514, 202, 19003, 19006, 19012,
         19014, 19015, 19016, 6006, 6031, 3514, 5519, 5001, 5004, 5007, 5009, 5018, 5022, 5035, 6026, 8001, 2502,
         2516, 2529, 2539, 2544, 2545, 2559},
        u"BUTTON");
    set({1020, 1022, 1027, 1030, 1032, 1034, 1036, 1038, 1040, 1043, 1045, 2011, 4008, 4010, 5010, 5012, 5025,
         5028, 6004, 6010, 6014, 6029, 6033, 7012, 8009, 8011, 2503, 2508, 2509, 2511, 2513, 2518, 2521, 2524,
         2526, 2527, 2528, 2530, 2531, 2533, 2535, 2548, 2550, 2553, 2556, 2560, 4508, 4520, 4523, 4527, 6507,
         6509, 19001, 19005, 19009, 19011, 19018, 19020, 750, 3010, 3012},
        u"STATIC");
    // Template 201 uses 3005 as a label, which contradicts this range; the class test therefore
    // swaps in a separate map for that template.
    range(3003, 3006, u"BUTTON");
    return m;
}

// The button styles folded into what the user sees: plain and default push buttons are one kind,
// and so are manual and automatic check boxes or radio buttons.
enum ButtonKind { kPush, kCheck, kRadio, kGroup, kOwner };
// Not every id of the BUTTON class is listed: one that is missing here, such as 3501, has its
// class checked but not its kind.
std::map<UINT, ButtonKind> expected_button_kinds() {
    std::map<UINT, ButtonKind> m;
    for (UINT id : {5001u, 5004u, 5007u, 5009u, 5018u, 5022u, 5035u, 6026u, 8001u, 2502u, 2516u, 2529u, 2539u,
                    2544u, 2545u, 2559u})
        m[id] = kGroup;
    for (UINT id : {1007u, 1008u, 2004u, 2005u, 2009u, 2010u, 3003u, 3004u, 3005u, 3006u, 3016u, 3017u, 5002u,
                    5003u, 6002u, 6003u, 6027u, 6028u, 2540u, 2541u, 2542u, 3518u, 3519u, 3520u, 3529u, 3530u,
                    6512u, 6513u, 19033u, 19034u})
        m[id] = kRadio;
    for (UINT id : {1051u, 1055u, 1057u, 2003u, 2008u, 3019u, 3020u, 3022u, 3025u, 3027u, 4012u, 4013u, 5005u,
                    5014u, 5015u, 5016u, 5023u, 5024u, 5031u, 5033u, 6021u, 6023u, 8003u, 2505u, 2506u, 2515u,
                    2517u, 4502u, 4503u, 4504u, 4505u, 4519u, 4532u, 5502u, 5503u, 5504u, 5505u, 5509u, 5511u,
                    5513u, 5515u, 5517u, 7507u, 19022u, 19023u, 19024u})
        m[id] = kCheck;
    for (UINT id : {1048u, 1052u, 302u, 300u, 4014u, 5006u, 5017u, 5020u, 5021u, 5037u, 6024u, 6032u, 8004u,
                    8005u, 8006u, 8007u, 1505u, 1u, 2u, 306u, 6514u, 202u, 19003u, 19006u, 19012u, 19014u,
                    19015u, 19016u, 6006u, 6031u})
        m[id] = kPush;
    m[5519] = kOwner;
    return m;
}

// The button type sits in the low four bits of the style: 0x50010009 gives 9, BS_AUTORADIOBUTTON,
// so kRadio. Values without a case of their own, BS_OWNERDRAW (0xB) among them, count as kOwner.
ButtonKind kind_of(uint32_t style) {
    switch (style & 0xF) {
        case 0: case 1: return kPush;
        case 2: case 3: case 5: case 6: return kCheck;
        case 4: case 9: return kRadio;
        case 7: return kGroup;
        default: return kOwner;
    }
}

TEST_F(Langpack, TemplatesHaveTheirStylesCaptionsAndIds) {
    for (const Expected& e : expected_templates()) {
        SCOPED_TRACE("template " + tname(e));
        dlgtpl::Template t;
        std::string why;
        ASSERT_TRUE(load_template(e, t, why)) << why;
        EXPECT_EQ(t.style, e.style);
        EXPECT_TRUE(t.has_font);
        EXPECT_EQ(U8(t.face), "MS UI Gothic");
        EXPECT_EQ(t.point_size, 9);
        if (e.caption_id > 0) {
            // The template carries its own copy of the caption, so changing the string in the
            // table without the template, or the other way round, fails here.
            EXPECT_EQ(U8(t.caption), str(UINT(e.caption_id)));
        } else if (e.caption_id == 0) {
            EXPECT_TRUE(t.caption.empty()) << U8(t.caption);
        } else if (e.caption_text) {
            EXPECT_EQ(U8(t.caption), e.caption_text);
        } else {
            EXPECT_FALSE(t.caption.empty());
        }
        std::multiset<UINT> got;
        for (const auto& it : t.items) {
            // Controls without a number have the id -1, which reads as 0xFFFF from a plain
            // template's 16-bit field and as 0xFFFFFFFF from an extended template's 32-bit one.
            if (it.id != 0xFFFF && it.id != 0xFFFFFFFF) got.insert(it.id);
        }
        // Multisets ignore the order of the controls but keep repeats, so an id used twice in a
        // template fails just as a missing or surplus one does.
        std::multiset<UINT> want;
        for (auto [a, b] : e.ids)
            for (UINT id = a; id <= b; ++id) want.insert(id);
        EXPECT_EQ(got, want);
    }
}

TEST_F(Langpack, ControlsHaveTheClassesOfTheirTypes) {
    const auto classes = expected_classes();
    const auto kinds = expected_button_kinds();
    // Counted over all templates together and compared with the totals after the loop.
    std::map<std::u16string, int> panel_counts;
    for (const Expected& e : expected_templates()) {
        SCOPED_TRACE("template " + tname(e));
        dlgtpl::Template t;
        std::string why;
        ASSERT_TRUE(load_template(e, t, why)) << why;
        for (const auto& it : t.items) {
            std::u16string cls = dlgtpl::class_name(it.cls);
            // rfind with position 0 can only match at the start, which makes it a prefix test.
            if (cls.rfind(u"PANELCORE_", 0) == 0) panel_counts[cls]++;
            // The bit is WS_CHILD, which a control needs to live inside its dialog.
            EXPECT_NE(it.style & 0x40000000u, 0u) << it.id << " is not a child";
            // Unnumbered controls can only be labels. They leave the loop here because the
            // id-based lookups below cannot tell them apart.
            if (it.id == 0xFFFF || it.id == 0xFFFFFFFF) {
                EXPECT_EQ(U8(cls), "STATIC");
                continue;
            }
            // The font substitution dialog numbers its two labels like controls of the image page.
            static const std::map<UINT, std::u16string> fontsub = {
                {3005, u"STATIC"}, {3007, u"STATIC"}, {203, u"LISTBOX"}, {204, u"LISTBOX"},
                {202, u"BUTTON"}, {1, u"BUTTON"}, {2, u"BUTTON"}};
            const auto& map = e.id == 201 ? fontsub : classes;
            auto c = map.find(it.id);
            if (c != map.end()) {
                EXPECT_EQ(U8(cls), U8(c->second)) << "control " << it.id;
            } else {
                // Plain labels and frames.
                EXPECT_TRUE(cls == u"STATIC" || (cls == u"BUTTON" && kind_of(it.style) == kGroup))
                    << "control " << it.id << " " << U8(cls);
            }
            auto k = kinds.find(it.id);
            // Template 201 is left out because it gives some of these ids to other controls: 3005
            // is a radio button on the image page but a label there.
            if (k != kinds.end() && cls == u"BUTTON" && e.id != 201) {
                EXPECT_EQ(kind_of(it.style), k->second) << "control " << it.id;
            }
            // Owner-drawn buttons paint their own face and need no text; template 3500 is exempt
            // as a whole. Numbered group frames do fall under this check.
            if (cls == u"BUTTON" && kind_of(it.style) != kOwner && e.id != 3500) {
                EXPECT_FALSE(text_of(it).empty()) << "button " << it.id << " has no text";
            }
        }
    }
    // The class table lists 26 spinner ids, and each of them occurs in one template.
    EXPECT_EQ(panel_counts[u"PANELCORE_SPINNER"], 26);
    // The class table has 17 image ids. Sixteen occur once and 1058 occurs on five pages (1000,
    // 2000, 3000, 6000 and 8000), so 16 + 5 = 21.
    EXPECT_EQ(panel_counts[u"PANELCORE_IMAGE"], 21);
    EXPECT_EQ(panel_counts[u"PANELCORE_TABCONTROL"], 1);
    EXPECT_EQ(panel_counts[u"PANELCORE_PAGE"], 1);
    // The watermark check boxes are not automatic.
    dlgtpl::Template wm;
    std::string why;
    // Row 17 of the table is the watermark page, template 19000.
    ASSERT_TRUE(load_template(expected_templates()[17], wm, why));
    for (const auto& it : wm.items)
        if (it.id >= 19022 && it.id <= 19024) {
            // 2 is BS_CHECKBOX, 3 would be BS_AUTOCHECKBOX. kind_of folds both into kCheck, so the
            // exact value needs this check of its own. A manual box does not toggle by itself; its
            // dialog has to set the state.
            EXPECT_EQ(it.style & 0xF, 2u) << it.id;
        }
}

// Splits a creation text into its numbers.
std::vector<long> numbers(const std::u16string& s) {
    // "10,400,10" becomes {10, 400, 10} and an empty text gives no numbers. A field that is not a
    // number reads as 0, so callers check the count before they index and then judge the values.
    std::vector<long> v;
    std::string a = U8(s);
    std::stringstream ss(a);
    std::string f;
    while (std::getline(ss, f, ',')) v.push_back(std::strtol(f.c_str(), nullptr, 10));
    return v;
}

TEST_F(Langpack, CreationTextsOfPanelControls) {
    // Keyed by template id and control id, because a control id such as 1058 appears in several
    // templates.
    std::map<std::pair<UINT, UINT>, std::string> given = {
        {{1000, 1003}, "1,999,1,0,0,1002"},
        {{1000, 1029}, "25,400,1,0,0,1028"},
        {{4500, 4522}, "80,6000,1,1,1,4521"},
        {{6500, 6503}, "0,0,1,0,0,6502"},
        {{3000, 3007}, "10,400,10"},
        {{3000, 3009}, "-50,50,10,3010,0,0,0,0,37"},
        {{1000, 1058}, "1220"},
        {{1000, 1060}, "1279"},
    };
    int seen_given = 0;
    for (const Expected& e : expected_templates()) {
        SCOPED_TRACE("template " + tname(e));
        dlgtpl::Template t;
        std::string why;
        ASSERT_TRUE(load_template(e, t, why)) << why;
        // Collected in a pass of its own, since a companion may stand before or after the control
        // that names it.
        std::set<UINT> ids;
        for (const auto& it : t.items) ids.insert(it.id);
        for (const auto& it : t.items) {
            std::u16string cls = dlgtpl::class_name(it.cls);
            std::string text = U8(text_of(it));
            auto g = given.find({e.id, it.id});
            if (g != given.end()) {
                EXPECT_EQ(text, g->second) << it.id;
                ++seen_given;
            }
            if (cls == u"PANELCORE_SPINNER") {
                // min, max, step, decimals, defer, buddy: the buddy is the edit in front of it.
                std::vector<long> n = numbers(text_of(it));
                // Fatal, because the checks below index up to n[5]. Control 1003 shows the form:
                // "1,999,1,0,0,1002" runs from 1 to 999 in steps of 1, with no decimals and with
                // edit 1002 as its buddy.
                ASSERT_EQ(n.size(), 6u) << it.id << " " << text;
                // Equal limits are allowed: the spinner 6503 has "0,0,1,0,0,6502".
                EXPECT_LE(n[0], n[1]) << it.id;
                EXPECT_LE(n[3], 3) << it.id;
                EXPECT_EQ(n[5], long(it.id - 1)) << it.id;
                EXPECT_TRUE(ids.count(UINT(n[5]))) << it.id;
            } else if (cls == u"PANELCORE_IMAGE") {
                // Empty, or a bitmap of setupui (751, 1000-1306).
                if (!text.empty()) {
                    // A text that does not start with a number reads as 0, which lies outside the
                    // accepted values and fails.
                    long b = std::strtol(text.c_str(), nullptr, 10);
                    EXPECT_TRUE(b == 751 || (b >= 1000 && b <= 1306)) << it.id << " " << text;
                }
            } else if (cls == u"SCROLLBAR" && (e.id == 3000)) {
                std::vector<long> n = numbers(text_of(it));
                ASSERT_GE(n.size(), 3u) << it.id;
                EXPECT_LT(n[0], n[1]);
                // Fields 3 to 6 name companion controls and 0 means none. In
                // "-50,50,10,3010,0,0,0,0,37" only 3010 is looked up; the fields after index 6 are
                // not checked. A text with just three fields skips the loop.
                for (size_t k = 3; k < 7 && k < n.size(); ++k)
                    if (n[k]) {
                        EXPECT_TRUE(ids.count(UINT(n[k]))) << it.id << " companion " << n[k];
                    }
            }
        }
    }
    // Catches a row of the table whose control was not met at all, which the comparison inside the
    // loop could not notice.
    EXPECT_EQ(seen_given, int(given.size()));
}

// Rectangle of a control as it takes room on the page; a drop-down list counts with its
// closed height (the list opens over the controls below it).
struct Box { int l, t, r, b; };
// Turns position and size into edges, with right and bottom just past the control. A combo box
// with a height of 80 counts as 12 high, while one of 10 keeps its 10.
Box box_of(const dlgtpl::Item& it) {
    int h = it.cy;
    if (dlgtpl::class_name(it.cls) == u"COMBOBOX" && h > 12) h = 12;
    return {it.x, it.y, it.x + it.cx, it.y + h};
}
// Only a group frame (type 7, BS_GROUPBOX) or the tab control may enclose others;
// NoTwoControlsOverlap treats any other pair sharing room as an error.
bool is_container(const dlgtpl::Item& it) {
    std::u16string cls = dlgtpl::class_name(it.cls);
    return (cls == u"BUTTON" && (it.style & 0xF) == 7) || cls == u"PANELCORE_TABCONTROL";
}
// The comparisons are strict, so controls that merely touch do not overlap: one ending at 50 and
// another starting at 50 are fine.
bool intersects(const Box& a, const Box& b) { return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b; }
// Shared edges count as inside, so a control may reach right up to the border of its frame.
bool contains(const Box& o, const Box& i) { return o.l <= i.l && o.t <= i.t && i.r <= o.r && i.b <= o.b; }

TEST_F(Langpack, NoTwoControlsOverlap) {
    for (const Expected& e : expected_templates()) {
        SCOPED_TRACE("template " + tname(e));
        dlgtpl::Template t;
        std::string why;
        ASSERT_TRUE(load_template(e, t, why)) << why;
        Box page{0, 0, t.cx, t.cy};
        for (size_t i = 0; i < t.items.size(); ++i) {
            const auto& a = t.items[i];
            Box ba = box_of(a);
            EXPECT_TRUE(ba.r > ba.l && ba.b > ba.t) << a.id << " has no size";
            EXPECT_TRUE(contains(page, ba)) << a.id << " lies outside the template";
            // Starting at i + 1 visits each pair once, which is why containment has to be tried in
            // both directions below.
            for (size_t j = i + 1; j < t.items.size(); ++j) {
                const auto& b = t.items[j];
                Box bb = box_of(b);
                if (!intersects(ba, bb)) continue;
                // A frame or the tab control may hold other controls, wholly.
                if (is_container(a) && contains(ba, bb)) continue;
                if (is_container(b) && contains(bb, ba)) continue;
                // Reached also when a control sticks out of its frame, since that is overlap
                // without containment. The failure is not fatal, so one run lists all colliding
                // pairs of the template.
                ADD_FAILURE() << "controls " << a.id << " and " << b.id << " overlap";
            }
            // panelcore's tab control puts its row of tabs (12 dialog units) directly above
            // its rectangle: that strip must be free and on the template.
            if (dlgtpl::class_name(a.cls) == u"PANELCORE_TABCONTROL") {
                // The strip ends where the tab control begins, at ba.t, so it does not touch the
                // control's own rectangle. Frames get no exemption here: one reaching into the
                // strip fails too.
                Box strip{ba.l, ba.t - 12, ba.r, ba.t};
                EXPECT_TRUE(contains(page, strip)) << "the tabs of " << a.id << " lie outside the template";
                for (const auto& b : t.items)
                    EXPECT_FALSE(&b != &a && intersects(strip, box_of(b))) << b.id << " covers the tabs";
            }
        }
    }
}

TEST_F(Langpack, ParserRejectsTruncatedTemplates) {
    std::vector<uint8_t> b = resource(MAKEINTRESOURCEW(201), RT_DIALOG);
    ASSERT_FALSE(b.empty());
    dlgtpl::Template t;
    ASSERT_TRUE(dlgtpl::parse_template(b.data(), b.size(), t));
    EXPECT_FALSE(t.extended);
    // The ids of template 201 add up to seven: 3005, 3007, 202 to 204, 1 and 2.
    EXPECT_EQ(t.items.size(), 7u);
    // The cuts fall inside the 18-byte fixed header, shortly after it, halfway through and three
    // bytes before the end, so different stages of the parser meet the end of the data.
    for (size_t cut : {size_t(4), size_t(20), b.size() / 2, b.size() - 3}) {
        EXPECT_FALSE(dlgtpl::parse_template(b.data(), cut, t)) << cut;
    }
    std::vector<uint8_t> ex = resource(MAKEINTRESOURCEW(1000), RT_DIALOG);
    ASSERT_TRUE(dlgtpl::parse_template(ex.data(), ex.size(), t));
    EXPECT_TRUE(t.extended);
}

// ---------------------------------------------------------------------------------------
// Menu, cursors, icon, pictures

TEST_F(Langpack, OptionsMenu) {
    std::vector<uint8_t> m = resource(MAKEINTRESOURCEW(300), RT_MENU);
    ASSERT_GE(m.size(), 4u);
    EXPECT_EQ(rd16(m, 0), 0);  // version
    // The second word counts extra header bytes between the 4-byte header and the first item; it
    // is usually 0.
    size_t at = 4 + rd16(m, 2);
    std::vector<std::pair<UINT, std::string>> items;
    // Each item is a flag word, an id word and a NUL-terminated UTF-16 text. "&Messages" takes 2 +
    // 2 + 10 * 2 = 24 bytes.
    while (at + 4 <= m.size()) {
        uint16_t flags = rd16(m, at);
        at += 2;
        // Fatal, because a popup entry has no id word; reading on would take the start of its text
        // for an id.
        ASSERT_EQ(flags & 0x10, 0) << "no popups";
        uint16_t id = rd16(m, at);
        at += 2;
        std::u16string text;
        while (at + 2 <= m.size() && rd16(m, at)) {
            text.push_back(char16_t(rd16(m, at)));
            at += 2;
        }
        at += 2;
        items.push_back({id, U8(text)});
        // 0x80 marks the last item of a menu. Stopping on it keeps padding after the menu from
        // being read as another item.
        if (flags & 0x80) break;  // last item
    }
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (std::pair<UINT, std::string>{301, "Help H&ints"}));
    EXPECT_EQ(items[1], (std::pair<UINT, std::string>{302, "&Messages"}));
    EXPECT_EQ(items[2].first, 303u);
}

TEST_F(Langpack, WatermarkCursorsAndIcon) {
    for (UINT id : {19000u, 19001u}) {
        SCOPED_TRACE(id);
        std::vector<uint8_t> g = resource(MAKEINTRESOURCEW(id), RT_GROUP_CURSOR);
        // A 6-byte directory header and one 14-byte entry, whose data size is at offset 14 and
        // whose image id is at offset 18.
        ASSERT_EQ(g.size(), 6u + 14u);
        EXPECT_EQ(rd16(g, 2), 2);  // cursors
        ASSERT_EQ(rd16(g, 4), 1);  // one image
        EXPECT_EQ(rd16(g, 6), 32);
        EXPECT_EQ(rd16(g, 8), 64);  // the XOR and AND masks
        std::vector<uint8_t> c = resource(MAKEINTRESOURCEW(rd16(g, 18)), RT_CURSOR);
        // A 4-byte hot spot, a 40-byte bitmap header, a palette of two 4-byte colors, and two
        // masks of 32 * 32 / 8 = 128 bytes each.
        ASSERT_GE(c.size(), 4u + 40u + 8u + 256u);
        EXPECT_EQ(rd16(c, 0), 16);  // hot spot
        EXPECT_EQ(rd16(c, 2), 16);
        EXPECT_EQ(rd32(c, 4), 40u);
        EXPECT_EQ(rd32(c, 8), 32u);
        EXPECT_EQ(rd32(c, 12), 64u);
        // The size in the directory entry covers the whole cursor resource, including the hot spot
        // in front of the bitmap header.
        EXPECT_EQ(rd32(g, 14), uint32_t(c.size()));
    }
    std::vector<uint8_t> g = resource(MAKEINTRESOURCEW(700), RT_GROUP_ICON);
    ASSERT_EQ(g.size(), 6u + 14u);
    EXPECT_EQ(rd16(g, 2), 1);
    ASSERT_EQ(rd16(g, 4), 1);
    // Icon entries store width and height as single bytes, where cursor entries use words.
    EXPECT_EQ(g[6], 32);
    EXPECT_EQ(g[7], 32);
    std::vector<uint8_t> i = resource(MAKEINTRESOURCEW(rd16(g, 18)), RT_ICON);
    ASSERT_GE(i.size(), 40u);
    // An icon image has no hot spot, so its bitmap header starts at 0 and the width is at 4, not
    // at 8 as in the cursors.
    EXPECT_EQ(rd32(i, 4), 32u);
    EXPECT_EQ(rd32(g, 14), uint32_t(i.size()));
}

TEST_F(Langpack, EightMetafilePictures) {
    for (const char16_t* name : {u"LFACEDNLE", u"LFACEDNSE", u"LFACEUPLE", u"LFACEUPSE", u"PFACEDNLE",
                                 u"PFACEDNSE", u"PFACEUPLE", u"PFACEUPSE"}) {
        SCOPED_TRACE(U8(name));
        std::vector<uint8_t> m = resource(name, u"METAFILE");
        ASSERT_GE(m.size(), 18u + 6u);
        EXPECT_EQ(rd16(m, 0), 1);  // memory metafile
        EXPECT_EQ(rd16(m, 2), 9);
        EXPECT_EQ(rd16(m, 4), 0x0300);
        // Metafile sizes are counted in 16-bit words, hence the doubling here and in the record
        // loop.
        EXPECT_EQ(size_t(rd32(m, 6)) * 2, m.size());
        // Records chain to the end-of-file record, each within the file.
        size_t at = 18;
        uint32_t biggest = 0;
        bool eof = false;
        while (at + 6 <= m.size()) {
            uint32_t words = rd32(m, at);
            // A record's size and function number alone take three words. Insisting on them also
            // guarantees that the loop moves forward.
            ASSERT_GE(words, 3u);
            ASSERT_LE(at + size_t(words) * 2, m.size());
            if (words > biggest) biggest = words;
            if (rd16(m, at + 4) == 0) {
                // Function 0 ends the metafile. It counts only when its six bytes are the last
                // ones, so trailing data leaves eof false.
                eof = at + 6 == m.size();
                break;
            }
            at += size_t(words) * 2;
        }
        EXPECT_TRUE(eof);
        // The header states the size of the largest record in words, which a player can use to
        // size its buffer; it has to match what the loop found.
        EXPECT_EQ(rd32(m, 12), biggest);
    }
    // Found by the lower-case name too.
    EXPECT_FALSE(resource(u"pfaceupse", u"METAFILE").empty());
}

// ---------------------------------------------------------------------------------------
// PostScript text resources

std::string ps_text(UINT id, const std::vector<uint8_t>& r) {
    // Strips five framing bytes: the 2-byte length in front and CR, LF and NUL behind. The
    // resource must be at least that long. Tests that run the text add a line end of their own.
    return std::string(reinterpret_cast<const char*>(r.data()) + 2, r.size() - 5);
}

// Runs gs on text; returns its exit code and, with the txtwrite device, the text it printed.
int run_gs(const std::string& text, const std::string& device, std::string* printed = nullptr) {
    // All runs share the same file names in this directory, so each run overwrites the job of the
    // one before.
    std::string dir = testsupport::layer_root();
    std::string in = dir + "/job.ps", out = dir + "/job.txt";
    {
        std::ofstream f(in, std::ios::binary | std::ios::trunc);
        f << text;
    }
    // Without this, a run that produced no output would leave the text of an earlier run to be
    // read as its own.
    std::remove(out.c_str());
    // NOPAUSE and BATCH keep gs from waiting for input between pages and after the job, which
    // would hang the test.
    std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=" + device + " -sOutputFile=" + out + " " +
                      in + " >" + dir + "/gs.log 2>&1";
    int rc = std::system(cmd.c_str());
    if (printed) {
        std::ifstream f(out);
        std::stringstream ss;
        ss << f.rdbuf();
        *printed = ss.str();
    }
    // Gives -1 when the command did not exit normally, for instance when a signal ended it. If gs
    // is not installed, the shell exits with 127, so checks for 0 fail in both cases.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST_F(Langpack, PostScriptResourcesHaveTheirLayout) {
    for (UINT id : {6u, 20u}) {
        SCOPED_TRACE(id);
        std::vector<uint8_t> r = resource(MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(259));
        // Leaves at least one character after the five framing bytes, which text.back() below
        // needs.
        ASSERT_GE(r.size(), 6u);
        // The prefix counts the text alone: 100 characters are stored as 105 bytes with a prefix
        // of 100.
        EXPECT_EQ(size_t(rd16(r, 0)), r.size() - 5);
        EXPECT_EQ(r[r.size() - 3], '\r');
        EXPECT_EQ(r[r.size() - 2], '\n');
        EXPECT_EQ(r[r.size() - 1], 0);
        std::string text = ps_text(id, r);
        EXPECT_EQ(text.find('\0'), std::string::npos);
        EXPECT_NE(text.back(), '\n');
    }
    std::string eh = ps_text(6, resource(MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(259)));
    EXPECT_NE(eh.find("/ErrHandler"), std::string::npos);
    std::string hp = ps_text(20, resource(MAKEINTRESOURCEW(20), MAKEINTRESOURCEW(259)));
    // The first mention of the name must be the one that opens the dictionary.
    EXPECT_EQ(hp.find("VKM_PS_97 begin"), hp.find("VKM_PS_97"));
    EXPECT_NE(hp.find("VKM_PS_97 begin"), std::string::npos);
    EXPECT_NE(hp.find("(Windows PostScript Header downloaded.)"), std::string::npos);
}

TEST_F(Langpack, ErrorHandlerRunsAndReportsAFailingJob) {
    std::string eh = ps_text(6, resource(MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(259)));
    ASSERT_FALSE(eh.empty());
    // Loaded and installed as the job's prolog does, with a page that prints normally.
    EXPECT_EQ(run_gs(eh + "\r\n/ErrHandler where {pop ErrHandler} if\n"
                          "/Helvetica findfont 12 scalefont setfont 72 72 moveto (ok) show showpage\n",
                     "nullpage"),
              0);
    // A failing job prints the error page: name, offending command, explanation, stack.
    std::string printed;
    // The exit code is ignored, because this job is meant to fail; what matters is the text the
    // handler puts on the page.
    run_gs(eh + "\r\nErrHandler\n1 2 no_such_operator\n", "txtwrite", &printed);
    EXPECT_NE(printed.find("ERROR: undefined"), std::string::npos) << printed;
    EXPECT_NE(printed.find("OFFENDING COMMAND: no_such_operator"), std::string::npos) << printed;
    EXPECT_NE(printed.find("A name is not known"), std::string::npos) << printed;
}

// The last run appends a check on the dictionary stack: 3 is its depth with just the permanent
// dictionaries systemdict, globaldict and userdict. At any other depth an undefined name is
// executed, which raises an error and makes the exit code nonzero.
TEST_F(Langpack, HeaderPageRunsAndPrintsTheConfirmation) {
    std::string hp = ps_text(20, resource(MAKEINTRESOURCEW(20), MAKEINTRESOURCEW(259)));
    ASSERT_FALSE(hp.empty());
    // The job has downloaded the driver's procedure dictionary before this page; an empty
    // dictionary of that name stands in for it.
    std::string job = "/VKM_PS_97 10 dict def\n" + hp + "\r\n";
    EXPECT_EQ(run_gs(job, "nullpage"), 0);
    std::string printed;
    EXPECT_EQ(run_gs(job, "txtwrite", &printed), 0);
    EXPECT_NE(printed.find("Windows PostScript Header downloaded."), std::string::npos) << printed;
    // The page leaves the dictionary stack as it found it.
    EXPECT_EQ(run_gs(job + "countdictstack 3 ne {undefined_stack_depth} if\n", "nullpage"), 0);
}

// ---------------------------------------------------------------------------------------
// Version block and entry point

TEST_F(Langpack, VersionBlock) {
    std::vector<uint8_t> v = resource(MAKEINTRESOURCEW(1), RT_VERSION);
    // Three header words and the 32-byte key make 38, padded to 40; the fixed block adds 52 and
    // gives 92.
    ASSERT_GE(v.size(), 92u);
    // The first word of the block holds its total length.
    EXPECT_EQ(size_t(rd16(v, 0)), v.size());
    // VS_FIXEDFILEINFO after the "VS_VERSION_INFO" key.
    size_t fixed = 0;
    // Steps of four are enough because the fixed block is aligned to 32 bits.
    for (size_t at = 0; at + 4 <= v.size(); at += 4)
        if (rd32(v, at) == 0xFEEF04BDu) {
            fixed = at;
            break;
        }
    // 0 can stand for not found, since the block starts with its length word and the signature
    // cannot be there.
    ASSERT_NE(fixed, 0u);
    // The high word is the major and the low word the minor number, so 0x00020000 is 2.0.
    EXPECT_EQ(rd32(v, fixed + 8), 0x00020000u);   // file version 2.0
    EXPECT_EQ(rd32(v, fixed + 12), 0u);           // .0.0
    EXPECT_EQ(rd32(v, fixed + 16), 0x00020000u);  // product version
    // Searches the raw bytes for the UTF-16 text without its terminator, so a match inside a
    // longer string is enough.
    auto has = [&](const std::u16string& s) {
        std::string bytes(reinterpret_cast<const char*>(s.data()), s.size() * 2);
        return std::string(v.begin(), v.end()).find(bytes) != std::string::npos;
    };
    EXPECT_TRUE(has(u"ProductVersion"));
    EXPECT_TRUE(has(u"2.0.0.0"));
    EXPECT_TRUE(has(u"langpack.DLL"));
    // Names the string table by language and code page: 0x0409 is 1033, US English, and 0x04B0 is
    // 1200, Unicode.
    EXPECT_TRUE(has(u"040904B0"));
}

TEST_F(Langpack, DllInitializeIsExportedAndAnswersOne) {
    typedef BOOL(WINAPI * InitFn)(HINSTANCE, DWORD, LPVOID);
    // The detour through void (*)() keeps compilers from warning about a cast between unlike
    // function types.
    auto init = reinterpret_cast<InitFn>(reinterpret_cast<void (*)()>(GetProcAddress(g_lang, "DllInitialize")));
    ASSERT_NE(init, nullptr);
    // The entry point stores the handle it gets on attach, so the test passes the module's real
    // one. Detach changes nothing and returns TRUE as well.
    EXPECT_EQ(init(g_lang, DLL_PROCESS_ATTACH, nullptr), 1);
    EXPECT_EQ(init(g_lang, DLL_PROCESS_DETACH, nullptr), 1);
}

TEST_F(Langpack, LoadsAsADataFileToo) {
    // Loaded as a data file, the module's entry point does not run, so this shows that the strings
    // can be read without it. The handle is separate from g_lang and is released here.
    HMODULE d = LoadLibraryExW(W(testsupport::module_path("langpack.DLL")).c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(d, nullptr);
    WCHAR buf[64];
    int n = LoadStringW(d, 760, buf, 64);
    EXPECT_EQ(U8(std::u16string(buf, n > 0 ? n : 0)), "Printer Driver");
    FreeLibrary(d);
}

}  // namespace
