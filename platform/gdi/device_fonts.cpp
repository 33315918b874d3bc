// Device fonts: the driver's font descriptions (DrvQueryFont, DrvQueryFontTree), the mapper's
// exact-name choice among them, and their realizations with the metrics the driver gives
// (DrvQueryFontData QFD_MAXEXTENTS, DrvQueryAdvanceWidths).
#include "device_fonts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "dc.h"
#include "layer.h"
#include "text_objects.h"

namespace gdi {

// Asks the printer driver for its font descriptions once, then turns a LOGFONTW into a scaled,
// rotated device font with its metrics. load_faces copies each description into faces;
// realize_device_font picks one by name, computes em, matrix and flags, and asks the driver for
// the extents. Results are cached in realized under the LOGFONTW bytes and the resolution.
// Realizations point into faces, so that vector must not change once it is loaded. The mutex
// guards loading and the cache, but is not held while a font is being built.
struct DeviceFontState {
    std::mutex mu;
    bool loaded = false;
    std::vector<DeviceFace> faces;
    std::map<std::string, std::shared_ptr<DeviceRealization>> realized;
};

namespace {

// An offset of 0 means the string is absent. The text ends at its NUL or at limit, whichever comes
// first: with limit 100 and offset 90 at most 5 characters are read.
std::u16string ifi_text(const IFIMETRICS* ifi, PTRDIFF offset, size_t limit) {
    std::u16string s;
    if (!offset || offset < 0 || size_t(offset) >= limit) return s;
    const WCHAR* p = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + offset);
    size_t max = (limit - size_t(offset)) / 2;
    for (size_t i = 0; i < max && p[i]; ++i) s += p[i];
    return s;
}

// A copy of a glyph set with its runs pointing into the copy.
std::vector<BYTE> copy_glyphset(const FD_GLYPHSET* gs, std::vector<std::pair<WCHAR, HGLYPH>>& map) {
    // The runs keep addresses inside this buffer. Moving the vector keeps them valid; a copy of it
    // would still point into the old buffer, so a DeviceFace is moved into the list.
    std::vector<BYTE> out;
    // An empty result leaves map as it was, so the face then has no characters.
    if (!gs || gs->cRuns > 0x10000) return out;
    size_t glyphs = 0;
    for (ULONG r = 0; r < gs->cRuns; ++r) glyphs += gs->awcrun[r].cGlyphs;
    // The handles of all runs follow the run array in one block. At least one run is counted, as
    // the structure itself declares one.
    size_t head = offsetof(FD_GLYPHSET, awcrun) + std::max<ULONG>(gs->cRuns, 1) * sizeof(WCRUN);
    out.assign(head + glyphs * sizeof(HGLYPH), 0);
    auto* copy = reinterpret_cast<FD_GLYPHSET*>(out.data());
    copy->cjThis = ULONG(out.size());
    copy->flAccel = gs->flAccel;
    copy->cGlyphsSupported = ULONG(glyphs);
    copy->cRuns = gs->cRuns;
    auto* hg = reinterpret_cast<HGLYPH*>(out.data() + head);
    map.reserve(map.size() + glyphs);
    for (ULONG r = 0; r < gs->cRuns; ++r) {
        const WCRUN& run = gs->awcrun[r];
        copy->awcrun[r].wcLow = run.wcLow;
        copy->awcrun[r].cGlyphs = run.cGlyphs;
        copy->awcrun[r].phg = hg;
        for (USHORT i = 0; i < run.cGlyphs; ++i) {
            // A run without a handle table uses the character codes themselves as handles.
            HGLYPH h = run.phg ? run.phg[i] : HGLYPH(run.wcLow + i);
            *hg++ = h;
            map.emplace_back(WCHAR(run.wcLow + i), h);
        }
    }
    // A glyph set's runs come in ascending order: the map is then sorted already.
    auto before = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Finds the first neighbours that are out of order or equal, and sorts only then.
    // DeviceFace::glyph_of does a binary search, so the order is required.
    if (std::adjacent_find(map.begin(), map.end(), [&](const auto& a, const auto& b) { return !before(a, b); }) !=
        map.end())
        std::sort(map.begin(), map.end(), before);
    return out;
}

// The caller holds st.mu. The flag is set first, so a driver without font hooks gives an empty
// list and is not asked again.
void load_faces(Device& dev, DeviceFontState& st) {
    st.loaded = true;
    auto query = dev.driver ? dev.driver->hook<PFN_DrvQueryFont>(INDEX_DrvQueryFont) : nullptr;
    auto tree = dev.driver ? dev.driver->hook<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree) : nullptr;
    if (!query || !dev.dhpdev) return;
    // The driver numbers its fonts from 1.
    for (ULONG n = 1; n <= dev.devinfo.cFonts && n <= 0x10000; ++n) {
        ULONG_PTR id = 0;
        const IFIMETRICS* ifi = query(dev.dhpdev, 0, n, &id);
        // A font with no description, or one whose stated size is below the structure or above 1
        // MiB, is skipped; the others still load.
        if (!ifi || ifi->cjThis < sizeof(IFIMETRICS) || ifi->cjThis > (1u << 20)) continue;
        DeviceFace f;
        f.number = n;
        f.ifi.assign(reinterpret_cast<const BYTE*>(ifi), reinterpret_cast<const BYTE*>(ifi) + ifi->cjThis);
        // The name offsets count from the start of the structure, so they are resolved in the
        // copy.
        const IFIMETRICS* own = f.ifim();
        f.face = ifi_text(own, own->dpwszFaceName, own->cjThis);
        f.unique = ifi_text(own, own->dpwszUniqueName, own->cjThis);
        f.style = ifi_text(own, own->dpwszStyleName, own->cjThis);
        f.weight = own->usWinWeight;
        f.italic = (own->fsSelection & 0x01) != 0;
        if (tree) {
            id = 0;
            f.glyphset = copy_glyphset(static_cast<const FD_GLYPHSET*>(tree(dev.dhpdev, 0, n, QFT_GLYPHSET, &id)), f.map);
            id = 0;
            // The pair array has no count: it ends at an entry whose characters and kerning are
            // all zero. Counting stops at 0x10000 pairs in any case.
            if (auto* kp = static_cast<const FD_KERNINGPAIR*>(tree(dev.dhpdev, 0, n, QFT_KERNPAIRS, &id)))
                for (; f.kern_pairs < 0x10000 && (kp->wcFirst || kp->wcSecond || kp->fwdKern); ++kp) ++f.kern_pairs;
        }
        // A face without a face name is dropped, even if it has a unique name.
        if (!f.face.empty()) st.faces.push_back(std::move(f));
    }
}

