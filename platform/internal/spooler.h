// Spooler services for the other areas of the platform layer (the graphics engine's printer
// DCs): printer and driver records by name, and a test hook for the job write path.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

struct _PROPSHEETUI_INFO;

namespace layer::spooler {

struct PrinterRecord {
    std::u16string name;         // as installed
    std::u16string driver_name;
    std::u16string port;
    std::vector<uint8_t> devmode;  // the printer's default DEVMODE (dmSize + dmDriverExtra bytes), may be empty
};

struct DriverRecord {
    std::u16string name;
    // Full Windows paths in the version-3 driver directory.
    std::u16string driver_path;  // the graphics DLL
    std::u16string config_file;  // the printer interface DLL
    std::u16string data_file;
    std::u16string help_file;
    std::vector<std::u16string> dependent_files;
};

// Both return ERROR_SUCCESS, ERROR_INVALID_PRINTER_NAME / ERROR_UNKNOWN_PRINTER_DRIVER, or the
// registry's error.
DWORD find_printer(std::u16string_view name, PrinterRecord& out);
DWORD find_driver(std::u16string_view name, DriverRecord& out);

// The printer an open handle refers to, and the DEVMODE given at OpenPrinterW (empty when none).
// Returns false (ERROR_INVALID_HANDLE) for a handle that is not an open printer handle.
bool handle_info(HANDLE printer, std::u16string& name, std::vector<uint8_t>* open_devmode);

// "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86" (the folder is created on first use).
std::u16string driver_directory();

// Test hooks (exported): the next WritePrinter of this process that has a job writes nothing
// and fails with the given last error (the job stays usable); and the number of SetPrinterW
// level 7 calls that succeeded on a printer in this process.
__attribute__((visibility("default"))) void test_fail_next_write(DWORD error);
__attribute__((visibility("default"))) DWORD test_ds_update_count(std::u16string_view printer);

// Test hook (exported): a function that every OpenPrinterW, GetPrinterDataW and SetPrinterDataW
// of this process calls once its arguments are checked, with the printer's name and the value's
// (empty for OpenPrinterW). A result other than ERROR_SUCCESS makes the call fail with that
// error and do nothing else. An empty function removes the hook; set and remove it while no
// other thread makes these calls.
enum class PrinterCall { open, get_data, set_data };
using PrinterCallHook = std::function<DWORD(PrinterCall call, std::u16string_view printer, std::u16string_view value)>;
__attribute__((visibility("default"))) void test_set_printer_call_hook(PrinterCallHook hook);

// The common property-sheet host (CommonPropertySheetUIW's form) by which document and printer
// properties show their sheets; without one those forms fail with ERROR_NOT_SUPPORTED.
typedef LONG(WINAPI* SheetHostFn)(HWND owner, LONG(WINAPI* fn)(::_PROPSHEETUI_INFO*, LPARAM), LPARAM lParam,
                                  LPDWORD pResult);
__attribute__((visibility("default"))) void set_sheet_host(SheetHostFn fn);

// The outcome (CPSUI_OK or CPSUI_CANCEL) of the last sheet this thread showed for document or
// printer properties; front ends report it, as PrinterProperties itself does not.
__attribute__((visibility("default"))) DWORD last_sheet_result();

}  // namespace layer::spooler
