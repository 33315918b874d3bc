// Engine services of the drawing objects: PATHOBJ, CLIPOBJ, BRUSHOBJ, XLATEOBJ and XFORMOBJ.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <cstdint>
#include <span>
#include <vector>

#include "draw_objects.h"
#include "layer.h"
#include "win/gdi_testing.h"

namespace gdi {

namespace {
// The engine objects alive now: a few at a time, made and dropped at every drawing call, so an
// open-addressing set of their addresses that allocates only when it grows. Each use holds it
// for a few instructions: a spin lock, which yields while another thread holds it.
class Live {
public:
    void insert(const void* p) {
        Hold g(busy_);
        if (!p)
            return;
        // At most half the slots are in use, so find always meets an empty slot and ends. The
        // first insert makes 64 slots; with 32 entries in them, the next insert doubles the table.
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        size_t i = find(p);
        // An address already in the set is left alone, and count_ does not change.
        if (!slots_[i]) {
            slots_[i] = p;
            ++count_;
        }
    }
    void erase(const void* p) {
        Hold g(busy_);
        if (!p || slots_.empty())
            return;
        // find stops at an empty slot when p is absent, and then nothing is removed.
        size_t i = find(p);
        if (!slots_[i])
            return;
        // Backward-shift deletion: the entries after the hole that probed past it move back.
        const size_t mask = slots_.size() - 1;
        for (size_t j = (i + 1) & mask; slots_[j]; j = (j + 1) & mask) {
            size_t home = slot_of(slots_[j]);
            // Compares how far the entry is from its home slot with how far it is from the hole.
            // With a hole at 5, an entry at 6 whose home is 5 moves (1 >= 1), and the hole becomes
            // 6; an entry at 7 whose home is 7 stays (0 < 1). Simply emptying the slot would cut
            // the probe chain, and find would miss the entries behind it.
            if (((j - home) & mask) >= ((j - i) & mask)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = nullptr;
        --count_;
    }
    bool contains(const void* p) {
        Hold g(busy_);
        // The table has no slots until the first insert, and find needs at least one.
        return p && !slots_.empty() && slots_[find(p)] == p;
    }

private:
    // Takes the spin lock for the length of a scope. It does not nest: a method that holds it must
    // not call another that takes it, which is why find and grow leave locking to their callers.
    class Hold {
    public:
        explicit Hold(std::atomic<bool>& busy) : busy_(busy) {
            while (busy_.exchange(true, std::memory_order_acquire))
                std::this_thread::yield();
        }
        ~Hold() { busy_.store(false, std::memory_order_release); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        std::atomic<bool>& busy_;
    };
    size_t slot_of(const void* p) const {
        // Multiplying by an odd number keeps the zero low bits of an aligned address, so the shift
        // drops 8 bits before the mask. The mask works because the table size is a power of two.
        return (uint32_t(uintptr_t(p)) * 2654435761u >> 8) & (slots_.size() - 1);
    }
    // The slot holding p, else the empty slot where it goes.
    size_t find(const void* p) const {
        const size_t mask = slots_.size() - 1;
        size_t i = slot_of(p);
        while (slots_[i] && slots_[i] != p)
            i = (i + 1) & mask;
        return i;
    }
    void grow() {
        std::vector<const void*> old(slots_.empty() ? 64 : slots_.size() * 2, nullptr);
        // After the swap slots_ is the larger, empty table, so find probes the new layout while
        // the old entries are put back. count_ stays as it was.
        old.swap(slots_);
        for (const void* q : old)
            if (q)
                slots_[find(q)] = q;
    }
    std::atomic<bool> busy_{false};
    // Null marks an empty slot. The size is 0 or a power of two from 64 up.
    std::vector<const void*> slots_;
    size_t count_ = 0;
};
// Made before any code runs and never destroyed: objects may be dropped during exit.
union LiveHolder {
    Live set;
    constexpr LiveHolder() : set() {}
    // A union does not destroy its members by itself, so this empty body leaves the set usable by
    // destructors that run late in exit.
    ~LiveHolder() {}
};
constinit LiveHolder g_live;
Live& live() { return g_live.set; }
}  // namespace

// Rounds to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3. It
// compares the exact remainder instead of adding 0.5, since the sum could itself round up for a
// value just under a half.
__attribute__((noinline)) LONG round_half_away(double v) {
    // Written as a negated test so that a NaN also takes this branch and never reaches the cast
    // below.
    if (!(std::fabs(v) < 2147483647.0)) return LONG(std::lround(v));
    LONG whole = LONG(v);
    double rest = v - double(whole);
    return rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole;
}

void add_live(const void* p) { live().insert(p); }
void drop_live(const void* p) { live().erase(p); }
bool is_live(const void* p) { return live().contains(p); }

namespace {

// These four turn a pointer from a driver into the engine's own object, or null when the address
// is not registered. The casts rely on the public structure being the first member, which the
// assertions below check.
EnginePath* path_of(PATHOBJ* ppo) { return is_live(ppo) ? reinterpret_cast<EnginePath*>(ppo) : nullptr; }
EngineClip* clip_of(CLIPOBJ* pco) { return is_live(pco) ? reinterpret_cast<EngineClip*>(pco) : nullptr; }
EngineBrush* brush_of(BRUSHOBJ* pbo) { return is_live(pbo) ? reinterpret_cast<EngineBrush*>(pbo) : nullptr; }
EngineXform* xform_of(XFORMOBJ* pxo) { return is_live(pxo) ? reinterpret_cast<EngineXform*>(pxo) : nullptr; }

void update_path_header(EnginePath& p) {
    ULONG curves = 0;
    bool beziers = false;
    for (const auto& r : p.records) {
        // The point that begins a subpath is a start, not a line: a record of a move and three
        // lines has 4 points and counts 3. A Bezier record counts one curve for three points.
        size_t n = r.points.size() - ((r.flags & PD_BEGINSUBPATH) ? 1 : 0);
        if (r.flags & PD_BEZIERS) {
            beziers = true;
            curves += ULONG(n / 3);
        } else {
            curves += ULONG(n);
        }
    }
    p.po.cCurves = curves;
    p.po.fl = beziers ? PO_BEZIERS : 0;
}

}  // namespace

static_assert(offsetof(EnginePath, po) == 0 && offsetof(EngineClip, co) == 0, "object first");
static_assert(offsetof(EngineBrush, bo) == 0 && offsetof(EngineXform, xo) == 0, "object first");

EnginePath::EnginePath() { add_live(this); }
EnginePath::~EnginePath() { drop_live(this); }
EngineClip::EngineClip() { add_live(this); }
EngineClip::~EngineClip() { drop_live(this); }
EngineBrush::EngineBrush() {
    // Marks the brush as not solid; BRUSHOBJ_pvGetRbrush realizes a pattern only while this value
    // stands.
    bo.iSolidColor = 0xFFFFFFFF;
    add_live(this);
}
EngineBrush::~EngineBrush() { drop_live(this); }
EngineXform::EngineXform() { add_live(this); }
EngineXform::~EngineXform() { drop_live(this); }

void EnginePath::move_to(POINTFIX p) {
    // The open figure gets its end flag now, while its last record is still records.back().
    end_figure();
    Record r;
    r.flags = PD_BEGINSUBPATH;
    r.points.reserve(4);  // a line's or a rectangle's points without growing
    r.points.push_back(p);
    records.push_back(std::move(r));
    open = true;
    update_path_header(*this);
}

void EnginePath::line_to(POINTFIX p) {
    // Without an open figure, drawing goes on from the last stored point, or from p itself in an
    // empty path, which gives a line of no length. move_to takes its point by value, so the
    // push_back inside it cannot spoil the argument.
    if (!open) move_to(records.empty() ? p : records.back().points.back());
    // Taken after move_to, which may reallocate records.
    Record& last = records.back();
    // Points of a Bezier record are read in threes, so a line after a curve needs a record of its
    // own.
    if (last.flags & PD_BEZIERS) {
        Record r;
        r.points.push_back(p);
        records.push_back(std::move(r));
    } else {
        last.points.push_back(p);
    }
    update_path_header(*this);
}

void EnginePath::bezier_to(const POINTFIX p[3]) {
    // In an empty path the figure starts at the first control point.
    if (!open) move_to(records.empty() ? p[0] : records.back().points.back());
    Record r;
    r.flags = PD_BEZIERS;
    // The start of the curve is not stored here: it is the last point of the record before.
    r.points.assign(p, p + 3);
    records.push_back(std::move(r));
    update_path_header(*this);
}

void EnginePath::close_figure() {
    if (!open) return;
    // The closing line exists as a flag alone: no point is added, and cCurves does not count it.
    records.back().flags |= PD_ENDSUBPATH | PD_CLOSEFIGURE;
    open = false;
}

void EnginePath::end_figure() {
    if (!open) return;
    // Ends the figure without joining its ends, unlike close_figure.
    records.back().flags |= PD_ENDSUBPATH;
    open = false;
}

// Gives the box of all stored points. Control points of curves count too, so the box can be larger
// than the curve drawn. An empty path gives zeros.
RECTFX EnginePath::bounds() const {
    RECTFX b{0, 0, 0, 0};
    bool first = true;
    for (const auto& r : records)
        for (const POINTFIX& p : r.points) {
            // The first point seeds the box; starting from zeros would pull the origin into it.
            if (first) {
                b = {p.x, p.y, p.x, p.y};
                first = false;
            }
            b.xLeft = std::min(b.xLeft, p.x);
            b.yTop = std::min(b.yTop, p.y);
            b.xRight = std::max(b.xRight, p.x);
            b.yBottom = std::max(b.yBottom, p.y);
        }
    return b;
}

void EngineClip::set(const std::vector<RECTL>& region, const RECTL& draw) { set(region.data(), region.size(), draw); }

// Cuts the region down to the rectangle being drawn and classifies the result for the driver. For
// draw {10,10,50,50}, a region {0,0,100,100} is DC_TRIVIAL with draw as its one rectangle, while
// {0,0,30,30} leaves {10,10,30,30} and is DC_RECT.
void EngineClip::set(const RECTL* region, size_t count, const RECTL& draw) {
    rects.clear();
    cursor = 0;
    RECTL bounds{0, 0, 0, 0};
    bool contains = false;
    for (const RECTL& r : std::span(region, count)) {
        RECTL x{std::max(r.left, draw.left), std::max(r.top, draw.top), std::min(r.right, draw.right),
                std::min(r.bottom, draw.bottom)};
        // One rectangle must cover draw by itself. Two halves that cover it together stay two
        // rectangles and make a DC_COMPLEX clip.
        if (r.left <= draw.left && r.top <= draw.top && r.right >= draw.right && r.bottom >= draw.bottom)
            contains = true;
        if (x.left >= x.right || x.top >= x.bottom) continue;
        if (rects.empty()) bounds = x;
        bounds.left = std::min(bounds.left, x.left);
        bounds.top = std::min(bounds.top, x.top);
        bounds.right = std::max(bounds.right, x.right);
        bounds.bottom = std::max(bounds.bottom, x.bottom);
        rects.push_back(x);
    }
    co.rclBounds = contains ? draw : bounds;
    if (contains) {
        rects.assign(1, draw);
        co.iDComplexity = DC_TRIVIAL;
    } else {
        // When nothing is left, the clip is DC_COMPLEX with zero bounds rather than trivial, so a
        // driver that enumerates it gets no rectangles.
        co.iDComplexity = rects.size() == 1 ? DC_RECT : DC_COMPLEX;
    }
    co.iFComplexity = rects.size() <= 1 ? FC_RECT : FC_COMPLEX;
    co.iMode = TC_RECTANGLES;
}

}  // namespace gdi

using namespace gdi;

// ---- PATHOBJ ----------------------------------------------------------------------------------

WINBASEAPI VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo) {
    // The position is kept in the path itself, so two enumerations of one path at the same time
    // would disturb each other.
    if (EnginePath* p = path_of(ppo)) p->cursor = 0;
}

WINBASEAPI BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
    EnginePath* p = path_of(ppo);
    if (!ppd) return FALSE;
    if (!p || p->cursor >= p->records.size()) {
        *ppd = PATHDATA{0, 0, nullptr};
        return FALSE;
    }
    // The return value tells whether more records follow, so the last one comes with FALSE and the
    // caller must use the data before testing it. With two records the calls give TRUE, then FALSE
    // with data, then FALSE with a count of 0.
    auto& r = p->records[p->cursor++];
    ppd->flags = r.flags;
    ppd->count = ULONG(r.points.size());
    // Points into the path's own storage, so it holds until the path is changed or deleted.
    ppd->pptfx = r.points.data();
    return p->cursor < p->records.size();
}

WINBASEAPI VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx) {
    if (!prectfx) return;
    EnginePath* p = path_of(ppo);
    *prectfx = p ? p->bounds() : RECTFX{0, 0, 0, 0};
}

