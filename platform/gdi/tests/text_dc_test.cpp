// Fonts and text on a printer DC against the recording graphics DLL: the engine's font
// objects against FreeType called here, the metrics against the font files, and what
// DrvTextOut receives for each kind of text call.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "font_fixture.h"
#include FT_OUTLINE_H
#include "recording.h"
#include "module_folder.h"
#include "test_support.h"
#include "windows.h"
#include "win/gdi_testing.h"
#include "win/winddi.h"
#include "win/winspool.h"

using testsupport::W;
using testsupport::proc;

namespace {

// Prints text through a real printer DC whose graphics DLL is the recording module, then reads the
// module's log lines to see what the engine passed. The fixture registers driver and printer, Open
// creates the DC, Calls runs some drawing and returns its DrvTextOut lines, and field picks one
// value out of a line. Expected numbers come from FreeType reading the same font files through the
// fontref helpers. The module's settings and this log are shared by all tests in the process, so
// SetUp clears both first.
std::vector<std::string> g_log;
// Copies the line, because the module passes a pointer into a string that lives only for the call.
void WINAPI sink(const char* line) { g_log.push_back(line); }

const char16_t kPrinter[] = u"Rec Text Printer";

using fontref::LogFont;

class TextDc : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        // The order counts: the module has to be in the driver directory before a driver names it,
        // and the driver must exist before the printer that uses it.
        ASSERT_TRUE(testsupport::ModuleFolder(testsupport::driver_directory()).Add(testsupport::test_path("RECGFX.DLL")));
        DRIVER_INFO_3W di{};
        di.cVersion = 3;
        di.pName = const_cast<LPWSTR>(u"Rec Text Driver");
        di.pDriverPath = const_cast<LPWSTR>(u"RECGFX.DLL");
        di.pConfigFile = const_cast<LPWSTR>(u"RECGFX.DLL");
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di)));
        // Kept in a named variable because the printer structure points into it until AddPrinterW
        // returns.
        std::u16string port = W(testsupport::layer_root() + "/text-port.prn");
        PRINTER_INFO_2W pi{};
        pi.pPrinterName = const_cast<LPWSTR>(kPrinter);
        pi.pDriverName = const_cast<LPWSTR>(u"Rec Text Driver");
        pi.pPortName = port.data();
        HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
        // A null handle is let through: SetUp runs before each test, and a printer of this name
        // may still exist from the one before.
        if (h) ClosePrinter(h);
        // The controls below set globals inside the DLL, so they reach the engine only if this is
        // the same loaded module that the engine calls.
        gfx_ = testsupport::load_driver_module("RECGFX.DLL");
        ASSERT_NE(gfx_, nullptr);
        // Undoes the omissions and device font of an earlier test. It does not touch the sink,
        // which is set next.
        proc<PFN_RecGfxReset>(gfx_, "RecGfxReset")();
        proc<PFN_RecGfxSetSink>(gfx_, "RecGfxSetSink")(sink);
    }
    void TearDown() override {
        if (dc) {
            // The results are ignored, so the same lines also serve tests that opened a DC without
            // starting a page.
            EndPage(dc);
            EndDoc(dc);
            DeleteDC(dc);
        }
        // Comes after the DC is gone, so its closing calls are still recorded, and before the
        // module is let go, so nothing calls into this test afterwards.
        proc<PFN_RecGfxSetSink>(gfx_, "RecGfxSetSink")(nullptr);
        FreeLibrary(gfx_);
    }
    // Pass false where only measuring is needed. Omitted entries and the device font have to be
    // set before this call, as they are read when the driver and device are enabled. A failed
    // ASSERT in here leaves only this function, and the test body goes on.
    void Open(bool page = true) {
        dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        if (!page) return;
        DOCINFOW doc{sizeof doc, u"Text", nullptr, nullptr, 0};
        ASSERT_GT(StartDocW(dc, &doc), 0);
        ASSERT_GT(StartPage(dc), 0);
    }
    // The DrvTextOut lines recorded while `f` ran.
    std::vector<std::string> Calls(const std::function<void()>& f) {
        // Drops what was logged before, so the result belongs to f alone. Every line also goes to
        // all_log, which keeps growing over several calls until a test clears it.
        g_log.clear();
        f();
        std::vector<std::string> out;
        for (auto& l : g_log) {
            all_log.push_back(l);
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (l.rfind("DrvTextOut", 0) == 0) out.push_back(l);
        }
        return out;
    }
    HMODULE gfx_ = nullptr;
    HDC dc = nullptr;
    std::vector<std::string> all_log;
};

std::string field(const std::string& line, const std::string& name) {
    // The leading space stops a name from matching the end of a longer one. In "DrvTextOut pdev=1
    // n=3 accel=0x9" the name n is found at 17, its value starts at 17 + 1 + 2 = 20 and ends
    // before the space at 21, giving "3".
    size_t a = line.find(" " + name + "=");
    if (a == std::string::npos) return "<none>";
    a += name.size() + 2;
    // For the last field no space is found; the huge length that results is cut by substr to the
    // end of the line.
    return line.substr(a, line.find(' ', a) - a);
}

// ---- the engine's font objects against FreeType ------------------------------------------------

