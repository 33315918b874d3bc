// GDI drawing on a printer DC of an installed printer (renderhost and pagewriter): each call
// reaches the core as the DDI call with the engine's objects, bad input is refused, and every
// job runs in Ghostscript.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "printed_page.h"
#include "modeldata/uicb.h"
#include "printui/escapes.h"
#include "test_support.h"

using testsupport::W;

namespace {

using testsupport::Count;

// Draws on a printer DC with GDI calls and looks for exact operator sequences in the PostScript
// that comes out. Most tests go through Page, which prints one page with a lambda and cuts the
// text down to that page's drawing, so setup code can't satisfy a search. Pens and brushes are
// shared through the DC: a test selects its object, draws, selects a stock object in its place and
// then deletes its own. The settings test runs its own document instead, because it needs a
// ResetDC between two pages and reads the finished job file.
class GdiDrawing : public PrintedPageTest {
protected:
    // One page drawn by `draw`; the page's PostScript between its setup and its end.
    std::string Page(const std::function<void()>& draw) {
        std::string ps = PrintPage("Drawing", draw);
        size_t a = ps.find("doForm\n"), b = ps.find("/fNUpDone");
        // The 7 is the length of "doForm\n", so the result starts just after that line. If either
        // mark is missing the whole text comes back, and a failed expectation then prints
        // everything there is to look at.
        return a == std::string::npos || b == std::string::npos ? ps : ps.substr(a + 7, b - a - 7);
    }
};

TEST_F(GdiDrawing, ShapesBecomePaths) {
    std::string page = Page([&] {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        SelectObject(dc, pen);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        POINT tri[3] = {{100, 100}, {300, 100}, {200, 250}};
        EXPECT_TRUE(Polygon(dc, tri, 3));
        // The same three points are drawn again, so a difference in the text can come just from
        // the fill mode and the missing pen: `f` in place of `e`, and no gs/gr pair, since no
        // stroke follows that would need the path kept.
        SetPolyFillMode(dc, WINDING);
        SelectObject(dc, GetStockObject(NULL_PEN));
        EXPECT_TRUE(Polygon(dc, tri, 3));
        POINT zig[4] = {{10, 10}, {20, 30}, {30, 10}, {40, 30}};
        SelectObject(dc, pen);
        EXPECT_TRUE(Polyline(dc, zig, 4));
        // GDI does not delete a pen that is still selected into a DC, so a stock pen takes its
        // place first.
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    });
    // Stroke and fill with the default alternate fill, then a winding fill, then a stroke.
    EXPECT_NE(page.find("n\n100 100 M\n300 100 L\n200 250 L\ncp\ngs\ne\ngr\ns\n"), std::string::npos) << page;
    EXPECT_NE(page.find("n\n100 100 M\n300 100 L\n200 250 L\ncp\nf\n"), std::string::npos) << page;
    // A polyline is open and unfilled: no `cp` before the stroke, although a black brush is still
    // selected.
    EXPECT_NE(page.find("n\n10 10 M\n20 30 L\n30 10 L\n40 30 L\ns\n"), std::string::npos) << page;
}

TEST_F(GdiDrawing, PathBracketAndPatBlt) {
    std::string page = Page([&] {
        EXPECT_TRUE(BeginPath(dc));
        EXPECT_TRUE(MoveToEx(dc, 50, 60, nullptr));
        EXPECT_TRUE(LineTo(dc, 150, 60));
        EXPECT_TRUE(LineTo(dc, 150, 160));
        EXPECT_TRUE(CloseFigure(dc));
        // Right and bottom lie outside the figure, so the box runs from 200 to 300 and its centre
        // is 250. The figure begins at its rightmost point, which is the `300 250 M` expected
        // below.
        EXPECT_TRUE(Ellipse(dc, 200, 200, 301, 301));
        EXPECT_TRUE(EndPath(dc));
        // The brush is selected after EndPath: the path holds geometry alone, and FillPath takes
        // the brush that is current when it runs.
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        SelectObject(dc, grey);
        EXPECT_TRUE(FillPath(dc));
        EXPECT_FALSE(StrokePath(dc));  // the path was used up
        EXPECT_EQ(GetLastError(), DWORD(ERROR_CAN_NOT_COMPLETE));
        EXPECT_TRUE(PatBlt(dc, 400, 400, 100, 50, PATCOPY));
        EXPECT_TRUE(PatBlt(dc, 400, 500, 100, 50, BLACKNESS));
        EXPECT_FALSE(PatBlt(dc, 400, 600, 100, 50, 0x00550009));  // DSTINVERT needs the bit-block slot
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(grey);
    });
    EXPECT_NE(page.find("n\n50 60 M\n150 60 L\n150 160 L\ncp\n300 250 M\n"), std::string::npos) << page;
    // The ellipse is the one curved figure on the page and takes four curves, one for each
    // quarter.
    EXPECT_EQ(Count(page, " c\n"), 4u) << page;
    // 128 of 255 is 0.502, written as 0.5; `e` is the fill for the DC's default alternate mode.
    EXPECT_NE(page.find("0.5 g\ne\n"), std::string::npos) << page;
    // PatBlt paints the rectangle through DrvBitBlt: its box (right and bottom minus 1), filled.
    EXPECT_NE(page.find("n\n99 49 400 400 B\nf\n"), std::string::npos) << page;
    // BLACKNESS ignores the selected brush. The grey one is still in the DC, so the text has to
    // set `0 g` before this box.
    EXPECT_NE(page.find("0 g\nn\n99 49 400 500 B\nf\n"), std::string::npos) << page;
}

TEST_F(GdiDrawing, PensClipsAndBrushes) {
    std::string page = Page([&] {
        LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
        HPEN flat = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 8, &lb, 0, nullptr);
        ASSERT_NE(flat, nullptr);
        SelectObject(dc, flat);
        EXPECT_TRUE(MoveToEx(dc, 10, 700, nullptr));
        EXPECT_TRUE(LineTo(dc, 500, 700));
        HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
        SelectObject(dc, dashed);
        // Starts at (500, 700), where the line drawn with the wide pen ended, because LineTo moves
        // the current position.
        EXPECT_TRUE(LineTo(dc, 500, 800));
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(flat);
        DeleteObject(dashed);

        EXPECT_EQ(IntersectClipRect(dc, 0, 0, 200, 200), SIMPLEREGION);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        EXPECT_TRUE(Rectangle(dc, 100, 100, 300, 300));  // cut by the clip
        EXPECT_TRUE(Rectangle(dc, 20, 20, 60, 60));      // inside it
        // The new rectangle is intersected with the clip already there. 0 to 200 and 500 to 600
        // have no common point, so the clip is now empty and the next rectangle must leave no
        // trace.
        EXPECT_EQ(IntersectClipRect(dc, 500, 500, 600, 600), NULLREGION);
        EXPECT_TRUE(Rectangle(dc, 0, 0, 1000, 1000));    // nothing of it is visible
        HRGN region = CreateRectRgn(1000, 1000, 2000, 2000);
        // SelectClipRgn replaces the clip instead of intersecting it, so the result is a simple
        // region although the clip was empty before. The DC keeps a copy, which is why the region
        // can be deleted at once.
        EXPECT_EQ(SelectClipRgn(dc, region), SIMPLEREGION);
        DeleteObject(region);
        // Removes the clip. The pattern rectangles below lie between y 100 and 500 and would be
        // hidden by the region that starts at y 1000.
        EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);

        HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
        SelectObject(dc, hatch);
        EXPECT_TRUE(Rectangle(dc, 1000, 100, 1400, 500));
        // A 1-bit DIB pattern and a 24-bit one with three colours.
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD colours[2];
            // A row of 8 one-bit pixels takes one byte and is padded to four, hence one DWORD a
            // row. The header, colours and rows must follow each other without gaps, as
            // CreateDIBPatternBrushPt takes a packed DIB.
            DWORD rows[8];
        } mono{};
        mono.h = {sizeof(BITMAPINFOHEADER), 8, 8, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
        mono.colours[1] = {255, 255, 255, 0};
        // The lowest byte comes first in memory and holds the 8 pixels, 01010101; the other three
        // bytes are padding.
        for (DWORD& r : mono.rows) r = 0x55;
        HBRUSH pattern = CreateDIBPatternBrushPt(&mono, DIB_RGB_COLORS);
        ASSERT_NE(pattern, nullptr);
        SelectObject(dc, pattern);
        EXPECT_TRUE(Rectangle(dc, 1500, 100, 1900, 500));
        struct {
            BITMAPINFOHEADER h;
            // Three pixels of 3 bytes make 9, padded to 12. A 24-bit DIB has no colour table, so
            // the rows follow the header directly.
            BYTE rows[2][12];
        } rgb{};
        rgb.h = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        const BYTE px[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
        // The colours are stored blue, green, red, and row y starts at colour y: row 0 is red,
        // green, blue and row 1 is green, blue, red. Row 1 is the top of a bottom-up DIB, so the
        // expected hex starts with 00FF00.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) memcpy(&rgb.rows[y][3 * x], px[(x + y) % 3], 3);
        HBRUSH colour = CreateDIBPatternBrushPt(&rgb, DIB_RGB_COLORS);
        ASSERT_NE(colour, nullptr);
        SelectObject(dc, colour);
        EXPECT_TRUE(Rectangle(dc, 2000, 100, 2400, 500));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(hatch);
        DeleteObject(pattern);
        DeleteObject(colour);
    });
    // The bevel join is PostScript line join 2, and the pen's width of 8 goes through unchanged.
    EXPECT_NE(page.find("2 j\n8 sl\nn\n10 700 M\n500 700 L\ns\n"), std::string::npos) << page;
    EXPECT_NE(page.find("1 sl\n[72 24 ]0 sd\n"), std::string::npos) << page;
    // One `CB` for the whole page: the two rectangles under the 200 by 200 clip do not add one
    // each, and the shapes drawn after it add none.
    EXPECT_EQ(Count(page, " CB\n"), 1u) << page;
    // 60 - 20 - 1 = 39, the same box form that PatBlt gives.
    EXPECT_NE(page.find("n\n39 39 20 20 B\ncp\n"), std::string::npos) << page;
    // The box that the 1000 by 1000 rectangle would have left, had the empty clip let it through.
    EXPECT_EQ(page.find("999 999 0 0 B"), std::string::npos) << page;
    EXPECT_NE(page.find(" htxbd "), std::string::npos);
    EXPECT_NE(page.find("> prf\n"), std::string::npos);
    EXPECT_NE(page.find("pbf\n"), std::string::npos);
    // The colour pattern's cell as RGB, its top row (the DIB's last) first.
    EXPECT_NE(page.find("<00FF000000FFFF0000FF000000FF000000FF>"), std::string::npos) << page;
}

