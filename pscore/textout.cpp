// Text output (slot 6): font selection, the font definition line, clip, opaque box and colour,
// the glyph codes and their show forms, glyphs drawn as image masks, and the extra rectangles.
#include <cmath>
#include <cstring>

#include "heap.h"
#include "convert.h"
#include "writers.h"
#include "filters.h"
#include "device.h"
#include "settings.h"
#include "gstate.h"
#include "psfont.h"
#include "psfontfmt.h"
#include "psdevfont.h"

namespace {

// Batches up to this many glyphs use buffers on the stack; longer ones take heap memory, which can
// fail.
constexpr ULONG kFixedCodes = 256;
// The test is "more than", so a group of short numbers closes on its 62nd. With x and y steps
// written in pairs that is the 31st pair.
constexpr INT kMaxPendingNumbers = 61;

PSFontState& FS(PDEV* pdev) { return pdev->fonts; }

// The 32 values of code page 1252 at 128 or above that the test accepts, sorted.
const USHORT kAnsiTable[32] = {128,  129,  141,  142,  143,  144,  157,  158,  338,  339,  352,
                               353,  376,  402,  710,  732,  8211, 8212, 8216, 8217, 8218, 8220,
                               8221, 8222, 8224, 8225, 8226, 8230, 8240, 8249, 8250, 8482};

// Their bytes in code page 1252, in the same order.
const BYTE kAnsiBytes[32] = {0x80, 0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E, 0x8C, 0x9C, 0x8A, 0x9A, 0x9F, 0x83, 0x88, 0x98,
                             0x96, 0x97, 0x91, 0x92, 0x82, 0x93, 0x94, 0x84, 0x86, 0x87, 0x95, 0x85, 0x89, 0x8B, 0x9B, 0x99};

// The code page 1252 byte of a character (PSIsAnsiChar accepts it), else '?'.
BYTE AnsiByte(WCHAR c) {
    // Below 256 the value is its own byte, so the search matters only for the higher entries. For
    // example 8211 is entry 16 of kAnsiTable, and entry 16 of kAnsiBytes is 0x96. The two tables
    // must keep the same order.
    if (c < 256)
        return BYTE(c);
    for (int i = 0; i < 32; ++i)
        if (kAnsiTable[i] == c)
            return kAnsiBytes[i];
    return '?';
}

bool IsDbcsCharset(ULONG cs) {
    return cs == SHIFTJIS_CHARSET || cs == HANGEUL_CHARSET || cs == GB2312_CHARSET || cs == CHINESEBIG5_CHARSET;
}

constexpr DWORD kReencodeResource = 7;

// The device font of a run (real or substituted), null for downloaded fonts.
const PSDeviceFontEntry* RunFont(PDEV* pdev, const TextRun* run) {
    return run->deviceFont ? PSDeviceFontOf(pdev, run->fontNumber) : nullptr;
}

// The list of device fonts re-encoded or re-defined for vertical writing in this save level.
bool Reencoded(PSFontState& fs, ULONG number) {
    for (ULONG i = 0; i < fs.cReencoded; ++i)
        if (fs.reencoded[i] == number)
            return true;
    return false;
}

// The old array is released only after the copy, so a failed allocation leaves the list valid and
// merely drops the number. The font then counts as not re-encoded and its definition is written
// again when next needed.
void AddReencoded(PSFontState& fs, ULONG number) {
    if (fs.cReencoded == fs.cReencodedCapacity) {
        ULONG cap = fs.cReencodedCapacity ? fs.cReencodedCapacity * 2 : 16;
        auto* grown = static_cast<ULONG*>(PSMemAlloc(cap * sizeof(ULONG)));
        if (!grown)
            return;
        if (fs.cReencoded)
            memcpy(grown, fs.reencoded, fs.cReencoded * sizeof(ULONG));
        PSMemFree(fs.reencoded);
        fs.reencoded = grown;
        fs.cReencodedCapacity = cap;
    }
    fs.reencoded[fs.cReencoded++] = number;
}

// The sanitised current name (the derived copy), made when empty.
const CHAR* DerivedName(PSFontState& fs) {
    // An empty string marks the copy as stale. SetCurrentName empties it on a change of name, so
    // the name is sanitised once per font and not once per run.
    if (!fs.derivedName[0]) {
        PSCopyText(fs.derivedName, fs.curName, PS_FONT_NAME);
        PSSanitizeName(fs.derivedName);
    }
    return fs.derivedName;
}

void SetCurrentName(PSFontState& fs, const CHAR* name) {
    if (strcmp(fs.curName, name) != 0) {
        PSCopyText(fs.curName, name, PS_FONT_NAME);
        // Without this the next definition line would still carry the previous font's sanitised
        // name.
        fs.derivedName[0] = 0;
    }
}

// v in 24.8, rounded as lround rounds (halves away from zero).
LONG Fixed24_8(double v) {
    double x = v * 256;
    // The negated comparison is also true for NaN, so NaN and values outside LONG never reach the
    // cast below, whose result would be undefined for them.
    if (!(std::fabs(x) < 2147483647.0))
        return LONG(std::lround(x));
    // For example 1.5 gives x = 384 exactly, while x = -2.5 is cut to -2, leaves a fraction of
    // -0.5 and becomes -3.
    LONG t = LONG(x);  // toward zero; the fraction left is exact
    double fraction = x - t;
    if (fraction >= 0.5)
        ++t;
    else if (fraction <= -0.5)
        --t;
    return t;
}

// The outline-text stroke width and the watermark-text mode of the watermark bracket.
LONG OutlineWidth(PDEV* pdev) { return pdev->esc.fWatermark ? pdev->esc.iWatermarkPenWidth : 0; }
BOOL WatermarkMode(PDEV* pdev) { return pdev->esc.fWatermark && pdev->esc.fWatermarkTransparent; }

// An outline width wins over the transparent watermark, and each of the three styles has a bold
// form. PaintText keeps the same precedence for glyphs painted through charpath.
const CHAR* ShowOperator(PDEV* pdev, ULONG boldSim) {
    if (OutlineWidth(pdev))
        return boldSim ? "BTO" : "TO";
    if (WatermarkMode(pdev))
        return boldSim ? "BTT" : "TT";
    return boldSim ? "BT" : "_T";
}

// Writes what follows a string: the start point, the width if there is one, and the operator. At
// 100, 200 without style this is "100 200 M _T"; with a width of 3 and newPath it is "n 100 200 M
// 3 TO".
void ShowLine(PDEV* pdev, PSLine& line, LONG x, LONG y, ULONG boldSim, BOOL newPath) {
    LONG w = OutlineWidth(pdev);
    if (w && newPath)
        line.Put("n ");
    line.Int(x).Int(y).Put("M ");
    if (w)
        line.Int(w);
    line.Str(ShowOperator(pdev, boldSim)).Char('\n');
}

// A string of glyph codes: ASCII85 when the device allows it and the string has more than one
// glyph, else a PostScript string. Its code bytes are gathered and go out encoded at its end.
class OpenString {
public:
    // Room for the codes of `glyphs` glyphs in all.
    OpenString(PDEV* p, ULONG glyphs) : m_pdev(p) {
        if (glyphs > kFixedCodes) {
            // Three bytes per glyph is the budget, and dividing the limit keeps 3 * glyphs from
            // overflowing. If the size is too large or the allocation fails, the capacity stays 0,
            // so Add refuses each glyph and End reports the failure.
            m_capacity = glyphs <= PS_MAX_ENCODED_INPUT / 3 ? 3 * glyphs : 0;
            m_bytes = m_capacity ? static_cast<BYTE*>(PSMemAlloc(m_capacity)) : nullptr;
            if (!m_bytes)
                m_capacity = 0;
        }
    }
    ~OpenString() {
        if (m_bytes != m_fixed)
            PSMemFree(m_bytes);
    }
    // m_bytes may point into the object's own m_fixed or own a heap block. A copy would share the
    // other object's buffer or free the block twice.
    OpenString(const OpenString&) = delete;
    OpenString& operator=(const OpenString&) = delete;

