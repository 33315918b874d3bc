// Text in the printer's fonts on a printer DC of the installed "Vantor 9410 PS": the engine's
// device-font metrics against the record's own numbers, substitution of the stand-ins with
// "%%IncludeFont" and no download, Latin re-encoding once per page, the substitution table of
// the printer data, and the Japanese faces; every job runs in Ghostscript.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "font_fixture.h"
#include "printed_page.h"
#include "win/winddi.h"

using testsupport::W;

namespace {

size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

// A device font record of fontpack (resource type 258) as the test reads it: dwords of offsets
// from the record's start, dword 3 the PostScript name, 4 the IFIMETRICS, 8 the 256 widths.
struct DeviceFont {
    const BYTE* base;
    DWORD dword(int i) const {
        DWORD v;
        std::memcpy(&v, base + 4 * i, 4);
        return v;
    }
};
const char* PSDeviceFontName(const DeviceFont* f) { return reinterpret_cast<const char*>(f->base + f->dword(3)); }
const IFIMETRICS* PSDeviceFontIfi(const DeviceFont* f) {
    return reinterpret_cast<const IFIMETRICS*>(f->base + f->dword(4));
}
const USHORT* PSDeviceFontWidths(const DeviceFont* f) { return reinterpret_cast<const USHORT*>(f->base + f->dword(8)); }

// fontpack's record of a PostScript name.
const DeviceFont* Record(HMODULE pack, const char* name) {
    static DeviceFont found;
    for (int id = 1;; ++id) {
        HRSRC r = FindResourceW(pack, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(258));
        if (!r) return nullptr;
        found.base = static_cast<const BYTE*>(LockResource(LoadResource(pack, r)));
        if (!strcmp(PSDeviceFontName(&found), name)) return &found;
    }
}

// A cidfmap that gives Ghostscript the printer's Japanese faces from the machine's Japanese
// TrueType face; the folder to pass with -I.
std::string JapaneseFontMap(std::string* ttf) {
    *ttf = fontref::file_of("IPAGothic");
    std::string dir = testsupport::layer_root() + "/cidfmap";
    mkdir(dir.c_str(), 0755);
    std::string map;
    for (const char* face : {"Ryumin-Light", "GothicBBB-Medium"})
        map += std::string("/") + face + " << /FileType /TrueType /Path " + gstest::PsString(*ttf) +
               " /SubfontID 0 /CSI [(Japan1) 2] >> ;\n";
    testsupport::write_file(dir + "/cidfmap", map);
    return dir;
}

class DeviceFontText : public PrintedPageTest {
protected:
    void SetUp() override {
        SetSubstitution(1);
        PrintedPageTest::SetUp();
        pack = LoadLibraryW(W(testsupport::module_path("fontpack.DLL")).c_str());
        ASSERT_NE(pack, nullptr);
    }
    void TearDown() override {
        PrintedPageTest::TearDown();
        if (pack) FreeLibrary(pack);
        HANDLE h = OpenThePrinter();
        for (const char16_t* name : {u"TTFontSubTableSize", u"TTFontSubTable"})
            DeletePrinterDataW(h, const_cast<LPWSTR>(name));
        ClosePrinter(h);
    }
    void Line(const char16_t* face, LONG height, int x, int y, const std::u16string& text, LONG weight = FW_NORMAL,
              LONG escapement = 0, BYTE charset = DEFAULT_CHARSET) {
        LOGFONTW lf = fontref::LogFont(face, height, weight, 0, charset, escapement);
        HFONT f = CreateFontIndirectW(&lf);
        SelectObject(dc, f);
        EXPECT_TRUE(TextOutW(dc, x, y, text.data(), int(text.size())));
        SelectObject(dc, GetStockObject(DEVICE_DEFAULT_FONT));
        DeleteObject(f);
    }
    // Ghostscript's plain text of a program (txtwrite), one line per text line.
    std::vector<std::string> PlainText(const std::string& program, const std::vector<std::string>& extra = {}) {
        std::string path = testsupport::layer_root() + "/plain.ps";
        testsupport::write_file(path, program);
        gstest::GsOptions opt;
        opt.device = "txtwrite";
        opt.outputFile = "-";
        opt.extraArgs = {"-dTextFormat=3", "-r600"};
        for (const std::string& e : extra) opt.extraArgs.push_back(e);
        gstest::GsResult r = gstest::RunFile(path, opt);
        EXPECT_TRUE(r.ok()) << r.describe();
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < r.out.size()) {
            size_t end = r.out.find('\n', at);
            if (end == std::string::npos) end = r.out.size();
            std::string l = r.out.substr(at, end - at);
            while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.pop_back();
            size_t b = l.find_first_not_of(' ');
            if (b != std::string::npos) lines.push_back(l.substr(b));
            at = end + 1;
        }
        return lines;
    }
    HMODULE pack = nullptr;
};

