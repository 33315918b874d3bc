// TrueType tables for Type 42 fonts: real faces parsed, fixtures with one fault each refused,
// and Type 42 programs rendered by Ghostscript against FreeType.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "font_support.h"
#include "ghostscript.h"
#include <unistd.h>
#include "pssfnt.h"
#include "psfontfmt.h"
#include "test_support.h"

using namespace fonttest;

namespace {

// Widens byte by byte, one UTF-16 unit per char, so only ASCII face names come through unchanged.
std::u16string U(const char* s) { return std::u16string(s, s + strlen(s)); }

// Holds one parse result and frees it at the end of its scope. A copy would hand the same info to
// PSFreeSfnt twice, so keep it as a local or a temporary.
struct Parsed {
    SfntInfo info;
    bool ok;
    // The budget is in KB, and the tests below rely on 0 meaning no budget.
    Parsed(const std::string& file, const char* face, ULONG budgetKB = 2048) {
        // Runs before each parse, also while an earlier result is still in use (b and r below live
        // side by side), so a repeated call must leave existing results alone.
        PSHeapInit();
        std::u16string name = U(face);
        ok = PSParseSfnt(reinterpret_cast<const BYTE*>(file.data()), ULONG(file.size()), name.c_str(), budgetKB,
                         &info);
    }
    // Runs after a refused parse too, so PSParseSfnt has to leave info in a state that PSFreeSfnt
    // accepts even when it fails.
    ~Parsed() { PSFreeSfnt(&info); }
};

using testsupport::Count;

// A face of `count` glyphs of the given sizes (long "loca"), with metrics.
Tables Synthetic(const std::vector<ULONG>& sizes) {
    // The set has no "cmap", "name" or hinting tables: the pieces and the budget can be tested
    // without them, and the face name passed with such a file is arbitrary. Sizes must hold at
    // least one glyph, because the "hmtx" length subtracts one from the count.
    Tables t;
    std::string head(54, '\0');
    Put32(head, 0, 0x00010000);
    Put16(head, 18, 1000);
    // indexToLocFormat 1 selects the 4-byte "loca" entries written below.
    Put16(head, 50, 1);
    t["head"] = head;
    std::string maxp(6, '\0');
    // Version 0.5 of "maxp" ends after numGlyphs, so six bytes are the whole table.
    Put32(maxp, 0, 0x00005000);
    Put16(maxp, 4, ULONG(sizes.size()));
    t["maxp"] = maxp;
    std::string loca(4 * (sizes.size() + 1), '\0'), glyf;
    for (size_t i = 0; i < sizes.size(); ++i) {
        Put32(loca, 4 * i, ULONG(glyf.size()));
        glyf += std::string(sizes[i], '\0');   // 0 contours: a simple, empty glyph
    }
    // The extra entry closes the last glyph: a glyph's length is the next offset minus its own, so
    // n glyphs need n + 1 entries.
    Put32(loca, 4 * sizes.size(), ULONG(glyf.size()));
    t["loca"] = loca;
    t["glyf"] = glyf;
    std::string hhea(36, '\0');
    Put16(hhea, 34, 1);
    t["hhea"] = hhea;
    // With numberOfHMetrics 1, the first glyph has a 4-byte record and the others just a 2-byte
    // side bearing: 40 glyphs take 4 + 2 x 39 = 82 bytes.
    t["hmtx"] = std::string(4 + 2 * (sizes.size() - 1), '\0');
    return t;
}

TEST(Sfnt, DejaVuSansTablesDirectoryAndMap) {
    std::string file = ReadFile(kDejaVu);
    ASSERT_FALSE(file.empty());
    Parsed p(file, "DejaVu Sans");
    ASSERT_TRUE(p.ok);
    Face face(kDejaVu);
    ASSERT_TRUE(face.ok());
    const SfntInfo& s = p.info;
    EXPECT_EQ(s.numGlyphs, face.NumGlyphs());
    EXPECT_EQ(s.tableCount, 9u);
    // More tables are loaded than sent: the count includes tables the parser needs but leaves out
    // of the font's directory.
    EXPECT_EQ(s.loadedCount, 11u);
    // Nine tables: searchRange 128, entrySelector 3, rangeShift 16; the face's version.
    std::string header(reinterpret_cast<const char*>(s.header), 12);
    EXPECT_EQ(Get32(header, 0), 0x00010000u);
    EXPECT_EQ(Get16(header, 4), 9u);
    // The largest power of two not above 9 is 8, so searchRange is 8 x 16 = 128, entrySelector is
    // log2 of 8 = 3 and rangeShift is 9 x 16 - 128 = 16.
    EXPECT_EQ(Get16(header, 6), 128u);
    EXPECT_EQ(Get16(header, 8), 3u);
    EXPECT_EQ(Get16(header, 10), 16u);
    // Directory in the kept order, offsets packed from 12 + 16 x 9, 4-byte aligned.
    const char* order[] = {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"};
    ULONG offset = 12 + 16 * 9;
    for (ULONG t = 0; t < 9; ++t) {
        // A record holds the tag, the checksum at 4, the offset at 8 and the length at 12. The
        // checksum is not compared here.
        std::string rec(reinterpret_cast<const char*>(s.directory[t]), 16);
        EXPECT_EQ(rec.substr(0, 4), order[t]);
        EXPECT_EQ(Get32(rec, 8), offset);
        EXPECT_EQ(Get32(rec, 12), s.tableLength[t]);
        // The record keeps the unpadded length while the next offset is rounded up: a table of 5
        // bytes moves it by 8.
        offset += (s.tableLength[t] + 3) & ~3u;
    }
    EXPECT_EQ(s.glyfIndex, 2);
    // One string comes before the tables, then "cvt " and "fpgm" take one string per started
    // 32,768 bytes. A 40,000-byte table would take two, and "glyf" starts at the string after
    // them.
    EXPECT_EQ(s.glyfStringIndex, 1 + (s.tableLength[0] + 32767) / 32768 + (s.tableLength[1] + 32767) / 32768);
    // Pieces cover "glyf" and none exceeds the limit (DejaVu has no glyph above it).
    ULONG total = 0;
    for (ULONG i = 0; i < s.pieceCount; ++i) {
        EXPECT_LE(s.pieceSize[i], 16384u);
        total += s.pieceSize[i];
    }
    EXPECT_EQ(total, (s.tableLength[s.glyfIndex] + 3) & ~3u);
    // The Unicode map, with the 1252 meanings of 128-159.
    EXPECT_TRUE(s.unicodeCmap);
    for (ULONG code : {32u, 65u, 122u, 160u, 233u, 255u})
        EXPECT_EQ(s.cmap[code], face.GlyphOf(code)) << code;
    // Code 146 is the right single quotation mark in code page 1252, so it must give the glyph of
    // U+2019 and not that of the control character U+0092.
    EXPECT_EQ(s.cmap[146], face.GlyphOf(0x2019));
    // A code without a glyph reads 0, the index of .notdef.
    EXPECT_EQ(s.cmap[128], 0);
    EXPECT_EQ(s.cmap[127], 0);
    EXPECT_EQ(s.cmap[0x3A9], face.GlyphOf(0x3A9));
    EXPECT_EQ(PSCodeAdvance(&s, 'A'), face.AdvanceUnits(face.GlyphOf('A')));
    // The code lies beyond the 16-bit range, so the lookup has to answer 0 and not index the map
    // with it.
    EXPECT_EQ(PSCodeAdvance(&s, 0x10FFFF), 0u);
    EXPECT_EQ(PSSfntUnitsPerEm(&s), 2048u);
}

TEST(Sfnt, BudgetTableLimitAndCollections) {
    std::string dejavu = ReadFile(kDejaVu);
    EXPECT_FALSE(Parsed(dejavu, "DejaVu Sans", 100).ok);   // 544 KB of glyf over 100 KB
    // Budget 0 lifts the size budget but not the table limit, which still refuses the next face.
    EXPECT_TRUE(Parsed(dejavu, "DejaVu Sans", 0).ok);
    // IPAGothic's glyf is over the 4 MB table limit.
    EXPECT_FALSE(Parsed(ReadFile(kIpaGothic), "IPAGothic", 0).ok);
    // WenQuanYi Micro Hei: a collection of two faces, over the model's budget.
    std::string wqy = ReadFile(kWenQuanYi);
    Face second(kWenQuanYi, 1);
    ASSERT_TRUE(second.ok());
    // The same file and name pass with budget 0 just below, which shows that the budget caused
    // this refusal and not the name or the collection format.
    EXPECT_FALSE(Parsed(wqy, second.FamilyName().c_str(), 2048).ok);
    Parsed mono(wqy, second.FamilyName().c_str(), 0);
    ASSERT_TRUE(mono.ok);
    EXPECT_EQ(mono.info.numGlyphs, second.NumGlyphs());
    EXPECT_EQ(mono.info.cmap['A'], second.GlyphOf('A'));
    // In a collection the name selects the font, so an unknown name is refused and does not fall
    // back to the first one.
    EXPECT_FALSE(Parsed(wqy, "No Such Face", 0).ok);
    // A collection of Liberation Sans regular and bold: the second is chosen by its full name.
    std::string regular = ReadFile(kLiberation), bold = ReadFile(kLiberationBold);
    std::string ttc = BuildCollection({ReadTables(regular), ReadTables(bold)});
    Parsed b(ttc, "Liberation Sans Bold");
    ASSERT_TRUE(b.ok);
    Tables boldTables = ReadTables(bold);
    // Checked before glyfIndex is used as a subscript, since it is signed and a negative value
    // would read before the arrays.
    ASSERT_GE(b.info.glyfIndex, 0);
    // The bytes are compared, not just the length, to prove that the tables come from the bold
    // font and not from its neighbour.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.info.tables[b.info.glyfIndex]),
                          b.info.tableLength[b.info.glyfIndex]),
              boldTables["glyf"]);
    Parsed r(ttc, "Liberation Sans");   // the family name of both: the first font
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.info.tableLength[r.info.glyfIndex], ReadTables(regular)["glyf"].size());
}