    // Tells PSShowRun whether codes are still waiting to be written.
    BOOL open = FALSE;
    // The glyph count given here chooses the encoding and the line breaks in End; it does not
    // limit what Add accepts. Begin(1) therefore gives a PostScript string however many glyphs
    // follow.
    void Begin(ULONG glyphs) {
        m_count = glyphs;
        m_a85 = PSFontASCII85(m_pdev) && glyphs > 1;
        m_fill = 0;
        open = TRUE;
    }
    BOOL Add(ULONG n, const USHORT* codes, ULONG kind, const DownloadedFont* r, ULONG deviceFlags) {
        // Checks the room before PSCodeBytes writes. With the fixed 768 bytes and 20 used, 748 / 3
        // = 249 more glyphs are accepted. A refusal is remembered until End, so callers may ignore
        // the result of Add.
        if (n > (m_capacity - m_fill) / 3) {
            m_failed = TRUE;
            return FALSE;
        }
        m_fill += PSCodeBytes(n, codes, kind, r, deviceFlags, m_bytes + m_fill);
        return TRUE;
    }
    // The string, encoded, onto `line`; FALSE when its codes could not be gathered or encoded.
    BOOL End(PSLine& line) {
        // With no string open there is nothing to write, and that counts as success.
        if (!open)
            return TRUE;
        open = FALSE;
        // Sized for the encoded form of a full fixed buffer, so only strings longer than that need
        // a second allocation.
        BYTE fixedText[PSEncodedBound(kFixedBytes)];
        BYTE* text = fixedText;
        DWORD bound = PSEncodedBound(m_fill);
        if (bound > sizeof fixedText) {
            text = static_cast<BYTE*>(PSMemAlloc(bound));
            if (!text)
                m_failed = TRUE;
        }
        // A string that lost codes is left out entirely rather than written short. The flag is
        // cleared so that the object can take the next string.
        if (m_failed) {
            m_failed = FALSE;
            return FALSE;
        }
        DWORD n = m_a85 ? PSEncodeASCII85(m_bytes, m_fill, text) : PSEncodePSString(m_bytes, m_fill, text);
        // Above 40 glyphs the ASCII85 text starts on a line of its own, and a newline follows it.
        if (m_a85)
            line.Str(m_count > 40 ? "<~\n" : "<~");
        else
            line.Char('(');
        line.Text(reinterpret_cast<const CHAR*>(text), n);
        if (!m_a85)
            line.Char(')');
        else if (m_count > 40)
            line.Char('\n');  // the encoder's last line may be full
        if (text != fixedText)
            PSMemFree(text);
        return TRUE;
    }
    // The string written now.
    BOOL End() {
        PSLine line(m_pdev);
        BOOL ok = End(line);
        return line.Write() && ok;
    }

private:
    static constexpr ULONG kFixedBytes = 3 * kFixedCodes;

