// Bitmaps and memory DCs of the display: compatible, monochrome and DIB-section bitmaps on
// cairo image surfaces, the blits with their raster operations (monochrome sources coloured
// by the text and background colours), pixels, DIBs in and out, and palettes (accepted on the
// 32-bit screen).
#include <algorithm>
#include <cstring>
#include <mutex>

#include "display.h"
#include "draw_state.h"
#include "layer.h"

namespace gdi {

// Keeps bitmaps, monochrome ones included, as 32-bit pixels on cairo image surfaces and works on
// those pixels directly. Blits between DCs go through blit_dc to blit; display_stretch_dib first
// unpacks its DIB into a temporary surface and then calls blit too. view_of turns an HDC into a
// View, and inside decides for each destination pixel whether it may be touched. Direct access
// needs cairo_surface_flush before it and cairo_surface_mark_dirty after it, or cairo may work
// with stale pixels. The surface belongs to its SurfaceBitmap; DCs only borrow the pointer while
// they hold the bitmap selected.
SurfaceBitmap::~SurfaceBitmap() {
    if (surface) cairo_surface_destroy(surface);
}

namespace {

// Limits both sides of a bitmap, so the largest one takes 16384 x 16384 x 4 bytes, 1 GiB, and byte
// counts still fit an int.
constexpr int kMaxSide = 16384;

// Returns null for a side that is zero, negative or too long, and when cairo cannot make the
// surface. The object is not in the handle table yet; callers that hand out a handle pass it to
// add_object. bpp is only recorded: a monochrome bitmap also has 32-bit pixels, black or white.
std::shared_ptr<GdiObject> make_bitmap(int w, int h, int bpp) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return nullptr;
    auto b = std::make_shared<SurfaceBitmap>();
    b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    // cairo returns an error surface rather than null. The SurfaceBitmap already holds it and
    // releases it on this return.
    if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    b->width = w;
    b->height = h;
    b->bpp = bpp;
    // New bitmaps start black, as on Windows.
    std::memset(cairo_image_surface_get_data(b->surface), 0,
                size_t(cairo_image_surface_get_stride(b->surface)) * size_t(h));
    cairo_surface_mark_dirty(b->surface);
    auto obj = std::make_shared<GdiObject>();
    obj->kind = Kind::Bitmap;
    obj->bitmap = b;
    return obj;
}

// Steps by cairo's stride in bytes. y must lie on the surface, as nothing is checked here.
uint32_t* row(cairo_surface_t* s, int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + size_t(cairo_image_surface_get_stride(s)) * size_t(y));
}

// A COLORREF has red in its low byte, a surface pixel has blue there: RGB(255, 0, 0) is 0x0000FF
// as a COLORREF and 0xFF0000 as a pixel. ref goes the other way and drops the unused top byte.
uint32_t pix(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }
COLORREF ref(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// The surface a DC draws on and the rectangle it may touch, in surface pixels.
struct View {
    cairo_surface_t* surface = nullptr;
    POINT origin{0, 0};
    RECT bounds{0, 0, 0, 0};
    // Points into the DC, as surface and st do too: a View owns nothing and is meant for the
    // length of one call.
    const std::vector<RECT>* excluded = nullptr;
    DrawState* st = nullptr;
    int bpp = 32;
};

// Fails with ERROR_INVALID_HANDLE when the handle is no display DC. It also fails, with no error
// set here, when the DC has no surface or no drawing state.
bool view_of(HDC hdc, View& v) {
    auto d = find_display_dc(hdc);
    if (!d) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return false;
    }
    v.surface = d->surface;
    v.origin = d->origin;
    v.bounds = d->bounds;
    v.excluded = &d->excluded;
    v.st = state_of(hdc);
    // Only a memory DC with a bitmap can be monochrome; otherwise the View keeps its 32.
    if (d->memory && d->selected && d->selected->bitmap) v.bpp = d->selected->bitmap->bpp;
    return v.surface && v.st;
}

