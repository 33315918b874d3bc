// Device contexts. Every HDC names a DC object; a printer DC (and an information context)
// drives one device of a printer graphics DLL through the engine, and sends the document
// events to the printer's interface DLL.
//
// Drawing calls find their DC with find_dc / find_printer_dc and call the device's hook
// (dc->device->driver->hook<PFN_DrvTextOut>(INDEX_DrvTextOut)) with dc->surface(); the hooks
// the driver asked for on its surface are Surface::hooks (EngAssociateSurface). DC attributes
// (selected objects, mapping mode, colours) belong in DC, so memory DCs share them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "windows.h"
#include "win/winddi.h"

namespace gdi {

// A function pointer of one type as another (DRVFN entries, GetProcAddress results).
template <class T, class F>
T fn_cast(F f) {
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(f));
}

struct DrawState;  // drawing attributes and the open path (draw.cpp)

class PrinterDC;
class DisplayDC;

class DC {
public:
    virtual ~DC() = default;
    // The DC as its kind (null when it is the other); drawing calls ask at every call.
    virtual PrinterDC* as_printer() { return nullptr; }
    virtual DisplayDC* as_display() { return nullptr; }
    HDC handle = nullptr;
    std::shared_ptr<DrawState> draw;
};

// The loaded graphics DLL: its DRVFN table by DDI index. One record per DLL file, shared by
// all its devices; the DLL is disabled and freed when the last device is gone.
constexpr ULONG kDdiSlots = 100;
struct Driver {
    std::u16string path;
    HMODULE module = nullptr;
    ULONG version = 0;
    PFN fn[kDdiSlots] = {};

    template <class T>
    T hook(ULONG index) const {
        return index < kDdiSlots ? fn_cast<T>(fn[index]) : nullptr;
    }
};

// Loads (or finds loaded) the graphics DLL at path and enables it; null with the last error set.
std::shared_ptr<Driver> acquire_driver(const std::u16string& path);

// The printer's interface DLL as GDI holds it for one DC (null when it has no DrvDocumentEvent).
typedef int(WINAPI* PFN_DrvDocumentEvent)(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                          PVOID pvOut);

class PrinterDC : public DC {
public:
    ~PrinterDC() override;
    PrinterDC* as_printer() override { return this; }

    bool information_context = false;
    HANDLE printer = nullptr;  // the DC's printer handle: driver, events and spool job
    std::u16string printer_name;
    std::u16string driver_name;
    std::u16string port;

    // The interface DLL and its event hook.
    HMODULE ui_module = nullptr;
    PFN_DrvDocumentEvent doc_event = nullptr;
    bool events = false;          // events go to the interface DLL
    bool in_event = false;        // an event of this DC is running

    std::unique_ptr<Device> device;
    SURFOBJ ic_surface{};  // stands for the surface of an information context

    // Document state.
    bool in_doc = false;
    bool in_page = false;
    DWORD job = 0;
    ABORTPROC abort_proc = nullptr;

    // The DC's current DEVMODE (null: none).
    DEVMODEW* dm() const {
        return !device || device->devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(device->devmode.data());
    }
    // The SURFOBJ handed to the device's hooks.
    SURFOBJ* surface();
    // Sends a document event when events are on and none is running; returns its result
    // (0 when no event was sent).
    int event(int code, ULONG cb_in, PVOID in, ULONG cb_out, PVOID out);
};

// ExtEscape's font-management numbers (0x100-0x3FE, and QUERYESCSUPPORT of one) go to the
// driver's DrvFontManagement with the DC's current FONTOBJ (text.cpp).
int font_management(HDC hdc, ULONG mode, ULONG cj_in, const void* in, ULONG cj_out, void* out);

// HDC table.
HDC register_dc(std::shared_ptr<DC> dc);
std::shared_ptr<DC> find_dc(HDC hdc);
std::shared_ptr<PrinterDC> find_printer_dc(HDC hdc);  // null (ERROR_INVALID_HANDLE set) when not one
bool unregister_dc(HDC hdc);

}  // namespace gdi
