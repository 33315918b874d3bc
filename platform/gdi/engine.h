// The graphics engine's own records: surfaces, palettes and devices (HDEV), shared by the
// Eng* services and the printer DCs.
#pragma once
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "windows.h"
#include "win/winddi.h"

namespace gdi {

// A surface made by EngCreateDeviceSurface. The SURFOBJ handed to the driver is `so`.
struct Surface {
    SURFOBJ so{};
    FLONG hooks = 0;
    std::vector<BYTE> bits;     // an engine bitmap's own rows (EngCreateBitmap)
    ULONG locks = 0;
};

struct Palette {
    ULONG mode = 0;
    std::vector<ULONG> colors;  // PAL_INDEXED
    FLONG red = 0, green = 0, blue = 0;  // PAL_BITFIELDS masks
};

struct Driver;
struct DeviceFontState;  // device_fonts.cpp

// The engine's record of one device (one DrvEnablePDEV result); its address is the HDEV.
struct Device {
    std::shared_ptr<Driver> driver;
    std::vector<BYTE> devmode;  // the DEVMODE the device was enabled with (empty: none)
    DHPDEV dhpdev = nullptr;
    GDIINFO gdiinfo{};
    DEVINFO devinfo{};
    std::array<HSURF, HS_DDI_MAX> patterns{};
    HSURF hsurf = nullptr;            // from DrvEnableSurface
    bool pdev_enabled = false;
    std::shared_ptr<DeviceFontState> fonts;  // the driver's fonts, asked on first use
    // The surface of hsurf as last found, and the surface deletions there had been then.
    struct {
        HSURF hsurf = nullptr;
        unsigned deletions = 0;
        struct Surface* surface = nullptr;
    } found;
};

// Engine objects are addressed by handle; every lookup checks that the handle is live, so a
// stale or foreign handle never reaches memory that is gone.
HDEV register_device(Device* dev);
void unregister_device(HDEV hdev);
Device* find_device(HDEV hdev);

// The surface of a live HSURF (null when the handle is not a live surface). The pointer stays
// valid until EngDeleteSurface of that handle.
Surface* find_surface(HSURF hsurf);
// The number of surfaces deleted so far: a surface found while it stays the same is still live.
unsigned surface_deletions();
// Enters a surface into the table; its address is the handle.
HSURF add_surface(std::unique_ptr<Surface> s);
// The surface whose SURFOBJ this is (null for a foreign SURFOBJ).
Surface* surface_of(const SURFOBJ* so);

// The palette of a live HPALETTE made by EngCreatePalette.
const Palette* find_palette(HPALETTE hpal);

}  // namespace gdi
