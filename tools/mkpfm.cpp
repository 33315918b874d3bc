// Build-time tool: printer font metrics (PFM) from an AFM file.
//
//   mkpfm <out.pfm> <in.afm> <PostScript name> <face name> <family> <charset> [device]
//
// family: roman, swiss, modern, script or decorative; charset: 0 (ANSI, widths by the Windows
// Latin code page, through the core's Latin glyph names), 2 (symbol, the AFM's own codes) or a
// DBCS set such as 128 (fixed pitch, full-width em: no width table and no kerning).
// device is "PostScript" unless given.  The file holds the 117-byte header, its 30-byte
// extension, the device and face names, the EXTTEXTMETRIC, the widths of codes 32 to 255, the
// PostScript name and the kerning pairs of those codes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Indexed by character code. main skips the first character of an entry before the glyph lookup,
// so an entry for codes 32 to 255 needs at least that one character.
const char* const kLatinNames[256] = {
#include "latenc.inc"
};

// The metrics of one "C" line. A code of -1 means the glyph has no place in the AFM's own
// encoding: it can still be found by name, but a search by code from 32 up passes it by.
struct Glyph {
    int code = -1;
    int width = 0;
    int top = 0, bottom = 0;
};

// main keeps pointers to the glyphs in this map. That works because std::map does not move its
// elements when others are added.
struct Afm {
    std::map<std::string, std::string> keys;
    std::map<std::string, Glyph> glyphs;
    std::vector<std::pair<std::pair<std::string, std::string>, int>> kerns;
    // The fallback is for a key that is absent. A key that is present but holds 0 or no number
    // gives 0.
    double number(const char* key, double fallback = 0) const {
        auto it = keys.find(key);
        return it == keys.end() ? fallback : atof(it->second.c_str());
    }
};

// Sorts each line by its first word: "C" lines become glyphs, "KPX" lines kerning pairs, and other
// lines a key with the rest of the line as its value. Returns false when the file cannot be
// opened.
bool ReadAfm(const char* path, Afm* afm) {
    FILE* f = fopen(path, "r");
    if (!f)
        return false;
    char line[4096];
    while (fgets(line, sizeof(line), f)) {
        line[strcspn(line, "\r\n")] = 0;
        char key[64] = {};
        if (sscanf(line, "%63s", key) != 1)
            continue;
        std::string k = key;
        if (k == "C") {
            Glyph g;
            char name[128] = {};
            int llx, lly, urx, ury;
            // For "C 65 ; WX 722 ; N A ; B 15 0 706 674 ;" the code is 65, the width 722, the name
            // A, the bottom 0 and the top 674.
            g.code = atoi(line + 2);
            if (const char* wx = strstr(line, "WX "))
                g.width = atoi(wx + 3);
            if (const char* n = strstr(line, "; N "))
                sscanf(n + 4, "%127s", name);
            if (const char* b = strstr(line, "; B ")) {
                // The box counts when four numbers are read; otherwise top and bottom stay 0.
                if (sscanf(b + 4, "%d %d %d %d", &llx, &lly, &urx, &ury) == 4) {
                    g.bottom = lly;
                    g.top = ury;
                }
            }
            if (name[0])
                afm->glyphs[name] = g;
        } else if (k == "KPX") {
            char a[128], b[128];
            int amount;
            if (sscanf(line, "KPX %127s %127s %d", a, b, &amount) == 3)
                afm->kerns.push_back({{a, b}, amount});
        } else {
            const char* rest = line + k.size();
            while (*rest == ' ')
                ++rest;
            // emplace keeps the first value when a key comes again later in the file.
            afm->keys.emplace(k, rest);
        }
    }
    fclose(f);
    return true;
}

