// Device font records: PFM conversion with the IFIMETRICS formulas, the record checks, the
// font database walk and the substitution table, with fixtures of one fault each.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

#include "font_support.h"
#include "psdevfont.h"
#include "heap.h"
#include "test_support.h"
#include <algorithm>

using namespace fonttest;

namespace {

const std::string kAfm = "/usr/share/fonts/type1/urw-base35/";

std::string MakePfm(const std::string& afm, const std::string& args) {
    char dir[] = "/tmp/pfmXXXXXX";
    if (!mkdtemp(dir))
        return "";
    std::string out = std::string(dir) + "/f.pfm";
    std::string cmd = testsupport::tool_path("mkpfm") + " " + out + " " + kAfm + afm + " " + args;
    std::string pfm = system(cmd.c_str()) == 0 ? ReadFile(out) : "";
    unlink(out.c_str());
    rmdir(dir);
    return pfm;
}

std::u16string Wide(const void* base, LONG offset) {
    const char16_t* p = reinterpret_cast<const char16_t*>(static_cast<const BYTE*>(base) + offset);
    return std::u16string(p);
}

struct Record {
    DeviceFont* f = nullptr;
    explicit Record(const std::string& pfm, BOOL soft = FALSE) {
        PSHeapInit();
        f = PSConvertPfm(reinterpret_cast<const BYTE*>(pfm.data()), ULONG(pfm.size()), soft);
    }
    ~Record() { PSMemFree(f); }
    std::string bytes() const { return std::string(reinterpret_cast<const char*>(f), f->cjSize); }
};

ULONG U16(const std::string& s, size_t at) { return BYTE(s[at]) | (ULONG(BYTE(s[at + 1])) << 8); }
ULONG U32(const std::string& s, size_t at) { return U16(s, at) | (U16(s, at + 2) << 16); }
void Set32(std::string& s, size_t at, ULONG v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = char(v >> (8 * i));
}

TEST(DeviceFonts, PfmConversionFollowsTheFormulas) {
    std::string pfm = MakePfm("NimbusSans-Regular.afm", "Helvetica Helvetica swiss 0");
    ASSERT_FALSE(pfm.empty());
    Record r(pfm, TRUE);
    ASSERT_NE(r.f, nullptr);
    EXPECT_TRUE(PSCheckDeviceFont(r.f, r.f->cjSize));
    EXPECT_EQ(r.f->dwKind, DEVFONT_KIND_PFM);
    EXPECT_EQ(r.f->flFlags, ULONG(DEVFONT_SOFT));
    EXPECT_STREQ(PSDeviceFontName(r.f), "Helvetica");
    EXPECT_EQ(r.f->cWidths, 256u);
    EXPECT_EQ(PSDeviceFontWidths(r.f)['A'], 667);
    EXPECT_EQ(PSDeviceFontWidths(r.f)[0xE9], 556);
    EXPECT_EQ(r.f->etm.emCapHeight, 729);
    const IFIMETRICS* ifi = PSDeviceFontIfi(r.f);
    // The equivalent family names, in order, ended by an empty text.
    std::vector<std::u16string> names;
    for (LONG at = ifi->dpwszFamilyName; !Wide(ifi, at).empty(); at += LONG(2 * (Wide(ifi, at).size() + 1)))
        names.push_back(Wide(ifi, at));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Helvetica", u"Helv", u"Arial", u"Swiss"}));
    EXPECT_EQ(Wide(ifi, ifi->dpwszFaceName), u"Helvetica");
    EXPECT_EQ(Wide(ifi, ifi->dpwszStyleName), u"Regular");
    EXPECT_EQ(Wide(ifi, ifi->dpwszUniqueName), u"Helvetica");
    EXPECT_EQ(ifi->flInfo, ULONG(FM_INFO_RIGHT_HANDED | FM_INFO_NOT_CONTIGUOUS | FM_INFO_1BPP | FM_INFO_ARB_XFORMS |
                                 FM_INFO_TECH_OUTLINE_NOT_TRUETYPE | FM_INFO_FAMILY_EQUIV));
    EXPECT_EQ(ifi->jWinCharSet, 0);
    EXPECT_EQ(ifi->jWinPitchAndFamily, 0x22);
    EXPECT_EQ(ifi->usWinWeight, 400);
    EXPECT_EQ(ifi->fsSelection, 0);
    EXPECT_EQ(ifi->fwdUnitsPerEm, 1000);
    // Ascent 1075 and descent 299 from the AFM's box: internal leading 374.
    EXPECT_EQ(ifi->fwdWinAscender, 1075);
    EXPECT_EQ(ifi->fwdWinDescender, 299);
    EXPECT_EQ(ifi->fwdTypoDescender, -299);
    EXPECT_EQ(ifi->fwdTypoLineGap, 0);   // external 196 below internal 374
    EXPECT_EQ(ifi->fwdUnderscorePosition, -151);
    EXPECT_EQ(ifi->fwdUnderscoreSize, 50);
    EXPECT_EQ(ifi->ptlCaret.x, 0);
    EXPECT_EQ(ifi->ptlCaret.y, 1);
    EXPECT_EQ(ifi->chFirstChar, 32);
    EXPECT_EQ(ifi->chLastChar, 255);
    EXPECT_EQ(ifi->chDefaultChar, 149);
    EXPECT_EQ(ifi->chBreakChar, 32);
    EXPECT_EQ(ifi->wcDefaultChar, 0x2022);
    EXPECT_EQ(ifi->wcFirstChar, 0);
    EXPECT_EQ(ifi->wcLastChar, 0x2122);
    EXPECT_EQ(ifi->rclFontBox.top, 1075);
    EXPECT_EQ(ifi->rclFontBox.bottom, -299);
    EXPECT_EQ(ifi->panose.bSerifStyle, 11);
    EXPECT_EQ(ifi->panose.bWeight, 5);
    EXPECT_EQ(memcmp(ifi->achVendId, "Unkn", 4), 0);
    // Bold, italic and bold-italic simulations of a regular upright face.
    ASSERT_NE(ifi->dpFontSim, 0);
    const FONTSIM* sim = reinterpret_cast<const FONTSIM*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpFontSim);
    ASSERT_NE(sim->dpBold, 0);
    ASSERT_NE(sim->dpItalic, 0);
    ASSERT_NE(sim->dpBoldItalic, 0);
    const FONTDIFF* bold = reinterpret_cast<const FONTDIFF*>(reinterpret_cast<const BYTE*>(sim) + sim->dpBold);
    EXPECT_EQ(bold->usWinWeight, 700);
    EXPECT_EQ(bold->fwdAveCharWidth, ifi->fwdAveCharWidth + 1);
    // Kerning pairs in Unicode, ended by an empty pair.
    ASSERT_GT(r.f->cKernPairs, 0u);
    EXPECT_EQ(ifi->cKerningPairs, r.f->cKernPairs);
    const FD_KERNINGPAIR* k =
        reinterpret_cast<const FD_KERNINGPAIR*>(reinterpret_cast<const BYTE*>(r.f) + r.f->dpKernPairs);
    bool quote = false;
    for (ULONG i = 0; i < r.f->cKernPairs; ++i)
        quote = quote || k[i].wcFirst == 0x2019 || k[i].wcSecond == 0x2019;
    EXPECT_TRUE(quote);
    EXPECT_EQ(k[r.f->cKernPairs].wcFirst, 0);

