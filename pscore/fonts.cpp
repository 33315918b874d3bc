// Font selection and downloading: the downloaded-font records, font memory, font names, the
// Type 3 writer, large fonts made of chunk fonts under a Type 0 composite, the string
// writers, the font save level and the font comments.
#include <cmath>
#include <cstring>

#include "modeldata/programs.h"
#include "heap.h"
#include "convert.h"
#include "writers.h"
#include "filters.h"
#include "device.h"
#include "events.h"
#include "settings.h"
#include "gstate.h"
#include "psfont.h"
#include "psfontfmt.h"
#include "pssfnt.h"
#include "psdevfont.h"

namespace {

constexpr DWORD kFontSentFlags = GSF_VM_RESOURCES;
constexpr ULONG kMaxStringBytes = 65535;

PSFontState& FS(PDEV* pdev) { return pdev->fonts; }

bool Large(const DownloadedFont& r) { return r.glyphCount >= PS_LARGE_FONT && !r.wholeFont; }

void FreeRecord(DownloadedFont& r) {
    PSFreeType42(&r);
    PSMemFree(r.handles);
    PSMemFree(r.sent);
    PSMemFree(r.seqOf);
    memset(&r, 0, sizeof r);
}

BOOL WriteText(PDEV* pdev, const CHAR* s) { return PSWriteString(pdev, s, PSWRITE_DRIVER); }

// Binary integer tokens stay off while a font is written.
struct TokensOff {
    PDEV* pdev;
    BOOL saved;
    explicit TokensOff(PDEV* p) : pdev(p), saved(p->fBinaryTokens) { p->fBinaryTokens = FALSE; }
    ~TokensOff() { pdev->fBinaryTokens = saved; }
};


// The length of the transformed vector (0, em units) in device pixels, rounded up.
double EmPixels(FONTOBJ* font) {
    XFORMOBJ* xo = FONTOBJ_pxoGetXform(font);
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    XFORML m{};
    if (!xo || !ifi || XFORMOBJ_iGetXform(xo, &m) == GX_IDENTITY) return 0;
    double units = ifi->fwdUnitsPerEm;
    double x = units * m.eM21, y = units * m.eM22;
    return std::sqrt(x * x + y * y);
}

}  // namespace

// ---- memory and records -------------------------------------------------------------------------

void PSForgetFonts(PDEV* pdev) {
    if (!pdev)
        return;
    PSFontState& fs = FS(pdev);
    for (ULONG i = 0; i < fs.count; ++i)
        FreeRecord(fs.fonts[i]);
    fs.count = 0;
    fs.bytesSinceFlush = 0;
    PSBitSetClear(pdev->dev.pFontBits[0]);
    fs.haveLast = FALSE;
    fs.cReencoded = 0;
    fs.curName[0] = 0;
    fs.derivedName[0] = 0;
}

void PSClearSuppliedFonts(PDEV* pdev) {
    PSFontState& fs = FS(pdev);
    for (ULONG i = 0; i < fs.cSupplied; ++i)
        PSMemFree(fs.supplied[i]);
    PSMemFree(fs.supplied);
    fs.supplied = nullptr;
    fs.cSupplied = fs.cSuppliedCapacity = 0;
    PSBitSetClear(pdev->dev.pFontBits[1]);   // the device fonts used in the document
}

void PSFreeFontState(PDEV* pdev) {
    PSForgetFonts(pdev);
    PSClearSuppliedFonts(pdev);
    PSFontState& fs = FS(pdev);
    PSMemFree(fs.reencoded);
    fs.reencoded = nullptr;
    fs.cReencodedCapacity = 0;
    PSMemFree(fs.savedAnnounced);
    fs.savedAnnounced = nullptr;
    fs.saveOpen = FALSE;
    for (PSFontProfile& p : fs.profiles)
        PSMemFree(p.handles);
    memset(fs.profiles, 0, sizeof fs.profiles);
}

// ---- realizations -------------------------------------------------------------------------------

PSFontProfile* PSFontProfileOf(PDEV* pdev, FONTOBJ* font) {
    if (!pdev || !font || !font->iUniq)
        return nullptr;
    PSFontProfile& p = FS(pdev).profiles[font->iUniq % PS_FONT_PROFILES];
    if (p.uniq == font->iUniq && p.file == font->iFile && p.ttId == font->iTTUniq && p.type == font->flFontType &&
        p.face == font->iFace)
        return &p;
    PSMemFree(p.handles);
    memset(&p, 0, sizeof p);
    p.uniq = font->iUniq;
    p.file = font->iFile;
    p.ttId = font->iTTUniq;
    p.type = font->flFontType;
    p.face = font->iFace;
    return &p;
}

