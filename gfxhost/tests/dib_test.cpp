// StretchDIBits on a printer DC of an installed printer (renderhost and pagewriter): the DIB
// reaches the core as DrvCopyBits or DrvStretchBlt with an engine bitmap of its rows, and bad
// DIBs are refused before anything is drawn.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "printed_page.h"

using testsupport::W;

namespace {

// A BITMAPINFO with room for 256 colours, and rows.
struct Dib {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[256];
    } info{};
    std::vector<BYTE> bits;
    LONG stride = 0;
    Dib(LONG w, LONG h, WORD bpp, bool topDown = false) {
        info.h.biSize = sizeof(BITMAPINFOHEADER);
        info.h.biWidth = w;
        info.h.biHeight = topDown ? -h : h;
        info.h.biPlanes = 1;
        info.h.biBitCount = bpp;
        info.h.biCompression = BI_RGB;
        stride = (w * bpp + 31) / 32 * 4;
        bits.assign(size_t(stride) * h, 0);
    }
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(&info); }
    // Row y counted from the top of the picture.
    BYTE* Row(LONG y) {
        LONG h = info.h.biHeight < 0 ? -info.h.biHeight : info.h.biHeight;
        return bits.data() + size_t(stride) * (info.h.biHeight < 0 ? y : h - 1 - y);
    }
};

class GdiDib : public PrintedPageTest {
protected:
    std::string Page(const std::function<void()>& draw) { return PrintPage("Bitmaps", draw); }
};

TEST_F(GdiDib, DibsBecomeImages) {
    std::string page = Page([&] {
        // 24 bits bottom-up, copied one to one: its top row first, red and blue exchanged.
        Dib rgb(2, 2, 24);
        rgb.Row(0)[0] = 0x11, rgb.Row(0)[1] = 0x22, rgb.Row(0)[2] = 0x33;   // blue, green, red
        rgb.Row(1)[0] = 0x44;
        EXPECT_EQ(StretchDIBits(dc, 100, 200, 2, 2, 0, 0, 2, 2, rgb.bits.data(), rgb.bmi(), DIB_RGB_COLORS, SRCCOPY),
                  2);
        // 1 bit top-down with a colour table, stretched.
        Dib mono(8, 1, 1, true);
        mono.info.colours[0] = RGBQUAD{0, 0, 255, 0};
        mono.info.colours[1] = RGBQUAD{255, 255, 255, 0};
        mono.Row(0)[0] = 0x0F;
        EXPECT_EQ(StretchDIBits(dc, 300, 200, 80, 10, 0, 0, 8, 1, mono.bits.data(), mono.bmi(), DIB_RGB_COLORS,
                                SRCCOPY),
                  1);
        // A part of a bottom-up 8-bit DIB: ySrc counts from its last row.
        Dib eight(4, 4, 8);
        EXPECT_EQ(StretchDIBits(dc, 500, 200, 2, 1, 1, 0, 2, 1, eight.bits.data(), eight.bmi(), DIB_RGB_COLORS,
                                SRCCOPY),
                  1);
    });
    size_t at = page.find("2 2 8 2 2 100 200 F [0 1 0 1 0 1] ");
    ASSERT_NE(at, std::string::npos) << page;
    size_t data = page.find("doimg\n", at);
    ASSERT_NE(data, std::string::npos);
    EXPECT_NE(page.find("8 1 1 80 10 300 200 F [0 1] ", at), std::string::npos) << page;
    EXPECT_NE(page.find("[/Indexed colspABC 1 <\nFF0000 FFFFFF >\n] setcolorspace\n"), std::string::npos) << page;
    EXPECT_NE(page.find("2 1 8 2 1 500 200 F [0 255] "), std::string::npos) << page;
}

