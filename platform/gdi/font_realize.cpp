// Realized fonts: a face at a device transform, with its glyphs (FreeType's monochrome
// renders and unhinted outlines), advances, text metrics and IFIMETRICS.
#include <array>
#include <atomic>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "draw_objects.h"
#include "font_internal.h"
#include "layer.h"

namespace fonts {

namespace {

constexpr double kItalicShear = 0.375;  // the italic simulation's slant (x += 0.375 y)
// When a new glyph would take the cache of one realization past this size, cached() empties it
// completely.
constexpr size_t kGlyphCacheBytes = 8u << 20;

// One glyph as drawn and measured. With ok false there is no bitmap, but the advance in metrics is
// still usable.
struct CachedGlyph {
    GlyphImage image;
    GlyphMetrics metrics;
    bool ok = false;
};

// Rounds halves upwards for both signs: 2.5 gives 3 and -2.5 gives -2.
LONG round_l(double v) { return LONG(std::floor(v + 0.5)); }

}  // namespace

// The state behind a realization. realize() fills it in before sharing it; after that just the
// mutable members change. The runs and the glyph cache change under ft_lock(), and the slot arrays
// by single atomic words.
struct Realization::Impl {
    // The FT_Face is shared by realizations of different sizes, so each has a size object of its
    // own, which load() activates before use.
    FT_Size size = nullptr;
    FT_Matrix matrix{};   // the frame (escapement and italic shear), 16.16, y up
    double cos_a = 1, sin_a = 0;
    double px_x = 0, px_y = 0;  // device pixels per font unit
    // Empty unless mark_vertical() fills it, and glyphs past its end count as upright.
    std::vector<bool> vertical_glyph;  // '@' faces: the glyphs turned 90 degrees
    LONG vert_asc = 0, vert_desc = 0;  // font units: the em box above and below the baseline
    // Face tables read once.
    int win_ascent = 0, win_descent = 0, line_gap = 0, hhea_asc = 0, hhea_desc = 0;
    int avg_width = 0, max_advance = 0;
    int under_pos = 0, under_size = 0, strike_pos = 0, strike_size = 0;
    // These defaults stand when the face has no OS/2 table; read_tables() replaces them from it.
    WCHAR first_char = 0x20, last_char = 0xFF, default_char = 0x1F, break_char = 0x20;
    BYTE pitch_family = 0;
    int face_weight = FW_NORMAL;
    // The finished IFIMETRICS block, with its names and character sets behind the structure.
    std::vector<BYTE> ifi;
    mutable std::vector<Realization::Run> runs;
    mutable bool runs_made = false;
    // Shared pointers let a caller go on using a glyph after another thread has emptied the cache.
    mutable std::unordered_map<ULONG, std::shared_ptr<CachedGlyph>> cache;
    mutable size_t cache_bytes = 0;
    // The last characters and advances asked for, direct-mapped: text asks for the same few again
    // and again, and each is the face's charmap or the glyph cache otherwise. A slot is one word,
    // read and written without the FreeType lock: the rest of its key above 1 valid bit and the
    // answer (0: empty).
    static constexpr size_t kSlots = 256;
    mutable std::array<std::atomic<uint32_t>, kSlots> char_slots{};
    mutable std::array<std::atomic<uint32_t>, kSlots> advance_slots{};
    // The characters below 256 with both answers in one word: 1 valid bit, the advance (15
    // bits) and the glyph (16); 0 until asked, or when the advance does not fit.
    mutable std::array<std::atomic<uint32_t>, 256> low_chars{};
};

Realization::~Realization() {
    std::lock_guard<std::recursive_mutex> g(ft_lock());
    // The size belongs to the face, so it must be released while the face is open. Members are
    // destroyed after this body, which keeps the reference to the face alive until then. A
    // realization that failed early has no size.
    if (impl && impl->size) FT_Done_Size(impl->size);
}

namespace {

// The transform of one glyph in FreeType's space (device pixels, y up) and its offset.
void glyph_transform(const Realization& r, ULONG glyph, FT_Matrix& m, FT_Vector& delta) {
    const auto& im = *r.impl;
    // The start is the common frame; an upright glyph uses it unchanged and with no offset.
    m = im.matrix;
    delta = FT_Vector{0, 0};
    if (glyph < im.vertical_glyph.size() && im.vertical_glyph[glyph]) {
        // Turned 90 degrees counter-clockwise with its em box's top at the origin:
        // x' = ascent - y, y' = x - descent, then the frame.
        FT_Matrix a = m;
        // This is the frame times a quarter turn. With an identity frame it gives xx = 0, xy = -1,
        // yx = 1 and yy = 0, so (x, y) becomes (-y, x).
        m.xx = a.xy;
        m.xy = -a.xx;
        m.yx = a.yy;
        m.yy = -a.yx;
        // The offset is in 26.6 pixels, hence the factor 64. It is put through the frame as well,
        // because FreeType adds the offset after applying the matrix; dividing by 65536 removes
        // the matrix's 16.16 scale.
        double ax = im.vert_asc * im.px_y * 64, ay = -im.vert_desc * im.px_y * 64;
        delta.x = FT_Pos(std::lround((a.xx * ax + a.xy * ay) / 65536.0));
        delta.y = FT_Pos(std::lround((a.yx * ax + a.yy * ay) / 65536.0));
    }
}

// Loads a glyph at the realization's size and transform (under the lock).
bool load(const Realization& r, ULONG glyph, FT_Int32 flags) {
    FT_Face f = r.open->face;
    // Another realization of the same face may have left its own size active.
    if (FT_Activate_Size(r.impl->size)) return false;
    FT_Matrix m;
    FT_Vector d;
    glyph_transform(r, glyph, m, d);
    FT_Set_Transform(f, &m, &d);
    // Embedded bitmaps are refused since the transform applies to outlines.
    FT_Error e = FT_Load_Glyph(f, glyph, flags | FT_LOAD_NO_BITMAP);
    // The transform is a property of the shared face, so it is reset even when the load failed;
    // otherwise it would carry over to the next user.
    FT_Set_Transform(f, nullptr, nullptr);
    return e == 0;
}

// Numbers outside the face stand for glyph 0, the missing glyph.
ULONG clamp_glyph(const Realization& r, ULONG g) { return g < r.glyph_count ? g : 0; }

// Returns the glyph from the cache or builds it: first the advance from the design units, then the
// monochrome image, then the ink box from that image. A glyph that cannot be rendered is cached
// too, so the attempt is not repeated.
std::shared_ptr<CachedGlyph> cached(const Realization& r, ULONG glyph) {
    glyph = clamp_glyph(r, glyph);
    std::lock_guard<std::recursive_mutex> g(ft_lock());
    auto& im = *r.impl;
    auto it = im.cache.find(glyph);
    if (it != im.cache.end()) return it->second;
    auto c = std::make_shared<CachedGlyph>();
    // Advance along the baseline, from the face's design advance.
    FT_Fixed adv = 0;
    bool vert = glyph < im.vertical_glyph.size() && im.vertical_glyph[glyph];
    if (vert) {
        // A turned glyph advances by one em unless the face has vertical metrics of its own. Its
        // advance runs along the em's height and is therefore scaled by px_y rather than px_x.
        adv = r.units_per_em;
        if (FT_HAS_VERTICAL(r.open->face))
            FT_Get_Advance(r.open->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_VERTICAL_LAYOUT, &adv);
        c->metrics.advance = round_l(double(adv) * im.px_y);
    } else {
        FT_Get_Advance(r.open->face, glyph, FT_LOAD_NO_SCALE, &adv);
        c->metrics.advance = round_l(double(adv) * im.px_x);
    }
    // The rounded advance is split along the baseline. Device y runs down while the angle is
    // counter-clockwise, hence the minus sign.
    c->metrics.dx = c->metrics.advance * im.cos_a;
    c->metrics.dy = -c->metrics.advance * im.sin_a;
    if (load(r, glyph, FT_LOAD_TARGET_MONO)) {
        FT_GlyphSlot slot = r.open->face->glyph;
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        // The size is estimated from the outline's box before rendering, so that a huge glyph is
        // turned down without its bitmap being allocated. The 2 pixels allow for the edges being
        // rounded outwards.
        double w = double(box.xMax - box.xMin) / 64 + 2, h = double(box.yMax - box.yMin) / 64 + 2;
        if (w * h / 8 <= double(kMaxGlyphBytes) && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
            const FT_Bitmap& b = slot->bitmap;
            LONG cx = LONG(b.width), cy = LONG(b.rows);
            // Rows are packed to whole bytes, while FreeType's pitch may be wider; the copy below
            // goes row by row for that reason.
            size_t row = (size_t(cx) + 7) / 8;
            // bitmap_top counts upwards from the baseline, so its sign is turned for the y-down
            // image: a glyph starting 12 rows above the baseline has origin y = -12.
            c->image.origin = POINTL{slot->bitmap_left, -slot->bitmap_top};
            c->image.size = SIZEL{cx, cy};
            c->image.bits.assign(row * cy, 0);
            int pitch = b.pitch < 0 ? -b.pitch : b.pitch;
            for (LONG y = 0; y < cy && b.buffer; ++y) {
                // A negative pitch stores the rows bottom up.
                const BYTE* src = b.pitch < 0 ? b.buffer + size_t(pitch) * (cy - 1 - y) : b.buffer + size_t(pitch) * y;
                std::memcpy(&c->image.bits[row * y], src, std::min<size_t>(row, size_t(pitch)));
            }
            if (cx % 8)
                for (LONG y = 0; y < cy; ++y) c->image.bits[row * y + row - 1] &= BYTE(0xFF << (8 - cx % 8));
            c->ok = true;
        }
    }
    GlyphMetrics& m = c->metrics;
    const GlyphImage& img = c->image;
    m.ink = RECTL{img.origin.x, img.origin.y, img.origin.x + img.size.cx, img.origin.y + img.size.cy};
    // The fx values are in sixteenths of a pixel, and the ink top and bottom count upwards from
    // the baseline. An origin y of -12 with 15 rows gives a top of 192 and a bottom of -48.
    m.fxA = img.origin.x * 16;
    m.fxAB = (img.origin.x + img.size.cx) * 16;
    m.fxInkTop = -img.origin.y * 16;
    m.fxInkBottom = -(img.origin.y + img.size.cy) * 16;
    // The structure's own size is counted so that empty glyphs, such as the space, also add to the
    // total.
    size_t bytes = img.bits.size() + sizeof(CachedGlyph);
    if (im.cache_bytes + bytes > kGlyphCacheBytes) {
        // The whole cache is dropped at once, without tracking which glyphs were used last. The
        // new glyph goes in afterwards, so the cache is not left empty.
        im.cache.clear();
        im.cache_bytes = 0;
    }
    im.cache.emplace(glyph, c);
    im.cache_bytes += bytes;
    return c;
}

}  // namespace

// A character's slot word: its bits above the slot index (13 at most), 1, and the glyph (16).
constexpr uint32_t kSlotBits = 8;

// Tries the character's slot without a lock, then asks FreeType under it. U+3042 uses slot 0x42
// with key 0x610000; with glyph 0x34B the stored word is 0x61034B.
ULONG Realization::glyph_of(char32_t ch) const {
    std::atomic<uint32_t>& slot = impl->char_slots[ch % Impl::kSlots];
    const uint32_t key = ((uint32_t(ch) >> kSlotBits) << 17) | (1u << 16);
    // Relaxed order is enough because the key and the answer share one word: a reader sees a
    // matching pair or a different key.
    const uint32_t kept = slot.load(std::memory_order_relaxed);
    // Larger values would lose bits in the key's shift; 0x800000, for one, would match the slot of
    // character 0.
    if ((kept & ~0xFFFFu) == key && ch <= 0x1FFFFF) return kept & 0xFFFF;
    std::lock_guard<std::recursive_mutex> g(ft_lock());
    FT_UInt gi = FT_Get_Char_Index(open->face, ch);
    // Symbol fonts place their characters at 0xF000 and up, so 'A', 0x41, is also tried as 0xF041.
    if (!gi && open->symbol && ch < 0x100) gi = FT_Get_Char_Index(open->face, 0xF000 | ch);
    const ULONG glyph = gi < glyph_count ? gi : 0;
    // A missing character is kept as glyph 0 with the valid bit set, so repeated lookups of it are
    // just as quick.
    if (ch <= 0x1FFFFF && glyph <= 0xFFFF) slot.store(key | glyph, std::memory_order_relaxed);
    return glyph;
}

// Glyph 0 is the missing glyph, so any other number means that the face covers the character.
bool Realization::has_char(char32_t ch) const { return glyph_of(ch) != 0; }

// Fills in glyphs, and advances when adv is given, for a run of text. The slot tests of glyph_of()
// and advance() are repeated inline, so text already seen needs no lock or call; a miss goes to
// those methods, which fill the slots. The key layouts here must change together with theirs.
void Realization::glyph_run(const WCHAR* text, ULONG count, GLYPHPOS* pos, LONG* adv) const {
    const auto& chars = impl->char_slots;
    const auto& advances = impl->advance_slots;
    auto& low = impl->low_chars;
    for (ULONG i = 0; i < count; ++i) {
        const uint32_t ch = text[i];
        if (ch < 256) {
            // Zero means that the pair has not been stored yet, since a stored word has its top
            // bit set.
            uint32_t both = low[ch].load(std::memory_order_relaxed);
            if (!both) {
                const ULONG g = glyph_of(ch);
                const LONG a = advance(g);
                if (g <= 0xFFFF && a >= 0 && a <= 0x7FFF) {
                    // Glyph 0x24 with an advance of 9 is stored as 0x80090024.
                    both = 0x80000000u | (uint32_t(a) << 16) | g;
                    low[ch].store(both, std::memory_order_relaxed);
                } else {
                    // A pair that does not fit the word is answered directly and asked for again
                    // next time.
                    pos[i].hg = g;
                    pos[i].pgdf = nullptr;
                    if (adv) adv[i] = a;
                    continue;
                }
            }
            pos[i].hg = both & 0xFFFF;
            pos[i].pgdf = nullptr;
            if (adv) adv[i] = LONG((both >> 16) & 0x7FFF);
            continue;
        }
        const uint32_t kept = chars[ch % Impl::kSlots].load(std::memory_order_relaxed);
        const ULONG g = (kept & ~0xFFFFu) == (((ch >> kSlotBits) << 17) | (1u << 16)) ? kept & 0xFFFF : glyph_of(ch);
        pos[i].hg = g;
        pos[i].pgdf = nullptr;
        if (!adv) continue;
        const uint32_t a = advances[g % Impl::kSlots].load(std::memory_order_relaxed);
        // An advance slot is valid when its upper bits match the glyph number; the glyph limit
        // keeps larger numbers from matching by accident.
        adv[i] = (a & ~0x7FFFu) == (((g >> kSlotBits) << 16) | (1u << 15)) && g <= 0xFFFF ? LONG(a & 0x7FFF) : advance(g);
    }
}

// Builds the list of consecutive characters on the first call. It is not changed afterwards, so
// the reference returned stays good for the life of the realization.
const std::vector<Realization::Run>& Realization::unicode_runs() const {
    std::lock_guard<std::recursive_mutex> g(ft_lock());
    if (impl->runs_made) return impl->runs;
    impl->runs_made = true;
    FT_UInt gi = 0;
    FT_ULong ch = FT_Get_First_Char(open->face, &gi);
    // FreeType returns the characters in rising order and signals the end with glyph 0.
    while (gi != 0) {
        // Runs cover the 16-bit characters only, and because of the rising order the first one
        // past that range ends the walk.
        if (ch > 0xFFFF) break;
        // A run continues while the next character directly follows its last. A run from 0x20 with
        // 95 glyphs ends at 0x7E, so 0xA0 starts a new one.
        if (impl->runs.empty() || impl->runs.back().first + impl->runs.back().glyphs.size() != ch ||
            impl->runs.back().glyphs.size() >= 0xFFFF)
            impl->runs.push_back(Run{char32_t(ch), {}});
        impl->runs.back().glyphs.push_back(gi);
        ch = FT_Get_Next_Char(open->face, ch, &gi);
    }
    return impl->runs;
}

// The metrics are filled in even when the result is false, which means that no image could be
// made. A number past the last glyph gives the metrics of glyph 0, whereas bitmap() and outline()
// refuse it.
bool Realization::metrics(ULONG glyph, GlyphMetrics& out) const {
    auto c = cached(*this, glyph);
    out = c->metrics;
    return c->ok;
}

// A glyph's slot word: its bits above the slot index (8 at most), 1, and the advance (0 to 2^15 - 1).
LONG Realization::advance(ULONG glyph) const {
    std::atomic<uint32_t>& slot = impl->advance_slots[glyph % Impl::kSlots];
    const uint32_t key = ((uint32_t(glyph) >> kSlotBits) << 16) | (1u << 15);
    const uint32_t kept = slot.load(std::memory_order_relaxed);
    if ((kept & ~0x7FFFu) == key && glyph <= 0xFFFF) return LONG(kept & 0x7FFF);
    const LONG advance = cached(*this, glyph)->metrics.advance;
    if (glyph <= 0xFFFF && advance >= 0 && advance <= 0x7FFF) slot.store(key | uint32_t(advance), std::memory_order_relaxed);
    return advance;
}

bool Realization::bitmap(ULONG glyph, GlyphImage& out) const {
    if (glyph >= glyph_count) return false;
    auto c = cached(*this, glyph);
    if (!c->ok) return false;
    out = c->image;
    return true;
}

namespace {
// Carries the path through FreeType's outline callbacks. The current point is kept unrounded
// because o_conic() computes its control points from it.
struct OutlineSink {
    gdi::EnginePath* path;
    double cx = 0, cy = 0;  // current point, 26.6
    bool open = false;
};
// Turns 26.6 with y up into 28.4 with y down: 640, which is 10 pixels, becomes 160, and the sign
// of y is reversed.
POINTFIX to_fix(double x, double y) { return POINTFIX{FIX(std::lround(x / 4)), FIX(std::lround(-y / 4))}; }
int o_move(const FT_Vector* to, void* u) {
    auto* s = static_cast<OutlineSink*>(u);
    // FreeType reports the start of a contour but not its end, so the previous figure is closed
    // here and the last one by outline().
    if (s->open) s->path->close_figure();
    s->path->move_to(to_fix(to->x, to->y));
    s->cx = to->x;
    s->cy = to->y;
    s->open = true;
    return 0;
}
int o_line(const FT_Vector* to, void* u) {
    auto* s = static_cast<OutlineSink*>(u);
    s->path->line_to(to_fix(to->x, to->y));
    s->cx = to->x;
    s->cy = to->y;
    return 0;
}
int o_conic(const FT_Vector* c, const FT_Vector* to, void* u) {
    auto* s = static_cast<OutlineSink*>(u);
    // A quadratic raised to the cubic that draws the same curve.
    POINTFIX p[3] = {to_fix(s->cx + 2.0 / 3 * (c->x - s->cx), s->cy + 2.0 / 3 * (c->y - s->cy)),
                     to_fix(to->x + 2.0 / 3 * (c->x - to->x), to->y + 2.0 / 3 * (c->y - to->y)),
                     to_fix(to->x, to->y)};
    s->path->bezier_to(p);
    s->cx = to->x;
    s->cy = to->y;
    return 0;
}
int o_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    auto* s = static_cast<OutlineSink*>(u);
    POINTFIX p[3] = {to_fix(c1->x, c1->y), to_fix(c2->x, c2->y), to_fix(to->x, to->y)};
    s->path->bezier_to(p);
    s->cx = to->x;
    s->cy = to->y;
    return 0;
}
}  // namespace

