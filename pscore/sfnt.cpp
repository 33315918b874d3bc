// TrueType tables for Type 42 fonts: the face's file parsed (also inside a collection), the
// kept tables copied and given a new directory, the character map read and the glyf strings
// planned.  Every offset and length that comes from the file is checked before it is used.
#include "pssfnt.h"
#include "heap.h"
#include "device.h"
#include "settings.h"
#include "modeldata/programs.h"
#include <cstring>

namespace {

// A bounded big-endian view of bytes.
struct Span {
    const BYTE* p = nullptr;
    ULONG n = 0;
    bool has(ULONGLONG at, ULONGLONG len) const { return at <= n && len <= n - at; }
    USHORT u16(ULONG at) const { return static_cast<USHORT>((p[at] << 8) | p[at + 1]); }
    ULONG u32(ULONG at) const {
        return (ULONG(p[at]) << 24) | (ULONG(p[at + 1]) << 16) | (ULONG(p[at + 2]) << 8) | p[at + 3];
    }
};

inline void Put16(BYTE* at, ULONG v) {
    at[0] = static_cast<BYTE>(v >> 8);
    at[1] = static_cast<BYTE>(v);
}
inline void Put32(BYTE* at, ULONG v) {
    Put16(at, v >> 16);
    Put16(at + 2, v);
}

// The kept tables in directory order, then the two the core reads for itself.
const char kTags[SFNT_DIRECTORY_MAX][5] = {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx",
                                           "loca", "maxp", "prep", "cmap", "post"};
constexpr int kDirectoryTags = 9;

// The offset table of a font at `at`: FALSE unless it is a TrueType offset table whose records
// lie inside the file.
bool OffsetTable(const Span& file, ULONG at, ULONG* count) {
    if (!file.has(at, 12) || file.u32(at) != 0x00010000u)
        return false;
    *count = file.u16(at + 4);
    return file.has(at + 12ull, 16ull * *count);
}

// The table record of a tag; its offset and length checked against the file.
bool FindTable(const Span& file, ULONG at, ULONG count, const char* tag, ULONG* record, bool* bad) {
    for (ULONG i = 0; i < count; ++i) {
        ULONG r = at + 12 + 16 * i;
        if (memcmp(file.p + r, tag, 4) != 0)
            continue;
        if (!file.has(file.u32(r + 8), file.u32(r + 12))) {
            *bad = true;
            return false;
        }
        *record = r;
        return true;
    }
    return false;
}

// Whether the font's "name" table gives the face name as family (1) or full name (4) on
// platform 3.  A record or storage outside the table sets bad.
bool NameMatches(const Span& file, ULONG at, ULONG count, const WCHAR* faceName, bool* bad) {
    ULONG record;
    if (!FindTable(file, at, count, "name", &record, bad))
        return false;
    Span name{file.p + file.u32(record + 8), file.u32(record + 12)};
    if (!name.has(0, 6))
        return (*bad = true), false;
    ULONG records = name.u16(2);
    ULONG storage = name.u16(4);
    if (!name.has(6, 12ull * records) || storage > name.n)
        return (*bad = true), false;
    ULONG faceLength = 0;
    while (faceName && faceName[faceLength])
        ++faceLength;
    for (ULONG i = 0; i < records; ++i) {
        ULONG r = 6 + 12 * i;
        ULONG length = name.u16(r + 8);
        ULONGLONG offset = ULONGLONG(storage) + name.u16(r + 10);
        if (!name.has(offset, length))
            return (*bad = true), false;
        USHORT id = name.u16(r + 6);
        if (name.u16(r) != 3 || (id != 1 && id != 4) || length != 2 * faceLength || !faceLength)
            continue;
        bool same = true;
        for (ULONG k = 0; k < faceLength && same; ++k)
            same = name.u16(static_cast<ULONG>(offset) + 2 * k) == faceName[k];
        if (same)
            return true;
    }
    return false;
}

// The offset table to use: the file's own, or the collection's font named faceName.
bool ChooseFont(const Span& file, const WCHAR* faceName, ULONG* at, ULONG* count) {
    if (!file.has(0, 12))
        return false;
    if (memcmp(file.p, "ttcf", 4) != 0) {
        *at = 0;
        bool bad = false;
        if (!OffsetTable(file, 0, count))
            return false;
        NameMatches(file, 0, *count, faceName, &bad);
        return !bad;
    }
    if (file.u32(4) != 0x00010000u)
        return false;
    ULONG fonts = file.u32(8);
    if (!file.has(12, 4ull * fonts))
        return false;
    for (ULONG i = 0; i < fonts; ++i)
        if (!file.has(file.u32(12 + 4 * i), 12))
            return false;
    for (ULONG i = 0; i < fonts; ++i) {
        ULONG offset = file.u32(12 + 4 * i);
        ULONG n;
        if (!OffsetTable(file, offset, &n))
            return false;
        bool bad = false;
        bool match = NameMatches(file, offset, n, faceName, &bad);
        if (bad)
            return false;
        if (match) {
            *at = offset;
            *count = n;
            return true;
        }
    }
    return false;
}

Span Table(const SfntInfo* info, INT index) {
    if (index < 0)
        return {};
    return Span{info->tables[index], info->tableLength[index]};
}

// Code page 1252 meanings of the codes 128-159 (0: none).
const USHORT k1252High[32] = {0,    0,    8218, 402,  8222, 8230, 8224, 8225, 710,  8240, 352,
                              8249, 338,  0,    0,    0,    0,    8216, 8217, 8220, 8221, 8226,
                              8211, 8212, 732,  8482, 353,  8250, 339,  0,    0,    376};

// Format 4: the glyph of every code below cmapCount.  FALSE for a malformed subtable.
bool ReadFormat4(const Span& cmap, ULONG at, SfntInfo* info) {
    if (!cmap.has(at, 14))
        return false;
    ULONG segX2 = cmap.u16(at + 6);
    if (segX2 == 0 || (segX2 & 1))
        return false;
    ULONG segs = segX2 / 2;
    ULONG ends = at + 14, starts = ends + segX2 + 2, deltas = starts + segX2, ranges = deltas + segX2;
    if (!cmap.has(ends, 4ull * segX2 + 2))
        return false;
    ULONG count = 0;
    bool sorted = true;
    for (ULONG s = 0; s < segs; ++s) {
        USHORT end = cmap.u16(ends + 2 * s);
        if (s && end < cmap.u16(ends + 2 * (s - 1)))
            sorted = false;
        if (end != 0xFFFF && end + 1u > count)
            count = end + 1u;
    }
    for (ULONG s = 0; s < segs; ++s)
        if (cmap.u16(ends + 2 * s) == 0xFFFF && cmap.u16(starts + 2 * s) < 0xFFFF)
            count = 65535;
    info->cmapCount = count;
    if (!count)
        return true;
    info->cmap = static_cast<USHORT*>(PSMemAlloc(count * 2));
    if (!info->cmap)
        return false;
    ULONG symbolBase = cmap.u16(starts) & 0xFF00;
    for (ULONG k = 0; k < count; ++k) {
        ULONG ch = k;
        if (info->unicodeCmap) {
            if (k == 127 || (k >= 128 && k < 160 && !k1252High[k - 128])) {
                info->cmap[k] = 0;
                continue;
            }
            if (k >= 128 && k < 160)
                ch = k1252High[k - 128];
        } else if (k < 256) {
            ch = symbolBase | k;
        }
        // The first segment whose end code is at or above the character.
        ULONG s = 0;
        if (sorted) {
            ULONG lo = 0, hi = segs;
            while (lo < hi) {
                ULONG mid = (lo + hi) / 2;
                if (cmap.u16(ends + 2 * mid) >= ch)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            s = lo;
        } else {
            while (s < segs && cmap.u16(ends + 2 * s) < ch)
                ++s;
        }
        USHORT glyph = 0;
        if (s < segs && !(s == segs - 1 && cmap.u16(ends + 2 * s) == 0xFFFF)) {
            USHORT start = cmap.u16(starts + 2 * s);
            USHORT delta = cmap.u16(deltas + 2 * s);
            USHORT range = cmap.u16(ranges + 2 * s);
            if (ch >= start) {
                if (range) {
                    ULONGLONG where = ULONGLONG(ranges) + 2 * s + range + 2ull * (ch - start);
                    if (!cmap.has(where, 2))
                        return false;
                    glyph = cmap.u16(static_cast<ULONG>(where));
                    if (glyph)
                        glyph = static_cast<USHORT>(glyph + delta);
                } else {
                    glyph = static_cast<USHORT>(ch + delta);
                }
            }
        }
        info->cmap[k] = glyph;
    }
    return true;
}

bool ReadCmap(SfntInfo* info) {
    Span cmap = Table(info, info->cmapIndex);
    if (!cmap.n)
        return true;
    if (!cmap.has(0, 4))
        return false;
    ULONG records = cmap.u16(2);
    if (!cmap.has(4, 8ull * records))
        return false;
    if (!records)
        return true;
    ULONG chosen = 0;
    for (ULONG i = 0; i < records; ++i) {
        if (cmap.u16(4 + 8 * i) == 3) {
            chosen = i;
            break;
        }
    }
    ULONG r = 4 + 8 * chosen;
    info->unicodeCmap = cmap.u16(r) == 3 && cmap.u16(r + 2) == 1;
    ULONG at = cmap.u32(r + 4);
    if (!cmap.has(at, 2))
        return false;
    switch (cmap.u16(at)) {
    case 0:
        if (!cmap.has(at, 262))
            return false;
        info->cmapCount = 256;
        info->cmap = static_cast<USHORT*>(PSMemAlloc(256 * 2));
        if (!info->cmap)
            return false;
        for (ULONG k = 0; k < 256; ++k)
            info->cmap[k] = cmap.p[at + 6 + k];
        return true;
    case 4:
        return ReadFormat4(cmap, at, info);
    case 6: {
        if (!cmap.has(at, 10))
            return false;
        ULONG first = cmap.u16(at + 6), entries = cmap.u16(at + 8);
        if (first + entries > 65536 || !cmap.has(at + 10, 2ull * entries))
            return false;
        info->cmapCount = first + entries;
        if (!info->cmapCount)
            return true;
        info->cmap = static_cast<USHORT*>(PSMemAlloc(info->cmapCount * 2));
        if (!info->cmap)
            return false;
        for (ULONG k = 0; k < info->cmapCount; ++k)
            info->cmap[k] = k < first ? 0 : cmap.u16(at + 10 + 2 * (k - first));
        return true;
    }
    default:
        return true;
    }
}

// The byte range of a glyph in "glyf" (checked at load: non-decreasing, inside the table).
void GlyphRange(const SfntInfo* info, ULONG glyph, ULONG* start, ULONG* end) {
    Span loca = Table(info, info->locaIndex);
    if (info->longLoca) {
        *start = loca.u32(4 * glyph);
        *end = loca.u32(4 * glyph + 4);
    } else {
        *start = loca.u16(2 * glyph) * 2u;
        *end = loca.u16(2 * glyph + 2) * 2u;
    }
}

// Walks the component records of a composite glyph; f(component id) for each.  FALSE when a
// record lies outside the glyph or names a glyph at or above numGlyphs.
template <typename F>
bool ForEachComponent(const SfntInfo* info, ULONG glyph, F f) {
    ULONG start, end;
    GlyphRange(info, glyph, &start, &end);
    if (end - start < 10)
        return true;
    Span g{info->tables[info->glyfIndex] + start, end - start};
    if (static_cast<SHORT>(g.u16(0)) >= 0)
        return true;
    ULONG at = 10;
    for (;;) {
        if (!g.has(at, 4))
            return false;
        USHORT flags = g.u16(at);
        ULONG id = g.u16(at + 2);
        if (id >= info->numGlyphs)
            return false;
        ULONG size = 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008)
            size += 2;
        else if (flags & 0x0040)
            size += 4;
        else if (flags & 0x0080)
            size += 8;
        if (!g.has(at, size))
            return false;
        if (!f(id))
            return false;
        at += size;
        if (!(flags & 0x0020))
            return true;
    }
}

constexpr int kComponentDepth = 16;

// Every composite's components resolve without a cycle and within the depth bound.
bool CheckComposites(const SfntInfo* info) {
    BYTE* state = static_cast<BYTE*>(PSMemAlloc(info->numGlyphs ? info->numGlyphs : 1));
    if (!state)
        return false;
    memset(state, 0, info->numGlyphs);   // 0 unseen, 1 in progress, 2 good
    struct Walk {
        const SfntInfo* info;
        BYTE* state;
        bool visit(ULONG glyph, int depth) {
            if (state[glyph] == 2)
                return true;
            if (state[glyph] == 1 || depth > kComponentDepth)
                return false;
            state[glyph] = 1;
            bool ok = ForEachComponent(info, glyph, [&](ULONG id) { return visit(id, depth + 1); });
            state[glyph] = ok ? 2 : 1;
            return ok;
        }
    } walk{info, state};
    bool ok = true;
    for (ULONG g = 0; g < info->numGlyphs && ok; ++g)
        ok = walk.visit(g, 0);
    PSMemFree(state);
    return ok;
}

// "hhea" and "hmtx" agree with numGlyphs: the long metrics and the side bearings of the rest
// are all in the table.  A face without them has no advances.
bool CheckMetrics(const SfntInfo* info) {
    Span hhea = Table(info, info->hheaIndex), hmtx = Table(info, info->hmtxIndex);
    if (info->hheaIndex < 0 && info->hmtxIndex < 0)
        return true;
    if (hhea.n < 36)
        return false;
    ULONG metrics = hhea.u16(34);
    return metrics && metrics <= info->numGlyphs &&
           hmtx.has(0, 4ull * metrics + 2ull * (info->numGlyphs - metrics));
}

// Reads "head", "maxp" and "loca" and cuts "glyf" into its strings.
bool PlanGlyf(SfntInfo* info, ULONG budgetKB) {
    Span head = Table(info, info->headIndex), maxp = Table(info, info->maxpIndex);
    Span loca = Table(info, info->locaIndex), glyf = Table(info, info->glyfIndex);
    if (info->glyfIndex < 0 || info->locaIndex < 0 || head.n < 54 || maxp.n < 6)
        return false;
    SHORT format = static_cast<SHORT>(head.u16(50));
    if ((format != 0 && format != 1) || head.u16(18) == 0)
        return false;
    info->longLoca = format == 1;
    info->numGlyphs = maxp.u16(4);
    if (!info->numGlyphs || !loca.has(0, ULONGLONG(info->numGlyphs + 1) * (info->longLoca ? 4 : 2)))
        return false;
    ULONG previous = 0;
    for (ULONG g = 0; g < info->numGlyphs; ++g) {
        ULONG start, end;
        GlyphRange(info, g, &start, &end);
        if (start < previous || end < start || end > glyf.n || end - start > 65534)
            return false;
        previous = start;
    }
    // Pieces: a new one starts at a glyph whose end would push the current one over the limit;
    // the last one runs to the end of the table.
    USHORT* sizes = static_cast<USHORT*>(PSMemAlloc((info->numGlyphs + 1) * 2));
    if (!sizes)
        return false;
    ULONG pieces = 0, pieceStart = 0;
    for (ULONG g = 0; g < info->numGlyphs; ++g) {
        ULONG start, end;
        GlyphRange(info, g, &start, &end);
        if (end - pieceStart > SFNT_PIECE_LIMIT && start > pieceStart) {
            sizes[pieces++] = static_cast<USHORT>(start - pieceStart);
            pieceStart = start;
        }
        if (end - pieceStart > SFNT_PIECE_LIMIT) {   // a long glyph stands alone
            sizes[pieces++] = static_cast<USHORT>(end - pieceStart);
            pieceStart = end;
        }
    }
    ULONG last = (glyf.n - pieceStart + 3) & ~3u;
    if (last || !pieces) {
        if (last > 65534) {
            PSMemFree(sizes);
            return false;
        }
        sizes[pieces++] = static_cast<USHORT>(last);
    }
    ULONGLONG total = 0;
    for (ULONG i = 0; i < pieces; ++i)
        total += sizes[i];
    info->pieceSize = sizes;
    info->pieceCount = static_cast<USHORT>(pieces);
    if (budgetKB && total > ULONGLONG(budgetKB) * 1024)
        return false;
    // The directory string is 0; the tables before "glyf" take their strings first.
    ULONG index = 1;
    for (INT t = 0; t < info->glyfIndex; ++t)
        index += info->tableLength[t] ? (info->tableLength[t] + SFNT_STRING_LIMIT - 1) / SFNT_STRING_LIMIT : 1;
    info->glyfStringIndex = index;
    info->sent = PSBitSetCreate(info->numGlyphs);
    return info->sent && CheckComposites(info) && CheckMetrics(info);
}

}  // namespace