    PDEV* m_pdev;
    BOOL m_a85 = FALSE;
    BOOL m_failed = FALSE;
    ULONG m_count = 0;
    ULONG m_fill = 0;
    ULONG m_capacity = kFixedBytes;
    BYTE* m_bytes = m_fixed;
    BYTE m_fixed[kFixedBytes];
};

// The advances of a run's glyphs (and the y steps when the run is not level) for "Tx" and "Txy".
// A group ends its line when more than 61 numbers are pending, or earlier when the line would
// grow long (the numbers' decimal bytes, each with its space, pass 200).
// The text of each number below 100 with its space, in one word, and its length.
struct SmallNumber {
    // Always four bytes, though at most three are used, so that PutNumber can copy a fixed size
    // whatever the length.
    CHAR text[4] = {0, 0, 0, 0};
    ULONG length = 0;
};
struct SmallNumbers {
    SmallNumber n[100];
    // Being constexpr, the table is built by the compiler and costs nothing at run time.
    constexpr SmallNumbers() : n() {
        for (int v = 0; v < 100; ++v) {
            if (v < 10) {
                n[v].text[0] = CHAR('0' + v);
                n[v].text[1] = ' ';
                n[v].length = 2;
            } else {
                n[v].text[0] = CHAR('0' + v / 10);
                n[v].text[1] = CHAR('0' + v % 10);
                n[v].text[2] = ' ';
                n[v].length = 3;
            }
        }
    }
};
constexpr SmallNumbers kSmallNumbers;

// A number and its space at `o`; returns the end.
inline CHAR* PutNumber(CHAR* o, LONG v) {
    // The cast turns negative numbers into values far above 100, so one comparison covers both
    // ends. For 42 it copies "42 " and a zero byte and returns o + 3: the next number overwrites
    // the zero, but the buffer must have room for that fourth byte.
    if (DWORD(v) < 100) {
        const SmallNumber& s = kSmallNumbers.n[v];
        memcpy(o, s.text, 4);
        return o + s.length;
    }
    o += PSFormatInt(o, v);
    *o++ = ' ';
    return o;
}

__attribute__((noinline)) void WriteWidths(PSLine& line, const GLYPHPOS* g, ULONG n, BOOL xy) {
    // Whichever limit comes first ends the group. Advances of 12 take 3 bytes each, so 62 of them
    // (186 bytes) hit the count; advances of 1000 take 5 bytes, so the 41st (205 bytes) hits the
    // width.
    auto full = [](INT pending, ULONG width) { return pending > kMaxPendingNumbers || width > 200; };
    // The last glyph has no next one to measure to, so n glyphs give n - 1 advances and the caller
    // adds the closing zero. n must not be 0, or n - 1 would wrap.
    const GLYPHPOS* end = g + n - 1;
    if (line.NumbersAsText()) {
        // The group's text is its width.
        CHAR group[(kMaxPendingNumbers + 2) * 12 + 4];
        // A number takes at most 12 bytes, as "-2147483648 " does. The buffer holds 63 of these
        // and 4 spare bytes, more than the 62 numbers and the newline a group can reach, and
        // enough for PutNumber's four-byte copy.
        CHAR* o = group;
        const INT step = xy ? 2 : 1;
        INT pn = 0;
        for (const GLYPHPOS* p = g; p < end; ++p) {
            o = PutNumber(o, p[1].ptl.x - p[0].ptl.x);
            if (xy)
                o = PutNumber(o, p[1].ptl.y - p[0].ptl.y);
            pn += step;
            // Tested only after the y step is in, so an x and y pair is not split between two
            // lines.
            if (__builtin_expect(full(pn, ULONG(o - group)), 0)) {
                *o++ = '\n';
                line.Text(group, ULONG(o - group));
                o = group;
                pn = 0;
            }
        }
        line.Text(group, ULONG(o - group));
        return;
    }
    // With binary tokens the bytes written differ from the text, so the width is counted as if the
    // numbers were text. The lines then break after the same numbers in both forms.
    INT pn = 0;
    ULONG width = 0;  // bytes the pending numbers would take as text
    auto item = [&](LONG v) {
        line.Item(v);
        // Negating as unsigned also works for the lowest LONG, whose positive value does not fit
        // in a LONG.
        DWORD m = v < 0 ? 0u - DWORD(v) : DWORD(v);
        width += (v < 0 ? 2 : 1) + PSDecimalLength(m);
        ++pn;
    };
    for (const GLYPHPOS* p = g; p < end; ++p) {
        item(p[1].ptl.x - p[0].ptl.x);
        if (xy)
            item(p[1].ptl.y - p[0].ptl.y);
        if (full(pn, width)) {
            line.Char('\n');
            pn = 0;
            width = 0;
        }
    }
}

// A glyph drawn from its bitmap as an image mask at the current point.
BOOL DrawGlyphMask(PDEV* pdev, FONTOBJ* font, HGLYPH handle) {
    // If the engine gives no bitmap the function returns before writing anything, so the output
    // holds no half-open gsave.
    GLYPHDATA* gd = nullptr;
    if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &handle, reinterpret_cast<PVOID*>(&gd)) != 1 || !gd || !gd->gdf.pgb)
        return FALSE;
    const GLYPHBITS* gb = gd->gdf.pgb;
    // Moves by the bitmap's origin and makes that the coordinate origin. The gsave and grestore
    // pair keeps the move and the scale from reaching the glyphs that follow.
    PSPrintf(pdev, "gsave %d %d rm a translate\n", gb->ptlOrigin.x, gb->ptlOrigin.y);
    PSPrintf(pdev, "%d %d scale\n", gb->sizlBitmap.cx, gb->sizlBitmap.cy);
    // The scale above stretches the unit square to the bitmap's size and ImageMatrix maps that
    // square back to samples, so one sample covers one device unit. Decode [1 0] makes the 1 bits
    // the painted ones.
    PSPrintf(pdev, "<</ImageType 1 /Width %d /Height %d /Decode [1 0] /ImageMatrix [%d 0 0 %d 0 0] /BitsPerComponent 1\n",
             gb->sizlBitmap.cx, gb->sizlBitmap.cy, gb->sizlBitmap.cx, gb->sizlBitmap.cy);
    PSWriteString(pdev, PSGetOption(pdev, sid::fBitmapSmoothing) ? "/Interpolate true " : "/Interpolate false ",
                  PSWRITE_DRIVER);
    PSWriteString(pdev, "/DataSource ", PSWRITE_DRIVER);
    // A failure here is only remembered: the dictionary is still closed and grestore still
    // written, so the PostScript stays balanced.
    BOOL ok = PSWriteBitmapData(pdev, gb);
    PSWriteString(pdev, ">> im grestore\n", PSWRITE_DRIVER);
    return ok;
}

// Expects the glyph string just written by OpenString on the operand stack, and a current point.
// It turns the string into a path, clears any dash pattern and then strokes or fills it.
void PaintText(PDEV* pdev) {
    PSWriteString(pdev, "false charpath [] 0 setdash ", PSWRITE_DRIVER);
    if (LONG w = OutlineWidth(pdev))
        PSPrintf(pdev, "%d slwmark s\n", w);
    else if (WatermarkMode(pdev))
        PSWriteString(pdev, "SBWMark\n", PSWRITE_DRIVER);
    else
        PSWriteString(pdev, "t\n", PSWRITE_DRIVER);
}

// The font of a run is served as a bitmap font (Type 3 at the run's size).
BOOL BitmapFont(PDEV* pdev, FONTOBJ* font) {
    // PSSelectFont and PSShowRun both ask this and use the answer to choose which downloaded form
    // of the font to send or look up. Their answers must agree, or the glyphs just sent would not
    // be found.
    return !PSUseOutlineFont(pdev, font) || !PSOutlinesUsable(font);
}

}  // namespace

// ---- code page 1252 ------------------------------------------------------------------------------

BOOL PSIsAnsiChar(WCHAR c) {
    if (c < 256 && (c < 0x80 || c > 0x9F))
        return TRUE;
    // A binary search, so kAnsiTable must stay sorted. From 0x80 to 0x9F only the values listed
    // there pass: 0x8D does, 0x85 does not.
    int lo = 0, hi = 31;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (kAnsiTable[mid] == c)
            return TRUE;
        if (kAnsiTable[mid] < c)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return FALSE;
}