TEST(FontObjects, MatchFreeTypeCalledDirectly) {
    std::string file = fontref::file_of("Liberation Sans");
    ASSERT_FALSE(file.empty());
    fontref::Face ref(file);
    ASSERT_NE(ref.face, nullptr);
    // A negative height asks for the em size itself, here 100 pixels; the scale checks below rest
    // on that.
    LOGFONTW lf = LogFont(u"Arial", -100);
    FONTOBJ* fo = WinLayerFontCreate(&lf, 600);
    ASSERT_NE(fo, nullptr);

    // Handles are the glyph indices.
    ULONG n = FONTOBJ_cGetAllGlyphHandles(fo, nullptr);
    EXPECT_EQ(n, ULONG(ref.face->num_glyphs));
    // The call with a null buffer returned the count only; the second call fills the handles.
    std::vector<HGLYPH> handles(n);
    FONTOBJ_cGetAllGlyphHandles(fo, handles.data());
    for (ULONG i = 0; i < n; ++i) ASSERT_EQ(handles[i], i);
    EXPECT_EQ(fo->flFontType, ULONG(FO_TYPE_TRUETYPE));

    // The file is the Liberation Sans file, byte for byte.
    ULONG size = 0;
    const BYTE* data = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(fo, &size));
    std::string bytes = testsupport::read_file(file);
    // Stops the test on a difference, because the comparison after it reads size bytes from both
    // buffers.
    ASSERT_EQ(size, bytes.size());
    EXPECT_EQ(std::memcmp(data, bytes.data(), size), 0);

    // Notional to device: 100 pixels per em, y down.
    XFORML m;
    XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(fo), &m);
    // With 2048 units per em, for instance, the factor is 100 / 2048 = 0.048828125.
    EXPECT_FLOAT_EQ(m.eM11, 100.0f / ref.upem());
    EXPECT_FLOAT_EQ(m.eM22, 100.0f / ref.upem());
    EXPECT_EQ(m.eM12, 0.0f);
    POINTL em{0, ref.upem()}, fx;
    ASSERT_TRUE(XFORMOBJ_bApplyXform(FONTOBJ_pxoGetXform(fo), XF_LTOFX, 1, &em, &fx));
    EXPECT_EQ(fx.x, 0);
    // XF_LTOFX gives 28.4 fixed point, so 100 pixels are 100 * 16 = 1600.
    EXPECT_EQ(fx.y, 1600);

    // IFIMETRICS from the face's tables; the Windows name.
    const IFIMETRICS* ifi = FONTOBJ_pifi(fo);
    ASSERT_NE(ifi, nullptr);
    // Names are stored as byte offsets from the start of the IFIMETRICS, so the pointer is cast to
    // bytes before adding.
    auto name_at = [&](PTRDIFF off) { return std::u16string(reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + off)); };
    // The font is reported under the name that was asked for, although its data is the Liberation
    // Sans file.
    EXPECT_EQ(name_at(ifi->dpwszFamilyName), u"Arial");
    EXPECT_EQ(name_at(ifi->dpwszFaceName), u"Arial");
    EXPECT_EQ(ifi->fwdUnitsPerEm, ref.upem());
    EXPECT_EQ(ifi->fwdWinAscender, ref.os2()->usWinAscent);
    EXPECT_EQ(ifi->fwdWinDescender, ref.os2()->usWinDescent);
    EXPECT_EQ(ifi->fwdMacLineGap, ref.hhea()->Line_Gap);
    EXPECT_EQ(ifi->fwdAveCharWidth, ref.os2()->xAvgCharWidth);
    EXPECT_EQ(ifi->fsSelection, ref.os2()->fsSelection);
    EXPECT_EQ(ifi->fsType, ref.os2()->fsType);
    EXPECT_EQ(std::memcmp(&ifi->panose, ref.os2()->panose, 10), 0);
    EXPECT_EQ(std::memcmp(ifi->achVendId, ref.os2()->achVendID, 4), 0);
    EXPECT_EQ(ifi->jWinCharSet, ANSI_CHARSET);
    // The mask also contains FM_INFO_CONSTANT_WIDTH, which the expected value lacks, so the check
    // fails if this proportional face is called fixed pitch.
    EXPECT_EQ(ifi->flInfo & (FM_INFO_TECH_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_RETURNS_OUTLINES |
                             FM_INFO_RETURNS_BITMAPS | FM_INFO_1BPP | FM_INFO_RIGHT_HANDED | FM_INFO_CONSTANT_WIDTH),
              ULONG(FM_INFO_TECH_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_RETURNS_OUTLINES | FM_INFO_RETURNS_BITMAPS |
                    FM_INFO_1BPP | FM_INFO_RIGHT_HANDED));
    EXPECT_EQ(ifi->cjIfiExtra, sizeof(IFIEXTRA));
    // The IFIEXTRA is expected directly behind the IFIMETRICS, which is where ifi + 1 points.
    EXPECT_EQ(reinterpret_cast<const IFIEXTRA*>(ifi + 1)->cig, n);

    // Bitmaps: FreeType's monochrome render, pixel for pixel; outlines: the unhinted outline
    // with its conics raised to cubics.
    for (char16_t ch : std::u16string(u"Ag@%j")) {
        HGLYPH g = FT_Get_Char_Index(ref.face, ch);
        fontref::Glyph want = fontref::render(ref, g, 100);
        GLYPHDATA* gd = nullptr;
        ASSERT_EQ(FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &g, reinterpret_cast<PVOID*>(&gd)), 1u);
        GLYPHBITS* gb = gd->gdf.pgb;
        EXPECT_EQ(gb->ptlOrigin.x, want.left);
        // FreeType counts the top upwards from the baseline while the device's y grows downwards,
        // hence the sign.
        EXPECT_EQ(gb->ptlOrigin.y, -want.top);
        // Both dimensions must agree before the bits are compared, or the comparison would run
        // over rows of another length.
        ASSERT_EQ(gb->sizlBitmap.cx, want.w);
        ASSERT_EQ(gb->sizlBitmap.cy, want.h);
        EXPECT_EQ(std::memcmp(gb->aj, want.bits.data(), want.bits.size()), 0) << char(ch);
        // The same advance in two fixed-point forms: 50 pixels are 50 * 16 = 800 in fxD, and 50
        // shifted left by 36 in ptqD.
        EXPECT_EQ(gd->fxD, ref.advance(g, 100) * 16);
        EXPECT_EQ(gd->ptqD.x.QuadPart, LONGLONG(ref.advance(g, 100)) << 36);

        ASSERT_EQ(FONTOBJ_cGetGlyphs(fo, FO_PATHOBJ, 1, &g, reinterpret_cast<PVOID*>(&gd)), 1u);
        std::vector<POINTFIX> got;
        PATHDATA pd;
        PATHOBJ_vEnumStart(gd->gdf.ppo);
        BOOL more;
        // PATHOBJ_bEnum tells whether more records follow the one it has just filled in, so the
        // last record arrives together with FALSE and must still be collected. Only the points are
        // gathered; the record flags are not compared.
        do {
            more = PATHOBJ_bEnum(gd->gdf.ppo, &pd);
            got.insert(got.end(), pd.pptfx, pd.pptfx + pd.count);
        } while (more);
        // The size is in 1/64 points, and at 72 dots per inch a point is a pixel, so this sets 100
        // pixels per em.
        FT_Set_Char_Size(ref.face, 0, 100 * 64, 72, 72);
        ASSERT_EQ(FT_Load_Glyph(ref.face, g, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        std::vector<POINTFIX> expect;
        // Carries the output list and the current point through FreeType's callbacks. The current
        // point is needed because a conic is given without its start.
        struct Ctx {
            std::vector<POINTFIX>* out;
            double x, y;
        } ctx{&expect, 0, 0};
        auto P = [](double x, double y) { return POINTFIX{FIX(std::lround(x / 4)), FIX(std::lround(-y / 4))}; };
        FT_Outline_Funcs funcs{};
        funcs.move_to = [](const FT_Vector* to, void* u) {
            auto* c = static_cast<Ctx*>(u);
            // FreeType's 26.6 units become 28.4 by dividing by 4, and y is turned over: (100, 40)
            // becomes (25, -10).
            c->out->push_back(POINTFIX{FIX(std::lround(to->x / 4.0)), FIX(std::lround(-to->y / 4.0))});
            c->x = to->x, c->y = to->y;
            return 0;
        };
        // A line adds just its end point, as a move does, so one callback serves both.
        funcs.line_to = funcs.move_to;
        // FreeType takes plain function pointers, so the lambda may capture nothing; its state
        // comes in through u, and the rounding helper is defined again inside.
        funcs.conic_to = [](const FT_Vector* q, const FT_Vector* to, void* u) {
            auto* c = static_cast<Ctx*>(u);
            auto P = [](double x, double y) { return POINTFIX{FIX(std::lround(x / 4)), FIX(std::lround(-y / 4))}; };
            // Each cubic control point lies two thirds of the way from an end point to the conic's
            // control point. For start 0, control 96 and end 192 these are 64 and 128, or 16 and
            // 32 after the division by 4.
            c->out->push_back(P(c->x + 2.0 / 3 * (q->x - c->x), c->y + 2.0 / 3 * (q->y - c->y)));
            c->out->push_back(P(to->x + 2.0 / 3 * (q->x - to->x), to->y + 2.0 / 3 * (q->y - to->y)));
            c->out->push_back(P(to->x, to->y));
            c->x = to->x, c->y = to->y;
            return 0;
        };
        // TrueType outlines hold no cubics. Should one turn up, the non-zero result stops the
        // decomposition and the assertion below fails.
        funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) { return 1; };
        (void)P;
        ASSERT_EQ(FT_Outline_Decompose(&ref.face->glyph->outline, &funcs, &ctx), 0);
        // Has to stop the test, since the loop indexes both lists by the length of the first.
        ASSERT_EQ(got.size(), expect.size()) << char(ch);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, expect[i].x) << char(ch) << " point " << i;
            EXPECT_EQ(got[i].y, expect[i].y) << char(ch) << " point " << i;
        }
    }
    // A handle past the face fails; the FD_GLYPHSET maps 'A'.
    HGLYPH past = n + 5;
    GLYPHDATA* gd = nullptr;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &past, reinterpret_cast<PVOID*>(&gd)), 0u);
    FD_GLYPHSET* gs = FONTOBJ_pfdg(fo);
    ASSERT_NE(gs, nullptr);
    bool found = false;
    // A run covers wcLow up to, but not including, wcLow + cGlyphs, and phg is indexed by the
    // distance from wcLow.
    for (ULONG r = 0; r < gs->cRuns; ++r)
        if (gs->awcrun[r].wcLow <= u'A' && u'A' < gs->awcrun[r].wcLow + gs->awcrun[r].cGlyphs)
            found = gs->awcrun[r].phg[u'A' - gs->awcrun[r].wcLow] == FT_Get_Char_Index(ref.face, 'A');
    EXPECT_TRUE(found);
    WinLayerFontDelete(fo);
}

