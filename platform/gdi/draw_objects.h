// The engine's drawing objects handed to a driver's drawing calls: paths, clip regions,
// brushes and transforms. Each record starts with the object the driver sees; the services
// find the record only through the table of live objects, so a foreign pointer is ignored.
#pragma once
#include <memory>
#include <vector>

#include "windows.h"
#include "win/winddi.h"

namespace gdi {

// The table of live engine objects: a service finds its record only through it, so a foreign
// or freed pointer is ignored.
void add_live(const void* p);
void drop_live(const void* p);
bool is_live(const void* p);

struct EnginePath {
    PATHOBJ po{};
    struct Record {
        FLONG flags = 0;
        std::vector<POINTFIX> points;
    };
    std::vector<Record> records;
    size_t cursor = 0;
    bool open = false;  // a subpath is open

    EnginePath();
    ~EnginePath();
    EnginePath(const EnginePath&) = delete;
    EnginePath& operator=(const EnginePath&) = delete;

    void move_to(POINTFIX p);
    void line_to(POINTFIX p);
    void bezier_to(const POINTFIX p[3]);
    void close_figure();
    void end_figure();
    bool empty() const { return records.empty(); }
    RECTFX bounds() const;
};

struct EngineClip {
    CLIPOBJ co{};
    std::vector<RECTL> rects;   // the region, non-overlapping rectangles
    size_t cursor = 0;

    EngineClip();
    ~EngineClip();
    EngineClip(const EngineClip&) = delete;
    EngineClip& operator=(const EngineClip&) = delete;
    // Sets the region and the complexity for a drawing of the given bounds.
    void set(const std::vector<RECTL>& region, const RECTL& draw);
    void set(const RECTL* region, size_t count, const RECTL& draw);
};

struct EngineBrush {
    BRUSHOBJ bo{};
    ULONG hatch = 0;                    // DrvRealizeBrush's iHatch
    std::vector<ULONG> palette;         // XLATEOBJ table (0: background, 1: foreground)
    SURFOBJ pattern{};
    std::vector<BYTE> bits;             // the pattern surface's rows
    PFN_DrvRealizeBrush realize = nullptr;
    SURFOBJ* target = nullptr;
    std::vector<BYTE> rbrush;
    bool tried = false;

    EngineBrush();
    ~EngineBrush();
    EngineBrush(const EngineBrush&) = delete;
    EngineBrush& operator=(const EngineBrush&) = delete;
};

struct EngineXform {
    XFORMOBJ xo{};
    XFORML m{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    EngineXform();
    ~EngineXform();
    EngineXform(const EngineXform&) = delete;
    EngineXform& operator=(const EngineXform&) = delete;
};

struct Driver;
// The device surface, driver and visible region (device pixels) of a printer DC inside a page;
// false, with the last error set, when the DC cannot be drawn on.
bool drawing_target(HDC hdc, std::vector<RECTL>& region, SURFOBJ*& so, const Driver*& drv);

// LONG(std::lround(v)) without the library's call, for the positions of every text call and
// transformed point: the value comes as a double (not inlined, so held at double precision as
// lround's argument is), its whole part and the rest are exact, and halves go away from zero.
LONG round_half_away(double v);

// A sum or difference of the caller's coordinates, computed wide and held to the 32-bit range.
inline LONG clamp_long(long long v) {
    return v > 0x7FFFFFFFLL ? 0x7FFFFFFF : v < -0x80000000LL ? LONG(-0x7FFFFFFF - 1) : LONG(v);
}

// Rows of a pattern surface are padded to 4 bytes.
inline LONG pattern_stride(LONG width, ULONG format) {
    static const int kBits[] = {0, 1, 4, 8, 16, 24, 32};
    int bpp = format < 7 ? kBits[format] : 0;
    return ((width * bpp + 31) / 32) * 4;
}

}  // namespace gdi
