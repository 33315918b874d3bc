// Type 1 font files: the PFB chain is checked whole before anything is written, the encoding
// classification, the download read by Ghostscript, and the PFM generator's files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <string>

#include "fixture.h"
#include "font_support.h"
#include "test_support.h"
#include "ghostscript.h"
#include "pssoftfont.h"

using namespace fonttest;

namespace {

const std::string kUrw = "/usr/share/fonts/X11/Type1/";

// Builds one PFB segment: the marker 0x80, the type, a 4-byte little-endian length and the data.
// Type 3 ends the chain and has neither length nor data. A length of 300 is written as 2C 01 00
// 00.
std::string Segment(int type, const std::string& data) {
    std::string s = {char(0x80), char(type)};
    if (type == 3)
        return s;
    ULONG n = ULONG(data.size());
    s += std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    return s + data;
}

BOOL Valid(const std::string& f) { return PSPfbChainValid(reinterpret_cast<const BYTE*>(f.data()), ULONG(f.size())); }

// A font counts as standard when /Encoding is followed by the name StandardEncoding, as having its
// own encoding when something else follows, and as missing one when the key is not found.
TEST(SoftFont, PfbChainAndClassification) {
    for (const char* name : {"NimbusRoman-Regular.pfb", "D050000L.pfb", "StandardSymbolsPS.pfb"}) {
        std::string f = ReadFile(kUrw + name);
        ASSERT_FALSE(f.empty()) << name;
        EXPECT_TRUE(Valid(f)) << name;
    }
    auto classify = [](const std::string& f) {
        return PSPfbClassify(reinterpret_cast<const BYTE*>(f.data()), ULONG(f.size()));
    };
    EXPECT_EQ(classify(ReadFile(kUrw + "NimbusRoman-Regular.pfb")), PFB_STANDARD);
    EXPECT_EQ(classify(ReadFile(kUrw + "D050000L.pfb")), PFB_OWN);
    EXPECT_EQ(classify(ReadFile(kUrw + "StandardSymbolsPS.pfb")), PFB_OWN);
    // The run of spaces shows that the name need not follow the key after exactly one blank.
    EXPECT_EQ(classify("/FontName /X def /Encoding   StandardEncoding def"), PFB_STANDARD);
    EXPECT_EQ(classify("/Encoding StandardEncod"), PFB_OWN);   // cut short at the end of the file
    // The key itself is cut short here, so the search must stop at the end of the data; the next
    // case lacks the slash and is no key either.
    EXPECT_EQ(classify("/Encodin"), PFB_MISSING);
    EXPECT_EQ(classify("Encoding StandardEncoding"), PFB_MISSING);

    const std::string text = Segment(1, "%!PS-AdobeFont-1.0: X\r"), bin = Segment(2, "\x01\x02");
    EXPECT_TRUE(Valid(text + bin + Segment(3, "")));
    // The headers are built with explicit sizes because they contain zero bytes. In the wrapping
    // case the data would start at 34, and 34 + 0xFFFFFFFD is 31 in 32 bits, back inside the
    // 36-byte file, so an end offset computed that way looks valid.
    struct {
        const char* fault;
        std::string file;
    } bad[] = {
        {"no end segment", text + bin},
        {"a bad marker halfway", text + std::string("\x7F\x02\x00\x00\x00\x00", 6) + Segment(3, "")},
        {"an unknown type", text + Segment(4, "ab") + Segment(3, "")},
        {"a length past the end", text + std::string("\x80\x02\xFF\xFF\x00\x00", 6) + "ab" + Segment(3, "")},
        {"a length that wraps", text + std::string("\x80\x02\xFD\xFF\xFF\xFF", 6) + Segment(3, "")},
        {"a header cut short", text + std::string("\x80\x02\x01", 3)},
        {"an empty file", ""},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(Valid(c.file)) << c.fault;
        pstest::Device dev;
        // Cleared first, so that the error read below must come from this call and not from an
        // earlier case.
        EngSetLastError(0);
        EXPECT_FALSE(PSWritePfb(dev.get(), reinterpret_cast<const BYTE*>(c.file.data()), ULONG(c.file.size())))
            << c.fault;
        EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_DATA)) << c.fault;
        // The text segment in front of most faults is valid, so empty output proves that the chain
        // is checked to its end before the first byte is written.
        EXPECT_EQ(dev.Output(), "") << c.fault;
    }
}

TEST(SoftFont, DownloadConvertsLineEndsAndHex) {
    // Covers the three line ends in one segment: a lone CR becomes CR LF, while CR LF and a lone
    // LF stay as they are. The last text segment is a single CR, which has to be converted without
    // a following byte to look at.
    std::string f = Segment(1, "a\rb\r\nc\n") + Segment(2, std::string(40, '\xAB')) + Segment(1, "\r") + Segment(3, "");
    pstest::Device dev;
    ASSERT_TRUE(PSWritePfb(dev.get(), reinterpret_cast<const BYTE*>(f.data()), ULONG(f.size())));
    auto hex = [](int n) {
        std::string h;
        for (int i = 0; i < n; ++i)
            h += "AB";
        return h;
    };
    // Binary data is broken after 32 bytes, or 64 hex digits, so 40 bytes make one full line and
    // one of 8 bytes, both closed by CR LF.
    EXPECT_EQ(dev.Output(), "a\r\nb\r\nc\n" + hex(32) + "\r\n" + hex(8) + "\r\n" + "\r\n");
}

