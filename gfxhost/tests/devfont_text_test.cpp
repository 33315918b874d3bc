// Text in the printer's fonts on a printer DC of the installed "Vantor 9410 PS": the engine's
// device-font metrics against the record's own numbers, substitution of the stand-ins with
// "%%IncludeFont" and no download, Latin re-encoding once per page, the substitution table of
// the printer data, and the Japanese faces; every job runs in Ghostscript.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "font_fixture.h"
#include "printed_page.h"
#include "win/winddi.h"
#include "modeldata/uicb.h"
#include "printui/escapes.h"
#include "test_support.h"

using testsupport::W;

namespace {

using testsupport::Count;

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
              LONG escapement = 0, BYTE charset = DEFAULT_CHARSET, BYTE italic = 0) {
        LOGFONTW lf = fontref::LogFont(face, height, weight, italic, charset, escapement);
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
    for (char16_t c : text) sum += ((((L * LONG(PSDeviceFontWidths(rec)[c])) >> 12) + 8) & ~15) / 16;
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
        Line(u"Arial", -100, 300, 1700, u"Arial again");
    });
    EXPECT_EQ(Count(ps, "%%IncludeFont: Helvetica\n"), 1u);
    EXPECT_EQ(Count(ps, "%%IncludeFont: Times-Roman\n"), 1u);
    EXPECT_EQ(Count(ps, "%%IncludeFont: Times-Bold\n"), 1u);
    EXPECT_EQ(Count(ps, "LATENC /_Helvetica /Helvetica reencode\n"), 1u);
    EXPECT_NE(ps.find("/_Helvetica MF\n"), std::string::npos);
    EXPECT_EQ(Count(ps, "%%BeginFont: Arial"), Count(ps, "%%BeginFont:"));   // only the U+0100 line downloads
    EXPECT_GT(Count(ps, "%%BeginFont: Arial"), 0u);
    // The same face's ANSI text after the download is substituted again.
    size_t again = ps.find("Helvetica MF\n", ps.rfind("%%BeginFont: Arial"));
    EXPECT_NE(again, std::string::npos);
    EXPECT_EQ(ps.find("%%BeginFont:", again), std::string::npos);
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

