// Engine services of the text objects: FONTOBJ_* and STROBJ_*.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "layer.h"
#include "text_objects.h"
#include "win/gdi_testing.h"

namespace gdi {

// Presents realized fonts and laid-out strings to printer drivers as FONTOBJ and STROBJ. An
// EngineFont wraps either an engine realization or a device font of the printer, and the FONTOBJ
// calls branch on device_font, since the engine has no glyph images for the latter. Results are
// handed out as pointers into buffers the font owns, so they last no longer than the font, and
// glyph data only until the next glyph is asked for. An EngineString gives its glyphs in one batch
// and renders their bitmaps when a driver first asks.
EngineFont::EngineFont(std::shared_ptr<fonts::Realization> r) : font(std::move(r)) {
    add_live(this);
    // Read through font, because r is empty after the move.
    fo.iUniq = font->uniq;
    fo.iFace = 0;
    fo.cxMax = ULONG(std::max<LONG>(1, font->text_metrics().tmMaxCharWidth));
    fo.flFontType = font->flags;
    fo.iTTUniq = font->tt_uniq;
    fo.iFile = font->tt_uniq;
    fo.sizLogResPpi = SIZE{font->dpi_x, font->dpi_y};
    // The em in points: 100 pixels at 600 dpi are 12.
    fo.ulStyleSize = ULONG(std::lround(font->em * 72.0 / font->dpi_y));
    fo.pvProducer = this;
    xform.m = font->xform;
}

EngineFont::EngineFont(std::shared_ptr<DeviceRealization> r, const DeviceRealization& d)
    : device_font(&d), device_font_ref(std::move(r)) {
    add_live(this);
    fo.iUniq = d.uniq;
    fo.iFace = d.face->number;
    fo.cxMax = ULONG(std::max<LONG>(1, d.tm.tmMaxCharWidth));
    fo.flFontType = d.flags;
    fo.iTTUniq = 0;
    fo.iFile = 0;
    fo.sizLogResPpi = SIZE{d.dpi_x, d.dpi_y};
    // A resolution of 0 is taken as 72, which makes the size equal to the em and avoids a division
    // by zero.
    fo.ulStyleSize = ULONG(std::lround(d.em * 72.0 / (d.dpi_y ? d.dpi_y : 72)));
    fo.pvProducer = this;
    xform.m = d.xform;
}

EngineFont::~EngineFont() { drop_live(this); }

// Gives null for an address that is not registered; the FONTOBJ calls below test for that before
// they touch the font.
EngineFont* font_of(FONTOBJ* pfo) { return is_live(pfo) ? reinterpret_cast<EngineFont*>(pfo) : nullptr; }

EngineString::EngineString() { add_live(this); }
EngineString::~EngineString() { drop_live(this); }

void EngineString::set(std::vector<GLYPHPOS> g, std::vector<WCHAR> t, FLONG accel, const RECTL& background) {
    // Takes over the arrays first, because so.pgp and so.pwszOrg below point into them. Resizing
    // either array later would leave those pointers dangling.
    glyphs = std::move(g);
    text = std::move(t);
    so.cGlyphs = ULONG(glyphs.size());
    so.flAccel = accel;
    // Zero means no fixed advance: the position of each glyph stands in its GLYPHPOS.
    so.ulCharInc = 0;
    so.rclBkGround = background;
    so.pgp = glyphs.empty() ? nullptr : glyphs.data();
    so.pwszOrg = text.empty() ? nullptr : text.data();
    enumerated = false;
}

static_assert(offsetof(EngineFont, fo) == 0 && offsetof(EngineString, so) == 0, "object first");

namespace {
EngineString* string_of(STROBJ* pstro) { return is_live(pstro) ? reinterpret_cast<EngineString*>(pstro) : nullptr; }
}  // namespace

}  // namespace gdi

using namespace gdi;

WINBASEAPI ULONG APIENTRY FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg) {
    EngineFont* f = font_of(pfo);
    if (!f) return 0;
    if (f->device_font) {
        const auto& map = f->device_font->face->map;
        // With a null phg nothing is written and the count alone is returned, so a caller can size
        // its array first.
        if (phg)
            for (size_t i = 0; i < map.size(); ++i) phg[i] = map[i].second;
        return ULONG(map.size());
    }
    ULONG n = f->font->glyph_count;
    if (phg) {
        ULONG i = 0;
        // Engine glyph handles are simply the indices from 0 to n - 1. For n = 20 this loop writes
        // two blocks of 8 and the next one the last 4.
        for (; i + 8 <= n; i += 8)
#pragma GCC unroll 8
            for (ULONG k = 0; k < 8; ++k) phg[i + k] = i + k;
        for (; i < n; ++i) phg[i] = i;
    }
    return n;
}

