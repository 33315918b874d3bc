// GDI drawing on printer DCs (MM_TEXT: logical units are device pixels): pens, brushes and
// rectangle regions, lines, shapes and paths, each turned into the driver's DrvStrokePath,
// DrvFillPath, DrvStrokeAndFillPath or DrvPaint call with the engine's drawing objects.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

#include "handle_table.h"
#include "dc.h"
#include "display.h"
#include "draw_objects.h"
#include "draw_state.h"
#include "text_objects.h"
#include "layer.h"
#include "win/gdi_testing.h"

namespace gdi {

namespace {

// Implements the GDI calls for objects, DC state, shapes and paths on top of a printer driver's
// entry points. Handles lead through one shared table to reference-counted objects, and a DC's
// DrawState holds those selected, along with its clip, position and open path. Shape calls hand
// display DCs to the display functions; otherwise they build an EnginePath, which joins the open
// path or goes straight to draw_path. There the DC is checked, the clip computed and the driver
// hook called. A recorded path needs BeginPath, the figures and EndPath, in that order, before a
// stroke or fill call uses it up.
struct Objects {
    layer::HandleTable<GdiObject, HGDIOBJ> table{0x00300000};
    std::mutex stockMu;
    std::shared_ptr<GdiObject> stock[kStockObjects];
};
Objects& objects() {
    // Allocated once and not freed, so handles still resolve while other statics are being
    // destroyed at exit.
    static Objects* o = new Objects;
    return *o;
}

}  // namespace

HGDIOBJ add_object(std::shared_ptr<GdiObject> obj) {
    // The pointer is taken before obj is moved into the table. Storing the handle in the object
    // lets SelectObject answer with the handle of the object it replaces.
    GdiObject* record = obj.get();
    record->handle = objects().table.add(std::move(obj));
    return record->handle;
}

std::shared_ptr<GdiObject> find_object(HGDIOBJ h) { return objects().table.find(h); }

// Stock objects are made on first request and kept in their slot, so an index gives the same
// handle each time. Indices 9 and 15, like those out of range, give null.
std::shared_ptr<GdiObject> stock_object(int i) {
    if (i < 0 || i >= kStockObjects || i == 9 || i == 15) return nullptr;
    std::lock_guard<std::mutex> g(objects().stockMu);
    auto& slot = objects().stock[i];
    if (!slot) {
        slot = std::make_shared<GdiObject>();
        // DeleteObject tests this flag to leave stock objects in the table.
        slot->stock = true;
        static const BYTE kGreys[] = {255, 192, 128, 64, 0};
        // Indexed by the stock brush number, from WHITE_BRUSH at 0 to BLACK_BRUSH at 4. The chain
        // of comparisons below depends on the order of the stock constants: grey brushes, null
        // brush, pens, then fonts.
        if (i <= BLACK_BRUSH) {
            slot->kind = Kind::Brush;
            slot->color = RGB(kGreys[i], kGreys[i], kGreys[i]);
        } else if (i == NULL_BRUSH) {
            slot->kind = Kind::Brush;
            slot->brushStyle = BS_NULL;
        } else if (i <= NULL_PEN) {
            slot->kind = Kind::Pen;
            slot->color = i == WHITE_PEN ? RGB(255, 255, 255) : 0;
            slot->penStyle = i == NULL_PEN ? PS_NULL : PS_SOLID;
        } else {
            slot->kind = Kind::Font;
            slot->font = stock_logfont(i);
        }
        add_object(slot);
    }
    return slot;
}

namespace {
constexpr ULONG kPatternHatch = 12;  // iHatch of a pattern brush: above the hatch and solid styles
}  // namespace

// Starting with a real pen and brush lets the drawing code use both without null tests. The font
// starts unset, which stands for the DC's default font.
DrawState::DrawState() : pen(stock_object(BLACK_PEN)), brush(stock_object(WHITE_BRUSH)) {}
DrawState::~DrawState() = default;

namespace {
DrawState* state_of(DC& dc) {
    // The state is created on first use, so a DC that is never drawn on carries none.
    if (!dc.draw) dc.draw = std::make_shared<DrawState>();
    return dc.draw.get();
}

// The DC of a handle, or null with ERROR_INVALID_HANDLE set.
std::shared_ptr<DC> dc_of(HDC hdc) {
    auto dc = find_dc(hdc);
    if (!dc) layer::set_error(ERROR_INVALID_HANDLE);
    return dc;
}

// Converts pixels to the driver's 28.4 fixed point, 16 units to the pixel: 3 becomes 48. The
// product is formed in 64 bits and then clamped, so far-off coordinates stop at the limit instead
// of wrapping round.
POINTFIX fix(LONG x, LONG y) { return POINTFIX{clamp_long(x * 16LL), clamp_long(y * 16LL)}; }
}  // namespace

// target_of for a DC already found: a drawing call looks its handle up once.
bool target_of(std::shared_ptr<DC> any, Target& t) {
    // Drawing needs a printer DC with a driver and an open page. A missing or non-printer DC sets
    // ERROR_INVALID_HANDLE, a printer DC that can't be drawn on now sets ERROR_INVALID_PARAMETER.
    PrinterDC* printer = any ? any->as_printer() : nullptr;
    if (!printer) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return false;
    }
    t.st = state_of(*printer);
    // The Target shares ownership of the DC, which keeps the state pointer set above valid for as
    // long as the Target lives.
    t.dc = std::shared_ptr<PrinterDC>(std::move(any), printer);
    if (t.dc->information_context || !t.dc->device || !t.dc->device->driver || !t.dc->in_page) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return false;
    }
    t.so = t.dc->surface();
    t.drv = t.dc->device->driver.get();
    return true;
}

