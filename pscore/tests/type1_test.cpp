// Type 1 fonts from glyph outlines: charstring numbers and commands, the header, the eexec
// and charstring encryption read back by the test's own decryptor, and programs built from a
// face's outlines rendered by Ghostscript against FreeType.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "font_support.h"
#include "psfontfmt.h"
#include "win/gdi_testing.h"

using namespace fonttest;
using pstest::Bytes;

namespace {

// A device whose charstring under construction can be read back. CharString() returns the bytes
// between pCharStart and pCharPos, still unencrypted, so a test must take them before
// PSCharStringFree. The flag picks ASCII85 instead of the default hex for binary data.
struct Writer : pstest::Device {
    explicit Writer(bool a85 = false) { pdev.dev.fASCII85Binary = a85; }
    std::string CharString() const {
        return std::string(reinterpret_cast<const char*>(pdev.type1.pCharStart),
                           pdev.type1.pCharPos - pdev.type1.pCharStart);
    }
};

// The cases sit on both sides of each change of length. One byte is v + 139, so 107 gives 246. Two
// bytes start at 108: 1131 - 108 = 1023 = 3 * 256 + 255, giving 247 + 3 and 255. Beyond that comes
// 255 and a big-endian 32-bit value: 1132 = 4 * 256 + 108.
TEST(Type1, CharStringNumbers) {
    struct {
        LONG value;
        std::string bytes;
    } cases[] = {{0, Bytes({139})},
                 {107, Bytes({246})},
                 {-107, Bytes({32})},
                 {108, Bytes({247, 0})},
                 {1131, Bytes({250, 255})},
                 {-108, Bytes({251, 0})},
                 {-1131, Bytes({254, 255})},
                 {1132, Bytes({255, 0, 0, 4, 108})},
                 {-1132, Bytes({255, 0xFF, 0xFF, 0xFB, 0x94})}};
    for (const auto& c : cases) {
        Writer w;
        ASSERT_TRUE(PSCharStringNumber(w.get(), c.value, FALSE));
        EXPECT_EQ(w.CharString(), c.bytes) << c.value;
        PSCharStringFree(w.get());
    }
    // Design units x 16 scaled back with rounding: (v + 7) >> 4.
    Writer w;
    ASSERT_TRUE(PSCharStringOp(w.get(), TRUE, CS_START, 0));
    // 1593 + 7 = 1600 gives 100, byte 239. -80 + 7 = -73 shifts down to -5, byte 134, because the
    // shift rounds towards minus infinity. The next call passes FALSE, so its operands 1 to 4 go
    // out unscaled as 140 to 143.
    ASSERT_TRUE(PSCharStringOp(w.get(), TRUE, CS_HSBW, 2, 16 * 100 - 7, -16 * 5));
    ASSERT_TRUE(PSCharStringOp(w.get(), FALSE, CS_SBW, 4, 1, 2, 3, 4));
    EXPECT_EQ(w.CharString(), Bytes({71, 36, 181, 202, 239, 134, 13, 140, 141, 142, 143, 12, 7}));
    PSCharStringFree(w.get());
}

TEST(Type1, CharStringBufferGrows) {
    Writer w;
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(PSCharStringOp(w.get(), FALSE, CS_RLINETO, 2, 5000, -5000));
    // 5000 and -5000 lie outside the two-byte range, so each takes five bytes and the command one:
    // 11 bytes a call, 11000 in all.
    EXPECT_EQ(w.CharString().size(), 11000u);
    EXPECT_GE(w->type1.pCharEnd - w->type1.pCharStart, 11000);
    PSCharStringFree(w.get());
}

// The test's decryptor: Type 1 decryption with a key, the leading bytes dropped.
std::string Decrypt(const std::string& cipher, USHORT key, size_t skip = 4) {
    // The key stream is fed by the cipher byte, not the plain one, so the bytes have to be taken
    // in order from the first. Masking to 16 bits keeps r >> 8 within one byte.
    std::string plain;
    ULONG r = key;
    for (unsigned char c : cipher) {
        plain += char(c ^ (r >> 8));
        r = ((c + r) * 52845u + 22719u) & 0xFFFF;
    }
    // Input shorter than the dropped prefix gives an empty string. A skip of 0 keeps the leading
    // bytes so that a caller can check them.
    return plain.size() >= skip ? plain.substr(skip) : std::string();
}

// Decodes hex from at until the first character that is neither a hex digit nor a line end, and
// reports that position in end. A high digit is kept across line breaks, so "4\n1" gives 0x41, and
// an unpaired last digit is dropped. The zeros that follow the encrypted part are hex digits too
// and decode to extra trailing bytes, so callers search for text instead of relying on the length.
std::string Unhex(const std::string& s, size_t at, size_t* end) {
    std::string out;
    int hi = -1;
    for (; at < s.size(); ++at) {
        char c = s[at];
        if (c == '\n' || c == '\r')
            continue;
        if (!isxdigit(static_cast<unsigned char>(c)))
            break;
        int v = isdigit(static_cast<unsigned char>(c)) ? c - '0' : (toupper(c) - 'A' + 10);
        if (hi < 0) {
            hi = v;
        } else {
            out += char(hi * 16 + v);
            hi = -1;
        }
    }
    *end = at;
    return out;
}

// One glyph of the decrypted private part.
struct CharString {
    // Includes the leading slash, as in "/G1".
    std::string name;
    std::string bytes;       // encrypted, as sent
    std::vector<int> ops;    // commands in order (two-byte ones as 1200 + b)
    // Cleared when the lead bytes, the closing ND, an operand count or the final endchar is not as
    // expected.
    bool valid = true;
};

// Walks entries of the form "/name length RD bytes ND". From each " RD " it searches backwards for
// the length and the name, then takes exactly length bytes, since the encrypted data may contain
// spaces, slashes or even another " RD ".
std::vector<CharString> ReadCharStrings(const std::string& priv) {
    std::vector<CharString> out;
    for (size_t at = 0; (at = priv.find(" RD ", at)) != std::string::npos;) {
        size_t nameEnd = priv.rfind(' ', at - 1);
        size_t nameStart = priv.rfind('/', nameEnd);
        CharString cs;
        cs.name = priv.substr(nameStart, nameEnd - nameStart);
        size_t length = std::stoul(priv.substr(nameEnd + 1, at - nameEnd - 1));
        cs.bytes = priv.substr(at + 4, length);
        // Nothing is skipped here because the next line compares the four lead bytes that CS_START
        // writes; the command loop then starts at index 4.
        std::string plain = Decrypt(cs.bytes, CHARSTRING_KEY, 0);
        cs.valid = plain.compare(0, 4, Bytes({71, 36, 181, 202})) == 0 && priv.compare(at + 4 + length, 4, " ND\n") == 0;
        int operands = 0;
        for (size_t i = 4; i < plain.size();) {
            unsigned char b = plain[i];
            if (b >= 32) {
                // Operands are counted, not decoded. The first byte gives the size: 32 to 246 is
                // one byte, 247 to 254 two, and 255 five.
                i += b <= 246 ? 1 : b <= 254 ? 2 : 5;
                ++operands;
                continue;
            }
            int op = b == 12 ? 1200 + (unsigned char)plain[i + 1] : b;
            i += b == 12 ? 2 : 1;
            // Pairs of command code and operand count. A command missing from this table, or one
            // with a different number of operands before it, makes the glyph invalid.
            static const std::pair<int, int> kArity[] = {{13, 2}, {1207, 4}, {21, 2}, {22, 1}, {4, 1},
                                                         {5, 2},  {6, 1},    {7, 1},  {8, 6},  {30, 4},
                                                         {31, 4}, {9, 0},    {14, 0}};
            bool known = false;
            for (auto [code, arity] : kArity)
                if (code == op)
                    known = arity == operands;
            cs.valid = cs.valid && known;
            operands = 0;
            cs.ops.push_back(op);
        }
        // Code 14, endchar, has to come last, with no operands left over after it.
        cs.valid = cs.valid && !cs.ops.empty() && cs.ops.back() == 14 && operands == 0;
        out.push_back(cs);
        // Jumps past the encrypted bytes so that the next search cannot match inside them.
        at += 4 + length;
    }
    return out;
}

// A face with fixed metrics for the tests. The italic angle is in tenths of a degree: -120 appears
// in the header as -12. Fields not set here stay zero, and withNotdef makes the header call write
// a .notdef glyph too.
PSType1Face FaceOf(const char* name, ULONG upem, ULONG glyphs) {
    PSType1Face f{};
    f.name = name;
    f.fullName = name;
    f.familyName = name;
    f.panoseWeight = 6;
    f.italicAngle = -120;
    f.underlinePosition = -100;
    f.underlineSize = 50;
    f.unitsPerEm = upem;
    f.threshold = 625;
    f.glyphCount = glyphs;
    f.withNotdef = TRUE;
    return f;
}

TEST(Type1, HeaderMatrixWeightsAndEncoding) {
    {
        Writer w;
        // 300 glyphs are more than a one-byte encoding can reach; the CharStrings dictionary is
        // expected to be sized at 256.
        PSType1Face f = FaceOf("T1", 2048, 300);
        ASSERT_TRUE(PSWriteType1Program(w.get(), &f));
        std::string out = w.Output();
        EXPECT_EQ(out.find("%!FontType1-1.0: T1\n%"), 0u);
        EXPECT_NE(out.find("11 dict begin\n/FontInfo 8 dict dup begin\n/FullName (T1) def\n/FamilyName (T1) def\n"
                           "/Weight (Medium) def\n/ItalicAngle -12 def\n/isFixedPitch F def\n"
                           "/UnderlinePosition -100 def\n/UnderlineThickness 50 def\nend def\n/FontName /T1 def\n"
                           "/PaintType 0 def\n/FontType 1 def\n/FontMatrix [1 2048 div 0 0 1 2048 div 0 0] def\n"
                           "/FontBBox [0 0 0 0]def\n/Encoding 256 array 254 EA\n"
                           "255 1 255 {1 index exch /.notdef put} for def\ncurrentdict end\ncurrentfile eexec\n"),
                  std::string::npos)
            << out;
        size_t end;
        std::string priv = Decrypt(Unhex(out, out.find("eexec\n") + 6, &end), EEXEC_KEY);
        // Position 0 also proves the eexec key and the four dropped bytes: a wrong count would
        // shift this text.
        EXPECT_EQ(priv.find("dup/Private 8 dict dup begin/RD{string currentfile exch readstring pop}def"
                            "/ND{def}def/NP{put}def/BlueValues[]def/MinFeature{16 16}def/password 5839 def "
                            "2 index /CharStrings 256 dict dup begin/.notdef "),
                  0u);
        auto glyphs = ReadCharStrings(priv);
        ASSERT_EQ(glyphs.size(), 1u);
        EXPECT_EQ(glyphs[0].name, "/.notdef");
        EXPECT_TRUE(glyphs[0].valid);
        EXPECT_EQ(glyphs[0].ops, (std::vector<int>{13, 14}));
        PSEndType1Program(w.get(), TRUE);
        out = w.Output();
        // Measures each line without its newline against the 255-character limit of the PostScript
        // document conventions.
        for (size_t at = 0, next; (next = out.find('\n', at)) != std::string::npos; at = next + 1)
            ASSERT_LE(next - at, 255u);
    }
    {
        // 256 units per em keep the x 16 units: 1 over 4096.  A DBCS face gets the language group;
        // Latin names replace the "G" codes.
        Writer w;
        PSType1Face f = FaceOf("T2", 256, 10);
        f.charset = 0x80;
        f.latinNames = TRUE;
        f.panoseWeight = 11;
        ASSERT_TRUE(PSWriteType1Program(w.get(), &f));
        std::string out = w.Output();
        EXPECT_NE(out.find("/Weight (BoldCondensed) def\n"), std::string::npos);
        EXPECT_NE(out.find("/FontMatrix [1 4096 div 0 0 1 4096 div 0 0] def\n"), std::string::npos);
        EXPECT_NE(out.find("/Encoding 256 array def 0 1 255 { Encoding exch dup LATENC exch 1 add get dup 0 eq "
                           "{ pop /.notdef } if put }for\ncurrentdict end\n"),
                  std::string::npos);
        size_t end;
        EXPECT_NE(Decrypt(Unhex(out, out.find("eexec\n") + 6, &end), EEXEC_KEY).find("/LanguageGroup 1 def "),
                  std::string::npos);
        // This program is never ended, so the charstring buffer is released directly.
        PSCharStringFree(w.get());
    }
    {
        // 0 units per em would write "1 0 div": nothing is written.
        Writer w;
        PSType1Face f = FaceOf("T3", 0, 10);
        EXPECT_FALSE(PSWriteType1Program(w.get(), &f));
        EXPECT_EQ(w.Output(), "");
    }
    EXPECT_STREQ(PSLatinGlyphName(0), "/.notdef");
    EXPECT_STREQ(PSLatinGlyphName('A'), "/A");
    EXPECT_STREQ(PSLatinGlyphName(0xE9), "/eacute");
    // 0x92 is a quotation mark in Windows code page 1252 but a control code in Latin-1, so this
    // tells the two apart.
    EXPECT_STREQ(PSLatinGlyphName(0x92), "/quoteright");
}

// One glyph record serves all three outlines, with just the code changing, so they share the
// advance and the side bearing. Coordinates are in sixteenths of a pixel: 5 * 16 is 5 pixels, or
// 100 design units at this scale.
TEST(Type1, GlyphCommandsAndRefusals) {
    Writer w;
    PSType1Face f = FaceOf("T4", 2048, 10);
    ASSERT_TRUE(PSWriteType1Program(w.get(), &f));
    PSType1Glyph g{};
    g.toDevice = XFORML{0.05f, 0, 0, 0.05f, 0, 0};   // 2048 units: 102.4 pixels per em
    g.bigUnits = TRUE;
    g.advance = POINTL{50 * 16, 0};
    g.fxA = 5 * 16;
    // A space: hsbw and endchar only.
    g.code = 1;
    ASSERT_TRUE(PSWriteType1Outline(w.get(), nullptr, &g));
    // A box, a curve and a closed figure (y down in device space).
    PATHOBJ* path = WinLayerPathCreate();
    // hsbw leaves the current point at the side bearing, x = 5 pixels, which is also the x of this
    // start. Only a vertical move remains: 10 pixels up, or 200 units.
    POINTFIX move{5 * 16, -10 * 16};
    POINTFIX lines[3] = {{45 * 16, -10 * 16}, {45 * 16, -60 * 16}, {5 * 16, -70 * 16}};
    POINTFIX curve[3] = {{5 * 16, -40 * 16}, {10 * 16, -30 * 16}, {20 * 16, -30 * 16}};
    WinLayerPathAdd(path, 0, &move, 1);
    WinLayerPathAdd(path, 1, lines, 3);
    WinLayerPathAdd(path, 2, curve, 3);
    WinLayerPathAdd(path, 3, nullptr, 0);
    g.code = 2;
    ASSERT_TRUE(PSWriteType1Outline(w.get(), path, &g));
    EngDeletePath(path);
    // A Bézier record of four points is refused; nothing of the glyph is written.
    PATHOBJ* bad = WinLayerPathCreate();
    WinLayerPathAdd(bad, 0, &move, 1);
    WinLayerPathAdd(bad, 4, curve, (PD_BEZIERS << 16) | 2);
    g.code = 3;
    // Output() hands back what was written since the previous call. Taking it now lets the empty
    // result below speak for the refused glyph alone, and the text is joined with the ending
    // later.
    std::string before = w.Output();
    EXPECT_FALSE(PSWriteType1Outline(w.get(), bad, &g));
    EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(w.Output(), "");
    // The refusal also releases the charstring buffer, and the program can still be ended normally
    // afterwards.
    EXPECT_EQ(w->type1.pCharStart, nullptr);
    EngDeletePath(bad);
    PSEndType1Program(w.get(), TRUE);
    std::string out = before + w.Output();
    size_t end;
    std::string priv = Decrypt(Unhex(out, out.find("eexec\n") + 6, &end), EEXEC_KEY);
    auto glyphs = ReadCharStrings(priv);
    // .notdef from the header, then codes 1 and 2; the refused code 3 leaves no entry.
    ASSERT_EQ(glyphs.size(), 3u);
    for (const auto& cs : glyphs)
        EXPECT_TRUE(cs.valid) << cs.name;
    EXPECT_EQ(glyphs[1].name, "/G1");
    EXPECT_EQ(glyphs[1].ops, (std::vector<int>{13, 14}));
    EXPECT_EQ(glyphs[2].name, "/G2");
    // vmoveto (the figure starts above the side bearing), hlineto, vlineto, rlineto, vhcurveto
    // (dx1 = dy3 = 0), closepath.
    EXPECT_EQ(glyphs[2].ops, (std::vector<int>{13, 4, 6, 7, 5, 30, 9, 14}));
    // hsbw in whole design units: 5 px and 50 px at 0.05 px per unit are 100 and 1000 units.
    std::string plain = Decrypt(glyphs[2].bytes, CHARSTRING_KEY);
    // 239 - 139 = 100, and (250 - 247) * 256 + 124 + 108 = 1000. Decrypt has already dropped the
    // four lead bytes.
    EXPECT_EQ(plain.substr(0, 3), Bytes({239, 250, 124}));
    EXPECT_NE(priv.find("put put dup /FontName get exch definefont pop\nmark currentfile closefile\n"),
              std::string::npos);
    EXPECT_NE(out.find("\n" + std::string(64, '0') + "\ncleartomark\n"), std::string::npos);
}

// A Type 1 program of a face's outlines at ppem, shown at ppem; each glyph against FreeType.
void ExpectType1RendersLikeFreeType(const char* fontFile, int ppem, bool a85, const std::vector<ULONG>& unicodes,
                                    double percent) {
    Face ft(fontFile);
    ASSERT_TRUE(ft.ok());
    Writer w(a85);
    PSType1Face f = FaceOf("O1", ft.UnitsPerEm(), ULONG(unicodes.size() + 1));
    ASSERT_TRUE(PSWriteType1Program(w.get(), &f));
    float scale = float(ppem) / float(ft.UnitsPerEm());
    for (size_t i = 0; i < unicodes.size(); ++i) {
        PSType1Glyph g{};
        g.toDevice = XFORML{scale, 0, 0, scale, 0, 0};
        g.bigUnits = PSType1BigUnits(ft.UnitsPerEm(), 625);
        g.code = ULONG(i + 1);
        // Also fills in the advance and side bearing, which PSWriteType1Outline needs for hsbw, so
        // it must run first.
        PATHOBJ* path = ft.Path(ft.GlyphOf(unicodes[i]), ppem, &g.advance, &g.fxA);
        ASSERT_NE(path, nullptr);
        ASSERT_TRUE(PSWriteType1Outline(w.get(), path, &g));
        EngDeletePath(path);
    }
    ASSERT_TRUE(PSEndType1Program(w.get(), TRUE));
    // The procsets go first because the font program uses names, such as EA, that are not
    // PostScript operators.
    std::string job = "%!PS\n" + Procsets() + w.Output();
    const int cols = 8;
    int cell = ppem + ppem / 5;
    int rows = int(unicodes.size() + cols - 1) / cols;
    int height = rows * cell + 20;
    job += "/O1 findfont " + std::to_string(ppem) + " scalefont setfont\n";
    for (size_t i = 0; i < unicodes.size(); ++i) {
        char line[64];
        // PostScript counts y from the bottom and Compare from the top. At 50 pixels per em with
        // 16 glyphs, the cell is 60 and the height 140, so the first baseline is 140 - 60 + 5 = 85
        // here and 60 - 5 = 55 below; the two add up to the height. Changing one formula means
        // changing the other.
        snprintf(line, sizeof(line), "%d %d moveto <%02X> show\n", int(i % cols) * cell + 20,
                 height - (int(i / cols) + 1) * cell + ppem / 10, unsigned(i + 1));
        job += line;
    }
    job += "showpage\n";
    Page page;
    std::string message;
    ASSERT_TRUE(RenderPage(job, cols * cell + 40, height, &page, &message)) << message;
    for (size_t i = 0; i < unicodes.size(); ++i) {
        long ink = 0;
        long differ = ft.Compare(ft.GlyphOf(unicodes[i]), ppem, page, int(i % cols) * cell + 20,
                                 (int(i / cols) + 1) * cell - ppem / 10, 1, &ink);
        // Multiplied out instead of divided, so a glyph without ink passes only if no pixel
        // differs. At 0.2 percent, 1000 pixels of ink allow 2 to differ.
        EXPECT_LE(differ * 100.0, ink * percent)
            << "U+" << std::hex << unicodes[i] << std::dec << " at " << ppem << ": " << differ << " of " << ink;
    }
}

// Unicode values, not font codes: GlyphOf maps each to a glyph. Sixteen entries fill two rows of
// the grid.
const std::vector<ULONG> kLatin = {'A', 'g', 'Q', '&', 'e', 'S', 'o', '8', '@', 0xE9, 0xC5, 0xDF, 0x2019, 'W', '%', '?'};

// Covers both hex and ASCII85 output. Edge pixels are a larger share of a glyph's ink at 25 pixels
// per em, and the tolerance there is wider.
TEST(Type1, GhostscriptRendersOutlinesAsFreeType) {
    ExpectType1RendersLikeFreeType(kLiberation, 50, false, kLatin, 0.2);
    ExpectType1RendersLikeFreeType(kDejaVu, 100, true, kLatin, 0.2);
    ExpectType1RendersLikeFreeType(kLiberation, 25, true, kLatin, 2.8);
}

}  // namespace
