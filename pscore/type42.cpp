// Type 42 font programs from a parsed sfnt: the font dictionary with its "sfnts" strings, the
// glyph outlines added one by one ("AddGlyf") and the characters entered ("AddChar").
#include "pssfnt.h"
#include "psfontfmt.h"
#include "heap.h"
#include "convert.h"
#include "writers.h"
#include "filters.h"
#include "device.h"
#include <cstring>

namespace {

// Writes a TrueType font as a Type 42 dictionary and then feeds it glyphs on demand. The glyf
// table is only reserved as empty strings; outlines are sent later, at the offsets they have in
// the original table, and the other tables go out in full. The sent bits in SfntInfo keep an
// outline from being written twice, across fonts that share the same strings too. The font must be
// written before characters are added, and adding a character sends its outline first.
inline SHORT S16(const BYTE* p) { return static_cast<SHORT>((p[0] << 8) | p[1]); }

// One string of the "sfnts" array (or of a glyph), "<~" ... "~>" or "<" ... ">".
BOOL WriteString(PDEV* pdev, const BYTE* bytes, ULONG length, ULONG zeros) {
    BOOL a85 = PSFontASCII85(pdev);
    if (!PSWriteString(pdev, a85 ? "<~" : "<", PSWRITE_DRIVER))
        return FALSE;
    // The opening delimiter is written before the filter is pushed, otherwise it would be encoded
    // as data.
    if (!PSPushFilter(pdev, a85 ? FILTER_ASCII85 : FILTER_ASCIIHEX, nullptr))
        return FALSE;
    static const BYTE kZeros[8] = {};
    BOOL ok = PSWrite(pdev, bytes, length, PSWRITE_DRIVER);
    while (ok && zeros) {
        ULONG n = zeros < sizeof(kZeros) ? zeros : sizeof(kZeros);
        ok = PSWrite(pdev, kZeros, n, PSWRITE_DRIVER);
        zeros -= n;
    }
    // The pop comes first in the expression so that it runs even after a failed write; the other
    // way round, the filter would stay on the device.
    return PSPopFilter(pdev) && ok;
}

BOOL SendGlyph(PDEV* pdev, const CHAR* fontName, SfntInfo* info, ULONG glyph, int depth) {
    if (glyph >= info->numGlyphs || depth > 16)
        return FALSE;
    if (PSBitSetTest(info->sent, glyph))
        return TRUE;
    const BYTE* loca = info->tables[info->locaIndex];
    ULONG start, end;
    // The glyph ends where the next entry starts. Long entries are byte offsets, short ones hold
    // half the offset: 0x0123 stands for byte 0x0246.
    if (info->longLoca) {
        const BYTE* p = loca + 4 * glyph;
        start = (ULONG(p[0]) << 24) | (ULONG(p[1]) << 16) | (ULONG(p[2]) << 8) | p[3];
        end = (ULONG(p[4]) << 24) | (ULONG(p[5]) << 16) | (ULONG(p[6]) << 8) | p[7];
    } else {
        const BYTE* p = loca + 2 * glyph;
        start = ((p[0] << 8) | p[1]) * 2u;
        end = ((p[2] << 8) | p[3]) * 2u;
    }
    // A glyph without an outline, such as a space, needs no data and simply counts as sent.
    if (end <= start) {
        PSBitSetAdd(info->sent, glyph);
        return TRUE;
    }
    const BYTE* g = info->tables[info->glyfIndex] + start;
    ULONG length = end - start;
    // A composite's components go first (their records and the absence of cycles were checked
    // at load; the depth bound stops anything else).
    if (length >= 10 && S16(g) < 0) {
        // Component records start after the 10-byte glyph header. Flag 0x0020 announces another
        // record; the other bits give the size of this one. Flags 0x0023 mean word arguments and
        // no scale, so the step is 4 + 4 + 0 = 8 bytes.
        for (ULONG at = 10; at + 4 <= length;) {
            USHORT flags = static_cast<USHORT>((g[at] << 8) | g[at + 1]);
            ULONG id = (g[at + 2] << 8) | g[at + 3];
            if (!SendGlyph(pdev, fontName, info, id, depth + 1))
                return FALSE;
            if (!(flags & 0x0020))
                break;
            at += 4 + ((flags & 0x0001) ? 4 : 2) +
                  ((flags & 0x0008) ? 2 : (flags & 0x0040) ? 4 : (flags & 0x0080) ? 8 : 0);
        }
    }
    // Finds the reserved string that holds this outline. With pieces of 60000 and 50000 bytes,
    // start 70000 falls in piece 1 at offset 10000.
    ULONG piece = 0, pieceStart = 0;
    while (piece < info->pieceCount && start >= pieceStart + info->pieceSize[piece])
        pieceStart += info->pieceSize[piece++];
    // An outline must lie wholly within one piece, because AddGlyf is given a single string index
    // and offset.
    if (piece >= info->pieceCount || end > pieceStart + info->pieceSize[piece])
        return FALSE;
    // Long data ends its last line, so that what follows cannot push it past 255 bytes.
    if (PSPrintf(pdev, "%u\n", start - pieceStart) < 0 || !WriteString(pdev, g, length, 0) ||
        PSPrintf(pdev, length > 40 ? "\n%u %s AddGlyf\n" : " %u %s AddGlyf\n", info->glyfStringIndex + piece,
                 fontName) < 0)
        return FALSE;
    // Marked only after the write succeeded, so a failed glyph can be tried again.
    PSBitSetAdd(info->sent, glyph);
    return TRUE;
}

}  // namespace