// Output buffer for little-endian data. Fields whose value is not known yet are written as 0 and
// filled in later through at16 and at32, which overwrite bytes and never extend the buffer.
struct Out {
    std::string b;
    void u8(int v) { b += char(v & 0xFF); }
    void u16(int v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(unsigned v) {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    }
    void at16(size_t at, int v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char((v >> 8) & 0xFF);
    }
    void at32(size_t at, unsigned v) {
        at16(at, int(v & 0xFFFF));
        at16(at + 2, int(v >> 16));
    }
    void text(const std::string& s) { b += s + '\0'; }
};

// The first table entry found inside the text wins, so the order matters: "DemiBold" gives 600
// from Demi before Bold is tried. An empty or unknown weight gives 400.
int WeightOf(const std::string& w) {
    static const std::pair<const char*, int> kWeights[] = {{"Light", 300}, {"Book", 400}, {"Regular", 400},
                                                           {"Roman", 400}, {"Medium", 500}, {"Demi", 600},
                                                           {"Bold", 700},  {"Heavy", 800}, {"Black", 900}};
    for (auto [name, value] : kWeights)
        if (w.find(name) != std::string::npos)
            return value;
    return 400;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        fprintf(stderr, "usage: mkpfm out.pfm in.afm psname face family charset [device]\n");
        return 2;
    }
    Afm afm;
    if (!ReadAfm(argv[2], &afm)) {
        fprintf(stderr, "mkpfm: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string psName = argv[3], face = argv[4], family = argv[5];
    int charset = atoi(argv[6]);
    std::string device = argc > 7 ? argv[7] : "PostScript";
    const bool dbcs = charset == 128 || charset == 129 || charset == 134 || charset == 136;
    const int first = 32, last = 255;

    // The glyph of each code: Latin names, or the AFM's own codes for a symbol font.
    std::vector<const Glyph*> byCode(256, nullptr);
    // The reverse of byCode, for the kerning pairs. emplace keeps the lowest code when one glyph
    // name serves several codes.
    std::map<std::string, int> codeOf;
    for (int c = first; c <= last; ++c) {
        if (charset == 2) {
            for (const auto& [name, g] : afm.glyphs)
                if (g.code == c) {
                    byCode[c] = &g;
                    codeOf.emplace(name, c);
                }
        } else {
            std::string name = kLatinNames[c] + 1;
            auto it = afm.glyphs.find(name);
            if (it != afm.glyphs.end()) {
                byCode[c] = &it->second;
                codeOf.emplace(name, c);
            }
        }
    }
    // Stands in for the width of codes without a glyph.
    int defaultWidth = afm.glyphs.count("space") ? afm.glyphs["space"].width : 250;
    std::vector<int> widths;
    long sum = 0;
    int maxWidth = 0, count = 0;
    for (int c = first; c <= last; ++c) {
        // A code without a glyph still gets an entry, since the width table is indexed by code
        // minus 32. Such codes count towards the maximum but not towards the average.
        int w = byCode[c] ? byCode[c]->width : defaultWidth;
        widths.push_back(w);
        if (byCode[c]) {
            sum += w;
            ++count;
        }
        if (w > maxWidth)
            maxWidth = w;
    }
    if (dbcs) {
        // Makes both the average and the maximum width one full em of 1000 units, whatever Latin
        // glyphs were found above.
        sum = 1000;
        count = 1;
        maxWidth = 1000;
    }
    std::vector<std::pair<int, int>> kerns;   // (first | second << 8, amount)
    for (const auto& [pair, amount] : afm.kerns) {
        if (dbcs)
            break;
        auto a = codeOf.find(pair.first), b = codeOf.find(pair.second);
        // Pairs with a glyph outside the code range, or with an amount of 0, are dropped. A (65)
        // and V (86) pack to 0x5641, which u16 writes as the bytes 41 56, first character first.
        if (a != codeOf.end() && b != codeOf.end() && amount)
            kerns.push_back({a->second | (b->second << 8), amount});
    }

    double bbox[4] = {};
    // Without a FontBBox line the text is empty, nothing is read and the four values stay 0.
    sscanf(afm.keys["FontBBox"].c_str(), "%lf %lf %lf %lf", &bbox[0], &bbox[1], &bbox[2], &bbox[3]);
    int ascent = int(bbox[3]), descent = int(-bbox[1]);
    // The part of the height beyond the 1000-unit em. A box from -218 to 898 gives ascent 898,
    // descent 218 and a leading of 116.
    int internalLeading = ascent + descent > 1000 ? ascent + descent - 1000 : 0;
    auto top = [&](const char* name, int fallback) {
        auto it = afm.glyphs.find(name);
        return it == afm.glyphs.end() ? fallback : it->second.top;
    };
    auto bottom = [&](const char* name, int fallback) {
        auto it = afm.glyphs.find(name);
        return it == afm.glyphs.end() ? fallback : it->second.bottom;
    };
    // The AFM key comes first, then the top of a typical letter's box, then a fixed number.
    int capHeight = int(afm.number("CapHeight", top("H", 700)));
    int xHeight = int(afm.number("XHeight", top("x", 500)));
    // Here a key of 0 counts as missing too. Descender is negative in an AFM and is stored
    // positive: -217 becomes 217.
    int lowerAscent = int(afm.number("Ascender")) ? int(afm.number("Ascender")) : top("d", capHeight);
    int lowerDescent = int(afm.number("Descender")) ? int(-afm.number("Descender")) : -bottom("p", -200);
    double italic = afm.number("ItalicAngle");
    bool fixed = afm.keys["IsFixedPitch"] == "true" || dbcs;
    int weight = WeightOf(afm.keys["Weight"]);
    // These are the Windows FF_ family values. A family name not listed here falls to decorative,
    // 0x50.
    int familyBits = family == "roman" ? 0x10 : family == "swiss" ? 0x20 : family == "modern" ? 0x30
                     : family == "script" ? 0x40 : 0x50;
    int underlinePosition = int(afm.number("UnderlinePosition", -100));
    int underlineThickness = int(afm.number("UnderlineThickness", 50));

    Out o;
    // PFMHEADER (117 bytes).
    o.u16(0x100);
    o.u32(0);   // dfSize, below
    std::string copyright = afm.keys["Notice"].substr(0, 59);
    o.b += copyright;
    // The notice was cut to 59 characters, so at least one NUL always ends the 60-byte field.
    o.b.append(60 - copyright.size(), '\0');
    o.u16(0x81);              // dfType: PostScript device font
    o.u16(10);                // dfPoints
    o.u16(300);               // dfVertRes
    o.u16(300);               // dfHorizRes
    o.u16(ascent);
    o.u16(internalLeading);
    o.u16(196);               // dfExternalLeading
    o.u8(italic != 0);
    o.u8(0);
    o.u8(0);
    o.u16(weight);
    o.u8(charset);
    // A width of 0 here tells readers that the font is proportional.
    o.u16(fixed ? maxWidth : 0);
    o.u16(1000);              // dfPixHeight
    // The low bit is set for variable pitch, the reverse of what the name "fixed" might suggest.
    o.u8(familyBits | (fixed ? 0 : 1));
    // With no glyph found, count is 0 and the test avoids a division by zero.
    o.u16(count ? int(std::lround(double(sum) / count)) : 0);
    o.u16(maxWidth);
    o.u8(first);
    o.u8(last);
    // Stored relative to the first character: 149 - 32 = 117.
    o.u8(149 - first);        // dfDefaultChar (bullet)
    o.u8(32 - first);         // dfBreakChar (space)
    o.u16(0);
    // Position of the device name's offset; the face name's offset follows 4 bytes later. Both are
    // filled in once the strings have been placed.
    const size_t device_at = o.b.size();
    o.u32(0);                 // dfDevice
    o.u32(0);                 // dfFace
    o.u32(0);
    o.u32(0);
    // Later offsets rest on this size, so a field added or dropped above stops the tool here.
    if (o.b.size() != 117) {
        fprintf(stderr, "mkpfm: header is %zu bytes\n", o.b.size());
        return 1;
    }
    // PFMEXTENSION (30 bytes).
    const size_t ext = o.b.size();
    // The size word and seven 32-bit offsets, 2 + 28 = 30 bytes. An offset left at 0 means that
    // the table is absent.
    o.u16(30);
    for (int i = 0; i < 7; ++i)
        o.u32(0);
    o.at32(device_at, unsigned(o.b.size()));
    o.text(device);
    o.at32(device_at + 4, unsigned(o.b.size()));
    o.text(face);
    // EXTTEXTMETRIC (52 bytes).
    o.at32(ext + 2, unsigned(o.b.size()));
    // 26 words make the 52 bytes given in the first one. The slant is in tenths of a degree, so an
    // angle of -12 becomes -120, and the pair count near the end must agree with the kerning
    // table.
    const int etm[26] = {52, 240, 0, 1000, 3, 1000, 1000, capHeight, xHeight, lowerAscent, lowerDescent,
                         int(std::lround(italic * 10)), -500, 250, 500, 500, -underlinePosition,
                         underlineThickness, 0, 0, 0, 0, xHeight / 2, underlineThickness, int(kerns.size()), 0};
    for (int v : etm)
        o.u16(v);
    // Widths.
    if (!dbcs) {
        // 224 widths, one for each code from 32 to 255.
        o.at32(ext + 6, unsigned(o.b.size()));
        for (int w : widths)
            o.u16(w);
    }
    // The PostScript name.
    o.at32(ext + 22, unsigned(o.b.size()));
    o.text(psName);
    // Pair kerning: a count, then {first, second, amount}.
    if (!kerns.empty()) {
        o.at32(ext + 14, unsigned(o.b.size()));
        o.u16(int(kerns.size()));
        for (auto [pair, amount] : kerns) {
            o.u16(pair);
            o.u16(amount);
        }
    }
    // dfSize sits at byte 2, after the version word, and can be set only now that the last table
    // is in place.
    o.at32(2, unsigned(o.b.size()));
    FILE* f = fopen(argv[1], "wb");
    // fclose is checked as well, because buffered data may fail to reach the disk only then.
    if (!f || fwrite(o.b.data(), 1, o.b.size(), f) != o.b.size() || fclose(f) != 0) {
        fprintf(stderr, "mkpfm: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