bool Realization::outline(ULONG glyph, gdi::EnginePath& out) const {
    if (glyph >= glyph_count) return false;
    std::lock_guard<std::recursive_mutex> g(ft_lock());
    // The path is taken without hinting, unlike the bitmaps, so its shape is not fitted to the
    // pixel grid.
    if (!load(*this, glyph, FT_LOAD_NO_HINTING)) return false;
    FT_GlyphSlot slot = open->face->glyph;
    // A glyph in another format has no contours to walk.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    static const FT_Outline_Funcs kFuncs = {o_move, o_line, o_conic, o_cubic, 0, 0};
    OutlineSink sink{&out};
    if (FT_Outline_Decompose(&slot->outline, &kFuncs, &sink)) return false;
    if (sink.open) out.close_figure();
    return true;
}

void Realization::decoration(LONG& under_pos, LONG& under_size, LONG& strike_pos, LONG& strike_size) const {
    const auto& im = *impl;
    // Thicknesses are at least one pixel, so that the lines do not vanish at small sizes.
    under_size = std::max<LONG>(1, round_l(im.under_size * im.px_y));
    // The sign is turned to device y, which runs down: -150 units at an em of 20 pixels and 2048
    // units per em gives 1, one pixel below the baseline.
    under_pos = round_l(-im.under_pos * im.px_y);  // the post table's position is negative below
    strike_size = std::max<LONG>(1, round_l(im.strike_size * im.px_y));
    strike_pos = round_l(-im.strike_pos * im.px_y);
}