// An italic or bold TrueType run that is substituted prints in the printer face's member of that
// style, from the printer (no download, no simulation), and Ghostscript's pixels lean as that
// member does: the stems of "IIII" slant right in the oblique and italic members only.
TEST_F(DeviceFontText, SubstitutionTakesTheStyledMember) {
    struct Case {
        const char16_t* face;
        LONG weight;
        BYTE italic;
        const char* printer;
    } cases[] = {{u"Arial", FW_NORMAL, 0, "Helvetica"},
                 {u"Arial", FW_NORMAL, 1, "Helvetica-Oblique"},
                 {u"Arial", FW_BOLD, 1, "Helvetica-BoldOblique"},
                 {u"Times New Roman", FW_BOLD, 1, "Times-BoldItalic"}};
    std::string ps = PrintPage("Styled members", [&] {
        int y = 300;
        for (const Case& c : cases) {
            Line(c.face, -300, 300, y, u"IIII", c.weight, 0, DEFAULT_CHARSET, c.italic);
            y += 500;
        }
    });
    for (const Case& c : cases) {
        EXPECT_EQ(Count(ps, std::string("%%IncludeFont: ") + c.printer + "\n"), 1u) << c.printer;
        EXPECT_NE(ps.find(std::string("]/") + c.printer + " MF\n"), std::string::npos) << c.printer;
    }
    EXPECT_EQ(ps.find("%%BeginFont"), std::string::npos);
    EXPECT_EQ(ps.find(" _SIF\n"), std::string::npos);
    EXPECT_EQ(ps.find(" _sbld\n"), std::string::npos);

    gstest::GreyPage page;
    std::string why;
    ASSERT_TRUE(gstest::RenderGrey(testsupport::layer_root(), "styled.ps", ps, GetDeviceCaps(dc, LOGPIXELSY), &page,
                                   &why))
        << why;
    // Each line is a band of inked rows; its slant is the shift of the ink's mean x from the
    // band's bottom quarter to its top quarter over the rows between them.
    auto inked = [&](int y) {
        for (int x = 0; x < page.width; ++x)
            if (page.at(x, y) < 128) return true;
        return false;
    };
    auto meanX = [&](int from, int to, double* rowCentre) {
        double sum = 0, n = 0, rows = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < page.width; ++x)
                if (page.at(x, y) < 128) sum += x, n += 1, rows += y;
        *rowCentre = n ? rows / n : 0;
        return n ? sum / n : 0;
    };
    std::vector<double> slants;
    for (int y = 0; y < page.height; ++y) {
        if (!inked(y)) continue;
        int top = y;
        while (y < page.height && inked(y)) ++y;
        int h = y - top;
        if (h < 40) continue;  // not a line of text
        double topRow, bottomRow;
        double topX = meanX(top, top + h / 4, &topRow), bottomX = meanX(y - h / 4, y, &bottomRow);
        slants.push_back((topX - bottomX) / (bottomRow - topRow));
    }
    ASSERT_EQ(slants.size(), std::size(cases));
    for (size_t i = 0; i < slants.size(); ++i) {
        SCOPED_TRACE(cases[i].printer);
        if (cases[i].italic)
            EXPECT_GT(slants[i], 0.12);
        else
            EXPECT_LT(std::fabs(slants[i]), 0.03);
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
    ASSERT_FALSE(jobstream::WriteFontMap(testsupport::layer_root() + "/cidfmap", &ttf).empty());
    std::string path = testsupport::layer_root() + "/ryumin.ps";
    testsupport::write_file(path, ps);
    gstest::GsOptions opt;   // gstest hands Ghostscript the cidfmap
    opt.device = "txtwrite";
    opt.outputFile = "-";
    opt.extraArgs = {"-dTextFormat=3"};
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

// A font database made here: two "S2WS" records made from fontpack's Helvetica, renamed, at
// 2048 em units, follow the fontpack fonts; a file without "FONT" at offset 16 adds none.
TEST_F(DeviceFontText, FontDataBaseAddsItsFonts) {
    const DeviceFont* helv = Record(pack, "Helvetica");
    ASSERT_NE(helv, nullptr);
    std::string base(reinterpret_cast<const char*>(helv->base), helv->dword(2));
    auto record = [&](const std::string& name) {
        std::string r = base;
        DWORD kind = 0x53573253;   // "S2WS"
        std::memcpy(&r[0], &kind, 4);
        std::memset(&r[4], 0, 4);
        std::strcpy(&r[helv->dword(3)], name.c_str());
        auto* ifi = reinterpret_cast<IFIMETRICS*>(&r[helv->dword(4)]);
        ifi->fwdUnitsPerEm = 2048;
        for (PTRDIFF at : {ifi->dpwszFaceName, ifi->dpwszUniqueName}) {
            auto* w = reinterpret_cast<char16_t*>(reinterpret_cast<BYTE*>(ifi) + at);
            for (size_t i = 0; i <= name.size(); ++i) w[i] = char16_t(i < name.size() ? name[i] : 0);
        }
        return r;
    };
    auto database = [&](bool marked) {
        std::string file(20, '\0');
        if (marked) std::memcpy(&file[16], "FONT", 4);
        DWORD first = 20;
        std::memcpy(&file[12], &first, 4);
        for (const char* name : {"DBFontA", "DBFontB"}) {
            std::string r = record(name);
            DWORD at = DWORD(file.size());
            std::string header(296, '\0');
            DWORD next = std::string(name) == "DBFontA" ? DWORD(at + 296 + ((r.size() + 3) & ~size_t(3))) : 0;
            DWORD size = DWORD(r.size());
            std::memcpy(&header[0], &next, 4);
            std::memcpy(&header[4], &size, 4);
            file += header + r;
            file.resize((file.size() + 3) & ~size_t(3), '\0');
        }
        return file;
    };
    const std::string path = testsupport::layer_root() + "/fonts.db";
    std::u16string wide = W(path);
    for (bool marked : {true, false}) {
        testsupport::write_file(path, database(marked));
        HANDLE h = OpenThePrinter();
        ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"FontDataBase"), REG_SZ,
                                  reinterpret_cast<LPBYTE>(wide.data()), DWORD((wide.size() + 1) * 2)),
                  DWORD(ERROR_SUCCESS));
        ClosePrinter(h);
        DeleteDC(dc);
        dc = CreateDCW(u"winspool", u"Vantor 9410 PS", nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, NUMFONTS), marked ? 41 : 39);
        if (!marked) continue;
        std::string ps = PrintPage("Database", [&] { Line(u"DBFontB", -100, 300, 300, u"Database font"); });
        EXPECT_NE(ps.find("%%IncludeFont: DBFontB\n"), std::string::npos);
        // 2048 units at 100 pixels per em.
        EXPECT_NE(ps.find("[100 0 0 -100 0 0]/DBFontB MF\n"), std::string::npos);
    }
    HANDLE h = OpenThePrinter();
    DeletePrinterDataW(h, const_cast<LPWSTR>(u"FontDataBase"));
    ClosePrinter(h);
}

