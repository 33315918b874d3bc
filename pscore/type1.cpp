// Type 1 font programs from glyph outlines: the clear-text dictionary, the eexec-encrypted
// private part and one encrypted charstring per glyph, built from the engine's glyph paths.
#include "psfontfmt.h"
#include "heap.h"
#include "writers.h"
#include "filters.h"
#include "device.h"
#include <cmath>
#include <cstring>

namespace {

// Turns glyph paths into Type 1 charstrings and wraps them in a font program that callers write in
// steps. PSWriteType1Program or PSReopenType1Program opens the encrypted section, glyphs then go
// out through PSWriteKeptCharString or PSWriteType1Outline, and PSEndType1Program closes it. An
// outline is mapped back to design units, encoded in the buffer of pdev->type1, encrypted as a
// charstring, offered to the cache and then encrypted again as eexec text on its way to the
// stream. The running eexec key and the hex column also live in pdev->type1, so writes to one
// section must reach the stream in the order they were enciphered.
const CHAR* const kLatinNames[256] = {
#include "latenc.inc"
};

constexpr ULONG kCharStringFirst = 2048;
constexpr ULONG kCharStringGrow = 512;
// Plain text put ahead of the eexec section and of each charstring. A Type 1 reader drops the
// first four decrypted bytes of both (the private dictionary sets no lenIV, so the default of four
// holds), so these values never reach the font, but the length must stay four.
constexpr BYTE kLeadingBytes[4] = {71, 36, 181, 202};

// Room for `need` more bytes in the charstring buffer.
bool Reserve(PDEV* pdev, ULONG need) {
    // The three pointers describe one block: start, next free byte and end. Any call may move the
    // block, so a pointer into it must not be held across a Reserve; offsets from pCharStart
    // survive.
    PSType1State& t = pdev->type1;
    if (!t.pCharStart) {
        t.pCharStart = static_cast<BYTE*>(PSMemAlloc(kCharStringFirst));
        if (!t.pCharStart)
            return false;
        t.pCharPos = t.pCharStart;
        t.pCharEnd = t.pCharStart + kCharStringFirst;
    }
    // Grows in steps of 512 until the request fits, copying only the bytes in use. If an
    // allocation fails, the old block and its contents stay in place for the caller to release.
    while (static_cast<ULONG>(t.pCharEnd - t.pCharPos) < need) {
        ULONG size = static_cast<ULONG>(t.pCharEnd - t.pCharStart) + kCharStringGrow;
        BYTE* grown = static_cast<BYTE*>(PSMemAlloc(size));
        if (!grown)
            return false;
        ULONG used = static_cast<ULONG>(t.pCharPos - t.pCharStart);
        memcpy(grown, t.pCharStart, used);
        PSMemFree(t.pCharStart);
        t.pCharStart = grown;
        t.pCharPos = grown + used;
        t.pCharEnd = grown + size;
    }
    return true;
}

struct Weight {
    const CHAR* name;
    ULONG panose;
};
// Searched from the top for the first entry whose number is at least the face's weight, so the
// order matters: where numbers repeat, the earlier name wins, and the last entry also serves as
// the fallback.
const Weight kWeights[] = {{"Light", 3},  {"LightCondensed", 3}, {"Book", 5},   {"Medium", 6},
                           {"Roman", 6},  {"Regular", 6},        {"Italic", 6}, {"MediumCondensed", 6},
                           {"Bold", 8},   {"BoldItalic", 8},     {"Demi", 7},   {"Poster", 8},
                           {"Heavy", 9},  {"Black", 10},         {"BlackCondensed", 10}, {"BoldCondensed", 8}};

// Device 28.4 to design units x 16 (y up) through the inverse of the face's transform.
struct Inverse {
    double a = 0, b = 0, c = 0, d = 0;
    // Inverts the 2x2 part only. A zero or non-finite determinant has no usable inverse, and the
    // caller then refuses the glyph instead of dividing by it.
    bool set(const XFORML& m) {
        double det = double(m.eM11) * m.eM22 - double(m.eM12) * m.eM21;
        if (det == 0 || !std::isfinite(det))
            return false;
        a = m.eM22 / det;
        b = -m.eM12 / det;
        c = -m.eM21 / det;
        d = m.eM11 / det;
        return true;
    }
    // Translation plays no part, so points are taken relative to the glyph origin. The 28.4 input
    // already carries the factor 16: at half a pixel per unit, 10 pixels arrive as 160 and leave
    // as 320, which is 20 units x 16. Device y runs down, hence the negation.
    POINTL apply(LONG x, LONG y, bool snap) const {
        double nx = x * a + y * c, ny = x * b + y * d;
        LONG px = static_cast<LONG>(std::lround(nx)), py = -static_cast<LONG>(std::lround(ny));
        // Halves go down, since the shift rounds toward minus infinity: 8 gives 0, 9 gives 16 and
        // -8 gives -16. Snapping the absolute points, not the differences between them, keeps
        // rounding errors from adding up along a contour.
        if (snap) {   // to whole design units: c becomes (c + 7) >> 4
            px = ((px + 7) >> 4) << 4;
            py = ((py + 7) >> 4) << 4;
        }
        return POINTL{px, py};
    }
};

// Type 1 encryption of `length` bytes from `in` to `out` (which may be `in`); the new key.
inline USHORT Encrypt(BYTE* out, const void* in, ULONG length, USHORT key) {
    const BYTE* from = static_cast<const BYTE*>(in);
    ULONG r = key;
    for (ULONG i = 0; i < length; ++i) {
        // The key advances on the cipher byte, so equal text from an equal key gives equal output,
        // and text enciphered in pieces matches one pass if each piece starts from the key the
        // last one returned. The input byte is read before the output is stored, which is what
        // allows in == out.
        BYTE c = static_cast<BYTE>(from[i] ^ (r >> 8));
        out[i] = c;
        // Cannot overflow 32 bits: the largest product is (255 + 65535) * 52845, about 3.48e9. The
        // mask brings the key back to 16 bits.
        r = ((c + r) * 52845u + 22719u) & 0xFFFF;
    }
    return static_cast<USHORT>(r);
}

// Enciphered bytes to the stream: as they are under ASCII85, else as hex digits, 128 a line.
BOOL Emit(PDEV* pdev, const BYTE* cipher, ULONG length) {
    static const CHAR kDigits[] = "0123456789ABCDEF";
    if (length == 0)
        return TRUE;
    if (PSFontASCII85(pdev))
        return PSWrite(pdev, cipher, length, PSWRITE_DRIVER);
    PSType1State& t = pdev->type1;
    BYTE out[4096];
    for (ULONG at = 0; at < length;) {
        // A byte takes at most three characters: a line end and two digits.
        ULONG fill = 0, column = t.cHexColumn;
        for (; at < length && fill + 3 <= sizeof(out); ++at) {
            BYTE c = cipher[at];
            // The line end is written only when another byte follows, so a full line at the end of
            // the data stays open until the next call.
            if (column == 128) {
                out[fill++] = '\n';
                column = 0;
            }
            out[fill++] = static_cast<BYTE>(kDigits[c >> 4]);
            out[fill++] = static_cast<BYTE>(kDigits[c & 15]);
            column += 2;
        }
        t.cHexColumn = column;
        if (!PSWrite(pdev, out, fill, PSWRITE_DRIVER))
            return FALSE;
    }
    return TRUE;
}

// The text before a charstring: its name, its length and " RD "; 0 for a name of more than
// 64 bytes.
constexpr ULONG kHeadMax = 64 + 16;
// For code 65 and 230 bytes this gives "/G65 230 RD ", 12 characters. A name must bring its own
// slash. The longest head is 64 + 1 + 10 + 4 = 79 characters, which fits kHeadMax.
ULONG CharStringHead(const PSType1Glyph* g, ULONG size, CHAR out[kHeadMax]) {
    ULONG n = 0;
    if (!g->name) {
        out[n++] = '/';
        out[n++] = 'G';
        n += PSFormatInt(out + n, static_cast<LONG>(g->code));
    } else {
        size_t length = strlen(g->name);
        if (length > 64)
            return 0;
        memcpy(out, g->name, length);
        n = static_cast<ULONG>(length);
    }
    out[n++] = ' ';
    n += PSFormatInt(out + n, static_cast<LONG>(size));
    // RD reads exactly `size` bytes after the single space that ends its token, so the head must
    // end in one space and the charstring must follow at once.
    memcpy(out + n, " RD ", 4);
    return n + 4;
}

BOOL WriteCharString(PDEV* pdev, const PSType1Glyph* g, const BYTE* bytes, ULONG size) {
    // The head, the charstring and its end go through the cipher in one piece.
    CHAR text[1024];
    ULONG n = CharStringHead(g, size, text);
    // A zero head length means the name is over 64 bytes; it is then formatted by PSEexecPrintf,
    // which has no such limit. Successive eexec writes continue the same key, so the stream is the
    // same as for one write.
    if (!n)
        return PSEexecPrintf(pdev, "%s %d RD ", g->name, size) > 0 && PSEexecWrite(pdev, bytes, size) &&
               PSEexecPrintf(pdev, " ND\n") > 0;
    // Leaves room for the four bytes of the end. With a 12-byte head, charstrings of up to 1008
    // bytes go out in one piece and longer ones in three writes.
    if (size > sizeof(text) - 4 - n)
        return PSEexecWrite(pdev, reinterpret_cast<const BYTE*>(text), n) && PSEexecWrite(pdev, bytes, size) &&
               PSEexecWrite(pdev, reinterpret_cast<const BYTE*>(" ND\n"), 4);
    memcpy(text + n, bytes, size);
    n += size;
    memcpy(text + n, " ND\n", 4);
    return PSEexecWrite(pdev, reinterpret_cast<const BYTE*>(text), n + 4);
}

// ---- charstrings kept for the next page ---------------------------------------------------------
// A page that shows a downloaded font's glyphs carries their charstrings again: each encrypted
// charstring is kept by (font realization, glyph) for the device's life, up to a bound, so that
// the outline is fetched and encoded once. Its last eexec text is kept with it: the same head
// at the same running key gives the same text.

constexpr ULONG kKeptSlots = 4096;              // a power of 2; at most half are used
constexpr ULONG kKeptBytes = 4u << 20;

// The block behind `bytes` is laid out as KeptBlock sizes it: `size` bytes of charstring, kHeadMax
// + size + 4 for the eexec text and kHeadMax for the plain head the text was made from. The
// encrypted charstring stays valid for any head or key; only the eexec text depends on them.
struct KeptCharString {
    ULONG fontId;       // 0: empty
    HGLYPH glyph;
    ULONG size;
    BYTE* bytes;        // the charstring, then room for its eexec text, then that text's head
    ULONG headLength;   // of the eexec text kept (0: none)
    USHORT keyIn;       // the running key the text starts from
    USHORT keyOut;
};

// The block of a kept charstring of `size` bytes.
ULONG KeptBlock(ULONG size) { return size + (kHeadMax + size + 4) + kHeadMax; }

}  // namespace

