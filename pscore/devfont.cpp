// Device font records: their checks, the conversion of PFM metrics into a record with its
// IFIMETRICS, and the TrueType substitution table.  Records come from outside the driver
// (fontpack, the font database, PFM files), so every offset is checked before it is used.
#include "psdevfont.h"
#include "heap.h"
#include "convert.h"
#include <cstring>
#include <initializer_list>

namespace {

bool Inside(ULONG offset, ULONG length, ULONG size) { return offset <= size && length <= size - offset; }

// A NUL-terminated text of `unit` bytes per character starting inside [0, size).
bool TextEnds(const BYTE* base, ULONG offset, ULONG size, ULONG unit) {
    if (offset >= size || (unit == 2 && (offset & 1)))
        return false;
    for (ULONG at = offset; at + unit <= size; at += unit) {
        if (base[at] == 0 && (unit == 1 || base[at + 1] == 0))
            return true;
    }
    return false;
}

// A list of wide texts ended by an empty one.
bool ListEnds(const BYTE* base, ULONG offset, ULONG size) {
    while (TextEnds(base, offset, size, 2)) {
        ULONG at = offset;
        while (base[at] | base[at + 1])
            at += 2;
        if (at == offset)
            return true;
        offset = at + 2;
    }
    return false;
}

bool CheckIfi(const BYTE* rec, ULONG dpIfi, ULONG size) {
    if ((dpIfi & 3) || !Inside(dpIfi, sizeof(IFIMETRICS), size))
        return false;
    const IFIMETRICS* ifi = reinterpret_cast<const IFIMETRICS*>(rec + dpIfi);
    if (ifi->cjThis < sizeof(IFIMETRICS) || !Inside(dpIfi, ifi->cjThis, size))
        return false;
    const BYTE* base = rec + dpIfi;
    ULONG n = ifi->cjThis;
    const PTRDIFF names[4] = {ifi->dpwszFamilyName, ifi->dpwszStyleName, ifi->dpwszFaceName, ifi->dpwszUniqueName};
    for (int i = 0; i < 4; ++i) {
        if (names[i] < 0 || !TextEnds(base, ULONG(names[i]), n, 2))
            return false;
    }
    if ((ifi->flInfo & FM_INFO_FAMILY_EQUIV) && !ListEnds(base, ULONG(ifi->dpwszFamilyName), n))
        return false;
    if (ifi->dpFontSim) {
        if (ifi->dpFontSim < 0 || (ifi->dpFontSim & 3) || !Inside(ULONG(ifi->dpFontSim), sizeof(FONTSIM), n))
            return false;
        const FONTSIM* sim = reinterpret_cast<const FONTSIM*>(base + ifi->dpFontSim);
        for (PTRDIFF d : {sim->dpBold, sim->dpItalic, sim->dpBoldItalic}) {
            if (d && (d < 0 || (d & 3) || !Inside(ULONG(ifi->dpFontSim) + ULONG(d), sizeof(FONTDIFF), n)))
                return false;
        }
    }
    if (ifi->dpCharSets && (ifi->dpCharSets < 0 || !TextEnds(base, ULONG(ifi->dpCharSets), n, 1)))
        return false;
    return true;
}

bool CheckOne(const BYTE* rec, ULONG available, ULONG depth) {
    if (available < sizeof(DeviceFont) || (reinterpret_cast<ULONG_PTR>(rec) & 3))
        return false;
    const DeviceFont* f = reinterpret_cast<const DeviceFont*>(rec);
    ULONG size = f->cjSize;
    if (size < sizeof(DeviceFont) || size > available)
        return false;
    if (!TextEnds(rec, f->dpName, size, 1) || !CheckIfi(rec, f->dpIfi, size))
        return false;
    if (f->cWidths != 256 || (f->dpWidths & 1) || !Inside(f->dpWidths, 512, size))
        return false;
    if (f->dpKernPairs || f->cKernPairs) {
        const ULONG kMax = (size / sizeof(FD_KERNINGPAIR));
        if ((f->dpKernPairs & 1) || f->cKernPairs >= kMax ||
            !Inside(f->dpKernPairs, (f->cKernPairs + 1) * ULONG(sizeof(FD_KERNINGPAIR)), size))
            return false;
        const BYTE* end = rec + f->dpKernPairs + f->cKernPairs * sizeof(FD_KERNINGPAIR);
        for (size_t i = 0; i < sizeof(FD_KERNINGPAIR); ++i)
            if (end[i])
                return false;
    }
    if (f->flFlags & DEVFONT_HAS_VERTICAL) {
        // The vertical variant follows; it has no variant of its own.
        ULONG next = (size + 3) & ~3u;
        if (depth || next > available || !CheckOne(rec + next, available - next, depth + 1))
            return false;
        const DeviceFont* v = reinterpret_cast<const DeviceFont*>(rec + next);
        if (v->flFlags & DEVFONT_HAS_VERTICAL)
            return false;
    }
    return true;
}

// ---- PFM ---------------------------------------------------------------------------------------

// Offsets in the packed 117-byte PFMHEADER and the 30-byte extension after it.
enum : ULONG {
    PFM_Ascent = 74, PFM_InternalLeading = 76, PFM_ExternalLeading = 78, PFM_Italic = 80, PFM_Underline = 81,
    PFM_StrikeOut = 82, PFM_Weight = 83, PFM_CharSet = 85, PFM_PitchAndFamily = 90, PFM_AvgWidth = 91,
    PFM_MaxWidth = 93, PFM_FirstChar = 95, PFM_LastChar = 96, PFM_DefaultChar = 97, PFM_BreakChar = 98,
    PFM_Device = 101, PFM_Face = 105, PFM_VertRes = 70, PFM_HorizRes = 72, PFM_HEADER = 117,
    PFM_ExtMetrics = 119, PFM_ExtentTable = 123, PFM_PairKernTable = 131, PFM_DriverInfo = 139,
    PFM_EXTENSION = 30,
};

struct Pfm {
    const BYTE* p;
    ULONG n;
    ULONG u8(ULONG at) const { return p[at]; }
    ULONG u16(ULONG at) const { return p[at] | (ULONG(p[at + 1]) << 8); }
    LONG s16(ULONG at) const { return static_cast<SHORT>(u16(at)); }
    ULONG u32(ULONG at) const { return u16(at) | (u16(at + 2) << 16); }
    const CHAR* text(ULONG at) const { return reinterpret_cast<const CHAR*>(p + at); }
};

bool IsDbcs(ULONG charset) { return charset == 0x80 || charset == 0x81 || charset == 0x86 || charset == 0x88; }

struct Family {
    const char* face;
    const char* names[10];
};
const Family kFamilies[] = {
    {"Times", {"Times", "Tms Rmn", "Times Roman", "TimesRoman", "TmsRmn", "Varitimes", "Dutch", "Times New Roman",
               "TimesNewRomanPS"}},
    {"Helvetica", {"Helvetica", "Helv", "Arial", "Swiss"}},
    {"Courier", {"Courier", "Courier New"}},
    {"Helvetica-Narrow", {"Helvetica-Narrow", "Helvetica Narrow", "Arial-Narrow", "Arial Narrow"}},
    {"Palatino", {"Palatino", "Zapf Calligraphic", "Bookman Antiqua", "Book Antiqua", "ZapfCalligraphic"}},
    {"Bookman", {"ITC Bookman", "Bookman Old Style", "Bookman"}},
    {"NewCenturySchlbk", {"NewCenturySchlbk", "New Century Schoolbook", "Century Schoolbook", "NewCenturySchoolBook",
                          "New Century SchoolBook", "CenturySchoolBook"}},
    {"AvantGarde", {"AvantGarde", "ITC Avant Garde Gothic", "Century Gothic", "ITC Avant Garde"}},
    {"ZapfChancery", {"ZapfChancery", "ITC Zapf Chancery", "Monotype Corsiva"}},
    {"ZapfDingbats", {"ZapfDingbats", "ITC Zapf Dingbats", "Monotype Sorts", "Zapf Dingbats"}},
};

// A growing record, 4-byte aligned pieces.
struct Builder {
    BYTE* p = nullptr;
    ULONG size = 0, capacity = 0;
    bool failed = false;
    ~Builder() { PSMemFree(p); }
    ULONG reserve(ULONG n, ULONG align = 4) {
        ULONG at = (size + align - 1) & ~(align - 1);
        if (failed || n > 0x100000 || at + n > capacity) {
            ULONG want = at + n + 1024;
            BYTE* q = failed || n > 0x100000 ? nullptr : static_cast<BYTE*>(PSMemAlloc(want));
            if (!q) {
                failed = true;
                return 0;
            }
            memset(q, 0, want);
            if (p)
                memcpy(q, p, size);
            PSMemFree(p);
            p = q;
            capacity = want;
        }
        size = at + n;
        return at;
    }
    ULONG wide(UINT codePage, const CHAR* text) {
        INT chars = PSMultiByteToWide(codePage, nullptr, text, 0);
        ULONG at = reserve(2 * (ULONG(chars) + 1), 2);
        if (!failed)
            PSMultiByteToWide(codePage, reinterpret_cast<WCHAR*>(p + at), text, chars + 1);
        return at;
    }
};

WCHAR WideOf(UINT codePage, BYTE b) {
    CHAR text[2] = {static_cast<CHAR>(b), 0};
    WCHAR out[4] = {};
    if (!b)
        return 0;
    PSMultiByteToWide(codePage, out, text, 4);
    return out[0];
}

}  // namespace

