// Display DCs drawn with cairo: lines, shapes, pattern fills and text from the font layer's
// glyph bitmaps (one bit per pixel, so the same fonts give the same pixels).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "display.h"
#include "draw_state.h"
#include "fonts.h"
#include "layer.h"

namespace gdi {

// Draws lines, shapes, fills and text for display DCs into cairo image surfaces, with one 1024x768
// surface serving as the screen. The drawing functions take the shared lock, then open a Paint,
// which sets up clip and origin and reads pen and brush from the DC's DrawState. When the Paint
// closes on the screen surface it raises a serial number, so a poller can tell that the picture
// may have changed. The PNG functions copy a part of the screen out under the same lock.
DisplayDC::~DisplayDC() = default;

// The result shares ownership with the pointer from find_dc but points at the DisplayDC part, so
// holding it keeps the whole DC alive. An unknown handle and a DC of another kind both give null.
std::shared_ptr<DisplayDC> find_display_dc(HDC hdc) {
    auto dc = find_dc(hdc);
    DisplayDC* display = dc ? dc->as_display() : nullptr;
    return display ? std::shared_ptr<DisplayDC>(std::move(dc), display) : nullptr;
}

cairo_surface_t* screen_surface() {
    // Built and painted with the desktop colour on the first call; later calls return the same
    // surface. Its address is also how Paint recognises drawing that goes to the screen.
    static cairo_surface_t* s = [] {
        cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 768);
        cairo_t* cr = cairo_create(surf);
        COLORREF c = RGB(58, 110, 165);
        cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        return surf;
    }();
    return s;
}

HDC create_display_dc(POINT origin, RECT bounds, std::vector<RECT> excluded) {
    auto dc = std::make_shared<DisplayDC>();
    dc->surface = screen_surface();
    dc->origin = origin;
    RECT screen{0, 0, 1024, 768};
    // Bounds and excluded rectangles are in screen pixels, while origin is where the DC's logical
    // (0,0) lands. Bounds wholly off the screen become an empty rectangle: the DC is still
    // registered, but what it draws is clipped away.
    IntersectRect(&dc->bounds, &bounds, &screen);
    dc->excluded = std::move(excluded);
    return register_dc(dc);
}

// Subtracts the excluded rectangles one after another from the bounds, leaving pieces that don't
// overlap. Cutting {20,30,60,50} out of {0,0,100,100} gives {0,0,100,30} above, {0,50,100,100}
// below, {0,30,20,50} left and {60,30,100,50} right.
std::vector<RECT> DisplayDC::drawable() const {
    std::vector<RECT> parts;
    if (!IsRectEmpty(&bounds)) parts.push_back(bounds);
    for (const RECT& cut : excluded) {
        std::vector<RECT> next;
        for (const RECT& r : parts) {
            RECT x;
            if (!IntersectRect(&x, &r, &cut)) {
                next.push_back(r);
                continue;
            }
            // What is left of r around x: the bands above and below, then the sides.
            if (r.top < x.top) next.push_back(RECT{r.left, r.top, r.right, x.top});
            if (x.bottom < r.bottom) next.push_back(RECT{r.left, x.bottom, r.right, r.bottom});
            // The side pieces span just the height of the cut, since the bands above and below
            // already take the full width.
            if (r.left < x.left) next.push_back(RECT{r.left, x.top, x.left, x.bottom});
            if (x.right < r.right) next.push_back(RECT{x.right, x.top, r.right, x.bottom});
        }
        // The next cut works on what this one left, so excluded rectangles may overlap each other.
        parts.swap(next);
    }
    return parts;
}

