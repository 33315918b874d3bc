// The font layer shared by printer and display DCs: the face list (fontconfig), the faces a
// process adds, the font mapper, and realized fonts (FreeType) that give glyph indices,
// advances, metrics, bitmaps and outlines at a device transform.
//
// Every FreeType call runs under one lock (fonts::ft_lock), so realizations may be used from
// several threads.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "windows.h"
#include "win/winddi.h"

namespace gdi {
struct EnginePath;
}

namespace fonts {

std::recursive_mutex& ft_lock();

// One face of the face list.
struct FaceEntry {
    std::string file;
    int index = 0;                          // face index within a collection
    std::u16string name;                    // the face name (the Windows name for a stand-in)
    std::vector<std::u16string> families;   // every name that matches it, name first
    std::u16string style;
    int weight = FW_NORMAL;
    bool italic = false;
    bool fixed_pitch = false;
    bool standin = false;                   // a Windows name on a metric-compatible file
    bool added = false;                     // from AddFontResourceW
    ULONG tt_uniq = 0;                      // one per file and face index
};

// The faces offered now (the system's, the stand-ins and the added ones).
std::vector<std::shared_ptr<const FaceEntry>> face_list();

// Windows character sets of a face, from its OS/2 code-page ranges (DBCS set first).
std::vector<BYTE> face_charsets(const FaceEntry& face);

// AddFontResourceW / RemoveFontResourceW on a native path: the faces added (0: refused).
int add_font_file(const std::string& path);
bool remove_font_file(const std::string& path);

// The character set DEFAULT_CHARSET stands for (the system code page's).
BYTE default_charset();
// The code page of a character set (0 for none).
UINT charset_codepage(BYTE charset);

// A glyph rendered at the realization's transform: 1 bit per pixel, rows of (cx + 7) / 8 bytes,
// top row first; the origin is the offset of the top left pixel from the glyph origin (device
// pixels, y down).
struct GlyphImage {
    POINTL origin{0, 0};
    SIZEL size{0, 0};
    std::vector<BYTE> bits;
};

// Metrics of one glyph at the realization's transform.
struct GlyphMetrics {
    LONG advance = 0;   // along the baseline, whole device pixels
    double dx = 0, dy = 0;  // the advance vector (device pixels, y down)
    FIX fxA = 0, fxAB = 0;
    FIX fxInkTop = 0, fxInkBottom = 0;
    RECTL ink{0, 0, 0, 0};
};

class OpenFace;

// One font realized for a device: a face at an em height, width, escapement and simulations.
class Realization {
public:
    ~Realization();

    ULONG uniq = 0;      // one per realization
    ULONG tt_uniq = 0;   // the face's
    FLONG flags = 0;     // FO_TYPE_TRUETYPE, FO_SIM_*, FO_VERT_FACE, FO_DBCS_FONT
    LOGFONTW logfont{};  // as asked (face name ended within its 32 units)
    std::shared_ptr<const FaceEntry> face;
    BYTE charset = ANSI_CHARSET;  // the set realized
    LONG dpi_x = 0, dpi_y = 0;
    double em = 0;       // em height in device pixels
    double width_scale = 1;  // horizontal scale of lfWidth
    double angle = 0;    // escapement in radians, counter-clockwise
    ULONG units_per_em = 2048;
    ULONG glyph_count = 0;

    // Notional (font units) to device, device y down, row-vector convention:
    // x' = x eM11 + y eM21, y' = x eM12 + y eM22. Without the italic shear.
    XFORML xform{};

    // The glyph of a character (0, the default glyph, when the face lacks it).
    ULONG glyph_of(char32_t ch) const;
    bool has_char(char32_t ch) const;
    // The glyphs of a run of characters into pos[i].hg (pgdf null) and, when adv is not null,
    // their advances: glyph_of and advance of each, without a call for those asked for lately.
    void glyph_run(const WCHAR* text, ULONG count, GLYPHPOS* pos, LONG* adv) const;
    // The characters mapped to glyphs, as runs (for FD_GLYPHSET): pairs of first character and
    // the glyphs of consecutive characters.
    struct Run {
        char32_t first;
        std::vector<ULONG> glyphs;
    };
    const std::vector<Run>& unicode_runs() const;

    bool metrics(ULONG glyph, GlyphMetrics& out) const;
    LONG advance(ULONG glyph) const;
    // False when the glyph is past the face or its bitmap would be above the size bound.
    bool bitmap(ULONG glyph, GlyphImage& out) const;
    // The unhinted outline in 28.4 device units relative to the glyph origin.
    bool outline(ULONG glyph, gdi::EnginePath& out) const;

    TEXTMETRICW text_metrics() const;
    // The face's IFIMETRICS with its names, charsets and IFIEXTRA (cjThis bytes).
    const IFIMETRICS* ifimetrics() const;
    // Underline and strike-out: offsets below the baseline (positive down) and thicknesses,
    // device pixels along the side vector.
    void decoration(LONG& under_pos, LONG& under_size, LONG& strike_pos, LONG& strike_size) const;

    // The font file's bytes (a collection whole).
    const BYTE* file_data(ULONG& size) const;

    std::shared_ptr<OpenFace> open;
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The font the mapper chooses for a LOGFONTW on a device of the given resolution; null with
// the last error set when no face can be opened. Identical input gives the same realization.
std::shared_ptr<Realization> realize(const LOGFONTW& lf, LONG dpi_x, LONG dpi_y);

// A realization's unique number (iUniq), shared with the device fonts' realizations.
ULONG new_uniq();

// Bounds: the em height is clamped to 1..kMaxEm device pixels; glyph bitmaps above
// kMaxGlyphBytes are not made.
constexpr double kMaxEm = 16384;
constexpr size_t kMaxGlyphBytes = 16u << 20;

}  // namespace fonts