// ---- metrics against the font files ------------------------------------------------------------

TEST_F(TextDc, MetricsMatchTheFontFiles) {
    Open(false);
    // Gives the face asked for, the family whose file should serve it and the name GetTextFaceW
    // should return. The first three rows keep the requested name; MS Gothic is answered with the
    // substitute's own name.
    struct Case {
        const char16_t* face;
        BYTE charset;
        const char* file_family;
        const char16_t* reported;
    } cases[] = {
        {u"Arial", ANSI_CHARSET, "Liberation Sans", u"Arial"},
        {u"Times New Roman", ANSI_CHARSET, "Liberation Serif", u"Times New Roman"},
        {u"Courier New", ANSI_CHARSET, "Liberation Mono", u"Courier New"},
        {u"MS Gothic", SHIFTJIS_CHARSET, "IPAGothic", u"IPAGothic"},
    };
    const std::u16string text = u"Hay, fjord!";
    for (const Case& c : cases) {
        std::string file = fontref::file_of(c.file_family);
        ASSERT_FALSE(file.empty()) << c.file_family;
        fontref::Face ref(file);
        // Negative heights give the em size and positive ones the height of the whole cell, so
        // em_of must convert before anything is scaled.
        for (LONG h : {-24L, -100L, -300L, 30L, 120L, 350L}) {
            SCOPED_TRACE(std::string(c.file_family) + " height " + std::to_string(h));
            LOGFONTW lf = LogFont(c.face, h, FW_NORMAL, 0, c.charset);
            HFONT font = CreateFontIndirectW(&lf);
            HGDIOBJ old = SelectObject(dc, font);
            ASSERT_NE(old, nullptr);
            WCHAR name[40] = {};
            // The returned count includes the NUL: 6 for Arial.
            EXPECT_EQ(GetTextFaceW(dc, 40, name), int(std::u16string(c.reported).size() + 1));
            EXPECT_EQ(std::u16string(name), c.reported);
            double em = ref.em_of(h);
            TEXTMETRICW tm{};
            ASSERT_TRUE(GetTextMetricsW(dc, &tm));
            long asc = ref.scaled(ref.os2()->usWinAscent, em), desc = ref.scaled(ref.os2()->usWinDescent, em);
            EXPECT_EQ(tm.tmAscent, asc);
            EXPECT_EQ(tm.tmDescent, desc);
            // Ascent and descent are scaled and rounded separately, so the height must be the sum
            // of the rounded parts and not the rounded sum.
            EXPECT_EQ(tm.tmHeight, asc + desc);
            EXPECT_EQ(tm.tmInternalLeading, asc + desc - long(std::floor(em + 0.5)));
            // External leading is the hhea line gap less the amount by which the Windows cell is
            // taller than the hhea one, and not below 0. The hhea descender is negative, so
            // subtracting it adds its size. With a gap of 100, a Windows cell of 2300 and an hhea
            // cell of 2250, 100 - 50 = 50 units remain.
            long gap = ref.hhea()->Line_Gap - ((ref.os2()->usWinAscent + ref.os2()->usWinDescent) -
                                               (ref.hhea()->Ascender - ref.hhea()->Descender));
            EXPECT_EQ(tm.tmExternalLeading, gap > 0 ? ref.scaled(gap, em) : 0);
            SIZE ext{};
            ASSERT_TRUE(GetTextExtentPoint32W(dc, text.data(), int(text.size()), &ext));
            long sum = 0;
            // Adds advances that are whole pixels for each glyph, with no kerning between them,
            // since the extent must equal exactly what drawing will step over.
            for (char16_t ch : text) sum += ref.advance(FT_Get_Char_Index(ref.face, ch), em);
            EXPECT_EQ(ext.cx, sum);
            EXPECT_EQ(ext.cy, tm.tmHeight);
            INT widths[3];
            ASSERT_TRUE(GetCharWidth32W(dc, 'f', 'h', widths));
            // Both ends of the range count, so 'f' to 'h' fills three entries.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(widths[i], ref.advance(FT_Get_Char_Index(ref.face, 'f' + i), em));
            ABC abc[2];
            ASSERT_TRUE(GetCharABCWidthsW(dc, 'W', 'X', abc));
            for (int i = 0; i < 2; ++i) {
                unsigned g = FT_Get_Char_Index(ref.face, 'W' + i);
                fontref::Glyph r = fontref::render(ref, g, em);
                // A is the left edge of the rendered bitmap and B its width; C is checked through
                // the sum. With A 1, B 90 and an advance of 94, C must be 3.
                EXPECT_EQ(abc[i].abcA, r.left);
                EXPECT_EQ(int(abc[i].abcB), r.w);
                EXPECT_EQ(abc[i].abcA + int(abc[i].abcB) + abc[i].abcC, ref.advance(g, em));
            }
            // The font is taken out of the DC before it is deleted, which GDI requires.
            SelectObject(dc, old);
            DeleteObject(font);
        }
    }
}