BOOL PSIsAnsiText(STROBJ* str) {
    // A code page known to the engine settles the question; the characters are looked at only when
    // it reports 0.
    if (DWORD cp = STROBJ_dwGetCodePage(str))
        return cp == 1252;
    const WCHAR* text = str->pwszOrg;
    if (!text)
        return TRUE;
    const ULONG n = str->cGlyphs;
    WCHAR any = 0;
    // The OR of all characters is below 0x80 exactly when each of them is, so a single comparison
    // settles plain ASCII. With 0x41 and 0x2014 it is 0x2055, and the slower test follows.
    for (ULONG i = 0; i < n; ++i)
        any |= text[i];
    if (any < 0x80)
        return TRUE;  // plain ASCII
    for (ULONG i = 0; i < n; ++i)
        if (text[i] >= 0x80 && !PSIsAnsiChar(text[i]))
            return FALSE;
    return TRUE;
}

// ---- substitution ----------------------------------------------------------------------------------

namespace {

// Returns the number of a device font to stand in for `font`, or 0. A device font with the face's
// own name comes first, then the device's substitution pairs, where bold and italic help to choose
// the font.
ULONG FindSubstitute(PDEV* pdev, FONTOBJ* font, BOOL* substituted, BOOL nonAnsi) {
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    if (!ifi)
        return 0;
    // dpwszFaceName is an offset in bytes from the start of the metrics, hence the byte pointer.
    const WCHAR* face = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
    CHAR name[PS_FONT_NAME];
    ULONG i = 0;
    // Keeps the low byte of each character and cuts the name to fit the field with its terminator.
    for (; i + 1 < PS_FONT_NAME && face[i]; ++i)
        name[i] = CHAR(face[i] & 0xFF);
    name[i] = 0;
    ULONG n = PSFindDeviceFont(pdev, name);
    // A non-ANSI run gets 0 on either path: here when the name matches, and below because the
    // substitution table is not consulted for it.
    if (n) {
        if (nonAnsi)
            return 0;
    } else if (!nonAnsi) {
        const WCHAR* device = PSDeviceSubstitute(pdev, face);
        if (!device)
            return 0;
        CHAR wanted[PS_FONT_NAME];
        ULONG k = 0;
        for (; k + 1 < PS_FONT_NAME && device[k]; ++k)
            wanted[k] = CHAR(device[k] & 0xFF);
        wanted[k] = 0;
        // The pair names a face of the printer; the face's style picks its font.
        n = PSFindDeviceFontStyle(pdev, wanted, (ifi->fsSelection & 0x20) != 0 || ifi->usWinWeight >= FW_SEMIBOLD,
                                  (ifi->fsSelection & 0x01) != 0);
    }
    if (n)
        *substituted = TRUE;
    return n;
}

}  // namespace

ULONG PSFindSubstituteFont(PDEV* pdev, FONTOBJ* font, BOOL* substituted, BOOL nonAnsi) {
    // A realization's answer is kept for the device's life: its face and style, the device's fonts
    // and the substitution table all stay as they are.
    PSDeviceFontTable& t = pdev->devFonts;
    const ULONG uniq = font ? font->iUniq : 0;
    // Reduced to TRUE or FALSE so that the comparison with stored answers works for any nonzero
    // argument. It is part of the key because the same realization gets different answers for ANSI
    // and other text.
    const BOOL other = nonAnsi ? TRUE : FALSE;
    for (const PSSubstituteAnswer& a : t.substitutes)
        if (uniq && a.uniq == uniq && a.nonAnsi == other) {
            if (substituted)
                *substituted = a.substituted;
            return a.number;
        }
    BOOL sub = FALSE;
    ULONG n = FindSubstitute(pdev, font, &sub, nonAnsi);
    if (substituted)
        *substituted = sub;
    // Without metrics the 0 only means that the face could not be read, so it is not kept and the
    // next call tries again. A realization number of 0 identifies nothing and is not kept either.
    if (uniq && FONTOBJ_pifi(font)) {
        // The answers form a ring: once it is full, each new one replaces the oldest.
        t.substitutes[t.nextSubstitute] = PSSubstituteAnswer{uniq, other, n, sub};
        t.nextSubstitute = (t.nextSubstitute + 1) % PS_SUBSTITUTE_ANSWERS;
    }
    return n;
}

// ---- font size and selection --------------------------------------------------------------------------

LONG PSFontSize(PDEV* pdev, FONTOBJ* font, XFORML* xform) {
    LONG res = PSDrawResolution(pdev);
    // A realization's size at a resolution is computed once.
    PSFontProfile* kept = PSFontProfileOf(pdev, font);
    // The resolution is part of the test, so a change of drawing resolution computes the size
    // afresh. The kept transform must be handed out too, since callers such as PSSelectFont use
    // both.
    if (kept && kept->sizeRes == res) {
        if (xform)
            *xform = kept->xform;
        return kept->size;
    }
    XFORMOBJ* xo = FONTOBJ_pxoGetXform(font);
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    if (!xo || !ifi)
        return -1;
    XFORML m{};
    XFORMOBJ_iGetXform(xo, &m);
    if (xform)
        *xform = m;
    const PSDeviceFontEntry* dev = (font->flFontType & FO_TYPE_DEVICE) ? PSDeviceFontOf(pdev, font->iFace) : nullptr;
    // A device font's em comes from its entry, or is 1000 if there is none; other fonts use the
    // engine's metrics.
    ULONG em = dev ? dev->emUnits : (font->flFontType & FO_TYPE_DEVICE) ? 1000 : ULONG(ifi->fwdUnitsPerEm);
    // The em height as a vector, turned into device units by the font's transform. Taking its
    // length afterwards gives the right size for rotated text as well.
    POINTL in{0, LONG(em)}, out{0, 0};
    if (!XFORMOBJ_bApplyXform(xo, XF_LTOFX, 1, &in, &out))
        return -1;
    double length = std::ceil(std::sqrt(double(out.x) * out.x + double(out.y) * out.y));
    // XF_LTOFX answers in sixteenths of a pixel and the size is in 1/256 point. An em of 100
    // pixels at 600 dpi has length 1600, and 1600 * 16 * 72 / 600 = 3072, which is 12 points.
    LONG size = LONG(length * 16 * 72 / res);
    // Reached only on success, so a failed computation is not kept and is tried again.
    if (kept) {
        kept->sizeRes = res;
        kept->size = size;
        kept->xform = m;
    }
    return size;
}