BOOL PSParseSfnt(const BYTE* data, ULONG size, const WCHAR* faceName, ULONG budgetKB, SfntInfo* info) {
    if (!info)
        return FALSE;
    memset(info, 0, sizeof(*info));
    info->glyfIndex = info->locaIndex = info->headIndex = info->hheaIndex = -1;
    info->hmtxIndex = info->maxpIndex = info->cmapIndex = info->postIndex = -1;
    if (!data)
        return FALSE;
    Span file{data, size};
    ULONG at, count;
    if (!ChooseFont(file, faceName, &at, &count))
        return FALSE;
    INT* slots[SFNT_DIRECTORY_MAX] = {nullptr, nullptr, &info->glyfIndex, &info->headIndex, &info->hheaIndex,
                                      &info->hmtxIndex, &info->locaIndex, &info->maxpIndex, nullptr,
                                      &info->cmapIndex, &info->postIndex};
    bool ok = true;
    ULONG offset = 12;
    for (int t = 0; t < SFNT_DIRECTORY_MAX && ok; ++t) {
        ULONG record;
        bool bad = false;
        if (!FindTable(file, at, count, kTags[t], &record, &bad)) {
            ok = !bad;
            continue;
        }
        ULONG length = file.u32(record + 12);
        if (length > SFNT_TABLE_LIMIT) {
            ok = false;
            break;
        }
        ULONG slot = info->loadedCount;
        info->tables[slot] = static_cast<BYTE*>(PSMemAlloc(length ? length : 1));
        if (!info->tables[slot]) {
            ok = false;
            break;
        }
        memcpy(info->tables[slot], data + file.u32(record + 8), length);
        info->tableLength[slot] = length;
        if (slots[t])
            *slots[t] = static_cast<INT>(slot);
        ++info->loadedCount;
        if (t < kDirectoryTags) {
            memcpy(info->directory[info->tableCount], data + record, 16);
            ++info->tableCount;
        }
    }
    if (ok) {
        offset = 12 + 16 * info->tableCount;
        for (ULONG t = 0; t < info->tableCount; ++t) {
            Put32(info->directory[t] + 8, offset);
            offset += (info->tableLength[t] + 3) & ~3u;
        }
        ULONG power = 1, log2 = 0;
        while (power * 2 <= info->tableCount) {
            power *= 2;
            ++log2;
        }
        memcpy(info->header, data + at, 4);
        Put16(info->header + 4, info->tableCount);
        Put16(info->header + 6, 16 * power);
        Put16(info->header + 8, log2);
        Put16(info->header + 10, 16 * info->tableCount - 16 * power);
        ok = PlanGlyf(info, budgetKB) && ReadCmap(info);
    }
    if (!ok) {
        PSFreeSfnt(info);
        return FALSE;
    }
    info->parsed = TRUE;
    return TRUE;
}