struct PSCharStringCache {
    KeptCharString slots[kKeptSlots];
    ULONG count;
    ULONG bytes;
};

namespace {

ULONG KeptSlot(ULONG fontId, HGLYPH glyph) {
    // Takes the top 12 bits of the mixed hash, giving 0 to 4095. The 12 is tied to kKeptSlots:
    // changing the number of slots means changing the shift too.
    return ((fontId * 0x9E3779B1u) ^ (static_cast<ULONG>(glyph) * 0x85EBCA77u)) >> (32 - 12);
}

// Linear probing: returns either the matching entry or the empty slot where it would go, so
// callers must test fontId. The loop ends because Keep fills at most half the slots, and nothing
// is removed singly, so probe chains stay unbroken.
KeptCharString* FindKept(PSCharStringCache* c, ULONG fontId, HGLYPH glyph) {
    for (ULONG i = KeptSlot(fontId, glyph);; i = (i + 1) & (kKeptSlots - 1)) {
        KeptCharString& e = c->slots[i];
        if (!e.fontId || (e.fontId == fontId && e.glyph == glyph))
            return &e;
    }
}

void Keep(PDEV* pdev, const PSType1Glyph* g, const BYTE* bytes, ULONG size) {
    // fontId 0 marks an empty slot, so a glyph without a font id cannot be stored.
    if (!g->fontId)
        return;
    PSCharStringCache*& c = pdev->pCharStrings;
    if (!c) {
        c = static_cast<PSCharStringCache*>(PSMemAlloc(sizeof(PSCharStringCache)));
        if (!c)
            return;
        memset(c, 0, sizeof(*c));
    }
    // The size test comes first so that KeptBlock, which roughly doubles the size, cannot
    // overflow. The subtraction cannot wrap either, because `bytes` only grows by amounts that
    // passed this test.
    if (c->count >= kKeptSlots / 2 || size > kKeptBytes / 2 || KeptBlock(size) > kKeptBytes - c->bytes)
        return;   // full: later glyphs are encoded each time
    KeptCharString* e = FindKept(c, g->fontId, g->glyph);
    if (e->fontId)
        return;
    BYTE* copy = static_cast<BYTE*>(PSMemAlloc(KeptBlock(size)));
    if (!copy)
        return;
    memcpy(copy, bytes, size);
    *e = KeptCharString{g->fontId, g->glyph, size, copy, 0, 0, 0};
    // A new entry has headLength 0, which matches no head, so its first use in WriteKept builds
    // the eexec text.
    c->count++;
    c->bytes += KeptBlock(size);
}

// A kept charstring under the glyph's head, its eexec text enciphered again only when the head
// or the running key differ from the last time.
BOOL WriteKept(PDEV* pdev, const PSType1Glyph* g, KeptCharString& e) {
    CHAR head[kHeadMax];
    ULONG n = CharStringHead(g, e.size, head);
    if (!n)
        return WriteCharString(pdev, g, e.bytes, e.size);
    PSType1State& t = pdev->type1;
    BYTE* cipher = e.bytes + e.size;
    CHAR* keptHead = reinterpret_cast<CHAR*>(cipher + kHeadMax + e.size + 4);
    // All three must match: the running key, because it decides the first cipher byte and through
    // it the rest, and the head, because its text is enciphered ahead of the charstring.
    if (e.headLength != n || e.keyIn != t.wEexecKey || memcmp(keptHead, head, n) != 0) {
        USHORT key = Encrypt(cipher, head, n, t.wEexecKey);
        key = Encrypt(cipher + n, e.bytes, e.size, key);
        e.keyOut = Encrypt(cipher + n + e.size, " ND\n", 4, key);
        e.keyIn = t.wEexecKey;
        e.headLength = n;
        memcpy(keptHead, head, n);
    }
    // Needed even when the kept text is reused: the key must move on as if the text had just been
    // enciphered, or the next eexec write would not decrypt.
    t.wEexecKey = e.keyOut;
    // The cache holds cipher bytes, not hex digits, so line breaks are still placed by the current
    // column.
    return Emit(pdev, cipher, n + e.size + 4);
}

BOOL WriteOutline(PDEV* pdev, PATHOBJ* path, const PSType1Glyph* g);

}  // namespace