// Writes the definition line from the state in pdev->fonts: the size, the transform, the em units
// and the current name must all be set before the call.
void PSWriteFontSelect(PDEV* pdev, BOOL underscorePrefix, ULONG boldSim, BOOL deviceMatrix, BOOL vertical) {
    PSFontState& fs = FS(pdev);
    LONG res = PSDrawResolution(pdev);
    LONG m[4];
    if (deviceMatrix) {
        // The em in pixels, in 24.8. At 600 dpi and 3072 (12 points) it is 600 * 3072 / 72 =
        // 25600, or 100 pixels, and the matrix reads "[100 0 0 -100 0 0]". The product is taken in
        // 64 bits because it can pass the range of LONG.
        LONG d = LONG(LONGLONG(res) * fs.emSize / 72);
        m[0] = d;
        m[1] = m[2] = 0;
        m[3] = -d;
    } else {
        // An outline or device font carries the run's whole transform, rotation and slant
        // included, scaled by its em units. The y column vector is negated just as d is above.
        const XFORML& x = fs.xform;
        double em = fs.emUnits;
        m[0] = Fixed24_8(x.eM11 * em);
        m[1] = Fixed24_8(x.eM12 * em);
        m[2] = Fixed24_8(-x.eM21 * em);
        m[3] = Fixed24_8(-x.eM22 * em);
    }
    PSLine line(pdev);
    line.Char('[');
    for (LONG v : m)
        line.Fixed(v).Char(' ');
    line.Put("0 0]/");
    // Called for its effect: it fills fs.derivedName, which is read directly below.
    DerivedName(fs);
    // The name goes out in parts: prefix, name and suffix together may pass the 80-byte field.
    if (underscorePrefix || vertical)
        line.Char('_');
    line.Str(fs.derivedName);
    if (vertical)
        line.Put("-V");
    // The mark text is always empty.
    line.Put(" MF\n");
    line.Write();
    if (boldSim) {
        // resolution x size / 3000, to the thousandth.
        LONGLONG t = (LONGLONG(res) * fs.emSize * 1000 + 3000LL * 128) / (3000LL * 256);
        CHAR digits[16];
        INT n = PSSprintf(digits, sizeof digits, "%d", LONG(t / 1000));
        LONG frac = LONG(t % 1000);
        if (frac) {
            CHAR f[8];
            // Adding 1000 keeps the leading zeros: 40 becomes "1040", loses its trailing zero to
            // give "104", and is written from the second digit as ".04".
            PSSprintf(f, sizeof f, "%d", frac + 1000);
            INT len = 4;
            while (len > 1 && f[len - 1] == '0')
                --len;
            f[len] = 0;
            PSSprintf(digits + n, sizeof digits - n, ".%s", f + 1);
        }
        PSPrintf(pdev, "%s _sbld\n", digits);
    }
}

BOOL PSSelectFont(PDEV* pdev, FONTOBJ* font, STROBJ* str, TextRun* run) {
    PSFontState& fs = FS(pdev);
    XFORML xf{};
    LONG size = PSFontSize(pdev, font, &xf);
    // Stored before anything is written, because PSWriteFontSelect takes the size and the
    // transform from here.
    fs.xform = xf;
    fs.emSize = size;
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    const PSDeviceFontEntry* real =
        (font->flFontType & FO_TYPE_DEVICE) ? PSDeviceFontOf(pdev, font->iFace) : nullptr;
    fs.emUnits = real ? real->emUnits : (ifi ? ULONG(ifi->fwdUnitsPerEm) : 2048);
    // The substituted flag belongs to the test because one realization can be shown with a printer
    // font in one run and with its own downloaded font in the next.
    BOOL same = fs.haveLast && fs.lastFontId == font->iUniq && fs.lastSubstituted == run->substituted;
    BOOL bitmap = BitmapFont(pdev, font);
    BOOL downloaded = FALSE;
    const PSDeviceFontEntry* dev = RunFont(pdev, run);
    PSDeviceFontTable& t = pdev->devFonts;
    ULONG flags = dev ? dev->font->flFlags : 0;
    if (dev) {
        // Font numbers start at 1, bits and table positions at 0. The first cResident positions
        // are the printer's own fonts; the soft fonts, which have to be downloaded, follow.
        ULONG n = run->fontNumber - 1;
        const CHAR* name = PSDeviceFontName(dev->font);
        if (!same) {
            // The bit says that the font has already been included or downloaded, so this work is
            // done only once while the bit stays set.
            if (!PSBitSetTest(pdev->dev.pFontBits[0], n)) {
                if (n < t.cResident) {
                    PSIncludeFont(pdev, name);
                } else {
                    PSFontVMReserve(pdev, font, PSSoftFontSize(pdev, dev));
                    PSBeginFont(pdev, name);
                    if (!PSDownloadSoftFont(pdev, dev))
                        return FALSE;
                    PSEndFont(pdev);
                    // When the list is full the font goes unrecorded, but its bit below is still
                    // set, so it is not sent again on that account.
                    if (fs.count < PS_MAX_DOWNLOADED_FONTS) {
                        DownloadedFont& r = fs.fonts[fs.count++];
                        memset(&r, 0, sizeof r);
                        r.fontId = font->iUniq;
                        PSCopyText(r.name, name, PS_FONT_NAME);
                    }
                    downloaded = TRUE;
                }
                PSBitSetAdd(pdev->dev.pFontBits[0], n);
                PSBitSetAdd(pdev->dev.pFontBits[1], n);
            }
            SetCurrentName(fs, name);
        }
        // Latin re-encoding is the default. It is turned off for symbol, decorative and
        // double-byte fonts and for soft fonts with an encoding of their own, whose codes do not
        // follow the Latin layout.
        run->latinReencode = TRUE;
        const IFIMETRICS* di = PSDeviceFontIfi(dev->font);
        if (n < t.cResident) {
            if ((di->jWinPitchAndFamily & 0xF0) == FF_DECORATIVE || di->jWinCharSet == SYMBOL_CHARSET)
                run->latinReencode = FALSE;
            if (IsDbcsCharset(di->jWinCharSet)) {
                run->latinReencode = FALSE;
                // Vertical writing uses a redefined copy of the font, written once and then
                // remembered, such as "/_Name-V /Name VF" for a vertical font.
                if ((flags & (DEVFONT_VERTICAL | DEVFONT_VERTICAL_FONT)) && !Reencoded(fs, run->fontNumber)) {
                    const CHAR* d = DerivedName(fs);
                    PSPrintf(pdev, "/_%s%s /%s VF\n", d, (flags & DEVFONT_VERTICAL_FONT) ? "-V" : "", d);
                    AddReencoded(fs, run->fontNumber);
                    downloaded = TRUE;  // the definition line names the new font
                }
            }
        } else if (flags & DEVFONT_OWN_ENCODING) {
            run->latinReencode = FALSE;
        }
    } else {
        // May send only the glyphs of this string that the printer still lacks. `downloaded` comes
        // back set when something went out, and then the definition line is written even for an
        // unchanged font.
        if (!PSDownloadFont(pdev, font, nullptr, str, bitmap ? 0 : 1, &downloaded))
            return FALSE;
    }
    // Same font and nothing new sent: the font selected by the last run still holds, so no line is
    // written.
    if (!downloaded && same)
        return TRUE;
    // The underscore names the redefined or re-encoded copy; without it the line would select the
    // plain font again.
    BOOL underscore = dev && (Reencoded(fs, run->fontNumber) || (flags & (DEVFONT_VERTICAL | DEVFONT_VERTICAL_FONT)));
    PSWriteFontSelect(pdev, underscore, run->boldSim, !dev && bitmap, dev && (flags & DEVFONT_VERTICAL_FONT));
    // Recorded only once the line is written, so an earlier return leaves the last font's record
    // as it was.
    fs.haveLast = TRUE;
    fs.lastFontId = font->iUniq;
    fs.lastSubstituted = run->substituted;
    return TRUE;
}

