// The parsers of font data from outside the driver fed with a fixed corpus of mutated inputs:
// sfnt files and collections, PFM files, PFB chains, font database files and DBCS glyph sets.
// Nothing may read outside its input (the sanitizer build checks); what a parser accepts must
// also be safe to write.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "font_support.h"
#include "test_support.h"
#include "psdevfont.h"
#include "psglyphset.h"
#include "pssfnt.h"
#include "pssoftfont.h"

using namespace fonttest;

namespace {

// A fixed sequence of mutations of a seed: byte changes, field values at boundaries, cuts.
class Mutator {
public:
    // Xorshift cannot leave a state of zero; adding 1 keeps seed 0 from starting there.
    explicit Mutator(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Edits a copy, so the rounds do not build on each other. Three edits in four fall into the
    // first hot bytes, where headers and directories lie. hot must not be 0, as the position is
    // taken modulo the span.
    std::vector<BYTE> mutate(const std::string& seed, size_t hot) {
        std::vector<BYTE> b(seed.begin(), seed.end());
        if (b.empty())
            return b;
        int edits = 1 + next() % 4;
        for (int e = 0; e < edits; ++e) {
            size_t span = (next() & 3) ? std::min(hot, b.size()) : b.size();
            size_t at = next() % span;
            switch (next() % 4) {
            case 0:
                b[at] = BYTE(next());
                break;
            case 1:
                b[at] ^= BYTE(1u << (next() % 8));
                break;
            case 2: {   // a 16- or 32-bit field at a boundary value, either byte order
                static const uint32_t kValues[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, 0x10000};
                uint32_t v = kValues[next() % 8];
                // Half of these fields take a value from 7 below the file's size up to the size
                // itself, to try offsets and lengths that just reach the end: 93 to 100 for 100
                // bytes.
                if (next() & 1)
                    v = uint32_t(b.size()) - (next() % 8);
                for (size_t i = 0; i < 4 && at + i < b.size(); ++i)
                    b[at + i] = BYTE((next() & 1) ? v >> (8 * (3 - i)) : v >> (8 * i));
                break;
            }
            default:
                // Keeps at least one byte, since a later edit takes its position modulo the size.
                b.resize(at ? at : 1);
                break;
            }
        }
        return b;
    }

private:
    uint32_t state_;
};

constexpr int kRounds = 300;

TEST(FontMutations, SfntParserAndWriter) {
    std::string liberation = ReadFile(kLiberation);
    ASSERT_FALSE(liberation.empty());
    // A small face and a collection keep the rounds fast; the real file is mutated too.
    Tables t = ReadTables(liberation);
    Tables small;
    for (const char* tag : {"head", "hhea", "maxp", "cmap", "post", "name"})
        small[tag] = t[tag];
    // Cuts the face to its first 40 glyphs. The count in maxp, the lengths of loca and hmtx and
    // the metrics count in hhea have to agree, or the seed would be broken before the first
    // mutation.
    Put16(small["maxp"], 4, 40);
    bool longLoca = Get16(t["head"], 50) == 1;
    // Entry 40 of loca is where glyph 39 ends, which is why 41 entries are kept. The short format
    // stores half the offset, hence the factor 2.
    ULONG end = longLoca ? Get32(t["loca"], 4 * 40) : 2 * Get16(t["loca"], 2 * 40);
    small["loca"] = t["loca"].substr(0, (longLoca ? 4 : 2) * 41);
    small["glyf"] = t["glyf"].substr(0, end);
    small["hmtx"] = t["hmtx"].substr(0, 4 * 40);
    Put16(small["hhea"], 34, 40);
    std::vector<std::string> seeds = {BuildSfnt(small), BuildCollection({small, small}), liberation};
    PSHeapInit();
    std::u16string face = u"Liberation Sans";
    int accepted = 0;
    for (size_t s = 0; s < seeds.size(); ++s) {
        // A generator per seed file keeps its mutations independent of how many rounds the others
        // run.
        Mutator m(uint32_t(s + 1));
        for (int round = 0; round < (s == 2 ? kRounds / 10 : kRounds); ++round) {
            std::vector<BYTE> file = m.mutate(seeds[s], 1024);
            SfntInfo info;
            if (!PSParseSfnt(file.data(), ULONG(file.size()), reinterpret_cast<const WCHAR*>(face.c_str()), 0, &info))
                continue;
            ++accepted;
            pstest::Device dev;
            PSWriteType42Font(dev.get(), &info, "F", "F", -1, FALSE, FALSE);
            // A mutated maxp may claim up to 65535 glyphs; the limit of 60 keeps a round short and
            // still goes past the 40 of the small face.
            for (ULONG g = 0; g < info.numGlyphs && g < 60; ++g)
                PSAddType42Char(dev.get(), &info, g, -1, g, "F", "F", nullptr);
            for (ULONG c = 0; c < 300; ++c)
                PSCodeAdvance(&info, c);
            dev.Output();
            PSFreeSfnt(&info);
        }
    }
    EXPECT_GT(accepted, 0);   // some mutations keep the face usable
}

TEST(FontMutations, PfmPfbDatabaseAndGlyphSets) {
    PSHeapInit();
    char dir[] = "/tmp/mutXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string out = std::string(dir) + "/f.pfm";
    std::string cmd = testsupport::tool_path("mkpfm") + " " + out +
                      " /usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm Helvetica Helvetica swiss 0";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::string pfm = ReadFile(out);
    unlink(out.c_str());
    rmdir(dir);
    // One generator serves the four parts below, so a change to the rounds of one part alters the
    // inputs of those after it.
    Mutator m(7);
    int converted = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<BYTE> f = m.mutate(pfm, 160);
        DeviceFont* rec = PSConvertPfm(f.data(), ULONG(f.size()), round & 1);
        if (rec) {
            ++converted;
            EXPECT_TRUE(PSCheckDeviceFont(rec, rec->cjSize));
            PSMemFree(rec);
        }
    }
    EXPECT_GT(converted, 0);
    // Records (through the checks), database files around them.
    DeviceFont* good = PSConvertPfm(reinterpret_cast<const BYTE*>(pfm.data()), ULONG(pfm.size()), FALSE);
    ASSERT_NE(good, nullptr);
    std::string record(reinterpret_cast<const char*>(good), good->cjSize);
    PSMemFree(good);
    std::string db(20, '\0');
    db.replace(16, 4, "FONT");
    db[12] = 20;
    std::string header(FONTDB_RECORD_HEADER, '\0');
    header[4] = char(record.size());
    header[5] = char(record.size() >> 8);
    std::string rec = record;
    memcpy(&rec[0], "S2WS", 4);
    db += header + rec;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<BYTE> r = m.mutate(record, 256);
        PSCheckDeviceFont(r.data(), ULONG(r.size()));
        std::vector<BYTE> d = m.mutate(db, 400);
        // What the walk hands on must already satisfy the record check at the length it passes, so
        // a callback needs no test of its own.
        PSWalkFontDataBase(d.data(), ULONG(d.size()), [](const DeviceFont* f, ULONG n) {
            EXPECT_TRUE(PSCheckDeviceFont(f, n));
        });
    }
    // PFB chains.
    std::string pfb = ReadFile("/usr/share/fonts/X11/Type1/NimbusRoman-Regular.pfb");
    ASSERT_FALSE(pfb.empty());
    for (int round = 0; round < kRounds / 3; ++round) {
        std::vector<BYTE> f = m.mutate(pfb, 64);
        pstest::Device dev;
        BOOL valid = PSPfbChainValid(f.data(), ULONG(f.size()));
        // The writer must agree with the check, and for a bad chain nothing may come out: the
        // chain has to be judged before the first byte is written.
        EXPECT_EQ(PSWritePfb(dev.get(), f.data(), ULONG(f.size())), valid);
        if (!valid)
            EXPECT_EQ(dev.Output(), "");
        PSPfbClassify(f.data(), ULONG(f.size()));
    }
    // Glyph sets: a small one of three runs.
    std::string set(16 + 3 * 8 + 4 * 6, '\0');
    auto put32 = [&](size_t at, ULONG v) { memcpy(&set[at], &v, 4); };
    put32(0, ULONG(set.size()));
    put32(8, 6);
    put32(12, 3);
    const USHORT runs[3][2] = {{0x20, 2}, {0x41, 3}, {0x3000, 1}};
    for (int i = 0; i < 3; ++i) {
        memcpy(&set[16 + 8 * i], &runs[i][0], 2);
        memcpy(&set[18 + 8 * i], &runs[i][1], 2);
    }
    for (int round = 0; round < kRounds; ++round) {
        std::vector<BYTE> g = m.mutate(set, 64);
        // Copied to ULONGs for their alignment. A cut may leave an odd size, so the count is
        // rounded up (61 bytes take 16), while the parser gets the exact size.
        std::vector<ULONG> aligned((g.size() + 3) / 4);
        memcpy(aligned.data(), g.data(), g.size());
        FD_GLYPHSET* copy = PSCopyGlyphSet(aligned.data(), ULONG(g.size()));
        if (copy) {
            // Follows the copy's own pointers to each handle, so that the sanitizer sees a count
            // or pointer that leads outside the copy.
            for (ULONG r = 0; r < copy->cRuns; ++r)
                for (ULONG i = 0; i < copy->awcrun[r].cGlyphs; ++i)
                    (void)copy->awcrun[r].phg[i];
            PSMemFree(copy);
        }
    }
}

}  // namespace