TEXTMETRICW Realization::text_metrics() const {
    const auto& im = *impl;
    TEXTMETRICW tm{};
    // Ascent and descent are rounded separately and the height is their sum, so the three agree.
    // With 1854 and 434 of 2048 units at an em of 16, they are 14, 3 and 17.
    tm.tmAscent = round_l(im.win_ascent * im.px_y);
    tm.tmDescent = round_l(im.win_descent * im.px_y);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = tm.tmHeight - round_l(em);
    // Windows' rule: the part of the line gap that the win ascent and descent do not cover.
    int extra = im.line_gap - ((im.win_ascent + im.win_descent) - (im.hhea_asc - im.hhea_desc));
    tm.tmExternalLeading = extra > 0 ? round_l(extra * im.px_y) : 0;
    tm.tmAveCharWidth = round_l(im.avg_width * im.px_x);
    tm.tmMaxCharWidth = round_l(im.max_advance * im.px_x);
    // A simulated bold reports FW_BOLD whatever weight the face itself has.
    tm.tmWeight = (flags & FO_SIM_BOLD) ? FW_BOLD : im.face_weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = dpi_x;
    tm.tmDigitizedAspectY = dpi_y;
    tm.tmFirstChar = im.first_char;
    tm.tmLastChar = im.last_char;
    tm.tmDefaultChar = im.default_char;
    tm.tmBreakChar = im.break_char;
    tm.tmItalic = logfont.lfItalic ? 1 : face->italic;
    tm.tmUnderlined = logfont.lfUnderline ? 1 : 0;
    tm.tmStruckOut = logfont.lfStrikeOut ? 1 : 0;
    // TMPF_FIXED_PITCH set means variable pitch.
    tm.tmPitchAndFamily = BYTE((im.pitch_family & 0xF0) | TMPF_VECTOR | TMPF_TRUETYPE |
                               (face->fixed_pitch ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = charset;
    return tm;
}

// The pointer refers to memory owned by the realization and is good as long as that lives.
const IFIMETRICS* Realization::ifimetrics() const { return reinterpret_cast<const IFIMETRICS*>(impl->ifi.data()); }

// Returns the bytes held by the open face, not a copy; the caller must not free them or outlive
// the realization with them.
const BYTE* Realization::file_data(ULONG& size) const {
    size = ULONG(open->data.size());
    return open->data.data();
}

// ---- building a realization ------------------------------------------------------------------

namespace {

void append_name(std::vector<BYTE>& buf, PTRDIFF& offset, const std::u16string& s) {
    // The offset counts from the start of the buffer, which begins with IFIMETRICS, so it is
    // relative to the structure as a reader expects. The text is stored as UTF-16, low byte first,
    // with a NUL.
    offset = PTRDIFF(buf.size());
    for (char16_t c : s) {
        buf.push_back(BYTE(c & 0xFF));
        buf.push_back(BYTE(c >> 8));
    }
    buf.push_back(0);
    buf.push_back(0);
}

// Fixed pitch decides first, then the OS/2 family class, then PANOSE. A family class of 0x0805 has
// the high byte 8 and gives FF_SWISS.
BYTE family_of(const TT_OS2* os2, bool fixed) {
    if (fixed) return FF_MODERN;
    int cls = os2 ? (os2->sFamilyClass >> 8) : 0;
    switch (cls) {
        case 1: case 2: case 3: case 4: case 5: case 7: return FF_ROMAN;
        case 8: return FF_SWISS;
        case 10: return FF_SCRIPT;
        case 12: return FF_DECORATIVE;
        default: break;
    }
    // The class was silent, so PANOSE is asked: family 2 is Latin text, and its serif styles 11 to
    // 13 are the sans-serif ones.
    if (os2 && os2->panose[0] == 2) return os2->panose[1] >= 11 && os2->panose[1] <= 13 ? FF_SWISS : FF_ROMAN;
    return FF_DONTCARE;
}

// Limits a value to 16 bits instead of letting it wrap: 40000 becomes 32767.
FWORD fw(long v) { return FWORD(std::clamp<long>(v, SHRT_MIN, SHRT_MAX)); }

// Builds the block as IFIMETRICS, IFIEXTRA, four names and the character sets. It needs
// read_tables() to have run, since most measures come from there. The prefix is "@" for vertical
// faces, so that the reported name is the one asked for.
void build_ifi(Realization& r, const std::u16string& prefix) {
    auto& im = *r.impl;
    FT_Face f = r.open->face;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    if (os2 && os2->version == 0xFFFF) os2 = nullptr;
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
    auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(f, FT_SFNT_HEAD));
    auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(f, FT_SFNT_POST));
    // Room for both structures is reserved first, and the names go after it. The structures are
    // filled in as locals and copied in at the end, since the buffer may move while it grows.
    std::vector<BYTE> buf(sizeof(IFIMETRICS) + sizeof(IFIEXTRA), 0);
    IFIMETRICS ifi{};
    IFIEXTRA extra{};
    ifi.cjIfiExtra = sizeof(IFIEXTRA);
    std::u16string family = prefix + r.face->name;
    std::u16string style = r.face->style.empty() ? u"Regular" : r.face->style;
    append_name(buf, ifi.dpwszFamilyName, family);
    append_name(buf, ifi.dpwszStyleName, style);
    append_name(buf, ifi.dpwszFaceName, family);
    append_name(buf, ifi.dpwszUniqueName, family + u" " + style);
    ifi.dpCharSets = PTRDIFF(buf.size());
    for (BYTE cs : r.open->charsets) buf.push_back(cs);
    // DEFAULT_CHARSET ends the list of character sets.
    buf.push_back(DEFAULT_CHARSET);
    while (buf.size() % 4) buf.push_back(0);
    ifi.cjThis = ULONG(buf.size());
    ifi.lItalicAngle = post ? LONG(std::lround(post->italicAngle / 65536.0 * 10)) : 0;
    ifi.jWinCharSet = r.open->charsets.empty() ? ANSI_CHARSET : r.open->charsets[0];
    ifi.jWinPitchAndFamily = BYTE(im.pitch_family | (r.face->fixed_pitch ? FIXED_PITCH : VARIABLE_PITCH));
    ifi.usWinWeight = USHORT(im.face_weight);
    bool dbcs = !r.open->charsets.empty() && is_dbcs_charset(r.open->charsets[0]);
    ifi.flInfo = FM_INFO_TECH_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_RETURNS_OUTLINES | FM_INFO_RETURNS_BITMAPS |
                 FM_INFO_1BPP | FM_INFO_RIGHT_HANDED |
                 (r.face->fixed_pitch ? FM_INFO_CONSTANT_WIDTH | FM_INFO_OPTICALLY_FIXED_PITCH : 0) |
                 (dbcs ? FM_INFO_DBCS_FIXED_PITCH : 0);
    ifi.fsSelection = os2 ? USHORT(os2->fsSelection) : USHORT(r.face->italic ? FM_SEL_ITALIC : FM_SEL_REGULAR);
    ifi.fsType = os2 ? USHORT(os2->fsType) : 0;
    ifi.fwdUnitsPerEm = fw(r.units_per_em);
    ifi.fwdLowestPPEm = head ? fw(head->Lowest_Rec_PPEM) : 0;
    ifi.fwdWinAscender = fw(im.win_ascent);
    ifi.fwdWinDescender = fw(im.win_descent);
    ifi.fwdMacAscender = fw(im.hhea_asc);
    ifi.fwdMacDescender = fw(im.hhea_desc);
    ifi.fwdMacLineGap = fw(im.line_gap);
    ifi.fwdTypoAscender = os2 ? fw(os2->sTypoAscender) : fw(im.hhea_asc);
    ifi.fwdTypoDescender = os2 ? fw(os2->sTypoDescender) : fw(im.hhea_desc);
    ifi.fwdTypoLineGap = os2 ? fw(os2->sTypoLineGap) : fw(im.line_gap);
    ifi.fwdAveCharWidth = fw(im.avg_width);
    ifi.fwdMaxCharInc = fw(im.max_advance);
    ifi.fwdCapHeight = os2 && os2->version >= 2 ? fw(os2->sCapHeight) : fw(im.win_ascent);
    ifi.fwdXHeight = os2 && os2->version >= 2 ? fw(os2->sxHeight) : fw(im.win_ascent / 2);
    if (os2) {
        ifi.fwdSubscriptXSize = fw(os2->ySubscriptXSize);
        ifi.fwdSubscriptYSize = fw(os2->ySubscriptYSize);
        ifi.fwdSubscriptXOffset = fw(os2->ySubscriptXOffset);
        // The OS/2 table counts the subscript offset downwards, so the sign is turned to match the
        // upward font units used elsewhere.
        ifi.fwdSubscriptYOffset = fw(-os2->ySubscriptYOffset);
        ifi.fwdSuperscriptXSize = fw(os2->ySuperscriptXSize);
        ifi.fwdSuperscriptYSize = fw(os2->ySuperscriptYSize);
        ifi.fwdSuperscriptXOffset = fw(os2->ySuperscriptXOffset);
        ifi.fwdSuperscriptYOffset = fw(os2->ySuperscriptYOffset);
    }
    ifi.fwdUnderscoreSize = fw(im.under_size);
    ifi.fwdUnderscorePosition = fw(im.under_pos);
    ifi.fwdStrikeoutSize = fw(im.strike_size);
    ifi.fwdStrikeoutPosition = fw(im.strike_pos);
    ifi.chFirstChar = 0x20;
    ifi.chLastChar = 0xFF;
    ifi.chDefaultChar = 0x1F;
    ifi.chBreakChar = 0x20;
    ifi.wcFirstChar = im.first_char;
    ifi.wcLastChar = im.last_char;
    ifi.wcDefaultChar = im.default_char;
    ifi.wcBreakChar = im.break_char;
    ifi.ptlBaseline = POINTL{1, 0};
    ifi.ptlAspect = POINTL{1, 1};
    // A caret without a rise would have no usable direction, so an upright one is reported
    // instead.
    ifi.ptlCaret = hhea && hhea->caret_Slope_Rise ? POINTL{hhea->caret_Slope_Run, hhea->caret_Slope_Rise}
                                                  : POINTL{0, 1};
    if (head) ifi.rclFontBox = RECTL{head->xMin, head->yMax, head->xMax, head->yMin};
    if (os2) std::memcpy(ifi.achVendId, os2->achVendID, 4);
    if (os2) std::memcpy(&ifi.panose, os2->panose, sizeof ifi.panose);
    extra.cig = ULONG(f->num_glyphs);
    std::memcpy(buf.data(), &ifi, sizeof ifi);
    std::memcpy(buf.data() + sizeof ifi, &extra, sizeof extra);
    im.ifi = std::move(buf);
}

// Reads the face's tables into font units, with a fallback for each missing one. units_per_em must
// be set before the call, because several fallbacks are fractions of it.
void read_tables(Realization& r) {
    auto& im = *r.impl;
    FT_Face f = r.open->face;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    if (os2 && os2->version == 0xFFFF) os2 = nullptr;
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
    auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(f, FT_SFNT_POST));
    im.hhea_asc = hhea ? hhea->Ascender : f->ascender;
    im.hhea_desc = hhea ? hhea->Descender : f->descender;
    im.line_gap = hhea ? hhea->Line_Gap : 0;
    im.max_advance = hhea ? hhea->advance_Width_Max : f->max_advance_width;
    if (os2 && (os2->usWinAscent || os2->usWinDescent)) {
        im.win_ascent = os2->usWinAscent;
        im.win_descent = os2->usWinDescent;
    } else {
        im.win_ascent = im.hhea_asc;
        // The hhea descender is negative below the baseline while the win descent is positive
        // there, hence the sign.
        im.win_descent = -im.hhea_desc;
    }
    // Keeps the sum positive, as it is a divisor here and in realize(). With 1000 units per em the
    // fallback is 800 above and 200 below.
    if (im.win_ascent + im.win_descent <= 0) {
        im.win_ascent = int(r.units_per_em) * 4 / 5;
        im.win_descent = int(r.units_per_em) - im.win_ascent;
    }
    im.avg_width = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : int(r.units_per_em) / 2;
    im.under_pos = post ? post->underlinePosition : -int(r.units_per_em) / 10;
    im.under_size = post && post->underlineThickness > 0 ? post->underlineThickness : int(r.units_per_em) / 20;
    im.strike_pos = os2 && os2->yStrikeoutPosition ? os2->yStrikeoutPosition : im.win_ascent / 3;
    im.strike_size = os2 && os2->yStrikeoutSize > 0 ? os2->yStrikeoutSize : im.under_size;
    if (os2) {
        im.first_char = WCHAR(os2->usFirstCharIndex);
        im.last_char = WCHAR(os2->usLastCharIndex);
        if (os2->version >= 2) {
            im.default_char = WCHAR(os2->usDefaultChar);
            im.break_char = WCHAR(os2->usBreakChar);
        }
    }
    im.face_weight = os2 && os2->usWeightClass ? os2->usWeightClass : r.face->weight;
    im.pitch_family = family_of(os2, r.face->fixed_pitch);
    // The em box of a turned glyph: the win ascent and descent scaled to the em.
    im.vert_desc = LONG(std::lround(double(im.win_descent) * r.units_per_em / (im.win_ascent + im.win_descent)));
    // Derived by subtraction, so the two parts add up to exactly one em. For 1854 and 434 of 2048
    // units, the descent is 388 and the ascent 1660.
    im.vert_asc = LONG(r.units_per_em) - im.vert_desc;
}