// Latin re-encoding of a device font before its codes are shown: nothing for printable ASCII.
void PSReencodeDeviceFont(PDEV* pdev, FONTOBJ* font, const GLYPHPOS* glyphs, ULONG count, TextRun* run,
                          const WCHAR* text) {
    // Printable ASCII is its own byte; a substituted run's other characters go as their code
    // page 1252 bytes.
    auto printableByte = [](ULONG c) { return c - 32 <= 126 - 32; };
    // In the lambda above, c - 32 is unsigned, so codes below 32 wrap to huge values and one
    // comparison covers 32 to 126.
    BOOL printable = TRUE;
    if (!run->substituted) {
        for (ULONG i = 0; i < count && printable; ++i)
            printable = printableByte(glyphs[i].hg & 0xFF);
    } else if (text) {
        // Plain ASCII is passed over without a table search; only from the first other character
        // on is each one mapped by AnsiByte. A character that maps to '?' counts as printable and
        // does not call for re-encoding.
        ULONG i = 0;
        while (i < count && printableByte(text[i]))
            ++i;
        for (; i < count && printable; ++i)
            printable = printableByte(AnsiByte(text[i]));
    }
    if (printable)
        return;
    PSFontState& fs = FS(pdev);
    PSSendResourceOnce(pdev, GSF_REENCODE_SENT, kReencodeResource);
    ++fs.markCounter;
    // The copy already exists, and PSSelectFont names it with the underscore whenever the font is
    // in this list.
    if (Reencoded(fs, run->fontNumber))
        return;
    const CHAR* d = DerivedName(fs);
    PSPrintf(pdev, "LATENC /_%s /%s reencode\n", d, d);
    // Brings the state that PSWriteFontSelect reads up to date, since the new copy has to be
    // selected in place of the font chosen before.
    fs.emSize = PSFontSize(pdev, font, &fs.xform);
    PSWriteFontSelect(pdev, TRUE, run->boldSim, FALSE, FALSE);
    AddReencoded(fs, run->fontNumber);
}

// ---- showing a batch -------------------------------------------------------------------------------