// The result and *found are read together: FALSE with *found FALSE means the caller must fetch the
// outline and use PSWriteType1Outline, while FALSE with *found TRUE means that writing failed.
// `found` must not be null.
BOOL PSWriteKeptCharString(PDEV* pdev, const PSType1Glyph* g, BOOL* found) {
    *found = FALSE;
    PSCharStringCache* c = pdev ? pdev->pCharStrings : nullptr;
    if (!c || !g || !g->fontId)
        return FALSE;
    KeptCharString* e = FindKept(c, g->fontId, g->glyph);
    if (!e->fontId)
        return FALSE;
    *found = TRUE;
    return WriteKept(pdev, g, *e);
}

// Frees the blocks of all slots, then the table. Clearing the pointer lets a later Keep start a
// new cache.
void PSFreeCharStrings(PDEV* pdev) {
    PSCharStringCache* c = pdev ? pdev->pCharStrings : nullptr;
    if (!c)
        return;
    for (KeptCharString& e : c->slots)
        PSMemFree(e.bytes);
    PSMemFree(c);
    pdev->pCharStrings = nullptr;
}

namespace {

// Encodes the path as one charstring, then encrypts, keeps and writes it. A null path gives a
// glyph with only its metrics and an end.
BOOL WriteOutline(PDEV* pdev, PATHOBJ* path, const PSType1Glyph* g) {
    Inverse inv;
    if (!inv.set(g->toDevice))
        return PSRefuse(ERROR_INVALID_PARAMETER);
    bool big = g->bigUnits != FALSE;
    if (!PSCharStringOp(pdev, big, CS_START, 0))
        return FALSE;
    // Side bearing and width.
    LONG dx = g->advance.x, dy = g->advance.y;
    // The side bearing fxA is a distance along the advance, so it is split into x and y in the
    // advance's proportions. For an advance of (640, 0) and fxA 32 the vector is (32, 0). A zero
    // advance gives a zero bearing and avoids the division.
    LONG length = static_cast<LONG>(std::ceil(std::hypot(double(dx), double(dy))));
    LONG ax = length ? static_cast<LONG>(LONGLONG(dx) * g->fxA / length) : 0;
    LONG ay = length ? static_cast<LONG>(LONGLONG(dy) * g->fxA / length) : 0;
    POINTL sb = inv.apply(ax, ay, big), w = inv.apply(dx, dy, big);
    // hsbw can only state horizontal metrics; any y part, as with a vertical advance, needs sbw
    // with all four values.
    bool ok = sb.y == 0 && w.y == 0 ? PSCharStringOp(pdev, big, CS_HSBW, 2, sb.x, w.x)
                                    : PSCharStringOp(pdev, big, CS_SBW, 4, sb.x, sb.y, w.x, w.y);
    // Both metrics commands set the current point to the side bearing, so the first move is
    // measured from there and not from the origin.
    POINTL at = sb;
    bool closes = false;
    if (path) {
        PATHDATA pd;
        PATHOBJ_vEnumStart(path);
        BOOL more;
        do {
            memset(&pd, 0, sizeof(pd));
            more = PATHOBJ_bEnum(path, &pd);
            ULONG i = 0;
            if (pd.count && !pd.pptfx)
                break;
            // Only a batch that begins a subpath spends its first point on a move. The engine may
            // split a subpath over several batches, and the later ones go on from `at`.
            if ((pd.flags & PD_BEGINSUBPATH) && pd.count) {
                POINTL p = inv.apply(pd.pptfx[0].x, pd.pptfx[0].y, big);
                LONG rx = p.x - at.x, ry = p.y - at.y;
                ok = ok && (ry == 0   ? PSCharStringOp(pdev, big, CS_HMOVETO, 1, rx)
                            : rx == 0 ? PSCharStringOp(pdev, big, CS_VMOVETO, 1, ry)
                                      : PSCharStringOp(pdev, big, CS_RMOVETO, 2, rx, ry));
                at = p;
                i = 1;
            }
            if (pd.flags & PD_BEZIERS) {
                // Curves come as whole triples: two control points and an end point. Any other
                // count would make the loop read past the batch.
                if ((pd.count - i) % 3) {
                    PSCharStringFree(pdev);
                    return PSRefuse(ERROR_INVALID_PARAMETER);
                }
                for (; ok && i < pd.count; i += 3) {
                    POINTL p1 = inv.apply(pd.pptfx[i].x, pd.pptfx[i].y, big);
                    POINTL p2 = inv.apply(pd.pptfx[i + 1].x, pd.pptfx[i + 1].y, big);
                    POINTL p3 = inv.apply(pd.pptfx[i + 2].x, pd.pptfx[i + 2].y, big);
                    LONG x1 = p1.x - at.x, y1 = p1.y - at.y, x2 = p2.x - p1.x, y2 = p2.y - p1.y;
                    LONG x3 = p3.x - p2.x, y3 = p3.y - p2.y;
                    // The short forms apply when a curve starts horizontal and ends vertical, or
                    // the reverse; they leave out the two zero differences and take four numbers
                    // instead of six.
                    if (y1 == 0 && x3 == 0)
                        ok = PSCharStringOp(pdev, big, CS_HVCURVETO, 4, x1, x2, y2, y3);
                    else if (x1 == 0 && y3 == 0)
                        ok = PSCharStringOp(pdev, big, CS_VHCURVETO, 4, y1, x2, y2, x3);
                    else
                        ok = PSCharStringOp(pdev, big, CS_RRCURVETO, 6, x1, y1, x2, y2, x3, y3);
                    at = p3;
                }
            } else {
                for (; ok && i < pd.count; ++i) {
                    POINTL p = inv.apply(pd.pptfx[i].x, pd.pptfx[i].y, big);
                    LONG rx = p.x - at.x, ry = p.y - at.y;
                    ok = ry == 0   ? PSCharStringOp(pdev, big, CS_HLINETO, 1, rx)
                         : rx == 0 ? PSCharStringOp(pdev, big, CS_VLINETO, 1, ry)
                                   : PSCharStringOp(pdev, big, CS_RLINETO, 2, rx, ry);
                    at = p;
                }
            }
            // `at` is not moved back to the start of the subpath: in Type 1, closepath leaves the
            // current point where it was, and the next move is relative to that. The close of the
            // last batch is written after the loop.
            closes = (pd.flags & PD_CLOSEFIGURE) != 0;
            if (ok && closes && more)
                ok = PSCharStringOp(pdev, big, CS_CLOSEPATH, 0);
        } while (more && ok);
    }
    if (ok && closes)
        ok = PSCharStringOp(pdev, big, CS_CLOSEPATH, 0);
    ok = ok && PSCharStringOp(pdev, big, CS_ENDCHAR, 0);
    if (!ok) {
        PSCharStringFree(pdev);
        return FALSE;
    }
    PSType1State& t = pdev->type1;
    ULONG size = static_cast<ULONG>(t.pCharPos - t.pCharStart);
    // This layer covers the leading bytes too and must come before Keep and WriteCharString, which
    // both expect the encrypted form; eexec then enciphers the result a second time.
    PSType1Encrypt(t.pCharStart, size, CHARSTRING_KEY);
    Keep(pdev, g, t.pCharStart, size);
    BOOL written = WriteCharString(pdev, g, t.pCharStart, size);
    PSCharStringFree(pdev);
    return written;
}

}  // namespace