    // A bold italic face has no simulations; a fixed-pitch one is constant width.
    Record bi(MakePfm("NimbusMonoPS-BoldItalic.afm", "Courier-BoldOblique Courier modern 0"));
    ASSERT_NE(bi.f, nullptr);
    const IFIMETRICS* c = PSDeviceFontIfi(bi.f);
    EXPECT_EQ(c->dpFontSim, 0);
    EXPECT_EQ(c->fsSelection, FM_SEL_ITALIC | FM_SEL_BOLD);
    EXPECT_TRUE(c->flInfo & FM_INFO_CONSTANT_WIDTH);
    EXPECT_EQ(c->jWinPitchAndFamily, 0x31);
    EXPECT_EQ(Wide(c, c->dpwszStyleName), u"Bold Italic");
    EXPECT_EQ(c->ptlCaret.x, 1);
    // An unknown face keeps its own name as the family.
    Record other(MakePfm("URWGothic-Book.afm", "Gothic-Book GothicX swiss 0"));
    ASSERT_NE(other.f, nullptr);
    EXPECT_EQ(Wide(PSDeviceFontIfi(other.f), PSDeviceFontIfi(other.f)->dpwszFamilyName), u"GothicX");
    EXPECT_FALSE(PSDeviceFontIfi(other.f)->flInfo & FM_INFO_FAMILY_EQUIV);
}