// The glyphs an '@' face turns: those of characters that are double-byte in its code page.
void mark_vertical(Realization& r) {
    UINT cp = 0;
    // The first double-byte set of the face decides the code page. Without one, no glyph is marked
    // and the '@' face stays upright.
    for (BYTE cs : r.open->charsets)
        if (is_dbcs_charset(cs)) {
            cp = charset_codepage(cs);
            break;
        }
    if (!cp) return;
    r.impl->vertical_glyph.assign(r.glyph_count, false);
    for (const auto& run : r.unicode_runs()) {
        for (size_t i = 0; i < run.glyphs.size(); ++i) {
            WCHAR w = WCHAR(run.first + i);
            char mb[8];
            BOOL used = FALSE;
            int n = WideCharToMultiByte(cp, 0, &w, 1, mb, sizeof mb, nullptr, &used);
            // Two bytes without the default character mean that the character truly exists as
            // double-byte in the code page. Marking is by glyph, so characters that share a glyph
            // turn together.
            if (n == 2 && !used && run.glyphs[i] < r.glyph_count) r.impl->vertical_glyph[run.glyphs[i]] = true;
        }
    }
}

// The key is the raw bytes of the structure and both resolutions, so fields that differ in any
// byte make separate realizations.
std::string cache_key(const LOGFONTW& lf, LONG dx, LONG dy) {
    std::string k(reinterpret_cast<const char*>(&lf), sizeof lf);
    k.append(reinterpret_cast<const char*>(&dx), sizeof dx);
    k.append(reinterpret_cast<const char*>(&dy), sizeof dy);
    return k;
}

