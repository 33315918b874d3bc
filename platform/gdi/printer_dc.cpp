// Printer DCs and information contexts: creation, reset and deletion, the document and page
// calls, and the document events around them.
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "dc.h"
#include "draw_state.h"
#include "layer.h"
#include "handle_table.h"
#include "spool_link.h"

namespace gdi {
namespace {

// Implements the printer side of GDI device contexts by driving three parties in step: the
// graphics driver's Drv hooks, the spooler and the optional document event handler. CreateDCW and
// CreateICW open the printer, enable a device and register the DC in this handle table, through
// which the later calls find it again. The in_doc and in_page flags then enforce the order
// StartDoc, StartPage, EndPage, EndDoc, while ResetDCW swaps the device between pages. Failing
// paths save the last error around cleanup so that the caller sees the original cause.
layer::HandleTable<DC, HDC>& dcs() {
    // Allocated on first use and not deleted, so the table still resolves handles while static
    // objects are destroyed at process exit.
    static auto* t = new layer::HandleTable<DC, HDC>(0x00210000);
    return *t;
}

// A copy of a DEVMODE (its public and private parts); false for one whose sizes are not sound.
bool copy_devmode(const DEVMODEW* dm, std::vector<BYTE>& out) {
    out.clear();
    if (!dm) return true;
    size_t size = (size_t)dm->dmSize + dm->dmDriverExtra;
    // dmSize must reach past dmFields, and both parts together may take at most 65536 bytes. With
    // a dmSize of 220, a dmDriverExtra of 65316 just passes and 65317 is refused. A null DEVMODE
    // has already succeeded with an empty copy.
    if (dm->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || dm->dmSize > sizeof(DEVMODEW) + 1024 ||
        size > 0x10000)
        return false;
    out.assign(reinterpret_cast<const BYTE*>(dm), reinterpret_cast<const BYTE*>(dm) + size);
    return true;
}

DWORD error_or(DWORD fallback) {
    DWORD e = layer::get_error();
    return e ? e : fallback;
}

// Enables a device of the DC's graphics DLL for a DEVMODE: DrvEnablePDEV, DrvCompletePDEV and,
// for a DC that draws, DrvEnableSurface.
std::unique_ptr<Device> enable_device(PrinterDC& dc, const std::shared_ptr<Driver>& drv, std::vector<BYTE> devmode) {
    auto dev = std::make_unique<Device>();
    dev->driver = drv;
    dev->devmode = std::move(devmode);
    // Registered before DrvEnablePDEV because the driver receives the HDEV in that call. Each
    // failure below must unregister it before the Device is freed.
    HDEV hdev = register_device(dev.get());
    auto enable = drv->hook<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
    auto* dm = dev->devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dev->devmode.data());
    // Cleared so that error_or can tell an error set by the driver from one left by earlier work;
    // if the driver sets none, the fallback is reported.
    layer::set_error(0);
    DHPDEV dhpdev = enable(dm, dc.port.data(), (ULONG)dev->patterns.size(), dev->patterns.data(), sizeof(GDIINFO),
                           reinterpret_cast<ULONG*>(&dev->gdiinfo), sizeof(DEVINFO), &dev->devinfo, hdev,
                           dc.printer_name.data(), dc.printer);
    if (!dhpdev) {
        DWORD err = error_or(ERROR_INVALID_PARAMETER);
        unregister_device(hdev);
        layer::set_error(err);
        return nullptr;
    }
    dev->dhpdev = dhpdev;
    dev->pdev_enabled = true;
    if (auto complete = drv->hook<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)) complete(dhpdev, hdev);
    // An information context gets no surface: hsurf stays null and PrinterDC::surface() hands out
    // its placeholder instead.
    if (!dc.information_context) {
        auto enable_surface = drv->hook<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
        HSURF hsurf = enable_surface ? enable_surface(dhpdev) : nullptr;
        // A missing hook, a null handle and a handle that find_surface does not know all count as
        // failure. The steps are undone in reverse, and the error is read first because the
        // disable hooks may change it.
        if (!hsurf || !find_surface(hsurf)) {
            DWORD err = error_or(ERROR_INVALID_HANDLE);
            if (hsurf)
                if (auto disable_surface = drv->hook<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface))
                    disable_surface(dhpdev);
            if (auto disable = drv->hook<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) disable(dhpdev);
            unregister_device(hdev);
            layer::set_error(err);
            return nullptr;
        }
        dev->hsurf = hsurf;
    }
    return dev;
}

