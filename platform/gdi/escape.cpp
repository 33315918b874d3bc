// Escapes and device capabilities of printer DCs.
#include <cstring>

#include "dc.h"
#include "display.h"
#include "layer.h"

using namespace gdi;

namespace {

// The escapes GDI answers itself from the DC's GDIINFO.
bool answered_by_gdi(DWORD code) { return code == QUERYESCSUPPORT || code == GETPHYSPAGESIZE || code == GETPRINTINGOFFSET; }

// The font-management escapes go to DrvFontManagement.
bool is_font_management(DWORD code) { return code >= 0x100 && code <= 0x3FE; }

// The escape number asked for by QUERYESCSUPPORT (a 16-bit or 32-bit input).
bool queried_code(int cj, LPCSTR in, DWORD& code) {
    // At least two bytes are needed to hold an escape number. On false, code is left unset, so the
    // caller must test the result before reading it.
    if (!in || cj < 2) return false;
    if (cj >= 4) {
        // The copy avoids reading a DWORD through a char pointer that may not be aligned; bytes
        // after the fourth are ignored.
        std::memcpy(&code, in, 4);
    } else {
        // Two or three bytes are read as a WORD and widened with zeros.
        WORD w;
        std::memcpy(&w, in, 2);
        code = w;
    }
    return true;
}

// GETPHYSPAGESIZE and GETPRINTINGOFFSET from the GDIINFO; -1 when the output is missing or,
// for ExtEscape, smaller than a POINT.
int page_geometry(PrinterDC& dc, int code, LPVOID out, bool sized, int cj_out) {
    // Escape has no output size to check, so with sized false only a null pointer is refused and
    // its caller must provide room for a whole POINT.
    if (!out || (sized && cj_out < (int)sizeof(POINT))) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    const GDIINFO& gi = dc.device->gdiinfo;
    POINT p = code == GETPHYSPAGESIZE ? POINT{gi.szlPhysSize.cx, gi.szlPhysSize.cy}
                                      : POINT{gi.ptlPhysOffset.x, gi.ptlPhysOffset.y};
    std::memcpy(out, &p, sizeof p);
    return 1;
}

int driver_escape(PrinterDC& dc, int code, int cj_in, LPCSTR in, int cj_out, LPSTR out) {
    // A driver without this hook yields 0, the answer for an escape that is not implemented, as
    // opposed to the negative SP_ERROR.
    auto esc = dc.device->driver->hook<PFN_DrvEscape>(INDEX_DrvEscape);
    if (!esc) return 0;
    return (int)esc(dc.surface(), (ULONG)code, (ULONG)cj_in, const_cast<char*>(in), (ULONG)cj_out, out);
}

int escape(HDC hdc, int code, int cj_in, LPCSTR in, int cj_out, LPSTR out, bool sized) {
    auto dc = find_printer_dc(hdc);
    if (!dc) return SP_ERROR;
    // A positive input size with a null pointer is refused here, before the event or the driver
    // can read through it.
    if (cj_in < 0 || cj_out < 0 || (cj_in && !in)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    DOCEVENT_ESCAPE e{code, cj_in, const_cast<char*>(in)};
    // The event goes out before the code is looked at, so it is also raised for escapes that GDI
    // answers without the driver. Its result does not change what follows.
    dc->event(DOCUMENTEVENT_ESCAPE, sizeof e, &e, (ULONG)cj_out, out);
    // The question is settled in order: GDI's own escapes give 1, font-management codes are passed
    // on as a query, and the rest fall through to the driver with QUERYESCSUPPORT itself as the
    // code.
    if (code == QUERYESCSUPPORT) {
        DWORD asked;
        if (queried_code(cj_in, in, asked) && answered_by_gdi(asked)) return 1;
        if (queried_code(cj_in, in, asked) && is_font_management(asked))
            return font_management(hdc, QUERYESCSUPPORT, ULONG(cj_in), in, 0, nullptr);
    } else if (is_font_management(DWORD(code))) {
        return font_management(hdc, ULONG(code), ULONG(cj_in), in, ULONG(cj_out), out);
    } else if (code == GETPHYSPAGESIZE || code == GETPRINTINGOFFSET) {
        return page_geometry(*dc, code, out, sized, cj_out);
    }
    return driver_escape(*dc, code, cj_in, in, cj_out, out);
}

}  // namespace

WINBASEAPI int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
    return escape(hdc, iEscape, cjInput, lpInData, cjOutput, lpOutData, true);
}

WINBASEAPI int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR lpvIn, LPVOID lpvOut) {
    // The output size is unknown here, so 0 is passed along with sized false.
    return escape(hdc, iEscape, cjIn, lpvIn, 0, static_cast<LPSTR>(lpvOut), false);
}

WINBASEAPI int WINAPI DrawEscape(HDC hdc, int iEscape, int cjIn, LPCSTR lpIn) {
    auto dc = find_printer_dc(hdc);
    if (!dc) return SP_ERROR;
    if (cjIn < 0 || (cjIn && !lpIn)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    auto esc = dc->device->driver->hook<PFN_DrvDrawEscape>(INDEX_DrvDrawEscape);
    if (!esc) return 0;
    SURFOBJ* so = dc->surface();
    // The whole surface, unclipped.
    RECTL bounds{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
    CLIPOBJ clip{};
    // The bounds repeat the target rectangle, and DC_TRIVIAL tells the driver that it need not
    // enumerate clip rectangles.
    clip.rclBounds = bounds;
    clip.iDComplexity = DC_TRIVIAL;
    clip.iFComplexity = FC_RECT;
    clip.iMode = TC_RECTANGLES;
    return (int)esc(so, (ULONG)iEscape, &clip, &bounds, (ULONG)cjIn, const_cast<char*>(lpIn));
}

WINBASEAPI int WINAPI GetDeviceCaps(HDC hdc, int index) {
    // Display DCs are tried first; a handle that is neither a display nor a printer DC gives 0,
    // the same answer as an unlisted index.
    if (find_display_dc(hdc)) return display_caps(index);
    auto dc = find_printer_dc(hdc);
    if (!dc) return 0;
    const GDIINFO& gi = dc->device->gdiinfo;
    switch (index) {
    case TECHNOLOGY: return (int)gi.ulTechnology;
    case HORZRES: return (int)gi.ulHorzRes;
    case VERTRES: return (int)gi.ulVertRes;
    case BITSPIXEL: return (int)gi.cBitsPixel;
    case PLANES: return (int)gi.cPlanes;
    case NUMCOLORS: return (int)gi.ulNumColors;
    case LOGPIXELSX: return (int)gi.ulLogPixelsX;
    case LOGPIXELSY: return (int)gi.ulLogPixelsY;
    case PHYSICALWIDTH: return gi.szlPhysSize.cx;
    case PHYSICALHEIGHT: return gi.szlPhysSize.cy;
    case PHYSICALOFFSETX: return gi.ptlPhysOffset.x;
    case PHYSICALOFFSETY: return gi.ptlPhysOffset.y;
    case TEXTCAPS: return (int)gi.flTextCaps;
    // The font count comes from the driver's devinfo, unlike the other values here, which come
    // from its GDIINFO.
    case NUMFONTS: return (int)dc->device->devinfo.cFonts;
    default: return 0;
    }
}
