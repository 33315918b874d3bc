// The spooler's hosting of a printer's interface DLL (its driver's config file): document and
// printer properties, device capabilities, printer events, driver upgrades and the driver's
// default DEVMODE. The DLL is loaded from the driver directory by its full path for each use
// and freed after it.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "layer.h"
#include "spooler.h"
#include "spooler_impl.h"
#include "win/kernel.h"
#include "win/kernel_loader.h"
#include "win/compstui.h"
#include "win/winddiui.h"
#include "win/winspool.h"
#include "win/winuser.h"

namespace layer::spooler {

namespace {

// Turns a printer name or handle into a call of one entry point in its driver's DLL. The public
// functions find the printer, build an InterfaceDll, which looks up the driver and loads the
// module, and then ask it for the entry point; if that is null, its error becomes the last error.
// Events and upgrades skip a DLL that cannot take them. Property sheets pass through run_sheet,
// which uses the installed host or the system one and remembers the result for the thread.
typedef BOOL(WINAPI* PrinterEventFn)(LPWSTR, INT, DWORD, LPARAM);
typedef BOOL(WINAPI* UpgradeFn)(DWORD, LPBYTE);
typedef BOOL(WINAPI* ConvertFn)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);
typedef DWORD(WINAPI* CapsFn)(HANDLE, LPWSTR, WORD, PVOID, PDEVMODEW);

// Null means CommonPropertySheetUIW. The pointer is shared by all threads.
SheetHostFn g_sheet_host = nullptr;

// One use of a printer's interface DLL.
class InterfaceDll {
public:
    // Loads the config file of the printer's driver; on failure error() says why.
    explicit InterfaceDll(std::u16string_view printer) {
        PrinterRecord pr;
        DriverRecord dr;
        // Each step runs only if the one before it succeeded, so error_ keeps the first failure:
        // no printer, no driver, or no module.
        error_ = find_printer(printer, pr);
        if (error_ == ERROR_SUCCESS) error_ = find_driver(pr.driver_name, dr);
        if (error_ == ERROR_SUCCESS) load(dr.config_file);
    }
    explicit InterfaceDll(const DriverRecord& dr) { load(dr.config_file); }
    ~InterfaceDll() {
        // Pointers obtained from entry() die with the module, so the object must stay in scope
        // until the last call through them has returned.
        if (module_) FreeLibrary(module_);
    }
    // A copy would free the same module twice.
    InterfaceDll(const InterfaceDll&) = delete;
    InterfaceDll& operator=(const InterfaceDll&) = delete;

    // The entry point, or null with error() set to ERROR_PROC_NOT_FOUND.
    template <class Fn>
    Fn entry(const char* name) {
        // Leaves error_ as the constructor set it, so the caller sees why loading failed and not a
        // missing entry point.
        if (!module_) return nullptr;
        FARPROC p = GetProcAddress(module_, name);
        if (!p) error_ = ERROR_PROC_NOT_FOUND;
        return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
    }
    DWORD error() const { return error_; }

private:
    // An empty path gets the same error as a file that does not load, so a driver without a config
    // file looks like one whose file is missing.
    void load(const std::u16string& path) {
        if (path.empty()) {
            error_ = ERROR_MOD_NOT_FOUND;
            return;
        }
        module_ = LoadLibraryW(path.c_str());
        error_ = module_ ? ERROR_SUCCESS : ERROR_MOD_NOT_FOUND;
    }
    HMODULE module_ = nullptr;
    DWORD error_ = ERROR_SUCCESS;
};

// A printer handle this host opened, closed at scope end.
struct OpenedPrinter {
    HANDLE handle = nullptr;
    // Stays false for a handle the caller passed in, which remains the caller's to close.
    bool owned = false;
    ~OpenedPrinter() {
        if (owned) ClosePrinter(handle);
    }
};

// The printer a caller names by handle or by name; false with the last error set otherwise.
bool printer_of(HANDLE hPrinter, LPCWSTR name, OpenedPrinter& opened, std::u16string& printer) {
    if (hPrinter) {
        opened.handle = hPrinter;
        return handle_info(hPrinter, printer, nullptr);
    }
    if (!name || !*name) {
        layer::set_error(ERROR_INVALID_PRINTER_NAME);
        return false;
    }
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_READ};
    if (!OpenPrinterW(const_cast<LPWSTR>(name), &opened.handle, &defaults)) return false;
    // Set before the handle is queried, so that it is closed even when that query fails.
    opened.owned = true;
    return handle_info(opened.handle, printer, nullptr);
}

// Tests the access granted when the handle was opened, not the rights of the current user. An
// unknown handle counts as having none.
bool has_admin_access(HANDLE printer) {
    auto h = lookup_handle(printer);
    return h && (h->access & PRINTER_ACCESS_ADMINISTER);
}

thread_local DWORD t_last_sheet_result = CPSUI_CANCEL;