// Takes surface pixels. Right and bottom edges are outside, so a rectangle from 0 to 10 holds the
// pixels 0 to 9.
bool inside(const View& v, int sx, int sy) {
    if (sx < v.bounds.left || sy < v.bounds.top || sx >= v.bounds.right || sy >= v.bounds.bottom) return false;
    if (v.excluded)
        for (const RECT& r : *v.excluded)
            if (sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom) return false;
    // Clip rectangles are relative to the DC's origin, unlike bounds and excluded. With the origin
    // at 100, surface pixel 105 is tested as 5. A clip that is set but has no rectangles blocks
    // everything.
    if (v.st && v.st->hasClip) {
        int lx = sx - v.origin.x, ly = sy - v.origin.y;
        for (const RECTL& r : v.st->clip)
            if (lx >= r.left && lx < r.right && ly >= r.top && ly < r.bottom) return true;
        return false;
    }
    return true;
}

// Only the colour bk becomes white; all others become black.
uint32_t to_mono(uint32_t p, uint32_t bk) { return p == bk ? 0xFFFFFF : 0; }

}  // namespace

// obj must be a bitmap object, since its bitmap is used without a test. Surface, origin and bounds
// have to change together with selected: the surface pointer is borrowed from the selected bitmap,
// and bounds keep drawing within its size.
HGDIOBJ select_bitmap(HDC hdc, const std::shared_ptr<GdiObject>& obj) {
    auto d = find_display_dc(hdc);
    if (!d || !d->memory) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HGDIOBJ old = d->selected.get();
    d->selected = obj;
    d->surface = obj->bitmap->surface;
    d->origin = POINT{0, 0};
    d->bounds = RECT{0, 0, obj->bitmap->width, obj->bitmap->height};
    return old;
}