TEST(Sfnt, GlyfPieces) {
    // 40 KB of 1 KB glyphs: three strings (16 + 16 + 8 glyphs).
    Parsed small(BuildSfnt(Synthetic(std::vector<ULONG>(40, 1024))), "x");
    ASSERT_TRUE(small.ok);
    ASSERT_EQ(small.info.pieceCount, 3);
    // Sixteen glyphs of 1,024 bytes fill a piece to exactly 16,384; a seventeenth would make
    // 17,408 and so starts the next piece.
    EXPECT_EQ(small.info.pieceSize[0], 16384);
    EXPECT_EQ(small.info.pieceSize[1], 16384);
    EXPECT_EQ(small.info.pieceSize[2], 8192);
    // A 20 KB glyph gets a string of its own.
    Parsed big(BuildSfnt(Synthetic({1024, 20480, 1024, 1024})), "x");
    ASSERT_TRUE(big.ok);
    ASSERT_EQ(big.info.pieceCount, 3);
    // The large glyph closes the piece before it at 1,024 bytes and shares its own with no other
    // glyph; the last two glyphs then collect in a new piece of 2,048.
    EXPECT_EQ(big.info.pieceSize[0], 1024);
    EXPECT_EQ(big.info.pieceSize[1], 20480);
    EXPECT_EQ(big.info.pieceSize[2], 2048);
    // The size budget counts the pieces.
    EXPECT_FALSE(Parsed(BuildSfnt(Synthetic(std::vector<ULONG>(40, 1024))), "x", 39).ok);
    EXPECT_TRUE(Parsed(BuildSfnt(Synthetic(std::vector<ULONG>(40, 1024))), "x", 40).ok);
}