// Tears down in reverse order of enabling, surface before PDEV. Clearing hsurf and pdev_enabled
// keeps a second call from running the driver hooks again. The Device's address serves as its
// HDEV, so it must still be allocated here.
void disable_device(Device& dev) {
    const Driver& drv = *dev.driver;
    if (dev.hsurf)
        if (auto disable_surface = drv.hook<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface))
            disable_surface(dev.dhpdev);
    dev.hsurf = nullptr;
    if (dev.pdev_enabled)
        if (auto disable = drv.hook<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) disable(dev.dhpdev);
    dev.pdev_enabled = false;
    unregister_device(reinterpret_cast<HDEV>(&dev));
}

// Ends the open page: ENDPAGE, DrvSendPage and the spooler's page end. False when the driver
// failed the page.
bool end_page(PrinterDC& dc) {
    dc.event(DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr);
    bool ok = true;
    // A driver without DrvSendPage counts as success. On failure the page is still closed below,
    // both in the flag and at the spooler, so the DC does not stay inside a page.
    if (auto send = dc.device->driver->hook<PFN_DrvSendPage>(INDEX_DrvSendPage)) ok = send(dc.surface()) != FALSE;
    dc.in_page = false;
    // Keeps the error left by DrvSendPage, which EndPage and EndDoc read through error_or, from
    // being replaced by the spooler call.
    DWORD saved = layer::get_error();
    spool::end_page(dc.printer);
    layer::set_error(saved);
    return ok;
}