BOOL PSFontASCII85(PDEV* pdev) { return pdev && pdev->dev.fASCII85Binary; }

const CHAR* PSLatinGlyphName(ULONG code) {
    return code == 0 || code > 255 ? "/.notdef" : kLatinNames[code];
}

// ---- charstrings ---------------------------------------------------------------------------------

BOOL PSCharStringNumber(PDEV* pdev, LONG v, BOOL bigUnits) {
    if (!pdev || !Reserve(pdev, 5))
        return FALSE;
    // Values arrive as design units x 16. In big units the points were snapped to multiples of 16,
    // so this is exact: 48 becomes 3. Otherwise the sixteenths stay and FontMatrix scales them
    // away.
    if (bigUnits)
        v = (v + 7) >> 4;
    BYTE*& p = pdev->type1.pCharPos;
    // Picks the shortest Type 1 number form: one byte up to 107 either way, two up to 1131, else
    // 255 and four bytes, high byte first. 500 becomes 248, 136, read back as (248 - 247) * 256 +
    // 136 + 108, and -500 becomes 252, 136.
    if (v >= -107 && v <= 107) {
        *p++ = static_cast<BYTE>(v + 139);
    } else if (v >= 108 && v <= 1131) {
        *p++ = static_cast<BYTE>(((v - 108) >> 8) + 247);
        *p++ = static_cast<BYTE>((v - 108) & 255);
    } else if (v >= -1131 && v <= -108) {
        *p++ = static_cast<BYTE>(((-v - 108) >> 8) + 251);
        *p++ = static_cast<BYTE>((-v - 108) & 255);
    } else {
        ULONG u = static_cast<ULONG>(v);
        *p++ = 255;
        *p++ = static_cast<BYTE>(u >> 24);
        *p++ = static_cast<BYTE>(u >> 16);
        *p++ = static_cast<BYTE>(u >> 8);
        *p++ = static_cast<BYTE>(u);
    }
    return TRUE;
}