// An address that is not registered comes back from path_of as null, and deleting null does
// nothing.
WINBASEAPI VOID APIENTRY EngDeletePath(PATHOBJ* ppo) { delete path_of(ppo); }

// ---- CLIPOBJ ----------------------------------------------------------------------------------

WINBASEAPI ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL, ULONG iType, ULONG, ULONG) {
    EngineClip* c = clip_of(pco);
    // Rectangles are the one form offered; the direction and limit arguments have no effect, and
    // the full count is returned.
    if (!c || iType != CT_RECTANGLES) return 0xFFFFFFFF;
    c->cursor = 0;
    return ULONG(c->rects.size());
}

WINBASEAPI BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv) {
    EngineClip* c = clip_of(pco);
    if (!pv || cj < sizeof(ULONG)) return FALSE;
    auto* out = reinterpret_cast<ENUMRECTS*>(pv);
    out->c = 0;
    if (!c) return FALSE;
    // The buffer holds a count followed by rectangles: 100 bytes have room for (100 - 4) / 16 = 6.
    // With 8 rectangles the first call gives 6 and TRUE, the second 2 and FALSE.
    ULONG room = (cj - sizeof(ULONG)) / sizeof(RECTL);
    while (out->c < room && c->cursor < c->rects.size()) out->arcl[out->c++] = c->rects[c->cursor++];
    return c->cursor < c->rects.size();
}

