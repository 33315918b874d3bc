// Fonts and text on DCs (MM_TEXT: logical units are device pixels): font objects, the text
// attributes, the measuring calls, and TextOutW / ExtTextOutW, which build the engine's
// STROBJ, FONTOBJ, clip, rectangles and brushes and call the driver's DrvTextOut.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <span>

#include "display.h"
#include "draw_state.h"
#include "layer.h"
#include "text_objects.h"
#include "type1_fonts.h"
#include "win/gdi_testing.h"

namespace gdi {

namespace {

// Turns the font selected into a DC into a realized one, then uses it to measure text or to hand a
// positioned run of glyphs to the printer driver. The measuring calls go through dc_font, which
// finds the DC and its DrawState and lets dc_font_of fill a DcFont from the fonts kept in that
// state, realizing a new one on a miss. ExtTextOutW fills the same DcFont, then works out
// advances, origins, text box, background and clip in that order before it calls the driver; a
// display DC leaves for display_text_out at the start. The attribute setters just store values in
// the DrawState, so they show at the next call that reads them.
LOGFONTW make_logfont(LONG height, LONG weight, BYTE pitch_family, const char16_t* face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = pitch_family;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return lf;
}

// The resolution fonts are realized at on a DC.
void dc_resolution(const std::shared_ptr<DC>& dc, LONG& dx, LONG& dy) {
    dx = dy = 96;
    if (auto* p = dc->as_printer())
        if (p->device) {
            dx = LONG(p->device->gdiinfo.ulLogPixelsX);
            dy = LONG(p->device->gdiinfo.ulLogPixelsY);
        }
    // A device that reports zero or a negative resolution must not reach the realization code, so
    // x falls back to 96 and y to whatever x ended up as.
    if (dx <= 0) dx = 96;
    if (dy <= 0) dy = dx;
}

// The DC's default font: the device's default when it names one, else a TrueType face at 10 points.
LOGFONTW default_logfont(const std::shared_ptr<DC>& dc, LONG dpi_y) {
    if (auto* p = dc->as_printer())
        if (p->device && p->device->devinfo.lfDefaultFont.lfFaceName[0]) return p->device->devinfo.lfDefaultFont;
    // The negative height asks for an em size and not a cell height. Adding 36 before dividing by
    // 72 rounds to the nearest pixel: at 96 dpi (960 + 36) / 72 gives 13, at 600 dpi (6000 + 36) /
    // 72 gives 83.
    return make_logfont(-((10 * dpi_y + 36) / 72), FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"Arial");
}

// The font of a DC: a TrueType realization, or a font of the printer device.
struct DcFont {
    std::shared_ptr<DC> dc;
    DrawState* st = nullptr;
    // After dc_font_of succeeds, one of font and dev is set and the other is null. The accessors
    // below test dev first and otherwise dereference font unchecked, so a DcFont must not be used
    // after a failed lookup.
    std::shared_ptr<fonts::Realization> font;
    std::shared_ptr<DeviceRealization> dev;
    TEXTMETRICW tm{};             // text_metrics()
    double cos_a = 1, sin_a = 0;  // the baseline's direction