BOOL PSCharStringOp(PDEV* pdev, BOOL bigUnits, INT command, INT count, ...) {
    // Room for the worst case, five bytes a number plus a two-byte command, so the operands below
    // cannot run out of space halfway. The variable arguments must be exactly `count` LONGs.
    if (!pdev || count < 0 || !Reserve(pdev, 5 * static_cast<ULONG>(count) + 2))
        return FALSE;
    // Not an operator: it puts the leading bytes at the front, so it must be the first call for a
    // charstring. It reads no operands.
    if (command == CS_START) {
        if (!Reserve(pdev, sizeof(kLeadingBytes)))
            return FALSE;
        memcpy(pdev->type1.pCharPos, kLeadingBytes, sizeof(kLeadingBytes));
        pdev->type1.pCharPos += sizeof(kLeadingBytes);
        return TRUE;
    }
    va_list args;
    va_start(args, count);
    for (INT i = 0; i < count; ++i)
        PSCharStringNumber(pdev, va_arg(args, LONG), bigUnits);   // room reserved above
    va_end(args);
    BYTE*& p = pdev->type1.pCharPos;
    // Commands above 255 stand for the two-byte operators: the escape byte 12, then the low byte
    // of the command.
    if (command > 255)
        *p++ = 12;
    *p++ = static_cast<BYTE>(command);
    return TRUE;
}