BOOL PSLoadSfntFile(PDEV* pdev, const BYTE* file, ULONG size, const WCHAR* faceName, SfntInfo* info) {
    const PSL2DataBlock* psl2 = pdev ? PSModelPSL2Data(pdev->pMCB) : nullptr;
    return PSParseSfnt(file, size, faceName, psl2 ? psl2->dwWord51 : 0, info);
}

void PSFreeSfnt(SfntInfo* info) {
    if (!info)
        return;
    for (ULONG i = 0; i < SFNT_TABLE_SLOTS; ++i)
        PSMemFree(info->tables[i]);
    PSMemFree(info->cmap);
    PSMemFree(info->pieceSize);
    PSMemFree(info->sent);
    memset(info, 0, sizeof(*info));
    info->glyfIndex = info->locaIndex = info->headIndex = info->hheaIndex = -1;
    info->hmtxIndex = info->maxpIndex = info->cmapIndex = info->postIndex = -1;
}

ULONG PSGlyphAdvance(const SfntInfo* info, ULONG glyph) {
    if (!info || !info->parsed)
        return 0;
    Span hhea = Table(info, info->hheaIndex), hmtx = Table(info, info->hmtxIndex);
    if (hhea.n < 36 || glyph >= info->numGlyphs)
        return 0;
    ULONG metrics = hhea.u16(34);
    // The long metrics and the left side bearings of the rest must all be there.
    if (!metrics || metrics > info->numGlyphs ||
        !hmtx.has(0, 4ull * metrics + 2ull * (info->numGlyphs - metrics)))
        return 0;
    return hmtx.u16(4 * (glyph < metrics ? glyph : metrics - 1));
}

ULONG PSCodeAdvance(const SfntInfo* info, ULONG code) {
    if (!info || code >= info->cmapCount || !info->cmap)
        return 0;
    return PSGlyphAdvance(info, info->cmap[code]);
}

ULONG PSSfntUnitsPerEm(const SfntInfo* info) {
    Span head = info ? Table(info, info->headIndex) : Span{};
    return head.n >= 54 ? head.u16(18) : 0;
}