namespace {

// The handles of every glyph of a realization; null in *handles when each is its glyph index.
BOOL AskGlyphs(FONTOBJ* font, ULONG* count, HGLYPH** handles) {
    *handles = nullptr;
    *count = FONTOBJ_cGetAllGlyphHandles(font, nullptr);
    if (*count == 0)
        return FALSE;
    HGLYPH* all = static_cast<HGLYPH*>(PSMemAlloc(*count * sizeof(HGLYPH)));
    if (!all)
        return FALSE;
    FONTOBJ_cGetAllGlyphHandles(font, all);
    for (ULONG i = 0; i < *count; ++i)
        if (all[i] != i) {
            *handles = all;
            return TRUE;
        }
    PSMemFree(all);
    return TRUE;
}

// A new record's glyph count and handles, asked of the engine once per realization.
BOOL RecordGlyphs(PDEV* pdev, FONTOBJ* font, DownloadedFont& r) {
    PSFontProfile* p = PSFontProfileOf(pdev, font);
    if (!p) {
        if (!AskGlyphs(font, &r.glyphCount, &r.handles))
            return FALSE;
        r.handlesAreIndexes = !r.handles;
        return TRUE;
    }
    if (!p->glyphCount && !AskGlyphs(font, &p->glyphCount, &p->handles)) {
        p->glyphCount = 0;
        return FALSE;
    }
    r.glyphCount = p->glyphCount;
    r.handlesAreIndexes = !p->handles;
    if (p->handles) {
        r.handles = static_cast<HGLYPH*>(PSMemAlloc(r.glyphCount * sizeof(HGLYPH)));
        if (!r.handles)
            return FALSE;
        memcpy(r.handles, p->handles, r.glyphCount * sizeof(HGLYPH));
    }
    return TRUE;
}

}  // namespace

ULONG PSFontVMReserve(PDEV* pdev, FONTOBJ*, ULONG bytes) {
    PSFontState& fs = FS(pdev);
    ULONG budget = pdev->dev.cbPrinterMemory;
    if (fs.count > 0 &&
        (fs.count >= PS_MAX_DOWNLOADED_FONTS || ULONGLONG(fs.bytesSinceFlush) + bytes > ULONGLONG(budget))) {
        WriteText(pdev, "flushfonts\n");
        PSForgetFonts(pdev);
    }
    ULONGLONG total = ULONGLONG(fs.bytesSinceFlush) + bytes;
    fs.bytesSinceFlush = total > 0xFFFFFFFFu ? 0xFFFFFFFFu : ULONG(total);
    return fs.bytesSinceFlush;
}

BOOL PSAddSuppliedFont(PDEV* pdev, const CHAR* name) {
    PSFontState& fs = FS(pdev);
    for (ULONG i = 0; i < fs.cSupplied; ++i)
        if (!strcmp(fs.supplied[i], name))
            return TRUE;
    if (fs.cSupplied == fs.cSuppliedCapacity) {
        ULONG cap = fs.cSuppliedCapacity ? fs.cSuppliedCapacity * 2 : 16;
        auto** grown = static_cast<CHAR**>(PSMemAlloc(cap * sizeof(CHAR*)));
        if (!grown)
            return FALSE;
        if (fs.cSupplied)
            memcpy(grown, fs.supplied, fs.cSupplied * sizeof(CHAR*));
        PSMemFree(fs.supplied);
        fs.supplied = grown;
        fs.cSuppliedCapacity = cap;
    }
    size_t len = strlen(name);
    auto* copy = static_cast<CHAR*>(PSMemAlloc(ULONG(len + 1)));
    if (!copy)
        return FALSE;
    memcpy(copy, name, len + 1);
    fs.supplied[fs.cSupplied++] = copy;
    return TRUE;
}

DownloadedFont* PSFindDownloadedFont(PDEV* pdev, FONTOBJ* font, ULONG outline) {
    PSFontState& fs = FS(pdev);
    ULONG sims = font->flFontType & (FO_SIM_BOLD | FO_SIM_ITALIC);
    for (ULONG i = 0; i < fs.count; ++i) {
        DownloadedFont& r = fs.fonts[i];
        bool bitmap = (r.kind & PSFONT_BITMAP) != 0;
        if (r.fontId == font->iUniq && bitmap == !outline)
            return &r;
        if (outline && !bitmap && r.ttId == font->iTTUniq && (r.kind & (FO_SIM_BOLD | FO_SIM_ITALIC)) == sims)
            return &r;
    }
    return nullptr;
}