// Aborts the open document: ABORTDOC, DrvEndDoc with ED_ABORTDOC and the spooler's abort, which
// leaves no output behind.
void abort_document(PrinterDC& dc) {
    // The last error is restored at the end, so a caller that wants to report a cancellation sets
    // its own error after this returns.
    DWORD saved = layer::get_error();
    dc.event(DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
    dc.in_page = false;
    if (auto end = dc.device->driver->hook<PFN_DrvEndDoc>(INDEX_DrvEndDoc)) end(dc.surface(), ED_ABORTDOC);
    spool::abort_doc(dc.printer);
    dc.in_doc = false;
    dc.job = 0;
    layer::set_error(saved);
}

HDC create_dc(LPCWSTR driver, LPCWSTR device, const DEVMODEW* pdm, bool ic) {
    std::vector<BYTE> checked;
    // Checks the caller's DEVMODE before anything is opened. This copy is discarded, since the
    // document event handler may still substitute another DEVMODE.
    if (!device || !*device || !copy_devmode(pdm, checked)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto dc = std::make_shared<PrinterDC>();
    dc->information_context = ic;
    // From here on a plain return is enough to clean up: the PrinterDC destructor closes whatever
    // was opened and preserves the last error.
    dc->printer = spool::open_printer(device);
    if (!dc->printer) return nullptr;
    spool::PrinterInfo info;
    if (!spool::printer_info(dc->printer, info)) return nullptr;
    dc->printer_name = info.name;
    dc->driver_name = info.driver_name;
    dc->port = info.port;

    if (!info.interface_dll.empty()) {
        // The interface DLL is optional. If it fails to load or lacks the export, doc_event is
        // null, no events are sent and the earlier error value is put back.
        DWORD saved = layer::get_error();
        dc->ui_module = LoadLibraryW(info.interface_dll.c_str());
        if (dc->ui_module)
            dc->doc_event = fn_cast<PFN_DrvDocumentEvent>(GetProcAddress(dc->ui_module, "DrvDocumentEvent"));
        layer::set_error(saved);
    }
    const DEVMODEW* use = pdm;
    // The caller's DEVMODE takes precedence over the printer's default; with neither, use stays
    // null.
    if (!use && !info.devmode.empty()) use = reinterpret_cast<const DEVMODEW*>(info.devmode.data());
    const DEVMODEW* original = use;
    if (dc->doc_event) {
        // Must be set before the first event, because event() returns without calling the handler
        // while it is false. The handler's answer to CREATEDCPRE decides whether it stays on.
        dc->events = true;
        DOCEVENT_CREATEDCPRE in{const_cast<PWSTR>(driver), const_cast<PWSTR>(device), const_cast<PDEVMODEW>(use),
                                ic ? TRUE : FALSE};
        PDEVMODEW out = nullptr;
        layer::set_error(0);
        int r = dc->event(DOCUMENTEVENT_CREATEDCPRE, sizeof in, &in, sizeof out, &out);
        if (r == DOCUMENTEVENT_FAILURE) {
            layer::set_error(error_or(ERROR_CANCELLED));
            return nullptr;
        }
        if (r == DOCUMENTEVENT_UNSUPPORTED) {
            dc->events = false;  // no further events for this DC
        } else if (out) {
            use = out;
        }
    }
    std::vector<BYTE> devmode;
    // Falls back from the handler's DEVMODE to the original one and then to an empty buffer, which
    // enable_device passes to the driver as a null DEVMODE.
    if (!copy_devmode(use, devmode) && !copy_devmode(original, devmode)) devmode.clear();
    std::shared_ptr<Driver> drv = info.graphics_dll.empty() ? nullptr : acquire_driver(info.graphics_dll);
    if (info.graphics_dll.empty()) layer::set_error(ERROR_UNKNOWN_PRINTER_DRIVER);
    if (drv) dc->device = enable_device(*dc, drv, std::move(devmode));
    if (!dc->device) {
        DWORD err = error_or(ERROR_BAD_DRIVER);
        PDEVMODEW p = const_cast<PDEVMODEW>(use);
        // The handler also gets CREATEDCPOST when creation failed, as the counterpart to
        // CREATEDCPRE. The buffer holds a pointer to the DEVMODE, hence the size of a pointer.
        dc->event(DOCUMENTEVENT_CREATEDCPOST, sizeof p, &p, 0, nullptr);
        layer::set_error(err);
        return nullptr;
    }
    // Registered only once the device works, so a failed creation never exposes a handle.
    // CREATEDCPRE therefore runs before the DC's handle is assigned.
    HDC hdc = register_dc(dc);
    PDEVMODEW p = dc->dm();
    dc->event(DOCUMENTEVENT_CREATEDCPOST, sizeof p, &p, 0, nullptr);
    return hdc;
}

}  // namespace

// ---- DC table -----------------------------------------------------------------------------

HDC register_dc(std::shared_ptr<DC> dc) {
    // Taken before the move below, which leaves dc empty.
    DC* record = dc.get();
    HDC h = dcs().add(std::move(dc));
    record->handle = h;  // no one has the handle before this returns
    return h;
}

std::shared_ptr<DC> find_dc(HDC hdc) { return dcs().find(hdc); }

std::shared_ptr<PrinterDC> find_printer_dc(HDC hdc) {
    auto dc = find_dc(hdc);
    PrinterDC* printer = dc ? dc->as_printer() : nullptr;
    // Covers both an unknown handle and a DC that is not a printer DC.
    if (!printer) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The aliasing constructor points at the PrinterDC while sharing ownership of the DC, so the
    // object outlives a concurrent removal from the table for as long as the caller holds it.
    return std::shared_ptr<PrinterDC>(std::move(dc), printer);
}

bool unregister_dc(HDC hdc) { return dcs().remove(hdc) != nullptr; }  // released outside the lock

// ---- PrinterDC ----------------------------------------------------------------------------

PrinterDC::~PrinterDC() {
    DWORD saved = layer::get_error();
    // The device goes first, while the printer handle given to its driver is still open.
    if (device) disable_device(*device);
    device.reset();
    if (ui_module) FreeLibrary(ui_module);
    if (printer) spool::close_printer(printer);
    layer::set_error(saved);
}

SURFOBJ* PrinterDC::surface() {
    if (device && device->hsurf) {
        // Every drawing call asks: the surface found before serves while no surface was deleted.
        auto& found = device->found;
        // The count is read before the lookup, so a deletion in between leaves the cached entry
        // with an outdated count. If the entry was stored at 5 and the count is now 6, the next
        // call looks the surface up again.
        const unsigned deletions = surface_deletions();
        if (found.surface && found.hsurf == device->hsurf && found.deletions == deletions) return &found.surface->so;
        if (Surface* s = find_surface(device->hsurf)) {
            found = {device->hsurf, deletions, s};
            return &s->so;
        }
    }
    // Rebuilt on each call that finds no real surface, so the result is never null. It is a member
    // of the DC, and the pointer is valid only as long as the DC.
    ic_surface = SURFOBJ{};
    if (device) {
        ic_surface.dhpdev = device->dhpdev;
        ic_surface.hdev = reinterpret_cast<HDEV>(device.get());
        ic_surface.iType = STYPE_DEVICE;
    }
    return &ic_surface;
}

int PrinterDC::event(int code, ULONG cb_in, PVOID in, ULONG cb_out, PVOID out) {
    // A handler that calls back into this DC triggers no nested event. The 0 returned for a
    // skipped event equals DOCUMENTEVENT_UNSUPPORTED, not DOCUMENTEVENT_FAILURE, so callers carry
    // on.
    if (!events || in_event || !doc_event) return 0;
    in_event = true;
    int r = doc_event(printer, handle, code, cb_in, in, cb_out, out);
    in_event = false;
    return r;
}

}  // namespace gdi