TEST(DeviceFonts, PfmsOfOtherDevicesAndMalformedOnesAreIgnored) {
    const std::string pfm = MakePfm("NimbusRoman-Regular.afm", "Times-Roman Times roman 0");
    ASSERT_FALSE(pfm.empty());
    EXPECT_NE(Record(pfm).f, nullptr);
    EXPECT_EQ(Record(MakePfm("NimbusRoman-Regular.afm", "Times-Roman Times roman 0 LaserJet")).f, nullptr);
    struct Case {
        const char* fault;
        size_t at;      // a dword to set, or a byte for the one-byte fields
        ULONG value;
        bool byte;
    };
    const ULONG size = ULONG(pfm.size());
    const Case cases[] = {
        {"dfDevice past the end", 101, size, false},
        {"dfFace past the end", 105, size + 100, false},
        {"dfDriverInfo past the end", 117 + 22, 0xFFFFFFF0u, false},
        {"dfExtentTable past the end", 117 + 6, size - 10, false},
        {"dfExtMetricsOffset past the end", 117 + 2, size - 20, false},
        {"dfPairKernTable past the end", 117 + 14, size - 1, false},
        {"dfFirstChar above dfLastChar", 95, 200, true},
    };
    for (const Case& c : cases) {
        std::string bad = pfm;
        if (c.byte) {
            bad[c.at] = char(c.value);
            bad[96] = char(100);
        } else {
            Set32(bad, c.at, c.value);
        }
        EXPECT_EQ(Record(bad).f, nullptr) << c.fault;
    }
    {
        std::string bad = pfm;
        ULONG kern = U32(pfm, 117 + 14);
        bad[kern] = char(0xFF);
        bad[kern + 1] = char(0x7F);   // a pair count beyond the file
        EXPECT_EQ(Record(bad).f, nullptr) << "pair count";
        std::string cut = pfm.substr(0, U32(pfm, 117 + 22) + 3);   // the driver name cut short
        EXPECT_EQ(Record(cut).f, nullptr) << "unterminated name";
        EXPECT_EQ(Record(pfm.substr(0, 140)).f, nullptr) << "short file";
    }
}