    ULONG glyph_of(char32_t c) const { return dev ? ULONG(dev->glyph_of(c)) : font->glyph_of(c); }
    LONG advance(ULONG g) const { return dev ? dev->advance(g) : font->advance(g); }
    TEXTMETRICW text_metrics() const { return dev ? dev->tm : font->text_metrics(); }
    double angle() const { return dev ? dev->angle : font->angle; }
    const LOGFONTW& logfont() const { return dev ? dev->logfont : font->logfont; }
    // A device font accepts any index here, so indices passed with ETO_GLYPH_INDEX reach the
    // driver unchanged; for a TrueType font the glyph count is the limit.
    bool has_glyph(ULONG g) const { return dev ? true : g < font->glyph_count; }
    void decoration(LONG& up, LONG& us, LONG& sp, LONG& ss) const {
        if (dev) dev->decoration(up, us, sp, ss);
        else font->decoration(up, us, sp, ss);
    }
    std::u16string face_name() const {
        if (dev) return dev->face->face;
        std::u16string name = font->face->name;
        // A vertical face is reported with a leading @, the form in which an application asks for
        // it by name.
        if (font->flags & FO_VERT_FACE) name.insert(0, u"@");
        return name;
    }
};

// The realized font selected into a DC's state; false with the last error set. A printer DC
// prefers a font of its device that the LOGFONTW names exactly.
bool dc_font_of(const std::shared_ptr<DC>& dc, DrawState* st, DcFont& out) {
    out.dc = dc;
    out.st = st;
    LONG dx, dy;
    dc_resolution(dc, dx, dy);
    LOGFONTW dflt;
    // With no font selected the default is stored in dflt, which lives as long as the function, so
    // the reference lf stays valid in the lambdas below.
    const LOGFONTW& lf = st->font ? st->font->font : (dflt = default_logfont(dc, dy));
    auto* p = dc->as_printer();
    // The device pointer is part of the lookup key, because the same LOGFONTW can give a device
    // font on one printer and a TrueType face on another.
    const void* device = p ? p->device.get() : nullptr;
    auto take = [&](const ChosenFont& kept) {
        out.font = kept.font;
        out.dev = kept.dev;
        out.tm = kept.tm;
        out.cos_a = kept.cos_a;
        out.sin_a = kept.sin_a;
    };
    auto same = [&](const ChosenFont& kept) {
        // Height and first face letter are compared first as a cheap rejection. The final memcmp
        // covers the whole structure, including the units after the name's NUL, so it finds equal
        // fonts only because CreateFontIndirectW clears that tail.
        return kept.lf.lfHeight == lf.lfHeight && kept.lf.lfFaceName[0] == lf.lfFaceName[0] &&
               kept.device == device && kept.dpi_x == dx && kept.dpi_y == dy &&
               !std::memcmp(&kept.lf, &lf, sizeof lf);
    };
    // Text often comes in the font of the call before.
    if (st->last_chosen < st->chosen.size() && same(st->chosen[st->last_chosen])) {
        take(st->chosen[st->last_chosen]);
        return true;
    }
    for (size_t i = 0; i < st->chosen.size(); ++i)
        if (same(st->chosen[i])) {
            st->last_chosen = i;
            take(st->chosen[i]);
            return true;
        }
    ChosenFont chosen{lf, dx, dy, device, nullptr, nullptr};
    // The device's fonts are tried first and only when it reports having some; a null result leads
    // to the TrueType realization below.
    if (p && p->device && p->device->devinfo.cFonts) chosen.dev = realize_device_font(*p->device, lf, dx, dy);
    if (!chosen.dev) {
        chosen.font = fonts::realize(lf, dx, dy);
        // Nothing is kept for a failed realization, so the next call with this font tries again.
        if (!chosen.font) return false;
    }
    chosen.tm = chosen.dev ? chosen.dev->tm : chosen.font->text_metrics();
    double angle = chosen.dev ? chosen.dev->angle : chosen.font->angle;
    double cs = std::cos(angle), sn = std::sin(angle);
    // cos and sin of a right angle come out as tiny values such as 6e-17, while later code tests
    // for exactly 0, 1 and -1 to recognize an axis-aligned baseline. The tolerance is far below a
    // real slant: at 0.1 degree the cosine is about 1 - 1.5e-6, well outside 1e-12, and is left
    // alone.
    if (std::fabs(cs) < 1e-12) cs = 0;
    if (std::fabs(sn) < 1e-12) sn = 0;
    if (std::fabs(cs) > 1 - 1e-12) cs = cs > 0 ? 1 : -1;
    if (std::fabs(sn) > 1 - 1e-12) sn = sn > 0 ? 1 : -1;
    chosen.cos_a = cs;
    chosen.sin_a = sn;
    // The result is copied out before chosen is moved into the list, since the move leaves its
    // pointers empty.
    take(chosen);
    constexpr size_t kKept = 32;
    // Up to 32 fonts are kept per state. After that next_chosen walks round the list and the entry
    // it points at is overwritten, so the entry replaced is the one stored longest ago, even if it
    // was used recently.
    if (st->chosen.size() < kKept) {
        st->last_chosen = st->chosen.size();
        st->chosen.push_back(std::move(chosen));
    } else {
        st->last_chosen = st->next_chosen;
        st->chosen[st->next_chosen] = std::move(chosen);
        st->next_chosen = (st->next_chosen + 1) % kKept;
    }
    return true;
}

// Common entry of the measuring calls: handle to DC, DC to state, state to font. An unknown handle
// sets ERROR_INVALID_HANDLE here; a missing state just returns false.
bool dc_font(HDC hdc, DcFont& out) {
    std::shared_ptr<DC> dc = find_dc(hdc);
    if (!dc) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return false;
    }
    DrawState* st = state_of(hdc);
    return st && dc_font_of(dc, st, out);
}

// The DC's FONTOBJ of a realization, made (and DrvGetGlyphMode asked) on first use.
EngineFont* engine_font(const Target& t, const DcFont& df) {
    ULONG uniq = df.dev ? df.dev->uniq : df.font->uniq;
    // Indexing creates an empty slot for a new uniq. The state owns the EngineFont, so the
    // returned pointer is good only until the slot is rebuilt or the state goes away.
    auto& slot = t.st->fonts[uniq];
    // A slot made for another dhpdev is rebuilt, because the glyph mode stored in it is the answer
    // of one particular device.
    if (slot && slot->device == t.so->dhpdev) return slot.get();
    if (df.dev)
        slot = std::make_unique<EngineFont>(df.dev, *df.dev);
    else
        slot = std::make_unique<EngineFont>(df.font);
    // The device is recorded before the driver is asked for its mode, so the object already
    // carries its dhpdev when the driver sees its FONTOBJ.
    slot->device = t.so->dhpdev;
    if (auto mode = t.drv->hook<PFN_DrvGetGlyphMode>(INDEX_DrvGetGlyphMode))
        slot->glyph_mode = mode(t.so->dhpdev, &slot->fo);
    slot->mode_asked = true;
    return slot.get();
}

void unite(RECTL& a, const RECTL& b) {
    // Empty or inverted rectangles are ignored on either side. Otherwise uniting {0,0,0,0} with
    // {100,50,120,60} would stretch the result back to the origin instead of giving the second
    // rectangle.
    if (b.right <= b.left || b.bottom <= b.top) return;
    if (a.right <= a.left || a.bottom <= a.top) {
        a = b;
        return;
    }
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}

// A band along the baseline from `from` over `length`, `offset` to `offset + size` below it
// (device pixels), as an axis-aligned rectangle; false for a slanted baseline.
bool baseline_band(double x, double y, double length, double cs, double sn, LONG offset, LONG size, RECTL& out) {
    // This works because dc_font_of snaps the direction to exact zeros; with both parts nonzero
    // the band is not an upright rectangle and nothing is written to out.
    if (cs != 0 && sn != 0) return false;
    // Corners: start and end of the baseline, moved down the side vector (sin, cos).
    double ax = x + offset * sn, ay = y + offset * cs;
    // Device y grows downward, so a positive sine moves the end of the baseline up. From (10,200)
    // with length 100, offset 2 and size 1, level text gives x 10 to 110 and y 202 to 203; text
    // turned by 90 degrees gives x 12 to 13 and y 100 to 200.
    double bx = ax + length * cs, by = ay - length * sn;
    double cx = ax + size * sn, cy = ay + size * cs;
    double dx = bx + size * sn, dy = by + size * cs;
    out.left = LONG(std::lround(std::min({ax, bx, cx, dx})));
    out.right = LONG(std::lround(std::max({ax, bx, cx, dx})));
    out.top = LONG(std::lround(std::min({ay, by, cy, dy})));
    out.bottom = LONG(std::lround(std::max({ay, by, cy, dy})));
    // A band that rounds to no thickness is widened to one pixel, so a thin underline at low
    // resolution does not vanish. The right and bottom edges are exclusive.
    if (out.right == out.left) ++out.right;
    if (out.bottom == out.top) ++out.bottom;
    return true;
}

}  // namespace

LOGFONTW stock_logfont(int i) {
    // Positive heights here ask for a cell height and the negative one for an em height, as in any
    // LOGFONTW. An index without a case of its own gets the last entry, so the function has no
    // failure result.
    switch (i) {
        case OEM_FIXED_FONT: {
            LOGFONTW lf = make_logfont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Courier New");
            lf.lfCharSet = OEM_CHARSET;
            return lf;
        }
        case ANSI_FIXED_FONT: return make_logfont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Courier New");
        case ANSI_VAR_FONT: return make_logfont(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"Arial");
        case SYSTEM_FONT: return make_logfont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, u"Arial");
        case SYSTEM_FIXED_FONT: return make_logfont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Courier New");
        case DEFAULT_GUI_FONT: return make_logfont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"Arial");
        default: return make_logfont(16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"Arial");  // DEVICE_DEFAULT_FONT
    }
}

}  // namespace gdi

using namespace gdi;

// ---- font objects ------------------------------------------------------------------------------

WINBASEAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
    if (!lplf) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_shared<GdiObject>();
    f->kind = Kind::Font;
    f->font = *lplf;
    // The face name may lack its NUL: it ends after 32 units.
    bool ended = false;
    for (int i = 0; i < LF_FACESIZE; ++i) {
        // Everything from the first NUL on is set to zero, not just the terminator. Two fonts that
        // differ only in leftover units after the name then compare equal in the memcmp of
        // dc_font_of. A name that fills all 32 units is kept whole, so readers of lfFaceName must
        // stop at LF_FACESIZE.
        if (!f->font.lfFaceName[i]) ended = true;
        if (ended) f->font.lfFaceName[i] = 0;
    }
    return static_cast<HFONT>(add_object(f));
}