using namespace gdi;

// ---- DCs ------------------------------------------------------------------------------------

WINBASEAPI HDC WINAPI CreateDCW(LPCWSTR lpszDriver, LPCWSTR lpszDevice, LPCWSTR, const DEVMODEW* pdm) {
    // The third parameter is ignored; the port comes from the spooler's printer information.
    return create_dc(lpszDriver, lpszDevice, pdm, false);
}

WINBASEAPI HDC WINAPI CreateICW(LPCWSTR lpszDriver, LPCWSTR lpszDevice, LPCWSTR, const DEVMODEW* pdm) {
    return create_dc(lpszDriver, lpszDevice, pdm, true);
}

WINBASEAPI BOOL WINAPI DeleteDC(HDC hdc) {
    std::shared_ptr<DC> any = find_dc(hdc);
    if (!any) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (auto dc = std::dynamic_pointer_cast<PrinterDC>(any)) {
        if (dc->in_doc) abort_document(*dc);
        dc->event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
        // Silences the handler for good, even if other references keep the DC alive after this
        // call.
        dc->events = false;
        if (dc->device) disable_device(*dc->device);
        // Leaves nothing for the destructor to disable again. The printer handle and the interface
        // DLL are released when the last reference goes.
        dc->device.reset();
    }
    unregister_dc(hdc);
    return TRUE;
}