WINBASEAPI ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
    EngineFont* f = font_of(pfo);
    // The printer draws device fonts itself: the engine has no glyphs of them.
    if (!f || f->device_font || !phg || !ppvGlyph || cGlyph != 1 || (iMode != FO_GLYPHBITS && iMode != FO_PATHOBJ)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const fonts::Realization& r = *f->font;
    HGLYPH hg = phg[0];
    fonts::GlyphMetrics m;
    r.metrics(hg, m);
    GLYPHDATA gd{};
    gd.hg = hg;
    // Whole pixels to 28.4: an advance of 12 becomes 192.
    gd.fxD = m.advance * 16;
    gd.fxA = m.fxA;
    gd.fxAB = m.fxAB;
    gd.fxInkTop = m.fxInkTop;
    gd.fxInkBottom = m.fxInkBottom;
    gd.rclInk = m.ink;
    // 28.36: whole pixels in the high part, 32 fraction bits beyond the 28.4 point.
    gd.ptqD.x.QuadPart = LONGLONG(std::llround(m.dx * 16.0 * 4294967296.0));
    gd.ptqD.y.QuadPart = LONGLONG(std::llround(m.dy * 16.0 * 4294967296.0));
    if (iMode == FO_GLYPHBITS) {
        fonts::GlyphImage img;
        if (!r.bitmap(hg, img)) {
            layer::set_error(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // A blank glyph has no bits but still gets one byte, so aj is never empty.
        size_t bytes = offsetof(GLYPHBITS, aj) + std::max<size_t>(img.bits.size(), 1);
        // One buffer holds the GLYPHDATA and, right behind it, the GLYPHBITS rounded up to 4
        // bytes, 13 becoming 16. Refilling it ends the life of the glyph returned before, and gb
        // must be taken after this line because the storage may move.
        f->handed_out.assign(sizeof(GLYPHDATA) + ((bytes + 3) & ~size_t(3)), 0);
        auto* gb = reinterpret_cast<GLYPHBITS*>(f->handed_out.data() + sizeof(GLYPHDATA));
        gb->ptlOrigin = img.origin;
        gb->sizlBitmap = img.size;
        if (!img.bits.empty()) std::memcpy(gb->aj, img.bits.data(), img.bits.size());
        gd.gdf.pgb = gb;
    } else {
        // The outline is built apart from the font, so a failure leaves the path handed out
        // earlier in place.
        auto path = std::make_unique<EnginePath>();
        if (!r.outline(hg, *path)) {
            layer::set_error(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Deletes the path of the previous outline request.
        f->glyph_path = std::move(path);
        f->handed_out.assign(sizeof(GLYPHDATA), 0);
        gd.gdf.ppo = &f->glyph_path->po;
        PATHOBJ_vEnumStart(&f->glyph_path->po);
    }
    // Copied last, once gdf holds its pointer to the bitmap or the path.
    std::memcpy(f->handed_out.data(), &gd, sizeof gd);
    *ppvGlyph = f->handed_out.data();
    return 1;
}

WINBASEAPI IFIMETRICS* APIENTRY FONTOBJ_pifi(FONTOBJ* pfo) {
    EngineFont* f = font_of(pfo);
    if (!f) return nullptr;
    // The metrics belong to the face or the realization; the cast just fits the DDI's type, and
    // callers must not write to them.
    if (f->device_font) return const_cast<IFIMETRICS*>(f->device_font->face->ifim());
    return const_cast<IFIMETRICS*>(f->font->ifimetrics());
}

WINBASEAPI XFORMOBJ* APIENTRY FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
    EngineFont* f = font_of(pfo);
    // Lies inside the font, so it is not deleted separately. XFORMOBJ_bApplyXform accepts it
    // because an EngineXform registers itself when constructed.
    return f ? &f->xform.xo : nullptr;
}

WINBASEAPI VOID APIENTRY FONTOBJ_vGetInfo(FONTOBJ* pfo, ULONG cjSize, FONTINFO* pfi) {
    EngineFont* f = font_of(pfo);
    if (!f || !pfi) return;
    if (f->device_font) {
        FONTINFO info{};
        info.cjThis = sizeof info;
        info.cGlyphsSupported = ULONG(f->device_font->face->map.size());
        // A caller with a smaller structure gets just the leading part, while cjThis still tells
        // the full size.
        std::memcpy(pfi, &info, std::min<ULONG>(cjSize, sizeof info));
        return;
    }
    const fonts::Realization& r = *f->font;
    FONTINFO info{};
    info.cjThis = sizeof info;
    info.flCaps = 0;
    info.cGlyphsSupported = r.glyph_count;
    // The largest glyph bitmap: the font box at the em, turned either way.
    const IFIMETRICS* ifi = r.ifimetrics();
    // Pixels for each font unit. A width scale under 1 is not applied, so the estimate does not
    // shrink for narrowed fonts.
    double scale = r.em / r.units_per_em * std::max(1.0, r.width_scale);
    double w = (ifi->rclFontBox.right - ifi->rclFontBox.left) * scale + 2;
    double h = (ifi->rclFontBox.top - ifi->rclFontBox.bottom) * scale + 2;
    // The diagonal of a square is about 1.42 times its side, so 1.5 covers a box at any angle. For
    // w = 100 and h = 80, side is 150 and the bits take 19 * 150 = 2850 bytes.
    double side = std::max(w, h) * 1.5;
    double bytes = std::ceil(side / 8) * side + offsetof(GLYPHBITS, aj);
    info.cjMaxGlyph1 = bytes > 0xFFFFFFF ? 0xFFFFFFF : ULONG(bytes);
    std::memcpy(pfi, &info, std::min<ULONG>(cjSize, sizeof info));
}

WINBASEAPI FD_GLYPHSET* APIENTRY FONTOBJ_pfdg(FONTOBJ* pfo) {
    EngineFont* f = font_of(pfo);
    if (!f) return nullptr;
    if (f->device_font) {
        const auto& gs = f->device_font->face->glyphset;
        return gs.empty() ? nullptr : reinterpret_cast<FD_GLYPHSET*>(const_cast<BYTE*>(gs.data()));
    }
    // Built at the first request and kept. The runs hold absolute pointers into this same buffer,
    // so it must not be resized or copied elsewhere afterwards.
    if (f->glyphset.empty()) {
        const auto& runs = f->font->unicode_runs();
        size_t glyphs = 0;
        for (const auto& r : runs) glyphs += r.glyphs.size();
        // Room for at least one run is kept, as the structure itself declares one, even when the
        // font maps no characters.
        size_t nruns = std::max<size_t>(runs.size(), 1);
        size_t head = offsetof(FD_GLYPHSET, awcrun) + nruns * sizeof(WCRUN);
        f->glyphset.assign(head + glyphs * sizeof(HGLYPH), 0);
        auto* gs = reinterpret_cast<FD_GLYPHSET*>(f->glyphset.data());
        gs->cjThis = ULONG(f->glyphset.size());
        gs->flAccel = 0;
        gs->cGlyphsSupported = ULONG(glyphs);
        gs->cRuns = ULONG(runs.size());
        // The handles of all runs lie one after another behind the run array, and hg moves on
        // through them: with runs of 3 and 5 glyphs, the second run's phg is 3 handles in.
        auto* hg = reinterpret_cast<HGLYPH*>(f->glyphset.data() + head);
        for (size_t i = 0; i < runs.size(); ++i) {
            gs->awcrun[i].wcLow = WCHAR(runs[i].first);
            gs->awcrun[i].cGlyphs = USHORT(runs[i].glyphs.size());
            gs->awcrun[i].phg = hg;
            for (ULONG g : runs[i].glyphs) *hg++ = g;
        }
    }
    return reinterpret_cast<FD_GLYPHSET*>(f->glyphset.data());
}

WINBASEAPI PVOID APIENTRY FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) {
    EngineFont* f = font_of(pfo);
    if (!f || f->device_font) {
        // The size is set to 0 here too, so a caller that looks at it alone sees that there is no
        // file.
        if (pcjFile) *pcjFile = 0;
        return nullptr;
    }
    ULONG size = 0;
    const BYTE* data = f->font->file_data(size);
    if (pcjFile) *pcjFile = size;
    return const_cast<BYTE*>(data);
}

WINBASEAPI VOID APIENTRY STROBJ_vEnumStart(STROBJ* pstro) {
    // Lets the batch be handed out again; bitmaps already rendered are kept.
    if (EngineString* s = string_of(pstro)) s->enumerated = false;
}

namespace {
// Hands the whole string out at once, so the result is FALSE, meaning no more to come, even when
// glyphs were delivered. Callers must go by *pc; a second call without STROBJ_vEnumStart gives 0.
BOOL enumerate(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos, bool bits) {
    EngineString* s = string_of(pstro);
    if (!s || !pc || !ppgpos) {
        if (pc) *pc = 0;
        return FALSE;
    }
    // One batch of all glyphs.
    if (s->enumerated) {
        *pc = 0;
        *ppgpos = nullptr;
        return FALSE;
    }
    s->enumerated = true;
    // A device font's glyphs have no bitmaps here: the printer draws them.
    if (bits && s->font && s->font->font && s->defs.empty() && !s->glyphs.empty()) {
        // Both arrays get their full size before the loop, because each pgdf stores the address of
        // an element of defs.
        s->defs.resize(s->glyphs.size());
        s->bits.resize(s->glyphs.size());
        for (size_t i = 0; i < s->glyphs.size(); ++i) {
            fonts::GlyphImage img;
            GLYPHBITS* gb = nullptr;
            if (s->font->font->bitmap(s->glyphs[i].hg, img)) {
                s->bits[i].assign(offsetof(GLYPHBITS, aj) + std::max<size_t>(img.bits.size(), 1), 0);
                gb = reinterpret_cast<GLYPHBITS*>(s->bits[i].data());
                gb->ptlOrigin = img.origin;
                gb->sizlBitmap = img.size;
                if (!img.bits.empty()) std::memcpy(gb->aj, img.bits.data(), img.bits.size());
            }
            s->defs[i].pgb = gb;
            // A glyph whose bitmap cannot be made keeps its place in the batch with a null pgdf.
            s->glyphs[i].pgdf = gb ? &s->defs[i] : nullptr;
        }
    }
    *pc = s->so.cGlyphs;
    *ppgpos = s->so.pgp;
    return FALSE;
}
}  // namespace

WINBASEAPI BOOL APIENTRY STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
    return enumerate(pstro, pc, ppgpos, true);
}

WINBASEAPI BOOL APIENTRY STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
    // Skips the rendering, so pgdf stays null unless an earlier STROBJ_bEnum filled it in.
    return enumerate(pstro, pc, ppgpos, false);
}