DeviceFontState& state_of(Device& dev) {
    if (!dev.fonts) dev.fonts = std::make_shared<DeviceFontState>();
    return *dev.fonts;
}

// The key is raw bytes, so two equal requests match only if the characters after the end of the
// face name are equal too; realize_device_font zeroes them first.
std::string key_of(const LOGFONTW& lf, LONG dx, LONG dy) {
    std::string k(reinterpret_cast<const char*>(&lf), sizeof lf);
    k.append(reinterpret_cast<const char*>(&dx), sizeof dx);
    k.append(reinterpret_cast<const char*>(&dy), sizeof dy);
    return k;
}

}  // namespace

// Leaves hg untouched when the character is missing, so callers must look at the result first.
bool DeviceFace::glyph_of(WCHAR c, HGLYPH& hg) const {
    auto it = std::lower_bound(map.begin(), map.end(), c, [](const auto& e, WCHAR v) { return e.first < v; });
    if (it != map.end() && it->first == c) {
        hg = it->second;
        return true;
    }
    return false;
}

DeviceRealization::~DeviceRealization() = default;

// The map holds 16-bit characters, so anything above 0xFFFF gets the default glyph.
HGLYPH DeviceRealization::glyph_of(char32_t c) const {
    HGLYPH hg;
    if (c <= 0xFFFF && face->glyph_of(WCHAR(c), hg)) return hg;
    return default_glyph;
}

// Asks the driver once per glyph and keeps the answer. A failed query is kept as 0 as well and not
// repeated. The lock stays held during the driver call.
LONG DeviceRealization::advance(HGLYPH g) const {
    std::lock_guard<std::mutex> lock(mu);
    auto it = widths.find(g);
    if (it != widths.end()) return it->second;
    LONG w = 0;
    auto aw = device->driver ? device->driver->hook<PFN_DrvQueryAdvanceWidths>(INDEX_DrvQueryAdvanceWidths) : nullptr;
    USHORT out = 0;
    HGLYPH h = g;
    // The driver answers in sixteenths of a pixel, rounded here to the nearest: 130 gives 8, 136
    // (8.5 pixels) gives 9.
    if (aw && own && aw(device->dhpdev, &own->fo, 0, &h, &out, 1)) w = (out + 8) / 16;
    widths.emplace(g, w);
    return w;
}