// Builds a new path with one closed figure for each rectangle, in 28.4 coordinates, so a right
// edge of 10 becomes 160. The caller owns it and frees it with EngDeletePath.
WINBASEAPI PATHOBJ* APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
    EngineClip* c = clip_of(pco);
    if (!c || c->rects.empty()) return nullptr;
    auto* p = new EnginePath;
    for (const RECTL& r : c->rects) {
        // Counter-clockwise from the top right corner, as rectangles are written.
        p->move_to({r.right * 16, r.top * 16});
        p->line_to({r.left * 16, r.top * 16});
        p->line_to({r.left * 16, r.bottom * 16});
        p->line_to({r.right * 16, r.bottom * 16});
        p->close_figure();
    }
    return &p->po;
}

// ---- BRUSHOBJ ---------------------------------------------------------------------------------

WINBASEAPI PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
    EngineBrush* b = brush_of(pbo);
    if (!b || cj == 0 || cj > 0x4000000) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The brush owns this zeroed memory. A second call replaces it, so a pointer from an earlier
    // call must not be kept.
    b->rbrush.assign(cj, 0);
    b->bo.pvRbrush = b->rbrush.data();
    return b->bo.pvRbrush;
}

WINBASEAPI PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
    EngineBrush* b = brush_of(pbo);
    // A brush that the engine did not make just gives back the pointer in its own field.
    if (!b) return pbo ? pbo->pvRbrush : nullptr;
    // Realization waits until a driver first asks for it, and is skipped for solid brushes and for
    // brushes without a callback.
    if (!b->bo.pvRbrush && !b->tried && b->bo.iSolidColor == 0xFFFFFFFF && b->realize) {
        // Set before the call, so a callback that asks for the brush again does not recurse and
        // one that failed is not run at the next request.
        b->tried = true;
        // Lives on the stack for this one call, so the callback must not keep its address.
        XLATEOBJ xlo{};
        xlo.flXlate = b->palette.empty() ? XO_TRIVIAL : XO_TABLE;
        xlo.cEntries = ULONG(b->palette.size());
        xlo.pulXlate = b->palette.empty() ? nullptr : b->palette.data();
        // The callback is expected to get its memory from BRUSHOBJ_pvAllocRbrush; on failure
        // whatever it allocated is dropped, so null is returned.
        if (!b->realize(&b->bo, b->target, &b->pattern, nullptr, &xlo, b->hatch)) {
            b->rbrush.clear();
            b->bo.pvRbrush = nullptr;
        }
    }
    return b->bo.pvRbrush;
}

