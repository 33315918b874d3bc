// The fonts of a printer device: what the driver's DrvQueryFont and DrvQueryFontTree describe,
// realized for a DC at an em height, width and escapement. Metrics come from the driver's
// IFIMETRICS, DrvQueryFontData (QFD_MAXEXTENTS) and DrvQueryAdvanceWidths.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "windows.h"
#include "win/winddi.h"

namespace gdi {

struct Device;
struct EngineFont;

struct DeviceFace {
    ULONG number = 0;                 // the driver's font number (iFace)
    std::vector<BYTE> ifi;            // a copy of its IFIMETRICS
    std::u16string face;              // dpwszFaceName ("@..." for a vertical face)
    std::u16string unique;            // dpwszUniqueName (the PostScript name)
    std::u16string style;
    int weight = FW_NORMAL;
    bool italic = false;
    std::vector<std::pair<WCHAR, HGLYPH>> map;  // from the glyph set, sorted by character
    std::vector<BYTE> glyphset;       // the glyph set as FONTOBJ_pfdg hands it out
    ULONG kern_pairs = 0;

    const IFIMETRICS* ifim() const { return reinterpret_cast<const IFIMETRICS*>(ifi.data()); }
    // The glyph handle of a character; false when the face lacks it (the default's handle then).
    bool glyph_of(WCHAR c, HGLYPH& hg) const;
};

class DeviceRealization {
public:
    ~DeviceRealization();
    ULONG uniq = 0;
    const DeviceFace* face = nullptr;
    Device* device = nullptr;
    LOGFONTW logfont{};
    LONG dpi_x = 0, dpi_y = 0;
    double em = 0;          // device pixels
    double angle = 0;
    FLONG flags = 0;        // FO_TYPE_DEVICE, FO_SIM_*, FO_DBCS_FONT, FO_VERT_FACE
    XFORML xform{};         // notional (the face's units) to device, device y down
    TEXTMETRICW tm{};
    FD_DEVICEMETRICS dm{};
    HGLYPH default_glyph = 0;

    HGLYPH glyph_of(char32_t c) const;
    // The advance of a glyph in whole device pixels (DrvQueryAdvanceWidths).
    LONG advance(HGLYPH g) const;
    void decoration(LONG& under_pos, LONG& under_size, LONG& strike_pos, LONG& strike_size) const;

    std::unique_ptr<EngineFont> own;  // the FONTOBJ of the engine's own questions
    mutable std::map<HGLYPH, LONG> widths;
    mutable std::mutex mu;
};

// The device's fonts, asked of its driver once (empty when the device has none).
const std::vector<DeviceFace>& device_faces(Device& dev);
// The device font a LOGFONTW names exactly (face or PostScript name, the closest style), or null.
std::shared_ptr<DeviceRealization> realize_device_font(Device& dev, const LOGFONTW& lf, LONG dpi_x, LONG dpi_y);

}  // namespace gdi