BOOL PSShowRun(PDEV* pdev, ULONG count, GLYPHPOS* gp, FONTOBJ* font, TextRun* run, const WCHAR* text) {
    if (!count)
        return TRUE;
    const PSDeviceFontEntry* dev = RunFont(pdev, run);
    // Has to come before any code is shown, because it may write a new font selection.
    if (dev && run->latinReencode)
        PSReencodeDeviceFont(pdev, font, gp, count, run, text);
    // Each glyph's code and whether its font lacks it.
    USHORT fixedCodes[kFixedCodes];
    bool fixedAbsent[kFixedCodes];
    USHORT* codes = fixedCodes;
    bool* absent = fixedAbsent;
    if (count > kFixedCodes) {
        // One block holds the codes and, after them, the flags. The limit keeps the size
        // calculation from overflowing, and the codes come first because they need the stricter
        // alignment.
        if (count > 0x7FFFFFFFu / (sizeof(USHORT) + sizeof(bool)))
            return FALSE;
        codes = static_cast<USHORT*>(PSMemAlloc(ULONG(count * (sizeof(USHORT) + sizeof(bool)))));
        if (!codes)
            return FALSE;
        absent = reinterpret_cast<bool*>(codes + count);
    }
    BOOL bitmap = !dev && BitmapFont(pdev, font);
    // If no downloaded font is found, each glyph counts as absent below and is drawn from its
    // bitmap.
    DownloadedFont* r = dev ? nullptr : PSFindDownloadedFont(pdev, font, bitmap ? 0 : 1);
    BOOL wide = r && r->glyphCount >= PS_LARGE_FONT;
    BOOL missing = FALSE;
    ULONG kind = wide ? PSCODES_LARGE : PSCODES_BYTES;
    ULONG deviceFlags = 0;
    BOOL subRuns = FALSE;
    if (dev) {
        deviceFlags = dev->font->flFlags;
        BOOL dbcs = IsDbcsCharset(PSDeviceFontIfi(dev->font)->jWinCharSet);
        subRuns = dbcs && (deviceFlags & 0x30) == 0x30;
        if (dbcs)
            kind = PSCODES_DBCS;
        // Glyphs of a device font are never treated as absent, so such a run does not reach the
        // image mask path.
        memset(absent, 0, count * sizeof(bool));
        // In a substituted run the handles belong to the TrueType font, not to the printer's, so
        // the codes are made from the characters. `text` must run in step with the glyphs.
        if (run->substituted && text) {
            for (ULONG i = 0; i < count; ++i)
                codes[i] = AnsiByte(text[i]);
        } else if (dbcs && !run->substituted) {
            // For double-byte device fonts the handle is the code itself; one too large for 16
            // bits becomes 0xFFFF instead of wrapping to some other character.
            for (ULONG i = 0; i < count; ++i)
                codes[i] = gp[i].hg > 0xFFFF ? 0xFFFF : USHORT(gp[i].hg);
        } else {
            for (ULONG i = 0; i < count; ++i)
                codes[i] = BYTE(gp[i].hg);
        }
    } else {
        for (ULONG i = 0; i < count; ++i) {
            USHORT g = PSGlyphIndex(r, gp[i].hg);
            // Having an index is not enough: the glyph's outline or bitmap must also have been
            // sent to the printer.
            bool present = r && g != PS_NO_GLYPH && PSBitSetTest(r->sent, g);
            absent[i] = !present;
            if (!present) {
                missing = TRUE;
                codes[i] = wide ? PS_NO_GLYPH : 0;
            } else {
                codes[i] = g;
            }
        }
    }
    // Engine positions are written when the string does not use default placement. The fSlowFonts
    // setting asks for them in substituted runs too, where the printer font's widths may differ
    // from those the engine laid out with.
    BOOL explicitPos = (count >= 2 && !(run->accel & SO_FLAG_DEFAULT_PLACEMENT)) ||
                       (run->substituted && PSGetDrawSettings(pdev).fSlowFonts);
    // A bitmap font's glyphs advance along x only: a run that is not horizontal is placed
    // glyph by glyph.
    if (count >= 2 && bitmap && !(run->accel & SO_HORIZONTAL))
        explicitPos = TRUE;
    BOOL styled = OutlineWidth(pdev) || WatermarkMode(pdev) || run->boldSim;
    // Shows codes [first, first + n) with the show forms.
    auto show = [&](ULONG first, ULONG n, BOOL placed) {
        GLYPHPOS* g = gp + first;
        // This is the lambda's own explicitPos, not the outer one. A single glyph needs only its
        // start point, so it takes the plain form.
        BOOL explicitPos = placed && n >= 2;
        USHORT* c = codes + first;
        BOOL ok = TRUE;
        OpenString s(pdev, n);
        PSLine line(pdev);
        if (!explicitPos) {
            s.Begin(n);
            ok = s.Add(n, c, kind, r, deviceFlags) && s.End(line);
            // Tx and Txy have no outline, watermark or bold variant, so styled text is shown one
            // glyph at a time, each with its own start point and a fresh path.
            ShowLine(pdev, line, g[0].ptl.x, g[0].ptl.y, run->boldSim, FALSE);
        } else if (styled || n == 1) {
            for (ULONG i = 0; i < n && ok; ++i) {
                s.Begin(1);
                ok = s.Add(1, &c[i], kind, r, deviceFlags) && s.End(line);
                ShowLine(pdev, line, g[i].ptl.x, g[i].ptl.y, run->boldSim, TRUE);
            }
        } else {
            // Three glyphs at x = 100, 150 and 210 on y = 200 give "(abc)[50 60 0]100 200 M Tx".
            // If the last one lies 5 lower, y steps are added: "[50 0 60 5 0 0]" and Txy.
            s.Begin(n);
            ok = s.Add(n, c, kind, r, deviceFlags) && s.End(line);
            BOOL xy = FALSE;
            for (ULONG i = 1; i < n && !xy; ++i)
                xy = g[i].ptl.y != g[0].ptl.y;
            // A long string's last line leaves no room for the widths.
            if (n > 25)
                line.Put("\n[");
            else
                line.Char('[');
            WriteWidths(line, g, n, xy);
            if (xy)
                line.Put("0 0]");
            else
                line.Put("0]");
            line.Int(g[0].ptl.x).Int(g[0].ptl.y).Put("M ");
            if (xy)
                line.Put("Txy\n");
            else
                line.Put("Tx\n");
        }
        return line.Write() && ok;
    };
    BOOL ok = TRUE;
    OpenString s(pdev, count);
    if (missing) {
        for (ULONG i = 0; i < count && ok; ++i) {
            // Without explicit positions only the first glyph gets a moveto; the rest follow from
            // the current point that the strings and the "rm" moves leave.
            if (i == 0 || explicitPos)
                PSPrintf(pdev, "%d %d M\n", gp[i].ptl.x, gp[i].ptl.y);
            if (!absent[i]) {
                // Neighbouring present glyphs share one string until an absent glyph or the end of
                // the batch closes it. With explicit positions each glyph is closed and painted on
                // its own.
                if (!s.open)
                    s.Begin(1);
                s.Add(1, &codes[i], kind, r, 0);
                if (explicitPos || i + 1 == count) {
                    s.End();
                    PaintText(pdev);
                }
                continue;
            }
            // Glyphs waiting in the string come before this one, so they must be painted before
            // the mask is placed.
            if (s.open) {
                s.End();
                PaintText(pdev);
            }
            // This handle names no glyph whose bitmap could be asked for, so the batch stops and
            // reports failure.
            if (gp[i].hg == 0xFFFFFFFF) {
                ok = FALSE;
                break;
            }
            ok = DrawGlyphMask(pdev, font, gp[i].hg);
            // The mask's grestore returns to the glyph's start, so the advance has to be written
            // out: from x = 100 to x = 130 on one line it is "30 0 rm".
            if (!explicitPos) {
                if (i + 1 < count)
                    PSPrintf(pdev, "%d %d rm ", gp[i + 1].ptl.x - gp[i].ptl.x, gp[i + 1].ptl.y - gp[i].ptl.y);
                else
                    PSWriteString(pdev, "0 0 rm ", PSWRITE_DRIVER);
            }
        }
        if (s.open) {
            s.End();
            PaintText(pdev);
        }
    } else if (subRuns || run->italicSim) {
        // Single-byte and double-byte sub-runs of a vertical DBCS font, the double-byte ones
        // upright; any other device font's batch is one horizontal sub-run, slanted by the
        // italic simulation.
        for (ULONG i = 0; i < count && ok;) {
            // A code above 255 is double-byte. The codes 65, 66, 0x8140 make two sub-runs, the
            // first two glyphs and then the third. Without sub-runs j starts at the end and the
            // batch stays whole.
            BOOL dbl = subRuns && codes[i] > 255;
            ULONG j = subRuns ? i + 1 : count;
            while (j < count && (codes[j] > 255) == dbl)
                ++j;
            // True exactly when one of the two prefixes below is written, so each _SVF or _SIF is
            // matched by one _RF.
            BOOL bracket = dbl || run->italicSim;
            if (dbl)
                PSPrintf(pdev, " %s _SVF\n", run->italicSim ? "true" : "false");
            else if (run->italicSim)
                PSWriteString(pdev, " _SIF\n", PSWRITE_DRIVER);
            // An upright sub-run's glyphs advance across the turned font's baseline, so the
            // printer places them where the engine did.
            ok = show(i, j - i, explicitPos || dbl);
            if (bracket)
                PSWriteString(pdev, " _RF\n", PSWRITE_DRIVER);
            i = j;
        }
    } else {
        ok = show(0, count, explicitPos);
    }
    if (codes != fixedCodes)
        PSMemFree(codes);
    return ok;
}