// Each row is a call that must fail, paired with the error it must leave. The handles 0x1234 and
// 0x5678 are made up, to show that a foreign value is refused with an error.
TEST_F(TextDc, BadInputFails) {
    Open(false);
    SIZE sz;
    INT w[2];
    TEXTMETRICW tm;
    WCHAR name[8];
    struct {
        const char* what;
        std::function<bool()> call;
        DWORD error;
    } cases[] = {
        {"negative count", [&] { return GetTextExtentPoint32W(dc, u"ab", -1, &sz) != 0; }, ERROR_INVALID_PARAMETER},
        {"null string", [&] { return GetTextExtentPoint32W(dc, nullptr, 2, &sz) != 0; }, ERROR_INVALID_PARAMETER},
        {"null size", [&] { return GetTextExtentPoint32W(dc, u"ab", 2, nullptr) != 0; }, ERROR_INVALID_PARAMETER},
        {"reversed range", [&] { return GetCharWidth32W(dc, 'b', 'a', w) != 0; }, ERROR_INVALID_PARAMETER},
        {"null metrics", [&] { return GetTextMetricsW(dc, nullptr) != 0; }, ERROR_INVALID_PARAMETER},
        {"foreign DC", [&] { return GetTextMetricsW(reinterpret_cast<HDC>(0x1234), &tm) != 0; }, ERROR_INVALID_HANDLE},
        {"foreign font", [&] { return SelectObject(dc, reinterpret_cast<HGDIOBJ>(0x5678)) != nullptr; },
         ERROR_INVALID_HANDLE},
        {"negative TextOutW", [&] { return TextOutW(dc, 0, 0, u"ab", -2) != 0; }, ERROR_INVALID_PARAMETER},
        {"GetTextFaceW count 0", [&] { return GetTextFaceW(dc, 0, name) != 0; }, ERROR_INVALID_PARAMETER},
        {"null LOGFONTW", [&] { return CreateFontIndirectW(nullptr) != nullptr; }, ERROR_INVALID_PARAMETER},
    };
    for (auto& c : cases) {
        // Cleared first, so an error left by the row before cannot pass for this one.
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // A face name without its NUL is read for 32 units; GetTextFaceW writes at most its count.
    LOGFONTW lf = LogFont(u"", -50);
    // Fills all 32 units, leaving no room for a NUL. The letters start again at A after Z.
    for (int i = 0; i < LF_FACESIZE; ++i) lf.lfFaceName[i] = u'A' + i % 26;
    HFONT f = CreateFontIndirectW(&lf);
    ASSERT_NE(f, nullptr);
    LOGFONTW back{};
    EXPECT_EQ(GetObjectW(f, sizeof back, &back), int(sizeof back));
    // The font must hand back the LOGFONTW unchanged, including the name without its end mark.
    EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);
    SelectObject(dc, f);
    for (WCHAR& c : name) c = u'#';
    // A count of 3 allows two letters and the NUL. The "#" at index 3 shows that nothing was
    // written past the count.
    EXPECT_EQ(GetTextFaceW(dc, 3, name), 3);
    EXPECT_EQ(name[2], 0);
    EXPECT_EQ(name[3], u'#');
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));  // some face serves
    // INT_MIN height is clamped.
    LOGFONTW huge = LogFont(u"Arial", LONG(0x80000000));
    HFONT hf = CreateFontIndirectW(&huge);
    SelectObject(dc, hf);
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_GT(tm.tmHeight, 16000);
    // A stock font replaces the test's own in the DC, so that both of them can be deleted.
    SelectObject(dc, GetStockObject(DEVICE_DEFAULT_FONT));
    DeleteObject(f);
    DeleteObject(hf);
}

// ---- text calls ----------------------------------------------------------------------------------