void PSCharStringFree(PDEV* pdev) {
    if (!pdev)
        return;
    PSMemFree(pdev->type1.pCharStart);
    // Clearing all three makes the next Reserve start a new, empty buffer, so charstrings don't
    // run into each other.
    pdev->type1.pCharStart = pdev->type1.pCharPos = pdev->type1.pCharEnd = nullptr;
}

USHORT PSType1Encrypt(BYTE* bytes, ULONG length, USHORT key) { return Encrypt(bytes, bytes, length, key); }

// ---- eexec ------------------------------------------------------------------------------------------

BOOL PSEexecBegin(PDEV* pdev) {
    if (!pdev)
        return FALSE;
    // Each eexec section starts from the fixed key and an empty hex line; a key left over from an
    // earlier section would make the text unreadable to the interpreter.
    pdev->type1.wEexecKey = EEXEC_KEY;
    pdev->type1.cHexColumn = 0;
    return PSEexecWrite(pdev, kLeadingBytes, sizeof(kLeadingBytes));
}

BOOL PSEexecWrite(PDEV* pdev, const BYTE* bytes, ULONG length) {
    if (!pdev || (length && !bytes))
        return FALSE;
    // Enciphered a block at a time, each block written at once.
    BYTE block[4096];
    for (ULONG at = 0; at < length;) {
        ULONG n = length - at < sizeof(block) ? length - at : sizeof(block);
        // The key is advanced before the block is written, so after a failed write it no longer
        // matches the stream and the section cannot be continued.
        pdev->type1.wEexecKey = Encrypt(block, bytes + at, n, pdev->type1.wEexecKey);
        at += n;
        if (!Emit(pdev, block, n))
            return FALSE;
    }
    return TRUE;
}

INT PSEexecPrintf(PDEV* pdev, const CHAR* format, ...) {
    if (!pdev || !format)
        return -1;
    CHAR stack[512];
    CHAR* text = stack;
    va_list args;
    va_start(args, format);
    va_list again;
    // The first formatting pass uses up `args`; the copy serves the second pass, made only when
    // the text does not fit the 512-byte buffer.
    va_copy(again, args);
    INT n = PSVSprintf(stack, sizeof(stack), format, args);
    va_end(args);
    if (n >= static_cast<INT>(sizeof(stack))) {
        text = static_cast<CHAR*>(PSMemAlloc(static_cast<ULONG>(n) + 1));
        n = text ? PSVSprintf(text, static_cast<ULONG>(n) + 1, format, again) : -1;
    }
    va_end(again);
    BOOL ok = n >= 0 && PSEexecWrite(pdev, reinterpret_cast<const BYTE*>(text), static_cast<ULONG>(n));
    if (text != stack)
        PSMemFree(text);
    return ok ? n : -1;
}

