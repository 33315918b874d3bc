// Display GDI: memory DCs and bitmaps with the raster operations, pixel-exact shapes, text
// measures, DIBs in and out, and the bitmaps of modules and of USER.
#include <algorithm>
#include <cstring>

#include "test_support.h"
#include "user_fixture.h"

namespace {

struct Mem {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
    Mem(int w, int h, bool mono = false) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bm = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bm);
    }
    ~Mem() {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
};

}  // namespace

TEST(DisplayGdi, RasterOperationsOnMemoryBitmaps) {
    struct Case {
        DWORD rop;
        COLORREF src, dst, brush, want;
    } cases[] = {
        {SRCCOPY, RGB(1, 2, 3), RGB(200, 200, 200), 0, RGB(1, 2, 3)},
        {SRCAND, RGB(0xF0, 0x0F, 0xFF), RGB(0x3C, 0x3C, 0x3C), 0, RGB(0x30, 0x0C, 0x3C)},
        {SRCPAINT, RGB(0xF0, 0x00, 0x01), RGB(0x0F, 0x00, 0x02), 0, RGB(0xFF, 0x00, 0x03)},
        {SRCINVERT, RGB(0xFF, 0x0F, 0x00), RGB(0x0F, 0x0F, 0x00), 0, RGB(0xF0, 0x00, 0x00)},
        {NOTSRCCOPY, RGB(0, 255, 16), RGB(9, 9, 9), 0, RGB(255, 0, 239)},
        {DSTINVERT, RGB(0, 0, 0), RGB(255, 0, 1), 0, RGB(0, 255, 254)},
        {PATCOPY, RGB(0, 0, 0), RGB(1, 1, 1), RGB(10, 20, 30), RGB(10, 20, 30)},
        {BLACKNESS, RGB(9, 9, 9), RGB(1, 1, 1), 0, RGB(0, 0, 0)},
        {WHITENESS, RGB(9, 9, 9), RGB(1, 1, 1), 0, RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        Mem src(4, 4), dst(4, 4);
        SetPixel(src.dc, 1, 1, c.src);
        SetPixel(dst.dc, 2, 2, c.dst);
        HBRUSH b = CreateSolidBrush(c.brush);
        HGDIOBJ ob = SelectObject(dst.dc, b);
        EXPECT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, c.rop)) << std::hex << c.rop;
        EXPECT_EQ(GetPixel(dst.dc, 2, 2), c.want) << std::hex << c.rop;
        SelectObject(dst.dc, ob);
        DeleteObject(b);
    }
    // A monochrome source: 0 bits in the text colour, 1 bits in the background colour.
    Mem mono(2, 1, true), dst(2, 1);
    SetPixel(mono.dc, 1, 0, RGB(255, 255, 255));
    SetTextColor(dst.dc, RGB(200, 0, 0));
    SetBkColor(dst.dc, RGB(0, 0, 200));
    BitBlt(dst.dc, 0, 0, 2, 1, mono.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(0, 0, 200));
    // Stretching doubles pixels; TransparentBlt leaves the key colour out.
    Mem big(4, 2);
    StretchBlt(big.dc, 0, 0, 4, 2, dst.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(GetPixel(big.dc, 1, 1), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(big.dc, 2, 0), RGB(0, 0, 200));
    Mem keyed(2, 1);
    PatBlt(keyed.dc, 0, 0, 2, 1, WHITENESS);
    TransparentBlt(keyed.dc, 0, 0, 2, 1, dst.dc, 0, 0, 2, 1, RGB(0, 0, 200));
    EXPECT_EQ(GetPixel(keyed.dc, 0, 0), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(keyed.dc, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(keyed.dc, 5, 0), CLR_INVALID);
    BITMAP info{};
    EXPECT_EQ(GetObjectW(big.bm, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmBitsPixel, 32);
    // GetDIBits: bottom-up rows of 32-bit pixels.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    ASSERT_EQ(GetDIBits(big.dc, big.bm, 0, 2, nullptr, &bi, DIB_RGB_COLORS), 2);
    uint32_t px[8];
    ASSERT_EQ(GetDIBits(big.dc, big.bm, 0, 2, px, &bi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0xC80000u);  // the bottom row first: (0,1) is red
}

TEST(DisplayGdi, ShapesAreExactAndTextIsMeasured) {
    Mem m(20, 20);
    PatBlt(m.dc, 0, 0, 20, 20, WHITENESS);
    HBRUSH b = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ ob = SelectObject(m.dc, b);
    Rectangle(m.dc, 2, 2, 8, 8);
    EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(0, 0, 0));        // the pen's frame
    EXPECT_EQ(GetPixel(m.dc, 7, 7), RGB(0, 0, 0));        // right and bottom edges exclusive
    EXPECT_EQ(GetPixel(m.dc, 8, 8), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(m.dc, 4, 4), RGB(0, 255, 0));      // the brush inside
    MoveToEx(m.dc, 10, 10, nullptr);
    LineTo(m.dc, 15, 10);
    EXPECT_EQ(GetPixel(m.dc, 14, 10), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 15, 10), RGB(255, 255, 255));  // the last pixel is left out
    SelectObject(m.dc, ob);
    DeleteObject(b);
    EXPECT_EQ(GetDeviceCaps(m.dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(m.dc, HORZRES), 1024);
    HFONT f = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, u"MS UI Gothic");
    SelectObject(m.dc, f);
    WCHAR face[32];
    GetTextFaceW(m.dc, 32, face);
    EXPECT_EQ(std::u16string(face), u"MS UI Gothic");
    RECT r{0, 0, 1000, 0};
    EXPECT_EQ(DrawTextW(m.dc, u"印刷\r\n&Copy", -1, &r, DT_CALCRECT), 2 * 13);
    SIZE one;
    GetTextExtentPoint32W(m.dc, u"印刷", 2, &one);
    EXPECT_EQ(r.right, std::max<LONG>(one.cx, [&] {
                  SIZE s;
                  GetTextExtentPoint32W(m.dc, u"Copy", 4, &s);
                  return s.cx;
              }()));
    DWORD tabbed = GetTabbedTextExtentW(m.dc, u"a\tb", 3, 1, std::vector<INT>{40}.data());
    SIZE b1;
    GetTextExtentPoint32W(m.dc, u"b", 1, &b1);
    EXPECT_EQ(LOWORD(tabbed), 40 + b1.cx);
    DeleteObject(f);
}

TEST(DisplayGdi, BitmapsOfModulesAndOfUser) {
    HBITMAP close = LoadBitmapW(nullptr, MAKEINTRESOURCEW(OBM_CLOSE));
    ASSERT_NE(close, nullptr);
    BITMAP bm{};
    GetObjectW(close, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(bm.bmHeight, 14);
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    DeleteObject(close);
    // A packed DIB through StretchDIBits onto a memory DC: a bottom-up 2 x 2 of 24 bits.
    struct {
        BITMAPINFOHEADER h;
        BYTE bits[16];
    } dib{};
    dib.h.biSize = sizeof dib.h;
    dib.h.biWidth = 2;
    dib.h.biHeight = 2;
    dib.h.biPlanes = 1;
    dib.h.biBitCount = 24;
    const BYTE rows[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    std::memcpy(dib.bits, rows, 16);
    Mem m(2, 2);
    EXPECT_EQ(StretchDIBits(m.dc, 0, 0, 2, 2, 0, 0, 2, 2, dib.bits, reinterpret_cast<BITMAPINFO*>(&dib),
                            DIB_RGB_COLORS, SRCCOPY),
              2);
    EXPECT_EQ(GetPixel(m.dc, 0, 1), RGB(255, 0, 0));  // the first row in memory is the bottom one
    EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(255, 255, 255));
}

TEST(DisplayGdi, SaveDcLevelsRestoreWhatWasSelected) {
    Mem m(20, 20);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    int first = SaveDC(m.dc);
    EXPECT_EQ(first, 1);
    HGDIOBJ old_pen = SelectObject(m.dc, red);
    SelectObject(m.dc, blue);
    SetBkColor(m.dc, RGB(1, 2, 3));
    IntersectClipRect(m.dc, 0, 0, 5, 5);
    EXPECT_EQ(SaveDC(m.dc), 2);
    SetBkColor(m.dc, RGB(4, 5, 6));
    SelectClipRgn(m.dc, nullptr);
    EXPECT_TRUE(RestoreDC(m.dc, -1));
    EXPECT_EQ(SetBkColor(m.dc, RGB(1, 2, 3)), RGB(1, 2, 3));
    // The clip of level 2 holds again: a fill reaches only the 5 x 5 corner.
    RECT all{0, 0, 20, 20};
    FillRect(m.dc, &all, blue);
    EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(0, 0, 255));
    EXPECT_NE(GetPixel(m.dc, 10, 10), RGB(0, 0, 255));
    EXPECT_TRUE(RestoreDC(m.dc, first));
    EXPECT_EQ(SelectObject(m.dc, red), old_pen) << "level 1 had the old pen";
    EXPECT_FALSE(RestoreDC(m.dc, 1)) << "level 1 is gone";
    EXPECT_FALSE(RestoreDC(m.dc, -1));
    EXPECT_FALSE(RestoreDC(m.dc, 0));
    EXPECT_EQ(SaveDC(nullptr), 0);
    SelectObject(m.dc, GetStockObject(BLACK_PEN));
    SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(blue);
}

using usertest::UserTest;

TEST_F(UserTest, GetDcDrawingLeavesOutClippedChildrenAndSiblings) {
    // A parent with WS_CLIPCHILDREN and two overlapping children, the lower one WS_CLIPSIBLINGS.
    HWND parent = make("P", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, nullptr, 100, 100, 100, 100);
    HWND top = make("T", WS_CHILD | WS_VISIBLE, parent, 10, 10, 30, 30, 1);
    HWND low = make("L", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, parent, 20, 20, 40, 40, 2);
    SetWindowPos(low, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    (void)top;
    HDC screen = GetDC(nullptr);
    RECT all{0, 0, 1024, 768};
    FillRect(screen, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(nullptr, screen);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HDC dc = GetDC(parent);
    FillRect(dc, &all, red);
    ReleaseDC(parent, dc);
    dc = GetDC(low);
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(low, dc);
    screen = GetDC(nullptr);
    struct Probe {
        int x, y;
        COLORREF want;
        const char* what;
    } probes[] = {
        {105, 105, RGB(255, 0, 0), "the parent's own area"},
        {115, 115, RGB(255, 255, 255), "the top child, left out by both"},
        {145, 145, RGB(0, 0, 0), "the low child outside its sibling"},
        {135, 135, RGB(255, 255, 255), "where the top child covers the low one"},
        {165, 165, RGB(255, 0, 0), "past the low child"},
    };
    for (const Probe& p : probes) EXPECT_EQ(GetPixel(screen, p.x, p.y), p.want) << p.what;
    ReleaseDC(nullptr, screen);
    DeleteObject(red);
}

TEST(DisplayGdi, CursorsAndTextWrittenDownward) {
    Mem m(40, 120);
    RECT all{0, 0, 40, 120};
    FillRect(m.dc, &all, HBRUSH(GetStockObject(GRAY_BRUSH)));
    // The arrow cursor: its tip at the top left in black, white inside.
    EXPECT_TRUE(DrawIconEx(m.dc, 0, 0, LoadCursorW(nullptr, IDC_ARROW), 32, 32, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 2, 6), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(m.dc, 20, 4), RGB(128, 128, 128)) << "outside the arrow";

    // Escapement 2700: the text runs down from its origin.
    FillRect(m.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfEscapement = lf.lfOrientation = 2700;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::memcpy(lf.lfFaceName, u"MS UI Gothic", 26);
    HFONT f = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(m.dc, f);
    SetBkMode(m.dc, TRANSPARENT);
    TextOutW(m.dc, 25, 5, u"印刷する", 4);
    SelectObject(m.dc, old);
    DeleteObject(f);
    int top = 1000, bottom = -1, left = 1000, right = -1;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 40; ++x)
            if (GetPixel(m.dc, x, y) != RGB(255, 255, 255)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0);
    EXPECT_GE(top, 5);
    EXPECT_GT(bottom - top, 40) << "four characters down the page";
    EXPECT_LT(right - left, 16) << "one character wide";
    EXPECT_LE(right, 25) << "the glyphs' tops face right of the run, to the left of its origin";
}