TEST(DeviceFonts, RecordChecksRefuseEveryOffsetOutside) {
    Record good(MakePfm("NimbusSans-Regular.afm", "Helvetica Helvetica swiss 0"));
    ASSERT_NE(good.f, nullptr);
    const std::string base = good.bytes();
    const ULONG size = ULONG(base.size());
    const ULONG ifi = good.f->dpIfi;
    struct Case {
        const char* fault;
        size_t at;
        ULONG value;
    } cases[] = {
        {"size beyond what is there", 8, size + 4},
        {"size below the header", 8, 40},
        {"name outside", 12, size},
        {"IFIMETRICS outside", 16, size - 8},
        {"IFIMETRICS misaligned", 16, ifi + 2},
        {"IFIMETRICS larger than the record", ifi, size},
        {"family name outside the IFIMETRICS", ifi + 8, 0x7FFFFFF0u},
        {"face name odd", ifi + 16, 1},
        {"simulations outside", ifi + 24, 0x10000},
        {"kerning count past the record", 20, size},
        {"kerning list outside", 24, size - 2},
        {"255 widths", 28, 255},
        {"widths outside", 32, size - 100},
        {"a vertical record that is not there", 36, DEVFONT_HAS_VERTICAL},
    };
    alignas(4) static BYTE buffer[65536];
    ASSERT_LE(size, sizeof(buffer));
    memcpy(buffer, base.data(), size);
    EXPECT_TRUE(PSCheckDeviceFont(buffer, size));
    for (const Case& c : cases) {
        std::string bad = base;
        Set32(bad, c.at, c.value);
        memcpy(buffer, bad.data(), size);
        EXPECT_FALSE(PSCheckDeviceFont(buffer, size)) << c.fault;
    }
    // The name and the kerning list end inside the record.
    std::string bad = base;
    bad.replace(good.f->dpName, 10, 10, 'x');
    Set32(bad, 12, size - 4);   // a name of the record's last four (non-zero) bytes
    for (int i = 1; i <= 4; ++i)
        bad[size - i] = 'y';
    memcpy(buffer, bad.data(), size);
    EXPECT_FALSE(PSCheckDeviceFont(buffer, size)) << "unterminated name";
    bad = base;
    Set32(bad, 20, good.f->cKernPairs - 1);   // the entry after the last is not the empty one
    memcpy(buffer, bad.data(), size);
    EXPECT_FALSE(PSCheckDeviceFont(buffer, size)) << "kerning list without its end";
}

// A font database file of the given records (data offsets from the test).
struct Database {
    std::string file = std::string(20, '\0');
    Database() { file.replace(16, 4, "FONT"); }
    size_t add(std::string record) {
        file.resize((file.size() + 3) & ~size_t(3), '\0');
        size_t at = file.size();
        std::string header(FONTDB_RECORD_HEADER, '\0');
        Set32(header, 4, ULONG(record.size()));
        Set32(record, 0, DEVFONT_KIND_DATABASE);
        file += header + record;
        return at;
    }
    void link(size_t from, size_t to) { Set32(file, from ? from : 12, ULONG(to)); }
    ULONG walk(std::vector<std::string>* names = nullptr) const {
        alignas(4) static BYTE buffer[1 << 16];
        memcpy(buffer, file.data(), file.size());
        return PSWalkFontDataBase(buffer, ULONG(file.size()), [&](const DeviceFont* f, ULONG) {
            if (names)
                names->push_back(PSDeviceFontName(f));
        });
    }
};

TEST(DeviceFonts, FontDataBaseWalk) {
    Record a(MakePfm("NimbusSans-Bold.afm", "Helvetica-Bold Helvetica swiss 0"));
    Record b(MakePfm("NimbusRoman-Bold.afm", "Times-Bold Times roman 0"));
    ASSERT_TRUE(a.f && b.f);
    Database db;
    size_t first = db.add(a.bytes()), second = db.add(b.bytes());
    db.link(0, first);
    db.link(first, second);
    std::vector<std::string> names;
    EXPECT_EQ(db.walk(&names), 2u);
    EXPECT_EQ(names, (std::vector<std::string>{"Helvetica-Bold", "Times-Bold"}));
    // A chain that points back stops; so does a record past the end and one of size 0.
    Database loop = db;
    loop.link(second, first);
    EXPECT_EQ(loop.walk(), 2u);
    Database self = db;
    self.link(first, first);
    EXPECT_EQ(self.walk(), 1u);
    Database past = db;
    Set32(past.file, ULONG(second) + 4, ULONG(past.file.size()));
    EXPECT_EQ(past.walk(), 1u);
    Database beyond = db;
    beyond.link(first, ULONG(beyond.file.size()) - 10);
    EXPECT_EQ(beyond.walk(), 1u);
    Database empty = db;
    Set32(empty.file, ULONG(first) + 4, 0);
    EXPECT_EQ(empty.walk(), 0u);
    // No "FONT" at 16: no fonts.  A record that is not "S2WS" is skipped.
    Database nofont = db;
    nofont.file.replace(16, 4, "FONX");
    EXPECT_EQ(nofont.walk(), 0u);
    Database other = db;
    Set32(other.file, ULONG(first) + FONTDB_RECORD_HEADER, DEVFONT_KIND_PFM);
    names.clear();
    EXPECT_EQ(other.walk(&names), 1u);
    EXPECT_EQ(names, std::vector<std::string>{"Times-Bold"});
    EXPECT_EQ(PSWalkFontDataBase(nullptr, 100, [](const DeviceFont*, ULONG) {}), 0u);
}