// The record offset of a table in a built sfnt.
size_t RecordOf(const std::string& file, const std::string& tag, size_t at = 0) {
    // The table count is at 4 and the 16-byte records begin at 12, both relative to `at`, the
    // start of the font within the file.
    for (ULONG i = 0; i < Get16(file, at + 4); ++i)
        if (file.compare(at + 12 + 16 * i, 4, tag) == 0)
            return at + 12 + 16 * i;
    // Callers add field offsets to the result without checking it, so ask just for tags that the
    // file holds.
    return std::string::npos;
}

// The format 4 subtable of platform 3 encoding 1.
size_t Format4(const std::string& cmap) {
    // Encoding records are 8 bytes from offset 4: platform, encoding, then the subtable's offset
    // from the start of "cmap". The subtable's own format word is not checked, so the face must
    // have format 4 there.
    for (ULONG i = 0; i < Get16(cmap, 2); ++i)
        if (Get16(cmap, 4 + 8 * i) == 3 && Get16(cmap, 6 + 8 * i) == 1)
            return Get32(cmap, 8 + 8 * i);
    return std::string::npos;
}

// The first composite glyph of a face's tables (long or short loca).
ULONG FirstComposite(const Tables& t, size_t* at) {
    bool longLoca = Get16(t.at("head"), 50) == 1;
    ULONG n = Get16(t.at("maxp"), 4);
    for (ULONG g = 0; g < n; ++g) {
        // The short "loca" stores half the byte offset, so a stored 0x0100 means byte 512.
        ULONG s = longLoca ? Get32(t.at("loca"), 4 * g) : 2 * Get16(t.at("loca"), 2 * g);
        ULONG e = longLoca ? Get32(t.at("loca"), 4 * g + 4) : 2 * Get16(t.at("loca"), 2 * g + 2);
        // A negative contour count, seen here as the high bit, marks a composite. The length test
        // comes first because an empty glyph has no header, and its offset may be the very end of
        // "glyf".
        if (e - s >= 10 && (Get16(t.at("glyf"), s) & 0x8000)) {
            *at = s;
            return g;
        }
    }
    // 0 stands for no composite found, and *at is then left as the caller set it.
    return 0;
}