WINBASEAPI HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                                    DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                                    DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                                    DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    // Any nonzero flag becomes 1. A plain cast to BYTE would turn a value such as 0x100 into 0 and
    // lose the attribute.
    lf.lfItalic = BYTE(bItalic ? 1 : 0);
    lf.lfUnderline = BYTE(bUnderline ? 1 : 0);
    lf.lfStrikeOut = BYTE(bStrikeOut ? 1 : 0);
    lf.lfCharSet = BYTE(iCharSet);
    lf.lfOutPrecision = BYTE(iOutPrecision);
    lf.lfClipPrecision = BYTE(iClipPrecision);
    lf.lfQuality = BYTE(iQuality);
    lf.lfPitchAndFamily = BYTE(iPitchAndFamily);
    // At most 31 units are copied into the zeroed structure, so the name keeps its NUL and a
    // longer one is cut. A null name leaves the face empty.
    for (int i = 0; pszFaceName && i < LF_FACESIZE - 1 && pszFaceName[i]; ++i) lf.lfFaceName[i] = pszFaceName[i];
    return CreateFontIndirectW(&lf);
}

WINBASEAPI int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv) {
    auto obj = find_object(h);
    // Bitmaps have their own layout and size rules, so they branch off before the font checks.
    if (obj && obj->kind == Kind::Bitmap) return bitmap_object(*obj, c, pv);
    if (!obj || obj->kind != Kind::Font) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The size query is answered before c is looked at, so any count goes with a null buffer.
    if (!pv) return int(sizeof(LOGFONTW));
    if (c < 0) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A short buffer receives just the leading bytes and the return value says how many; a larger
    // one is filled only up to the size of a LOGFONTW.
    int n = std::min<int>(c, int(sizeof(LOGFONTW)));
    std::memcpy(pv, &obj->font, size_t(n));
    return n;
}

// ---- text attributes ------------------------------------------------------------------------

WINBASEAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    DrawState* st = state_of(hdc);
    if (!st) return CLR_INVALID;
    COLORREF old = st->textColor;
    // The value is stored and later returned exactly as given; ExtTextOutW masks it to the low 24
    // bits when it builds the brush.
    st->textColor = color;
    return old;
}

WINBASEAPI COLORREF WINAPI GetTextColor(HDC hdc) {
    DrawState* st = state_of(hdc);
    return st ? st->textColor : CLR_INVALID;
}

WINBASEAPI UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
    DrawState* st = state_of(hdc);
    if (!st) return GDI_ERROR;
    UINT old = st->textAlign;
    // Bits outside TA_MASK are dropped here, so neither GetTextAlign nor the drawing code sees
    // them.
    st->textAlign = align & TA_MASK;
    return old;
}

WINBASEAPI UINT WINAPI GetTextAlign(HDC hdc) {
    DrawState* st = state_of(hdc);
    return st ? st->textAlign : GDI_ERROR;
}

WINBASEAPI int WINAPI SetTextCharacterExtra(HDC hdc, int extra) {
    DrawState* st = state_of(hdc);
    // 0x80000000 is the error value because zero and ordinary negative spacings are valid previous
    // values.
    if (!st) return int(0x80000000);
    int old = st->charExtra;
    // The extra is added to the advance of every character when measuring, and when drawing only
    // if the caller gives no lpDx.
    st->charExtra = extra;
    return old;
}

WINBASEAPI int WINAPI GetTextCharacterExtra(HDC hdc) {
    DrawState* st = state_of(hdc);
    return st ? st->charExtra : int(0x80000000);
}

// ---- measuring ------------------------------------------------------------------------------

WINBASEAPI BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
    DcFont f;
    // The font is resolved before the pointer is checked, so with a bad handle and a null pointer
    // the handle's error is the one reported.
    if (!dc_font(hdc, f)) return FALSE;
    if (!lptm) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lptm = f.text_metrics();
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent,
                                             LPINT lpnFit, LPINT lpnDx, LPSIZE lpSize) {
    DcFont f;
    if (!dc_font(hdc, f)) return FALSE;
    if (cchString < 0 || (cchString && !lpszString) || !lpSize) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The sum is kept in 64 bits because many large advances can pass the range of int; only the
    // stored results are clamped.
    long long x = 0;
    int fit = 0;
    for (int i = 0; i < cchString; ++i) {
        x += f.advance(f.glyph_of(lpszString[i])) + f.st->charExtra;
        if (lpnDx) lpnDx[i] = int(std::clamp<long long>(x, INT_MIN, INT_MAX));
        // A negative limit means no limit. The loop does not stop at the first character that is
        // too wide, since the size of the whole string is still needed and a negative extra can
        // bring the sum back under the limit. With advances of 10, 10 and 10 and a limit of 25,
        // fit is 2 while cx is 30.
        if (nMaxExtent < 0 || x <= nMaxExtent) fit = i + 1;
    }
    if (lpnFit) *lpnFit = fit;
    lpSize->cx = LONG(std::clamp<long long>(x, INT_MIN, INT_MAX));
    // The height is the font's cell height whatever the characters are, so an empty string
    // measures 0 wide and one line high.
    lpSize->cy = f.text_metrics().tmHeight;
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
    // The limit of -1 switches the fit test off, and the fit and partial widths are not asked for.
    return GetTextExtentExPointW(hdc, lpString, c, -1, nullptr, nullptr, psizl);
}

WINBASEAPI BOOL WINAPI GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int c, LPSIZE lpsz) {
    return GetTextExtentPoint32W(hdc, lpString, c, lpsz);
}

WINBASEAPI BOOL WINAPI GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
    DcFont f;
    if (!dc_font(hdc, f)) return FALSE;
    // The upper bound also keeps the loop finite: with iLast at the largest UINT, ch <= iLast
    // would hold for every value. The buffer must have room for iLast - iFirst + 1 entries.
    if (!lpBuffer || iLast < iFirst || iLast > 0x10FFFF) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (UINT ch = iFirst; ch <= iLast; ++ch) lpBuffer[ch - iFirst] = f.advance(f.glyph_of(ch));
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, LPABC lpABC) {
    DcFont f;
    if (!dc_font(hdc, f)) return FALSE;
    if (!lpABC || wLast < wFirst || wLast > 0x10FFFF) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (UINT ch = wFirst; ch <= wLast; ++ch) {
        if (f.dev) {
            // A device font supplies only an advance here, so the whole of it is reported as B
            // with no side bearings.
            lpABC[ch - wFirst] = ABC{0, UINT(f.advance(f.glyph_of(ch))), 0};
            continue;
        }
        fonts::GlyphMetrics m;
        f.font->metrics(f.font->glyph_of(ch), m);
        ABC& abc = lpABC[ch - wFirst];
        // The glyph metrics are in sixteenths of a pixel and the advance in whole pixels. C takes
        // what is left, so A + B + C equals the advance despite the truncation: fxA 24, fxAB 136
        // and advance 10 give A = 1, B = 112 / 16 = 7 and C = 2.
        abc.abcA = m.fxA / 16;
        abc.abcB = UINT((m.fxAB - m.fxA) / 16);
        abc.abcC = m.advance - abc.abcA - int(abc.abcB);
    }
    return TRUE;
}