USHORT PSGlyphIndex(const DownloadedFont* r, HGLYPH handle) {
    if (!r)
        return PS_NO_GLYPH;
    if (r->handlesAreIndexes || !r->handles)
        return handle < r->glyphCount && handle < PS_NO_GLYPH ? USHORT(handle) : PS_NO_GLYPH;
    for (ULONG i = 0; i < r->glyphCount && i < PS_NO_GLYPH; ++i)
        if (r->handles[i] == handle)
            return USHORT(i);
    return PS_NO_GLYPH;
}

// ---- names ------------------------------------------------------------------------------------------

namespace {

// What each byte of a name becomes in a PostScript name token.
struct NameBytes {
    BYTE to[256];
    constexpr NameBytes() : to() {
        for (int b = 0; b < 256; ++b) {
            BYTE c = BYTE(b);
            if (b < 32 || b >= 127)
                c = BYTE('a' + b % 26);
            else if (b == ' ' || b == ',' || b == '.' || b == '/' || b == '\\')
                c = '_';
            else if (b == '(' || b == ')')
                c = '*';
            // PostScript delimiters would end the name's token.
            else if (b == '<' || b == '>' || b == '[' || b == ']' || b == '{' || b == '}' || b == '%')
                c = '_';
            to[b] = c;
        }
    }
};
constexpr NameBytes kNameBytes;

}  // namespace

void PSSanitizeName(CHAR* text) {
    for (BYTE* p = reinterpret_cast<BYTE*>(text); *p; ++p)
        *p = kNameBytes.to[*p];
}

void PSMakeFontName(PDEV* pdev, FONTOBJ* font, XFORML* xform, IFIMETRICS* ifi, CHAR name[PS_FONT_NAME],
                    BOOL plain) {
    name[0] = 0;
    if (PSGetOption(pdev, sid::fDownloadingFont))
        plain = TRUE;
    // The suffixes first; the face part gets what is left of the field.
    CHAR suffix[PS_FONT_NAME] = {};
    ULONG sl = 0;
    if (font->flFontType & FO_SIM_ITALIC)
        suffix[sl++] = 'i';
    if (font->flFontType & FO_SIM_BOLD)
        suffix[sl++] = 'b';
    if (!plain && xform && ifi) {
        XFORMOBJ* xo = FONTOBJ_pxoGetXform(font);
        POINTL in{0, ifi->fwdUnitsPerEm}, out{0, 0};
        if (xo)
            XFORMOBJ_bApplyXform(xo, XF_LTOFX, 1, &in, &out);
        sl += PSSprintf(suffix + sl, sizeof suffix - sl, "%d%d", out.x, out.y);
        if (sl >= sizeof suffix) sl = sizeof suffix - 1;
        sl += PSSprintf(suffix + sl, sizeof suffix - sl, "_%x", font->iUniq);
        if (sl >= sizeof suffix) sl = sizeof suffix - 1;
    } else if (!plain && ifi) {
        sl += PSSprintf(suffix + sl, sizeof suffix - sl, "_%x", font->iUniq);
        if (sl >= sizeof suffix) sl = sizeof suffix - 1;
    }
    ULONG faceMax = plain ? 59 : (xform ? 77 : 67);
    if (faceMax + sl > PS_FONT_NAME - 1)
        faceMax = PS_FONT_NAME - 1 - sl;
    ULONG n = 0;
    if (ifi) {
        const WCHAR* face = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
        for (; n < faceMax && face[n]; ++n)
            name[n] = CHAR(face[n] & 0xFF);
    }
    if (n == 0)
        name[n++] = 'F';  // a name is never empty
    name[n] = 0;
    PSSanitizeName(name);
    memcpy(name + n, suffix, sl + 1);
}

// ---- document-structuring comments -------------------------------------------------------------------

void PSBeginFont(PDEV* pdev, const CHAR* name) {
    if (!PSGetOption(pdev, sid::fDownloadingFont))
        PSPrintf(pdev, "/%s addfontnm true setglobal", name);
    PSPrintf(pdev, "\n%%%%BeginFont: %s\n", name);
}

void PSEndFont(PDEV* pdev) {
    WriteText(pdev, "%%EndFont\n");
    if (!PSGetOption(pdev, sid::fDownloadingFont))
        WriteText(pdev, "false setglobal\n");
}

void PSIncludeFont(PDEV* pdev, const CHAR* name) { PSPrintf(pdev, "%%%%IncludeFont: %s\n", name); }

