// The device font table through pagewriter.DLL's slots 7-9 and 11: fontpack's resident fonts
// in the table, their metrics, glyph sets and widths.
#include <cstring>
#include <string>
#include <gtest/gtest.h>

#include "job_fixture.h"
#include "test_support.h"
#include "psdevfont.h"

namespace {

class DeviceFontTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        pack = LoadLibraryW(testsupport::W(testsupport::module_path("fontpack.DLL")).c_str());
        ASSERT_NE(pack, nullptr);
        host.mcb()->hFontPack = pack;
        std::vector<BYTE> dm = host.DefaultDevmode();
        pdev = host.Enable(reinterpret_cast<DEVMODEW*>(dm.data()), nullptr, &info);
        ASSERT_NE(pdev, nullptr);
    }
    void TearDown() override {
        if (pdev)
            host.Disable(pdev);
        host.mcb()->hFontPack = nullptr;
        if (pack)
            FreeLibrary(pack);
    }
    // fontpack's record n (1-based, the vertical variants counted) as the table holds it.
    const DeviceFont* Record(ULONG n) {
        ULONG seen = 0;
        for (int id = 1;; ++id) {
            HRSRC r = FindResourceW(pack, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(258));
            if (!r)
                return nullptr;
            auto* f = static_cast<const DeviceFont*>(LockResource(LoadResource(pack, r)));
            if (++seen == n)
                return f;
            if (f->flFlags & DEVFONT_HAS_VERTICAL && ++seen == n)
                return reinterpret_cast<const DeviceFont*>(reinterpret_cast<const BYTE*>(f) + f->cjSize);
        }
    }

    jobtest::Host host;
    HMODULE pack = nullptr;
    DHPDEV pdev = nullptr;
    DEVINFO info{};
};

// Every resident record is a font of the table, in resource order, its vertical variants after
// it; numbers outside the table are refused.
TEST_F(DeviceFontTable, QueryFontGivesEveryResidentRecord) {
    ASSERT_EQ(info.cFonts, 39u);   // 35 Latin fonts, two Japanese faces with their vertical variants
    EXPECT_STREQ(reinterpret_cast<const char*>(info.lfDefaultFont.lfFaceName), "C");  // "Courier", wide
    for (ULONG n = 1; n <= info.cFonts; ++n) {
        ULONG_PTR id = 7;
        IFIMETRICS* ifi = host.table()->pfnQueryFont(pdev, 0, n, &id);
        ASSERT_NE(ifi, nullptr) << n;
        EXPECT_EQ(id, 0u);
        const DeviceFont* rec = Record(n);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(memcmp(ifi, PSDeviceFontIfi(rec), sizeof(IFIMETRICS)), 0) << n;
    }
    for (ULONG bad : {0u, 40u, 0xFFFFFFFFu}) {
        SetLastError(0);
        EXPECT_EQ(host.table()->pfnQueryFont(pdev, 0, bad, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), ULONG(ERROR_INVALID_PARAMETER));
    }
}

// Kerning pairs and glyph sets: the Latin fonts share the default set of the system code page,
// the Japanese ones get fontpack's code page 932 table.
TEST_F(DeviceFontTable, QueryFontTreeGivesKerningPairsAndGlyphSets) {
    auto* latin = static_cast<FD_GLYPHSET*>(host.table()->pfnQueryFontTree(pdev, 0, 1, QFT_GLYPHSET, nullptr));
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(host.table()->pfnQueryFontTree(pdev, 0, 2, QFT_GLYPHSET, nullptr), latin);
    ULONG ryumin = 36;
    ASSERT_STREQ(PSDeviceFontName(Record(ryumin)), "Ryumin-Light-90ms-RKSJ-H");
    auto* dbcs = static_cast<FD_GLYPHSET*>(host.table()->pfnQueryFontTree(pdev, 0, ryumin, QFT_GLYPHSET, nullptr));
    ASSERT_NE(dbcs, nullptr);
    EXPECT_NE(dbcs, latin);
    EXPECT_GT(dbcs->cGlyphsSupported, 7000u);
    // U+65E5 is 0x93FA in code page 932.
    HGLYPH found = 0;
    for (ULONG r = 0; r < dbcs->cRuns; ++r)
        if (dbcs->awcrun[r].wcLow <= 0x65E5 && 0x65E5 < dbcs->awcrun[r].wcLow + dbcs->awcrun[r].cGlyphs)
            found = dbcs->awcrun[r].phg[0x65E5 - dbcs->awcrun[r].wcLow];
    EXPECT_EQ(found, 0x93FAu);
    // 'é' of the default set is its code page 1252 byte.
    found = 0;
    for (ULONG r = 0; r < latin->cRuns; ++r)
        if (latin->awcrun[r].wcLow <= 0xE9 && 0xE9 < latin->awcrun[r].wcLow + latin->awcrun[r].cGlyphs)
            found = latin->awcrun[r].phg[0xE9 - latin->awcrun[r].wcLow];
    EXPECT_EQ(found, 0xE9u);
    ULONG helvetica = 0;
    for (ULONG n = 1; n <= 35; ++n)
        if (!strcmp(PSDeviceFontName(Record(n)), "Helvetica"))
            helvetica = n;
    ASSERT_NE(helvetica, 0u);
    const DeviceFont* rec = Record(helvetica);
    auto* kp = static_cast<FD_KERNINGPAIR*>(host.table()->pfnQueryFontTree(pdev, 0, helvetica, QFT_KERNPAIRS, nullptr));
    ASSERT_NE(kp, nullptr);
    ULONG pairs = 0;
    while (kp[pairs].wcFirst || kp[pairs].wcSecond || kp[pairs].fwdKern)
        ++pairs;
    EXPECT_EQ(pairs, rec->cKernPairs);
    SetLastError(0);
    EXPECT_EQ(host.table()->pfnQueryFontTree(pdev, 0, helvetica, 1, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ULONG(ERROR_INVALID_PARAMETER));
}

// The font data of a device FONTOBJ: mode 3 answers its size without a buffer and refuses a
// small one; another font type is refused.
TEST_F(DeviceFontTable, QueryFontDataSizes) {
    FONTOBJ fo{};
    fo.flFontType = FO_TYPE_DEVICE;
    fo.iFace = 1;
    EXPECT_EQ(host.table()->pfnQueryFontData(pdev, &fo, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), 124);
    BYTE small[123];
    memset(small, 0xAB, sizeof small);
    EXPECT_EQ(host.table()->pfnQueryFontData(pdev, &fo, QFD_MAXEXTENTS, 0, nullptr, small, sizeof small), 124);
    EXPECT_EQ(small[0], 0xAB);
    EXPECT_EQ(host.table()->pfnQueryFontData(pdev, &fo, 2, 0, nullptr, nullptr, 0), -1);
    fo.flFontType = FO_TYPE_TRUETYPE;
    SetLastError(0);
    EXPECT_EQ(host.table()->pfnQueryFontData(pdev, &fo, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), ULONG(ERROR_INVALID_PARAMETER));
    fo.flFontType = FO_TYPE_DEVICE;
    fo.iFace = 40;
    EXPECT_EQ(host.table()->pfnQueryFontData(pdev, &fo, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), -1);
    USHORT w = 0;
    HGLYPH hg = 'A';
    EXPECT_FALSE(host.table()->pfnQueryAdvanceWidths(pdev, &fo, 0, &hg, &w, 1));
    fo.iFace = 1;
    EXPECT_FALSE(host.table()->pfnQueryAdvanceWidths(pdev, &fo, 2, &hg, &w, 1));
}

}  // namespace