namespace {

// Serialises drawing and PNG export, which share the screen surface. Being recursive, it lets a
// thread that already holds it enter again.
std::recursive_mutex& draw_lock() {
    static std::recursive_mutex m;
    return m;
}

// Atomic because screen_serial reads it without taking draw_lock.
std::atomic<unsigned> g_screen_serial{0};

void set_colour(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// A cairo context on the DC: its origin, its bounds and the DC's clip.
struct Paint {
    DisplayDC& dc;
    // Null when the handle has no DC any more; callers must test it before using the state.
    DrawState* st;
    cairo_t* cr;
    explicit Paint(DisplayDC& d) : dc(d), st(state_of(d.handle)) {
        cr = cairo_create(d.surface);
        // Without antialiasing a pixel is either fully painted or left alone, so edges get no
        // blended colours.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        if (d.excluded.empty()) {
            cairo_rectangle(cr, d.bounds.left, d.bounds.top, d.bounds.right - d.bounds.left,
                            d.bounds.bottom - d.bounds.top);
        } else {
            std::vector<RECT> parts = d.drawable();
            // If the excluded rectangles cover all of the bounds, an empty rectangle makes the
            // clip empty and nothing is drawn.
            if (parts.empty()) cairo_rectangle(cr, 0, 0, 0, 0);
            for (const RECT& r : parts) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        cairo_clip(cr);
        // The order matters: bounds and excluded parts are clipped in surface pixels before this
        // shift, the DC's own clip in logical coordinates after it. With origin (100,50), a clip
        // starting at (0,0) begins at pixel (100,50).
        cairo_translate(cr, d.origin.x, d.origin.y);
        if (st && st->hasClip) {
            // cairo_clip intersects with the clip already set. A clip without rectangles leaves an
            // empty path here, which hides all output, as an empty region should.
            for (const RECTL& r : st->clip) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_clip(cr);
        }
    }
    // Callers declare the lock guard before the Paint, so this runs while the lock is still held.
    ~Paint() {
        cairo_surface_flush(dc.surface);
        cairo_destroy(cr);
        // Counts finished Paints on the screen, even those that drew nothing, such as a line with
        // a null pen. Drawing to other surfaces doesn't count.
        if (dc.surface == screen_surface()) ++g_screen_serial;
    }
    // Returns false, with the outputs untouched, when there is nothing to stroke with. Width 0 is
    // raised to 1, the thinnest line.
    bool pen(COLORREF& c, DWORD& style, int& width) const {
        if (!st || !st->pen || (st->pen->penStyle & PS_STYLE_MASK) == PS_NULL) return false;
        c = st->pen->color;
        style = st->pen->penStyle & PS_STYLE_MASK;
        width = std::max<int>(1, int(st->pen->width));
        return true;
    }
    // Leaves c untouched when it returns false; the PATINVERT case in display_patblt relies on
    // that for its default colour.
    bool brush(COLORREF& c) const {
        if (!st || !st->brush || st->brush->brushStyle == BS_NULL) return false;
        c = st->brush->color;
        return true;
    }
    void stroke_style(DWORD style, int width) {
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        // Dashes need butt caps: a square cap adds half the line width at both ends, so at width 1
        // the one-pixel gaps of a dotted line would close. Styles other than dot and dash are
        // stroked without gaps.
        if (style == PS_DOT) {
            double d[] = {1, 1};
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            cairo_set_dash(cr, d, 2, 0);
        } else if (style == PS_DASH) {
            double d[] = {6, 2};
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            cairo_set_dash(cr, d, 2, 0);
        }
    }
};

}  // namespace

BOOL display_line_to(DisplayDC& dc, int x, int y) {
    std::lock_guard<std::recursive_mutex> g(draw_lock());
    Paint p(dc);
    if (!p.st) return FALSE;
    POINT from = p.st->cur;
    // The position moves before the pen is tested, so a null pen still advances it and the call
    // succeeds.
    p.st->cur = POINT{x, y};
    COLORREF c;
    DWORD style;
    int width;
    if (!p.pen(c, style, width)) return TRUE;
    set_colour(p.cr, c);
    if (style == PS_SOLID && width == 1 && (from.x == x || from.y == y)) {
        // Axis-aligned lines leave out their last pixel, as GDI draws them.
        int l = std::min<int>(from.x, x), r = std::max<int>(from.x, x), t = std::min<int>(from.y, y),
            b = std::max<int>(from.y, y);
        // From (5,4) down to (5,10) fills rows 4 to 9; from (5,10) up to (5,4) gives t=5, b=11 and
        // fills rows 5 to 10. The end point is left out both ways, so joined segments don't paint
        // it twice, and a line of no length draws nothing.
        if (from.x == x) {
            if (from.y < y) b = y;
            else t = y + 1, b = from.y + 1;
            cairo_rectangle(p.cr, x, t, 1, b - t);
        } else {
            if (from.x < x) r = x;
            else l = x + 1, r = from.x + 1;
            cairo_rectangle(p.cr, l, y, r - l, 1);
        }
        cairo_fill(p.cr);
        return TRUE;
    }
    p.stroke_style(style, width);
    // The half pixel puts the line on pixel centres; on whole coordinates a one-pixel stroke would
    // straddle two rows or columns.
    cairo_move_to(p.cr, from.x + 0.5, from.y + 0.5);
    cairo_line_to(p.cr, x + 0.5, y + 0.5);
    cairo_stroke(p.cr);
    return TRUE;
}

BOOL display_polyline(DisplayDC& dc, const POINT* pts, int n, bool closed_fill) {
    if (!pts || n < 2) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::recursive_mutex> g(draw_lock());
    Paint p(dc);
    if (!p.st) return FALSE;
    cairo_move_to(p.cr, pts[0].x + 0.5, pts[0].y + 0.5);
    for (int i = 1; i < n; ++i) cairo_line_to(p.cr, pts[i].x + 0.5, pts[i].y + 0.5);
    COLORREF c;
    if (closed_fill) {
        // Closing comes before both fill and stroke, so the pen also draws the edge from the last
        // point back to the first.
        cairo_close_path(p.cr);
        if (p.brush(c)) {
            set_colour(p.cr, c);
            cairo_set_fill_rule(p.cr, p.st->fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            // Keeps the path, which the stroke below uses again. Filling first leaves the outline
            // on top.
            cairo_fill_preserve(p.cr);
        }
    }
    DWORD style;
    int width;
    if (p.pen(c, style, width)) {
        set_colour(p.cr, c);
        p.stroke_style(style, width);
        cairo_stroke(p.cr);
    }
    cairo_new_path(p.cr);
    return TRUE;
}

BOOL display_rectangle(DisplayDC& dc, int l, int t, int r, int b) {
    std::lock_guard<std::recursive_mutex> g(draw_lock());
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    Paint p(dc);
    if (!p.st) return FALSE;
    COLORREF c;
    DWORD style;
    int width;
    bool has_pen = p.pen(c, style, width);
    COLORREF fill;
    if (p.brush(fill)) {
        set_colour(p.cr, fill);
        // With a pen the fill shrinks by one pixel on each side to stay inside the frame: for
        // l=10, r=20 it covers columns 11 to 18, and the frame takes 10 and 19.
        int in = has_pen ? 1 : 0;
        cairo_rectangle(p.cr, l + in, t + in, r - l - 2 * in, b - t - 2 * in);
        cairo_fill(p.cr);
    }
    if (has_pen) {
        set_colour(p.cr, c);
        if (style == PS_SOLID) {
            cairo_rectangle(p.cr, l, t, r - l, 1);
            cairo_rectangle(p.cr, l, b - 1, r - l, 1);
            cairo_rectangle(p.cr, l, t, 1, b - t);
            cairo_rectangle(p.cr, r - 1, t, 1, b - t);
            cairo_fill(p.cr);
        } else {
            p.stroke_style(style, width);
            // The right and bottom edges are exclusive, so the stroked outline runs through the
            // centres of pixels l and r-1.
            cairo_rectangle(p.cr, l + 0.5, t + 0.5, r - l - 1, b - t - 1);
            cairo_stroke(p.cr);
        }
    }
    return TRUE;
}

BOOL display_ellipse(DisplayDC& dc, int l, int t, int r, int b) {
    std::lock_guard<std::recursive_mutex> g(draw_lock());
    Paint p(dc);
    if (!p.st) return FALSE;
    // The box excludes r and b: l=0, r=11 gives centre 5.5 and radius 5, so the curve passes
    // through the centres of pixels 0 and 10. A box one pixel wide or high has radius 0 and draws
    // nothing.
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l - 1) / 2.0, ry = (b - t - 1) / 2.0;
    if (rx <= 0 || ry <= 0) return TRUE;
    cairo_save(p.cr);
    cairo_translate(p.cr, cx, cy);
    cairo_scale(p.cr, rx, ry);
    cairo_arc(p.cr, 0, 0, 1, 0, 2 * M_PI);
    // The path survives the restore but the scale doesn't; otherwise the pen width would be
    // multiplied by the radii.
    cairo_restore(p.cr);
    COLORREF c;
    if (p.brush(c)) {
        set_colour(p.cr, c);
        cairo_fill_preserve(p.cr);
    }
    DWORD style;
    int width;
    if (p.pen(c, style, width)) {
        set_colour(p.cr, c);
        cairo_set_line_width(p.cr, width);
        cairo_stroke(p.cr);
    }
    cairo_new_path(p.cr);
    return TRUE;
}

BOOL display_patblt(DisplayDC& dc, int x, int y, int w, int h, DWORD rop) {
    std::lock_guard<std::recursive_mutex> g(draw_lock());
    // A negative extent grows the other way: x=10, w=-4 becomes x=6, w=4.
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    Paint p(dc);
    if (!p.st) return FALSE;
    cairo_rectangle(p.cr, x, y, w, h);
    switch (rop) {
        case PATCOPY: {
            COLORREF c;
            if (!p.brush(c)) {
                cairo_new_path(p.cr);
                return TRUE;
            }
            set_colour(p.cr, c);
            cairo_fill(p.cr);
            return TRUE;
        }
        case BLACKNESS: cairo_set_source_rgb(p.cr, 0, 0, 0); cairo_fill(p.cr); return TRUE;
        case WHITENESS: cairo_set_source_rgb(p.cr, 1, 1, 1); cairo_fill(p.cr); return TRUE;
        case DSTINVERT:
        case PATINVERT: {
            COLORREF c = RGB(255, 255, 255);
            if (rop == PATINVERT) p.brush(c);
            set_colour(p.cr, c);
            // Against white, the difference is 255 minus the old value per channel, so 58 becomes
            // 197 and a second call brings it back. PATINVERT takes the brush colour instead, or
            // white when there is no brush.
            cairo_set_operator(p.cr, CAIRO_OPERATOR_DIFFERENCE);
            cairo_fill(p.cr);
            return TRUE;
        }
        default:
            cairo_new_path(p.cr);
            layer::set_error(ERROR_NOT_SUPPORTED);
            return FALSE;
    }
}

BOOL display_text_out(DisplayDC& dc, int x, int y, UINT options, const RECT* rect, LPCWSTR s, UINT n,
                      const INT* dx) {
    // A null string is accepted with a length of zero, which is how a caller fills the opaque
    // rectangle without text.
    if (n && !s) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::recursive_mutex> g(draw_lock());
    Paint p(dc);
    if (!p.st) return FALSE;
    LOGFONTW lf = p.st->font ? p.st->font->font : stock_logfont(SYSTEM_FONT);
    auto font = fonts::realize(lf, 96, 96);
    if (!font) return FALSE;
    TEXTMETRICW tm = font->text_metrics();
    if ((options & ETO_OPAQUE) && rect) {
        set_colour(p.cr, p.st->bkColor);
        cairo_rectangle(p.cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        cairo_fill(p.cr);
    }
    if ((options & ETO_CLIPPED) && rect) {
        cairo_rectangle(p.cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        cairo_clip(p.cr);
    }
    if (!n) return TRUE;
    // Advances along the line (horizontal text; escapement 2700 runs downward).
    std::vector<int> adv(n);
    int total = 0;
    for (UINT i = 0; i < n; ++i) {
        // Caller-supplied advances replace both the font's advance and the extra character
        // spacing.
        adv[i] = dx ? dx[i] : int(font->advance(font->glyph_of(s[i]))) + p.st->charExtra;
        total += adv[i];
    }
    bool down = lf.lfEscapement == 2700;
    UINT align = p.st->textAlign;
    int ox = x, oy = y;
    // TA_CENTER contains the TA_RIGHT bit, so the full mask for centre must be tested first. For
    // downward text the shift applies to y.
    if ((align & TA_CENTER) == TA_CENTER) (down ? oy : ox) -= total / 2;
    else if (align & TA_RIGHT) (down ? oy : ox) -= total;
    // Distance from the given y to the baseline. With ascent 12, descent 3 and y=100, the baseline
    // lies at 112 for top, 97 for bottom and 100 for baseline alignment.
    int baseline_shift = (align & TA_BASELINE) == TA_BASELINE ? 0 : (align & TA_BOTTOM) ? -int(tm.tmDescent)
                                                                                          : int(tm.tmAscent);
    if (p.st->bkMode == OPAQUE && !(options & ETO_OPAQUE)) {
        set_colour(p.cr, p.st->bkColor);
        if (down) cairo_rectangle(p.cr, ox - baseline_shift + 0, oy, tm.tmHeight, total);
        else cairo_rectangle(p.cr, ox, oy + baseline_shift - tm.tmAscent, total, tm.tmHeight);
        cairo_fill(p.cr);
    }
    set_colour(p.cr, p.st->textColor);
    int pen = 0;
    for (UINT i = 0; i < n; ++i) {
        fonts::GlyphImage img;
        // A glyph without pixels, such as a space, is skipped here but still advances the pen
        // below.
        if (font->bitmap(font->glyph_of(s[i]), img) && img.size.cx > 0 && img.size.cy > 0) {
            // cairo pads rows to its own stride, while the font's rows are packed to whole bytes:
            // a 10-pixel glyph has 2-byte rows in the font and 4-byte rows here.
            int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A1, img.size.cx);
            std::vector<unsigned char> bits(size_t(stride) * img.size.cy, 0);
            int row_bytes = (img.size.cx + 7) / 8;
            for (int r = 0; r < img.size.cy; ++r)
                for (int c = 0; c < img.size.cx; ++c)
                    if (img.bits[size_t(r) * row_bytes + c / 8] & (0x80 >> (c % 8))) {
                        // The font's first pixel is the top bit of its byte, but cairo numbers A1
                        // pixels within 32-bit words in machine bit order. Pixel 9 is read from
                        // byte 1 with mask 0x40 and, on little-endian, written as bit 9 of word 0.
                        uint32_t* word = reinterpret_cast<uint32_t*>(bits.data() + size_t(r) * stride) + c / 32;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                        *word |= 1u << (c % 32);
#else
                        *word |= 0x80000000u >> (c % 32);
#endif
                    }
            cairo_surface_t* mask =
                cairo_image_surface_create_for_data(bits.data(), CAIRO_FORMAT_A1, img.size.cx, img.size.cy, stride);
            double gx, gy;
            if (down) {
                gx = ox - baseline_shift + img.origin.x;
                gy = oy + pen + img.origin.y;
            } else {
                gx = ox + pen + img.origin.x;
                gy = oy + baseline_shift + img.origin.y;
            }
            cairo_mask_surface(p.cr, mask, gx, gy);
            // The mask borrows the memory of bits, so it must be released before that vector goes
            // out of scope.
            cairo_surface_destroy(mask);
        }
        pen += adv[i];
    }
    if (lf.lfUnderline && !down) {
        LONG up, us, sp, ss;
        font->decoration(up, us, sp, ss);
        cairo_rectangle(p.cr, ox, oy + baseline_shift + up, total, std::max<LONG>(1, us));
        cairo_fill(p.cr);
    }
    return TRUE;
}

int display_caps(int index) {
    switch (index) {
        case TECHNOLOGY: return DT_RASDISPLAY;
        case HORZRES: return 1024;
        case VERTRES: return 768;
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        case LOGPIXELSX: case LOGPIXELSY: return 96;
        case NUMCOLORS: return -1;
        // Millimetres at 96 dots per inch, as 254/960 equals 25.4/96: 1024 pixels give 270 and 768
        // give 203, rounded down. The sizes must stay in step with screen_surface.
        case HORZSIZE: return 1024 * 254 / 960;
        case VERTSIZE: return 768 * 254 / 960;
        default: return 0;
    }
}

namespace {

// cairo delivers the PNG in pieces; the closure is the string that collects them.
cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Exports the part of r that lies on the screen and fails if there is none. The lock keeps other
// threads from drawing halfway through the copy.
bool screen_png(const RECT& r, std::string& png) {
    std::lock_guard<std::recursive_mutex> g(draw_lock());
    RECT screen{0, 0, 1024, 768}, a;
    if (!IntersectRect(&a, &r, &screen)) return false;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.right - a.left, a.bottom - a.top);
    cairo_t* cr = cairo_create(out);
    // The negative offset moves the wanted corner to (0,0) of the output surface.
    cairo_set_source_surface(cr, screen_surface(), -a.left, -a.top);
    cairo_paint(cr);
    cairo_destroy(cr);
    png.clear();
    bool ok = cairo_surface_write_to_png_stream(out, append_png, &png) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(out);
    return ok;
}

bool write_screen_png(const RECT& r, const char* path) {
    std::string png;
    if (!screen_png(r, png)) return false;
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose comes first so the file is closed even after a short write. Its result counts too,
    // because buffered data may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

unsigned screen_serial() { return g_screen_serial.load(); }

}  // namespace gdi