// An installed Type 1 font (a PFM made from its AFM, and its PFB) is a printer font after the
// resident ones: text in it downloads the PFB once per page, its binary segments as hex, and the
// trailer lists it among the supplied fonts; txtwrite gives the text back.
TEST_F(DeviceFontText, InstalledType1FontDownloadsItsFile) {
    const std::string pfm = testsupport::layer_root() + "/myroman.pfm";
    std::string cmd = "'" + testsupport::tool_path("mkpfm") + "' '" + pfm +
                      "' /usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.afm MyRoman MyRoman roman 0";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::u16string pair = W(pfm + "|/usr/share/fonts/X11/Type1/NimbusRoman-Regular.pfb");
    ASSERT_EQ(AddFontResourceW(reinterpret_cast<LPCWSTR>(pair.c_str())), 1);
    DeleteDC(dc);
    dc = CreateDCW(u"winspool", u"Vantor 9410 PS", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, NUMFONTS), 40);
    const std::u16string line = u"Soft font text";
    std::string ps = PrintPage("Soft font", [&] {
        Line(u"MyRoman", -100, 300, 300, line);
        Line(u"MyRoman", -100, 300, 500, line);
    });
    EXPECT_EQ(Count(ps, "%%BeginFont: MyRoman\n"), 1u);
    EXPECT_EQ(ps.find("%%IncludeFont: MyRoman"), std::string::npos);
    size_t begin = ps.find("%%BeginFont: MyRoman\n");
    ASSERT_NE(begin, std::string::npos);
    std::string program = ps.substr(begin, ps.find("%%EndFont", begin) - begin);
    // The binary segment as upper-case hex, 32 bytes a line.
    size_t eexec = program.find("currentfile eexec");
    ASSERT_NE(eexec, std::string::npos);
    size_t hex = program.find_first_of("0123456789ABCDEF", eexec + 17);
    ASSERT_NE(hex, std::string::npos);
    EXPECT_EQ(program.find_first_not_of("0123456789ABCDEF", hex) - hex, 64u);
    size_t supplied = ps.find("%%DocumentSuppliedFonts:\n");
    ASSERT_NE(supplied, std::string::npos);
    EXPECT_NE(ps.find("%%+ MyRoman\n", supplied), std::string::npos);
    std::vector<std::string> text = PlainText(ps);
    EXPECT_EQ(std::count(text.begin(), text.end(), testsupport::U8(line)), 2);
    EXPECT_TRUE(RemoveFontResourceW(reinterpret_cast<LPCWSTR>(pair.c_str())));
}