std::mutex& realize_mu() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// Holds strong references, and realize() only adds to it, so a realization and its open face stay
// for the life of the process. Access requires realize_mu().
std::map<std::string, std::shared_ptr<Realization>>& realizations() {
    static auto* t = new std::map<std::string, std::shared_ptr<Realization>>;
    return *t;
}

ULONG next_uniq() { return new_uniq(); }

}  // namespace

ULONG new_uniq() {
    static std::atomic<ULONG> n{0};
    // Counts up from 1 and is atomic, so callers need no lock.
    return ++n;
}

// Finds or builds the realization of a logical font. The steps depend on each other: face, tables,
// em size, width scale, angle, matrix, FreeType size, vertical glyphs and finally the IFIMETRICS.
// Null is returned with the error set when no face can be opened or sized.
std::shared_ptr<Realization> realize(const LOGFONTW& in, LONG dpi_x, LONG dpi_y) {
    LOGFONTW lf = in;
    // The face name ends at its NUL or after 32 units.
    bool ended = false;
    for (int i = 0; i < LF_FACESIZE; ++i) {
        if (!lf.lfFaceName[i]) ended = true;
        // Units after the NUL are cleared because the key compares raw bytes; leftovers there
        // would make equal fonts look different.
        if (ended) lf.lfFaceName[i] = 0;
    }
    if (dpi_x <= 0) dpi_x = 96;
    if (dpi_y <= 0) dpi_y = dpi_x;
    std::string key = cache_key(lf, dpi_x, dpi_y);
    // Held until the end, so two threads asking for the same font do not both build it. ft_lock()
    // is taken later and inside it, after open_face() has returned.
    std::lock_guard<std::mutex> g(realize_mu());
    auto& table = realizations();
    auto it = table.find(key);
    if (it != table.end()) return it->second;

    BYTE charset = ANSI_CHARSET;
    bool vertical = false;
    auto face = map_font(lf, charset, vertical);
    std::shared_ptr<OpenFace> of = face ? open_face(face->file, face->index) : nullptr;
    if (!of) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto r = std::make_shared<Realization>();
    r->impl = std::make_unique<Realization::Impl>();
    r->open = of;
    r->face = face;
    r->logfont = lf;
    r->dpi_x = dpi_x;
    r->dpi_y = dpi_y;
    r->tt_uniq = face->tt_uniq;
    std::lock_guard<std::recursive_mutex> fg(ft_lock());
    FT_Face f = of->face;
    r->units_per_em = f->units_per_EM ? f->units_per_EM : 2048;
    r->glyph_count = ULONG(f->num_glyphs);
    read_tables(*r);
    auto& im = *r->impl;
    // Em height: a negative lfHeight is the em, a positive one the cell (win ascent + descent).
    double h = lf.lfHeight == LONG_MIN ? kMaxEm : std::fabs(double(lf.lfHeight));
    // With 2048 units per em and win values adding up to 2560, a cell height of 20 gives an em of
    // 16.
    if (lf.lfHeight > 0) h = h * r->units_per_em / (im.win_ascent + im.win_descent);
    // A height of 0 asks for the default of 10 points, rounded to whole pixels: at 96 dpi, 996 /
    // 72 is cut to 13.
    if (lf.lfHeight == 0) h = std::floor((10.0 * dpi_y + 36) / 72);
    r->em = std::clamp(h, 1.0, kMaxEm);
    if (lf.lfWidth) {
        double w = std::fabs(double(lf.lfWidth));
        // The scale compares the width asked for with the face's average at this em. An average of
        // 1024 units of 2048 at an em of 16 is 8 pixels, so lfWidth 12 gives 1.5.
        double natural = im.avg_width * r->em / r->units_per_em;
        r->width_scale = std::clamp(w / (natural > 0 ? natural : 1), 1.0 / 64, 64.0);
    }
    // The escapement is in tenths of a degree, so 900 is a quarter turn.
    r->angle = std::fmod(double(lf.lfEscapement), 3600.0) / 10.0 * M_PI / 180.0;
    im.cos_a = std::cos(r->angle);
    im.sin_a = std::sin(r->angle);
    // Cosine and sine of right angles come out as tiny nonzero values; snapping them to 0 keeps
    // axis-aligned text exactly on the axes.
    if (std::fabs(im.cos_a) < 1e-12) im.cos_a = 0;
    if (std::fabs(im.sin_a) < 1e-12) im.sin_a = 0;
    im.px_y = r->em / r->units_per_em;
    im.px_x = im.px_y * r->width_scale;
    // The set asked for is reported only if the face supports it; otherwise the face's first one
    // is.
    r->charset = std::find(of->charsets.begin(), of->charsets.end(), charset) != of->charsets.end()
                     ? charset
                     : (of->charsets.empty() ? ANSI_CHARSET : of->charsets[0]);
    r->flags = FO_TYPE_TRUETYPE;
    // Bold is simulated when at least semibold is asked for and the mapped face is lighter than
    // that.
    if (lf.lfWeight >= FW_SEMIBOLD && face->weight < FW_SEMIBOLD) r->flags |= FO_SIM_BOLD;
    if (lf.lfItalic && !face->italic) r->flags |= FO_SIM_ITALIC;
    if (vertical) r->flags |= FO_VERT_FACE;
    if (is_dbcs_charset(r->charset)) r->flags |= FO_DBCS_FONT;
    double shear = (r->flags & FO_SIM_ITALIC) ? kItalicShear : 0;
    // The frame in FreeType's space (y up): x' = x cos - y sin, y' = x sin + y cos, after the
    // shear x += shear y.
    auto fx = [](double v) { return FT_Fixed(std::lround(v * 65536)); };
    im.matrix.xx = fx(im.cos_a);
    // At angle 0 with the italic shear, xx and yy are 65536 and xy is 24576, which is 0.375 in
    // 16.16.
    im.matrix.xy = fx(shear * im.cos_a - im.sin_a);
    im.matrix.yx = fx(im.sin_a);
    im.matrix.yy = fx(shear * im.sin_a + im.cos_a);
    // This transform maps font units to device pixels with y down, so the sine terms have the
    // opposite signs to the matrix above. The italic shear is not part of it.
    r->xform.eM11 = FLOATL(im.px_x * im.cos_a);
    r->xform.eM12 = FLOATL(-im.px_x * im.sin_a);
    r->xform.eM21 = FLOATL(im.px_y * im.sin_a);
    r->xform.eM22 = FLOATL(im.px_y * im.cos_a);
    // FT_Set_Char_Size acts on the active size, so the new one must be activated first. At 72 dpi
    // a point equals a pixel, and an em of 16 is passed as 1024 in 26.6.
    if (FT_New_Size(f, &im.size) || FT_Activate_Size(im.size) ||
        FT_Set_Char_Size(f, FT_F26Dot6(std::lround(r->em * r->width_scale * 64)), FT_F26Dot6(std::lround(r->em * 64)),
                         72, 72)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Must come before any glyph is cached, because the cached image and advance depend on whether
    // the glyph is turned.
    if (vertical) mark_vertical(*r);
    build_ifi(*r, vertical ? u"@" : u"");
    r->uniq = next_uniq();
    // Stored last, so a realization that failed on the way is not found by later calls.
    table.emplace(key, r);
    return r;
}

}  // namespace fonts
