// Bitmaps through pagewriter's slots 22-24: exact image headers, every source depth and
// compression rendered by Ghostscript and probed, masks, raster operations and bad sources.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "dsc.h"
#include "ghostscript.h"
#include "drawing_fixture.h"
#include "job_fixture.h"
#include "modeldata/uicb.h"
#include "test_support.h"
#include "win/gdi_testing.h"

using jobtest::Host;

namespace {


// A source bitmap the engine would hand over: rows of `stride` bytes, bottom-up when asked.
struct Bitmap {
    SURFOBJ so{};
    std::vector<BYTE> bits;
    LONG stride = 0;
    Bitmap(LONG w, LONG h, ULONG format, bool bottomUp = false) {
        static const int kBits[] = {0, 1, 4, 8, 16, 24, 32};
        stride = (w * kBits[format] + 31) / 32 * 4;
        bits.assign(size_t(stride) * h, 0);
        so.sizlBitmap = SIZEL{w, h};
        so.iBitmapFormat = format;
        so.iType = STYPE_BITMAP;
        so.pvBits = bits.data();
        so.cjBits = ULONG(bits.size());
        so.pvScan0 = bottomUp ? bits.data() + size_t(stride) * (h - 1) : bits.data();
        so.lDelta = bottomUp ? -stride : stride;
    }
    BYTE* Row(LONG y) { return static_cast<BYTE*>(so.pvScan0) + ptrdiff_t(y) * so.lDelta; }
    void Pixel24(LONG x, LONG y, ULONG bgr) {
        BYTE* p = Row(y) + 3 * x;
        p[0] = BYTE(bgr);
        p[1] = BYTE(bgr >> 8);
        p[2] = BYTE(bgr >> 16);
    }
};

// A palette translation (device colours 0x00BBGGRR) or the DIB-to-device swap.
struct Xlate {
    XLATEOBJ xo{};
    std::vector<ULONG> table;
    explicit Xlate(std::vector<ULONG> t) : table(std::move(t)) {
        xo.flXlate = XO_TABLE;
        xo.cEntries = ULONG(table.size());
        xo.pulXlate = table.data();
    }
    static Xlate Swap() {
        Xlate x({});
        x.xo.flXlate = 0;
        x.xo.cEntries = 0;
        x.xo.pulXlate = nullptr;
        x.xo.iSrcType = PAL_BGR;
        x.xo.iDstType = PAL_RGB;
        return x;
    }
};

constexpr ULONG kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0;

// A colour page rendered by Ghostscript (ppmraw).
struct Rgb {
    int width = 0, height = 0;
    std::string pixels;
    ULONG at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return kWhite;
        const BYTE* p = reinterpret_cast<const BYTE*>(pixels.data()) + (size_t(y) * width + x) * 3;
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
};

bool ReadPpm(const std::string& bytes, Rgb* out) {
    if (bytes.compare(0, 2, "P6") != 0)
        return false;
    size_t pos = 2;
    int fields[3];
    for (int& f : fields) {
        while (pos < bytes.size() && (isspace(BYTE(bytes[pos])) || bytes[pos] == '#')) {
            if (bytes[pos] == '#')
                while (pos < bytes.size() && bytes[pos] != '\n')
                    ++pos;
            else
                ++pos;
        }
        f = 0;
        while (pos < bytes.size() && isdigit(BYTE(bytes[pos])))
            f = f * 10 + (bytes[pos++] - '0');
    }
    ++pos;
    out->width = fields[0];
    out->height = fields[1];
    if (bytes.size() < pos + size_t(out->width) * out->height * 3)
        return false;
    out->pixels = bytes.substr(pos, size_t(out->width) * out->height * 3);
    return true;
}

bool Near(ULONG a, ULONG b, int tolerance) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance)
            return false;
    return true;
}

class Images : public jobtest::DrawingPageTest {
protected:

    // A colour device at 200 dpi with a page open.
    void Open(const std::function<void(DocSettings&)>& edit = nullptr) {
        OpenPage(u"Images", [&](DriverDevmode& d) {
            d.dm.dmYResolution = d.dm.dmPrintQuality = 200;
            d.dm.dmFields |= DM_YRESOLUTION | DM_PRINTQUALITY;
            d.doc.iResolution = 0;
            d.dm.dmColor = DMCOLOR_COLOR;
            d.dm.dmFields |= DM_COLOR;
            d.doc.iColourModel = 1;
            if (edit)
                edit(d.doc);
        });
    }
    std::string Finish() { return FinishPage(); }
    // The job rendered at 100 dpi (half the device's pixels).
    Rgb Render(const std::string& name, bool tbcp = false) {
        Rgb page;
        const std::string dir = testsupport::layer_root();
        gstest::GsOptions opt;
        opt.device = "ppmraw";
        opt.outputFile = dir + "/" + name + ".ppm";
        opt.extraArgs = {"-r100"};
        // The printer takes the TBCP quoting off before its interpreter reads the stream.
        std::string stream;
        for (size_t i = 0; i < job.size(); ++i)
            stream += tbcp && job[i] == '\x01' && i + 1 < job.size() ? char(job[++i] ^ 0x40) : job[i];
        gstest::GsResult r = gstest::RunProgram(dir, name + ".ps", stream, opt);
        EXPECT_TRUE(r.ok()) << r.describe();
        auto problems = dsctest::Problems(job);
        EXPECT_TRUE(problems.empty()) << dsctest::Describe(problems);
        std::string bytes;
        if (FILE* f = fopen(opt.outputFile.c_str(), "rb")) {
            char buf[65536];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0)
                bytes.append(buf, n);
            fclose(f);
        }
        EXPECT_TRUE(ReadPpm(bytes, &page)) << name;
        return page;
    }
    // Device pixel (x, y) of the 200-dpi page in the rendering, found from the reference square
    // that Reference() drew at (100, 100)-(140, 140).
    void Reference() {
        RECTL r{100, 100, 140, 140};
        ASSERT_TRUE(BitBlt()(&so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0));
    }
    static bool Locate(const Rgb& page, int* ox, int* oy) {
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x)
                if (Near(page.at(x, y), kBlack, 40)) {
                    *ox = x;
                    *oy = y;
                    return true;
                }
        return false;
    }
    ULONG Probe(const Rgb& page, LONG x, LONG y) {
        int ox = 0, oy = 0;
        EXPECT_TRUE(Locate(page, &ox, &oy));
        return page.at(ox + (x - 100) / 2, oy + (y - 100) / 2);
    }

    PFN_DrvBitBlt BitBlt() { return host.table()->pfnBitBlt; }
    PFN_DrvStretchBlt Stretch() { return host.table()->pfnStretchBlt; }
    PFN_DrvCopyBits Copy() { return host.table()->pfnCopyBits; }

    BOOL Draw(Bitmap& b, XLATEOBJ* x, RECTL dst, ROP4 rop = 0xCCCC, BRUSHOBJ* brush = nullptr) {
        POINTL src{0, 0};
        return BitBlt()(&so, &b.so, nullptr, nullptr, x, &dst, &src, nullptr, brush, nullptr, rop);
    }
    BOOL StretchAll(Bitmap& b, XLATEOBJ* x, RECTL dst) {
        RECTL src{0, 0, b.so.sizlBitmap.cx, b.so.sizlBitmap.cy};
        return Stretch()(&so, &b.so, nullptr, nullptr, x, nullptr, nullptr, &dst, &src, nullptr, 0);
    }
};

TEST_F(Images, SlotsAreFilled) {
    EXPECT_NE(host.table()->pfnBitBlt, nullptr);
    EXPECT_NE(host.table()->pfnStretchBlt, nullptr);
    EXPECT_NE(host.table()->pfnCopyBits, nullptr);
}