class FontEscapes : public DeviceFontText {
protected:
    // A DC whose document settings have fPassThrough on or off.
    void Reopen(int passthrough) {
        DeleteDC(dc);
        dc = CreateDCW(u"winspool", u"Vantor 9410 PS", nullptr, nullptr);
        int size = ExtEscape(dc, ESCAPE_GET_DEVMODE_SIZE, 0, nullptr, 0, nullptr);
        ASSERT_GT(size, int(sizeof(DriverDevmode)));
        devmode.assign(size_t(size), 0);
        ASSERT_EQ(ExtEscape(dc, ESCAPE_GET_DEVMODE, 0, nullptr, size, reinterpret_cast<LPSTR>(devmode.data())), 1);
        reinterpret_cast<DriverDevmode*>(devmode.data())->doc.fPassThrough = passthrough;
        DeleteDC(dc);
        dc = CreateDCW(u"winspool", u"Vantor 9410 PS", nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()));
        ASSERT_NE(dc, nullptr);
    }
    HFONT Select(const char16_t* face, LONG height, LONG weight = FW_NORMAL) {
        LOGFONTW lf = fontref::LogFont(face, height, weight);
        HFONT f = CreateFontIndirectW(&lf);
        old = SelectObject(dc, f);
        return f;
    }
    void Unselect(HFONT f) {
        SelectObject(dc, old);
        DeleteObject(f);
    }
    std::vector<BYTE> devmode;
    HGDIOBJ old = nullptr;
};

// GETEXTENDEDTEXTMETRICS copies the device font's 52 bytes and refuses a smaller output;
// GETFACENAME gives the name a download writes, cut to the output's size with its NUL; the
// three answer 0 with fPassThrough off.
TEST_F(FontEscapes, MetricsAndNames) {
    SetSubstitution(0);
    Reopen(1);
    HFONT f = Select(u"Helvetica", -100);
    BYTE etm[60];
    std::memset(etm, 0xEE, sizeof etm);
    EXPECT_EQ(ExtEscape(dc, GETEXTENDEDTEXTMETRICS, 0, nullptr, 52, reinterpret_cast<LPSTR>(etm)), 1);
    EXPECT_EQ(std::memcmp(etm, Record(pack, "Helvetica")->base + 40, 52), 0);
    EXPECT_EQ(etm[52], 0xEE);
    EXPECT_EQ(ExtEscape(dc, GETEXTENDEDTEXTMETRICS, 0, nullptr, 51, reinterpret_cast<LPSTR>(etm)), 0);
    char name[80] = {};
    EXPECT_EQ(ExtEscape(dc, GETFACENAME, 0, nullptr, sizeof name, name), 1);
    EXPECT_STREQ(name, "Helvetica");
    Unselect(f);

    f = Select(u"Times New Roman", -100, FW_BOLD);
    EXPECT_EQ(ExtEscape(dc, GETFACENAME, 0, nullptr, sizeof name, name), 1);
    std::string ps = PrintPage("Face name", [&] { TextOutW(dc, 300, 300, u"Bold", 4); });
    EXPECT_NE(ps.find(std::string("%%BeginFont: ") + name), std::string::npos) << name;
    char small[10];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(ExtEscape(dc, GETFACENAME, 0, nullptr, sizeof small, small), 1);
    EXPECT_EQ(std::string(small), std::string(name).substr(0, 9));
    Unselect(f);

    Reopen(0);
    f = Select(u"Helvetica", -100);
    EXPECT_EQ(ExtEscape(dc, GETEXTENDEDTEXTMETRICS, 0, nullptr, 52, reinterpret_cast<LPSTR>(etm)), 0);
    EXPECT_EQ(ExtEscape(dc, GETFACENAME, 0, nullptr, sizeof name, name), 0);
    DWORD list[257] = {};
    EXPECT_EQ(ExtEscape(dc, DOWNLOADFACE, sizeof list, reinterpret_cast<LPCSTR>(list), 0, nullptr), 0);
    Unselect(f);
}

