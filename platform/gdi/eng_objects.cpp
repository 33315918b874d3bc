// Engine services: device surfaces and palettes.
#include <atomic>
#include <unordered_map>
#include <unordered_set>

#include "engine.h"
#include "layer.h"

namespace gdi {
namespace {

// Keeps the process-wide tables of live surfaces, palettes and devices, and carries out the calls
// that create, associate and delete them. The handle of a surface or palette is the address of an
// object its table owns, while a device handle is the address of a record the table merely refers
// to. One mutex guards the three tables, but lookups return raw pointers after releasing it, so a
// pointer lasts only as long as its object. A device must be registered before a surface can be
// associated with it, and deleting a surface advances a counter by which holders of found pointers
// can tell that a new lookup is due.
struct Tables {
    std::mutex mu;
    std::unordered_map<HSURF, std::unique_ptr<Surface>> surfaces;
    std::unordered_map<HPALETTE, std::unique_ptr<Palette>> palettes;
    // Not owned: unregister_device only forgets the address, and freeing the Device stays with
    // whoever registered it.
    std::unordered_set<Device*> devices;
};

Tables& tables() {
    static Tables* t = new Tables;  // never destroyed: drivers may call in during exit
    return *t;
}

// Advanced with release order after a surface is erased and read with acquire order in
// surface_deletions.
std::atomic<unsigned> g_deletions{0};

// A freed surface's address, and so its handle value, may be reused by the allocator; the fresh
// number in iUniq still tells the two surfaces apart until the counter wraps.
ULONG next_uniq() {
    static std::atomic<ULONG> n{1};
    return n++;
}

}  // namespace

HDEV register_device(Device* dev) {
    std::lock_guard<std::mutex> g(tables().mu);
    tables().devices.insert(dev);
    return reinterpret_cast<HDEV>(dev);
}

void unregister_device(HDEV hdev) {
    std::lock_guard<std::mutex> g(tables().mu);
    tables().devices.erase(reinterpret_cast<Device*>(hdev));
}

Device* find_device(HDEV hdev) {
    std::lock_guard<std::mutex> g(tables().mu);
    // The cast pointer serves as a lookup key and is not dereferenced, so a stale handle is
    // harmless here.
    auto* d = reinterpret_cast<Device*>(hdev);
    return tables().devices.count(d) ? d : nullptr;
}

unsigned surface_deletions() { return g_deletions.load(std::memory_order_acquire); }

Surface* find_surface(HSURF hsurf) {
    std::lock_guard<std::mutex> g(tables().mu);
    auto it = tables().surfaces.find(hsurf);
    return it == tables().surfaces.end() ? nullptr : it->second.get();
}

HSURF add_surface(std::unique_ptr<Surface> s) {
    // The address is taken before the move. Moving the unique_ptr into the table does not move the
    // Surface, so the handle and pointers to its SURFOBJ stay valid.
    HSURF h = reinterpret_cast<HSURF>(s.get());
    s->so.hsurf = h;
    s->so.iUniq = next_uniq();
    std::lock_guard<std::mutex> g(tables().mu);
    tables().surfaces.emplace(h, std::move(s));
    return h;
}

Surface* surface_of(const SURFOBJ* so) {
    if (!so)
        return nullptr;
    std::lock_guard<std::mutex> g(tables().mu);
    auto it = tables().surfaces.find(so->hsurf);
    // Matching the handle is not enough: the SURFOBJ must be the very one inside the table's
    // Surface, so a copy carrying the same hsurf gives null. The caller's SURFOBJ must be
    // readable, since its hsurf is the key.
    return it != tables().surfaces.end() && &it->second->so == so ? it->second.get() : nullptr;
}

const Palette* find_palette(HPALETTE hpal) {
    std::lock_guard<std::mutex> g(tables().mu);
    auto it = tables().palettes.find(hpal);
    return it == tables().palettes.end() ? nullptr : it->second.get();
}

}  // namespace gdi

using namespace gdi;

WINBASEAPI HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
    if (sizl.cx <= 0 || sizl.cy <= 0 || iFormatCompat < BMF_1BPP || iFormatCompat > BMF_8RLE) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto s = std::make_unique<Surface>();
    HSURF h = reinterpret_cast<HSURF>(s.get());
    s->so.dhsurf = dhsurf;
    s->so.hsurf = h;
    s->so.sizlBitmap = sizl;
    s->so.iUniq = next_uniq();
    s->so.iBitmapFormat = iFormatCompat;
    s->so.iType = STYPE_DEVICE;
    std::lock_guard<std::mutex> g(tables().mu);
    tables().surfaces.emplace(h, std::move(s));
    return h;
}

WINBASEAPI BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
    std::lock_guard<std::mutex> g(tables().mu);
    auto it = tables().surfaces.find(hsurf);
    auto* dev = reinterpret_cast<Device*>(hdev);
    // Both handles are checked and used under one lock, so neither can leave its table before the
    // fields are set.
    if (it == tables().surfaces.end() || !tables().devices.count(dev)) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Surface& s = *it->second;
    s.so.hdev = hdev;
    // Copied at this moment; a later change to the device's dhpdev does not reach the surface.
    s.so.dhpdev = dev->dhpdev;
    s.hooks = flHooks;
    return TRUE;
}

WINBASEAPI BOOL APIENTRY EngDeleteSurface(HSURF hsurf) {
    std::lock_guard<std::mutex> g(tables().mu);
    // Erasing the entry destroys the Surface together with its SURFOBJ, so pointers to either end
    // here.
    if (!tables().surfaces.erase(hsurf)) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    g_deletions.fetch_add(1, std::memory_order_release);
    return TRUE;
}

WINBASEAPI HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed,
                                              FLONG flGreen, FLONG flBlue) {
    auto p = std::make_unique<Palette>();
    p->mode = iMode;
    switch (iMode) {
    case PAL_INDEXED:
        if (cColors == 0 || cColors > 65536 || !pulColors) {
            layer::set_error(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The colours are copied, so the caller may release its array after the call.
        p->colors.assign(pulColors, pulColors + cColors);
        break;
    case PAL_BITFIELDS:
        // One nonzero mask is enough: 0xF800, 0, 0 is accepted, while three zero masks are
        // refused.
        if (!(flRed | flGreen | flBlue)) {
            layer::set_error(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        p->red = flRed;
        p->green = flGreen;
        p->blue = flBlue;
        break;
    // These modes need neither a table nor masks, so the colour and mask arguments are ignored.
    case PAL_RGB:
    case PAL_BGR:
    case PAL_CMYK:
        break;
    default:
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HPALETTE h = reinterpret_cast<HPALETTE>(p.get());
    std::lock_guard<std::mutex> g(tables().mu);
    tables().palettes.emplace(h, std::move(p));
    return h;
}

WINBASEAPI BOOL APIENTRY EngDeletePalette(HPALETTE hpal) {
    std::lock_guard<std::mutex> g(tables().mu);
    if (!tables().palettes.erase(hpal)) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