TEST_F(TextDc, DrvTextOutGetsGlyphsPositionsAndObjects) {
    Open();
    std::string file = fontref::file_of("Liberation Sans");
    fontref::Face ref(file);
    auto gi = [&](char16_t c) { return FT_Get_Char_Index(ref.face, c); };
    auto adv = [&](char16_t c) { return ref.advance(gi(c), 100); };
    LOGFONTW lf = LogFont(u"Arial", -100);
    HFONT arial = CreateFontIndirectW(&lf);
    SelectObject(dc, arial);
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    // The glyph list that most rows must produce: baseline origins, starting at 1000,2000 and
    // moving right by the advance of each glyph before.
    std::string g_abc = std::to_string(gi('A')) + "@1000,2000;" + std::to_string(gi('b')) + "@" +
                        std::to_string(1000 + adv('A')) + ",2000;" + std::to_string(gi('c')) + "@" +
                        std::to_string(1000 + adv('A') + adv('b')) + ",2000";
    long width = adv('A') + adv('b') + adv('c');
    // Explicit steps replace the font's advances: the origins are 1000, 1070 and 1150, and the
    // last step of 90 moves no glyph.
    INT dx[3] = {70, 80, 90};
    // With ETO_PDY the array holds x and y steps in pairs, so the second glyph is at 1070,2005 and
    // the third back at 2000.
    INT dxdy[6] = {70, 5, 80, -5, 90, 0};
    RECT box{900, 1800, 1500, 2100};
    WORD idx[2] = {WORD(gi('A')), WORD(gi('b'))};
    // The rows run in order and may change the text alignment; the loop puts TA_BASELINE back
    // after each, which the rows without their own SetTextAlign rely on. An empty glyph list means
    // the positions are not compared: an odd width makes the centred start fall on half a pixel,
    // which is tested further down. Rows with a step array expect no default placement flag.
    struct Case {
        const char* what;
        std::function<BOOL()> call;
        std::string glyphs;
        unsigned accel;
        std::string text;
        std::string extra, opaque;
    } cases[] = {
        {"TextOutW", [&] { SetTextAlign(dc, TA_TOP); return TextOutW(dc, 1000, 2000 - tm.tmAscent, u"Abc", 3); }, g_abc,
         SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL, "Abc", "", "none"},
        {"baseline", [&] { return TextOutW(dc, 1000, 2000, u"Abc", 3); }, g_abc,
         SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL, "Abc", "", "none"},
        {"bottom", [&] { SetTextAlign(dc, TA_BOTTOM); return TextOutW(dc, 1000, 2000 + tm.tmDescent, u"Abc", 3); },
         g_abc, SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL, "Abc", "", "none"},
        {"right", [&] { SetTextAlign(dc, TA_RIGHT | TA_BASELINE); return TextOutW(dc, 1000 + width, 2000, u"Abc", 3); },
         g_abc, SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL, "Abc", "", "none"},
        {"center", [&] { SetTextAlign(dc, TA_CENTER | TA_BASELINE); return TextOutW(dc, 1000 + width / 2, 2000, u"Abc", 3); },
         width % 2 ? "" : g_abc, SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL, "Abc", "", "none"},
        {"dx", [&] { return ExtTextOutW(dc, 1000, 2000, 0, nullptr, u"Abc", 3, dx); },
         std::to_string(gi('A')) + "@1000,2000;" + std::to_string(gi('b')) + "@1070,2000;" + std::to_string(gi('c')) +
             "@1150,2000",
         SO_HORIZONTAL, "Abc", "", "none"},
        {"pdy", [&] { return ExtTextOutW(dc, 1000, 2000, ETO_PDY, nullptr, u"Abc", 3, dxdy); },
         std::to_string(gi('A')) + "@1000,2000;" + std::to_string(gi('b')) + "@1070,2005;" + std::to_string(gi('c')) +
             "@1150,2000",
         SO_DXDY, "Abc", "", "none"},
        {"opaque and clipped", [&] { return ExtTextOutW(dc, 1000, 2000, ETO_OPAQUE | ETO_CLIPPED, &box, u"Abc", 3, nullptr); },
         g_abc, SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL, "Abc", "", "900,1800,1500,2100"},
        {"glyph index", [&] { return ExtTextOutW(dc, 1000, 2000, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(idx), 2, nullptr); },
         std::to_string(gi('A')) + "@1000,2000;" + std::to_string(gi('b')) + "@" + std::to_string(1000 + adv('A')) + ",2000",
         SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL | SO_GLYPHINDEX_TEXT, "(null)", "", "none"},
    };
    for (auto& c : cases) {
        auto calls = Calls([&] { EXPECT_TRUE(c.call()) << c.what; });
        ASSERT_EQ(calls.size(), 1u) << c.what;
        const std::string& l = calls[0];
        if (!c.glyphs.empty()) {
            EXPECT_EQ(field(l, "g"), c.glyphs) << c.what;
        }
        // Written in the same hexadecimal form the module uses, so the two can be compared as
        // text.
        EXPECT_EQ(field(l, "accel"), [&] { char b[16]; std::snprintf(b, sizeof b, "0x%X", c.accel); return std::string(b); }()) << c.what;
        EXPECT_EQ(field(l, "text"), c.text) << c.what;
        EXPECT_EQ(field(l, "extra"), c.extra) << c.what;
        EXPECT_EQ(field(l, "opaque"), c.opaque) << c.what;
        SetTextAlign(dc, TA_BASELINE);
    }

    // Colours; OPAQUE mode paints the text box; the clip of ETO_CLIPPED.
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    SetBkMode(dc, OPAQUE);
    SetTextAlign(dc, TA_BASELINE);
    auto calls = Calls([&] { ExtTextOutW(dc, 1000, 2000, ETO_CLIPPED, &box, u"Abc", 3, nullptr); });
    ASSERT_EQ(calls.size(), 1u);
    // A COLORREF keeps red in its lowest byte, so pure red is 0x0000FF and pure blue 0xFF0000.
    EXPECT_EQ(field(calls[0], "fore"), "0x0000FF");
    EXPECT_EQ(field(calls[0], "back"), "0xFF0000");
    // The text box reaches from the ascent above the baseline to the descent below it and is as
    // wide as the run. Without ETO_OPAQUE it is this box, and not the rectangle passed in, that
    // gets painted.
    std::string bk = "1000," + std::to_string(2000 - tm.tmAscent) + "," + std::to_string(1000 + width) + "," +
                     std::to_string(2000 + tm.tmDescent);
    EXPECT_EQ(field(calls[0], "bk"), bk);
    EXPECT_EQ(field(calls[0], "opaque"), bk);
    RECTL clip{};
    std::sscanf(field(calls[0], "clip").c_str(), "%d,%d,%d,%d", &clip.left, &clip.top, &clip.right, &clip.bottom);
    // The clip only has to lie inside the rectangle, as it may be narrowed further. If the field
    // could not be read, the zeros in clip fail the check.
    EXPECT_TRUE(clip.left >= 900 && clip.top >= 1800 && clip.right <= 1500 && clip.bottom <= 2100)
        << field(calls[0], "clip");
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0);

    // TA_UPDATECP moves the current position by the run.
    SetTextAlign(dc, TA_BASELINE | TA_UPDATECP);
    // Under TA_UPDATECP the coordinates given to TextOutW are ignored, so the 0, 0 below has no
    // effect and the second letter starts where the first ended.
    MoveToEx(dc, 1000, 2000, nullptr);
    calls = Calls([&] {
        TextOutW(dc, 0, 0, u"A", 1);
        TextOutW(dc, 0, 0, u"b", 1);
    });
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(field(calls[1], "g"), std::to_string(gi('b')) + "@" + std::to_string(1000 + adv('A')) + ",2000");
    SetTextAlign(dc, TA_BASELINE);

    // Underline and strike-out, from the post and OS/2 tables, ended by an empty rectangle.
    LOGFONTW ul = lf;
    ul.lfUnderline = ul.lfStrikeOut = 1;
    HFONT under = CreateFontIndirectW(&ul);
    SelectObject(dc, under);
    calls = Calls([&] { TextOutW(dc, 1000, 2000, u"Abc", 3); });
    ASSERT_EQ(calls.size(), 1u);
    auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(ref.face, FT_SFNT_POST));
    // Font tables measure upwards from the baseline and the page downwards, hence the minus signs:
    // an underline position below zero becomes a positive offset, and a strike-out becomes a
    // negative one. The underline must come first in the list.
    long upos = ref.scaled(-post->underlinePosition, 100), usize = ref.scaled(post->underlineThickness, 100);
    long spos = ref.scaled(-ref.os2()->yStrikeoutPosition, 100), ssize = ref.scaled(ref.os2()->yStrikeoutSize, 100);
    EXPECT_EQ(field(calls[0], "extra"),
              "1000," + std::to_string(2000 + upos) + "," + std::to_string(1000 + width) + "," +
                  std::to_string(2000 + upos + usize) + ";1000," + std::to_string(2000 + spos) + "," +
                  std::to_string(1000 + width) + "," + std::to_string(2000 + spos + ssize));

    // Escapements: the run goes up the page at 900 and down at 2700.
    for (LONG esc : {900L, 2700L}) {
        // Angles are in tenths of a degree, counter-clockwise, so 900 is straight up.
        LOGFONTW t = lf;
        t.lfEscapement = esc;
        HFONT turned = CreateFontIndirectW(&t);
        SelectObject(dc, turned);
        calls = Calls([&] { TextOutW(dc, 1000, 2000, u"Ab", 2); });
        ASSERT_EQ(calls.size(), 1u);
        // Going up the page makes y smaller: the second glyph is one advance of 'A' above the
        // first, and x stays at 1000.
        long y2 = esc == 900 ? 2000 - adv('A') : 2000 + adv('A');
        EXPECT_EQ(field(calls[0], "g"), std::to_string(gi('A')) + "@1000,2000;" + std::to_string(gi('b')) + "@1000," +
                                            std::to_string(y2));
        EXPECT_EQ(field(calls[0], "accel"), esc == 900 ? "0xD" : "0x5");  // vertical, reversed going up
        SelectObject(dc, arial);
        DeleteObject(turned);
    }

    // A centred run of odd width starts on a half pixel: halves go away from zero, whichever way
    // the baseline runs, on the page's axes and off them.
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    // The run is 7 wide, so half is 3.5. At angle 0 it starts at 996.5, which goes to 997, and the
    // second glyph at 999.5 goes to 1000. At 1800 the start is 1003.5, so 1004. At 450 the start
    // is 997.53, 2002.47 and the next origin 999.65, 2000.35. Each origin is rounded from its
    // exact place and not stepped from the rounded one before.
    INT odd[2] = {3, 4};
    const struct {
        LONG esc;
        const char* first;
        const char* second;
    } halves[] = {{0, "997,2000", "1000,2000"},
                  {1800, "1004,2000", "1001,2000"},
                  {900, "1000,2004", "1000,2001"},
                  {450, "998,2002", "1000,2000"}};
    for (const auto& h : halves) {
        LOGFONTW t = lf;
        t.lfEscapement = t.lfOrientation = h.esc;
        HFONT turned = CreateFontIndirectW(&t);
        SelectObject(dc, turned);
        calls = Calls([&] { ExtTextOutW(dc, 1000, 2000, 0, nullptr, u"Ab", 2, odd); });
        ASSERT_EQ(calls.size(), 1u) << h.esc;
        EXPECT_EQ(field(calls[0], "g"),
                  std::to_string(gi('A')) + "@" + h.first + ";" + std::to_string(gi('b')) + "@" + h.second)
            << h.esc;
        SelectObject(dc, arial);
        DeleteObject(turned);
    }
    SetTextAlign(dc, TA_BASELINE);

    // The FONTOBJ: one iUniq per realization, the same for an identical LOGFONTW; iTTUniq shared
    // by two sizes; simulations exactly when the face lacks the style.
    auto font_of = [&](const LOGFONTW& f) {
        // Every call makes a new HFONT and deletes it again, so an equal iUniq for equal
        // descriptions shows that the realization is found by its contents and not by the handle.
        HFONT h = CreateFontIndirectW(&f);
        SelectObject(dc, h);
        auto c = Calls([&] { TextOutW(dc, 1000, 2000, u"A", 1); });
        SelectObject(dc, arial);
        DeleteObject(h);
        return c.empty() ? std::string() : c[0];
    };
    std::string a1 = font_of(lf), a2 = font_of(lf);
    LOGFONTW small = LogFont(u"Arial", -40);
    std::string s1 = font_of(small);
    EXPECT_EQ(field(a1, "uniq"), field(a2, "uniq"));
    EXPECT_NE(field(a1, "uniq"), field(s1, "uniq"));
    EXPECT_EQ(field(a1, "tt"), field(s1, "tt"));
    struct Sim {
        const char16_t* face;
        LONG weight;
        BYTE italic;
        unsigned flags;
    } sims[] = {
        {u"Arial", FW_BOLD, 0, FO_TYPE_TRUETYPE},  // Liberation Sans Bold exists
        {u"Arial", FW_NORMAL, 1, FO_TYPE_TRUETYPE},
        {u"IPAGothic", FW_BOLD, 0, FO_TYPE_TRUETYPE | FO_SIM_BOLD | FO_DBCS_FONT},
        {u"IPAGothic", FW_NORMAL, 1, FO_TYPE_TRUETYPE | FO_SIM_ITALIC | FO_DBCS_FONT},
        {u"@IPAGothic", FW_NORMAL, 0, FO_TYPE_TRUETYPE | FO_VERT_FACE | FO_DBCS_FONT},
    };
    for (const Sim& s : sims) {
        LOGFONTW f = LogFont(s.face, -100, s.weight, s.italic, SHIFTJIS_CHARSET);
        // Arial is asked for in the ANSI set and the two Japanese faces in Shift-JIS; the one with
        // the "@" is the vertical face and also falls in the second group.
        if (s.face[0] == u'A') f.lfCharSet = ANSI_CHARSET;
        char want[16];
        std::snprintf(want, sizeof want, "0x%X", s.flags);
        EXPECT_EQ(field(font_of(f), "fl"), want) << testsupport::U8(s.face) << " " << s.weight << " " << int(s.italic);
    }
    // The glyph mode is asked once per realization.
    size_t asked = 0;
    // Earlier lines would otherwise be counted too. A face and size not used before in this test
    // make sure that a new realization is needed.
    all_log.clear();
    LOGFONTW fresh = LogFont(u"Courier New", -77);
    font_of(fresh);
    font_of(fresh);
    for (auto& l : all_log) asked += l.rfind("DrvGetGlyphMode", 0) == 0;
    EXPECT_EQ(asked, 1u);

    // Both fonts must be out of the DC before they are deleted.
    SelectObject(dc, GetStockObject(DEVICE_DEFAULT_FONT));
    DeleteObject(arial);
    DeleteObject(under);
}