TEST_F(GdiDrawing, BadInputIsRefused) {
    // Outside a page nothing is drawn.
    EXPECT_FALSE(LineTo(dc, 10, 10));
    std::string page = Page([&] {
        SetLastError(0);
        EXPECT_FALSE(Polyline(dc, nullptr, 3));
        POINT one{1, 1};
        EXPECT_FALSE(Polyline(dc, &one, 1));
        EXPECT_FALSE(Polygon(dc, &one, 1));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        EXPECT_FALSE(LineTo(reinterpret_cast<HDC>(0x7777), 5, 5));
        EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(0x1234)), nullptr);
        EXPECT_EQ(SelectClipRgn(dc, reinterpret_cast<HRGN>(0x1234)), ERROR);
        EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(0x1234)));
        EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects stay
        EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
        EXPECT_EQ(GetStockObject(99), nullptr);
        // HS_DIAGCROSS, 5, is the last hatch style, so 6 is the first value out of range.
        EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
        EXPECT_EQ(CreatePen(17, 1, 0), nullptr);
        EXPECT_EQ(ExtCreatePen(PS_COSMETIC, 3, nullptr, 0, nullptr), nullptr);
        BITMAPINFOHEADER bad{sizeof bad, 0, 8, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
        EXPECT_EQ(CreateDIBPatternBrushPt(&bad, DIB_RGB_COLORS), nullptr);  // zero width
        // The width is made valid first, so that the depth of 16 is what the next call refuses.
        bad.biWidth = 8;
        bad.biBitCount = 16;
        EXPECT_EQ(CreateDIBPatternBrushPt(&bad, DIB_RGB_COLORS), nullptr);
        EXPECT_EQ(CreateDIBPatternBrushPt(nullptr, DIB_RGB_COLORS), nullptr);
        EXPECT_FALSE(EndPath(dc));
        EXPECT_FALSE(FillPath(dc));
        EXPECT_FALSE(CloseFigure(dc));
        // Degenerate shapes draw nothing and succeed.
        EXPECT_TRUE(Rectangle(dc, 5, 5, 5, 50));
        // With right and bottom left out, a box from 5 to 6 has no extent.
        EXPECT_TRUE(Ellipse(dc, 5, 5, 6, 6));
        EXPECT_TRUE(PatBlt(dc, 5, 5, 0, 10, PATCOPY));
        EXPECT_TRUE(BeginPath(dc));
        EXPECT_TRUE(EndPath(dc));
        EXPECT_TRUE(StrokeAndFillPath(dc));  // an empty path
    });
    // The paths expected in the other tests open with `n` on its own line. Finding none shows that
    // neither the refused calls nor the empty shapes put a path on the page.
    EXPECT_EQ(page.find("n\n"), std::string::npos) << page;
}