BOOL PSWriteType42Font(PDEV* pdev, SfntInfo* info, const CHAR* name, const CHAR* baseName, INT chunk,
                       BOOL oblique, BOOL latinNames) {
    if (!pdev || !info || !info->parsed || !name || !baseName)
        return FALSE;
    PSCopyText(info->name, baseName, sizeof(info->name));
    const BYTE* head = info->tables[info->headIndex];
    // Units per em, the divisor in the box and underline values below; zero would make the
    // printer's div fail.
    LONG upem = (head[18] << 8) | head[19];
    if (!upem)
        return FALSE;
    LONG underPos = 0, underThick = 0;
    // Underline position and thickness are at bytes 8 and 10 of the post table; without a long
    // enough table both stay 0.
    if (info->postIndex >= 0 && info->tableLength[info->postIndex] >= 12) {
        underPos = S16(info->tables[info->postIndex] + 8);
        underThick = S16(info->tables[info->postIndex] + 10);
    }
    // The matrix is for a one-unit em, so font units are written as divisions, leaving the
    // arithmetic to the printer. Oblique gives a slant of 0.375, upright prints 0.0.
    BOOL ok = PSPrintf(pdev, "/%s dup 13 dict dup begin\n/FontName (%s) def\n/FontType 42 def\n", name, name) > 0 &&
              PSPrintf(pdev, "/FontMatrix [1 0 0.%d 1 0 0] def\n/PaintType 0 def\n", oblique ? 375 : 0) > 0 &&
              PSPrintf(pdev, "/FontBBox [%d %d div %d %d div %d %d div %d %d div] def\n", S16(head + 36), upem,
                       S16(head + 38), upem, S16(head + 40), upem, S16(head + 42), upem) > 0 &&
              PSPrintf(pdev, "/FontInfo 2 dict def\nFontInfo /UnderlinePosition %d %d div put\n", underPos, upem) > 0 &&
              PSPrintf(pdev, "FontInfo /UnderlineThickness %d %d div put\n", underThick, upem) > 0 &&
              PSPrintf(pdev, "/UnderlinePosition %d %d div def\n/UnderlineThickness %d %d div def\n", underPos, upem,
                       underThick, upem) > 0;
    // LATENC is read at code + 1, and a 0 there becomes .notdef. Without Latin names all 256 codes
    // start as .notdef.
    if (ok)
        ok = PSWriteString(pdev,
                           latinNames ? "/Encoding 256 array def 0 1 255 { Encoding exch dup LATENC exch 1 add get "
                                        "dup 0 eq { pop /.notdef } if put }for\n"
                                      : "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for def\n",
                           PSWRITE_DRIVER) &&
             PSWriteString(pdev, "/CharStrings 256 dict dup begin /.notdef 0 def\nend def\n", PSWRITE_DRIVER);
    // Later chunks borrow the sfnts array of the _000 font, which must therefore have been defined
    // first.
    if (ok && chunk > 0) {
        ok = PSPrintf(pdev, "/sfnts %s_000 /sfnts get def", baseName) > 0;
    } else if (ok) {
        ok = PSWriteString(pdev, "/sfnts [\n", PSWRITE_DRIVER);
        // The buffer relies on tableCount being at most SFNT_DIRECTORY_MAX.
        BYTE directory[12 + 16 * SFNT_DIRECTORY_MAX];
        memcpy(directory, info->header, 12);
        memcpy(directory + 12, info->directory, 16 * info->tableCount);
        ok = ok && WriteString(pdev, directory, 12 + 16 * info->tableCount, 0) &&
             PSWriteString(pdev, "\n", PSWRITE_DRIVER);
        for (ULONG t = 0; ok && t < info->tableCount; ++t) {
            if (static_cast<INT>(t) == info->glyfIndex) {
                // Leaves one empty string per piece in the array, a byte longer than the piece:
                // sizes 60000 and 50000 give strings of 60001 and 50001 bytes.
                ok = PSWriteString(pdev, "[\n", PSWRITE_DRIVER);
                for (ULONG p = 0; ok && p < info->pieceCount; ++p)
                    ok = PSPrintf(pdev, "%u\n", info->pieceSize[p] + 1u) > 0;
                ok = ok && PSWriteString(pdev, "] {string} forall\n", PSWRITE_DRIVER);
                continue;
            }
            ULONG length = info->tableLength[t];
            ULONG at = 0;
            // Runs at least once, so an empty table still yields a string.
            do {
                ULONG n = length - at > SFNT_STRING_LIMIT ? SFNT_STRING_LIMIT : length - at;
                bool last = at + n == length;
                // The last string is padded to a multiple of 4, and each string gets one further
                // byte, the trailing pad byte of Type 42. A length of 54 gives 2 + 1 = 3 zeros.
                ULONG zeros = (last ? ((4 - (length & 3)) & 3) : 0) + 1;
                ok = WriteString(pdev, info->tables[t] + at, n, zeros) && PSWriteString(pdev, "\n", PSWRITE_DRIVER);
                at += n;
            } while (ok && at < length);
        }
        ok = ok && PSWriteString(pdev, "] def", PSWRITE_DRIVER);
    }
    // Keeps the dictionary under the font's own name, where later chunks look up sfnts, and
    // registers a copy. The copy is shallow, so both share the same strings.
    ok = ok && PSWriteString(pdev, " end dup 3 1 roll def 13 dict copy definefont pop\n", PSWRITE_DRIVER);
    if (!ok)
        return FALSE;
    CHAR strings[84];
    // Chunked fonts keep their outlines in the _000 font, a single font in itself. Glyph 0 is sent
    // at once; for later chunks its sent bit makes that a no-op.
    if (chunk >= 0)
        PSSprintf(strings, sizeof(strings), "%s_000", baseName);
    else
        PSCopyText(strings, name, sizeof(strings));
    return PSSendGlyf(pdev, strings, info, 0);
}