// A null buffer asks for the size needed; a short one fails and nothing is written.
int bitmap_object(const GdiObject& obj, int c, LPVOID pv) {
    if (!pv) return int(sizeof(BITMAP));
    if (c < int(sizeof(BITMAP))) {
        layer::set_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const SurfaceBitmap& b = *obj.bitmap;
    BITMAP bm{};
    bm.bmWidth = b.width;
    bm.bmHeight = b.height;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = WORD(b.bpp);
    // The reported row length follows the bitmap format, not the surface: monochrome rows are
    // padded to 16 bits, so a width of 17 gives 4 bytes.
    bm.bmWidthBytes = b.bpp == 1 ? ((b.width + 15) / 16) * 2 : b.width * 4;
    bm.bmBits = b.bits;
    std::memcpy(pv, &bm, sizeof bm);
    return int(sizeof bm);
}

// A DIB of 1, 4, 8, 24 or 32 bits per pixel (BI_RGB) as a top-down RGB24 surface.
static cairo_surface_t* surface_of_dib(const BITMAPINFO* bmi, const void* bits, size_t bits_size, int& w, int& h,
                                       bool& bottom_up) {
    const BITMAPINFOHEADER& hd = bmi->bmiHeader;
    // The size limits come before any arithmetic with the sides, so negating the height below
    // cannot overflow.
    if (hd.biSize < 40 || hd.biCompression != BI_RGB || hd.biWidth <= 0 || hd.biWidth > kMaxSide ||
        hd.biHeight == 0 || hd.biHeight < -kMaxSide || hd.biHeight > kMaxSide)
        return nullptr;
    int bpp = hd.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
    w = hd.biWidth;
    h = hd.biHeight < 0 ? -hd.biHeight : hd.biHeight;
    bottom_up = hd.biHeight > 0;
    // DIB rows are padded to 4 bytes: 5 pixels of 24 bits are 15 bytes and take 16.
    size_t stride = ((size_t(w) * bpp + 31) / 32) * 4;
    if (bits_size < stride * size_t(h)) return nullptr;
    // The colour table starts after biSize bytes, so longer headers than the basic one work as
    // well.
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(bmi) + hd.biSize);
    // A count of 0 means a full table, 16 colours at 4 bits. Larger counts than the depth can
    // address are refused.
    ULONG colours = bpp <= 8 ? (hd.biClrUsed ? hd.biClrUsed : 1u << bpp) : 0;
    if (colours > (bpp <= 8 ? (1u << bpp) : 0u)) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    const BYTE* src = static_cast<const BYTE*>(bits);
    for (int y = 0; y < h; ++y) {
        // A positive height stores the bottom row first, so the rows are read backwards to fill
        // the surface from the top.
        const BYTE* r = src + stride * size_t(bottom_up ? h - 1 - y : y);
        uint32_t* out = row(s, y);
        for (int x = 0; x < w; ++x) {
            uint32_t v;
            if (bpp <= 8) {
                // Within a byte the leftmost pixel is in the high bits: at 4 bits, pixel 0 is the
                // upper half and pixel 1 the lower.
                unsigned idx = bpp == 8 ? r[x] : bpp == 4 ? ((r[x / 2] >> ((1 - x % 2) * 4)) & 0xF)
                                                           : ((r[x / 8] >> (7 - x % 8)) & 1);
                // An index beyond the table gives black.
                RGBQUAD q = idx < colours ? table[idx] : RGBQUAD{};
                v = (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
            } else if (bpp == 24) {
                v = (uint32_t(r[3 * x + 2]) << 16) | (uint32_t(r[3 * x + 1]) << 8) | r[3 * x];
            } else {
                v = (uint32_t(r[4 * x + 2]) << 16) | (uint32_t(r[4 * x + 1]) << 8) | r[4 * x];
            }
            out[x] = v;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

namespace {

// Combines source, pattern and destination pixels for the raster operations of the blits.
bool combine(DWORD rop, uint32_t s, uint32_t p, uint32_t d, uint32_t& out) {
    switch (rop) {
        case SRCCOPY: out = s; return true;
        case SRCAND: out = s & d; return true;
        case SRCPAINT: out = s | d; return true;
        case SRCINVERT: out = s ^ d; return true;
        case NOTSRCCOPY: out = ~s & 0xFFFFFF; return true;
        case PATCOPY: out = p; return true;
        case PATINVERT: out = p ^ d; return true;
        case DSTINVERT: out = ~d & 0xFFFFFF; return true;
        case BLACKNESS: out = 0; return true;
        case WHITENESS: out = 0xFFFFFF; return true;
        default: return false;
    }
}

// Unsupported operations count as using a source; combine refuses them later in blit.
bool uses_source(DWORD rop) { return rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS; }

// The blit itself: nearest-neighbour stretching from a source surface (null for none).
BOOL blit(HDC hdc, int x, int y, int w, int h, cairo_surface_t* src, int src_bpp, int sx, int sy, int sw, int sh,
          DWORD rop, const UINT* transparent, const View* src_view) {
    View dv;
    // The handle is checked before the size, so an empty blit on a bad DC still fails.
    if (!view_of(hdc, dv)) return FALSE;
    if (w == 0 || h == 0) return TRUE;
    uint32_t dummy;
    // Tries the operation once before any pixel is touched. That is why the result of combine can
    // be ignored in the loop. A transparent blit never calls combine.
    if (!transparent && !combine(rop, 0, 0, 0, dummy)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint32_t pattern = 0;
    if (dv.st->brush && dv.st->brush->brushStyle != BS_NULL) pattern = pix(dv.st->brush->color);
    uint32_t text = pix(dv.st->textColor), bk = pix(dv.st->bkColor);
    int sw_ = src ? cairo_image_surface_get_width(src) : 0, sh_ = src ? cairo_image_surface_get_height(src) : 0;
    cairo_surface_flush(dv.surface);
    if (src) cairo_surface_flush(src);
    int dir_x = w < 0 ? -1 : 1, dir_y = h < 0 ? -1 : 1;
    int aw = std::abs(w), ah = std::abs(h);
    for (int j = 0; j < ah; ++j) {
        // A negative height runs upwards from the row above y. The columns do the same: x = 10
        // with w = -3 writes 9, 8, 7 while the source is read forwards, which mirrors the picture.
        int dy = dv.origin.y + y + (dir_y > 0 ? j : -j - 1);
        for (int i = 0; i < aw; ++i) {
            int dx = dv.origin.x + x + (dir_x > 0 ? i : -i - 1);
            if (!inside(dv, dx, dy)) continue;
            uint32_t s = 0;
            if (src) {
                // Scales by whole-number division, in 64 bits so that the product cannot overflow:
                // 2 source pixels stretched to 4 are read as 0, 0, 1, 1.
                int px = sx + int(int64_t(i) * sw / aw), py = sy + int(int64_t(j) * sh / ah);
                // DC coordinates need the source DC's origin; a DIB surface has no View and is
                // addressed directly.
                if (src_view) {
                    px += src_view->origin.x;
                    py += src_view->origin.y;
                }
                // Where the source rectangle leaves its surface, the destination keeps its pixels.
                if (px < 0 || py < 0 || px >= sw_ || py >= sh_) continue;
                s = row(src, py)[px] & 0xFFFFFF;
                // A monochrome source: 0 bits take the text colour, 1 bits the background colour.
                if (src_bpp == 1 && dv.bpp != 1) s = s ? bk : text;
            }
            uint32_t* d = &row(dv.surface, dy)[dx];
            if (transparent) {
                // Pixels of the transparent colour are left out; the others are copied, without
                // the raster operation.
                if (s != pix(*transparent)) *d = s;
                continue;
            }
            uint32_t out;
            combine(rop, s, pattern, *d & 0xFFFFFF, out);
            // A monochrome destination keeps white only where the result is exactly white.
            if (dv.bpp == 1) out = to_mono(out, 0xFFFFFF);
            *d = out;
        }
    }
    cairo_surface_mark_dirty(dv.surface);
    return TRUE;
}

// Resolves the source DC for blit. ws and hs may differ from w and h, which stretches.
BOOL blit_dc(HDC hdc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop,
             const UINT* transparent) {
    // Operations such as PATCOPY do not look at the source, so its handle is not even checked for
    // them. A transparent blit needs a source and goes on to the lookup below.
    if (!src || !uses_source(rop)) {
        if (!transparent) return blit(hdc, x, y, w, h, nullptr, 32, 0, 0, 0, 0, rop, nullptr, nullptr);
    }
    View sv;
    if (!view_of(src, sv)) return FALSE;
    if (ws == 0 || hs == 0) return TRUE;
    return blit(hdc, x, y, w, h, sv.surface, sv.bpp, xs, ys, ws, hs, rop, transparent, &sv);
}

// Null for an unknown handle and for an object of another kind, such as a palette.
std::shared_ptr<GdiObject> bitmap_of(HBITMAP h) {
    auto o = find_object(h);
    return o && o->kind == Kind::Bitmap ? o : nullptr;
}

}  // namespace

int display_stretch_dib(DisplayDC& dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                        const BITMAPINFO* bmi, DWORD rop) {
    if (!bits || !bmi) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int dw, dh;
    bool bottom_up;
    const BITMAPINFOHEADER& hd = bmi->bmiHeader;
    // No buffer length is passed in, so the size is worked out from the header; bits must hold
    // that many bytes. Negative widths count as 0 here and are refused by surface_of_dib, and the
    // height is widened before its sign changes.
    size_t stride = ((size_t(std::max<LONG>(hd.biWidth, 0)) * hd.biBitCount + 31) / 32) * 4;
    size_t size = stride * size_t(hd.biHeight < 0 ? -int64_t(hd.biHeight) : int64_t(hd.biHeight));
    cairo_surface_t* s = surface_of_dib(bmi, bits, size, dw, dh, bottom_up);
    if (!s) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // For a bottom-up DIB the source rectangle is measured from its bottom row.
    if (bottom_up) sy = dh - sy - sh;
    BOOL ok = blit(dc.handle, x, y, w, h, s, 32, sx, sy, sw, sh, rop, nullptr, nullptr);
    cairo_surface_destroy(s);
    // Success is reported as the number of source rows, not of the rows drawn.
    return ok ? sh : 0;
}

// Header, colour table and bits lie in one block of size bytes, and each part is checked against
// what is left of it.
HBITMAP bitmap_from_packed_dib(const void* dib, size_t size) {
    if (!dib || size < 40) return nullptr;
    const auto* bmi = static_cast<const BITMAPINFO*>(dib);
    const BITMAPINFOHEADER& hd = bmi->bmiHeader;
    if (hd.biSize < 40 || hd.biSize > size) return nullptr;
    ULONG colours = hd.biBitCount <= 8 ? (hd.biClrUsed ? hd.biClrUsed : 1u << hd.biBitCount) : 0;
    // The bits follow the table: a 40-byte header at 8 bits with biClrUsed 0 has 256 entries of 4
    // bytes, so they start at 1064.
    size_t offset = hd.biSize + size_t(colours) * 4;
    if (offset > size) return nullptr;
    int w, h;
    bool bottom_up;
    cairo_surface_t* s =
        surface_of_dib(bmi, static_cast<const BYTE*>(dib) + offset, size - offset, w, h, bottom_up);
    if (!s) return nullptr;
    auto obj = std::make_shared<GdiObject>();
    obj->kind = Kind::Bitmap;
    obj->bitmap = std::make_shared<SurfaceBitmap>();
    obj->bitmap->surface = s;
    obj->bitmap->width = w;
    obj->bitmap->height = h;
    // Deeper DIBs are already unpacked to 32-bit pixels, so the bitmap is reported as 32.
    obj->bitmap->bpp = hd.biBitCount == 1 ? 1 : 32;
    return static_cast<HBITMAP>(add_object(obj));
}

}  // namespace gdi

using namespace gdi;

// A null hdc is accepted; any other must name a known DC, which is not otherwise used.
WINBASEAPI HDC WINAPI CreateCompatibleDC(HDC hdc) {
    if (hdc && !find_dc(hdc)) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto dc = std::make_shared<DisplayDC>();
    dc->memory = true;
    // A memory DC starts with a 1 x 1 monochrome bitmap.
    auto mono = make_bitmap(1, 1, 1);
    dc->selected = mono;
    dc->surface = mono->bitmap->surface;
    dc->bounds = RECT{0, 0, 1, 1};
    return register_dc(dc);
}

WINBASEAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    auto d = find_dc(hdc);
    if (!d) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The depth follows the bitmap selected in a memory DC. A fresh memory DC holds its 1 x 1
    // monochrome bitmap, so a bitmap made from it is monochrome; screen and printer DCs give 32.
    int bpp = 32;
    if (auto dd = std::dynamic_pointer_cast<DisplayDC>(d); dd && dd->memory && dd->selected && dd->selected->bitmap)
        bpp = dd->selected->bitmap->bpp;
    auto obj = make_bitmap(cx, cy, bpp);
    if (!obj) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HBITMAP>(add_object(obj));
}

WINBASEAPI HBITMAP WINAPI CreateBitmap(int cx, int cy, UINT planes, UINT bpp, const VOID* bits) {
    if (planes != 1 || (bpp != 1 && bpp != 32)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto obj = make_bitmap(cx, cy, int(bpp));
    if (!obj) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (bits) {
        const BYTE* p = static_cast<const BYTE*>(bits);
        cairo_surface_t* s = obj->bitmap->surface;
        // Rows of this call are padded to 16 bits, not to 32 as in a DIB: 17 monochrome pixels
        // take 4 bytes, 16 take 2.
        size_t stride = bpp == 1 ? ((size_t(cx) + 15) / 16) * 2 : size_t(cx) * 4;
        for (int y = 0; y < cy; ++y) {
            uint32_t* out = row(s, y);
            const BYTE* r = p + stride * size_t(y);
            for (int x = 0; x < cx; ++x) {
                // Bits become full black or white pixels, the form in which blit expects a
                // monochrome source.
                if (bpp == 1) out[x] = ((r[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFF : 0;
                else out[x] = (uint32_t(r[4 * x + 2]) << 16) | (uint32_t(r[4 * x + 1]) << 8) | r[4 * x];
            }
        }
        cairo_surface_mark_dirty(s);
    }
    return static_cast<HBITMAP>(add_object(obj));
}

WINBASEAPI HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, VOID** bits, HANDLE section,
                                           DWORD offset) {
    // Only uncompressed 32-bit sections in the bitmap's own memory are made; a file mapping is
    // refused.
    if (!bmi || bmi->bmiHeader.biSize < 40 || bmi->bmiHeader.biBitCount != 32 ||
        bmi->bmiHeader.biCompression != BI_RGB || section) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LONG w = bmi->bmiHeader.biWidth, hh = bmi->bmiHeader.biHeight;
    int h = hh < 0 ? -int(hh) : int(hh);
    auto obj = make_bitmap(int(w), h, 32);
    if (!obj) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Top-down 32-bit DIB rows are the surface's rows; the program writes them directly.
    obj->bitmap->bottom_up = hh > 0;
    // The program gets the surface's own memory, so the pointer is good only as long as the bitmap
    // lives.
    obj->bitmap->bits = cairo_image_surface_get_data(obj->bitmap->surface);
    if (bits) *bits = obj->bitmap->bits;
    return static_cast<HBITMAP>(add_object(obj));
}

WINBASEAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
    return blit_dc(hdc, x, y, cx, cy, src, x1, y1, cx, cy, rop, nullptr);
}

WINBASEAPI BOOL WINAPI StretchBlt(HDC hdc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                                  DWORD rop) {
    return blit_dc(hdc, x, y, w, h, src, xs, ys, ws, hs, rop, nullptr);
}

WINBASEAPI BOOL WINAPI TransparentBlt(HDC hdc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                                      UINT transparent) {
    // Mirroring is refused here, although blit could do it.
    if (w < 0 || h < 0 || ws < 0 || hs < 0) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // SRCCOPY makes blit_dc look up the source; the colour test replaces the operation itself.
    return blit_dc(hdc, x, y, w, h, src, xs, ys, ws, hs, SRCCOPY, &transparent);
}

// Pixels outside the drawable area or the clip give CLR_INVALID, just as a bad DC does.
WINBASEAPI COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    View v;
    if (!view_of(hdc, v)) return CLR_INVALID;
    int sx = v.origin.x + x, sy = v.origin.y + y;
    if (!inside(v, sx, sy)) return CLR_INVALID;
    cairo_surface_flush(v.surface);
    return ref(row(v.surface, sy)[sx]);
}

WINBASEAPI COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    View v;
    if (!view_of(hdc, v)) return CLR_INVALID;
    int sx = v.origin.x + x, sy = v.origin.y + y;
    if (!inside(v, sx, sy)) return CLR_INVALID;
    cairo_surface_flush(v.surface);
    uint32_t p = pix(color);
    // On a monochrome bitmap every colour but black is set as white.
    if (v.bpp == 1) p = p == 0xFFFFFF ? 0xFFFFFF : (p ? 0xFFFFFF : 0);
    row(v.surface, sy)[sx] = p;
    cairo_surface_mark_dirty(v.surface);
    // Returns the colour really stored, which can differ from the one asked for on a monochrome
    // bitmap.
    return ref(p);
}

WINBASEAPI int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi,
                                UINT usage) {
    auto obj = bitmap_of(hbm);
    if (!obj || !bmi || !find_dc(hdc)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const SurfaceBitmap& b = *obj->bitmap;
    BITMAPINFOHEADER& hd = bmi->bmiHeader;
    // Without a buffer the call only describes the bitmap, as a bottom-up 32-bit DIB, and returns
    // its height.
    if (!bits) {
        hd.biWidth = b.width;
        hd.biHeight = b.height;
        hd.biPlanes = 1;
        hd.biBitCount = 32;
        hd.biCompression = BI_RGB;
        hd.biSizeImage = DWORD(b.width * 4 * b.height);
        return b.height;
    }
    // Rows are copied without conversion, so depth and width must match the bitmap.
    if (hd.biBitCount != 32 || hd.biWidth != b.width || hd.biCompression != BI_RGB) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool top_down = hd.biHeight < 0;
    cairo_surface_flush(b.surface);
    UINT done = 0;
    // Stops at the last row of the bitmap: from start 90 of 100 rows, a request for 20 copies 10
    // and returns 10.
    for (UINT i = 0; i < lines && start + i < UINT(b.height); ++i, ++done) {
        UINT scan = start + i;  // counted from the DIB's first row in memory
        // In a bottom-up DIB, scan 0 is the bottom row: row 99 of 100.
        int y = top_down ? int(scan) : b.height - 1 - int(scan);
        std::memcpy(static_cast<BYTE*>(bits) + size_t(i) * size_t(b.width) * 4, row(b.surface, y), size_t(b.width) * 4);
    }
    return int(done);
}

// No entries are kept; the object exists so that the handle can be selected.
WINBASEAPI HPALETTE WINAPI CreatePalette(const struct tagLOGPALETTE* plpal) {
    if (!plpal) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto obj = std::make_shared<GdiObject>();
    obj->kind = Kind::Palette;
    return static_cast<HPALETTE>(add_object(obj));
}

WINBASEAPI HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hpal, BOOL force_background) {
    auto obj = find_object(hpal);
    if (!find_dc(hdc) || !obj || obj->kind != Kind::Palette) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Made once, at the first successful call. It is returned as the previous palette every time,
    // whatever was selected before, and is a real palette handle, so programs can select it back.
    static HPALETTE stock = CreatePalette(reinterpret_cast<const struct tagLOGPALETTE*>(""));
    return stock;
}

// 0 says that no palette entries were changed, GDI_ERROR that the DC is unknown.
WINBASEAPI UINT WINAPI RealizePalette(HDC hdc) { return find_dc(hdc) ? 0 : GDI_ERROR; }
