// The spooler calls of GDI and the engine.
#include "spool_link.h"

#include "layer.h"
#include "spooler.h"
#include "win/winspool.h"

namespace gdi::spool {
HANDLE open_printer(LPCWSTR name) {
    HANDLE h = nullptr;
    // The cast only satisfies the non-const parameter. No defaults are passed, so no access rights
    // or datatype are asked for here.
    if (!OpenPrinterW(const_cast<LPWSTR>(name), &h, nullptr)) return nullptr;
    return h;
}

void close_printer(HANDLE printer) { ClosePrinter(printer); }

// Goes from the handle to the printer's name, from the name to its record, and from the record's
// driver name to the driver's files. The out structure is filled only after both lookups succeed,
// so a failed call leaves it untouched.
bool printer_info(HANDLE printer, PrinterInfo& out) {
    std::u16string name;
    if (!layer::spooler::handle_info(printer, name, nullptr)) return false;
    layer::spooler::PrinterRecord pr;
    layer::spooler::DriverRecord dr;
    DWORD rc = layer::spooler::find_printer(name, pr);
    // Runs only when the printer was found, so rc keeps the first failure for set_error.
    if (rc == ERROR_SUCCESS) rc = layer::spooler::find_driver(pr.driver_name, dr);
    if (rc != ERROR_SUCCESS) {
        layer::set_error(rc);
        return false;
    }
    out.name = pr.name;
    out.driver_name = pr.driver_name;
    out.port = pr.port;
    out.graphics_dll = dr.driver_path;
    out.interface_dll = dr.config_file;
    out.devmode = pr.devmode;
    return true;
}

DWORD start_doc(HANDLE printer, LPCWSTR doc_name, LPCWSTR output, LPCWSTR datatype) {
    // Lives on this stack frame, so it is valid only for the length of the call.
    DOC_INFO_1W di{const_cast<LPWSTR>(doc_name), const_cast<LPWSTR>(output), const_cast<LPWSTR>(datatype)};
    return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&di));
}

bool start_page(HANDLE printer) { return StartPagePrinter(printer) != FALSE; }
bool end_page(HANDLE printer) { return EndPagePrinter(printer) != FALSE; }

bool write(HANDLE printer, const void* data, DWORD size, DWORD* written) {
    return WritePrinter(printer, const_cast<void*>(data), size, written) != FALSE;
}

bool end_doc(HANDLE printer) { return EndDocPrinter(printer) != FALSE; }
bool abort_doc(HANDLE printer) { return AbortPrinter(printer) != FALSE; }

DWORD get_data(HANDLE printer, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
    // The result is itself an error code, with ERROR_SUCCESS for success, unlike the bool calls
    // above.
    return GetPrinterDataW(printer, const_cast<LPWSTR>(name), type, data, size, needed);
}

DWORD set_data(HANDLE printer, LPCWSTR name, DWORD type, const BYTE* data, DWORD size) {
    return SetPrinterDataW(printer, const_cast<LPWSTR>(name), type, const_cast<LPBYTE>(data), size);
}

}  // namespace gdi::spool