// SetDIBitsToDevice in two bands of a bottom-up DIB: scan lines 0 and 1 are its bottom rows.
TEST_F(GdiDib, BandsOfABottomUpDib) {
    std::string page = Page([&] {
        Dib d(4, 4, 8);
        for (int i = 0; i < 4; ++i) d.info.colours[i] = RGBQUAD{BYTE(i * 60), 0, 0, 0};
        for (int scan = 0; scan < 4; ++scan) memset(d.bits.data() + scan * d.stride, scan, 4);
        EXPECT_EQ(SetDIBitsToDevice(dc, 100, 100, 4, 4, 0, 0, 0, 2, d.bits.data(), d.bmi(), DIB_RGB_COLORS), 2);
        EXPECT_EQ(SetDIBitsToDevice(dc, 100, 100, 4, 4, 0, 0, 2, 2, d.bits.data() + 2 * d.stride, d.bmi(),
                                    DIB_RGB_COLORS),
                  2);
        EXPECT_EQ(SetDIBitsToDevice(dc, 100, 100, 4, 4, 0, 0, 4, 2, d.bits.data(), d.bmi(), DIB_RGB_COLORS), 0);
        SetLastError(0);
        EXPECT_EQ(SetDIBitsToDevice(dc, 100, 100, 0, 4, 0, 0, 0, 4, d.bits.data(), d.bmi(), DIB_RGB_COLORS), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(SetDIBitsToDevice(dc, 100, 100, 4, 4, 0, 0, 0, 4, nullptr, d.bmi(), DIB_RGB_COLORS), 0);
    });
    size_t bottom = page.find("4 2 8 4 2 100 102 F [0 255] ");
    ASSERT_NE(bottom, std::string::npos) << page;
    size_t top = page.find("4 2 8 4 2 100 100 F [0 255] ", bottom);
    ASSERT_NE(top, std::string::npos) << page;
    // The bottom band's rows top first, in ASCII85: scan line 1 (four 1 bytes), then 0 (zeros).
    size_t rows = page.find("doimg\n", bottom);
    ASSERT_NE(rows, std::string::npos);
    EXPECT_EQ(page.substr(rows + 6, 8), "!<E3%z~>");
}

// A DIB with a version 4 or 5 header has its colour table after that header.
TEST_F(GdiDib, V4AndV5HeadersPrintTheirPalette) {
    for (DWORD headerSize : {108u, 124u}) {
        SCOPED_TRACE(headerSize);
        Dib d(8, 1, 1, true);
        d.Row(0)[0] = 0x0F;
        std::vector<BYTE> info(headerSize + 2 * sizeof(RGBQUAD), 0);
        d.info.h.biSize = headerSize;
        std::memcpy(info.data(), &d.info.h, sizeof d.info.h);
        const RGBQUAD redGreen[2] = {{0, 0, 255, 0}, {0, 255, 0, 0}};
        std::memcpy(info.data() + headerSize, redGreen, sizeof redGreen);
        const BITMAPINFO* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
        std::string page = Page([&] {
            EXPECT_EQ(StretchDIBits(dc, 100, 100, 8, 1, 0, 0, 8, 1, d.bits.data(), bmi, DIB_RGB_COLORS, SRCCOPY), 1);
            EXPECT_EQ(SetDIBitsToDevice(dc, 100, 200, 8, 1, 0, 0, 0, 1, d.bits.data(), bmi, DIB_RGB_COLORS), 1);
        });
        const std::string palette = "[/Indexed colspABC 1 <\nFF0000 00FF00 >\n] setcolorspace\n";
        size_t first = page.find(palette);
        ASSERT_NE(first, std::string::npos) << page;
        EXPECT_NE(page.find(palette, first + 1), std::string::npos) << page;
    }
}

// A header whose depth has no format is refused before its colour table is read: the header
// alone is all the caller's memory holds (the sanitizer build sees any read past it).
TEST_F(GdiDib, HeadersAreCheckedBeforeTheirTables) {
    Page([&] {
        Dib good(4, 1, 8);
        for (WORD depth : {0, 2, 3, 5, 6, 7, 9}) {
            auto header = std::make_unique<BITMAPINFOHEADER>(good.info.h);
            header->biBitCount = depth;
            SetLastError(0);
            EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 1, 0, 0, 0, 1, good.bits.data(),
                                        reinterpret_cast<const BITMAPINFO*>(header.get()), DIB_RGB_COLORS),
                      0)
                << depth;
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << depth;
        }
        for (DWORD size : {41u, 64u, 0x7FFFFFFFu}) {
            Dib d = good;
            d.info.h.biSize = size;
            SetLastError(0);
            EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 1, 0, 0, 0, 1, d.bits.data(), d.bmi(), DIB_RGB_COLORS), 0)
                << size;
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << size;
            EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 1, 0, 0, 4, 1, d.bits.data(), d.bmi(), DIB_RGB_COLORS, SRCCOPY), 0)
                << size;
        }
    });
}