TEST(SoftFont, DownloadedPfbPrintsInGhostscript) {
    std::string f = ReadFile(kUrw + "NimbusRoman-Regular.pfb");
    pstest::Device dev;
    ASSERT_TRUE(PSWritePfb(dev.get(), reinterpret_cast<const BYTE*>(f.data()), ULONG(f.size())));
    std::string font = dev.Output();
    // Measures each line up to its LF, so a CR before it counts towards the 255.
    for (size_t at = 0, next; (next = font.find('\n', at)) != std::string::npos; at = next + 1)
        ASSERT_LE(next - at, 255u);
    std::string job = "%!PS\n" + font + "\n/NimbusRoman-Regular findfont 30 scalefont setfont 20 40 moveto (Hello) show showpage\n";
    char dir[] = "/tmp/pfbtestXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    gstest::GsOptions opt;
    // This device writes the text it recognises instead of pixels, so finding "Hello" shows that
    // the font loaded and its characters kept their meaning.
    opt.device = "txtwrite";
    opt.outputFile = std::string(dir) + "/out.txt";
    gstest::GsResult r = gstest::RunProgram(dir, "job.ps", job, opt);
    EXPECT_TRUE(r.ok()) << r.describe();
    EXPECT_NE(ReadFile(opt.outputFile).find("Hello"), std::string::npos);
    // The checks above are EXPECTs, so a failed run still gets here. Both files must be gone
    // before rmdir can succeed.
    unlink(opt.outputFile.c_str());
    unlink((std::string(dir) + "/job.ps").c_str());
    rmdir(dir);
}

// The generator's PFM of Helvetica (from the URW clone's AFM).
TEST(SoftFont, PfmGeneratorWritesTheHeaderAndTables) {
    char dir[] = "/tmp/pfmtestXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string out = std::string(dir) + "/helv.pfm";
    std::string cmd = testsupport::tool_path("mkpfm") + " " + out +
                      " /usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm Helvetica Helvetica swiss 0";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::string pfm = ReadFile(out);
    unlink(out.c_str());
    rmdir(dir);
    // PFM numbers are little-endian and unaligned, so they are put together from bytes. The BYTE
    // cast keeps values above 127 from being sign-extended.
    auto u16 = [&](size_t at) { return ULONG(BYTE(pfm[at])) | (ULONG(BYTE(pfm[at + 1])) << 8); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    // The header takes 117 bytes and the extension after it 30. This check comes before the reads
    // at fixed offsets, which would otherwise run past a short file.
    ASSERT_GT(pfm.size(), 117u + 30u);
    EXPECT_EQ(u16(0), 0x100u);
    EXPECT_EQ(u32(2), pfm.size());
    EXPECT_EQ(u16(66), 0x81u);                     // dfType
    EXPECT_EQ(BYTE(pfm[95]), 32);                  // dfFirstChar
    EXPECT_EQ(BYTE(pfm[96]), 255);                 // dfLastChar
    EXPECT_EQ(BYTE(pfm[90]) & 0xF0, 0x20);         // FF_SWISS, variable pitch
    EXPECT_EQ(BYTE(pfm[90]) & 1, 1);
    EXPECT_EQ(u16(117), 30u);                      // dfSizeFields
    // The name fields hold offsets from the start of the file to zero-terminated strings.
    EXPECT_STREQ(pfm.c_str() + u32(101), "PostScript");
    EXPECT_STREQ(pfm.c_str() + u32(105), "Helvetica");
    EXPECT_STREQ(pfm.c_str() + u32(117 + 22), "Helvetica");   // dfDriverInfo
    // Three offsets from the extension: the extended text metrics, the width table and the kerning
    // pairs.
    ULONG etm = u32(117 + 2), extents = u32(117 + 6), kerns = u32(117 + 14);
    EXPECT_EQ(u16(etm), 52u);
    EXPECT_EQ(u16(etm + 14), 729u);                // etmCapHeight
    // The width table starts at dfFirstChar with two bytes per character, so 'A' (65) is entry 33
    // at byte 66.
    EXPECT_EQ(u16(extents + 2 * ('A' - 32)), 667u);
    EXPECT_EQ(u16(extents + 2 * (0xE9 - 32)), 556u);   // eacute through the Latin names
    // An offset of 0 means no kerning table, and the reads below would then take the file header
    // for one.
    ASSERT_NE(kerns, 0u);
    EXPECT_EQ(u16(kerns), u16(etm + 48));          // pair count = etmKernPairs
    // A count word comes first, then 4 bytes per pair: 100 pairs would need 402 bytes.
    EXPECT_LE(kerns + 2 + 4 * u16(kerns), pfm.size());
}

}  // namespace