WINBASEAPI HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* pdm) {
    auto dc = find_printer_dc(hdc);
    if (!dc) return nullptr;
    std::vector<BYTE> checked;
    // A reset is refused inside a page but allowed between the pages of an open document.
    if (!pdm || dc->in_page || !copy_devmode(pdm, checked)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    PDEVMODEW in = const_cast<PDEVMODEW>(pdm);
    PDEVMODEW out = nullptr;
    if (dc->event(DOCUMENTEVENT_RESETDCPRE, sizeof in, &in, sizeof out, &out) == DOCUMENTEVENT_FAILURE) {
        layer::set_error(error_or(ERROR_CANCELLED));
        return nullptr;
    }
    std::vector<BYTE> devmode;
    // An unsound DEVMODE from the handler fails the reset, whereas create_dc falls back to the
    // original.
    if (out && !copy_devmode(out, devmode)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!out) devmode = std::move(checked);
    std::shared_ptr<Driver> drv = dc->device->driver;
    // The new device is enabled while the old one still works, so a failure up to the swap leaves
    // the DC usable with its former settings.
    std::unique_ptr<Device> fresh = enable_device(*dc, drv, std::move(devmode));
    if (!fresh) return nullptr;
    if (auto reset = drv->hook<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)) {
        layer::set_error(0);
        // DrvResetPDEV carries state from the old PDEV to the new one, so both must be enabled at
        // this point.
        if (!reset(dc->device->dhpdev, fresh->dhpdev)) {
            DWORD err = error_or(ERROR_INVALID_PARAMETER);
            disable_device(*fresh);
            layer::set_error(err);
            return nullptr;
        }
    }
    disable_device(*dc->device);
    dc->device = std::move(fresh);
    if (dc->draw) dc->draw->chosen.clear();
    PDEVMODEW now = dc->dm();
    dc->event(DOCUMENTEVENT_RESETDCPOST, sizeof now, &now, 0, nullptr);
    return hdc;
}

// ---- Documents and pages ------------------------------------------------------------------