// Every call sees its own run, font and clip, whatever the calls before it on the DC were: runs
// of different lengths and kinds, fonts taken in turn, characters and glyphs that share the
// font's places for recent answers, the character extra and a clip that comes and goes.
TEST_F(TextDc, EachCallSeesItsOwnRunFontAndClip) {
    Open();
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_TOP);
    fontref::Face ref(fontref::file_of("Liberation Sans"));
    // Two characters whose glyphs are 256 apart (their advances differ), besides 'A' and U+0141,
    // which are 256 apart themselves.
    char16_t near1 = 0, near2 = 0;
    // Looks for the first two characters whose glyph numbers leave the same remainder by 256, such
    // as 40 and 296, so that both would fall on one place in a table of 256. Glyph 0, the missing
    // glyph, does not count, and the advances must differ or a mix-up would not show. Both loops
    // end once near2 is set.
    for (char16_t a = 0x21; a < 0x250 && !near2; ++a)
        for (char16_t b = a + 1; b < 0x250 && !near2; ++b) {
            FT_UInt ga = FT_Get_Char_Index(ref.face, a), gb = FT_Get_Char_Index(ref.face, b);
            if (ga && gb && ga != gb && ga % 256 == gb % 256 && ref.advance(ga, 100) != ref.advance(gb, 100))
                near1 = a, near2 = b;
        }
    ASSERT_NE(near2, 0);
    // Each pass adds 6 characters, so the run is exactly 90 long; the shorter one has 4.
    std::u16string longer;
    while (longer.size() < 90) longer += std::u16string(u"A\u0141b") + near1 + near2 + u'c';
    const std::u16string shorter = std::u16string(u"\u0141") + near2 + u"A" + near1;

    LOGFONTW big = LogFont(u"Arial", -100), small = LogFont(u"Arial", -60);
    HFONT fonts[2] = {CreateFontIndirectW(&big), CreateFontIndirectW(&small)};
    TEXTMETRICW tm[2];
    for (int f = 0; f < 2; ++f) {
        SelectObject(dc, fonts[f]);
        GetTextMetricsW(dc, &tm[f]);
    }
    // The expected y uses the ascent, so metrics kept from the other font would go unnoticed if
    // the two were equal.
    ASSERT_NE(tm[0].tmAscent, tm[1].tmAscent);
    // What the call must give, from the measuring calls (one character at a time).
    auto expect = [&](const std::u16string& s, double em, int extra) {
        // Works on whatever font and character extra the DC has now, so both must be set before it
        // is called.
        std::vector<WORD> glyphs(s.size());
        std::vector<INT> ends(s.size());
        SIZE size;
        GetGlyphIndicesW(dc, reinterpret_cast<LPCWSTR>(s.data()), int(s.size()), glyphs.data(), 0);
        // The array receives running totals: 70 and 120 put the second glyph at 1070 and make its
        // advance 50.
        GetTextExtentExPointW(dc, reinterpret_cast<LPCWSTR>(s.data()), int(s.size()), -1, nullptr, ends.data(), &size);
        TEXTMETRICW m;
        GetTextMetricsW(dc, &m);
        std::string g;
        for (size_t i = 0; i < s.size(); ++i) {
            long x = 1000 + (i ? ends[i - 1] : 0);
            // Checks the measured steps against FreeType as well, so a mistake that measuring and
            // drawing have in common is still found.
            EXPECT_EQ(ends[i] - (i ? ends[i - 1] : 0), ref.advance(FT_Get_Char_Index(ref.face, s[i]), em) + extra);
            // With TA_TOP the given y is the top of the cell, so the origin lies one ascent lower.
            g += (i ? ";" : "") + std::to_string(glyphs[i]) + "@" + std::to_string(x) + "," +
                 std::to_string(2000 + m.tmAscent);
        }
        return g;
    };
    auto text_of = [](const std::u16string& s) {
        std::string t;
        for (char16_t c : s) t += c < 0x80 ? char(c) : '?';
        return t;
    };
    std::string uniq[2];
    // Neighbouring steps change the font, the length or the character extra, so anything kept from
    // the call before gives a wrong line. The extra of 3 is followed by 0 to show that it goes
    // away.
    const struct Step {
        int font;
        const std::u16string* run;
        int extra;
    } steps[] = {{0, &longer, 0}, {1, &shorter, 0}, {0, &shorter, 0}, {1, &longer, 3}, {1, &shorter, 0}, {0, &longer, 0}};
    // The second round begins with the same step that ended the first, which also covers a plain
    // repeat.
    for (int round = 0; round < 2; ++round)
        for (const Step& st : steps) {
            SelectObject(dc, fonts[st.font]);
            SetTextCharacterExtra(dc, st.extra);
            const std::u16string& s = *st.run;
            std::string want = expect(s, st.font ? 60 : 100, st.extra);
            auto calls = Calls([&] { TextOutW(dc, 1000, 2000, reinterpret_cast<LPCWSTR>(s.data()), int(s.size())); });
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(field(calls[0], "n"), std::to_string(s.size()));
            EXPECT_EQ(field(calls[0], "g"), want) << st.font << " " << s.size();
            EXPECT_EQ(field(calls[0], "text"), text_of(s));
            // The first use of each font sets the number that all its later uses must show again.
            if (uniq[st.font].empty()) uniq[st.font] = field(calls[0], "uniq");
            EXPECT_EQ(field(calls[0], "uniq"), uniq[st.font]);
        }
    EXPECT_NE(uniq[0], uniq[1]);
    SetTextCharacterExtra(dc, 0);

    // Glyph-index text after Unicode text has no text; Unicode text after it has its own again.
    SelectObject(dc, fonts[0]);
    // The glyphs of 'b' and 'A', passed as 16-bit numbers in place of characters.
    WORD idx[2] = {WORD(FT_Get_Char_Index(ref.face, 'b')), WORD(FT_Get_Char_Index(ref.face, 'A'))};
    auto calls = Calls([&] {
        ExtTextOutW(dc, 1000, 2000, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(idx), 2, nullptr);
        TextOutW(dc, 1000, 2000, u"Ab", 2);
    });
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(field(calls[0], "text"), "(null)");
    EXPECT_EQ(field(calls[0], "n"), "2");
    EXPECT_EQ(field(calls[1], "text"), "Ab");

    // A clip of ETO_CLIPPED holds for its call only.
    RECT box{1000, 2000, 1040, 2040};
    calls = Calls([&] {
        TextOutW(dc, 1000, 2000, u"Abc", 3);
        ExtTextOutW(dc, 1000, 2000, ETO_CLIPPED, &box, u"Abc", 3, nullptr);
        TextOutW(dc, 1000, 2000, u"Abc", 3);
    });
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(field(calls[1], "clip"), "1000,2000,1040,2040");
    // The clip after the clipped call must equal the one before it, and the next check makes sure
    // the clipped call really differed.
    EXPECT_EQ(field(calls[2], "clip"), field(calls[0], "clip"));
    EXPECT_NE(field(calls[0], "clip"), field(calls[1], "clip"));

    // Advances of both signs: the drawing reaches a cell around the outermost origins, which
    // are not the first and the last; with one sign they are.
    INT both[3] = {50, -80, 10}, one[3] = {-50, -30, -10};
    calls = Calls([&] {
        ExtTextOutW(dc, 1000, 2000, 0, nullptr, u"Abc", 3, both);
        ExtTextOutW(dc, 1000, 2000, 0, nullptr, u"Abc", 3, one);
    });
    ASSERT_EQ(calls.size(), 2u);
    // Around the outermost origins the clip allows the widest character plus 2 sideways and the
    // cell height plus 2 up and down.
    const LONG y = 2000 + tm[0].tmAscent, w = LONG(tm[0].tmMaxCharWidth) + 2, h = tm[0].tmHeight + 2;
    auto cell = [&](LONG lo, LONG hi) {
        return std::to_string(lo - w) + "," + std::to_string(y - h) + "," + std::to_string(hi + w) + "," +
               std::to_string(y + h);
    };
    EXPECT_EQ(field(calls[0], "clip"), cell(970, 1050));
    EXPECT_EQ(field(calls[1], "clip"), cell(920, 1000));

    SelectObject(dc, GetStockObject(DEVICE_DEFAULT_FONT));
    DeleteObject(fonts[0]);
    DeleteObject(fonts[1]);
}