WINBASEAPI ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) { return pbo ? pbo->iSolidColor : 0xFFFFFFFF; }

// ---- XLATEOBJ, XFORMOBJ -------------------------------------------------------------------------

WINBASEAPI ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
    if (!pxlo || (pxlo->flXlate & XO_TRIVIAL)) return iColor;
    // An index past the end of the table gives 0 instead of reading beyond it.
    if ((pxlo->flXlate & XO_TABLE) && pxlo->pulXlate) return iColor < pxlo->cEntries ? pxlo->pulXlate[iColor] : 0;
    // Blue-green-red pixels (a DIB's) to the device's red-green-blue.
    if ((pxlo->iSrcType & PAL_BGR) && (pxlo->iDstType & PAL_RGB))
        return ((iColor & 0xFF) << 16) | (iColor & 0xFF00) | ((iColor >> 16) & 0xFF);
    return iColor;
}

WINBASEAPI BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) {
    EngineXform* x = xform_of(pxo);
    // Relies on the XF_ modes being numbered from 0 with XF_INV_FXTOL the last.
    if (!x || !pvIn || !pvOut || iMode > XF_INV_FXTOL || cPoints > 0x0FFFFFFF) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const XFORML& m = x->m;
    double a = m.eM11, b = m.eM12, c = m.eM21, d = m.eM22, ex = m.eDx, ey = m.eDy;
    bool inverse = iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL;
    if (inverse) {
        double det = a * d - b * c;
        // A matrix that flattens the plane has no inverse; this fails before any output point is
        // written.
        if (det == 0) {
            layer::set_error(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The inverse offset is the old offset run through the inverted matrix and negated. With a
        // scale of 2 and an offset of 10, 5 maps to 20; the inverse has scale 0.5 and offset -5
        // and maps 20 back to 5.
        double iex = -(ex * ia + ey * ic), iey = -(ex * ib + ey * id);
        a = ia, b = ib, c = ic, d = id, ex = iex, ey = iey;
    }
    // Points are POINTL; the FX side is 28.4 (XF_LTOFX gives it, XF_INV_FXTOL takes it).
    double in_scale = iMode == XF_INV_FXTOL ? 1.0 / 16 : 1.0;
    double out_scale = iMode == XF_LTOFX ? 16.0 : 1.0;
    const POINTL* src = static_cast<const POINTL*>(pvIn);
    POINTL* dst = static_cast<POINTL*>(pvOut);
    for (ULONG i = 0; i < cPoints; ++i) {
        // Both coordinates are read before dst[i] is written, so the input and output arrays may
        // be the same. With the scale and offset above, XF_LTOFX turns 5 into 20 * 16 = 320.
        double px = src[i].x * in_scale, py = src[i].y * in_scale;
        double qx = (px * a + py * c + ex) * out_scale, qy = (px * b + py * d + ey) * out_scale;
        dst[i] = POINTL{round_half_away(qx), round_half_away(qy)};
    }
    return TRUE;
}

WINBASEAPI ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
    EngineXform* x = xform_of(pxo);
    if (!x) return GX_IDENTITY;
    if (pxform) *pxform = x->m;
    const XFORML& m = x->m;
    // Tested from the most general kind down, so a matrix that both scales and shifts is reported
    // as GX_SCALE.
    if (m.eM12 != 0.0f || m.eM21 != 0.0f) return GX_GENERAL;
    if (m.eM11 != 1.0f || m.eM22 != 1.0f) return GX_SCALE;
    if (m.eDx != 0.0f || m.eDy != 0.0f) return GX_OFFSET;
    return GX_IDENTITY;
}

// ---- test hooks -------------------------------------------------------------------------------

WINBASEAPI PATHOBJ* WINAPI WinLayerPathCreate(void) { return &(new EnginePath)->po; }

WINBASEAPI BOOL WINAPI WinLayerPathAdd(PATHOBJ* ppo, ULONG kind, const POINTFIX* points, ULONG count) {
    EnginePath* p = path_of(ppo);
    // Closing a figure (kind 3) is the one operation that needs no points.
    if (!p || (kind != 3 && !points)) return FALSE;
    switch (kind) {
        case 0:
            if (count != 1) return FALSE;
            p->move_to(points[0]);
            return TRUE;
        case 1:
            for (ULONG i = 0; i < count; ++i) p->line_to(points[i]);
            return TRUE;
        case 2:
            if (count % 3) return FALSE;
            for (ULONG i = 0; i < count; i += 3) p->bezier_to(points + i);
            return TRUE;
        case 3:
            p->close_figure();
            return TRUE;
        case 4:
            // A raw record, as an engine may hand it (flags in count's high word).
            p->records.push_back({count >> 16, std::vector<POINTFIX>(points, points + (count & 0xFFFF))});
            return TRUE;
        default:
            return FALSE;
    }
}

WINBASEAPI CLIPOBJ* WINAPI WinLayerClipCreate(const RECTL* rects, ULONG count, const RECTL* draw) {
    if ((!rects && count) || !draw) return nullptr;
    auto* c = new EngineClip;
    // With a count of 0, null rects are accepted and make an empty region.
    c->set(std::vector<RECTL>(rects, rects + count), *draw);
    return &c->co;
}

WINBASEAPI VOID WINAPI WinLayerClipDelete(CLIPOBJ* pco) { delete clip_of(pco); }

WINBASEAPI BRUSHOBJ* WINAPI WinLayerBrushCreate(ULONG solid, ULONG hatch, const ULONG* palette, ULONG cPalette,
                                                const SURFOBJ* pattern, PFN_WinLayerRealizeBrush realize,
                                                SURFOBJ* target) {
    auto* b = new EngineBrush;
    b->bo.iSolidColor = solid;
    b->hatch = hatch;
    if (palette) b->palette.assign(palette, palette + cPalette);
    if (pattern) {
        // The copied header still refers to the caller's bits; they are copied below and the
        // pointers redirected when the pattern has both an address and a size.
        b->pattern = *pattern;
        if (pattern->pvBits && pattern->cjBits) {
            const BYTE* bytes = static_cast<const BYTE*>(pattern->pvBits);
            b->bits.assign(bytes, bytes + pattern->cjBits);
            b->pattern.pvBits = b->bits.data();
            // The stride is computed from width and format, not taken from the pattern's lDelta,
            // so rows must lie in pvBits with exactly that spacing.
            LONG stride = pattern_stride(pattern->sizlBitmap.cx, pattern->iBitmapFormat);
            bool topdown = pattern->fjBitmap & BMF_TOPDOWN;
            b->pattern.lDelta = topdown ? stride : -stride;
            // A bottom-up pattern starts at its last row in memory: with stride 4 and 8 rows,
            // pvScan0 is 28 bytes in and lDelta is -4.
            b->pattern.pvScan0 = topdown ? b->bits.data()
                                         : b->bits.data() + size_t(stride) * (pattern->sizlBitmap.cy - 1);
        }
    }
    b->realize = realize;
    // Kept as a plain pointer, so the target must still exist when the brush is realized.
    b->target = target;
    return &b->bo;
}

WINBASEAPI VOID WINAPI WinLayerBrushDelete(BRUSHOBJ* pbo) { delete brush_of(pbo); }

WINBASEAPI XFORMOBJ* WINAPI WinLayerXformCreate(const XFORML* m) {
    auto* x = new EngineXform;
    if (m) x->m = *m;
    return &x->xo;
}

WINBASEAPI VOID WINAPI WinLayerXformDelete(XFORMOBJ* pxo) { delete xform_of(pxo); }