TEST(Sfnt, MalformedFacesAreRefused) {
    const std::string liberation = ReadFile(kLiberation);
    const Tables base = ReadTables(liberation);
    // The rebuilt face has to parse before any edit; otherwise the refusals below could come from
    // BuildSfnt and prove nothing about the faults.
    ASSERT_TRUE(Parsed(BuildSfnt(base), "Liberation Sans").ok);
    struct Case {
        const char* fault;
        std::string file;
    };
    std::vector<Case> cases;
    // Every case starts from a fresh copy of base, so faults do not add up. BuildSfnt runs after
    // the change and writes a directory that fits the edited tables; faults in the directory
    // itself must therefore be patched into the built file, as in the block below.
    auto edit = [&](const char* fault, auto change) {
        Tables t = base;
        change(t);
        cases.push_back({fault, BuildSfnt(t)});
    };
    {
        std::string f = BuildSfnt(base);
        // The length field becomes the whole file size. As the table starts after the directory,
        // its end then lies past the file.
        Put32(f, RecordOf(f, "glyf") + 12, ULONG(f.size()));
        cases.push_back({"a table past the end of the file", f});
        std::string g = BuildSfnt(base);
        // Added to a length in 32 bits this offset wraps: 0xFFFFFFF0 + 0x20 gives 0x10, which
        // would pass a check of the sum alone.
        Put32(g, RecordOf(g, "hmtx") + 8, 0xFFFFFFF0u);
        cases.push_back({"a table offset that wraps", g});
    }
    edit("loca past glyf", [](Tables& t) {
        // Entry n is the end of the last glyph. It moves 64 bytes past "glyf", which the short
        // format writes as 32 units.
        bool longLoca = Get16(t["head"], 50) == 1;
        ULONG n = Get16(t["maxp"], 4);
        if (longLoca)
            Put32(t["loca"], 4 * n, ULONG(t["glyf"].size() + 64));
        else
            Put16(t["loca"], 2 * n, ULONG(t["glyf"].size() / 2 + 32));
    });
    edit("numGlyphs above the loca entries", [](Tables& t) { Put16(t["maxp"], 4, Get16(t["maxp"], 4) + 10); });
    edit("format 4 with an odd segment count", [](Tables& t) {
        size_t at = Format4(t["cmap"]);
        // The field at 6 is twice the segment count, so adding 1 makes it odd and it no longer
        // describes whole segments.
        Put16(t["cmap"], at + 6, Get16(t["cmap"], at + 6) + 1);
    });
    edit("an idRangeOffset outside the table", [](Tables& t) {
        size_t at = Format4(t["cmap"]);
        // The end codes start at 14, followed by a 2-byte pad, the start codes and the deltas,
        // each array segX2 bytes long. That puts idRangeOffset at 14 + 2 + 3 x segX2.
        ULONG segX2 = Get16(t["cmap"], at + 6);
        Put16(t["cmap"], at + 16 + 3 * segX2, 0xFFFE);   // the first segment's idRangeOffset
    });
    edit("a composite that contains itself", [](Tables& t) {
        size_t at = 0;
        ULONG g = FirstComposite(t, &at);
        // A failed ASSERT returns from this lambda alone; the unedited face would still be added
        // as a case and then fail the refusal check as well.
        ASSERT_NE(g, 0u);
        // After the 10-byte glyph header come the flags and, at 12, the first component's glyph
        // id. Set to the glyph's own id, it would make a component walk without a depth or cycle
        // check endless.
        Put16(t["glyf"], at + 12, g);
    });
    edit("hmtx shorter than numberOfHMetrics", [](Tables& t) {
        // One 4-byte record short: with numberOfHMetrics 3, 8 bytes remain where 12 are needed.
        t["hmtx"].resize(4 * Get16(t["hhea"], 34) - 4);
    });
    edit("unitsPerEm 0", [](Tables& t) { Put16(t["head"], 18, 0); });
    edit("a name record past its storage", [](Tables& t) {
        std::string& name = t["name"];
        // The offset counts from the string storage, which begins after the records, so an offset
        // equal to the table's size always starts past its end.
        Put16(name, 6 + 10, ULONG(name.size()));   // the first record's offset
    });
    // About 64 KB in total, far below the default budget, so it is the single glyph that causes
    // the refusal.
    cases.push_back({"a glyph over 65,534 bytes", BuildSfnt(Synthetic({100, 65536, 100}))});
    {
        std::string ttc = BuildCollection({base, ReadTables(ReadFile(kLiberationBold))});
        // The font offsets begin at 12, so 16 holds the offset of the second font.
        Put32(ttc, 16, ULONG(ttc.size() + 4));
        cases.push_back({"a collection font offset past the end", ttc});
        std::string many = BuildCollection({base});
        // Four bytes for each of 0x40000000 offsets come to 0 in 32-bit arithmetic, so a check of
        // the product alone would let the count through.
        Put32(many, 8, 0x40000000u);
        cases.push_back({"a collection font count past the end", many});
        // 100 bytes hold the header and five whole records (12 + 5 x 16 = 92), so the directory
        // breaks off in the sixth.
        cases.push_back({"a truncated file", liberation.substr(0, 100)});
    }
    for (const Case& c : cases) {
        Parsed p(c.file, "Liberation Sans Bold");
        EXPECT_FALSE(p.ok) << c.fault;
        // Both names are tried because a fault in a collection's second font must refuse the file
        // even when the intact first font is the one asked for.
        Parsed q(c.file, "Liberation Sans");
        EXPECT_FALSE(q.ok) << c.fault;
    }
    // A wrong table checksum or an unknown cmap format is no fault.
    edit("-", [](Tables& t) { Put16(t["cmap"], Format4(t["cmap"]), 13); });
    Parsed other(cases.back().file, "Liberation Sans");
    EXPECT_TRUE(other.ok);
    EXPECT_EQ(other.info.cmapCount, 0u);
}