void PSWriteFontComments(PDEV* pdev) {
    PSFontState& fs = FS(pdev);
    const PSDeviceFontTable& t = pdev->devFonts;
    const BYTE* used = pdev->dev.pFontBits[1];
    // A comment without fonts is left out.
    bool header = false;
    for (ULONG n = 0; n < t.cResident; ++n) {
        if (!PSBitSetTest(used, n))
            continue;
        if (!header)
            WriteText(pdev, "%%DocumentNeededFonts:\n");
        header = true;
        PSPrintf(pdev, "%%%%+ %s\n", PSDeviceFontName(t.entries[n].font));
    }
    header = false;
    for (ULONG n = t.cResident; n < t.count; ++n) {
        if (!PSBitSetTest(used, n))
            continue;
        if (!header)
            WriteText(pdev, "%%DocumentSuppliedFonts:\n");
        header = true;
        PSPrintf(pdev, "%%%%+ %s\n", PSDeviceFontName(t.entries[n].font));
    }
    for (ULONG i = 0; i < fs.cSupplied; ++i) {
        if (!header)
            WriteText(pdev, "%%DocumentSuppliedFonts:\n");
        header = true;
        PSPrintf(pdev, "%%%%+ %s\n", fs.supplied[i]);
    }
}

// The command programs' RESOURCE_COMMENTS and EndDoc call these names.
void PSWriteFontResourceComments(PDEV* pdev) { PSWriteFontComments(pdev); }
void PSFinishFontDownload(PDEV*) {}

// ---- outline or bitmap --------------------------------------------------------------------------------

ULONG PSUseOutlineFont(PDEV* pdev, FONTOBJ* font) {
    if (!(font->flFontType & FO_TYPE_TRUETYPE))
        return 0;
    PSFontState& fs = FS(pdev);
    if (!fs.thresholdsRead) {
        fs.thresholdsRead = TRUE;
        fs.lowerThreshold = 12;
        fs.upperThreshold = 72;
        fs.alwaysOutline = 0;
        const PSL2DataBlock* psl2 = PSModelPSL2Data(pdev->pMCB);
        if (psl2 && psl2->dwType1ThresholdWord) {
            LONG mode = psl2->dwType1ThresholdModeWord ? PSGetSettingWord(pdev, pdev->pSettings, psl2->dwType1ThresholdModeWord) : 0;
            LONG v = PSGetSettingWord(pdev, pdev->pSettings, psl2->dwType1ThresholdWord);
            LONG res = PSDrawResolution(pdev);
            if (mode == 1)
                v = v * 72 / 100;
            else if (mode == 2)
                v = res > 0 ? v * 72 / res : v;
            fs.lowerThreshold = v;
        }
    }
    LONG size = PSFontSize(pdev, font, nullptr);
    LONG points = size < 0 ? 0 : size >> 8;
    switch (PSGetDrawSettings(pdev).iDownloadFontFmt) {
    case 1:
    case 3:
        return points >= fs.lowerThreshold && points > fs.upperThreshold;
    case 2:
        return fs.alwaysOutline == 0 ? 1 : points >= fs.lowerThreshold;
    default:
        return points >= fs.lowerThreshold;
    }
}


// ---- strings and bitmap data ---------------------------------------------------------------------------

BOOL PSWriteBitmapData(PDEV* pdev, const GLYPHBITS* bits) {
    ULONGLONG row = (ULONGLONG(bits->sizlBitmap.cx > 0 ? bits->sizlBitmap.cx : 0) + 7) / 8;
    ULONGLONG total = row * ULONGLONG(bits->sizlBitmap.cy > 0 ? bits->sizlBitmap.cy : 0);
    if (total > 0x7FFFFFFFu)
        return FALSE;
    bool array = total > kMaxStringBytes;
    if (array)
        WriteText(pdev, "{null dup dup 0 get 1 add dup 3 1 roll 0 exch put get}bind dup 0 [0\n");
    BOOL a85 = PSFontASCII85(pdev);
    ULONGLONG at = 0;
    BOOL ok = TRUE;
    do {
        ULONG n = ULONG(total - at > kMaxStringBytes ? kMaxStringBytes : total - at);
        // A long string starts on a line of its own: the encoder counts its lines from there.
        WriteText(pdev, a85 ? (n > 40 ? "<~\n" : "<~") : (n > 40 ? "<\n" : "<"));
        if (!PSPushFilter(pdev, a85 ? FILTER_ASCII85 : FILTER_ASCIIHEX, nullptr))
            return FALSE;
        ok = PSWrite(pdev, bits->aj + at, n, PSWRITE_DRIVER) && ok;
        PSPopFilter(pdev);
        WriteText(pdev, array ? "\n" : "");
        at += n;
    } while (at < total);
    if (array)
        WriteText(pdev, "]put");
    // Long data ends its last line, so that what follows cannot push it past 255 bytes.
    WriteText(pdev, total > 40 ? "\n" : " ");
    return ok;
}