// ---- slot 6 -----------------------------------------------------------------------------------------

BOOL WINAPI PSTextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                      BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* brushOrigin, MIX mix) {
    PDEV* pdev = PSDeviceOfSurface(surface);
    if (!pdev || !str || !font)
        return PSRefuse(ERROR_INVALID_PARAMETER);
    // A nonzero answer means that the call is already settled: above zero is success, below zero
    // is failure.
    int entry = PSDrawEntry(pdev, false);
    if (entry)
        return entry > 0;
    // Device font numbers start at 1. They are checked here because they are later used to index
    // the font table and the bit sets.
    if ((font->flFontType & FO_TYPE_DEVICE) && (font->iFace == 0 || font->iFace > pdev->dev.cFonts))
        return PSRefuse(ERROR_INVALID_PARAMETER);
    PSFontState& fs = FS(pdev);
    ++fs.markCounter;  // the mark text stays empty

    TextRun run{};
    run.accel = str->flAccel;
    run.fontNumber = font->iFace;
    run.deviceFont = (font->flFontType & FO_TYPE_DEVICE) != 0;
    // Only TrueType text given as characters can be substituted: glyph indexes mean nothing to a
    // printer font, and the printer must have fonts of its own.
    if (!run.deviceFont && (font->flFontType & FO_TYPE_TRUETYPE) && !(run.accel & SO_GLYPHINDEX_TEXT) &&
        pdev->devFonts.cResident) {
        // Turning substitution off is passed on as "not ANSI", for which PSFindSubstituteFont
        // finds no font.
        BOOL ansi = PSGetDrawSettings(pdev).fSubstituteFonts && PSIsAnsiText(str);
        BOOL substituted = FALSE;
        ULONG n = PSFindSubstituteFont(pdev, font, &substituted, !ansi);
        // A number beyond the resident fonts is a soft font, which is not used to replace a
        // TrueType font.
        if (n && n <= pdev->devFonts.cResident) {
            run.substituted = TRUE;
            run.fontNumber = n;
            run.deviceFont = TRUE;
        }
    }
    run.italicSim = run.deviceFont && (font->flFontType & FO_SIM_ITALIC);
    run.boldSim = font->flFontType & FO_SIM_BOLD;

    // Done before the clip: PostScript's grestore brings back the font that was current at its
    // gsave, so a font selected ahead of the bracket is still current after it, as the record in
    // fs expects.
    if (!PSSelectFont(pdev, font, str, &run))
        return FALSE;

    BOOL pushed = PSSetClip(pdev, clip, nullptr, nullptr);
    ULONG rop = PSMixToRop(mix);
    POINTL origin = brushOrigin ? *brushOrigin : POINTL{0, 0};
    // The background goes first so that the text is painted over it.
    if (opaque && back) {
        PSLine line(pdev);
        line.Put("n\n");
        PSRectPath(line, *opaque, FALSE);
        line.Write();
        PSFillWithBrush(pdev, surface, FP_WINDINGMODE, back, &origin, rop, opaque, TRUE);
    }
    // Only a solid brush gives its colour; a pattern brush (0xFFFFFFFF) or a missing one gives 0.
    ULONG colour = fore && fore->iSolidColor != 0xFFFFFFFF ? fore->iSolidColor : 0;
    PSSetColor(pdev, colour);
    if (!PSPathsOnly(pdev)) {
        PSWriteString(pdev, " n ", PSWRITE_DRIVER);
        LINEATTRS la{};
        la.fl = LA_GEOMETRIC;
        la.iJoin = JOIN_MITER;
        la.iEndCap = ENDCAP_BUTT;
        la.elWidth.e = 0.0f;
        la.eMiterLimit = 10.0f;
        PSSetLineAttrs(pdev, &la, nullptr);
    }

    BOOL ok = TRUE;
    // With pgp set all glyphs are in memory and go out as one batch. Otherwise the engine hands
    // them over in pieces.
    if (str->pgp) {
        ok = PSShowRun(pdev, str->cGlyphs, str->pgp, font, &run, str->pwszOrg);
    } else {
        STROBJ_vEnumStart(str);
        const WCHAR* text = str->pwszOrg;
        BOOL more;
        do {
            ULONG n = 0;
            GLYPHPOS* gp = nullptr;
            more = STROBJ_bEnum(str, &n, &gp);
            if (n && gp)
                ok = PSShowRun(pdev, n, gp, font, &run, text);
            // Keeps the characters in step with the glyphs, so that text[i] in PSShowRun still
            // belongs to gp[i] in the second and later batches.
            if (text)
                text += n;
        } while (more && ok);
    }

    if (ok && extra && fore) {
        PSWriteString(pdev, "n\n", PSWRITE_DRIVER);
        RECTL bounds{0, 0, 0, 0};
        bool any = false;
        // The list ends at a rectangle whose four sides are all 0. The rectangles are gathered
        // into one path and filled once, over the bounds that enclose them.
        for (RECTL* e = extra; e->left || e->top || e->right || e->bottom; ++e) {
            PSWriteRectPath(pdev, e, FALSE);
            if (!any) {
                // The first rectangle seeds the bounds; starting from zeros would stretch them to
                // the origin.
                bounds = *e;
                any = true;
            } else {
                bounds.left = bounds.left < e->left ? bounds.left : e->left;
                bounds.top = bounds.top < e->top ? bounds.top : e->top;
                bounds.right = bounds.right > e->right ? bounds.right : e->right;
                bounds.bottom = bounds.bottom > e->bottom ? bounds.bottom : e->bottom;
            }
        }
        if (any)
            PSFillWithBrush(pdev, surface, FP_WINDINGMODE, fore, &origin, rop, &bounds, TRUE);
    }
    // Also reached when showing the text failed, so a clip that was pushed is always taken off
    // again.
    if (pushed)
        PSGRestore(pdev);
    return ok;
}