// Font units count upwards and device pixels downwards, hence the changed sign: an underline at
// -100 of 1000 units with em 50 lies 5 pixels below the baseline. Lines are at least 1 pixel
// thick, so they do not vanish at small sizes.
void DeviceRealization::decoration(LONG& under_pos, LONG& under_size, LONG& strike_pos, LONG& strike_size) const {
    const IFIMETRICS* ifi = face->ifim();
    double px = em / (ifi->fwdUnitsPerEm ? ifi->fwdUnitsPerEm : 1000);
    under_pos = LONG(std::lround(-ifi->fwdUnderscorePosition * px));
    under_size = std::max<LONG>(1, LONG(std::lround(ifi->fwdUnderscoreSize * px)));
    strike_pos = LONG(std::lround(-ifi->fwdStrikeoutPosition * px));
    strike_size = std::max<LONG>(1, LONG(std::lround(ifi->fwdStrikeoutSize * px)));
}

const std::vector<DeviceFace>& device_faces(Device& dev) {
    DeviceFontState& st = state_of(dev);
    std::lock_guard<std::mutex> lock(st.mu);
    if (!st.loaded) load_faces(dev, st);
    return st.faces;
}

// Null means that the device has no fonts, the request has no name or no face matches.
std::shared_ptr<DeviceRealization> realize_device_font(Device& dev, const LOGFONTW& in, LONG dpi_x, LONG dpi_y) {
    if (!dev.devinfo.cFonts) return nullptr;
    const std::vector<DeviceFace>& faces = device_faces(dev);
    LOGFONTW lf = in;
    bool ended = false;
    // Clears what follows the terminator, since the whole array becomes part of the cache key.
    for (int i = 0; i < LF_FACESIZE; ++i) {
        if (!lf.lfFaceName[i]) ended = true;
        if (ended) lf.lfFaceName[i] = 0;
    }
    std::u16string want;
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) want += lf.lfFaceName[i];
    if (want.empty()) return nullptr;
    // The face or PostScript name exactly (case aside), the closest weight and slant.
    const DeviceFace* best = nullptr;
    int best_score = INT_MAX;
    int weight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    for (const DeviceFace& f : faces) {
        if (!layer::equal_ci(f.face, want) && !layer::equal_ci(f.unique, want)) continue;
        // The slant outweighs the weight. For 700 upright, a 400 upright face scores 300 and a 700
        // italic one 2000, so the first wins and is emboldened later. On a tie the earlier face
        // stays.
        int score = std::abs(f.weight - weight) + ((f.italic != (lf.lfItalic != 0)) ? 2000 : 0);
        // A unique name identifies one face, so it beats every style score.
        if (layer::equal_ci(f.unique, want)) score = -1;
        if (score < best_score) {
            best = &f;
            best_score = score;
        }
    }
    if (!best) return nullptr;
    DeviceFontState& st = state_of(dev);
    std::string key = key_of(lf, dpi_x, dpi_y);
    {
        std::lock_guard<std::mutex> lock(st.mu);
        auto it = st.realized.find(key);
        if (it != st.realized.end()) return it->second;
    }
    const IFIMETRICS* ifi = best->ifim();
    auto r = std::make_shared<DeviceRealization>();
    r->uniq = fonts::new_uniq();
    r->face = best;
    r->device = &dev;
    r->logfont = lf;
    r->dpi_x = dpi_x;
    r->dpi_y = dpi_y;
    double units = ifi->fwdUnitsPerEm > 0 ? ifi->fwdUnitsPerEm : 1000;
    double cell = double(ifi->fwdWinAscender) + ifi->fwdWinDescender;
    // A negative height is the em itself. LONG_MIN is taken as the largest em.
    double h = lf.lfHeight == LONG_MIN ? fonts::kMaxEm : std::fabs(double(lf.lfHeight));
    // A positive height is the cell height: 60 with 1000 units and a cell of 1200 gives an em of
    // 50.
    if (lf.lfHeight > 0 && cell > 0) h = h * units / cell;
    // Height 0 means 10 points, rounded to whole pixels: 83 at 600 dpi.
    if (lf.lfHeight == 0) h = std::floor((10.0 * dpi_y + 36) / 72);
    r->em = std::clamp(h, 1.0, fonts::kMaxEm);
    double width_scale = 1;
    // The scale is the wanted average width over the natural one: 500 of 1000 units at em 50 is 25
    // pixels, so lfWidth 50 gives 2.
    if (lf.lfWidth && ifi->fwdAveCharWidth > 0)
        width_scale = std::clamp(std::fabs(double(lf.lfWidth)) / (ifi->fwdAveCharWidth * r->em / units), 1.0 / 64, 64.0);
    // Escapement is in tenths of a degree; whole turns are dropped.
    r->angle = std::fmod(double(lf.lfEscapement), 3600.0) / 10.0 * M_PI / 180.0;
    double cs = std::cos(r->angle), sn = std::sin(r->angle);
    // Makes right angles exact, as the cosine of 90 degrees comes out as a tiny non-zero number.
    if (std::fabs(cs) < 1e-12) cs = 0;
    if (std::fabs(sn) < 1e-12) sn = 0;
    double py = r->em / units, px = py * width_scale;
    r->xform.eM11 = FLOATL(px * cs);
    // Negative because device y points down: at 90 degrees the baseline runs up the page.
    r->xform.eM12 = FLOATL(-px * sn);
    r->xform.eM21 = FLOATL(py * sn);
    r->xform.eM22 = FLOATL(py * cs);
    r->flags = FO_TYPE_DEVICE;
    // Simulation is asked for only where the chosen face lacks the style.
    if (lf.lfWeight >= FW_SEMIBOLD && best->weight < FW_SEMIBOLD) r->flags |= FO_SIM_BOLD;
    if (lf.lfItalic && !best->italic) r->flags |= FO_SIM_ITALIC;
    BYTE cs8 = ifi->jWinCharSet;
    if (cs8 == SHIFTJIS_CHARSET || cs8 == HANGEUL_CHARSET || cs8 == GB2312_CHARSET || cs8 == CHINESEBIG5_CHARSET)
        r->flags |= FO_DBCS_FONT;
    if (!best->face.empty() && best->face[0] == u'@') r->flags |= FO_VERT_FACE;
    HGLYPH dflt;
    // Falls back to the space; with neither in the map the default glyph stays 0.
    if (best->glyph_of(ifi->wcDefaultChar, dflt) || best->glyph_of(u' ', dflt)) r->default_glyph = dflt;
    // The driver's extents query below needs this FONTOBJ.
    r->own = std::make_unique<EngineFont>(nullptr, *r);

    // The font's extents from the driver.
    if (auto fd = dev.driver->hook<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData))
        fd(dev.dhpdev, &r->own->fo, QFD_MAXEXTENTS, 0, nullptr, &r->dm, sizeof r->dm);
    TEXTMETRICW& tm = r->tm;
    // Ascent, descent and leading come in sixteenths of a pixel, so 800 is 50; cxMax is used as it
    // is. Without the hook they stay 0.
    tm.tmAscent = r->dm.fxMaxAscender / 16;
    tm.tmDescent = r->dm.fxMaxDescender / 16;
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - LONG(std::lround(r->em)));
    tm.tmExternalLeading = r->dm.lNonLinearExtLeading / 16;
    tm.tmAveCharWidth = LONG(std::lround(ifi->fwdAveCharWidth * px));
    tm.tmMaxCharWidth = LONG(r->dm.cxMax);
    tm.tmWeight = (r->flags & FO_SIM_BOLD) ? FW_BOLD : ifi->usWinWeight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = dpi_x;
    tm.tmDigitizedAspectY = dpi_y;
    tm.tmFirstChar = ifi->wcFirstChar;
    tm.tmLastChar = ifi->wcLastChar;
    tm.tmDefaultChar = ifi->wcDefaultChar;
    tm.tmBreakChar = ifi->wcBreakChar;
    tm.tmItalic = BYTE(best->italic || (r->flags & FO_SIM_ITALIC) ? 1 : 0);
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    bool fixed = (ifi->jWinPitchAndFamily & 3) == FIXED_PITCH;
    // Despite its name, TMPF_FIXED_PITCH marks a font of variable pitch.
    tm.tmPitchAndFamily = BYTE((ifi->jWinPitchAndFamily & 0xF0) | (fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_DEVICE);
    tm.tmCharSet = ifi->jWinCharSet;
    r->own->fo.cxMax = ULONG(std::max<LONG>(1, tm.tmMaxCharWidth));

    std::lock_guard<std::mutex> lock(st.mu);
    // If another thread has stored the same key meanwhile, emplace keeps that one and this result
    // is dropped, so all callers share one realization.
    auto [it, added] = st.realized.emplace(key, r);
    return it->second;
}

}  // namespace gdi