ULONG PSCodeBytes(ULONG count, const USHORT* codes, ULONG kind, const DownloadedFont* record, ULONG deviceFlags,
                  BYTE* out) {
    BYTE* o = out;
    if (kind == PSCODES_BYTES) {
        for (ULONG i = 0; i < count; ++i)
            o[i] = BYTE(codes[i]);
        return count;
    }
    ULONG chunk = 0;
    for (ULONG i = 0; i < count; ++i) {
        USHORT c = codes[i];
        if (kind == PSCODES_LARGE) {
            USHORT s = record && record->seqOf && c < record->glyphCount ? record->seqOf[c] : PS_NO_SEQUENCE;
            if (s == PS_NO_SEQUENCE)
                s = 0;  // never an index into the table; the caller shows such glyphs otherwise
            ULONG ch = s / PS_CHUNK_GLYPHS;
            if (ch != chunk) {
                *o++ = 255;
                *o++ = BYTE(ch);
                chunk = ch;
            }
            *o++ = BYTE(s % PS_CHUNK_GLYPHS + 4);
        } else {
            if (deviceFlags & 0x40) {
                if (c > 60223)
                    c = 33093;
                if ((deviceFlags & 0x20) && ((c > 33023 && c < 40960) || (c > 0xDFFF && c <= 64767))) {
                    if (c <= 33791)
                        c = USHORT(c + 0x6A00);
                    else if ((c >> 8) == 0x87)
                        c = USHORT(0xEE00 | (c & 0xFF));
                }
            }
            if (c > 255)
                *o++ = BYTE(c >> 8);
            *o++ = BYTE(c);
        }
    }
    return ULONG(o - out);
}

// ---- Type 3 fonts ---------------------------------------------------------------------------------------

namespace {

void Type3Header(PDEV* pdev, DownloadedFont& r, const HGLYPH* glyphList) {
    WriteText(pdev, "10 dict dup begin\n/FontType 3 def\n");
    PSPrintf(pdev, "/FontMatrix [1 %d div 0 0 1 %d div 0 0] def\n", r.cell, r.cell);
    WriteText(pdev,
              "/FontBBox [0 0 0 0] def\n/Encoding 256 array def\n0 1 255 {Encoding exch /.notdef put} for\n"
              "/BuildGlyph {0 begin\nexch /CD get exch get /CI exch def\n"
              "CI 0 get 0 CI 1 4 getinterval aload pop setcachedevice\nCI 5 get CI 6 get true\n"
              "[1 0 0 -1 0 0] dup 4 CI 7 get put dup 5 CI 8 get put\nCI 9 get imagemask end}def\n"
              "/BuildGlyph load 0 5 dict put\n/BuildChar {1 index /Encoding get exch get\n"
              "1 index /BuildGlyph get exec} bind def\n");
    ULONG entries = r.glyphCount < 255 ? r.glyphCount : 255;
    PSPrintf(pdev, "/CD %d dict def\n", entries + (glyphList ? 0 : 1));
    if (!glyphList)
        WriteText(pdev, "CD /.notdef[.24 0 0 0 0 1 1 0 0 {<>}]put\n");
}

// One glyph of a Type 3 font under its code; false when the engine gives no bitmap.
BOOL Type3Glyph(PDEV* pdev, FONTOBJ* font, HGLYPH handle, ULONG code, BOOL notdef) {
    GLYPHDATA* gd = nullptr;
    if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &handle, reinterpret_cast<PVOID*>(&gd)) != 1 || !gd ||
        !gd->gdf.pgb)
        return FALSE;
    const GLYPHBITS* gb = gd->gdf.pgb;
    if (notdef)
        WriteText(pdev, "CD /.notdef");
    else
        PSPrintf(pdev, "Encoding %d /c%d put CD /c%d", code, code, code);
    // The advance along x (24.8) and the ink box in glyph space (y up).
    LONG adv = LONG(gd->ptqD.x.QuadPart >> 28);
    LONG left = gb->ptlOrigin.x, top = gb->ptlOrigin.y;
    LONG right = left + gb->sizlBitmap.cx, bottom = top + gb->sizlBitmap.cy;
    PSPrintf(pdev, " [%f %d %d %d %d", adv, left, -bottom, right, -top);
    PSPrintf(pdev, " %d %d ", gb->sizlBitmap.cx, gb->sizlBitmap.cy);
    PSPrintf(pdev, "%d %d\n", -gb->ptlOrigin.x, -gb->ptlOrigin.y);
    BOOL ok = PSWriteBitmapData(pdev, gb);
    WriteText(pdev, "]put\n");
    return ok;
}