// A device font whose glyph set lists its runs out of character order maps every character.
TEST_F(TextDc, DeviceFontWithRunsOutOfOrder) {
    // Has to come before Open, because the module reports its font count while the device is being
    // enabled.
    proc<PFN_RecGfxDeviceFont>(gfx_, "RecGfxDeviceFont")(TRUE);
    Open();
    LOGFONTW lf = LogFont(u"Rec Device", -100);
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(dc, font);
    WORD g[8];
    ASSERT_EQ(GetGlyphIndicesW(dc, u"AaBbCcDd", 8, g, GGI_MARK_NONEXISTING_GLYPHS), 8u);
    // The runs hold only a to c and A to C, so both forms of D are marked 0xFFFF. The lower-case
    // run is listed first although its characters are higher, so a search that expects sorted runs
    // would miss some.
    const WORD want[8] = {201, 101, 202, 102, 203, 103, 0xFFFF, 0xFFFF};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g[i], want[i]) << i;
    auto calls = Calls([&] { TextOutW(dc, 1000, 2000, u"cBa", 3); });
    ASSERT_EQ(calls.size(), 1u);
    // All three origins are the same: the module's font record leaves its widths at 0 and its
    // table has no function that gives glyph advances.
    EXPECT_EQ(field(calls[0], "g"), "103@1000,2000;202@1000,2000;101@1000,2000");
    SelectObject(dc, GetStockObject(DEVICE_DEFAULT_FONT));
    DeleteObject(font);
}