// The result starts as cancel, so a host that writes nothing counts as cancelled. After a negative
// return the remembered result is cancel too, whatever the host wrote.
LONG run_sheet(HWND owner, PFNPROPSHEETUI fn, LPARAM param, DWORD& result) {
    result = CPSUI_CANCEL;
    LONG rc = g_sheet_host ? g_sheet_host(owner, fn, param, &result) : CommonPropertySheetUIW(owner, fn, param, &result);
    t_last_sheet_result = rc < 0 ? CPSUI_CANCEL : result;
    return rc;
}

// Kept per thread, so a question from another thread at the same moment still reaches the DLL.
thread_local bool t_asking_default = false;

}  // namespace

void set_sheet_host(SheetHostFn fn) { g_sheet_host = fn; }

// PrinterProperties returns TRUE for OK and Cancel alike; this tells them apart. The value is that
// of the thread's last sheet, and calls that show no sheet leave it alone.
DWORD last_sheet_result() { return t_last_sheet_result; }

// The DLL's answer is ignored, and so is a DLL that is missing or lacks the entry point, so an
// event cannot fail the operation that raised it.
void printer_event(std::u16string_view printer, INT event) {
    InterfaceDll dll(printer);
    auto fn = dll.entry<PrinterEventFn>("DrvPrinterEvent");
    if (!fn) return;
    // A string_view need not end in a null character, and the DLL takes a writable pointer, so it
    // gets its own copy.
    std::u16string name(printer);
    fn(name.data(), event, 0, 0);
}

void upgrade_printers(const DriverRecord& driver, const std::vector<std::u16string>& printers) {
    // Without printers the DLL is not even loaded, as when a driver is first installed.
    if (printers.empty()) return;
    InterfaceDll dll(driver);
    auto fn = dll.entry<UpgradeFn>("DrvUpgradePrinter");
    if (!fn) return;
    std::u16string old_dir = driver_directory() + u"\\3";
    // Copied for each turn, because the structure needs a writable name. The module stays loaded
    // for the whole list.
    for (std::u16string name : printers) {
        DRIVER_UPGRADE_INFO_1W info{name.data(), old_dir.data()};
        fn(1, reinterpret_cast<LPBYTE>(&info));
    }
}

bool driver_default_devmode(std::u16string_view printer, std::vector<uint8_t>& out) {
    // The DLL may ask the spooler for the printer while it answers; that nested question is
    // answered without asking the DLL again.
    if (t_asking_default) return false;
    t_asking_default = true;
    // Clears the flag on every return below. It is declared before dll and so destroyed after it,
    // which keeps the flag set while the module is being freed.
    struct Reset {
        ~Reset() { t_asking_default = false; }
    } reset;
    InterfaceDll dll(printer);
    auto fn = dll.entry<ConvertFn>("DrvConvertDevMode");
    if (!fn) return false;
    std::u16string name(printer);
    LONG size = 0;
    // The size query passes no output and is expected to return FALSE with the size filled in;
    // TRUE counts as a failure. The upper limit is the public part plus the largest value the
    // 16-bit dmDriverExtra can hold.
    if (fn(name.data(), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT) || size < LONG(sizeof(DEVMODEW)) ||
        size > LONG(sizeof(DEVMODEW) + 0xFFFF))
        return false;
    std::vector<uint8_t> buf(static_cast<size_t>(size));
    LONG got = size;
    auto* dm = reinterpret_cast<PDEVMODEW>(buf.data());
    if (!fn(name.data(), nullptr, dm, &got, CDM_DRIVER_DEFAULT)) return false;
    // The two sizes come from the DLL, so their sum is checked against the buffer before it is
    // used as a length: 220 + 16 fits a buffer of 236.
    if (dm->dmSize < sizeof(DEVMODEW) - 1 || size_t(dm->dmSize) + dm->dmDriverExtra > buf.size()) return false;
    buf.resize(size_t(dm->dmSize) + dm->dmDriverExtra);
    // Assigned only here, so a failed call leaves the caller's vector as it was.
    out = std::move(buf);
    return true;
}

}  // namespace layer::spooler

using namespace layer::spooler;