// GetTextMetricsW and GetTextExtentPoint32W of "Helvetica" at 12 points come from its record:
// the widths as DrvQueryAdvanceWidths gives them (whole device pixels), the ascender and
// descender as DrvQueryFontData's extents give them.
TEST_F(DeviceFontText, HelveticaMetricsFollowTheRecord) {
    ASSERT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    const DeviceFont* rec = Record(pack, "Helvetica");
    ASSERT_NE(rec, nullptr);
    const IFIMETRICS* ifi = PSDeviceFontIfi(rec);
    LOGFONTW lf = fontref::LogFont(u"Helvetica", -100);
    HFONT f = CreateFontIndirectW(&lf);
    SelectObject(dc, f);
    WCHAR face[40] = {};
    EXPECT_EQ(GetTextFaceW(dc, 40, face), 10);
    EXPECT_EQ(std::u16string(face), u"Helvetica");
    // 28.4 lengths at 100 pixels per 1000 units; "rounded": + 8, the low four bits cleared.
    auto fx = [](double units) { return LONG(std::lround(units * FLOATL(0.1f) * 16)); };
    auto rounded = [](LONG v) { return (v + 8) & ~15; };
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    LONG T = ifi->rclFontBox.top, B = ifi->rclFontBox.bottom;
    EXPECT_EQ(tm.tmAscent, rounded(fx(T)) / 16);
    EXPECT_EQ(tm.tmDescent, rounded(fx(-B)) / 16);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    LONG internal = T - B - 1000 > 0 ? (T - B - 1000) * 100 / 1000 : 0;
    EXPECT_EQ(tm.tmExternalLeading, std::max<LONG>(0, 2 * 600 / 72 - internal));   // Swiss at 12 points: 2
    EXPECT_EQ(tm.tmAveCharWidth, LONG(std::lround(ifi->fwdAveCharWidth * 0.1)));
    EXPECT_EQ(tm.tmWeight, 400);
    EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_DEVICE);
    const std::u16string text = u"Waving flags, 0123 jumps!";
    LONG L = fx(4096);
    LONG sum = 0;
    for (char16_t c : text) {
        LONG w = ((L * LONG(PSDeviceFontWidths(rec)[c])) >> 12) + 8;
        EXPECT_EQ(w & ~15, (w & ~15) / 16 * 16);   // whole device units
        sum += (w & ~15) / 16;
    }
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size));
    EXPECT_EQ(size.cx, sum);
    EXPECT_EQ(size.cy, tm.tmHeight);
    INT widths[3] = {};
    ASSERT_TRUE(GetCharWidth32W(dc, 'A', 'C', widths));
    EXPECT_EQ(widths[0], ((((L * LONG(PSDeviceFontWidths(rec)['A'])) >> 12) + 8) & ~15) / 16);
    SelectObject(dc, GetStockObject(DEVICE_DEFAULT_FONT));
    DeleteObject(f);
}

int WINAPI Collect(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM p) {
    reinterpret_cast<std::vector<std::pair<std::u16string, DWORD>>*>(p)->emplace_back(lf->lfFaceName, type);
    return 1;
}

// The printer's fonts are listed as device fonts, before the TrueType faces.
TEST_F(DeviceFontText, EnumerationListsThePrinterFonts) {
    LOGFONTW want{};
    want.lfCharSet = DEFAULT_CHARSET;
    std::vector<std::pair<std::u16string, DWORD>> seen;
    EnumFontFamiliesExW(dc, &want, &Collect, LPARAM(&seen), 0);
    auto type_of = [&](const std::u16string& name) {
        for (auto& s : seen)
            if (s.first == name) return s.second;
        return DWORD(0);
    };
    EXPECT_EQ(type_of(u"Helvetica"), DWORD(DEVICE_FONTTYPE));
    EXPECT_EQ(type_of(u"Ryumin-Light"), DWORD(DEVICE_FONTTYPE));
    EXPECT_EQ(type_of(u"Arial"), DWORD(TRUETYPE_FONTTYPE));
}