WINBASEAPI DWORD WINAPI GetGlyphIndicesW(HDC hdc, LPCWSTR lpstr, int c, LPWORD pgi, DWORD fl) {
    DcFont f;
    if (!dc_font(hdc, f)) return GDI_ERROR;
    if (c < 0 || (c && (!lpstr || !pgi))) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return GDI_ERROR;
    }
    for (int i = 0; i < c; ++i) {
        ULONG g = f.glyph_of(lpstr[i]);
        HGLYPH h;
        // Glyph 0 stands for a missing character in a TrueType font. For a device font the face
        // itself is asked, because only its return value tells whether the character exists; the
        // handle it writes is not used.
        bool none = f.dev ? !f.dev->face->glyph_of(lpstr[i], h) : g == 0;
        // Without the flag a missing character yields the font's substitute glyph, not an error.
        // Results are cut to 16 bits, the width of the caller's array.
        pgi[i] = (none && (fl & GGI_MARK_NONEXISTING_GLYPHS)) ? 0xFFFF : WORD(g);
    }
    return DWORD(c);
}

WINBASEAPI int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName) {
    DcFont f;
    if (!dc_font(hdc, f)) return 0;
    std::u16string name = f.face_name();
    // A null buffer asks for the needed size, counted with the NUL, and c is not examined.
    if (!lpName) return int(name.size() + 1);
    if (c <= 0) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One unit is held back for the terminator. With c = 4 the name Arial becomes Ari plus NUL and
    // the result is 4.
    size_t n = std::min<size_t>(name.size(), size_t(c - 1));
    std::memcpy(lpName, name.data(), n * sizeof(WCHAR));
    lpName[n] = 0;
    return int(n + 1);
}

namespace {
const char16_t* script_name(BYTE cs) {
    switch (cs) {
        case ANSI_CHARSET: return u"Western";
        case SHIFTJIS_CHARSET: return u"Japanese";
        case HANGEUL_CHARSET: return u"Hangul";
        case GB2312_CHARSET: return u"CHINESE_GB2312";
        case CHINESEBIG5_CHARSET: return u"CHINESE_BIG5";
        case EASTEUROPE_CHARSET: return u"Central European";
        case RUSSIAN_CHARSET: return u"Cyrillic";
        case GREEK_CHARSET: return u"Greek";
        case TURKISH_CHARSET: return u"Turkish";
        case HEBREW_CHARSET: return u"Hebrew";
        case ARABIC_CHARSET: return u"Arabic";
        case BALTIC_CHARSET: return u"Baltic";
        case VIETNAMESE_CHARSET: return u"Vietnamese";
        case THAI_CHARSET: return u"Thai";
        case SYMBOL_CHARSET: return u"Symbol";
        // A set without a name gives an empty string, so the caller's elfScript ends up as just a
        // NUL.
        default: return u"";
    }
}
void copy_name(WCHAR* dst, size_t cap, const std::u16string& s) {
    // Longer names are cut and the result is always terminated. cap must be at least 1, as cap - 1
    // would wrap round for zero.
    size_t n = std::min(s.size(), cap - 1);
    std::memcpy(dst, s.data(), n * sizeof(WCHAR));
    dst[n] = 0;
}
}  // namespace