TEST(DeviceFonts, SubstitutionTableIsReadWithinItsSize) {
    const char16_t table[] = u"Arial\0Helvetica\0Times New Roman\0Times\0\0";
    const ULONG bytes = sizeof(table);
    auto find = [&](const char16_t* t, ULONG n, const char16_t* face) -> std::u16string {
        const WCHAR* r = PSLookupSubstitute(reinterpret_cast<const WCHAR*>(t), n, reinterpret_cast<const WCHAR*>(face));
        return r ? std::u16string(reinterpret_cast<const char16_t*>(r)) : u"(none)";
    };
    EXPECT_EQ(find(table, bytes, u"Arial"), u"Helvetica");
    EXPECT_EQ(find(table, bytes, u"Times New Roman"), u"Times");
    EXPECT_EQ(find(table, bytes, u"Times"), u"(none)");
    EXPECT_EQ(find(table, bytes, u"Aria"), u"(none)");
    // A size that ends inside the second pair, an odd size, a table without its final empty
    // text, and a first text without its pair.
    EXPECT_EQ(find(table, 2 * 20, u"Times New Roman"), u"(none)");
    EXPECT_EQ(find(table, 2 * 20, u"Arial"), u"Helvetica");
    EXPECT_EQ(find(table, bytes - 1, u"Times New Roman"), u"Times");
    const char16_t open[] = {u'A', u'r', u'i', u'a', u'l', 0, u'H', u'e', u'l', u'v'};
    EXPECT_EQ(find(open, sizeof(open), u"Arial"), u"(none)");
    const char16_t lone[] = u"Arial\0\0";
    EXPECT_EQ(find(lone, sizeof(lone), u"Arial"), u"(none)");
    EXPECT_EQ(find(table, 0, u"Arial"), u"(none)");
}

}  // namespace

namespace {

// fontpack's resident fonts: type-258 records 1, 2, ... without gaps, each sound.
TEST(DeviceFonts, FontpackRecordsOfTheResidentFonts) {
    HMODULE pack = LoadLibraryW(testsupport::W(testsupport::module_path("fontpack.DLL")).c_str());
    ASSERT_NE(pack, nullptr);
    std::vector<std::string> names;
    for (ULONG n = 1;; ++n) {
        HRSRC r = FindResourceW(pack, MAKEINTRESOURCEW(n), MAKEINTRESOURCEW(258));
        if (!r)
            break;
        const void* data = LockResource(LoadResource(pack, r));
        ULONG size = SizeofResource(pack, r);
        ASSERT_TRUE(PSCheckDeviceFont(data, size)) << n;
        const DeviceFont* f = static_cast<const DeviceFont*>(data);
        EXPECT_EQ(f->dwFontNumber, n);
        names.push_back(PSDeviceFontName(f));
        const IFIMETRICS* ifi = PSDeviceFontIfi(f);
        if (n <= 35) {
            EXPECT_EQ(f->cjSize, size) << n;
            EXPECT_EQ(f->flFlags, 0u) << n;
            continue;
        }
        // The Japanese faces and their vertical variants.
        EXPECT_EQ(ifi->jWinCharSet, SHIFTJIS_CHARSET);
        EXPECT_EQ(f->flFlags, ULONG(DEVFONT_VERTICAL | DEVFONT_HAS_VERTICAL));
        EXPECT_EQ(PSDeviceFontWidths(f)['A'], 500);
        const DeviceFont* v = reinterpret_cast<const DeviceFont*>(static_cast<const BYTE*>(data) + f->cjSize);
        EXPECT_EQ(v->flFlags, ULONG(DEVFONT_VERTICAL | DEVFONT_VERTICAL_FONT));
        std::string h = PSDeviceFontName(f);
        EXPECT_EQ(std::string(PSDeviceFontName(v)), h.substr(0, h.size() - 1) + "V");
        EXPECT_EQ(Wide(PSDeviceFontIfi(v), PSDeviceFontIfi(v)->dpwszFaceName)[0], u'@');
    }
    EXPECT_EQ(names.size(), 37u);
    const char* expected[] = {"Times-Roman", "Helvetica", "Courier-BoldOblique", "Helvetica-Narrow-Bold",
                              "Palatino-Italic", "Bookman-Demi", "AvantGarde-BookOblique",
                              "NewCenturySchlbk-BoldItalic", "Symbol", "ZapfChancery-MediumItalic", "ZapfDingbats",
                              "Ryumin-Light-90ms-RKSJ-H", "GothicBBB-Medium-90ms-RKSJ-H"};
    for (const char* name : expected)
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    FreeLibrary(pack);
}

}  // namespace