// The header lines as written, with the procedures sent once before the first image.
TEST_F(Images, ExactHeaders) {
    Open([](DocSettings& d) {
        d.fOutputProtocol = 0;
        d.iBitmapCompression = 1;   // RunLength for rows of 100 bytes or more
    });
    // 1 bpp, black and white palette, 800 pixels: 100-byte rows, RunLength.
    Bitmap mono(800, 2, BMF_1BPP);
    memset(mono.bits.data(), 0xFF, mono.bits.size());
    Xlate bw({kBlack, kWhite});
    ASSERT_TRUE(Draw(mono, &bw.xo, RECTL{10, 20, 810, 22}));
    // 8 bpp with a palette of 256, rows under 100 bytes: no compression, an indexed space.
    Bitmap eight(4, 1, BMF_8BPP);
    std::vector<ULONG> grey(256);
    for (ULONG i = 0; i < 256; ++i)
        grey[i] = i * 0x010101;
    Xlate pal(grey);
    eight.Row(0)[0] = 1;
    eight.Row(0)[1] = 2;
    ASSERT_TRUE(Draw(eight, &pal.xo, RECTL{0, 0, 40, 10}));  // a copy: cut to the 4 x 1 source
    // 24 bpp from a DIB: red and blue are exchanged byte by byte.
    Bitmap rgb(2, 1, BMF_24BPP);
    rgb.Pixel24(0, 0, 0x112233);
    rgb.Pixel24(1, 0, 0x445566);
    Xlate swap = Xlate::Swap();
    ASSERT_TRUE(Draw(rgb, &swap.xo, RECTL{5, 6, 7, 7}));
    // A raster operation that changes nothing, and a destination left as it is: nothing drawn.
    EXPECT_TRUE(Draw(rgb, &swap.xo, RECTL{5, 6, 7, 7}, 0x5A5A));
    std::string drawn = Finish();

    // The procedures are part of the document setup, not of the page.
    EXPECT_EQ(drawn.find("%%BeginResource: file VKM_WinNT_BW_Images"), std::string::npos);
    size_t procs = job.find("%%BeginResource: file VKM_WinNT_BW_Images");
    ASSERT_NE(procs, std::string::npos) << job;
    EXPECT_LT(procs, job.find("%%EndSetup"));
    const std::string head1 = "800 2 1 800 2 10 20 F [0 1] 2 beginimage colspA setcolorspace\ndoimg\n";
    size_t at = drawn.find(head1);
    ASSERT_NE(at, std::string::npos) << drawn;
    // RunLength of two rows of 100 x 0xFF: runs of 128 and 72 (runs go on across rows), the end.
    EXPECT_EQ(drawn.substr(at + head1.size(), 5), std::string("\x81\xFF\xB9\xFF\x80", 5));
    EXPECT_EQ(drawn.substr(at + head1.size() + 5, 10), "\nendimage\n");

    std::string indexed = "4 1 8 4 1 0 0 F [0 255] 0 beginimage \n[/Indexed colspABC 255 <\n";
    at = drawn.find(indexed);
    ASSERT_NE(at, std::string::npos) << drawn;
    size_t table = at + indexed.size();
    EXPECT_EQ(drawn.substr(table, 7 * 8), "000000 010101 020202 030303 040404 050505 060606 070707\n");
    size_t tableEnd = drawn.find(">\n] setcolorspace\ndoimg\n", table);
    ASSERT_NE(tableEnd, std::string::npos);
    EXPECT_EQ(tableEnd - table, 256u * 7);
    EXPECT_EQ(drawn.substr(tableEnd + 24, 4), std::string("\x01\x02\x00\x00", 4));

    const std::string head3 = "2 1 8 2 1 5 6 F [0 1 0 1 0 1] 0 beginimage colspABC setcolorspace\ndoimg\n";
    at = drawn.find(head3);
    ASSERT_NE(at, std::string::npos) << drawn;
    EXPECT_EQ(drawn.substr(at + head3.size(), 6 + 10), std::string("\x11\x22\x33\x44\x55\x66\nendimage\n", 16));
    EXPECT_EQ(drawn.find("beginimage", at + head3.size()), std::string::npos);  // 0x5A5A wrote nothing
}