WINBASEAPI int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam,
                                          DWORD dwFlags) {
    auto dc = find_dc(hdc);
    if (!dc) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!lpLogfont || !lpProc || dwFlags) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string want;
    // The loop is bounded by LF_FACESIZE, so a filter name without a NUL is read no further than
    // its array. An empty name later means all families.
    for (int i = 0; i < LF_FACESIZE && lpLogfont->lfFaceName[i]; ++i) want += lpLogfont->lfFaceName[i];
    LONG dx, dy;
    dc_resolution(dc, dx, dy);
    // If nothing matches, the callback is never run and this 1 is returned; otherwise the result
    // is what the last callback returned.
    int result = 1;
    // One list serves both the printer's fonts and the TrueType faces. As the printer comes first,
    // its family hides a TrueType family of the same name and character set.
    std::vector<std::pair<std::u16string, BYTE>> done;
    // True the first time a key and character set are offered.
    auto first = [&done](const std::u16string& key, BYTE cs) {
        for (auto& d : done)
            if (d.second == cs && layer::equal_ci(d.first, key)) return false;
        done.emplace_back(key, cs);
        return true;
    };
    // The printer's own fonts first.
    auto* printer = dynamic_cast<PrinterDC*>(dc.get());
    if (printer && printer->device && printer->device->devinfo.cFonts) {
        for (const DeviceFace& face : device_faces(*printer->device)) {
            const IFIMETRICS* ifi = face.ifim();
            BYTE cs = ifi->jWinCharSet;
            if (!want.empty() && !layer::equal_ci(face.face, want)) continue;
            if (lpLogfont->lfCharSet != DEFAULT_CHARSET && cs != lpLogfont->lfCharSet) continue;
            // With no name asked for, a family counts once per character set. With a name, the
            // style joins the key so regular, bold and italic are listed apart; the newline keeps
            // the two parts from running together.
            std::u16string key = want.empty() ? face.face : face.face + u"\n" + face.style;
            if (!first(key, cs)) continue;
            LOGFONTW lf{};
            copy_name(lf.lfFaceName, LF_FACESIZE, face.face);
            lf.lfWeight = face.weight;
            lf.lfItalic = face.italic;
            lf.lfCharSet = cs;
            // An em of dy pixels is one inch, or 72 points, high: 600 pixels at 600 dpi. At that
            // size the rounding of the scaled metrics matters little.
            lf.lfHeight = -LONG(dy);
            auto r = realize_device_font(*printer->device, lf, dx, dy);
            if (!r) continue;
            ENUMLOGFONTEXW elf{};
            NEWTEXTMETRICEXW ntm{};
            // NEWTEXTMETRICW begins with the fields of TEXTMETRICW, so a byte copy fills them. The
            // ntm fields that follow are set after it.
            std::memcpy(&ntm.ntmTm, &r->tm, sizeof r->tm);
            ntm.ntmTm.ntmFlags = (face.italic ? NTM_ITALIC : 0) | (face.weight >= FW_BOLD ? NTM_BOLD : 0) |
                                 (!face.italic && face.weight < FW_BOLD ? NTM_REGULAR : 0);
            // These three values are in the font's design units, unlike the text metrics above,
            // which are in device pixels.
            ntm.ntmTm.ntmSizeEM = UINT(ifi->fwdUnitsPerEm);
            ntm.ntmTm.ntmCellHeight = UINT(ifi->fwdWinAscender + ifi->fwdWinDescender);
            ntm.ntmTm.ntmAvgWidth = UINT(ifi->fwdAveCharWidth);
            elf.elfLogFont = lf;
            // The em height used for realizing is replaced by the positive cell height, so the
            // caller's LOGFONTW agrees with the text metrics it gets alongside.
            elf.elfLogFont.lfHeight = r->tm.tmHeight;
            elf.elfLogFont.lfWidth = r->tm.tmAveCharWidth;
            elf.elfLogFont.lfOutPrecision = OUT_DEVICE_PRECIS;
            elf.elfLogFont.lfPitchAndFamily = ifi->jWinPitchAndFamily;
            copy_name(elf.elfFullName, LF_FULLFACESIZE, face.unique.empty() ? face.face : face.unique);
            copy_name(elf.elfStyle, LF_FACESIZE, face.style);
            copy_name(elf.elfScript, LF_FACESIZE, script_name(cs));
            result = lpProc(reinterpret_cast<const LOGFONTW*>(&elf), reinterpret_cast<const TEXTMETRICW*>(&ntm),
                            DEVICE_FONTTYPE, lParam);
            // A zero from the callback ends the whole enumeration, so the TrueType faces are not
            // visited either.
            if (!result) return 0;
        }
    }
    for (const auto& face : fonts::face_list()) {
        bool named = !want.empty();
        if (named && !layer::equal_ci(face->name, want)) continue;
        for (BYTE cs : fonts::face_charsets(*face)) {
            if (lpLogfont->lfCharSet != DEFAULT_CHARSET && cs != lpLogfont->lfCharSet) continue;
            // One call per family and set, or per style of the family asked for.
            std::u16string key = named ? face->name + u"\n" + face->style : face->name;
            if (!first(key, cs)) continue;
            LOGFONTW lf{};
            copy_name(lf.lfFaceName, LF_FACESIZE, face->name);
            lf.lfWeight = face->weight;
            lf.lfItalic = face->italic;
            lf.lfCharSet = cs;
            lf.lfHeight = -LONG(dy);  // realized at a large size for the metrics
            auto r = fonts::realize(lf, dx, dy);
            // The request goes through ordinary font matching and may land on another face.
            // Reporting it would put that face's metrics under this one's name, so it is skipped.
            if (!r || r->face.get() != face.get()) continue;
            ENUMLOGFONTEXW elf{};
            NEWTEXTMETRICEXW ntm{};
            TEXTMETRICW tm = r->text_metrics();
            std::memcpy(&ntm.ntmTm, &tm, sizeof tm);
            // One face can be listed under several character sets, so the set of this round
            // replaces the one in the realized metrics.
            ntm.ntmTm.tmCharSet = cs;
            const IFIMETRICS* ifi = r->ifimetrics();
            ntm.ntmTm.ntmFlags = (face->italic ? NTM_ITALIC : 0) | (face->weight >= FW_BOLD ? NTM_BOLD : 0) |
                                 (!face->italic && face->weight < FW_BOLD ? NTM_REGULAR : 0);
            ntm.ntmTm.ntmSizeEM = r->units_per_em;
            ntm.ntmTm.ntmCellHeight = UINT(ifi->fwdWinAscender + ifi->fwdWinDescender);
            ntm.ntmTm.ntmAvgWidth = UINT(ifi->fwdAveCharWidth);
            elf.elfLogFont = lf;
            elf.elfLogFont.lfHeight = tm.tmHeight;
            elf.elfLogFont.lfWidth = tm.tmAveCharWidth;
            elf.elfLogFont.lfOutPrecision = OUT_TT_PRECIS;
            // The family in the high four bits comes from the metrics, while the pitch in the low
            // bits is set again from the face's own flag.
            elf.elfLogFont.lfPitchAndFamily = BYTE((tm.tmPitchAndFamily & 0xF0) |
                                                   (face->fixed_pitch ? FIXED_PITCH : VARIABLE_PITCH));
            copy_name(elf.elfFullName, LF_FULLFACESIZE,
                      face->style.empty() ? face->name : face->name + u" " + face->style);
            copy_name(elf.elfStyle, LF_FACESIZE, face->style);
            copy_name(elf.elfScript, LF_FACESIZE, script_name(cs));
            result = lpProc(reinterpret_cast<const LOGFONTW*>(&elf), reinterpret_cast<const TEXTMETRICW*>(&ntm),
                            TRUETYPE_FONTTYPE, lParam);
            if (!result) return 0;
        }
    }
    return result;
}