#include "psglyphset.h"

namespace {

// fontpack's glyph sets 1 and 2: code page 932 from Unicode to the RKSJ codes; a resource whose
// runs or handle arrays do not fit its size is refused.
TEST(DeviceFonts, DbcsGlyphSets) {
    HMODULE pack = LoadLibraryW(testsupport::W(testsupport::module_path("fontpack.DLL")).c_str());
    ASSERT_NE(pack, nullptr);
    std::string set1;
    for (ULONG n : {1u, 2u}) {
        HRSRC r = FindResourceW(pack, MAKEINTRESOURCEW(n), MAKEINTRESOURCEW(PS_CODEPAGE_TYPE));
        ASSERT_NE(r, nullptr) << n;
        const void* data = LockResource(LoadResource(pack, r));
        ULONG size = SizeofResource(pack, r);
        if (n == 1)
            set1.assign(static_cast<const char*>(data), size);
        FD_GLYPHSET* gs = PSCopyGlyphSet(data, size);
        ASSERT_NE(gs, nullptr) << n;
        auto handle = [&](WCHAR wc) -> ULONG {
            for (ULONG i = 0; i < gs->cRuns; ++i)
                if (wc >= gs->awcrun[i].wcLow && wc < gs->awcrun[i].wcLow + gs->awcrun[i].cGlyphs)
                    return gs->awcrun[i].phg[wc - gs->awcrun[i].wcLow];
            return 0;
        };
        EXPECT_EQ(handle(u'A'), 0x41u);
        EXPECT_EQ(handle(u'日'), 0x93FAu);
        EXPECT_EQ(handle(u'本'), 0x967Bu);
        EXPECT_EQ(handle(u'語'), 0x8CEAu);
        EXPECT_EQ(handle(0xFF5E), 0x8160u);
        EXPECT_EQ(handle(0xFF71), 0xB1u);   // half-width katakana: one byte
        EXPECT_GT(gs->cGlyphsSupported, 7000u);
        PSMemFree(gs);
    }
    EXPECT_EQ(FindResourceW(pack, MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(PS_CODEPAGE_TYPE)), nullptr);
    FreeLibrary(pack);
    // Faults: runs past the end, handles past the end, a run beyond the plane.
    alignas(4) static BYTE buffer[1 << 20];
    ASSERT_LE(set1.size(), sizeof(buffer));
    auto copy = [&](const std::string& s) {
        memcpy(buffer, s.data(), s.size());
        FD_GLYPHSET* gs = PSCopyGlyphSet(buffer, ULONG(s.size()));
        bool ok = gs != nullptr;
        PSMemFree(gs);
        return ok;
    };
    EXPECT_TRUE(copy(set1));
    EXPECT_FALSE(copy(set1.substr(0, set1.size() - 4)));
    std::string runs = set1;
    Set32(runs, 12, 0x20000000u);
    EXPECT_FALSE(copy(runs));
    std::string wide = set1;
    wide[16] = char(0xFF);
    wide[17] = char(0xFF);   // the first run starts at U+FFFF
    EXPECT_FALSE(copy(wide));
    EXPECT_FALSE(copy(set1.substr(0, 10)));
}

}  // namespace