BOOL PSSendGlyf(PDEV* pdev, const CHAR* fontName, SfntInfo* info, ULONG glyph) {
    if (!pdev || !fontName || !info || !info->parsed)
        return FALSE;
    return SendGlyph(pdev, fontName, info, glyph, 0);
}

BOOL PSAddType42Char(PDEV* pdev, SfntInfo* info, ULONG handle, INT charCode, ULONG code, const CHAR* fontName,
                     const CHAR* stringsFont, const CHAR* glyphName) {
    if (!pdev || !info || !info->parsed || !fontName || !stringsFont)
        return FALSE;
    // The low 16 bits of the handle are the glyph index, unless charCode has a nonzero cmap entry.
    // A negative charCode skips the lookup.
    ULONG glyph = handle & 0xFFFF;
    if (charCode >= 0 && static_cast<ULONG>(charCode) < info->cmapCount && info->cmap[charCode])
        glyph = info->cmap[charCode];
    if (glyph >= info->numGlyphs)
        return FALSE;
    if (!PSSendGlyf(pdev, stringsFont, info, glyph))
        return FALSE;
    // The font already has .notdef as glyph 0, so no character is entered for it.
    if (glyph == 0)
        return TRUE;
    if (glyphName)
        return PSPrintf(pdev, "%s %d %l %s AddChar\n", glyphName, glyph, code, fontName) > 0;
    // Without a given name one is made from the code in hex: 65 becomes /G41.
    return PSPrintf(pdev, "/G%X %d %l %s AddChar\n", code, glyph, code, fontName) > 0;
}