BOOL PSCheckDeviceFont(const void* record, ULONG available) {
    return record && CheckOne(static_cast<const BYTE*>(record), available, 0);
}

DeviceFont* PSConvertPfm(const BYTE* data, ULONG size, BOOL isSoftFont) {
    if (!data || size < PFM_HEADER + PFM_EXTENSION)
        return nullptr;
    Pfm pfm{data, size};
    ULONG dpDevice = pfm.u32(PFM_Device), dpFace = pfm.u32(PFM_Face), dpDriver = pfm.u32(PFM_DriverInfo);
    ULONG dpExtents = pfm.u32(PFM_ExtentTable), dpKern = pfm.u32(PFM_PairKernTable), dpEtm = pfm.u32(PFM_ExtMetrics);
    ULONG first = pfm.u8(PFM_FirstChar), last = pfm.u8(PFM_LastChar);
    if (!TextEnds(data, dpDevice, size, 1) || !TextEnds(data, dpFace, size, 1) || !TextEnds(data, dpDriver, size, 1))
        return nullptr;
    if (first > last || (dpExtents && !Inside(dpExtents, 2 * (last - first + 1), size)))
        return nullptr;
    if (dpEtm && !Inside(dpEtm, sizeof(EXTTEXTMETRIC), size))
        return nullptr;
    ULONG pairs = 0;
    if (dpKern) {
        if (!Inside(dpKern, 2, size))
            return nullptr;
        pairs = pfm.u16(dpKern);
        if (!Inside(dpKern + 2, 4 * pairs, size))
            return nullptr;
    }
    const CHAR* device = pfm.text(dpDevice);
    static const char kDevice[] = "POSTSCRIPT";
    for (ULONG i = 0; i < sizeof(kDevice); ++i) {
        CHAR c = device[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<CHAR>(c - 32);
        if (c != kDevice[i])
            return nullptr;
    }
    EXTTEXTMETRIC etm{};
    if (dpEtm)
        memcpy(&etm, data + dpEtm, sizeof(etm));

    ULONG charset = pfm.u8(PFM_CharSet);
    ULONG winCharset = charset == 200 ? 0 : charset;
    PSCharsetCodePage cp{};
    UINT codePage = PSCharsetToCodePage(winCharset, &cp) ? cp.codePage : 1252;
    bool dbcs = IsDbcs(winCharset);
    bool fixed = (pfm.u8(PFM_PitchAndFamily) & 1) == 0;
    ULONG weight = pfm.u16(PFM_Weight);
    if (weight == 0 || weight > 1000)
        weight = 400;
    bool italic = pfm.u8(PFM_Italic) != 0;

    // Widths.
    USHORT widths[256];
    LONG average = pfm.u16(PFM_AvgWidth);
    if (dpExtents) {
        ULONG deflt = first + pfm.u8(PFM_DefaultChar);
        LONG dw = deflt <= last ? pfm.s16(dpExtents + 2 * (deflt - first)) : 0;
        for (ULONG c = 0; c < 256; ++c) {
            LONG w = c >= first && c <= last ? pfm.s16(dpExtents + 2 * (c - first)) : dw;
            widths[c] = static_cast<USHORT>(w < 0 ? 0 : w);
        }
        if (!average) {
            LONG sum = 0;
            for (ULONG c = first; c <= last; ++c)
                sum += widths[c];
            average = (sum + LONG(last - first + 1) / 2) / LONG(last - first + 1);
        }
    } else {
        for (USHORT& w : widths)
            w = static_cast<USHORT>(dbcs ? average / 2 : average);
    }
    LONG maxInc = pfm.u16(PFM_MaxWidth) > ULONG(average) ? LONG(pfm.u16(PFM_MaxWidth)) : average;

    Builder b;
    ULONG header = b.reserve(sizeof(DeviceFont));
    ULONG dpName = b.reserve(ULONG(strlen(pfm.text(dpDriver))) + 1, 1);
    if (!b.failed)
        memcpy(b.p + dpName, pfm.text(dpDriver), strlen(pfm.text(dpDriver)) + 1);
    ULONG dpIfi = b.reserve(sizeof(IFIMETRICS));
    if (isSoftFont)
        b.reserve(sizeof(IFIEXTRA));   // the engine's identifier of the installed font
    // Names, relative to the IFIMETRICS.
    const CHAR* face = pfm.text(dpFace);
    const Family* family = nullptr;
    for (const Family& f : kFamilies)
        if (strcmp(f.face, face) == 0)
            family = &f;
    ULONG familyAt;
    if (family) {
        familyAt = b.reserve(0, 2);
        for (const char* name : family->names)
            if (name)
                b.wide(codePage, name);
        b.reserve(2, 2);   // the empty text ending the list
    } else {
        familyAt = b.wide(codePage, face);
    }
    const char* style = weight > 400 ? (italic ? "Bold Italic" : "Bold") : (italic ? "Italic" : "Regular");
    ULONG styleAt = b.wide(codePage, style);
    ULONG faceAt = b.wide(codePage, face);
    ULONG uniqueAt = b.wide(codePage, pfm.text(dpDriver));
    // Simulations.
    bool boldSim = dbcs || weight <= 400, italicSim = dbcs || !italic;
    ULONG simAt = 0;
    if (boldSim || italicSim) {
        simAt = b.reserve(sizeof(FONTSIM) + 3 * sizeof(FONTDIFF));
    }
    ULONG ifiEnd = b.reserve(0);
    // Kerning pairs, then widths.
    ULONG kernAt = pairs ? b.reserve((pairs + 1) * sizeof(FD_KERNINGPAIR), 2) : 0;
    ULONG widthsAt = b.reserve(sizeof(widths), 2);
    b.reserve(0);
    if (b.failed)
        return nullptr;

    DeviceFont* rec = reinterpret_cast<DeviceFont*>(b.p + header);
    rec->dwKind = DEVFONT_KIND_PFM;
    rec->cjSize = b.size;
    rec->dpName = dpName;
    rec->dpIfi = dpIfi;
    rec->cKernPairs = pairs;
    rec->dpKernPairs = kernAt;
    rec->cWidths = 256;
    rec->dpWidths = widthsAt;
    rec->flFlags = (isSoftFont ? DEVFONT_SOFT : 0) | (charset == 200 ? DEVFONT_SOFT | DEVFONT_OWN_ENCODING : 0);
    rec->etm = etm;
    memcpy(b.p + widthsAt, widths, sizeof(widths));
    for (ULONG i = 0; i < pairs; ++i) {
        FD_KERNINGPAIR* k = reinterpret_cast<FD_KERNINGPAIR*>(b.p + kernAt) + i;
        ULONG pair = pfm.u16(dpKern + 2 + 4 * i);
        k->wcFirst = WideOf(codePage, static_cast<BYTE>(pair & 0xFF));
        k->wcSecond = WideOf(codePage, static_cast<BYTE>(pair >> 8));
        k->fwdKern = static_cast<FWORD>(pfm.s16(dpKern + 4 + 4 * i));
    }

    IFIMETRICS* ifi = reinterpret_cast<IFIMETRICS*>(b.p + dpIfi);
    ifi->cjThis = ifiEnd - dpIfi;
    ifi->cjIfiExtra = isSoftFont ? sizeof(IFIEXTRA) : 0;
    ifi->dpwszFamilyName = PTRDIFF(familyAt - dpIfi);
    ifi->dpwszStyleName = PTRDIFF(styleAt - dpIfi);
    ifi->dpwszFaceName = PTRDIFF(faceAt - dpIfi);
    ifi->dpwszUniqueName = PTRDIFF(uniqueAt - dpIfi);
    ifi->jWinCharSet = static_cast<BYTE>(winCharset);
    ifi->jWinPitchAndFamily = static_cast<BYTE>((pfm.u8(PFM_PitchAndFamily) & 0xF0) | (fixed ? 1 : 2));
    ifi->usWinWeight = static_cast<USHORT>(weight);
    ifi->flInfo = FM_INFO_RIGHT_HANDED | FM_INFO_NOT_CONTIGUOUS | FM_INFO_1BPP | FM_INFO_ARB_XFORMS |
                  FM_INFO_TECH_OUTLINE_NOT_TRUETYPE;
    if (fixed)
        ifi->flInfo |= FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_CONSTANT_WIDTH;
    if (dbcs)
        ifi->flInfo = (ifi->flInfo & ~ULONG(FM_INFO_CONSTANT_WIDTH)) | FM_INFO_DBCS_FIXED_PITCH |
                      FM_INFO_OPTICALLY_FIXED_PITCH;
    if (family)
        ifi->flInfo |= FM_INFO_FAMILY_EQUIV;
    ifi->fsSelection = static_cast<USHORT>((italic ? FM_SEL_ITALIC : 0) | (pfm.u8(PFM_Underline) ? FM_SEL_UNDERSCORE : 0) |
                                           (pfm.u8(PFM_StrikeOut) ? FM_SEL_STRIKEOUT : 0) | (weight > 400 ? FM_SEL_BOLD : 0));
    ifi->fsType = 2;
    ifi->fwdUnitsPerEm = 1000;
    ifi->fwdLowestPPEm = etm.emMinScale;
    LONG ascent = pfm.u16(PFM_Ascent);
    LONG winDescent = 1000 + LONG(pfm.u16(PFM_InternalLeading)) - ascent;
    LONG gap = LONG(pfm.u16(PFM_ExternalLeading)) - LONG(pfm.u16(PFM_InternalLeading));
    ifi->fwdWinAscender = static_cast<FWORD>(ascent);
    ifi->fwdWinDescender = static_cast<FWORD>(winDescent);
    ifi->fwdMacAscender = ifi->fwdTypoAscender = static_cast<FWORD>(ascent);
    ifi->fwdMacDescender = ifi->fwdTypoDescender = static_cast<FWORD>(-winDescent);
    ifi->fwdMacLineGap = ifi->fwdTypoLineGap = static_cast<FWORD>(gap > 0 ? gap : 0);
    ifi->fwdAveCharWidth = static_cast<FWORD>(average);
    ifi->fwdMaxCharInc = static_cast<FWORD>(maxInc);
    ifi->fwdCapHeight = etm.emCapHeight;
    ifi->fwdXHeight = etm.emXHeight;
    ifi->fwdSubscriptYSize = etm.emSubScriptSize;
    ifi->fwdSuperscriptYSize = etm.emSuperScriptSize;
    ifi->fwdSubscriptYOffset = etm.emSubScript;
    ifi->fwdSuperscriptYOffset = etm.emSuperScript;
    ifi->fwdUnderscoreSize = etm.emUnderlineWidth;
    ifi->fwdUnderscorePosition = static_cast<FWORD>(-etm.emUnderlineOffset);
    ifi->fwdStrikeoutSize = etm.emStrikeOutWidth;
    ifi->fwdStrikeoutPosition = static_cast<FWORD>(etm.emLowerCaseAscent / 2);
    ifi->lItalicAngle = etm.emSlant;
    ifi->ptlCaret = etm.emSlant ? POINTL{1, 2} : POINTL{0, 1};
    ifi->chFirstChar = static_cast<BYTE>(first);
    ifi->chLastChar = static_cast<BYTE>(last);
    if (winCharset == 0x80) {
        ifi->chBreakChar = 32;
        ifi->chDefaultChar = 165;
        ifi->wcBreakChar = 32;
        ifi->wcDefaultChar = 0xFF65;
    } else if (dbcs) {
        ifi->chBreakChar = 32;
        ifi->chDefaultChar = 63;
        ifi->wcBreakChar = 32;
        ifi->wcDefaultChar = 0x30FB;
    } else {
        ifi->chBreakChar = static_cast<BYTE>(first + pfm.u8(PFM_BreakChar));
        ifi->chDefaultChar = 149;
        ifi->wcBreakChar = WideOf(1252, ifi->chBreakChar);
        ifi->wcDefaultChar = WideOf(1252, ifi->chDefaultChar);
    }
    if (winCharset == 0x80 || winCharset == 0x88) {
        ifi->wcFirstChar = 0;
        ifi->wcLastChar = 0xFFE5;
    } else if (dbcs) {
        ifi->wcFirstChar = 0;
        ifi->wcLastChar = 0xFFFD;
    } else {
        WCHAR lo = 0xFFFF, hi = 0;
        for (ULONG c = 0; c < 256; ++c) {
            WCHAR w = WideOf(1252, static_cast<BYTE>(c));
            lo = w < lo ? w : lo;
            hi = w > hi ? w : hi;
        }
        ifi->wcFirstChar = lo;
        ifi->wcLastChar = hi;
    }
    ifi->ptlBaseline = POINTL{1, 0};
    ifi->ptlAspect = POINTL{LONG(pfm.u16(PFM_HorizRes)), LONG(pfm.u16(PFM_VertRes))};
    ifi->rclFontBox = RECTL{0, ascent, maxInc, -winDescent};
    memcpy(ifi->achVendId, "Unkn", 4);
    ifi->cKerningPairs = pairs;
    ifi->panose.bFamilyType = 0;
    ifi->panose.bSerifStyle = (pfm.u8(PFM_PitchAndFamily) & 0xF0) == FF_SWISS ? 11 : 0;
    ifi->panose.bWeight = static_cast<BYTE>(weight / 100 + 1);
    ifi->panose.bProportion = fixed ? 9 : 0;
    if (simAt) {
        ifi->dpFontSim = PTRDIFF(simAt - dpIfi);
        FONTSIM* sim = reinterpret_cast<FONTSIM*>(b.p + simAt);
        FONTDIFF* diffs = reinterpret_cast<FONTDIFF*>(sim + 1);
        FONTDIFF base{};
        base.bWeight = ifi->panose.bWeight;
        base.usWinWeight = ifi->usWinWeight;
        base.fsSelection = ifi->fsSelection;
        base.fwdAveCharWidth = ifi->fwdAveCharWidth;
        base.fwdMaxCharInc = ifi->fwdMaxCharInc;
        base.ptlCaret = ifi->ptlCaret;
        FONTDIFF bold = base, obl = base;
        bold.bWeight = 8;
        bold.usWinWeight = 700;
        bold.fsSelection |= FM_SEL_BOLD;
        bold.fwdAveCharWidth = static_cast<FWORD>(bold.fwdAveCharWidth + 1);
        bold.fwdMaxCharInc = static_cast<FWORD>(bold.fwdMaxCharInc + 1);
        obl.fsSelection |= FM_SEL_ITALIC;
        obl.ptlCaret = POINTL{1, 3};
        FONTDIFF both = bold;
        both.fsSelection |= FM_SEL_ITALIC;
        both.ptlCaret = POINTL{1, 3};
        diffs[0] = bold;
        diffs[1] = obl;
        diffs[2] = both;
        sim->dpBold = boldSim ? PTRDIFF(sizeof(FONTSIM)) : 0;
        sim->dpItalic = italicSim ? PTRDIFF(sizeof(FONTSIM) + sizeof(FONTDIFF)) : 0;
        sim->dpBoldItalic = boldSim && italicSim ? PTRDIFF(sizeof(FONTSIM) + 2 * sizeof(FONTDIFF)) : 0;
    }
    BYTE* out = b.p;
    b.p = nullptr;
    return reinterpret_cast<DeviceFont*>(out);
}

const WCHAR* PSLookupSubstitute(const WCHAR* table, ULONG bytes, const WCHAR* faceName) {
    if (!table || !faceName)
        return nullptr;
    ULONG n = bytes / 2;   // whole characters only
    ULONG at = 0;
    auto end = [&](ULONG from) {   // the NUL of the text at `from`, or n when it has none
        while (from < n && table[from])
            ++from;
        return from;
    };
    while (at < n && table[at]) {
        ULONG e1 = end(at);
        if (e1 >= n)
            break;
        ULONG second = e1 + 1;
        ULONG e2 = end(second);
        if (e2 >= n || e2 == second)
            break;   // a pair without its second text
        ULONG i = 0;
        while (at + i < e1 && faceName[i] && table[at + i] == faceName[i])
            ++i;
        if (at + i == e1 && !faceName[i])
            return table + second;
        at = e2 + 1;
    }
    return nullptr;
}