TEST_F(GdiDib, BadDibsAreRefused) {
    Page([&] {
        Dib good(4, 4, 8);
        auto call = [&](const Dib& d, const void* bits, int w, int h, int sw, int sh, UINT usage = DIB_RGB_COLORS) {
            SetLastError(0);
            return StretchDIBits(dc, 0, 0, w, h, 0, 0, sw, sh, bits, d.bmi(), usage, SRCCOPY);
        };
        struct Case {
            const char* what;
            std::function<void(Dib&)> edit;
            int w, h, sw, sh;
            bool nullBits;
        } cases[] = {
            {"null bits", nullptr, 4, 4, 4, 4, true},
            {"zero width", [](Dib& d) { d.info.h.biWidth = 0; }, 4, 4, 4, 4, false},
            {"negative width", [](Dib& d) { d.info.h.biWidth = -4; }, 4, 4, 4, 4, false},
            {"zero height", [](Dib& d) { d.info.h.biHeight = 0; }, 4, 4, 4, 4, false},
            {"zero destination", nullptr, 0, 4, 4, 4, false},
            {"negative source", nullptr, 4, 4, -4, 4, false},
            {"huge", [](Dib& d) { d.info.h.biWidth = 0x40000000; d.info.h.biHeight = 0x4000; }, 4, 4, 4, 4, false},
            {"image size short", [](Dib& d) { d.info.h.biSizeImage = 8; }, 4, 4, 4, 4, false},
            {"colour table longer than the depth", [](Dib& d) { d.info.h.biClrUsed = 257; }, 4, 4, 4, 4, false},
            {"depth", [](Dib& d) { d.info.h.biBitCount = 2; }, 4, 4, 4, 4, false},
            {"compression", [](Dib& d) { d.info.h.biCompression = 1; }, 4, 4, 4, 4, false},
            {"planes", [](Dib& d) { d.info.h.biPlanes = 2; }, 4, 4, 4, 4, false},
            {"header size", [](Dib& d) { d.info.h.biSize = 12; }, 4, 4, 4, 4, false},
        };
        for (const Case& c : cases) {
            Dib d = good;
            if (c.edit) c.edit(d);
            EXPECT_EQ(call(d, c.nullBits ? nullptr : d.bits.data(), c.w, c.h, c.sw, c.sh), 0) << c.what;
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << c.what;
        }
        SetLastError(0);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 4, 4, good.bits.data(), nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(call(good, good.bits.data(), 4, 4, 4, 4, DIB_PAL_COLORS), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        // A colour table shorter than the depth's: the missing entries are black.
        Dib shortTable = good;
        shortTable.info.h.biClrUsed = 2;
        EXPECT_EQ(call(shortTable, shortTable.bits.data(), 4, 4, 4, 4), 4);
    });
    SetLastError(0);
    Dib d(4, 4, 8);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 4, 4, d.bits.data(), d.bmi(), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));   // outside a page
}

}  // namespace
