// The printer "Rec" whose printer interface DLL is the recording one (spoolrec.dll): its page's
// check box 100 counts edits in its DEVMODE, its edit 101 sets the copies.
#pragma once
#include <string>

#include "module_folder.h"
#include "test_support.h"
#include "windows.h"

namespace testsupport {

inline bool install_recording_printer() {
    if (!ModuleFolder(driver_directory()).Add(test_path("spoolrec.dll"))) return false;
    DRIVER_INFO_3W di{};
    di.cVersion = 3;
    di.pName = const_cast<LPWSTR>(u"Recording");
    di.pDriverPath = const_cast<LPWSTR>(u"recgfx.dll");
    di.pConfigFile = const_cast<LPWSTR>(u"spoolrec.dll");
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di))) return false;
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = const_cast<LPWSTR>(u"Rec");
    pi.pDriverName = const_cast<LPWSTR>(u"Recording");
    pi.pPortName = const_cast<LPWSTR>(u"C:\\Jobs\\rec.prn");
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    if (!h) return false;
    ClosePrinter(h);
    return true;
}

}  // namespace testsupport