// ---- font program ----------------------------------------------------------------------------------

BOOL PSType1BigUnits(ULONG unitsPerEm, ULONG threshold) {
    // A threshold of 0 counts as 1, so that any nonzero em size is written in whole units.
    return unitsPerEm >= (threshold ? threshold : 1);
}

// Leaves the CharStrings dictionary open inside eexec for the glyphs that follow, and with ASCII85
// the filter stays pushed until PSEndType1Program.
BOOL PSWriteType1Program(PDEV* pdev, const PSType1Face* f) {
    if (!pdev || !f || !f->name || !f->unitsPerEm)
        return FALSE;
    const CHAR* weight = kWeights[sizeof(kWeights) / sizeof(kWeights[0]) - 1].name;
    // Weight 4 gives "Book", the first entry with at least 4; weight 11 matches nothing and keeps
    // the last entry's name.
    for (const Weight& w : kWeights) {
        if (w.panose >= f->panoseWeight) {
            weight = w.name;
            break;
        }
    }
    // Must agree with the bigUnits flag of the glyphs. An em of 2048 in big units gives a matrix
    // of 1/2048; an em of 1000 below the threshold gives 1/16000, with coordinates in sixteenths.
    LONG units = static_cast<LONG>(PSType1BigUnits(f->unitsPerEm, f->threshold) ? f->unitsPerEm : 16 * f->unitsPerEm);
    // The angle comes in tenths of a degree: -125 becomes -3200, which is -12.5 in 24.8.
    LONG angle = f->italicAngle * 256 / 10;   // 24.8, truncated toward zero
    BOOL ok =
        PSPrintf(pdev, "%%!FontType1-1.0: %s\n%% Built from the outlines of a TrueType face\n", f->name) > 0 &&
        PSWriteString(pdev, "11 dict begin\n/FontInfo 8 dict dup begin\n", PSWRITE_DRIVER) &&
        PSPrintf(pdev, "/FullName (%s) def\n/FamilyName (%s) def\n", f->fullName ? f->fullName : f->name,
                 f->familyName ? f->familyName : f->name) > 0 &&
        PSPrintf(pdev, "/Weight (%s) def\n/ItalicAngle %f def\n/isFixedPitch %b def\n", weight, angle,
                 f->fixedPitch ? 1 : 0) > 0 &&
        PSPrintf(pdev, "/UnderlinePosition %d def\n/UnderlineThickness %d def\n", f->underlinePosition,
                 f->underlineSize) > 0 &&
        PSPrintf(pdev, "end def\n/FontName /%s def\n/PaintType 0 def\n/FontType 1 def\n", f->name) > 0 &&
        PSPrintf(pdev, "/FontMatrix [1 %d div 0 0 1 %d div 0 0] def\n/FontBBox [0 0 0 0]def\n", units, units) > 0 &&
        PSWriteString(pdev, "/Encoding 256 array ", PSWRITE_DRIVER);
    if (ok && f->latinNames) {
        ok = PSWriteString(pdev,
                           "def 0 1 255 { Encoding exch dup LATENC exch 1 add get dup 0 eq { pop /.notdef } if put "
                           "}for\n",
                           PSWRITE_DRIVER);
    } else if (ok) {
        // With 100 glyphs this writes "99 EA" and then fills codes 100 to 255 with .notdef. The
        // encoding array stays on the operand stack until the final def.
        LONG n = static_cast<LONG>(f->glyphCount < 255 ? f->glyphCount : 255);
        ok = PSPrintf(pdev, "%d EA\n%d 1 255 {1 index exch /.notdef put} for def\n", n - 1, n) > 0;
    }
    ok = ok && PSWriteString(pdev, "currentdict end\n", PSWRITE_DRIVER);
    // The filter line must be the last text sent plain: from the push on, the output, including
    // "currentfile eexec", is ASCII85.
    if (ok && PSFontASCII85(pdev))
        ok = PSWriteString(pdev, "currentfile /ASCII85Decode filter cvx exec\n", PSWRITE_DRIVER) &&
             PSPushFilter(pdev, FILTER_ASCII85, nullptr);
    // The private dictionary up to the charstrings, with the language group of the East Asian
    // charsets.
    static const CHAR kPrivate[] =
        "dup/Private 8 dict dup begin/RD{string currentfile exch readstring pop}def"
        "/ND{def}def/NP{put}def/BlueValues[]def/MinFeature{16 16}def/password 5839 def "
        "2 index /CharStrings 256 dict dup begin";
    // The two extra entries bring the dictionary to eight, the size it is created with; a further
    // entry would need a larger number there. The text leaves the font, /Private and its
    // dictionary, and the font, /CharStrings and its dictionary on the operand stack for the
    // closing puts.
    static const CHAR kPrivateGroup1[] =
        "dup/Private 8 dict dup begin/RD{string currentfile exch readstring pop}def"
        "/ND{def}def/NP{put}def/BlueValues[]def/MinFeature{16 16}def/password 5839 def "
        "/LanguageGroup 1 def /RndStemUp false def 2 index /CharStrings 256 dict dup begin";
    bool group1 = false;
    switch (f->charset) {
    case 0x80: case 0x81: case 0x86: case 0x88: case 0xA3: case 0xDE:
        group1 = true;
        break;
    default:
        break;
    }
    ok = ok && PSWriteString(pdev, "currentfile eexec\n", PSWRITE_DRIVER) && PSEexecBegin(pdev) &&
         (group1 ? PSEexecWrite(pdev, reinterpret_cast<const BYTE*>(kPrivateGroup1), sizeof(kPrivateGroup1) - 1)
                 : PSEexecWrite(pdev, reinterpret_cast<const BYTE*>(kPrivate), sizeof(kPrivate) - 1));
    if (ok && f->withNotdef) {
        // Zero advance, no path and an identity transform give a blank glyph of no width. Its
        // fontId is 0, so it is not cached.
        PSType1Glyph notdef{};
        notdef.toDevice = XFORML{1, 0, 0, 1, 0, 0};
        notdef.name = "/.notdef";
        ok = WriteOutline(pdev, nullptr, &notdef);
    }
    return ok;
}