DrawState* state_of(HDC hdc) {
    auto dc = dc_of(hdc);
    return dc ? state_of(*dc) : nullptr;
}

bool target_of(HDC hdc, Target& t) {
    return target_of(find_dc(hdc), t);
}

// Returns a view, not a copy: either of the DC's clip or of whole, which the caller provides. Both
// must stay alive and unchanged while the span is in use; visible_region copies the rectangles for
// callers that need to keep them.
std::span<const RECTL> visible_rects(const Target& t, RECTL& whole) {
    if (t.st->hasClip) return t.st->clip;
    whole = RECTL{0, 0, t.so->sizlBitmap.cx, t.so->sizlBitmap.cy};
    return {&whole, 1};
}

std::vector<RECTL> visible_region(const Target& t) {
    RECTL whole;
    std::span<const RECTL> r = visible_rects(t, whole);
    return {r.begin(), r.end()};
}

// An engine brush for a logical brush (null for BS_NULL); freed with WinLayerBrushDelete.
BRUSHOBJ* make_brush(const Target& t, const GdiObject& b) {
    auto realize = t.drv->hook<PFN_WinLayerRealizeBrush>(INDEX_DrvRealizeBrush);
    switch (b.brushStyle) {
        case BS_SOLID:
            return WinLayerBrushCreate(b.color & 0xFFFFFF, 0, nullptr, 0, nullptr, realize, t.so);
        case BS_HATCHED: {
            // For a hatch, entry 0 is the background colour and entry 1 the line colour. The
            // pattern surface below gives just size and format, as the hatch number says which
            // pattern is meant.
            ULONG palette[2] = {t.st->bkColor & 0xFFFFFF, b.color & 0xFFFFFF};
            SURFOBJ pattern{};
            pattern.sizlBitmap = {8, 8};
            pattern.iBitmapFormat = BMF_1BPP;
            pattern.iType = STYPE_BITMAP;
            return WinLayerBrushCreate(0xFFFFFFFF, ULONG(b.hatch), palette, 2, &pattern, realize, t.so);
        }
        case BS_DIBPATTERNPT: {
            BITMAPINFOHEADER h;
            // The layout worked out here, header then colour table then rows, must match the size
            // CreateDIBPatternBrushPt copied, or the reads below would run past the stored bytes.
            std::memcpy(&h, b.dib.data(), sizeof h);
            LONG width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
            // A zero biClrUsed means a full table, so 8 bits per pixel gives 256 entries; 24-bit
            // images have no table.
            ULONG colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : 0;
            const BYTE* table = b.dib.data() + h.biSize;
            const BYTE* bits = table + 4 * colours;
            // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which takes 16 bytes.
            size_t stride = ((size_t(width) * h.biBitCount + 31) / 32) * 4;
            std::vector<ULONG> palette;
            // Table entries are stored blue, green, red, so the bytes are swapped into COLORREF
            // order.
            for (ULONG i = 0; i < colours; ++i) palette.push_back(RGB(table[4 * i + 2], table[4 * i + 1], table[4 * i]));
            SURFOBJ pattern{};
            pattern.sizlBitmap = {width, height};
            pattern.iType = STYPE_BITMAP;
            std::vector<BYTE> converted;
            if (h.biBitCount == 24) {
                // Handed over as 32-bit pixels in the device's colour order, top-down.
                converted.resize(size_t(width) * 4 * height);
                for (LONG y = 0; y < height; ++y) {
                    // A positive height means the rows are stored bottom-up. In an image 8 rows
                    // high, output row 0 then comes from stored row 7.
                    const BYTE* row = bits + stride * size_t(h.biHeight < 0 ? y : height - 1 - y);
                    for (LONG x = 0; x < width; ++x) {
                        ULONG c = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                        std::memcpy(&converted[(size_t(y) * width + x) * 4], &c, 4);
                    }
                }
                pattern.iBitmapFormat = BMF_32BPP;
                pattern.fjBitmap = BMF_TOPDOWN;
                pattern.pvBits = converted.data();
                pattern.cjBits = ULONG(converted.size());
            } else {
                // Indexed images keep their stored row order, and the flag tells the driver which
                // it is.
                pattern.iBitmapFormat = h.biBitCount == 1 ? BMF_1BPP : h.biBitCount == 4 ? BMF_4BPP : BMF_8BPP;
                pattern.fjBitmap = h.biHeight < 0 ? BMF_TOPDOWN : 0;
                pattern.pvBits = const_cast<BYTE*>(bits);
                pattern.cjBits = ULONG(stride * height);
            }
            return WinLayerBrushCreate(0xFFFFFFFF, kPatternHatch, palette.data(), ULONG(palette.size()), &pattern,
                                       realize, t.so);
        }
        default:
            return nullptr;
    }
}