// A font asked by its printer name prints as that font: "%%IncludeFont", no download, the
// trailer's "%%DocumentNeededFonts:"; "Arial" text of code page 1252 is printed in Helvetica,
// with one re-encoding line per page for "é"; text with U+0100 stays TrueType. txtwrite gives
// the printer fonts' lines back.
TEST_F(DeviceFontText, PrinterFontsAndSubstitution) {
    const std::vector<std::u16string> lines = {u"Helvetica by name", u"Times-Roman by name", u"Arial text",
                                               u"Caf\u00e9 cr\u00e8me", u"Encore caf\u00e9"};
    std::string ps = PrintPage("Printer fonts", [&] {
        Line(u"Helvetica", -100, 300, 300, lines[0]);
        Line(u"Times-Roman", -100, 300, 500, lines[1]);
        Line(u"Arial", -100, 300, 700, lines[2]);
        Line(u"Arial", -100, 300, 900, lines[3]);
        Line(u"Arial", -100, 300, 1100, lines[4]);
        Line(u"Arial", -100, 300, 1300, u"Not \u0100 substituted");
        Line(u"Times New Roman", -100, 300, 1500, u"Bold Roman", FW_BOLD);
    });
    EXPECT_EQ(Count(ps, "%%IncludeFont: Helvetica\n"), 1u);
    EXPECT_EQ(Count(ps, "%%IncludeFont: Times-Roman\n"), 1u);
    EXPECT_EQ(Count(ps, "%%IncludeFont: Times-Bold\n"), 1u);
    EXPECT_EQ(Count(ps, "LATENC /_Helvetica /Helvetica reencode\n"), 1u);
    EXPECT_NE(ps.find("/_Helvetica MF\n"), std::string::npos);
    EXPECT_EQ(Count(ps, "%%BeginFont: Arial"), Count(ps, "%%BeginFont:"));   // only the U+0100 line downloads
    EXPECT_GT(Count(ps, "%%BeginFont: Arial"), 0u);
    size_t needed = ps.find("%%DocumentNeededFonts:\n");
    ASSERT_NE(needed, std::string::npos);
    for (const char* name : {"Helvetica", "Times-Roman", "Times-Bold"})
        EXPECT_NE(ps.find(std::string("%%+ ") + name + "\n", needed), std::string::npos) << name;
    std::vector<std::string> text = PlainText(ps);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string utf8 = testsupport::U8(lines[i]);
        EXPECT_NE(std::find(text.begin(), text.end(), utf8), text.end()) << utf8;
    }
}

// With substitution off the stand-ins download.
TEST_F(DeviceFontText, SubstitutionOffDownloads) {
    SetSubstitution(0);
    DeleteDC(dc);
    dc = CreateDCW(u"winspool", u"Vantor 9410 PS", nullptr, nullptr);
    std::string ps = PrintPage("No substitution", [&] { Line(u"Arial", -100, 300, 300, u"Arial text"); });
    EXPECT_EQ(ps.find("%%IncludeFont:"), std::string::npos);
    EXPECT_NE(ps.find("%%BeginFont: Arial"), std::string::npos);
}

// The printer data's substitution table replaces the model's; one whose stated size is odd or
// too large, or that lacks its final empty text, is read within the data.
TEST_F(DeviceFontText, PrinterDataSubstitutionTable) {
    struct Case {
        std::u16string table;   // the texts, NULs included
        DWORD stated;           // "TTFontSubTableSize"; 0: the table's size
        const char* included;   // the font printed for "Arial", null: downloaded
    };
    const std::u16string pair(u"Arial\0Courier\0", 14);
    const std::vector<Case> cases = {
        {pair + u'\0', 0, "Courier"},
        {pair, 0, "Courier"},                               // no final empty text
        {pair + u'\0', 1001, "Courier"},                    // stated larger than the data
        {pair + u'\0', 29, "Courier"},                      // odd: read within 28 bytes
        {pair + u'\0', 27, nullptr},                        // 26 bytes cut the second text
        {std::u16string(u"Arial\0Cour", 10), 0, nullptr},  // a pair without its second text
        {std::u16string(u"Verdana\0Helvetica\0\0", 19), 0, nullptr},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        HANDLE h = OpenThePrinter();
        DWORD bytes = DWORD(c.table.size() * 2);
        DWORD stated = c.stated ? c.stated : bytes;
        ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"TTFontSubTableSize"), REG_DWORD,
                                  reinterpret_cast<LPBYTE>(&stated), 4), DWORD(ERROR_SUCCESS));
        ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"TTFontSubTable"), REG_BINARY,
                                  reinterpret_cast<LPBYTE>(const_cast<char16_t*>(c.table.data())), bytes),
                  DWORD(ERROR_SUCCESS));
        ClosePrinter(h);
        DeleteDC(dc);
        dc = CreateDCW(u"winspool", u"Vantor 9410 PS", nullptr, nullptr);
        std::string ps = PrintPage("Table", [&] { Line(u"Arial", -100, 300, 300, u"Arial text"); });
        if (c.included) {
            EXPECT_NE(ps.find(std::string("%%IncludeFont: ") + c.included + "\n"), std::string::npos) << i;
        } else {
            EXPECT_EQ(ps.find("%%IncludeFont:"), std::string::npos) << i;
        }
    }
}

