// The engine's text objects handed to DrvTextOut: FONTOBJ (one per DC and realization) and
// STROBJ (one per call). Each record starts with the object the driver sees.
#pragma once
#include <memory>
#include <vector>

#include "draw_objects.h"
#include "fonts.h"
#include "device_fonts.h"

namespace gdi {

struct EngineFont {
    FONTOBJ fo{};
    std::shared_ptr<fonts::Realization> font;     // a TrueType face, or
    const DeviceRealization* device_font = nullptr;  // a font of the device (DEVICE_FONTTYPE)
    std::shared_ptr<DeviceRealization> device_font_ref;  // keeps it (null for its own FONTOBJ)
    EngineXform xform;              // notional to device
    std::vector<BYTE> handed_out;   // what the last FONTOBJ_cGetGlyphs returned
    std::unique_ptr<EnginePath> glyph_path;
    std::vector<BYTE> glyphset;     // FD_GLYPHSET, built on first use
    bool mode_asked = false;        // DrvGetGlyphMode was asked
    ULONG glyph_mode = FO_GLYPHBITS;
    const void* device = nullptr;   // the device it was made for

    explicit EngineFont(std::shared_ptr<fonts::Realization> r);
    // A device font's FONTOBJ; `r` may be the realization being built (its own FONTOBJ).
    EngineFont(std::shared_ptr<DeviceRealization> r, const DeviceRealization& d);
    ~EngineFont();
    EngineFont(const EngineFont&) = delete;
    EngineFont& operator=(const EngineFont&) = delete;
};

struct EngineString {
    STROBJ so{};
    std::vector<GLYPHPOS> glyphs;
    std::vector<WCHAR> text;        // one unit per glyph; empty for glyph-index text
    DWORD code_page = 0;
    EngineFont* font = nullptr;
    bool enumerated = false;
    // The glyph bitmaps STROBJ_bEnum hands out with the positions.
    std::vector<GLYPHDEF> defs;
    std::vector<std::vector<BYTE>> bits;

    EngineString();
    ~EngineString();
    EngineString(const EngineString&) = delete;
    EngineString& operator=(const EngineString&) = delete;
    // Sets the glyphs, positions, text and flags (pgp, pwszOrg and cGlyphs follow).
    void set(std::vector<GLYPHPOS> g, std::vector<WCHAR> t, FLONG accel, const RECTL& background);
};

EngineFont* font_of(FONTOBJ* pfo);

}  // namespace gdi