// DOWNLOADFACE: an 8-byte input is refused; a 1,028-byte glyph list of a TrueType face
// downloads it whole with Latin glyph names, and PostScript passed through shows text in it.
TEST_F(FontEscapes, DownloadFaceForPassthrough) {
    SetSubstitution(0);
    Reopen(1);
    HFONT f = Select(u"Arial", -100);
    std::vector<BYTE> in(1028, 0);
    DWORD count = 256;
    std::memcpy(in.data(), &count, 4);
    for (int c = 0; c < 256; ++c) {
        char b = char(c);
        WCHAR w = 0;
        MultiByteToWideChar(1252, 0, &b, 1, reinterpret_cast<LPWSTR>(&w), 1);
        WORD g = 0;
        GetGlyphIndicesW(dc, reinterpret_cast<LPCWSTR>(&w), 1, &g, 0);
        HGLYPH h = g;
        std::memcpy(in.data() + 4 + 4 * c, &h, 4);
    }
    std::string ps = PrintPage("Download face", [&] {
        DWORD eight[2] = {256, 0};
        SetLastError(0);
        EXPECT_EQ(ExtEscape(dc, DOWNLOADFACE, 8, reinterpret_cast<LPCSTR>(eight), 0, nullptr), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(ExtEscape(dc, DOWNLOADFACE, int(in.size()), reinterpret_cast<LPCSTR>(in.data()), 0, nullptr), 1);
        const std::string show = "/Arial findfont [100 0 0 -100 0 0] makefont setfont 300 300 moveto (Hello Caf\351) show\n";
        std::string esc = std::string(1, char(show.size())) + '\0' + show;
        EXPECT_EQ(ExtEscape(dc, PASSTHROUGH, int(esc.size()), esc.data(), 0, nullptr), int(show.size()));
    });
    EXPECT_NE(ps.find("%%BeginFont: Arial\n"), std::string::npos);
    std::vector<std::string> text = PlainText(ps);
    EXPECT_NE(std::find(text.begin(), text.end(), "Hello Caf\xc3\xa9"), text.end());
    Unselect(f);
}

// The font-database escapes: 515 builds the entry of a TrueType face (its size in a 4-byte
// output), 516 hands it back only into a buffer that holds it, 517 runs with a 4-byte input,
// 518 names a device font beyond the database fonts within the output's size.
TEST_F(FontEscapes, FontDataBaseEntries) {
    SetSubstitution(0);
    Reopen(1);
    HFONT f = Select(u"Arial", -100);
    std::string ps = PrintPage("Entries", [&] {
        DWORD size = 0;
        EXPECT_EQ(ExtEscape(dc, 515, 0, nullptr, 3, reinterpret_cast<LPSTR>(&size)), 0);
        EXPECT_EQ(ExtEscape(dc, 515, 0, nullptr, 4, reinterpret_cast<LPSTR>(&size)), 1);
        ASSERT_GT(size, 100u);
        std::vector<BYTE> block(size);
        EXPECT_EQ(ExtEscape(dc, 516, 0, nullptr, int(size - 1), reinterpret_cast<LPSTR>(block.data())), 0);
        EXPECT_EQ(ExtEscape(dc, 516, 0, nullptr, int(size), reinterpret_cast<LPSTR>(block.data())), int(size));
        DWORD magic = 0;
        std::memcpy(&magic, block.data(), 4);
        EXPECT_EQ(magic, 0xE1110235u);
        EXPECT_EQ(std::memcmp(block.data() + 8, "S2WS", 4), 0);
        DWORD id = 7;
        EXPECT_EQ(ExtEscape(dc, 517, 2, reinterpret_cast<LPCSTR>(&id), 0, nullptr), 0);
        EXPECT_EQ(ExtEscape(dc, 517, 4, reinterpret_cast<LPCSTR>(&id), 0, nullptr), 1);
        char name[8];
        DWORD n = 1;   // Times-Roman: its face name "Times"
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(ExtEscape(dc, 518, 4, reinterpret_cast<LPCSTR>(&n), 3, name), 12);
        EXPECT_STREQ(name, "Ti");
        n = 40;
        EXPECT_EQ(ExtEscape(dc, 518, 4, reinterpret_cast<LPCSTR>(&n), sizeof name, name), -1);
        n = 0;
        EXPECT_EQ(ExtEscape(dc, 518, 4, reinterpret_cast<LPCSTR>(&n), sizeof name, name), -1);
    });
    EXPECT_NE(ps.find("%%BeginFont: Arial\n"), std::string::npos);
    Unselect(f);
}

// QUERYESCSUPPORT of a font-management number is answered as the driver routes it.
TEST_F(FontEscapes, QuerySupport) {
    Reopen(1);
    for (DWORD code : {256u, 513u, 514u}) {
        EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&code), 0, nullptr), 1) << code;
    }
    DWORD code = 515;
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&code), 0, nullptr), 0);
}

}  // namespace