TEST_F(TextDc, WithoutTheTextHookTextFails) {
    // The entry is left out when the table is built, so this too must come before Open.
    proc<PFN_RecGfxOmit>(gfx_, "RecGfxOmit")(INDEX_DrvTextOut);
    Open();
    SetLastError(0);
    EXPECT_FALSE(TextOutW(dc, 10, 10, u"x", 1));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    SIZE sz;
    EXPECT_TRUE(GetTextExtentPoint32W(dc, u"x", 1, &sz));  // measuring needs no hook
}

// Collects what count_face sees: how often it was called and the font type of the last call.
struct Seen {
    int count = 0;
    DWORD type = 0;
};
int CALLBACK count_face(const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM p) {
    auto* s = reinterpret_cast<Seen*>(p);
    ++s->count;
    s->type = type;
    // A non-zero result keeps the enumeration going, so every match is counted.
    return 1;
}

TEST_F(TextDc, AddedFontFiles) {
    Open(false);
    std::string src = testsupport::read_file(fontref::file_of("Liberation Serif"));
    std::string dir = testsupport::layer_root();
    // The first third of a real font keeps a valid start but loses data, which tests more of the
    // reader than the plain text file after it.
    testsupport::write_file(dir + "/cut.ttf", src.substr(0, src.size() / 3));
    testsupport::write_file(dir + "/junk.ttf", "not a font at all");
    testsupport::write_file(dir + "/named.ttf", fontref::renamed(src, "Fixture Face"));
    EXPECT_EQ(AddFontResourceW(W(dir + "/cut.ttf").c_str()), 0);
    EXPECT_EQ(AddFontResourceW(W(dir + "/junk.ttf").c_str()), 0);
    EXPECT_EQ(AddFontResourceW(W(dir + "/missing.ttf").c_str()), 0);
    // The result is the number of faces added, so the broken and missing files above must give 0
    // and this one 1.
    ASSERT_EQ(AddFontResourceW(W(dir + "/named.ttf").c_str()), 1);
    // Asked for in lower case: names match without regard to case, and the face is reported as the
    // file spells it.
    LOGFONTW lf = LogFont(u"fixture face", -60);
    HFONT f = CreateFontIndirectW(&lf);
    SelectObject(dc, f);
    WCHAR name[32];
    GetTextFaceW(dc, 32, name);
    EXPECT_EQ(std::u16string(name), u"Fixture Face");
    // The face is listed with the TrueType type.
    Seen seen;
    LOGFONTW want{};
    want.lfCharSet = DEFAULT_CHARSET;
    // The name has 12 letters and copy adds no NUL; the zeroed structure supplies it.
    std::u16string(u"Fixture Face").copy(want.lfFaceName, 12);
    EnumFontFamiliesExW(dc, &want, count_face, reinterpret_cast<LPARAM>(&seen), 0);
    EXPECT_GE(seen.count, 1);  // once per character set of the face
    EXPECT_EQ(seen.type, DWORD(TRUETYPE_FONTTYPE));
    EXPECT_TRUE(RemoveFontResourceW(W(dir + "/named.ttf").c_str()));
    // The first removal took the only registration away, so a second one has to fail.
    EXPECT_FALSE(RemoveFontResourceW(W(dir + "/named.ttf").c_str()));
    SelectObject(dc, GetStockObject(DEVICE_DEFAULT_FONT));
    DeleteObject(f);
}

}  // namespace