// Returns the DEVMODE size for mode 0, otherwise IDOK or IDCANCEL, and a negative value on
// failure. The DLL is called at least twice for any other mode: once for the size, then for the
// work.
WINBASEAPI LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                           PDEVMODEW pDevModeInput, DWORD fMode) {
    OpenedPrinter opened;
    std::u16string printer;
    if (!printer_of(hPrinter, pDeviceName, opened, printer)) return -1;
    if ((fMode & DM_OUT_BUFFER) && !pDevModeOutput) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return -1;
    }
    InterfaceDll dll(printer);
    auto sheets = dll.entry<PFNPROPSHEETUI>("DrvDocumentPropertySheets");
    if (!sheets) {
        layer::set_error(dll.error());
        return -1;
    }
    // The DLL sees the name the caller used, or the printer's own name when the caller gave none.
    std::u16string device = pDeviceName && *pDeviceName ? std::u16string(pDeviceName) : printer;
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = opened.handle;
    header.pszPrinterName = device.data();
    // The header still has no buffers and fMode 0, which makes this a size query even when the
    // caller asked for more.
    LONG size = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
    // The DEVMODE must at least reach to the end of dmFields. A negative size is the DLL's own
    // failure, and its last error is left in place.
    if (size < LONG(offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) || size > LONG(sizeof(DEVMODEW) + 0xFFFF)) {
        if (size >= 0) layer::set_error(ERROR_INVALID_DATA);
        return -1;
    }
    if (fMode == 0) return size;

    // The DLL writes into a buffer of the size it reported; the caller's buffer gets it only
    // when the user confirmed.
    std::vector<uint8_t> out(size_t(size), 0);
    // An input passed without DM_IN_BUFFER is ignored.
    header.pdmIn = (fMode & DM_IN_BUFFER) ? pDevModeInput : nullptr;
    header.pdmOut = reinterpret_cast<PDEVMODEW>(out.data());
    header.cbOut = DWORD(size);
    header.fMode = fMode;
    LONG answer;
    if (fMode & DM_IN_PROMPT) {
        DWORD result = CPSUI_CANCEL;
        if (run_sheet(hWnd, sheets, reinterpret_cast<LPARAM>(&header), result) < 0) return -1;
        // Anything but CPSUI_CANCEL counts as confirmed.
        answer = result == CPSUI_CANCEL ? IDCANCEL : IDOK;
    } else {
        LONG rc = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
        // Zero also means failure here, and is turned into -1 so that callers can test for a
        // negative value.
        if (rc <= 0) return rc < 0 ? rc : -1;
        answer = IDOK;
    }
    // Copies the full size the DLL reported, so the caller's buffer must be at least as large as
    // the answer to mode 0.
    if (answer == IDOK && (fMode & DM_OUT_BUFFER)) std::memcpy(pDevModeOutput, out.data(), out.size());
    if (answer == IDOK && (fMode & DM_OUT_DEFAULT)) {
        // The result becomes the user's default of the printer, when the DLL gave a whole one.
        const auto* dm = reinterpret_cast<const DEVMODEW*>(out.data());
        size_t whole = size_t(dm->dmSize) + dm->dmDriverExtra;
        // The sizes inside the DEVMODE may be smaller than the buffer, and only the part they
        // cover is stored. If they do not fit, nothing is stored and the call still returns IDOK.
        if (dm->dmSize >= offsetof(DEVMODEW, dmFields) + sizeof(DWORD) && whole <= out.size())
            store_user_devmode(printer, std::vector<uint8_t>(out.begin(), out.begin() + std::ptrdiff_t(whole)));
    }
    return answer;
}

// DM_OUT_BUFFER is always in the mode, so a null output fails with ERROR_INVALID_PARAMETER. The
// input is optional.
WINBASEAPI LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                   PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput) {
    DWORD mode = DM_IN_PROMPT | DM_OUT_BUFFER | DM_ADVANCED | (pDevModeInput ? DM_IN_BUFFER : 0);
    return DocumentPropertiesW(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput, mode);
}

WINBASEAPI BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
    std::u16string printer;
    if (!handle_info(hPrinter, printer, nullptr)) return FALSE;
    InterfaceDll dll(printer);
    auto sheets = dll.entry<PFNPROPSHEETUI>("DrvDevicePropertySheets");
    if (!sheets) {
        layer::set_error(dll.error());
        return FALSE;
    }
    DEVICEPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    // The sheet still opens without administer access; the flag tells the DLL that the user may
    // not change the settings.
    header.Flags = has_admin_access(hPrinter) ? 0 : DPS_NOPERMISSION;
    header.hPrinter = hPrinter;
    header.pszPrinterName = printer.data();
    DWORD result = CPSUI_CANCEL;
    // A cancelled sheet is a success too; FALSE means that it could not be shown.
    return run_sheet(hWnd, sheets, reinterpret_cast<LPARAM>(&header), result) >= 0;
}

// The port argument is not used. The result is the DLL's own, and -1 when the printer or the entry
// point is not found.
WINBASEAPI int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR, WORD fwCapability, LPWSTR pOutput,
                                          const DEVMODEW* pDevMode) {
    OpenedPrinter opened;
    std::u16string printer;
    if (!pDevice || !printer_of(nullptr, pDevice, opened, printer)) {
        if (!pDevice) layer::set_error(ERROR_INVALID_PRINTER_NAME);
        return -1;
    }
    InterfaceDll dll(printer);
    auto caps = dll.entry<CapsFn>("DrvDeviceCapabilities");
    if (!caps) {
        layer::set_error(dll.error());
        return -1;
    }
    std::u16string device(pDevice);
    // No buffer size is passed on, so the caller has to ask with a null output first and allocate
    // from the count: three papers need three WORDs.
    return int(caps(opened.handle, device.data(), fwCapability, pOutput, const_cast<PDEVMODEW>(pDevMode)));
}