// The name of the open font program of a record (a chunk of a large font).
void ProgramName(const DownloadedFont& r, ULONG chunk, CHAR out[PS_FONT_NAME + 8]) {
    size_t n = strnlen(r.name, PS_FONT_NAME - 1);
    memcpy(out, r.name, n);
    if (Large(r)) {
        const CHAR digits[5] = {'_', CHAR('0' + chunk / 100 % 10), CHAR('0' + chunk / 10 % 10), CHAR('0' + chunk % 10), 0};
        memcpy(out + n, digits, sizeof digits);
    } else {
        out[n] = 0;
    }
}

}  // namespace

void PSEndFontProgram(PDEV* pdev, DownloadedFont* record, BOOL outline, BOOL type42, BOOL define, const CHAR* name,
                      ULONG chunk) {
    if (outline && type42) {
        if (!define) {
            PSPrintf(pdev, " /%s %s RedefineFont\n", name, name);
            if (record && Large(*record) && record->compositeMade) {
                PSPrintf(pdev, "/%s $origff begin FDepVector %d /%s $origff put end\n", record->name, chunk, name);
                PSPrintf(pdev, "/%s %s 1 index undefinefont 10 dict copy definefont pop\n", record->name, record->name);
            }
        }
    } else if (outline) {
        PSEndType1Program(pdev, define);
    } else {
        WriteText(pdev, "end\n");
        if (define)
            PSPrintf(pdev, "/%s exch definefont pop\n", name);
    }
    PSEndFont(pdev);
}

// ---- the download driver ---------------------------------------------------------------------------------