namespace {

// Line attributes of a pen; false for PS_NULL.
bool line_attrs(const GdiObject& pen, LINEATTRS& la, std::vector<FLOAT_LONG>& style) {
    DWORD kind = pen.penStyle & PS_STYLE_MASK;
    if (kind == PS_NULL) return false;
    la = LINEATTRS{};
    // A pen wider than one pixel counts as geometric whatever its type bits say, since the
    // cosmetic form below has a fixed width of 1.
    bool geometric = (pen.penStyle & PS_TYPE_MASK) == PS_GEOMETRIC || pen.width > 1;
    if (geometric) {
        la.fl = LA_GEOMETRIC;
        la.elWidth.e = FLOAT(pen.width ? pen.width : 1);
        DWORD join = pen.penStyle & PS_JOIN_MASK, cap = pen.penStyle & PS_ENDCAP_MASK;
        // Round is the fallback for joins and for end caps, which matches the zero value of both
        // style fields.
        la.iJoin = join == PS_JOIN_BEVEL ? JOIN_BEVEL : join == PS_JOIN_MITER ? JOIN_MITER : JOIN_ROUND;
        la.iEndCap = cap == PS_ENDCAP_SQUARE ? ENDCAP_SQUARE : cap == PS_ENDCAP_FLAT ? ENDCAP_BUTT : ENDCAP_ROUND;
        la.eMiterLimit = 10.0f;
        return true;
    }
    la.elWidth.l = 1;
    // Alternating on and off lengths, indexed by pen style from PS_SOLID at 0 to PS_DASHDOTDOT at
    // 4. A dash is thus 3 units on and 1 off.
    static const std::vector<LONG> kStyles[] = {{}, {3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
    style.clear();
    if (kind >= PS_DASH && kind <= PS_DASHDOTDOT)
        for (LONG v : kStyles[kind]) style.push_back(FLOAT_LONG{.l = v});
    if (!style.empty()) {
        la.fl = LA_STYLED;
        la.cstyle = ULONG(style.size());
        // la points into the caller's vector, so style must outlive la and must not grow after
        // this.
        la.pstyle = style.data();
    }
    return true;
}

constexpr int kStroke = 1, kFill = 2;

// The transform of every drawing call: device pixels are the driver's units.
XFORMOBJ* identity_xform() {
    static EngineXform* x = new EngineXform;
    return &x->xo;
}

// Draws a finished path with the selected pen and brush. The target is checked first, so a call
// outside a page fails even when a null pen and null brush leave nothing to draw.
BOOL draw_path(std::shared_ptr<DC> dc, EnginePath& path, int ops) {
    Target t;
    if (!target_of(std::move(dc), t)) return FALSE;
    LINEATTRS la{};
    std::vector<FLOAT_LONG> style;
    // A null pen or null brush removes its half of the work. When neither half remains, the call
    // succeeds without reaching the driver.
    if ((ops & kStroke) && !line_attrs(*t.st->pen, la, style)) ops &= ~kStroke;
    if ((ops & kFill) && t.st->brush->brushStyle == BS_NULL) ops &= ~kFill;
    if (!ops || path.empty()) return TRUE;

    RECTFX b = path.bounds();
    // The outline reaches half the pen width beyond the path, plus a pixel for rounding. A pen of
    // width 5 gives margin 3, so a path from pixel 10 to 20 gets bounds 7 to 24, the right edge
    // being exclusive.
    LONG margin = (ops & kStroke) ? LONG(t.st->pen->width / 2 + 1) : 0;
    RECTL bounds{(b.xLeft >> 4) - margin, (b.yTop >> 4) - margin, (b.xRight >> 4) + 1 + margin,
                 (b.yBottom >> 4) + 1 + margin};
    EngineClip clip;
    if (t.st->hasClip) {
        clip.set(t.st->clip.data(), t.st->clip.size(), bounds);
    } else {
        const RECTL page{0, 0, t.so->sizlBitmap.cx, t.so->sizlBitmap.cy};
        clip.set(&page, 1, bounds);
    }
    if (clip.rects.empty()) return TRUE;  // nothing of it is visible

    // The low byte is the foreground mix and the next one the background mix. In transparent mode
    // the background becomes a no-op, so the gaps of a hatch leave the page as it was.
    MIX mix = R2_COPYPEN | ((t.st->bkMode == TRANSPARENT ? R2_NOP : R2_COPYPEN) << 8);
    FLONG options = t.st->fillMode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    POINTL origin{0, 0};
    XFORMOBJ* xo = identity_xform();
    BRUSHOBJ* fill = (ops & kFill) ? make_brush(t, *t.st->brush) : nullptr;
    // The pen's solid colour: a brush of the call, never realized.
    std::optional<EngineBrush> penBrush;
    BRUSHOBJ* pen = nullptr;
    if (ops & kStroke) {
        penBrush.emplace();
        // Lives on the stack for the length of the call, so unlike fill it isn't handed to
        // WinLayerBrushDelete.
        penBrush->bo.iSolidColor = t.st->pen->color & 0xFFFFFF;
        penBrush->target = t.so;
        pen = &penBrush->bo;
    }
    auto stroke_and_fill = t.drv->hook<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath);
    auto fill_path = t.drv->hook<PFN_DrvFillPath>(INDEX_DrvFillPath);
    auto stroke_path = t.drv->hook<PFN_DrvStrokePath>(INDEX_DrvStrokePath);
    BOOL ok = TRUE;
    // A driver that can do both at once gets a single call; otherwise fill and stroke go out
    // separately below.
    if (ops == (kStroke | kFill) && stroke_and_fill) {
        ok = stroke_and_fill(t.so, &path.po, &clip.co, xo, pen, &la, fill, &origin, mix, options);
    } else {
        // The hooks needed are looked for before either runs, so a shape isn't filled and then
        // left without its outline.
        if ((ops & kFill) && !fill_path) ok = FALSE;
        if ((ops & kStroke) && !stroke_path) ok = FALSE;
        if (!ok) layer::set_error(ERROR_NOT_SUPPORTED);
        // Filled before it is stroked, so the outline lies on top of the fill.
        if (ok && (ops & kFill)) ok = fill_path(t.so, &path.po, &clip.co, fill, &origin, mix, options);
        if (ok && (ops & kStroke))
            ok = stroke_path(t.so, &path.po, &clip.co, xo, pen, &origin, &la, R2_COPYPEN | (R2_COPYPEN << 8));
    }
    WinLayerBrushDelete(fill);
    return ok;
}

BOOL draw_path(HDC hdc, EnginePath& path, int ops) { return draw_path(find_dc(hdc), path, ops); }

// Adds a figure to the open path, or draws it at once.
template <class Build>
BOOL figure(HDC hdc, int ops, Build build) {
    auto dc = dc_of(hdc);
    if (!dc) return FALSE;
    DrawState* st = state_of(*dc);
    // While a path is open the figure is recorded and no driver is needed. needsMove makes the
    // next LineTo start a figure of its own at the current position instead of continuing this
    // one.
    if (st->inPath) {
        build(*st->path);
        st->needsMove = true;
        return TRUE;
    }
    EnginePath path;
    build(path);
    // The DC already found is passed on, so the handle isn't looked up again.
    return draw_path(std::move(dc), path, ops);
}

void add_ellipse(EnginePath& p, LONG l, LONG t, LONG r, LONG b) {
    // Four Bézier quarters through the box (right and bottom exclusive), in 28.4.
    double cx = (double(l) + r - 1) * 8.0, cy = (double(t) + b - 1) * 8.0, rx = (double(r) - 1 - l) * 8.0,
           ry = (double(b) - 1 - t) * 8.0;
    // The usual handle length for approximating a quarter circle with one cubic Bézier curve, as a
    // fraction of the radius.
    const double k = 0.5522847498;
    // Adds half a unit away from zero before the conversion, so negative coordinates round like
    // positive ones.
    auto P = [](double x, double y) { return POINTFIX{FIX(x + (x < 0 ? -0.5 : 0.5)), FIX(y + (y < 0 ? -0.5 : 0.5))}; };
    p.move_to(P(cx + rx, cy));
    // The quarters run from the rightmost point through bottom, left and top, each starting where
    // the last one ended.
    POINTFIX q[4][3] = {
        {P(cx + rx, cy + k * ry), P(cx + k * rx, cy + ry), P(cx, cy + ry)},
        {P(cx - k * rx, cy + ry), P(cx - rx, cy + k * ry), P(cx - rx, cy)},
        {P(cx - rx, cy - k * ry), P(cx - k * rx, cy - ry), P(cx, cy - ry)},
        {P(cx + k * rx, cy - ry), P(cx + rx, cy - k * ry), P(cx + rx, cy)},
    };
    for (auto& c : q) p.bezier_to(c);
    p.close_figure();
}

RECTL normalized(int x1, int y1, int x2, int y2) {
    return RECTL{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

int region_type(const std::vector<RECTL>& rects) {
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

// Lets other drawing code use the same checks and clip. The region is a copy, but so and drv are
// plain pointers and the Target holding the DC ends here, so the DC must stay alive while they are
// used.
bool drawing_target(HDC hdc, std::vector<RECTL>& region, SURFOBJ*& so, const Driver*& drv) {
    Target t;
    if (!target_of(hdc, t)) return false;
    region = visible_region(t);
    so = t.so;
    drv = t.drv;
    return true;
}
}  // namespace gdi

using namespace gdi;

// ---- objects ---------------------------------------------------------------------------------------

WINBASEAPI HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
    if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<GdiObject>();
    p->kind = Kind::Pen;
    p->penStyle = DWORD(iStyle);
    // A negative width is stored as 0, which line_attrs treats as a one-pixel cosmetic line.
    p->width = cWidth < 0 ? 0 : DWORD(cWidth);
    p->color = color;
    return static_cast<HPEN>(add_object(p));
}

WINBASEAPI HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle,
                                    const DWORD* pstyle) {
    DWORD type = iPenStyle & PS_TYPE_MASK;
    // Accepts solid-colour pens alone. Cosmetic pens must be one pixel wide, and a style array may
    // have up to 16 entries and can't be null when its count isn't.
    if (!plbrush || plbrush->lbStyle != BS_SOLID || (type != PS_GEOMETRIC && type != PS_COSMETIC) ||
        (type == PS_COSMETIC && cWidth != 1) || (iPenStyle & PS_STYLE_MASK) > PS_INSIDEFRAME ||
        (cStyle && !pstyle) || cStyle > 16) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<GdiObject>();
    p->kind = Kind::Pen;
    p->penStyle = iPenStyle;
    p->width = cWidth;
    p->color = plbrush->lbColor;
    if (cStyle) p->userStyle.assign(pstyle, pstyle + cStyle);
    return static_cast<HPEN>(add_object(p));
}

WINBASEAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    auto b = std::make_shared<GdiObject>();
    b->kind = Kind::Brush;
    b->color = color;
    return static_cast<HBRUSH>(add_object(b));
}

WINBASEAPI HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color) {
    if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_shared<GdiObject>();
    b->kind = Kind::Brush;
    b->brushStyle = BS_HATCHED;
    b->hatch = iHatch;
    b->color = color;
    return static_cast<HBRUSH>(add_object(b));
}

