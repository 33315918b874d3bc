// What GDI and the engine need from the spooler, in one place.
#pragma once
#include <string>
#include <vector>

#include "windows.h"

namespace gdi::spool {

struct PrinterInfo {
    std::u16string name;
    std::u16string driver_name;
    std::u16string port;
    std::u16string graphics_dll;   // full path of the graphics DLL in the driver directory
    std::u16string interface_dll;  // full path of the printer interface DLL (may be empty)
    std::vector<BYTE> devmode;     // the printer's default DEVMODE (may be empty)
};

// OpenPrinterW; null with the spooler's last error.
HANDLE open_printer(LPCWSTR name);
void close_printer(HANDLE printer);
// The printer's name, port, driver files and default DEVMODE; false with the last error set.
bool printer_info(HANDLE printer, PrinterInfo& out);

// A print job on the printer handle: the job id, or 0 with the last error set.
DWORD start_doc(HANDLE printer, LPCWSTR doc_name, LPCWSTR output, LPCWSTR datatype);
bool start_page(HANDLE printer);
bool end_page(HANDLE printer);
bool write(HANDLE printer, const void* data, DWORD size, DWORD* written);
bool end_doc(HANDLE printer);
bool abort_doc(HANDLE printer);

DWORD get_data(HANDLE printer, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed);
DWORD set_data(HANDLE printer, LPCWSTR name, DWORD type, const BYTE* data, DWORD size);

}  // namespace gdi::spool