BOOL PSDownloadFont(PDEV* pdev, FONTOBJ* font, const HGLYPH* glyphList, STROBJ* str, ULONG outline, BOOL* sent) {
    if (sent)
        *sent = FALSE;
    TokensOff tokens(pdev);
    PSFontState& fs = FS(pdev);
    BOOL bitmap = !outline || !PSOutlinesUsable(font);
    DownloadedFont temp{};
    DownloadedFont* r = nullptr;
    BOOL isNew = FALSE;
    BOOL wholeFont = glyphList != nullptr;
    if (wholeFont) {
        r = &temp;
        isNew = TRUE;
        r->glyphCount = glyphList[0] < 256 ? glyphList[0] : 256;
        r->latinNames = TRUE;
        r->handlesAreIndexes = TRUE;
        r->wholeFont = TRUE;
    } else {
        r = PSFindDownloadedFont(pdev, font, !bitmap);
    }
    if (!r) {
        ULONG fileSize = 0;
        FONTOBJ_pvTrueTypeFontFile(font, &fileSize);
        PSFontVMReserve(pdev, font, fileSize);
        r = &fs.fonts[fs.count];
        memset(r, 0, sizeof *r);
        if (!RecordGlyphs(pdev, font, *r)) {
            FreeRecord(*r);
            return FALSE;
        }
        ULONG glyphs = r->glyphCount;
        r->sent = PSBitSetCreate(glyphs);
        if (!r->sent) {
            FreeRecord(*r);
            return FALSE;
        }
        if (glyphs > PS_CHUNK_GLYPHS) {
            r->seqOf = static_cast<USHORT*>(PSMemAlloc(glyphs * sizeof(USHORT)));
            if (!r->seqOf) {
                FreeRecord(*r);
                return FALSE;
            }
            static_assert(PS_NO_SEQUENCE == 0xFFFFu, "a sequence of all ones bytes");
            memset(r->seqOf, 0xFF, glyphs * sizeof(USHORT));
        }
        ++fs.count;
        isNew = TRUE;
    }
    if (isNew) {
        r->fontId = font->iUniq;
        r->ttId = ULONG(font->iTTUniq);
        r->kind = (font->flFontType & (FO_SIM_BOLD | FO_SIM_ITALIC)) | (bitmap ? PSFONT_BITMAP : 0);
        XFORML xf{};
        r->size = PSFontSize(pdev, font, &xf);
        double em = EmPixels(font);
        r->cell = em < 1 ? 1 : LONG(std::lround(em));
        PSMakeFontName(pdev, font, &xf, FONTOBJ_pifi(font), r->name, wholeFont);
        if (!wholeFont)
            PSAddSuppliedFont(pdev, r->name);
    }
    if (strcmp(fs.curName, r->name) != 0) {
        PSCopyText(fs.curName, r->name, PS_FONT_NAME);
        fs.derivedName[0] = 0;
    }

    // Outlines go as Type 42 when the model allows it; a Type 42 header that fails leaves the
    // record a Type 1 font.
    BOOL type42 = !bitmap && (isNew ? PSUseType42(pdev, font) : r->type42Ready);
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    auto header = [&](const CHAR* nm, INT chunk, const HGLYPH* list) -> BOOL {
        if (bitmap) {
            Type3Header(pdev, *r, list);
            return TRUE;
        }
        if (type42 && PSWriteType42Header(pdev, font, ifi, list, nm, r, chunk))
            return TRUE;
        type42 = FALSE;
        PSFreeType42(r);
        return PSWriteType1Header(pdev, font, ifi, list, nm, r, chunk);
    };
    auto glyph = [&](HGLYPH handle, ULONG code, const CHAR* nm) -> BOOL {
        if (bitmap)
            return Type3Glyph(pdev, font, handle, code, FALSE);
        if (type42) {
            CHAR strings[PS_FONT_NAME + 8];
            ProgramName(*r, 0, strings);
            return PSAddType42Char(pdev, static_cast<SfntInfo*>(r->sfnt), handle, -1, code, nm, strings,
                                   r->latinNames ? PSLatinGlyphName(code) : nullptr) ||
                   TRUE;   // a glyph that cannot be sent is simply not added
        }
        return PSWriteType1Glyph(pdev, font, handle, code, FALSE, *r) || TRUE;
    };

    if (wholeFont) {
        // Every code of the list, closed and defined at once.
        PSBeginFont(pdev, r->name);
        BOOL ok = header(r->name, -1, glyphList);
        if (bitmap) {
            ok = Type3Glyph(pdev, font, glyphList[1], 0, TRUE);
            for (ULONG code = 1; ok && code < r->glyphCount && code < 255; ++code)
                if (glyphList[1 + code] != glyphList[1])
                    ok = Type3Glyph(pdev, font, glyphList[1 + code], code, FALSE);
        }
        PSEndFontProgram(pdev, r, !bitmap, type42, TRUE, r->name, 0);
        PSFreeType42(r);
        if (sent)
            *sent = TRUE;
        return ok;
    }

    bool large = Large(*r);
    // The run's glyphs, each once.
    ULONG count = 0;
    GLYPHPOS* gp = nullptr;
    if (str) {
        if (str->pgp) {
            count = str->cGlyphs;
            gp = str->pgp;
        } else {
            STROBJ_vEnumStart(str);
            STROBJ_bEnumPositionsOnly(str, &count, &gp);
        }
    }
    BOOL closedAny = FALSE;
    ULONG newChunksFrom = r->chunksMade;
    if (!large && isNew) {
        PSBeginFont(pdev, r->name);
        if (!header(r->name, -1, nullptr)) {
            PSEndFont(pdev);
            return FALSE;
        }
    }
    // New chunks: the sequence numbers the run's unsent glyphs will take, counted once each (none
    // when every glyph of the run fits the chunks made).
    if (large && count && (ULONGLONG(r->nextSeq) + count - 1) / PS_CHUNK_GLYPHS + 1 > r->chunksMade) {
        ULONG seq = r->nextSeq;
        ULONG made = r->chunksMade;
        BYTE* counted = PSBitSetCreate(r->glyphCount);
        if (!counted)
            return FALSE;
        for (ULONG i = 0; i < count; ++i) {
            USHORT g = PSGlyphIndex(r, gp[i].hg);
            if (g == PS_NO_GLYPH || PSBitSetTest(r->sent, g) || PSBitSetTest(counted, g))
                continue;
            PSBitSetAdd(counted, g);
            if (seq / PS_CHUNK_GLYPHS >= PS_MAX_CHUNKS)
                break;
            if (seq / PS_CHUNK_GLYPHS + 1 > made)
                made = seq / PS_CHUNK_GLYPHS + 1;
            ++seq;
        }
        PSMemFree(counted);
        for (ULONG c = r->chunksMade; c < made; ++c) {
            CHAR chunkName[PS_FONT_NAME + 8];
            ProgramName(*r, c, chunkName);
            PSBeginFont(pdev, chunkName);
            if (!header(chunkName, INT(c), nullptr)) {
                PSEndFont(pdev);
                return FALSE;
            }
            r->chunksMade = c + 1;
            PSEndFontProgram(pdev, r, !bitmap, type42, TRUE, chunkName, c);
            closedAny = TRUE;
        }
    }
    // Missing glyphs.
    BOOL open = !large && isNew;
    ULONG openChunk = 0;
    CHAR current[PS_FONT_NAME + 8];   // the open program's name
    ProgramName(*r, 0, current);
    BOOL ok = TRUE;
    for (ULONG i = 0; i < count && ok; ++i) {
        USHORT g = PSGlyphIndex(r, gp[i].hg);
        if (g == PS_NO_GLYPH || PSBitSetTest(r->sent, g))
            continue;
        ULONG code = g;
        if (large) {
            if (r->nextSeq / PS_CHUNK_GLYPHS >= r->chunksMade)
                continue;  // beyond the last chunk a composite can reach: shown as missing
            if (open && r->nextSeq / PS_CHUNK_GLYPHS != openChunk) {
                PSEndFontProgram(pdev, r, !bitmap, type42, FALSE, current, openChunk);
                closedAny = TRUE;
                open = FALSE;
            }
            code = r->nextSeq % PS_CHUNK_GLYPHS + 4;
        } else if (code > 255) {
            continue;
        }
        if (!open) {
            openChunk = large ? r->nextSeq / PS_CHUNK_GLYPHS : 0;
            ProgramName(*r, openChunk, current);
            PSBeginFont(pdev, current);
            if (bitmap)
                PSPrintf(pdev, "/%s $origff begin\n", current);
            else if (!type42)
                PSReopenType1Program(pdev, current);
            open = TRUE;
        }
        ok = glyph(r->handles ? r->handles[g] : g, code, current);
        if (!ok)
            break;
        PSBitSetAdd(r->sent, g);
        if (large)
            r->seqOf[g] = r->nextSeq++;
    }
    if (open) {
        PSEndFontProgram(pdev, r, !bitmap, type42, !large && isNew, current, openChunk);
        closedAny = TRUE;
    }
    if (large && (isNew || r->chunksMade > newChunksFrom)) {
        PSBeginFont(pdev, r->name);
        if (!r->compositeMade) {
            DWORD length = 0;
            const CHAR* tmpl = PSFindResource(pdev, 11, &length);
            ULONG descendants = r->glyphCount / PS_CHUNK_GLYPHS + 1;
            if (descendants > PS_MAX_CHUNKS)
                descendants = PS_MAX_CHUNKS;
            CHAR first[PS_FONT_NAME + 8];
            ProgramName(*r, 0, first);
            if (tmpl) {
                CHAR* text = static_cast<CHAR*>(PSMemAlloc(length + 1));
                if (text) {
                    memcpy(text, tmpl, length);
                    text[length] = 0;
                    PSPrintf(pdev, text, r->name, descendants, r->name, first);
                    PSMemFree(text);
                }
            }
            r->compositeMade = TRUE;
        }
        for (ULONG c = newChunksFrom; c < r->chunksMade; ++c) {
            CHAR nm[PS_FONT_NAME + 8];
            ProgramName(*r, c, nm);
            PSPrintf(pdev, "/%s $origff begin FDepVector %d /%s $origff put end\n", r->name, c, nm);
        }
        PSPrintf(pdev, "/%s %s 1 index undefinefont 10 dict copy definefont pop\n", r->name, r->name);
        PSEndFont(pdev);
        closedAny = TRUE;
    }
    if (sent)
        *sent = closedAny;
    return ok;
}