WINBASEAPI int WINAPI AddFontResourceW(LPCWSTR name) {
    // A Type 1 pair is recognized before any path mapping, because its name is not a single file
    // path; errors on this branch are left to add_pair.
    if (type1::is_pair(name))
        return type1::add_pair(name);
    std::string path;
    if (!name || !layer::map_path(name, path)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int n = fonts::add_font_file(path);
    // A count of zero means that the path was usable but no font came from it, which is kept apart
    // from the invalid parameter above.
    if (!n) layer::set_error(ERROR_FILE_NOT_FOUND);
    return n;
}

WINBASEAPI BOOL WINAPI RemoveFontResourceW(LPCWSTR name) {
    if (type1::is_pair(name)) {
        if (type1::remove_pair(name))
            return TRUE;
        layer::set_error(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::string path;
    // A null name, a path that cannot be mapped and a file that was not added all give the same
    // error. The order matters: path is filled by map_path before remove_font_file reads it.
    if (!name || !layer::map_path(name, path) || !fonts::remove_font_file(path)) {
        layer::set_error(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

// ---- drawing text -------------------------------------------------------------------------------

namespace gdi {

int font_management(HDC hdc, ULONG mode, ULONG cj_in, const void* in, ULONG cj_out, void* out) {
    auto dc = find_printer_dc(hdc);
    // Zero is the answer for a DC that is not a printer's, for a printer without a driver, and
    // below for a driver that lacks the hook.
    if (!dc || !dc->device || !dc->device->driver) return 0;
    auto fm = dc->device->driver->hook<PFN_DrvFontManagement>(INDEX_DrvFontManagement);
    if (!fm) return 0;
    // The DC's current font as the driver's FONTOBJ.
    FONTOBJ* fo = nullptr;
    DcFont df;
    if (dc_font(hdc, df)) {
        Target t;
        t.dc = dc;
        t.st = df.st;
        t.so = dc->surface();
        t.drv = dc->device->driver.get();
        // engine_font reads dhpdev from the surface, so without a surface the driver gets a null
        // font. The same happens when the DC's font cannot be realized; the call is still made.
        if (t.so) fo = &engine_font(t, df)->fo;
    }
    return int(fm(dc->surface(), fo, mode, cj_in, const_cast<void*>(in), cj_out, out));
}

}  // namespace gdi

WINBASEAPI BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString,
                                   UINT c, const INT* lpDx) {
    std::shared_ptr<DC> any = find_dc(hdc);
    if (DisplayDC* d = any ? any->as_display() : nullptr)
        return display_text_out(*d, x, y, options, lprect, lpString, c, lpDx);
    Target t;
    // any is moved from here, so from this line on the DC is reached through t.dc.
    if (!target_of(std::move(any), t)) return FALSE;
    // The count is held to the positive range of int, and a null string is accepted only when
    // there are no characters to read.
    if (c > 0x7FFFFFFF || (c && !lpString)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcFont df;
    if (!dc_font_of(t.dc, t.st, df)) return FALSE;
    const Surface* surface = t.so ? surface_of(t.so) : nullptr;
    // Both conditions are needed: the surface must be marked as hooked for text and the driver
    // must really supply the function. The test comes before the empty-string return, so even an
    // empty call fails on such a DC.
    if (!(surface && (surface->hooks & HOOK_TEXTOUT)) || !t.drv->hook<PFN_DrvTextOut>(INDEX_DrvTextOut)) {
        layer::set_error(ERROR_NOT_SUPPORTED);  // the engine does not rasterize text
        return FALSE;
    }
    if (c == 0 && !(options & ETO_OPAQUE)) return TRUE;

    // The DC's arrays, unless a call on it is running (then the call's own).
    TextScratch own;
    // Reusing the state's arrays keeps their capacity from one call to the next. Hold marks them
    // busy and clears the mark on every way out, including the early returns.
    TextScratch& sc = t.st->text_scratch.busy ? own : t.st->text_scratch;
    struct Hold {
        TextScratch& sc;
        explicit Hold(TextScratch& s) : sc(s) { sc.busy = true; }
        ~Hold() { sc.busy = false; }
    } hold(sc);

    bool glyph_index = options & ETO_GLYPH_INDEX;
    // ETO_PDY has meaning only with an lpDx array, which then holds pairs. Without the array the
    // flag is ignored and the font's own advances are used.
    bool pdy = (options & ETO_PDY) && lpDx;
    const double cs = df.cos_a, sn = df.sin_a;

    // Glyphs and their advances along the baseline (dx) and across it (dy, device y down).
    std::vector<GLYPHPOS>& pos = sc.pos;
    std::vector<LONG>& adv_x = sc.adv_x;
    std::vector<LONG>& adv_y = sc.adv_y;
    pos.resize(c);
    adv_x.resize(c);
    // adv_y stays empty unless pairs were given, so every read of it has to be guarded by pdy.
    adv_y.resize(pdy ? c : 0);
    if (!glyph_index && !df.dev) {
        // The whole run is looked up in one call. Advances are requested only when the caller
        // gives none, since lpDx would replace them anyway.
        df.font->glyph_run(lpString, c, pos.data(), lpDx ? nullptr : adv_x.data());
    } else {
        for (UINT i = 0; i < c; ++i) {
            // An index beyond the font's glyph count is replaced by glyph 0, so no later step sees
            // an index the font lacks.
            HGLYPH g = glyph_index ? (df.has_glyph(lpString[i]) ? lpString[i] : 0) : df.glyph_of(lpString[i]);
            pos[i].hg = g;
            pos[i].pgdf = nullptr;
            if (!lpDx) adv_x[i] = df.advance(g);
        }
    }
    long long sum_x = 0, reach = 0;  // the advances' sum, and the sum of their sizes
    if (!lpDx) {
        // The extra spacing applies only to the font's own advances; distances from lpDx are taken
        // exactly as the caller gave them.
        const int extra = df.st->charExtra;
        for (UINT i = 0; i < c; ++i) {
            LONG ax = adv_x[i] + extra;
            adv_x[i] = ax;
            sum_x += ax;
            reach += std::abs((long long)ax);
        }
    } else if (!pdy) {
        for (UINT i = 0; i < c; ++i) {
            LONG ax = lpDx[i];
            adv_x[i] = ax;
            sum_x += ax;
            reach += std::abs((long long)ax);
        }
    } else {
        for (UINT i = 0; i < c; ++i) {
            LONG ax = lpDx[2 * i], ay = lpDx[2 * i + 1];
            adv_x[i] = ax;
            adv_y[i] = ay;
            sum_x += ax;
            reach += std::abs((long long)ax) + std::abs((long long)ay);
        }
    }
    // The run's length as the sum of the advances in floating point, which is the whole sum
    // while every partial sum is exact.
    double total_x = double(sum_x);
    // A double represents every whole number up to 2^53. Since reach sums the sizes of the
    // advances, staying below that bound shows that no partial sum exceeded it either.
    if (reach >= (1LL << 53)) {
        total_x = 0;
        for (UINT i = 0; i < c; ++i) total_x += adv_x[i];
    }
    const TEXTMETRICW& tm = df.tm;
    // Baseline direction (cs, -sn) and side (down) direction (sn, cs) in device space.
    auto along = [&](double a, double b, double& px, double& py) {
        // At 90 degrees (cs 0, sn 1) along(10, 0) gives (0, -10), so the text runs up the page,
        // and along(0, 5) gives (5, 0), so its underside faces right.
        px = a * cs + b * sn;
        py = -a * sn + b * cs;
    };
    double sx = x, sy = y;
    UINT align = df.st->textAlign;
    // In this mode the current position replaces the x and y arguments.
    if (align & TA_UPDATECP) {
        sx = df.st->cur.x;
        sy = df.st->cur.y;
    }
    double ox = 0, oy = 0;
    // TA_CENTER contains the bit of TA_RIGHT, so it is compared as a full mask and tested first;
    // the other order would treat centred text as right aligned. TA_BASELINE and TA_BOTTOM overlap
    // in the same way below.
    if ((align & TA_CENTER) == TA_CENTER) along(-total_x / 2, 0, ox, oy);
    else if (align & TA_RIGHT) along(-total_x, 0, ox, oy);
    LONG side = 0;  // the baseline's offset from the reference point, across it
    if ((align & TA_BASELINE) == TA_BASELINE) {
    } else if (align & TA_BOTTOM) {
        // For an ascent of 14, a descent of 4 and y = 100 on level text, bottom alignment puts the
        // baseline at 96, top alignment at 114 and baseline alignment at 100.
        side = -tm.tmDescent;
    } else {
        side = tm.tmAscent;
    }
    double vx, vy;
    along(0, side, vx, vy);
    double bx = sx + ox + vx, by = sy + oy + vy;  // the first glyph's origin on the baseline

    std::vector<WCHAR>& text = sc.text;
    // Glyph indices are not characters, so the string object gets no text for them. Clearing also
    // removes what an earlier call left in the array.
    if (!glyph_index && c) text.assign(lpString, lpString + c);
    else text.clear();
    LONG min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    auto bounds_of_positions = [&] {
        if (!c) return;
        min_x = max_x = pos[0].ptl.x;
        min_y = max_y = pos[0].ptl.y;
        for (UINT i = 1; i < c; ++i) {
            min_x = std::min(min_x, pos[i].ptl.x);
            max_x = std::max(max_x, pos[i].ptl.x);
            min_y = std::min(min_y, pos[i].ptl.y);
            max_y = std::max(max_y, pos[i].ptl.y);
        }
    };
    // The text box's corners: from ascent above to descent below the baseline over the run.
    RECTL box{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    bool boxed = false;  // the corners are in it
    auto corner = [&box](LONG px, LONG py) {
        box.left = std::min(box.left, px);
        box.top = std::min(box.top, py);
        box.right = std::max(box.right, px);
        box.bottom = std::max(box.bottom, py);
    };
    // Along a page axis, with whole advances, every position is a whole or half pixel: it is
    // found in whole numbers of half pixels, as exactly as in floating point.
    const bool axis = (cs == 0 || cs == 1 || cs == -1) && (sn == 0 || sn == 1 || sn == -1);
    const long long start_x = (long long)sx, start_y = (long long)sy;
    const long long cell = std::abs((long long)tm.tmAscent) + std::abs((long long)tm.tmDescent);
    // The bound keeps the doubled values below within int. reach counts twice because the
    // alignment can shift the start by the full run and the glyphs then travel that length again.
    // Anything larger goes to the floating-point branch.
    if (axis && 2 * reach + std::abs(start_x) + std::abs(start_y) + std::abs((long long)side) < (1LL << 28)) {
        const int ic = int(cs), is = int(sn);
        // The alignment's shift along the baseline, doubled: a centred run of odd width starts on
        // a half pixel.
        const int shift = (align & TA_CENTER) == TA_CENTER ? int(-sum_x) : (align & TA_RIGHT) ? int(-2 * sum_x) : 0;
        // The first origin on the baseline in half pixels (below 2^29 in size); halves go away
        // from zero.
        const int x2 = 2 * int(start_x) + shift * ic + 2 * side * is;
        // The sign of shift is opposite to that in x2 because y grows downward. The side offset
        // moves x through the sine and y through the cosine, as in along.
        const int y2 = 2 * int(start_y) - shift * is + 2 * side * ic;
        // 5 half pixels become 3 and -5 become -3, the same rounding away from zero that lround
        // gives in the floating-point branch; even values are simply halved.
        auto whole = [](int v2) { return LONG((v2 + (v2 & 1) * (v2 > 0 ? 1 : -1)) / 2); };
        if (shift % 2 == 0) {
            // With an even shift every term of x2 and y2 is even, so the halving is exact and
            // whole advances keep all origins on whole pixels.
            LONG px = x2 / 2, py = y2 / 2;
            if (!pdy && is == 0) {
                GLYPHPOS* p = pos.data();
                const LONG* a = adv_x.data();
                // The sum of sizes equals the size of the sum only when no two advances have
                // opposite signs. The origins then never turn back, so the extremes need no
                // tracking in the loop.
                if (reach == (sum_x < 0 ? -sum_x : sum_x)) {
                    // Advances of one sign: the first and the last origin are the outermost.
                    for (UINT i = 0; i < c; ++i) {
                        p[i].ptl = POINTL{px, py};
                        px += a[i] * ic;
                    }
                    if (c) {
                        min_x = std::min(p[0].ptl.x, p[c - 1].ptl.x);
                        max_x = std::max(p[0].ptl.x, p[c - 1].ptl.x);
                        min_y = max_y = py;
                    }
                } else {
                    LONG lo = px, hi = px;
                    for (UINT i = 0; i < c; ++i) {
                        p[i].ptl = POINTL{px, py};
                        lo = std::min(lo, px);
                        hi = std::max(hi, px);
                        px += a[i] * ic;
                    }
                    if (c) {
                        min_x = lo;
                        max_x = hi;
                        min_y = max_y = py;
                    }
                }
            } else {
                for (UINT i = 0; i < c; ++i) {
                    pos[i].ptl = POINTL{px, py};
                    LONG ay = pdy ? adv_y[i] : 0;
                    // The same rotation as along, in whole numbers: the step along the baseline
                    // and the step across it each feed both coordinates.
                    px += adv_x[i] * ic + ay * is;
                    py += ay * ic - adv_x[i] * is;
                }
                bounds_of_positions();
            }
        } else {
            // The running position stays in half pixels and only the stored copy is rounded. A run
            // 51 wide centred on x = 200 starts at 349 half pixels, stored as 175; after an
            // advance of 10 it is at 369, stored as 185, so the spacing is kept.
            int px2 = x2, py2 = y2;
            for (UINT i = 0; i < c; ++i) {
                pos[i].ptl = POINTL{whole(px2), whole(py2)};
                int ay = pdy ? adv_y[i] : 0;
                px2 += 2 * (adv_x[i] * ic + ay * is);
                py2 += 2 * (ay * ic - adv_x[i] * is);
            }
            bounds_of_positions();
        }
        if (cell < (1LL << 28)) {
            // Each corner is below 2^29 + 2^28 + 2^29 in size.
            for (int a : {0, int(sum_x)})
                for (int b : {-int(tm.tmAscent), int(tm.tmDescent)})
                    corner(whole(x2 + 2 * (a * ic + b * is)), whole(y2 + 2 * (b * ic - a * is)));
            // When the ascent and descent are too large for this arithmetic, boxed stays false and
            // the corners are computed in floating point further down.
            boxed = true;
        }
    } else {
        double run_x = 0, run_y = 0;
        for (UINT i = 0; i < c; ++i) {
            double px, py;
            along(run_x, run_y, px, py);
            // Each origin is rounded from the unrounded running sum, so on a slanted baseline the
            // errors do not pile up along the run.
            pos[i].ptl = POINTL{round_half_away(bx + px), round_half_away(by + py)};
            run_x += adv_x[i];
            if (pdy) run_y += adv_y[i];
        }
        bounds_of_positions();
    }
    if (!boxed)
        for (double a : {0.0, total_x})
            for (double b : {double(-tm.tmAscent), double(tm.tmDescent)}) {
                double px, py;
                along(a, b, px, py);
                corner(LONG(std::lround(bx + px)), LONG(std::lround(by + py)));
            }
    const bool same_x = min_x == max_x, same_y = min_y == max_y;
    FLONG accel = 0;
    if (!lpDx) accel |= SO_FLAG_DEFAULT_PLACEMENT;
    if (glyph_index) accel |= SO_GLYPHINDEX_TEXT;
    if (pdy) accel |= SO_DXDY;
    // The flag needs both a level baseline and equal y positions, since across-baseline distances
    // can lift single glyphs off it. Reversed means that the run goes left, or, in the vertical
    // case, up the page.
    if (sn == 0 && same_y) accel |= SO_HORIZONTAL | (cs < 0 ? SO_REVERSED : 0);
    else if (cs == 0 && same_x) accel |= SO_VERTICAL | (sn > 0 ? SO_REVERSED : 0);

    // Underline and strike-out.
    RECTL extra[3];
    size_t extras = 0;
    const LOGFONTW& lf = df.logfont();
    if ((lf.lfUnderline || lf.lfStrikeOut) && c) {
        LONG up, us, sp, ss;
        df.decoration(up, us, sp, ss);
        // extras moves on only when a band was produced, so a strike-out without an underline
        // takes the first slot. On a slanted baseline neither is produced.
        if (lf.lfUnderline && baseline_band(bx, by, total_x, cs, sn, up, us, extra[extras])) ++extras;
        if (lf.lfStrikeOut && baseline_band(bx, by, total_x, cs, sn, sp, ss, extra[extras])) ++extras;
    }
    RECTL bounds = box;
    for (size_t i = 0; i < extras; ++i) unite(bounds, extra[i]);
    // DrvTextOut finds the end of this list by an empty rectangle, which is why the array has a
    // third element for at most two bands.
    if (extras) extra[extras++] = RECTL{0, 0, 0, 0};

    bool has_opaque = false;
    RECTL opaque{};
    if ((options & ETO_OPAQUE) && lprect) {
        // The corners are sorted because the caller may give them in either order; a rectangle
        // without area fills nothing.
        opaque = RECTL{std::min(lprect->left, lprect->right), std::min(lprect->top, lprect->bottom),
                       std::max(lprect->left, lprect->right), std::max(lprect->top, lprect->bottom)};
        has_opaque = opaque.right > opaque.left && opaque.bottom > opaque.top;
    } else if (df.st->bkMode == OPAQUE && c) {
        opaque = box;
        has_opaque = true;
    }
    if (has_opaque) unite(bounds, opaque);
    // With no characters, and an opaque rectangle that has no area, there is nothing to hand to
    // the driver.
    if (c == 0 && !has_opaque) return TRUE;

    // The clip: the DC's region, cut to ETO_CLIPPED's rectangle.
    RECTL whole_surface;
    std::span<const RECTL> region = visible_rects(t, whole_surface);
    if ((options & ETO_CLIPPED) && lprect) {
        RECTL cr{std::min(lprect->left, lprect->right), std::min(lprect->top, lprect->bottom),
                 std::max(lprect->left, lprect->right), std::max(lprect->top, lprect->bottom)};
        // The intersections go into the state's array and region is pointed at it, leaving the
        // DC's own rectangles unchanged. Emptying it first drops the rectangles of an earlier
        // clipped call.
        sc.region.clear();
        for (const RECTL& v : region) {
            RECTL q{std::max(v.left, cr.left), std::max(v.top, cr.top), std::min(v.right, cr.right),
                    std::min(v.bottom, cr.bottom)};
            if (q.right > q.left && q.bottom > q.top) sc.region.push_back(q);
        }
        region = sc.region;
        if (has_opaque) {
            // The background rectangle is passed to the driver separately from the clip, so it is
            // cut to the same limits here and may turn out empty.
            opaque = RECTL{std::max(opaque.left, cr.left), std::max(opaque.top, cr.top),
                           std::min(opaque.right, cr.right), std::min(opaque.bottom, cr.bottom)};
            has_opaque = opaque.right > opaque.left && opaque.bottom > opaque.top;
        }
    }
    if (region.empty()) return TRUE;  // nothing of it is visible
    // This area only limits the clip. The glyph margin added below goes into it and not into box,
    // which is given to the driver as the string's bounds.
    RECTL draw = bounds;
    if (c) {
        // Glyph ink may reach past the text box (italics, large bearings): a cell around every origin.
        RECTL near{min_x - LONG(tm.tmMaxCharWidth) - 2, min_y - tm.tmHeight - 2, max_x + LONG(tm.tmMaxCharWidth) + 2,
                   max_y + tm.tmHeight + 2};
        if (LONG(tm.tmMaxCharWidth) + 2 > -LONG(tm.tmMaxCharWidth) - 2 && tm.tmHeight + 2 > -tm.tmHeight - 2)
            unite(draw, near);
    }
    EngineClip clip;
    // The clip borrows the state's array and gives it back after the call, so its capacity is used
    // again.
    clip.rects.swap(sc.clip);
    clip.set(region.data(), region.size(), draw);
    // The engine font is made only when some clip rectangle is left, so text that cannot be seen
    // does not make the driver be asked about its font.
    EngineFont* fo = clip.rects.empty() ? nullptr : engine_font(t, df);
    BOOL ok = TRUE;
    if (fo) {
        EngineString str;
        str.font = fo;
        // The glyphs and text are moved into the string object and moved back after the driver
        // returns, which avoids a copy both ways. In between, pos and text must not be read.
        str.set(std::move(pos), std::move(text), accel, box);
        // The text and background colours: solid brushes of the call, never realized.
        EngineBrush fore, back;
        fore.bo.iSolidColor = df.st->textColor & 0xFFFFFF;
        fore.target = t.so;
        back.bo.iSolidColor = df.st->bkColor & 0xFFFFFF;
        back.target = t.so;
        POINTL origin{0, 0};
        auto text_out = t.drv->hook<PFN_DrvTextOut>(INDEX_DrvTextOut);
        // The mix holds the foreground operation in its low byte and the background operation in
        // the next; both are plain copying here. Absent decoration and background are passed as
        // null pointers.
        ok = text_out(t.so, &str.so, &fo->fo, &clip.co, extras ? extra : nullptr, has_opaque ? &opaque : nullptr,
                      &fore.bo, &back.bo, &origin, R2_COPYPEN | (R2_COPYPEN << 8));
        pos = std::move(str.glyphs);
        text = std::move(str.text);
    }
    sc.clip.swap(clip.rects);
    if (!fo) return TRUE;
    if (ok && (align & TA_UPDATECP)) {
        double px, py;
        // The position moves along the baseline only, never by the side offset. From (200,100)
        // with a run of 50, left alignment ends at (250,100), right alignment at (150,100), and
        // centred text leaves it where it was. A failed driver call does not move it.
        along((align & TA_CENTER) == TA_CENTER ? 0 : (align & TA_RIGHT) ? -total_x : total_x, 0, px, py);
        df.st->cur = POINT{LONG(std::lround(sx + px)), LONG(std::lround(sy + py))};
    }
    return ok;
}

WINBASEAPI BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
    // The count must be checked before the cast, since -1 would become a huge unsigned length.
    if (c < 0) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, UINT(c), nullptr);
}