// The Japanese printer font: a horizontal run and a run of the vertical variant with "VF" and
// its upright double-byte sub-runs; Ghostscript, given the cidfmap, renders both, and its
// txtwrite codes are the code page 932 bytes of the text.
TEST_F(DeviceFontText, JapanesePrinterFontHorizontalAndVertical) {
    const std::u16string text = u"\u65e5\u672c\u8a9e ABC \u6f22\u5b57";
    std::string ps = PrintPage("Ryumin", [&] {
        Line(u"Ryumin-Light", -100, 300, 300, text, FW_NORMAL, 0, SHIFTJIS_CHARSET);
        Line(u"@Ryumin-Light", -100, 300, 600, text, FW_NORMAL, 2700, SHIFTJIS_CHARSET);
    });
    EXPECT_NE(ps.find("%%IncludeFont: Ryumin-Light-90ms-RKSJ-H\n"), std::string::npos);
    EXPECT_NE(ps.find("%%IncludeFont: Ryumin-Light-90ms-RKSJ-V\n"), std::string::npos);
    EXPECT_NE(ps.find("/_Ryumin-Light-90ms-RKSJ-H /Ryumin-Light-90ms-RKSJ-H VF\n"), std::string::npos);
    EXPECT_NE(ps.find("/_Ryumin-Light-90ms-RKSJ-V-V /Ryumin-Light-90ms-RKSJ-V VF\n"), std::string::npos);
    EXPECT_NE(ps.find("/_Ryumin-Light-90ms-RKSJ-V-V MF\n"), std::string::npos);
    EXPECT_EQ(Count(ps, " false _SVF\n"), 2u);   // two double-byte sub-runs of the vertical line
    EXPECT_EQ(Count(ps, " _RF\n"), 2u);
    std::string ttf;
    std::string dir = JapaneseFontMap(&ttf);
    ASSERT_FALSE(ttf.empty());
    std::string path = testsupport::layer_root() + "/ryumin.ps";
    testsupport::write_file(path, ps);
    gstest::GsOptions opt;
    opt.device = "txtwrite";
    opt.outputFile = "-";
    opt.extraArgs = {"-dTextFormat=3", "-I" + dir};
    opt.readableDirs = {dir, ttf.substr(0, ttf.rfind('/') + 1)};
    gstest::GsResult r = gstest::RunFile(path, opt);
    ASSERT_TRUE(r.ok()) << r.describe();
    EXPECT_EQ(r.err.find("Courier"), std::string::npos) << r.err;   // no fallback font
    // The codes come back as characters: the code page 932 bytes of the text.
    std::string sjis;
    for (char16_t c : text) {
        char buf[4];
        int n = WideCharToMultiByte(932, 0, reinterpret_cast<LPCWSTR>(&c), 1, buf, 4, nullptr, nullptr);
        sjis.append(buf, n);
    }
    std::u16string codes;
    for (size_t i = 0; i < sjis.size(); ++i) {
        unsigned char b = sjis[i];
        if (b >= 0x81 && i + 1 < sjis.size()) codes += char16_t((b << 8) | (unsigned char)sjis[++i]);
        else codes += char16_t(b);
    }
    std::u16string seen = testsupport::W(r.out);
    std::u16string compact;
    for (char16_t c : seen)
        if (c != u' ' && c != u'\n' && c != u'\r') compact += c;
    std::u16string want;
    for (char16_t c : codes)
        if (c != u' ') want += c;
    EXPECT_NE(compact.find(want), std::u16string::npos) << r.out;
}

}  // namespace