// ---- font save level -----------------------------------------------------------------------------------

void PSFontSave(PDEV* pdev) {
    PSFontState& fs = FS(pdev);
    if (fs.saveOpen)
        return;
    PSGState* g = PSCurrentGState(pdev);
    fs.savedColour = g->ulColour;
    fs.savedLineWidth = g->lLineWidth;
    fs.savedSentFlags = g->fFlags & kFontSentFlags;
    PSPrintf(pdev, "%s /FontSV save put\n", "VKM_PS_97");
    PSMemFree(fs.savedAnnounced);
    fs.savedAnnounced = PSBitSetCopy(pdev->dev.pFontBits[0]);
    fs.saveOpen = TRUE;
}

void PSFontRestore(PDEV* pdev) {
    PSFontState& fs = FS(pdev);
    if (!fs.saveOpen)
        return;
    while (PSCurrentGState(pdev)->pNext && (PSCurrentGState(pdev)->fFlags & GSF_GSAVE))
        PSGRestore(pdev);
    // The state at the save; resources sent inside the level are gone with it.
    PSGState* g = PSCurrentGState(pdev);
    g->ulColour = fs.savedColour;
    g->lLineWidth = fs.savedLineWidth;
    g->fFlags = (g->fFlags & ~kFontSentFlags) | (g->fFlags & fs.savedSentFlags);
    if (fs.savedAnnounced && pdev->dev.pFontBits[0]) {
        PSMemFree(pdev->dev.pFontBits[0]);
        pdev->dev.pFontBits[0] = fs.savedAnnounced;
    } else {
        PSMemFree(fs.savedAnnounced);
    }
    fs.savedAnnounced = nullptr;
    WriteText(pdev, "FontSV restore\n");
    fs.saveOpen = FALSE;
    PSForgetFonts(pdev);
}

void PSFlushFonts(PDEV* pdev) {
    WriteText(pdev, "flushfonts\n");
    PSForgetFonts(pdev);
    while (PSCurrentGState(pdev)->pNext && (PSCurrentGState(pdev)->fFlags & GSF_GSAVE))
        PSGRestore(pdev);
    if (FS(pdev).saveOpen)
        PSFontRestore(pdev);
}