WINBASEAPI int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi) {
    auto dc = find_printer_dc(hdc);
    if (!dc) return SP_ERROR;
    if (dc->information_context || dc->in_doc || !lpdi) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // The handler sees the application's DOCINFOW and may point its output elsewhere.
    DOCINFOW* pdi = const_cast<DOCINFOW*>(lpdi);
    if (dc->event(DOCUMENTEVENT_STARTDOCPRE, sizeof pdi, &pdi, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
        layer::set_error(ERROR_PRINT_CANCELLED);
        return SP_ERROR;
    }
    // Tells whether the caller's structure extends to a given field. In a 64-bit build a cbSize of
    // 24 covers lpszOutput, which ends at 24, but not lpszDatatype, which ends at 32 and is taken
    // as null. Zero or a negative size is treated as complete.
    auto has = [&](size_t end) { return lpdi->cbSize <= 0 || (size_t)lpdi->cbSize >= end; };
    LPCWSTR doc_name = lpdi->lpszDocName;
    LPCWSTR output = has(offsetof(DOCINFOW, lpszOutput) + sizeof(LPCWSTR)) ? lpdi->lpszOutput : nullptr;
    LPCWSTR datatype = has(offsetof(DOCINFOW, lpszDatatype) + sizeof(LPCWSTR)) ? lpdi->lpszDatatype : nullptr;
    DWORD job = spool::start_doc(dc->printer, doc_name, output, datatype);
    if (!job) return SP_ERROR;
    dc->in_doc = true;
    dc->job = job;
    if (auto start = dc->device->driver->hook<PFN_DrvStartDoc>(INDEX_DrvStartDoc)) {
        // DrvStartDoc takes a writable string, so it gets a copy; a null document name becomes an
        // empty one.
        std::u16string name = doc_name ? std::u16string(doc_name) : std::u16string();
        layer::set_error(0);
        if (!start(dc->surface(), name.data(), job)) {
            DWORD err = error_or(ERROR_CANCELLED);
            // The driver refused the document, so only the spooler's job is undone, without
            // DrvEndDoc or an ABORTDOC event.
            spool::abort_doc(dc->printer);
            dc->in_doc = false;
            dc->job = 0;
            layer::set_error(err);
            return SP_ERROR;
        }
    }
    LONG id = (LONG)job;
    if (dc->event(DOCUMENTEVENT_STARTDOCPOST, sizeof id, &id, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
        // By now the driver has accepted the document, so the full abort with DrvEndDoc is needed.
        abort_document(*dc);
        layer::set_error(ERROR_PRINT_CANCELLED);
        return SP_ERROR;
    }
    return (int)job;
}

WINBASEAPI int WINAPI StartPage(HDC hdc) {
    auto dc = find_printer_dc(hdc);
    if (!dc) return SP_ERROR;
    if (!dc->in_doc || dc->in_page) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    if (dc->event(DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
        layer::set_error(ERROR_PRINT_CANCELLED);
        return SP_ERROR;
    }
    if (!spool::start_page(dc->printer)) return SP_ERROR;
    dc->in_page = true;
    if (auto start = dc->device->driver->hook<PFN_DrvStartPage>(INDEX_DrvStartPage)) {
        layer::set_error(0);
        if (!start(dc->surface())) {
            DWORD err = error_or(ERROR_CANCELLED);
            dc->in_page = false;
            // Closes the page just opened at the spooler. The document stays open, and StartPage
            // may be called again.
            spool::end_page(dc->printer);
            layer::set_error(err);
            return SP_ERROR;
        }
    }
    return 1;
}

WINBASEAPI int WINAPI EndPage(HDC hdc) {
    auto dc = find_printer_dc(hdc);
    if (!dc) return SP_ERROR;
    if (!dc->in_page) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    layer::set_error(0);
    if (!end_page(*dc)) {
        layer::set_error(error_or(ERROR_CANCELLED));
        return SP_ERROR;
    }
    // Between pages the application's abort procedure may cancel the job.
    if (dc->abort_proc && !dc->abort_proc(hdc, 0)) {
        // The page has already ended here, so the abort procedure is asked only after a page the
        // driver accepted; a zero result cancels the whole job.
        abort_document(*dc);
        layer::set_error(ERROR_PRINT_CANCELLED);
        return SP_APPABORT;
    }
    return 1;
}

WINBASEAPI int WINAPI EndDoc(HDC hdc) {
    auto dc = find_printer_dc(hdc);
    if (!dc) return SP_ERROR;
    if (!dc->in_doc) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    layer::set_error(0);
    // A page left open is ended first. If that fails, DrvEndDoc is skipped and the job is dropped
    // below.
    bool ok = !dc->in_page || end_page(*dc);
    dc->event(DOCUMENTEVENT_ENDDOCPRE, 0, nullptr, 0, nullptr);
    if (ok)
        if (auto end = dc->device->driver->hook<PFN_DrvEndDoc>(INDEX_DrvEndDoc)) ok = end(dc->surface(), 0) != FALSE;
    if (!ok) {
        // The job stream is incomplete: drop the job rather than leave a half-written one.
        DWORD err = error_or(ERROR_CANCELLED);
        spool::abort_doc(dc->printer);
        dc->in_doc = false;
        dc->job = 0;
        layer::set_error(err);
        return SP_ERROR;
    }
    bool done = spool::end_doc(dc->printer);
    // Saved right after end_doc; the document counts as closed whether or not the spooler
    // succeeded, and ENDDOCPOST is sent only on success.
    DWORD err = layer::get_error();
    dc->in_doc = false;
    dc->job = 0;
    if (!done) {
        layer::set_error(err);
        return SP_ERROR;
    }
    dc->event(DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr);
    return 1;
}

WINBASEAPI int WINAPI AbortDoc(HDC hdc) {
    auto dc = find_printer_dc(hdc);
    if (!dc) return SP_ERROR;
    if (!dc->in_doc) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // Valid in the middle of a page too, since abort_document clears in_page itself.
    abort_document(*dc);
    return 1;
}

WINBASEAPI int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc) {
    auto dc = find_printer_dc(hdc);
    if (!dc) return SP_ERROR;
    // Replaces any earlier procedure; null turns the check in EndPage off. No document needs to be
    // open.
    dc->abort_proc = proc;
    return 1;
}