WINBASEAPI DWORD APIENTRY STROBJ_dwGetCodePage(STROBJ* pstro) {
    EngineString* s = string_of(pstro);
    return s ? s->code_page : 0;
}

// ---- test hooks -------------------------------------------------------------------------------

WINBASEAPI FONTOBJ* WINAPI WinLayerFontCreate(const LOGFONTW* lf, LONG dpi) {
    if (!lf) return nullptr;
    // One resolution serves both directions.
    auto r = fonts::realize(*lf, dpi, dpi);
    if (!r) return nullptr;
    return &(new EngineFont(r))->fo;
}

WINBASEAPI VOID WINAPI WinLayerFontDelete(FONTOBJ* pfo) { delete font_of(pfo); }

WINBASEAPI STROBJ* WINAPI WinLayerStrCreate(FONTOBJ* pfo, const HGLYPH* glyphs, const POINTL* origins, ULONG count,
                                            LPCWSTR text, FLONG accel, const RECTL* background) {
    if (count && (!glyphs || !origins)) return nullptr;
    auto* s = new EngineString;
    // Borrowed, not owned: the font must outlive the string. With no valid font the string still
    // enumerates, but without bitmaps.
    s->font = font_of(pfo);
    std::vector<GLYPHPOS> g(count);
    for (ULONG i = 0; i < count; ++i) g[i] = GLYPHPOS{glyphs[i], nullptr, origins[i]};
    std::vector<WCHAR> t;
    // Copies exactly count characters and looks for no terminator, so text must be at least that
    // long.
    if (text) t.assign(text, text + count);
    s->set(std::move(g), std::move(t), accel, background ? *background : RECTL{0, 0, 0, 0});
    return &s->so;
}

WINBASEAPI VOID WINAPI WinLayerStrDelete(STROBJ* pstro) { delete string_of(pstro); }