WINBASEAPI HBRUSH WINAPI CreateDIBPatternBrushPt(const VOID* lpPackedDIB, UINT iUsage) {
    if (!lpPackedDIB || iUsage != DIB_RGB_COLORS) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    BITMAPINFOHEADER h;
    std::memcpy(&h, lpPackedDIB, sizeof h);
    LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    bool bpp_ok = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24;
    // These limits keep the size computed below small: 4096 by 4096 pixels at 24 bits come to 48
    // MiB, plus header and table.
    if (h.biSize < sizeof h || h.biSize > 1024 || !bpp_ok || h.biCompression != BI_RGB || h.biWidth <= 0 ||
        h.biWidth > 4096 || height <= 0 || height > 4096 || h.biPlanes != 1 ||
        (h.biBitCount <= 8 && h.biClrUsed > (1u << h.biBitCount))) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ULONG colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : 0;
    size_t stride = ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    // An 8 by 8 image at 24 bits with a 40-byte header has no table and 24-byte rows, so 232 bytes
    // are copied. The caller must supply at least that many, and may release them once the call
    // returns.
    size_t total = h.biSize + 4 * colours + stride * height;
    auto b = std::make_shared<GdiObject>();
    b->kind = Kind::Brush;
    b->brushStyle = BS_DIBPATTERNPT;
    const BYTE* bytes = static_cast<const BYTE*>(lpPackedDIB);
    b->dib.assign(bytes, bytes + total);
    return static_cast<HBRUSH>(add_object(b));
}