#include <thread>
#include "fixture.h"
#include "device.h"
#include "pstype1set.h"

namespace {

// Installed Type 1 fonts become soft fonts: a device keeps the set it loaded while a font is
// installed; the next device gets the new set; the old one goes at its last release.
TEST(DeviceFonts, Type1SetsFollowTheInstalledFonts) {
    GetFuncTable(nullptr);   // the Type 1 list semaphore
    char tmp[] = "/tmp/type1setXXXXXX";
    ASSERT_TRUE(mkdtemp(tmp));
    std::string dir = tmp;
    auto install = [&](const char* afm, const std::string& args, const char* pfb, const char* name) {
        std::string pfm = dir + "/" + name + ".pfm";
        std::string bytes = MakePfm(afm, args);
        FILE* f = fopen(pfm.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        std::string pair = pfm + "|/usr/share/fonts/X11/Type1/" + pfb;
        return AddFontResourceW(testsupport::W(pair).c_str());
    };
    ASSERT_EQ(install("NimbusRoman-Regular.afm", "MyRoman MyRoman roman 0", "NimbusRoman-Regular.pfb", "roman"), 1);
    ASSERT_EQ(install("NimbusSans-Bold.afm", "MySans MySans swiss 0 LaserJet", "NimbusSans-Bold.pfb", "jet"), 1);

    pstest::Device a, b;
    PSLoadType1Fonts(a.get(), nullptr);
    PSType1Set* first = a->soft.pPublic;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->count, 1u);   // the PFM of another device is left out
    EXPECT_STREQ(PSDeviceFontName(first->entries[0].font), "MyRoman");
    EXPECT_EQ(first->entries[0].font->flFlags, ULONG(DEVFONT_SOFT));
    const IFIMETRICS* ifi = PSDeviceFontIfi(first->entries[0].font);
    ASSERT_GE(ifi->cjIfiExtra, sizeof(IFIEXTRA));
    EXPECT_NE(reinterpret_cast<const IFIEXTRA*>(ifi + 1)->ulIdentifier, 0u);

    // Another font installed while device a lives; device b loads on another thread.
    ASSERT_EQ(install("D050000L.afm", "ZapfDingbats ZapfDingbats decorative 2", "D050000L.pfb", "dings"), 1);
    std::thread tb([&] { PSLoadType1Fonts(b.get(), nullptr); });
    tb.join();
    PSType1Set* second = b->soft.pPublic;
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->count, 2u);
    EXPECT_TRUE(first->superseded);
    EXPECT_EQ(first->count, 1u);   // a's set is still there, unchanged
    bool own = false;
    for (ULONG i = 0; i < second->count; ++i)
        if (strcmp(PSDeviceFontName(second->entries[i].font), "ZapfDingbats") == 0)
            own = (second->entries[i].font->flFlags & DEVFONT_OWN_ENCODING) != 0;
    EXPECT_TRUE(own);   // D050000L has an encoding of its own
    // Both release on their own threads; the superseded set goes with a's release.
    std::thread ra([&] { PSReleaseType1Fonts(a.get()); });
    std::thread rb([&] { PSReleaseType1Fonts(b.get()); });
    ra.join();
    rb.join();
    EXPECT_EQ(a->soft.pPublic, nullptr);
    // A third device shares the current set without rebuilding it.
    pstest::Device c;
    PSLoadType1Fonts(c.get(), nullptr);
    EXPECT_EQ(c->soft.pPublic, second);
    EXPECT_EQ(second->refs, 1);
    PSReleaseType1Fonts(c.get());
    PSFreeType1Sets();
    for (const char* name : {"roman", "jet", "dings"}) {
        std::string pfm = dir + "/" + name + ".pfm";
        unlink(pfm.c_str());
    }
    rmdir(dir.c_str());
}

}  // namespace