BOOL PSWriteType1Outline(PDEV* pdev, PATHOBJ* path, const PSType1Glyph* glyph) {
    if (!pdev || !glyph)
        return FALSE;
    return WriteOutline(pdev, path, glyph);
}

// Opens a new eexec section that adds charstrings to a font already defined. The Private
// dictionary is put on the dictionary stack first, so that RD and ND are found, and nothing is
// left on the operand stack, which suits an end without `define`.
BOOL PSReopenType1Program(PDEV* pdev, const CHAR* name) {
    if (!pdev || !name)
        return FALSE;
    BOOL ok = TRUE;
    if (PSFontASCII85(pdev))
        ok = PSWriteString(pdev, "currentfile /ASCII85Decode filter cvx exec\n", PSWRITE_DRIVER) &&
             PSPushFilter(pdev, FILTER_ASCII85, nullptr);
    return ok && PSWriteString(pdev, "currentfile eexec\n", PSWRITE_DRIVER) && PSEexecBegin(pdev) &&
           PSEexecPrintf(pdev, "/%s $origff dup /Private get begin /CharStrings get begin\n", name) > 0;
}

BOOL PSEndType1Program(PDEV* pdev, BOOL define) {
    if (!pdev)
        return FALSE;
    // After the two ends, the two puts store CharStrings and Private into the font that
    // PSWriteType1Program left on the stack, and definefont registers it. Without those operands,
    // as after PSReopenType1Program, only the short form fits.
    static const CHAR kDefine[] = "\nend end\nput put dup /FontName get exch definefont pop\nmark currentfile closefile\n";
    static const CHAR kClose[] = "\nend end\nmark currentfile closefile\n";
    BOOL ok = define ? PSEexecWrite(pdev, reinterpret_cast<const BYTE*>(kDefine), sizeof(kDefine) - 1)
                     : PSEexecWrite(pdev, reinterpret_cast<const BYTE*>(kClose), sizeof(kClose) - 1);
    // Eight lines of 64 zeros, then cleartomark.
    static const CHAR kTrailer[] =
        "\n0000000000000000000000000000000000000000000000000000000000000000"
        "\n0000000000000000000000000000000000000000000000000000000000000000"
        "\n0000000000000000000000000000000000000000000000000000000000000000"
        "\n0000000000000000000000000000000000000000000000000000000000000000"
        "\n0000000000000000000000000000000000000000000000000000000000000000"
        "\n0000000000000000000000000000000000000000000000000000000000000000"
        "\n0000000000000000000000000000000000000000000000000000000000000000"
        "\n0000000000000000000000000000000000000000000000000000000000000000"
        "\ncleartomark\n";
    // Sent past the cipher, since closefile has ended eexec by then. The zeros are the customary
    // padding for an interpreter that reads ahead, and cleartomark removes what they leave above
    // the mark.
    ok = ok && PSWrite(pdev, kTrailer, sizeof(kTrailer) - 1, PSWRITE_DRIVER);
    // `ok` is tested last so that the filter is popped even after an earlier failure; the line end
    // then goes out after the ASCII85 data.
    if (PSFontASCII85(pdev))
        ok = PSPopFilter(pdev) && PSWriteString(pdev, "\n", PSWRITE_DRIVER) && ok;
    return ok;
}