// ---- Type 42 programs -----------------------------------------------------------------------------

struct Writer : pstest::Device {
    // Selects ASCII85 for binary data; the default leaves it in hex, which the first test expects
    // from the "<" that opens the strings.
    explicit Writer(bool a85 = false) { pdev.dev.fASCII85Binary = a85; }
};

TEST(Type42, ProgramHeaderStringsAndGlyphs) {
    std::string file = ReadFile(kDejaVu);
    Parsed p(file, "DejaVu Sans");
    ASSERT_TRUE(p.ok);
    Writer w;
    ASSERT_TRUE(PSWriteType42Font(w.get(), &p.info, "DV", "DV", -1, TRUE, FALSE));
    // Output returns what was written since the last call, which is why later checks can compare
    // with an empty string.
    std::string out = w.Output();
    EXPECT_EQ(out.find("/DV dup 13 dict dup begin\n/FontName (DV) def\n/FontType 42 def\n"
                       "/FontMatrix [1 0 0.375 1 0 0] def\n/PaintType 0 def\n/FontBBox ["),
              0u);
    EXPECT_NE(out.find(" 2048 div] def\n/FontInfo 2 dict def\nFontInfo /UnderlinePosition -"), std::string::npos);
    EXPECT_NE(out.find("/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for def\n"
                       "/CharStrings 256 dict dup begin /.notdef 0 def\nend def\n/sfnts [\n<"),
              std::string::npos);
    EXPECT_NE(out.find("] {string} forall\n"), std::string::npos);
    // The font starts with .notdef alone; other glyph data follows on demand as characters are
    // added.
    EXPECT_EQ(Count(out, "AddGlyf\n"), 1u);   // glyph 0
    EXPECT_NE(out.find("] def end dup 3 1 roll def 13 dict copy definefont pop\n"), std::string::npos);
    for (size_t at = 0, next; (next = out.find('\n', at)) != std::string::npos; at = next + 1)
        ASSERT_LE(next - at, 255u);
    // A composite sends its components first; a second use sends nothing.
    Face face(kDejaVu);
    Tables t = ReadTables(file);
    size_t at = 0;
    ULONG composite = FirstComposite(t, &at);
    ASSERT_NE(composite, 0u);
    ULONG component = Get16(t["glyf"], at + 12);
    // The component must still be unsent, or its bit below would not prove that the composite
    // brought it along.
    ASSERT_FALSE(PSBitSetTest(p.info.sent, component));
    // Code -1 means that the glyph id is given directly. With no name passed, one is made from the
    // slot in hex: slot 0x41 gives /G41, while AddChar gets the decimal 65.
    ASSERT_TRUE(PSAddType42Char(w.get(), &p.info, composite, -1, 0x41, "DV", "DV", nullptr));
    out = w.Output();
    EXPECT_TRUE(PSBitSetTest(p.info.sent, component));
    EXPECT_TRUE(PSBitSetTest(p.info.sent, composite));
    EXPECT_GE(Count(out, "AddGlyf\n"), 2u);
    EXPECT_NE(out.find("/G41 " + std::to_string(composite) + " 65 DV AddChar\n"), std::string::npos);
    // The last glyph data must precede AddChar, so that the character is not named before its
    // outline is in the font.
    EXPECT_LT(out.rfind("AddGlyf\n"), out.find("AddChar"));
    ASSERT_TRUE(PSSendGlyf(w.get(), "DV", &p.info, composite));
    EXPECT_EQ(w.Output(), "");
    // A character code looks its glyph up in the map; ids at or above numGlyphs are ignored.
    ASSERT_TRUE(PSAddType42Char(w.get(), &p.info, 0, 'B', 7, "DV", "DV", "/B"));
    EXPECT_NE(w.Output().find("/B " + std::to_string(face.GlyphOf('B')) + " 7 DV AddChar\n"), std::string::npos);
    // numGlyphs is one past the last id, the smallest value that has to be refused without output.
    EXPECT_FALSE(PSAddType42Char(w.get(), &p.info, p.info.numGlyphs, -1, 8, "DV", "DV", nullptr));
    EXPECT_FALSE(PSSendGlyf(w.get(), "DV", &p.info, p.info.numGlyphs));
    EXPECT_EQ(w.Output(), "");
    // Latin names and chunk fonts sharing chunk 0's strings.
    ASSERT_TRUE(PSWriteType42Font(w.get(), &p.info, "DV_001", "DV", 1, FALSE, TRUE));
    out = w.Output();
    EXPECT_NE(out.find("/FontMatrix [1 0 0.0 1 0 0] def\n"), std::string::npos);
    EXPECT_NE(out.find("/Encoding 256 array def 0 1 255 { Encoding exch dup LATENC exch 1 add get dup 0 eq "
                       "{ pop /.notdef } if put }for\n"),
              std::string::npos);
    EXPECT_NE(out.find("/sfnts DV_000 /sfnts get def end dup 3 1 roll def"), std::string::npos);
    EXPECT_EQ(out.find("/sfnts ["), std::string::npos);
}

