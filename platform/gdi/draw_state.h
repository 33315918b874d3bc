// GDI objects (pens, brushes, regions, fonts) and the drawing attributes of a DC, shared by
// the drawing and the text calls.
#pragma once
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "dc.h"
#include "draw_objects.h"
#include "windows.h"

namespace fonts {
class Realization;
}

namespace gdi {

class DeviceRealization;

enum class Kind { Pen, Brush, Region, Font, Bitmap, Palette };

struct GdiObject {
    Kind kind = Kind::Pen;
    bool stock = false;
    HGDIOBJ handle = nullptr;       // its handle in the object table
    // pens
    DWORD penStyle = PS_SOLID;
    DWORD width = 1;
    COLORREF color = 0;
    std::vector<DWORD> userStyle;
    // brushes
    UINT brushStyle = BS_SOLID;
    int hatch = 0;
    std::vector<BYTE> dib;  // BS_DIBPATTERNPT: header, colours and bits
    // regions
    std::vector<RECTL> rects;
    // fonts
    LOGFONTW font{};
    // bitmaps of display DCs (display_bitmaps.cpp)
    std::shared_ptr<struct SurfaceBitmap> bitmap;
};

constexpr int kStockObjects = DEFAULT_GUI_FONT + 1;

HGDIOBJ add_object(std::shared_ptr<GdiObject> obj);
std::shared_ptr<GdiObject> find_object(HGDIOBJ h);
std::shared_ptr<GdiObject> stock_object(int i);
// The LOGFONTW of a stock font (text.cpp).
LOGFONTW stock_logfont(int i);

struct EngineFont;
// What SaveDC keeps of a DC.
struct SavedState {
    std::shared_ptr<GdiObject> pen, brush, font, bitmap;
    POINT cur{0, 0};
    int bkMode = OPAQUE;
    COLORREF bkColor = 0;
    int fillMode = ALTERNATE;
    bool hasClip = false;
    std::vector<RECTL> clip;
    COLORREF textColor = 0;
    UINT textAlign = 0;
    int charExtra = 0;
};

// A realization a DC's font was given, and what it was realized from: a DC's next text call
// with one of its recent LOGFONTWs on the same device takes it without searching the device's
// faces and the realization tables again (text.cpp).
struct ChosenFont {
    LOGFONTW lf{};
    LONG dpi_x = 0, dpi_y = 0;
    const void* device = nullptr;
    std::shared_ptr<fonts::Realization> font;
    std::shared_ptr<DeviceRealization> dev;
    // What the text calls ask of the realization every time (it does not change).
    TEXTMETRICW tm{};
    double cos_a = 1, sin_a = 0;  // the escapement's, snapped to 0 and 1 near them
};

// The arrays of one text call, kept by the DC so that the next call reuses their storage.
struct TextScratch {
    std::vector<GLYPHPOS> pos;
    std::vector<WCHAR> text;
    std::vector<LONG> adv_x, adv_y;
    std::vector<RECTL> region, clip;
    bool busy = false;  // a call is using them
};

struct DrawState {
    DrawState();
    ~DrawState();
    std::shared_ptr<GdiObject> pen;
    std::shared_ptr<GdiObject> brush;
    std::shared_ptr<GdiObject> font;  // null: the DC's default font
    POINT cur{0, 0};
    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255);
    int fillMode = ALTERNATE;
    bool hasClip = false;
    std::vector<RECTL> clip;
    bool inPath = false;     // between BeginPath and EndPath
    bool pathDone = false;   // EndPath closed a path that the next path call uses
    bool needsMove = true;   // the next line starts a figure at the current position
    std::unique_ptr<EnginePath> path;
    // text
    COLORREF textColor = 0;
    UINT textAlign = TA_LEFT | TA_TOP;
    int charExtra = 0;
    std::map<ULONG, std::unique_ptr<EngineFont>> fonts;  // the DC's FONTOBJs by realization
    std::vector<ChosenFont> chosen;  // the last few, forgotten when the DC's device is reset
    size_t next_chosen = 0;          // the one a new choice replaces when all are taken
    size_t last_chosen = 0;          // the one the last text call took
    TextScratch text_scratch;
    std::vector<SavedState> saved;                        // SaveDC's levels, the last on top
};

DrawState* state_of(HDC hdc);  // null (ERROR_INVALID_HANDLE) for no DC

// The device a drawing call goes to.
struct Target {
    std::shared_ptr<PrinterDC> dc;
    DrawState* st = nullptr;
    SURFOBJ* so = nullptr;
    const Driver* drv = nullptr;
};
// False, with the last error set, when the DC cannot be drawn on now.
bool target_of(HDC hdc, Target& t);
bool target_of(std::shared_ptr<DC> any, Target& t);  // for a DC already found
std::vector<RECTL> visible_region(const Target& t);
// The same without a copy: the DC's clip, or `whole` set to the surface's rectangle.
std::span<const RECTL> visible_rects(const Target& t, RECTL& whole);
// An engine brush for a logical brush (null for BS_NULL); freed with WinLayerBrushDelete.
BRUSHOBJ* make_brush(const Target& t, const GdiObject& b);

}  // namespace gdi