WINBASEAPI HGDIOBJ WINAPI GetStockObject(int i) {
    auto o = stock_object(i);
    return o ? o->handle : nullptr;
}

WINBASEAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    auto obj = find_object(h);
    if (!obj) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DrawState* st = state_of(hdc);
    if (!st) return nullptr;
    switch (obj->kind) {
        case Kind::Pen: {
            HGDIOBJ old = st->pen->handle;
            // The DC holds its own reference, so the pen stays usable here even after its handle
            // is deleted.
            st->pen = obj;
            return old;
        }
        case Kind::Brush: {
            HGDIOBJ old = st->brush->handle;
            st->brush = obj;
            return old;
        }
        case Kind::Region: {
            // A region is copied into the clip instead of being selected, so the result is the
            // region type cast to a handle, not a previous object.
            int type = SelectClipRgn(hdc, static_cast<HRGN>(h));
            return type == ERROR ? nullptr : reinterpret_cast<HGDIOBJ>(ULONG_PTR(type));
        }
        case Kind::Bitmap: return select_bitmap(hdc, obj);
        case Kind::Palette: return obj.get();
        case Kind::Font: {
            // DEVICE_DEFAULT_FONT stands for the DC's own default font.
            HGDIOBJ old = st->font ? st->font->handle : GetStockObject(DEVICE_DEFAULT_FONT);
            // The default font is stored as null, the same form the DC starts with, and the line
            // above turns null back into its handle.
            st->font = obj == stock_object(DEVICE_DEFAULT_FONT) ? nullptr : obj;
            return old;
        }
    }
    return nullptr;
}

WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    // Stock objects stay; a selected object lives on until its DC lets it go.
    if (!objects().table.remove(ho, [](const GdiObject& o) { return o.stock; })) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

WINBASEAPI HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
    auto r = std::make_shared<GdiObject>();
    r->kind = Kind::Region;
    RECTL rc = normalized(x1, y1, x2, y2);
    // An empty rectangle is stored as no rectangle at all, so that region_type reports NULLREGION
    // for it.
    if (rc.right > rc.left && rc.bottom > rc.top) r->rects.push_back(rc);
    return static_cast<HRGN>(add_object(r));
}

WINBASEAPI int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
    DrawState* st = state_of(hdc);
    if (!st) return ERROR;
    // A null region removes the clip, so the whole page is visible again. An empty region does the
    // opposite: hasClip is set with no rectangles, and nothing shows.
    if (!hrgn) {
        st->hasClip = false;
        st->clip.clear();
        return SIMPLEREGION;
    }
    auto obj = find_object(hrgn);
    if (!obj || obj->kind != Kind::Region) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    st->hasClip = true;
    // Copied, so later changes to the region object, or its deletion, don't affect the DC.
    st->clip = obj->rects;
    return region_type(st->clip);
}

WINBASEAPI int WINAPI SaveDC(HDC hdc) {
    DrawState* st = state_of(hdc);
    if (!st) return 0;
    SavedState s;
    s.pen = st->pen;
    s.brush = st->brush;
    s.font = st->font;
    // The selected bitmap is remembered for memory DCs alone; elsewhere s.bitmap stays empty and
    // RestoreDC skips it.
    if (auto d = find_display_dc(hdc); d && d->memory) s.bitmap = d->selected;
    s.cur = st->cur;
    s.bkMode = st->bkMode;
    s.bkColor = st->bkColor;
    s.fillMode = st->fillMode;
    s.hasClip = st->hasClip;
    s.clip = st->clip;
    s.textColor = st->textColor;
    s.textAlign = st->textAlign;
    s.charExtra = st->charExtra;
    st->saved.push_back(std::move(s));
    // The new depth doubles as the level to give RestoreDC. An open or finished path isn't part of
    // what is saved.
    return int(st->saved.size());
}

// level > 0 is the level SaveDC answered; -1 the last one saved, -2 the one before, ...
WINBASEAPI BOOL WINAPI RestoreDC(HDC hdc, int level) {
    DrawState* st = state_of(hdc);
    if (!st) return FALSE;
    const int n = int(st->saved.size());
    // With three states saved, level 1 gives index 0, while -1 gives index 2 and -3 index 0. Level
    // 0 is refused, as it would point one past the end.
    int index = level > 0 ? level - 1 : n + level;
    if (level == 0 || index < 0 || index >= n) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Moved out before the resize, which destroys this entry and those saved after it; their
    // levels can't be restored any more.
    SavedState s = std::move(st->saved[size_t(index)]);
    st->saved.resize(size_t(index));
    st->pen = s.pen;
    st->brush = s.brush;
    st->font = s.font;
    if (s.bitmap) select_bitmap(hdc, s.bitmap);
    st->cur = s.cur;
    st->bkMode = s.bkMode;
    st->bkColor = s.bkColor;
    st->fillMode = s.fillMode;
    st->hasClip = s.hasClip;
    st->clip = std::move(s.clip);
    st->textColor = s.textColor;
    st->textAlign = s.textAlign;
    st->charExtra = s.charExtra;
    return TRUE;
}

WINBASEAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DrawState* st = state_of(hdc);
    if (!st) return ERROR;
    RECTL r = normalized(left, top, right, bottom);
    if (!st->hasClip) {
        auto dc = find_printer_dc(hdc);
        SURFOBJ* so = dc ? dc->surface() : nullptr;
        // Without a clip there is nothing to intersect, so it starts as the whole page, or as a
        // very large rectangle where there is no printer surface.
        st->clip = {RECTL{0, 0, so ? so->sizlBitmap.cx : 0x7FFFFFF, so ? so->sizlBitmap.cy : 0x7FFFFFF}};
        st->hasClip = true;
    }
    std::vector<RECTL> out;
    for (const RECTL& c : st->clip) {
        RECTL x{std::max(c.left, r.left), std::max(c.top, r.top), std::min(c.right, r.right),
                std::min(c.bottom, r.bottom)};
        // Dropping empty pieces can leave an empty list while hasClip stays true; nothing is then
        // visible until the clip is reset or restored.
        if (x.right > x.left && x.bottom > x.top) out.push_back(x);
    }
    st->clip = out;
    return region_type(st->clip);
}