// Shows the glyphs in a grid of 120-point cells, 100 pixels per em; each glyph within 1% of
// FreeType's render.
void ExpectRendersLikeFreeType(const std::string& fontFile, long index, const char* face, bool a85,
                               const std::vector<ULONG>& unicodes, bool chunked) {
    std::string file = ReadFile(fontFile);
    // The parser picks the face by name and FreeType by index, so the caller must pass a pair that
    // means the same face.
    Parsed p(file, face, 0);
    ASSERT_TRUE(p.ok) << face;
    Face ft(fontFile, index);
    ASSERT_TRUE(ft.ok());
    Writer w(a85);
    std::string font = chunked ? "F_001" : "F";
    if (chunked) {
        // Chunk 0 is written first because chunk 1 takes its /sfnts array from it. Characters then
        // go into F_001 and their glyph data into F_000.
        ASSERT_TRUE(PSWriteType42Font(w.get(), &p.info, "F_000", "F", 0, FALSE, FALSE));
        ASSERT_TRUE(PSWriteType42Font(w.get(), &p.info, "F_001", "F", 1, FALSE, FALSE));
    } else {
        ASSERT_TRUE(PSWriteType42Font(w.get(), &p.info, "F", "F", -1, FALSE, FALSE));
    }
    std::string strings = chunked ? "F_000" : "F";
    // Codes start at 1, leaving 0 unused, and are shown as a single byte, so a call can take at
    // most 255 characters.
    for (size_t i = 0; i < unicodes.size(); ++i)
        ASSERT_TRUE(PSAddType42Char(w.get(), &p.info, 0, INT(unicodes[i]), ULONG(i + 1), font.c_str(),
                                    strings.c_str(), nullptr));
    std::string job = "%!PS\n" + Procsets() + w.Output();
    job += " /" + font + " " + font + " RedefineFont\n/" + font + " findfont 100 scalefont setfont\n";
    const int cols = 6, cell = 120;
    // Rounds up to whole rows: 12 characters give 17 / 6 = 2 rows and a height of 260.
    int rows = int(unicodes.size() + cols - 1) / cols;
    int height = rows * cell + 20;
    for (size_t i = 0; i < unicodes.size(); ++i) {
        char line[64];
        // PostScript counts y from the bottom and the comparison below from the top. In the first
        // row of a 260-high page the baseline is 150 here and 110 there, which add up to the
        // height; change both together.
        snprintf(line, sizeof(line), "%d %d moveto <%02X> show\n", int(i % cols) * cell + 20,
                 height - (int(i / cols) + 1) * cell + 10, unsigned(i + 1));
        job += line;
    }
    job += "showpage\n";
    Page page;
    std::string message;
    ASSERT_TRUE(RenderPage(job, cols * cell + 40, height, &page, &message)) << message;
    for (size_t i = 0; i < unicodes.size(); ++i) {
        long ink = 0;
        long differ = ft.Compare(ft.GlyphOf(unicodes[i]), 100, page, int(i % cols) * cell + 20,
                                 (int(i / cols) + 1) * cell - 10, 0, &ink);
        // Multiplied out to stay in integers and avoid a division by zero: a glyph without ink
        // passes only if no pixel differs.
        EXPECT_LE(differ * 100, ink) << "U+" << std::hex << unicodes[i] << std::dec << ": " << differ
                                     << " of " << ink;
    }
}