// fDSC 2 with ASCII85 and no compression: the data's byte count in "%%BeginData".
TEST_F(Images, BeginDataCountsAscii85Bytes) {
    Open([](DocSettings& d) {
        d.fDSC = 2;
        d.fOutputProtocol = 1;
        d.iBitmapCompression = 0;
    });
    Bitmap b(10, 100, BMF_8BPP);
    ASSERT_TRUE(Draw(b, nullptr, RECTL{0, 0, 10, 100}));
    std::string drawn = Finish();
    EXPECT_NE(drawn.find("[0 1] 1 beginimage colspA setcolorspace\n%%BeginData: 1264 Ascii Bytes\ndoimg\n"),
              std::string::npos)
        << drawn;
    EXPECT_NE(drawn.find("~>\n%%EndData\n\nendimage\n"), std::string::npos) << drawn;
}

// Every source depth with every compression and transfer encoding, rendered and probed.
TEST_F(Images, DepthsAndCompressionsRender) {
    struct Case {
        const char* name;
        int compression;   // iBitmapCompression: 0 none, 1 RunLength, 2 DCT, 3 LZW
        int protocol;      // fOutputProtocol: 0 binary, 1 ASCII85, 2 TBCP
        bool tokens;       // binary integer tokens
    } cases[] = {
        {"none_binary", 0, 0, false}, {"rle_ascii85", 1, 1, false}, {"dct_ascii85", 2, 1, false},
        {"lzw_binary", 3, 0, false},  {"rle_tbcp", 1, 2, false},    {"dct_binary", 2, 0, false},
        {"lzw_tokens", 3, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open([&](DocSettings& d) {
            d.fOutputProtocol = c.protocol;
            d.iBitmapCompression = c.compression;
            d.iTokenisedPS = c.tokens;
        });
        EXPECT_EQ(Dev()->fBinaryTokens, BOOL(c.tokens));
        Reference();
        // 24 bpp DIB, 64 x 64: left half red, right half blue (bottom-up rows).
        Bitmap b24(64, 64, BMF_24BPP, true);
        for (LONG y = 0; y < 64; ++y)
            for (LONG x = 0; x < 64; ++x)
                b24.Pixel24(x, y, x < 32 ? 0xFF0000 : 0x0000FF);   // BGR: red, blue
        Xlate swap = Xlate::Swap();
        ASSERT_TRUE(StretchAll(b24, &swap.xo, RECTL{200, 100, 328, 228}));
        // 1 bpp checker of 16-pixel cells, black and white, 128 wide.
        Bitmap b1(128, 64, BMF_1BPP);
        for (LONG y = 0; y < 64; ++y)
            for (LONG x = 0; x < 128; ++x)
                if (((x / 16) + (y / 16)) % 2)
                    b1.Row(y)[x / 8] |= BYTE(0x80 >> (x % 8));
        Xlate bw({kBlack, kWhite});
        ASSERT_TRUE(StretchAll(b1, &bw.xo, RECTL{400, 100, 656, 228}));
        // 4 bpp with a green and blue palette, 8 bpp with a red and green one.
        Bitmap b4(64, 64, BMF_4BPP);
        for (LONG y = 0; y < 64; ++y)
            memset(b4.Row(y), 0x11, 16), memset(b4.Row(y) + 16, 0x22, 16);
        Xlate p4({kWhite, kGreen, kBlue});
        ASSERT_TRUE(StretchAll(b4, &p4.xo, RECTL{200, 300, 328, 428}));
        Bitmap b8(160, 64, BMF_8BPP);
        for (LONG y = 0; y < 64; ++y)
            memset(b8.Row(y), 3, 80), memset(b8.Row(y) + 80, 7, 80);
        std::vector<ULONG> pal8(8, kWhite);
        pal8[3] = kRed;
        pal8[7] = kGreen;
        Xlate p8(pal8);
        ASSERT_TRUE(StretchAll(b8, &p8.xo, RECTL{400, 300, 720, 428}));
        // 32 bpp already in the device's order, 16 bpp through a translation table.
        Bitmap b32(32, 32, BMF_32BPP);
        for (LONG y = 0; y < 32; ++y)
            for (LONG x = 0; x < 32; ++x) {
                ULONG v = x < 16 ? kBlue : kRed;
                memcpy(b32.Row(y) + 4 * x, &v, 4);
            }
        ASSERT_TRUE(StretchAll(b32, nullptr, RECTL{200, 500, 328, 628}));
        Bitmap b16(32, 32, BMF_16BPP);
        for (LONG y = 0; y < 32; ++y)
            for (LONG x = 0; x < 32; ++x) {
                USHORT v = x < 16 ? 1 : 2;
                memcpy(b16.Row(y) + 2 * x, &v, 2);
            }
        std::vector<ULONG> t16(3, kWhite);
        t16[1] = kGreen;
        t16[2] = kBlack;
        Xlate p16(t16);
        ASSERT_TRUE(StretchAll(b16, &p16.xo, RECTL{400, 500, 528, 628}));
        std::string drawn = Finish();
        if (c.compression == 2) {
            EXPECT_NE(drawn.find(c.protocol ? "5 beginimage" : "4 beginimage"), std::string::npos);
        }
        if (c.compression == 3 && !c.tokens && c.protocol == 0) {
            EXPECT_NE(drawn.find("8 beginimage"), std::string::npos);
        }
        Rgb page = Render(c.name, c.protocol == 2);
        const int tol = c.compression == 2 ? 70 : 8;
        struct P {
            const char* what;
            LONG x, y;
            ULONG colour;
        } probes[] = {
            {"24 left", 230, 164, kRed},   {"24 right", 300, 164, kBlue},   {"above 24", 260, 90, kWhite},
            {"1 cell 0", 414, 114, kBlack}, {"1 cell 1", 446, 114, kWhite}, {"1 cell 1,1", 446, 146, kBlack},
            {"4 left", 230, 364, kGreen},  {"4 right", 300, 364, kBlue},    {"8 left", 480, 364, kRed},
            {"8 right", 640, 364, kGreen}, {"32 left", 230, 564, kBlue},    {"32 right", 300, 564, kRed},
            {"16 left", 430, 564, kGreen}, {"16 right", 500, 564, kBlack},  {"right of 8", 740, 364, kWhite},
        };
        for (const P& p : probes)
            EXPECT_TRUE(Near(Probe(page, p.x, p.y), p.colour, tol))
                << p.what << " " << std::hex << Probe(page, p.x, p.y);
        host.Disable(pdev);
        pdev = nullptr;
    }
}

// Masks: a 1-bpp source under 0xB8B8 paints the brush's colour; a one-colour 24-bpp logo
// becomes an image mask; a two-colour one goes to the engine.
TEST_F(Images, MasksAndRasterOperations) {
    Open([](DocSettings& d) { d.fOutputProtocol = 0; });
    Reference();
    BRUSHOBJ* green = WinLayerBrushCreate(kGreen, 0, nullptr, 0, nullptr, nullptr, nullptr);
    Bitmap m(64, 64, BMF_1BPP);   // left half 0 bits, right half 1 bits
    for (LONG y = 0; y < 64; ++y)
        memset(m.Row(y) + 4, 0xFF, 4);
    Xlate bw({kBlack, kWhite});
    ASSERT_TRUE(Draw(m, &bw.xo, RECTL{200, 100, 264, 164}, 0xB8B8, green));
    Bitmap logo(64, 64, BMF_24BPP);
    for (LONG y = 0; y < 64; ++y)
        for (LONG x = 0; x < 64; ++x)
            logo.Pixel24(x, y, x < 32 ? 0xFF0000 : 0xFFFFFF);   // red, white
    Xlate swap = Xlate::Swap();
    ASSERT_TRUE(Draw(logo, &swap.xo, RECTL{300, 100, 364, 164}, 0xB8B8, green));
    // Brush fill, black, white and destination-unchanged rectangles.
    BRUSHOBJ* blue = WinLayerBrushCreate(kBlue, 0, nullptr, 0, nullptr, nullptr, nullptr);
    RECTL fill{400, 100, 440, 140};
    ASSERT_TRUE(BitBlt()(&so, nullptr, nullptr, nullptr, nullptr, &fill, nullptr, nullptr, blue, nullptr, 0xF0F0));
    // The same logo under 0x8888: the mask carries the logo's own colour.
    ASSERT_TRUE(Draw(logo, &swap.xo, RECTL{500, 100, 564, 164}, 0x8888));
    // Two colours under a mask-like operation: the engine's (which declines here).
    logo.Pixel24(40, 40, 0x00FF00);
    SetLastError(0);
    EXPECT_FALSE(Draw(logo, &swap.xo, RECTL{600, 100, 664, 164}, 0xB8B8, green));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    std::string drawn = Finish();
    WinLayerBrushDelete(green);
    WinLayerBrushDelete(blue);
    EXPECT_NE(drawn.find("64 64 1 64 64 200 100 F [0 1] 0 beginimage imsk\n"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("64 64 1 64 64 300 100 F [0 1] 0 beginimage\nimsk\n"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("255 256 div 0 256 div 0 256 div r\n64 64 1 64 64 500 100 F [0 1] 0 beginimage\nimsk\n"),
              std::string::npos)
        << drawn;
    EXPECT_NE(drawn.find("n\n39 39 400 100 B\n"), std::string::npos) << drawn;
    Rgb page = Render("masks");
    EXPECT_TRUE(Near(Probe(page, 216, 132), kGreen, 8)) << std::hex << Probe(page, 216, 132);
    EXPECT_TRUE(Near(Probe(page, 250, 132), kWhite, 8));
    EXPECT_TRUE(Near(Probe(page, 316, 132), kGreen, 8)) << std::hex << Probe(page, 316, 132);
    EXPECT_TRUE(Near(Probe(page, 516, 132), kRed, 8)) << std::hex << Probe(page, 516, 132);
    EXPECT_TRUE(Near(Probe(page, 550, 132), kWhite, 8));
    EXPECT_TRUE(Near(Probe(page, 350, 132), kWhite, 8));
    EXPECT_TRUE(Near(Probe(page, 420, 120), kBlue, 8));
}

// Sources the core cannot read are refused with the DDI's error and write nothing; sources
// cut by their bitmap's edges draw only what lies inside.
TEST_F(Images, BadSourcesAndCuts) {
    Open();
    Bitmap b16(8, 8, BMF_16BPP);
    SetLastError(0);
    EXPECT_FALSE(Draw(b16, nullptr, RECTL{0, 0, 8, 8}));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    Bitmap rle(8, 8, BMF_8BPP);
    rle.so.iBitmapFormat = BMF_8RLE;
    EXPECT_FALSE(Draw(rle, nullptr, RECTL{0, 0, 8, 8}));
    // A source without bits is no engine bitmap: the destination is made white by the engine,
    // which cannot draw on the device's surface.
    Bitmap none(8, 8, BMF_8BPP);
    none.so.pvScan0 = nullptr;
    EXPECT_FALSE(Draw(none, nullptr, RECTL{0, 0, 8, 8}));
    // A row stride shorter than the width: not readable.
    Bitmap shortRows(64, 2, BMF_24BPP);
    shortRows.so.lDelta = 100;
    EXPECT_FALSE(Draw(shortRows, nullptr, RECTL{0, 0, 64, 2}));
    // A palette shorter than the depth needs: the missing entries are black.
    Bitmap b4(2, 1, BMF_4BPP);
    b4.Row(0)[0] = 0x0F;
    Xlate shortPal({kRed});
    EXPECT_TRUE(Draw(b4, &shortPal.xo, RECTL{0, 0, 2, 1}));
    // A source point left of and above the bitmap, a rectangle past its end.
    Bitmap b8(4, 4, BMF_8BPP);
    POINTL before{-2, -1};
    RECTL d{10, 10, 16, 16};
    EXPECT_TRUE(Copy()(&so, &b8.so, nullptr, nullptr, &d, &before));
    POINTL outside{4, 0};
    EXPECT_TRUE(Copy()(&so, &b8.so, nullptr, nullptr, &d, &outside));
    // A huge stretch source rectangle is cut to the bitmap.
    RECTL huge{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    RECTL dst{0, 0, 100, 100};
    EXPECT_TRUE(Stretch()(&so, &b8.so, nullptr, nullptr, nullptr, nullptr, nullptr, &dst, &huge, nullptr, 0));
    std::string drawn = Finish();
    EXPECT_NE(drawn.find("FF0000 000000 000000"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("4 4 8 4 4 12 11 F [0 1] "), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find(" 4 4 8 6 6 10 10 "), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("4 4 8 0 0 "), std::string::npos) << drawn;
    std::string why;
    EXPECT_EQ(jobtest::GsPageCount(job, "bad.ps", &why), 1) << why;
}

// Engine bitmaps: made over the caller's rows or the engine's own, bottom-up unless asked; a
// source that is no engine bitmap makes the destination white through EngEraseSurface.
TEST_F(Images, EngineBitmapsAndErase) {
    struct Bad {
        const char* what;
        LONG cx, cy, width;
        ULONG format;
        DWORD error;
    } bad[] = {
        {"zero width", 0, 4, 8, BMF_8BPP, ERROR_INVALID_PARAMETER},
        {"negative height", 4, -4, 8, BMF_8BPP, ERROR_INVALID_PARAMETER},
        {"format", 4, 4, 8, BMF_8RLE, ERROR_INVALID_PARAMETER},
        {"rows too short", 100, 4, 8, BMF_24BPP, ERROR_INVALID_PARAMETER},
        {"huge", 0x10000, 0x10000, 0x40000, BMF_32BPP, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const Bad& b : bad) {
        SetLastError(0);
        EXPECT_EQ(EngCreateBitmap(SIZEL{b.cx, b.cy}, b.width, b.format, 0, nullptr), nullptr) << b.what;
        EXPECT_EQ(GetLastError(), b.error) << b.what;
    }
    std::vector<BYTE> rows(8 * 4, 0);
    HBITMAP hbm = EngCreateBitmap(SIZEL{8, 4}, 8, BMF_8BPP, 0, rows.data());
    ASSERT_NE(hbm, nullptr);
    SURFOBJ* target = EngLockSurface(reinterpret_cast<HSURF>(hbm));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->pvScan0, rows.data() + 24);   // bottom-up: the top row is the last
    EXPECT_EQ(target->lDelta, -8);
    Bitmap none(8, 8, BMF_8BPP);
    none.so.pvScan0 = nullptr;
    RECTL r{2, 1, 5, 3};
    POINTL at{0, 0};
    EXPECT_TRUE(Copy()(target, &none.so, nullptr, nullptr, &r, &at));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(rows[size_t(3 - y) * 8 + x], (x >= 2 && x < 5 && y >= 1 && y < 3) ? 0xFF : 0) << x << "," << y;
    EngUnlockSurface(target);
    EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(hbm)));
    EXPECT_EQ(EngLockSurface(reinterpret_cast<HSURF>(hbm)), nullptr);
}

// Pages saved and restored find the procedures in the document setup: once per job, also
// for a second document on the same device, which is a job of its own.
TEST_F(Images, ProceduresOncePerJob) {
    Open();
    Bitmap b(8, 8, BMF_8BPP);
    for (int document = 0; document < 2; ++document) {
        SCOPED_TRACE(document);
        if (document) {
            jobtest::ThePrinter().bytes.clear();
            ASSERT_TRUE(host.StartDoc(pdev, u"second"));
            ASSERT_TRUE(host.StartPage(pdev));
        }
        ASSERT_TRUE(Draw(b, nullptr, RECTL{0, 0, 8, 8}));
        ASSERT_TRUE(Draw(b, nullptr, RECTL{20, 0, 28, 8}));
        ASSERT_TRUE(host.SendPage(pdev));
        ASSERT_TRUE(host.StartPage(pdev));
        ASSERT_TRUE(Draw(b, nullptr, RECTL{0, 0, 8, 8}));
        Finish();
        EXPECT_EQ(testsupport::Count(job, "%%BeginResource: file VKM_WinNT_BW_Images"), 1u);
        EXPECT_LT(job.find("%%BeginResource: file VKM_WinNT_BW_Images"), job.find("%%EndSetup"));
        std::string why;
        EXPECT_EQ(jobtest::GsPageCount(job, "pages.ps", &why), 2) << why;
    }
}

}  // namespace