WINBASEAPI int WINAPI SetBkMode(HDC hdc, int mode) {
    DrawState* st = state_of(hdc);
    if (!st) return 0;
    if (mode != TRANSPARENT && mode != OPAQUE) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The old mode is returned so that the caller can put it back. Neither valid mode is 0, which
    // leaves 0 free to mean failure.
    int old = st->bkMode;
    st->bkMode = mode;
    return old;
}

WINBASEAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
    DrawState* st = state_of(hdc);
    if (!st) return 0xFFFFFFFF;  // CLR_INVALID
    COLORREF old = st->bkColor;
    st->bkColor = color;
    return old;
}

WINBASEAPI int WINAPI SetPolyFillMode(HDC hdc, int mode) {
    DrawState* st = state_of(hdc);
    if (!st) return 0;
    if (mode != ALTERNATE && mode != WINDING) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = st->fillMode;
    st->fillMode = mode;
    return old;
}

// ---- lines and shapes ---------------------------------------------------------------------------

WINBASEAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    DrawState* st = state_of(hdc);
    if (!st) return FALSE;
    if (lppt) *lppt = st->cur;
    st->cur = POINT{x, y};
    // In an open path this adds nothing yet; the next LineTo starts its figure here.
    st->needsMove = true;
    return TRUE;
}

WINBASEAPI BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    auto dc = dc_of(hdc);
    if (!dc) return FALSE;
    // A display DC with an open path takes the recording code below, like a printer DC. The test
    // reads draw directly, so a DC without state isn't given one just to find out that no path is
    // open.
    if (auto* d = dc->as_display(); d && !(d->draw && d->draw->inPath)) return display_line_to(*d, x, y);
    DrawState* st = state_of(*dc);
    POINT from = st->cur;
    st->cur = POINT{x, y};
    if (st->inPath) {
        // Consecutive LineTo calls extend one figure. A new one starts at the old position after
        // BeginPath, MoveToEx, CloseFigure or a recorded shape.
        if (st->needsMove || !st->path->open) st->path->move_to(fix(from.x, from.y));
        st->path->line_to(fix(x, y));
        st->needsMove = false;
        return TRUE;
    }
    EnginePath path;
    path.move_to(fix(from.x, from.y));
    path.line_to(fix(x, y));
    return draw_path(std::move(dc), path, kStroke);
}

WINBASEAPI BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
    if (auto d = find_display_dc(hdc)) return display_polyline(*d, apt, cpt, false);
    if (!apt || cpt < 2) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return figure(hdc, kStroke, [&](EnginePath& p) {
        p.move_to(fix(apt[0].x, apt[0].y));
        for (int i = 1; i < cpt; ++i) p.line_to(fix(apt[i].x, apt[i].y));
        // Ends the figure without joining the last point to the first, which is the difference
        // from Polygon's close_figure.
        p.end_figure();
    });
}

WINBASEAPI BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
    if (auto d = find_display_dc(hdc)) return display_polyline(*d, apt, cpt, true);
    if (!apt || cpt < 2) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return figure(hdc, kStroke | kFill, [&](EnginePath& p) {
        p.move_to(fix(apt[0].x, apt[0].y));
        for (int i = 1; i < cpt; ++i) p.line_to(fix(apt[i].x, apt[i].y));
        p.close_figure();
    });
}

WINBASEAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    if (auto d = find_display_dc(hdc)) return display_rectangle(*d, left, top, right, bottom);
    RECTL r = normalized(left, top, right, bottom);
    // Widths are taken in 64 bits because opposite extremes would overflow a LONG. A box under two
    // pixels across succeeds without drawing, unless the handle is invalid.
    if (LONGLONG(r.right) - r.left < 2 || LONGLONG(r.bottom) - r.top < 2) return state_of(hdc) != nullptr;  // nothing inside
    // Counter-clockwise from the top right corner, right and bottom edges exclusive.
    return figure(hdc, kStroke | kFill, [&](EnginePath& p) {
        // Rectangle(0, 0, 10, 10) runs through pixels 0 and 9, since the right and bottom edges
        // are excluded.
        p.move_to(fix(r.right - 1, r.top));
        p.line_to(fix(r.left, r.top));
        p.line_to(fix(r.left, r.bottom - 1));
        p.line_to(fix(r.right - 1, r.bottom - 1));
        p.close_figure();
    });
}

WINBASEAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    if (auto d = find_display_dc(hdc)) return display_ellipse(*d, left, top, right, bottom);
    RECTL r = normalized(left, top, right, bottom);
    if (LONGLONG(r.right) - r.left < 2 || LONGLONG(r.bottom) - r.top < 2) return state_of(hdc) != nullptr;
    return figure(hdc, kStroke | kFill, [&](EnginePath& p) { add_ellipse(p, r.left, r.top, r.right, r.bottom); });
}

WINBASEAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    if (auto d = find_display_dc(hdc)) return display_patblt(*d, x, y, w, h, rop);
    Target t;
    if (!target_of(hdc, t)) return FALSE;
    std::shared_ptr<GdiObject> brush;
    if (rop == PATCOPY) {
        brush = t.st->brush;
    } else if (rop == BLACKNESS || rop == WHITENESS) {
        // A temporary brush for this call: it gets no handle and leaves the DC's selected brush
        // alone.
        brush = std::make_shared<GdiObject>();
        brush->kind = Kind::Brush;
        brush->color = rop == BLACKNESS ? 0 : RGB(255, 255, 255);
    } else {
        layer::set_error(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // The far corner is added in 64 bits and clamped, then the corners are sorted, so x=10 with
    // w=-4 covers columns 6 to 9.
    RECTL r = normalized(x, y, clamp_long(LONGLONG(x) + w), clamp_long(LONGLONG(y) + h));
    if (r.right == r.left || r.bottom == r.top || brush->brushStyle == BS_NULL) return TRUE;
    std::vector<RECTL> area;
    for (const RECTL& c : visible_region(t)) {
        RECTL v{std::max(c.left, r.left), std::max(c.top, r.top), std::min(c.right, r.right),
                std::min(c.bottom, r.bottom)};
        if (v.right > v.left && v.bottom > v.top) area.push_back(v);
    }
    if (area.empty()) return TRUE;
    EngineClip clip;
    // The clip already holds the visible parts of the rectangle and nothing else, so DrvPaint,
    // which is given no rectangle, fills the same area as DrvBitBlt.
    clip.set(area, r);
    POINTL origin{0, 0};
    BRUSHOBJ* bo = make_brush(t, *brush);
    BOOL ok = FALSE;
    if (auto bitblt = t.drv->hook<PFN_DrvBitBlt>(INDEX_DrvBitBlt)) {
        // The operation byte sits in bits 16 to 23 of the code and is repeated for foreground and
        // background: PATCOPY, 0x00F00021, gives 0xF0F0.
        ROP4 rop4 = ((rop >> 16) & 0xFF) | (((rop >> 16) & 0xFF) << 8);
        ok = bitblt(t.so, nullptr, nullptr, &clip.co, nullptr, &r, nullptr, nullptr, bo, &origin, rop4);
    } else if (auto paint = t.drv->hook<PFN_DrvPaint>(INDEX_DrvPaint)) {
        ok = paint(t.so, &clip.co, bo, &origin, R2_COPYPEN | (R2_COPYPEN << 8));
    } else {
        layer::set_error(ERROR_NOT_SUPPORTED);
    }
    WinLayerBrushDelete(bo);
    return ok;
}

// ---- paths --------------------------------------------------------------------------------------

WINBASEAPI BOOL WINAPI BeginPath(HDC hdc) {
    DrawState* st = state_of(hdc);
    if (!st) return FALSE;
    // Drops an earlier path, finished or not. From here on inPath implies a path object and a
    // false pathDone, which LineTo and figure rely on.
    st->path = std::make_unique<EnginePath>();
    st->inPath = true;
    st->pathDone = false;
    st->needsMove = true;
    return TRUE;
}

WINBASEAPI BOOL WINAPI EndPath(HDC hdc) {
    DrawState* st = state_of(hdc);
    if (!st) return FALSE;
    if (!st->inPath) {
        layer::set_error(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    st->path->end_figure();
    st->inPath = false;
    // The finished path waits in the state until a stroke or fill call takes it or BeginPath
    // replaces it.
    st->pathDone = true;
    return TRUE;
}

WINBASEAPI BOOL WINAPI CloseFigure(HDC hdc) {
    DrawState* st = state_of(hdc);
    if (!st) return FALSE;
    if (!st->inPath || !st->path->open) {
        layer::set_error(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    st->path->close_figure();
    // Closing doesn't change the current position, so the next LineTo starts a new figure from
    // there, not from the closed figure's first point.
    st->needsMove = true;
    return TRUE;
}

namespace {
BOOL use_path(HDC hdc, int ops) {
    DrawState* st = state_of(hdc);
    if (!st) return FALSE;
    if (!st->pathDone || !st->path) {
        layer::set_error(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    // The path leaves the state before it is drawn, so it is used up even if the driver fails, and
    // a second call sets ERROR_CAN_NOT_COMPLETE. To both fill and outline one path,
    // StrokeAndFillPath must be used.
    std::unique_ptr<EnginePath> path = std::move(st->path);
    st->pathDone = false;
    return draw_path(hdc, *path, ops);
}
}  // namespace

WINBASEAPI BOOL WINAPI StrokePath(HDC hdc) { return use_path(hdc, kStroke); }
WINBASEAPI BOOL WINAPI FillPath(HDC hdc) { return use_path(hdc, kFill); }
WINBASEAPI BOOL WINAPI StrokeAndFillPath(HDC hdc) { return use_path(hdc, kStroke | kFill); }