TEST(Type42, GhostscriptRendersDejaVuAsFreeType) {
    // Latin, accented (composites), Greek and Cyrillic glyphs; hex strings.
    ExpectRendersLikeFreeType(kDejaVu, 0, "DejaVu Sans", false,
                              {'A', 'g', 'Q', '&', 0xE9, 0xC5, 0x3A9, 0x416, 0x2019, '@', 0x1E9E, 0xFB01}, false);
}

TEST(Type42, GhostscriptRendersACollectionsSecondFaceThroughChunkStrings) {
    std::string ttc = BuildCollection({ReadTables(ReadFile(kLiberation)), ReadTables(ReadFile(kLiberationBold))});
    // mkdtemp writes the final name into this array, so it cannot be a pointer to a literal.
    char dir[] = "/tmp/sfnttestXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string path = std::string(dir) + "/pair.ttc";
    ASSERT_TRUE(gstest::WriteFile(path, ttc.data(), ttc.size()));
    ExpectRendersLikeFreeType(path, 1, "Liberation Sans Bold", true, {'W', 'a', 'y', 0xE7, 0xD8, '5'}, true);
    // The file goes first because rmdir removes just empty directories. A failed ASSERT in the
    // helper returns from the helper alone, so this cleanup still runs.
    unlink(path.c_str());
    rmdir(dir);
}

}  // namespace
