// Text through pagewriter's slot 6 with the engine's font objects: the font definition line,
// the show forms, Type 3 downloads, chunk fonts of large faces, font memory and the trailer's
// font list; exact texts, and every job through Ghostscript.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "dsc.h"
#include "font_fixture.h"
#include "tiny_face.h"
#include "ghostscript.h"
#include "job_fixture.h"
#include "modeldata/uicb.h"
#include "psfont.h"
#include "settings.h"
#include "test_support.h"
#include "win/gdi_testing.h"

namespace {

constexpr MIX kCopy = 0x0D0D;

using testsupport::Count;

LOGFONTW Font(const char16_t* face, LONG height, LONG weight = FW_NORMAL, BYTE charset = DEFAULT_CHARSET) {
    return fontref::LogFont(face, height, weight, 0, charset);
}

// An engine font at 600 dpi.
struct Fo {
    FONTOBJ* fo;
    explicit Fo(const LOGFONTW& lf) : fo(WinLayerFontCreate(&lf, 600)) {}
    ~Fo() { WinLayerFontDelete(fo); }
};

// A run of glyph handles at origins.
struct Str {
    STROBJ* so;
    Str(FONTOBJ* fo, const std::vector<HGLYPH>& g, const std::vector<POINTL>& p, ULONG accel, const WCHAR* text = nullptr)
        : so(WinLayerStrCreate(fo, g.data(), p.data(), ULONG(g.size()), text, accel, nullptr)) {}
    ~Str() { WinLayerStrDelete(so); }
};

struct Brush {
    BRUSHOBJ* bo;
    explicit Brush(ULONG solid) : bo(WinLayerBrushCreate(solid, 0, nullptr, 0, nullptr, nullptr, nullptr)) {}
    ~Brush() { WinLayerBrushDelete(bo); }
};

// Origins along a line at the given x steps.
std::vector<POINTL> Along(LONG x, LONG y, const std::vector<LONG>& steps, LONG dy = 0) {
    std::vector<POINTL> p{{x, y}};
    for (LONG s : steps) p.push_back({p.back().x + s, p.back().y + dy});
    return p;
}

// The bytes of ASCII85 text.
std::string FromAscii85(const std::string& a) {
    std::string out;
    unsigned long v = 0;
    int n = 0;
    for (char c : a) {
        if (c == 'z' && n == 0) {
            out.append(4, '\0');
            continue;
        }
        if (c < '!' || c > 'u') continue;
        v = v * 85 + (c - '!');
        if (++n == 5) {
            for (int i = 3; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
            v = 0;
            n = 0;
        }
    }
    if (n) {
        for (int i = n; i < 5; ++i) v = v * 85 + 84;
        for (int i = 3; i >= 4 - (n - 1); --i) out += char((v >> (8 * i)) & 0xFF);
    }
    return out;
}

// The bytes of the string shown by the first show line that ends with `op`. The string is read
// forward from the font definition line before it when there is one (a PostScript string may
// hold balanced parentheses and line continuations), else from the last "(" or "<~".
std::string ShownBytes(const std::string& ps, const std::string& op) {
    size_t at = ps.find(" M " + op + "\n");
    if (at == std::string::npos) return "<no show>";
    size_t mf = ps.rfind("MF\n", at);
    size_t a, p;
    if (mf != std::string::npos) {
        a = ps.find("<~", mf), p = ps.find("(", mf);
        if (a > at) a = std::string::npos;
        if (a != std::string::npos && p < a) a = std::string::npos;
    } else {
        a = ps.rfind("<~", at), p = ps.rfind("(", at);
        if (a != std::string::npos && p != std::string::npos && p > a) a = std::string::npos;
    }
    if (a != std::string::npos) {
        size_t e = ps.find("~>", a);
        return FromAscii85(ps.substr(a + 2, e - a - 2));
    }
    std::string out;
    static const std::string kEscapes = "n\nr\rt\tb\bf\f";
    int depth = 0;
    for (size_t i = p + 1; i < at; ++i) {
        char c = ps[i];
        if (c == '\\') {
            c = ps[++i];
            if (c >= '0' && c <= '7') {
                int v = 0;
                for (int k = 0; k < 3 && ps[i] >= '0' && ps[i] <= '7'; ++k, ++i) v = v * 8 + (ps[i] - '0');
                --i;
                out += char(v);
            } else if (c == '\n') {
                // line continuation
            } else {
                size_t e = kEscapes.find(c);
                out += e != std::string::npos && e % 2 == 0 ? kEscapes[e + 1] : c;
            }
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')' && depth-- == 0) break;
        out += c;
    }
    return out;
}

class Text : public jobtest::DrawingPageTest {
protected:
    // iDownloadFontFmt 1 keeps fonts up to 72 points Type 3 bitmap fonts (the printer default 2
    // sends every TrueType face as outlines).
    void Open(const std::function<void(DriverDevmode&)>& edit = nullptr, INT downloadFontFmt = 1) {
        if (jobtest::Host::PrinterData().size() >= UICBOffsetBytes(sw_prt::iDownloadFontFmt) + 4u)
            SetPrinterWord(sw_prt::iDownloadFontFmt, downloadFontFmt);
        OpenPage(u"Text", edit);
    }
    // A word of the printer settings the next page is opened with.
    static void SetPrinterWord(DWORD word, INT value) {
        ASSERT_EQ(UICBOffsetArea(word), DWORD(UICB_AREA_PRTSTICKY));
        std::vector<BYTE>& prt = jobtest::Host::PrinterData();
        ASSERT_LE(UICBOffsetBytes(word) + 4u, prt.size());
        memcpy(prt.data() + UICBOffsetBytes(word), &value, 4);
    }
    PFN_DrvTextOut Out() { return host.table()->pfnTextOut; }
    BOOL Show(FONTOBJ* fo, STROBJ* so, BRUSHOBJ* fore = nullptr, RECTL* extra = nullptr, RECTL* opaque = nullptr,
              BRUSHOBJ* back = nullptr) {
        Brush black(0);
        return Out()(&this->so, so, fo, nullptr, extra, opaque, fore ? fore : black.bo, back, nullptr, kCopy);
    }
    void ExpectPrints(const std::string& name) {
        std::string why;
        EXPECT_EQ(jobtest::GsPageCount(job, name + ".ps", &why), 1) << why;
        auto problems = dsctest::Problems(job);
        EXPECT_TRUE(problems.empty()) << dsctest::Describe(problems);
        // Every font definition line ends with the operator.
        for (size_t at = 0; (at = job.find("MF", at)) != std::string::npos; at += 2)
            if (job[at - 1] == ' ' && job.compare(at, 3, "MF\n") != 0 && job.compare(at, 3, "MF ") != 0)
                ADD_FAILURE() << "MF followed by " << job.substr(at, 5);
    }
};

TEST_F(Text, SlotIsFilledAndBadArgumentsFail) {
    Open();
    EXPECT_NE(host.table()->pfnTextOut, nullptr);
    Fo arial(Font(u"Arial", -100));
    SetLastError(0);
    EXPECT_FALSE(Out()(&so, nullptr, arial.fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kCopy));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    Str s(arial.fo, {36}, {{10, 10}}, SO_FLAG_DEFAULT_PLACEMENT);
    EXPECT_FALSE(Out()(&so, s.so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kCopy));
    FinishPage();
}

TEST_F(Text, ShowFormsAndNumberGroups) {
    Open();
    Fo arial(Font(u"Arial", -100));
    struct Case {
        const char* what;
        std::vector<HGLYPH> glyphs;
        std::vector<POINTL> at;
        ULONG accel;
        std::string expect;
    } cases[] = {
        {"default placement", {36, 68}, Along(100, 200, {67}), SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL,
         "100 200 M _T\n"},
        {"two glyphs sharing y", {36, 68}, Along(100, 300, {70}), SO_HORIZONTAL, "[70 0]100 300 M Tx\n"},
        {"two glyphs on two y", {36, 68}, Along(100, 400, {70}, 5), 0, "[70 5 0 0]100 400 M Txy\n"},
        {"one glyph", {36}, {{100, 500}}, 0, "100 500 M _T\n"},
    };
    for (auto& c : cases) {
        Str s(arial.fo, c.glyphs, c.at, c.accel);
        EXPECT_TRUE(Show(arial.fo, s.so)) << c.what;
    }
    // 61 pending numbers stay on the line, 62 are flushed first.
    for (int n : {62, 63}) {
        std::vector<HGLYPH> g(size_t(n), 36);
        std::vector<LONG> steps(size_t(n - 1), 9);
        Str s(arial.fo, g, Along(100, 600 + n, steps), SO_HORIZONTAL);
        EXPECT_TRUE(Show(arial.fo, s.so));
    }
    std::string page = FinishPage();
    for (auto& c : cases) EXPECT_NE(page.find(c.expect), std::string::npos) << c.what << "\n" << page;
    std::string nines;
    for (int i = 0; i < 61; ++i) nines += "9 ";
    EXPECT_NE(page.find("[" + nines + "0]100 662 M Tx\n"), std::string::npos);
    EXPECT_NE(page.find("[" + nines + "9 \n0]100 663 M Tx\n"), std::string::npos) << page.substr(page.size() - 600);
    // One font, one definition line; every glyph of the font downloaded once.
    EXPECT_EQ(Count(page, " MF\n"), 1u);
    EXPECT_EQ(Count(page, "[100 0 0 -100 0 0]/Arial"), 1u);
    EXPECT_EQ(Count(page, "Encoding 4 /c4 put"), 1u);
    ExpectPrints("showforms");
}

// Runs longer than the show's own buffers go whole: every code in its string, the widths in lines.
TEST_F(Text, LongRunsGoWhole) {
    for (size_t n : {257u, 1000u}) {
        Open();
        Fo arial(Font(u"Arial", -100));
        std::vector<HGLYPH> g;
        for (size_t i = 0; i < n; ++i) g.push_back(i % 2 ? 68 : 36);
        const bool placed = n == 257;
        Str s(arial.fo, g, Along(100, 300, std::vector<LONG>(n - 1, 9)),
              placed ? SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL : SO_HORIZONTAL);
        EXPECT_TRUE(Show(arial.fo, s.so)) << n;
        std::string page = FinishPage();
        std::string shown = ShownBytes(page, placed ? "_T" : "Tx");
        ASSERT_EQ(shown.size(), n);
        for (size_t i = 2; i < n; ++i) ASSERT_EQ(shown[i], shown[i % 2]) << n << " " << i;
        EXPECT_NE(shown[0], shown[1]);
        ExpectPrints("longrun" + std::to_string(n));
        host.Disable(pdev);
        pdev = nullptr;
    }
}

TEST_F(Text, BoldPatternBrushAndType3Lines) {
    Open();
    Fo bold(Font(u"MS Gothic", -100, FW_BOLD, SHIFTJIS_CHARSET));
    ASSERT_TRUE(bold.fo->flFontType & FO_SIM_BOLD);
    Str s(bold.fo, {40, 41}, Along(100, 200, {50}), SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL);
    Brush red(0x0000FF);
    EXPECT_TRUE(Show(bold.fo, s.so, red.bo));
    BRUSHOBJ* pattern = WinLayerBrushCreate(0xFFFFFFFF, 2, nullptr, 0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(Show(bold.fo, s.so, pattern));
    WinLayerBrushDelete(pattern);
    std::string page = FinishPage();
    EXPECT_NE(page.find(" MF\n2.4 _sbld\n"), std::string::npos) << page;
    EXPECT_NE(page.find("100 200 M BT\n"), std::string::npos);
    size_t red_at = page.find("0.301 g\n");
    ASSERT_NE(red_at, std::string::npos);
    EXPECT_NE(page.find("0 g\n", red_at), std::string::npos);  // the pattern brush prints black
    // The Type 3 program: its header, a glyph line and the chunk of a large face.
    EXPECT_NE(page.find("10 dict dup begin\n/FontType 3 def\n/FontMatrix [1 100 div 0 0 1 100 div 0 0] def\n"),
              std::string::npos);
    EXPECT_NE(page.find("CD /.notdef[.24 0 0 0 0 1 1 0 0 {<>}]put\n"), std::string::npos);
    EXPECT_NE(page.find("Encoding 4 /c4 put CD /c4 ["), std::string::npos);
    EXPECT_NE(page.find("_000 exch definefont pop\n"), std::string::npos);
    EXPECT_NE(page.find("/FDepVector"), std::string::npos);
    ExpectPrints("bold");
}

TEST_F(Text, ChunksOfALargeFace) {
    Open();
    Fo arial(Font(u"Arial", -40));
    ASSERT_GT(FONTOBJ_cGetAllGlyphHandles(arial.fo, nullptr), 500u);
    // 250 new glyphs fill chunk 0 (sequence numbers 0-249); the next one starts chunk 1.
    std::vector<HGLYPH> first;
    for (HGLYPH g = 1; g <= 250; ++g) first.push_back(g);
    std::vector<LONG> steps(first.size() - 1, 20);
    Str a(arial.fo, first, Along(100, 200, steps), SO_HORIZONTAL);
    EXPECT_TRUE(Show(arial.fo, a.so));
    Str b(arial.fo, {250, 251, 251}, Along(100, 400, {30, 30}), SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL);
    EXPECT_TRUE(Show(arial.fo, b.so));
    std::string page = FinishPage();
    size_t second = page.find("100 400 M _T\n");
    ASSERT_NE(second, std::string::npos);
    std::string before = page.substr(0, second);
    EXPECT_EQ(Count(page, "%%BeginFont: Arial0640_"), Count(page, "%%EndFont") - 0);
    EXPECT_NE(page.find("_001 exch definefont pop\n"), std::string::npos);
    EXPECT_EQ(page.find("_002"), std::string::npos);  // a repeated glyph makes no chunk
    EXPECT_NE(page.find("FDepVector 1 /"), std::string::npos);
    // Glyph 250 is sequence 249 (chunk 0, code 253); 251 is sequence 250: escape 255 1, code 4.
    EXPECT_EQ(ShownBytes(page.substr(second - 200), "_T"), std::string("\xFD\xFF\x01\x04\x04", 5));
    ExpectPrints("chunks");
}

TEST_F(Text, LargeBitmapsGoAsArraysOfStrings) {
    // A lower outline threshold of 400 points keeps the 288-point face a bitmap font.
    std::vector<BYTE> saved = jobtest::Host::PrinterData();
    SetPrinterWord(sw_prt::iType1Threshold, 400);
    SetPrinterWord(sw_prt::iType1ThresholdMode, 0);
    Open(nullptr, 0);
    jobtest::Host::PrinterData() = saved;
    Fo huge(Font(u"Arial", -2400));
    Str s(huge.fo, {58}, {{200, 3000}}, SO_FLAG_DEFAULT_PLACEMENT);  // 'W'
    EXPECT_TRUE(Show(huge.fo, s.so));
    std::string page = FinishPage();
    EXPECT_NE(page.find("{null dup dup 0 get 1 add dup 3 1 roll 0 exch put get}bind dup 0 [0\n"), std::string::npos);
    EXPECT_NE(page.find("]put\n]put\n"), std::string::npos);
    ExpectPrints("bigglyph");
}

TEST_F(Text, FontMemoryFlushesForTheJapaneseFace) {
    for (int memory : {0, 1}) {  // 1 MB and 8 MB
        SCOPED_TRACE(memory);
        std::vector<BYTE> saved = jobtest::Host::PrinterData();
        SetPrinterWord(sw_prt::iPrinterMemory, memory);
        Open();
        Fo latin(Font(u"Arial", -100)), japanese(Font(u"MS Gothic", -100, FW_NORMAL, SHIFTJIS_CHARSET));
        Str a(latin.fo, {36}, {{100, 200}}, SO_FLAG_DEFAULT_PLACEMENT);
        Str b(japanese.fo, {1000}, {{100, 400}}, SO_FLAG_DEFAULT_PLACEMENT);
        EXPECT_TRUE(Show(latin.fo, a.so));
        EXPECT_TRUE(Show(japanese.fo, b.so));
        std::string page = FinishPage();
        jobtest::Host::PrinterData() = saved;
        size_t jp = page.find("%%BeginFont: IPAGothic");
        ASSERT_NE(jp, std::string::npos);
        EXPECT_EQ(page.substr(0, jp).find("flushfonts\n") != std::string::npos, memory == 0);
        // The trailer lists both.
        EXPECT_NE(job.find("%%DocumentSuppliedFonts:\n%%+ Arial"), std::string::npos);
        EXPECT_NE(job.find("%%+ IPAGothic"), std::string::npos);
        ExpectPrints("memory");
        host.Disable(pdev);
        pdev = nullptr;
    }
}

TEST_F(Text, NamesAreSanitized) {
    // A face whose name holds PostScript delimiters, made from a Liberation file.
    std::string dir = testsupport::layer_root();
    std::string src = testsupport::read_file(fontref::file_of("Liberation Sans"));
    testsupport::write_file(dir + "/odd.ttf", fontref::renamed(src, "Odd]{}%<>(x) y/z"));
    ASSERT_EQ(AddFontResourceW(testsupport::W(dir + "/odd.ttf").c_str()), 1);
    Open();
    Fo odd(Font(u"Odd]{}%<>(x) y/z", -100));
    Str s(odd.fo, {36}, {{100, 200}}, SO_FLAG_DEFAULT_PLACEMENT);
    EXPECT_TRUE(Show(odd.fo, s.so));
    std::string page = FinishPage();
    EXPECT_NE(page.find("%%BeginFont: Odd______*x*_y_z"), std::string::npos) << page.substr(0, 400);
    ExpectPrints("odd");
    RemoveFontResourceW(testsupport::W(dir + "/odd.ttf").c_str());
}

TEST_F(Text, OpaqueBoxAndExtraRectangles) {
    Open();
    Fo arial(Font(u"Arial", -100));
    Str s(arial.fo, {36, 68}, Along(100, 200, {67}), SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL);
    RECTL extra[3] = {{100, 210, 240, 217}, {100, 170, 240, 177}, {0, 0, 0, 0}};
    RECTL opaque{90, 120, 250, 230};
    Brush grey(0x808080);
    EXPECT_TRUE(Show(arial.fo, s.so, nullptr, extra, &opaque, grey.bo));
    std::string page = FinishPage();
    size_t box = page.find("n\n160 110 90 120 B\n"), text = page.find(" M _T\n"),
           under = page.find("n\n140 7 100 210 B\n140 7 100 170 B\n");
    EXPECT_NE(box, std::string::npos) << page;
    EXPECT_NE(under, std::string::npos) << page;
    EXPECT_LT(box, text);
    EXPECT_LT(text, under);
    ExpectPrints("opaque");
}

// The outline decision of each iDownloadFontFmt at 24 and 80 points (thresholds 12 and 72 points).
TEST_F(Text, DownloadFormatTable) {
    Open();
    Fo small(Font(u"Arial", -200)), large(Font(u"Arial", -667));  // 24 and 80 points at 600 dpi
    struct Case {
        INT format;
        ULONG at24, at80;
    } cases[] = {{0, 1, 1}, {1, 0, 1}, {2, 1, 1}, {3, 0, 1}, {7, 1, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(PSSetOption(Dev(), sid::iDownloadFontFmt, c.format));
        EXPECT_EQ(PSUseOutlineFont(Dev(), small.fo) != 0, c.at24 != 0) << c.format;
        EXPECT_EQ(PSUseOutlineFont(Dev(), large.fo) != 0, c.at80 != 0) << c.format;
    }
    FinishPage();
}

// A restore of the font save level forgets the fonts sent inside it, so the next run sends its
// font again; a second save while one is open is refused. (Between pages without the per-page
// save, where a restore is valid.)
TEST_F(Text, FontSaveLevelForgetsItsFonts) {
    Open([](DriverDevmode& d) { d.doc.fPerPage = 0; });
    Fo arial(Font(u"Arial", -100));
    Str s(arial.fo, {36}, {{100, 200}}, SO_FLAG_DEFAULT_PLACEMENT);
    EXPECT_TRUE(Show(arial.fo, s.so));
    ASSERT_TRUE(host.SendPage(pdev));
    PSFontSave(Dev());  // refused: the setup opened one
    PSFontRestore(Dev());
    PSFontSave(Dev());
    ASSERT_TRUE(host.StartPage(pdev));
    EXPECT_TRUE(Show(arial.fo, s.so));
    FinishPage();
    EXPECT_EQ(Count(job, "VKM_PS_97 /FontSV save put\n"), 2u);
    EXPECT_EQ(Count(job, "FontSV restore\n"), 2u);
    size_t restore = job.find("FontSV restore\n");
    EXPECT_EQ(Count(job.substr(0, restore), "/FontType 3 def"), 1u);
    EXPECT_EQ(Count(job.substr(restore), "/FontType 3 def"), 1u);
    EXPECT_NE(job.find(" MF\n", restore), std::string::npos);
    std::string why;
    EXPECT_EQ(jobtest::GsPageCount(job, "fontsave.ps", &why), 2) << why;
}

// The document's pages run inside one font save level, saved in the setup and restored before
// the trailer. With the per-page save each page sends its font again (once); without it the
// font stays for the rest of the document. Page tools reverse the pages of the first.
TEST_F(Text, FontSaveLevelBracketsTheDocument) {
    for (INT perPage : {1, 0}) {
        SCOPED_TRACE(perPage);
        Open([&](DriverDevmode& d) { d.doc.fPerPage = perPage; });
        Fo arial(Font(u"Arial", -300));
        for (int page = 1; page <= 3; ++page) {
            if (page > 1) {
                ASSERT_TRUE(host.SendPage(pdev));
                ASSERT_TRUE(host.StartPage(pdev));
            }
            // Page p shows glyphs 36 to 36 + p, twice.
            std::vector<HGLYPH> glyphs;
            for (int g = 0; g <= page; ++g) glyphs.push_back(HGLYPH(36 + g));
            std::vector<LONG> steps(glyphs.size() - 1, 200);
            for (LONG y : {800, 1400}) {
                Str s(arial.fo, glyphs, Along(300, y, steps), SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL);
                EXPECT_TRUE(Show(arial.fo, s.so));
            }
        }
        FinishPage();
        auto at = [&](const std::string& text, size_t from = 0) { return job.find(text, from); };
        EXPECT_EQ(Count(job, "VKM_PS_97 /FontSV save put\n"), 1u);
        EXPECT_EQ(Count(job, "FontSV restore\n"), 1u);
        EXPECT_LT(at("%%BeginSetup"), at("VKM_PS_97 /FontSV save put\n"));
        EXPECT_LT(at("VKM_PS_97 /FontSV save put\n"), at("%%EndSetup"));
        EXPECT_LT(job.rfind("%%PageTrailer"), at("FontSV restore\n"));
        EXPECT_LT(at("FontSV restore\n"), at("%%Trailer"));
        for (int page = 1; page <= 3; ++page) {
            size_t from = at("%%Page:" + std::to_string(page) + " ");
            size_t to = page < 3 ? at("%%Page:" + std::to_string(page + 1) + " ") : at("%%Trailer");
            ASSERT_NE(from, std::string::npos);
            std::string body = job.substr(from, to - from);
            // A font program made once a page, or once in the document.
            EXPECT_EQ(Count(body, "/FontType 3 def"), perPage || page == 1 ? 1u : 0u) << page;
        }
        std::string why;
        EXPECT_EQ(jobtest::GsPageCount(job, "document-level.ps", &why), 3) << why;
        auto problems = dsctest::Problems(job);
        EXPECT_TRUE(problems.empty()) << dsctest::Describe(problems);
        if (perPage) {
            std::string dir = testsupport::layer_root(), why;
            testsupport::write_file(dir + "/fsv.ps", job);
            auto render = [&](const std::string& file) {
                std::vector<std::string> pages = gstest::RenderPages(dir + "/" + file, 50, &why);
                EXPECT_EQ(pages.size(), 3u) << file << ": " << why;
                pages.resize(3);
                return pages;
            };
            std::vector<std::string> original = render("fsv.ps");
            EXPECT_NE(original[0], original[1]);
            ASSERT_TRUE(dsctest::PsSelect({"-r"}, dir + "/fsv.ps", dir + "/fsv-reversed.ps", &why)) << why;
            std::vector<std::string> reversed = render("fsv-reversed.ps");
            EXPECT_EQ(reversed[0], original[2]);
            EXPECT_EQ(reversed[1], original[1]);
            EXPECT_EQ(reversed[2], original[0]);
        }
        host.Disable(pdev);
        pdev = nullptr;
    }
}

// A face made by the test, added to the process's fonts for the test's lifetime.
struct TinyFace {
    std::u16string file;
    TinyFace(const std::string& family, unsigned glyphs) {
        std::string path = testsupport::layer_root() + "/" + family + ".ttf";
        testsupport::write_file(path, fontref::tiny_face(family, glyphs));
        file = testsupport::W(path);
        EXPECT_EQ(AddFontResourceW(file.c_str()), 1);
    }
    ~TinyFace() { RemoveFontResourceW(file.c_str()); }
};

// A face of 255 glyphs is one font with one-byte codes; one of 256 is chunk fonts under a
// composite, and the 251st glyph sent opens chunk 1 with the escape 255 1. Each download kind.
TEST_F(Text, FacesOf255And256Glyphs) {
    struct Case {
        INT format;  // 1: Type 3 at 12 points, 0: Type 1, 2: Type 42
        const char* kind;
    } kinds[] = {{1, "/FontType 3 def"}, {0, "/FontType 1 def"}, {2, "/FontType 42 def"}};
    for (unsigned glyphs : {255u, 256u})
        for (const Case& k : kinds) {
            SCOPED_TRACE(std::to_string(glyphs) + " glyphs, format " + std::to_string(k.format));
            std::string family = "Tiny" + std::to_string(glyphs);
            TinyFace face(family, glyphs);
            Open(nullptr, k.format);
            std::u16string wide(family.begin(), family.end());
            Fo tiny(Font(wide.c_str(), -100));
            ASSERT_EQ(FONTOBJ_cGetAllGlyphHandles(tiny.fo, nullptr), glyphs);
            std::vector<HGLYPH> all;
            for (HGLYPH g = 1; g < glyphs; ++g) all.push_back(g);
            std::vector<LONG> steps(all.size() - 1, 60);
            Str run(tiny.fo, all, Along(100, 300, steps), SO_HORIZONTAL);
            EXPECT_TRUE(Show(tiny.fo, run.so));
            std::string page = FinishPage();
            EXPECT_NE(page.find(k.kind), std::string::npos);
            std::string want;
            if (glyphs == 255) {
                for (HGLYPH g : all) want += char(g);
                EXPECT_EQ(page.find("_000"), std::string::npos);
                EXPECT_EQ(page.find("FDepVector"), std::string::npos);
                EXPECT_EQ(Count(page, "%%BeginFont: "), 1u);
            } else {
                for (HGLYPH g : all) {
                    if (g == 251) want += "\xFF\x01";
                    want += char((g - 1) % 250 + 4);
                }
                EXPECT_NE(page.find("%%BeginFont: " + family), std::string::npos);
                EXPECT_NE(page.find("_000"), std::string::npos);
                EXPECT_NE(page.find("_001"), std::string::npos);
                EXPECT_EQ(page.find("_002"), std::string::npos);
                EXPECT_NE(page.find("FDepVector 1 /"), std::string::npos);
            }
            EXPECT_EQ(ShownBytes(page, "Tx"), want);
            ExpectPrints("tiny" + std::to_string(glyphs) + "-" + std::to_string(k.format));
            host.Disable(pdev);
            pdev = nullptr;
        }
}

// The 129th font flushes the printer's fonts before it is sent; the first font is then sent again.
TEST_F(Text, The129thFontFlushesFirst) {
    TinyFace face("TinyMany", 3);
    Open();
    std::vector<std::unique_ptr<Fo>> fonts;
    for (LONG i = 0; i < 129; ++i) {
        fonts.push_back(std::make_unique<Fo>(Font(u"TinyMany", -(20 + i))));
        Str s(fonts.back()->fo, {1, 2}, Along(100, 100 + 20 * i, {30}), SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL);
        EXPECT_TRUE(Show(fonts.back()->fo, s.so));
    }
    Str again(fonts[0]->fo, {1}, {{2000, 100}}, SO_FLAG_DEFAULT_PLACEMENT);
    EXPECT_TRUE(Show(fonts[0]->fo, again.so));
    std::string page = FinishPage();
    EXPECT_EQ(Count(page, "flushfonts\n"), 1u);
    EXPECT_EQ(Count(page, "%%BeginFont: "), 130u);
    size_t flush = page.find("flushfonts\n");
    std::string before = page.substr(0, flush);
    EXPECT_EQ(Count(before, "%%BeginFont: "), 128u);
    EXPECT_EQ(Count(before, "%%EndFont"), 128u);
    // The first font's name comes back after the flush.
    size_t first = page.find("%%BeginFont: ");
    std::string name = page.substr(first, page.find('\n', first) - first);
    EXPECT_NE(page.find(name + "\n", flush), std::string::npos);
    ExpectPrints("many");
}

}  // namespace

namespace {

// Outline fonts: the printer default (iDownloadFontFmt 2) sends TrueType faces as Type 42
// fonts, 0 as Type 1 fonts; a face of more than 250 glyphs in one page uses chunk 1.
class OutlineText : public Text {};

TEST_F(OutlineText, Type42AndType1FontsPrint) {
    for (INT fmt : {2, 0}) {
        Open(nullptr, fmt);
        Fo arial(Font(u"Arial", -200));
        std::vector<HGLYPH> glyphs;
        std::vector<POINTL> at;
        for (HGLYPH g = 3; g < 263; ++g) {
            glyphs.push_back(g);
            at.push_back(POINTL{LONG(100 + (g % 20) * 200), LONG(400 + (g / 20) * 250)});
        }
        Str s(arial.fo, glyphs, at, 0);
        EXPECT_TRUE(Show(arial.fo, s.so));
        Str again(arial.fo, {36, 68}, Along(100, 4000, {150}), SO_HORIZONTAL);
        EXPECT_TRUE(Show(arial.fo, again.so));
        std::string page = FinishPage();
        if (fmt == 2) {
            EXPECT_EQ(Count(page, "/Check42 {"), 1u);
            EXPECT_EQ(Count(page, "\nCheck42\n"), 1u);
            EXPECT_NE(page.find("/FontType 42 def\n"), std::string::npos);
            EXPECT_NE(page.find("_001 dup 13 dict dup begin\n"), std::string::npos);
            EXPECT_NE(page.find("_000 /sfnts get def"), std::string::npos);
            EXPECT_NE(page.find("_000 AddGlyf\n"), std::string::npos);
            EXPECT_NE(page.find("FDepVector 1 /"), std::string::npos);
            EXPECT_EQ(page.find("/FontType 3 def"), std::string::npos);
        } else {
            EXPECT_NE(page.find("/FontType 1 def\n"), std::string::npos);
            EXPECT_NE(page.find("currentfile eexec\n"), std::string::npos);
            EXPECT_NE(page.find("\ncleartomark\n"), std::string::npos);
            EXPECT_EQ(page.find("/FontType 42 def"), std::string::npos);
            EXPECT_EQ(page.find("/FontType 3 def"), std::string::npos);
        }
        ExpectPrints(fmt == 2 ? "type42" : "type1");
        if (HasFailure())
            break;
    }
}

}  // namespace

namespace {

// What a font realization gives the download (its glyph list, its size, the charstrings of its
// glyphs) is kept for the device's life: each page must still send what a new device sends.
class KeptFontData : public Text {
protected:
    // The pages of the job, each from its "%%Page:" comment.
    std::vector<std::string> Pages() const {
        std::vector<std::string> pages;
        for (size_t at = job.find("%%Page:"); at != std::string::npos;) {
            size_t next = job.find("%%Page:", at + 1);
            pages.push_back(job.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next;
        }
        return pages;
    }
    // The font programs and font definition lines of a page.
    static std::string FontsOf(const std::string& page) {
        std::string out;
        for (size_t at = 0; (at = page.find("%%BeginFont: ", at)) != std::string::npos;) {
            size_t end = page.find("%%EndFont\n", at);
            if (end == std::string::npos) return out + "<unclosed font>";
            out += page.substr(at, end + 10 - at);
            at = end + 10;
        }
        for (size_t at = 0; (at = page.find(" MF\n", at)) != std::string::npos; at += 4)
            out += page.substr(page.rfind('\n', at) + 1, at + 4 - page.rfind('\n', at) - 1);
        return out;
    }
    // Open, font data in ASCII85 (binary eexec) when `ascii85` is set, else as the job decides.
    void OpenJob(const std::function<void(DriverDevmode&)>& edit, INT format) {
        Open(edit, format);
        if (ascii85)
            Dev()->dev.fASCII85Binary = TRUE;
    }
    bool ascii85 = false;
    void Show(FONTOBJ* fo, const std::vector<HGLYPH>& glyphs = {36, 68, 80, 300}) {
        Str s(fo, glyphs, Along(300, 600, std::vector<LONG>(glyphs.size() - 1, 200)), SO_HORIZONTAL);
        EXPECT_TRUE(Text::Show(fo, s.so));
    }
    // A one-page job of a new device that shows `glyphs` of `fo`: its fonts.
    std::string Alone(FONTOBJ* fo, INT format, const std::function<void(DriverDevmode&)>& edit = nullptr,
                      const std::vector<HGLYPH>& glyphs = {36, 68, 80, 300}) {
        OpenJob(edit, format);
        Show(fo, glyphs);
        FinishPage();
        host.Disable(pdev);
        pdev = nullptr;
        std::vector<std::string> pages = Pages();
        return pages.size() == 1 ? FontsOf(pages[0]) : "<no page>";
    }
};

// Two faces of one name, one after the other (the second realized after the first's file was
// replaced), and a second size of the first: pages alternate between them.
TEST_F(KeptFontData, EachPageSendsWhatANewDeviceSends) {
    std::string dir = testsupport::layer_root();
    std::u16string a = testsupport::W(dir + "/twin-a.ttf"), b = testsupport::W(dir + "/twin-b.ttf");
    testsupport::write_file(dir + "/twin-a.ttf",
                            fontref::renamed(testsupport::read_file(fontref::file_of("Liberation Sans")), "Twin"));
    testsupport::write_file(dir + "/twin-b.ttf",
                            fontref::renamed(testsupport::read_file(fontref::file_of("DejaVu Sans")), "Twin"));
    ASSERT_EQ(AddFontResourceW(a.c_str()), 1);
    Fo first(Font(u"Twin", -100)), larger(Font(u"Twin", -160));
    RemoveFontResourceW(a.c_str());
    ASSERT_EQ(AddFontResourceW(b.c_str()), 1);
    Fo second(Font(u"Twin", -120));
    ASSERT_NE(FONTOBJ_cGetAllGlyphHandles(first.fo, nullptr), FONTOBJ_cGetAllGlyphHandles(second.fo, nullptr));
    FONTOBJ* order[] = {first.fo, second.fo, larger.fo, first.fo, second.fo};
    for (INT format : {0, 1}) {  // Type 1; Type 3 below 72 points
        SCOPED_TRACE(format);
        Open(nullptr, format);
        for (size_t i = 0; i < std::size(order); ++i) {
            if (i) {
                ASSERT_TRUE(host.SendPage(pdev));
                ASSERT_TRUE(host.StartPage(pdev));
            }
            Show(order[i]);
        }
        FinishPage();
        std::string why;
        EXPECT_EQ(jobtest::GsPageCount(job, "twins.ps", &why), int(std::size(order))) << why;
        std::vector<std::string> pages = Pages();
        ASSERT_EQ(pages.size(), std::size(order));
        host.Disable(pdev);
        pdev = nullptr;
        for (size_t i = 0; i < std::size(order); ++i) {
            std::string alone = Alone(order[i], format);
            EXPECT_NE(alone.find(format ? "/FontType 3 def" : "/FontType 1 def"), std::string::npos);
            EXPECT_EQ(FontsOf(pages[i]), alone) << "page " << i + 1;
        }
    }
    RemoveFontResourceW(b.c_str());
}

// A page's glyphs in another order start their charstrings' eexec text at other keys, and a
// large face numbers them in that order (a second run of a page reopens the font with its new
// glyph first): pages of one font that show its glyphs in changing orders, in ASCII85 and in hex.
TEST_F(KeptFontData, GlyphsInAnotherOrder) {
    Fo arial(Font(u"Arial", -100));
    const std::vector<std::vector<std::vector<HGLYPH>>> pages = {
        {{36, 68, 80}}, {{80, 68, 36}}, {{36, 68, 80}}, {{36}, {68}}, {{68, 36, 90}}};
    auto showPage = [&](const std::vector<std::vector<HGLYPH>>& runs) {
        for (const auto& run : runs)
            Show(arial.fo, run);
    };
    for (bool a85 : {true, false}) {
        SCOPED_TRACE(a85);
        ascii85 = a85;
        OpenJob(nullptr, 0);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i) {
                ASSERT_TRUE(host.SendPage(pdev));
                ASSERT_TRUE(host.StartPage(pdev));
            }
            showPage(pages[i]);
        }
        FinishPage();
        std::vector<std::string> sent = Pages();
        ASSERT_EQ(sent.size(), pages.size());
        EXPECT_EQ(sent[0].find("currentfile /ASCII85Decode filter") != std::string::npos, a85);
        host.Disable(pdev);
        pdev = nullptr;
        for (size_t i = 0; i < pages.size(); ++i) {
            OpenJob(nullptr, 0);
            showPage(pages[i]);
            FinishPage();
            host.Disable(pdev);
            pdev = nullptr;
            std::vector<std::string> alone = Pages();
            ASSERT_EQ(alone.size(), 1u);
            // The chunk, its glyphs (a reopening for each run) and the composite.
            EXPECT_EQ(Count(FontsOf(sent[i]), "%%BeginFont: "), 2 + pages[i].size()) << "page " << i + 1;
            EXPECT_EQ(FontsOf(sent[i]), FontsOf(alone[0])) << "page " << i + 1;
        }
    }
}

// A reset to a device of another resolution mid-job: the font's size there decides its kind
// (90 pixels are 10.8 points at 600 dpi, a Type 3 font under the 12-point threshold, and 21.6
// points at 300 dpi, an outline font).
TEST_F(KeptFontData, AJobAfterAResetSizesItsFontsAnew) {
    auto at300 = [](DriverDevmode& d) {
        d.dm.dmYResolution = d.dm.dmPrintQuality = 300;
        d.dm.dmFields |= DM_YRESOLUTION | DM_PRINTQUALITY;
        d.doc.iResolution = 0;
    };
    Fo arial(Font(u"Arial", -90));
    std::string want = Alone(arial.fo, 0, at300);
    EXPECT_NE(want.find("/FontType 1 def"), std::string::npos);
    Open(nullptr, 0);
    Show(arial.fo);
    ASSERT_TRUE(host.SendPage(pdev));
    std::vector<BYTE> dm = host.DefaultDevmode();
    at300(*reinterpret_cast<DriverDevmode*>(dm.data()));
    DHPDEV next = host.Enable(reinterpret_cast<DEVMODEW*>(dm.data()));
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(host.table()->pfnResetPDEV(pdev, next));
    host.Disable(pdev);
    pdev = next;
    so.dhpdev = next;
    ASSERT_TRUE(host.StartPage(pdev));
    Show(arial.fo);
    FinishPage();
    std::vector<std::string> pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(FontsOf(pages[0]).find("/FontType 3 def"), std::string::npos);
    EXPECT_EQ(FontsOf(pages[1]), want);
    std::string why;
    EXPECT_EQ(jobtest::GsPageCount(job, "reset.ps", &why), 2) << why;
}

// The size of a realization follows the resolution the device draws at.
TEST_F(KeptFontData, SizeFollowsThePointUnitsMode) {
    Open();
    Fo arial(Font(u"Arial", -100));
    XFORML m{};
    LONG at600 = PSFontSize(Dev(), arial.fo, &m);
    EXPECT_EQ(at600, 12 * 256);
    Dev()->fMode |= PSMODE_POINT_UNITS;
    XFORML again{};
    EXPECT_EQ(PSFontSize(Dev(), arial.fo, &again), 100 * 256);
    EXPECT_EQ(memcmp(&m, &again, sizeof m), 0);
    Dev()->fMode &= ~PSMODE_POINT_UNITS;
    EXPECT_EQ(PSFontSize(Dev(), arial.fo, nullptr), at600);
    FinishPage();
}

}  // namespace
