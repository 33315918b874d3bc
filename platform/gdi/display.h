// Display DCs: window and screen DCs over the 1024 x 768 32-bit screen surface (96 dpi),
// drawn with cairo. The drawing calls of GDI turn to these when the DC is one.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <cairo/cairo.h>

#include "dc.h"

namespace gdi {

class DisplayDC : public DC {
public:
    ~DisplayDC() override;
    DisplayDC* as_display() override { return this; }
    bool memory = false;                 // a memory DC drawing into its selected bitmap
    std::shared_ptr<struct GdiObject> selected;
    cairo_surface_t* surface = nullptr;  // the screen surface (not owned)
    POINT origin{0, 0};                  // where the DC's (0, 0) lies on the surface
    RECT bounds{0, 0, 0, 0};             // what the DC may draw, in surface pixels
    std::vector<RECT> excluded;          // parts of bounds it may not draw (clipped windows)
    // bounds less excluded as rectangles that do not overlap.
    std::vector<RECT> drawable() const;
};

std::shared_ptr<DisplayDC> find_display_dc(HDC hdc);

// The screen surface (RGB24, 1024 x 768), made on first use.
cairo_surface_t* screen_surface();

// A DC on the screen with its origin and drawable area in screen pixels; freed with
// DeleteDC or ReleaseDC.
HDC create_display_dc(POINT origin, RECT bounds, std::vector<RECT> excluded = {});

// The drawing calls of display DCs (display_dc.cpp).
BOOL display_line_to(DisplayDC& dc, int x, int y);
BOOL display_polyline(DisplayDC& dc, const POINT* pts, int n, bool closed_fill);
BOOL display_rectangle(DisplayDC& dc, int l, int t, int r, int b);
BOOL display_ellipse(DisplayDC& dc, int l, int t, int r, int b);
BOOL display_patblt(DisplayDC& dc, int x, int y, int w, int h, DWORD rop);
BOOL display_text_out(DisplayDC& dc, int x, int y, UINT options, const RECT* rect, LPCWSTR s, UINT n,
                      const INT* dx);
int display_caps(int index);

// A rectangle of the screen surface as PNG bytes, or written as a PNG file; false when it
// lies off the screen or cannot be written.
bool screen_png(const RECT& r, std::string& png);
bool write_screen_png(const RECT& r, const char* path);
// Counts the drawing calls that reached the screen surface.
unsigned screen_serial();

}  // namespace gdi

namespace gdi {

struct GdiObject;

// A bitmap of display DCs: a cairo image surface (RGB24) and how the program sees it.
struct SurfaceBitmap {
    ~SurfaceBitmap();
    cairo_surface_t* surface = nullptr;
    int width = 0, height = 0;
    int bpp = 32;            // 1 for monochrome bitmaps
    bool bottom_up = false;  // a DIB section whose first row in memory is the bottom one
    void* bits = nullptr;    // a DIB section's bits (the surface's own memory)
};

// Memory DCs select bitmaps; the previous bitmap is returned.
HGDIOBJ select_bitmap(HDC hdc, const std::shared_ptr<GdiObject>& obj);
int bitmap_object(const GdiObject& obj, int c, LPVOID pv);
int display_stretch_dib(DisplayDC& dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                        const BITMAPINFO* bmi, DWORD rop);
// A bitmap from a packed DIB (header, colour table, bits); null for a DIB it cannot read.
HBITMAP bitmap_from_packed_dib(const void* dib, size_t size);

}  // namespace gdi