// Coordinates at the ends of the 32-bit range: sums and spans are computed wide (the sanitizer
// build aborts on a signed overflow), and the page still prints.
TEST_F(GdiDrawing, CoordinatesAtTheEndsOfTheRange) {
    // The minimum is built from the maximum because 2147483648 does not fit an int before the
    // minus sign is applied.
    constexpr int kMax = 0x7FFFFFFF, kMin = -kMax - 1;
    // One 24-bit pixel is 3 bytes, padded to a row of 4.
    BYTE pixel[4] = {0, 0, 0, 0};
    BITMAPINFOHEADER bih{sizeof bih, 1, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const BITMAPINFO* bmi = reinterpret_cast<const BITMAPINFO*>(&bih);
    struct Case {
        const char* what;
        // True when the call accepts the coordinates. The first case adds 2147483642 and
        // 2147483647, which is 4294967289 and past 32 signed bits; the rectangle spans 4294967295.
        // The stretch cases also accept 0 scan lines, since little or nothing of them can lie on
        // the page.
        std::function<bool()> draw;
    } cases[] = {
        {"PatBlt x + w", [&] { return PatBlt(dc, kMax - 5, 10, kMax, 10, BLACKNESS) != 0; }},
        {"PatBlt y + h", [&] { return PatBlt(dc, 10, kMin, 10, kMin, BLACKNESS) != 0; }},
        {"stretch xDest + DestWidth",
         [&] { return StretchDIBits(dc, kMax - 5, 10, kMax, 10, 0, 0, 1, 1, pixel, bmi, DIB_RGB_COLORS, SRCCOPY) >= 0; }},
        {"stretch yDest + DestHeight",
         [&] { return StretchDIBits(dc, 10, kMax, 10, kMax, 0, 0, 1, 1, pixel, bmi, DIB_RGB_COLORS, SRCCOPY) >= 0; }},
        {"rectangle", [&] { return Rectangle(dc, kMin, kMin, kMax, kMax) != 0; }},
        {"ellipse", [&] { return Ellipse(dc, kMin, 10, kMax, 20) != 0; }},
        {"clip", [&] { return IntersectClipRect(dc, kMin, kMin, kMax, kMax) != ERROR && PatBlt(dc, 0, 0, 5, 5, BLACKNESS); }},
    };
    PrintPage("Overflow", [&] {
        // The cases share one page and run in order. The clip case comes last, so the clip it
        // leaves in the DC does not affect another case.
        for (const Case& c : cases) EXPECT_TRUE(c.draw()) << c.what;
    });
}

// The settings the drawing calls keep follow the settings copy: a block taken in half-way through
// a page, and the block a ResetDC brings.
TEST_F(GdiDrawing, ColoursFollowChangedSettings) {
    // A first call gives the block's size, which is larger than DriverDevmode alone. The whole
    // block must be fetched and handed back, not just the part that the struct describes.
    int size = ExtEscape(dc, ESCAPE_GET_DEVMODE_SIZE, 0, nullptr, 0, nullptr);
    ASSERT_GT(size, int(sizeof(DriverDevmode)));
    std::vector<char> block(size_t(size), 0);
    ASSERT_EQ(ExtEscape(dc, ESCAPE_GET_DEVMODE, 0, nullptr, size, block.data()), 1);
    auto* settings = reinterpret_cast<DriverDevmode*>(block.data());
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    auto fill = [&](int y) { EXPECT_TRUE(PatBlt(dc, 100, y, 200, 50, PATCOPY)); };
    const std::string file = testsupport::layer_root() + "/settings-colours.prn";
    std::u16string out = W(file);
    DOCINFOW di{sizeof di, u"Colours", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    SelectObject(dc, red);
    fill(100);
    settings->doc.fAllColoursToBlack = 1;
    // Sent between two fills of one page with the same brush still selected, so a colour worked
    // out for the first fill and kept would show up as red's grey in the second.
    ASSERT_EQ(ExtEscape(dc, ESCAPE_SET_DEVMODE, size, block.data(), 0, nullptr), 1);
    fill(200);
    ASSERT_GT(EndPage(dc), 0);
    settings->doc.fAllColoursToBlack = 0;
    ASSERT_NE(ResetDCW(dc, &settings->dm), nullptr);
    ASSERT_GT(StartPage(dc), 0);
    // Selected again so that the third fill does not depend on the DC keeping its brush across
    // ResetDC.
    SelectObject(dc, red);
    fill(300);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);

    std::string bytes, error;
    ASSERT_TRUE(jobstream::ReadFile(file, bytes));
    jobstream::Job job;
    ASSERT_TRUE(jobstream::Parse(bytes, job, error)) << error;
    const std::string& ps = job.postscript;
    size_t first = ps.find("%%Page:1 1\n"), second = ps.find("%%Page:2 2\n");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    // The colour of each fill: the red's grey, black, the red's grey again.
    std::vector<std::string> colours;
    // Finds each ` g` that ends a line and goes back to the line's start for its operand, so `0 g`
    // gives "0". The search starts at page 1 to leave out the job's setup, and stepping by 3
    // passes the match just handled.
    for (size_t at = first; (at = ps.find(" g\n", at)) != std::string::npos; at += 3) {
        size_t start = ps.rfind('\n', at) + 1;
        colours.push_back(ps.substr(start, at - start) + (at > second ? " on page 2" : ""));
    }
    // Exactly three means that each fill set its colour once. The list can then be read by
    // position.
    ASSERT_EQ(colours.size(), 3u) << ps.substr(first);
    EXPECT_NE(colours[0], "0");
    EXPECT_EQ(colours[1], "0");
    EXPECT_EQ(colours[2], colours[0] + " on page 2");
    gstest::GsResult r = gstest::RunProgram(testsupport::layer_root(), "settings-colours.ps", ps);
    EXPECT_TRUE(r.ok()) << r.describe();
}

}  // namespace
