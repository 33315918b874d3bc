// The four model printers installed (the installed-printer fixture), and setupui.DLL loaded from the printer
// driver directory as the spooler loads it.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "module_folder.h"
#include "test_support.h"
#include "windows.h"

namespace pctest {

inline void InstallPrinters() { ASSERT_EQ(testsupport::install_printers(), ""); }

// setupui.DLL's exports.
struct SetupUI {
    HMODULE module = nullptr;
    LONG(WINAPI* DocumentPropertySheets)(PPROPSHEETUI_INFO, LPARAM) = nullptr;
    LONG(WINAPI* DevicePropertySheets)(PPROPSHEETUI_INFO, LPARAM) = nullptr;
    BOOL(WINAPI* ConvertDevMode)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD) = nullptr;
    DWORD(WINAPI* DeviceCapabilities)(HANDLE, LPWSTR, WORD, PVOID, PDEVMODEW) = nullptr;
    BOOL(WINAPI* PrinterEvent)(LPWSTR, INT, DWORD, LPARAM) = nullptr;
    BOOL(WINAPI* UpgradePrinter)(DWORD, LPBYTE) = nullptr;
    BOOL(WINAPI* DevQueryPrintEx)(PDEVQUERYPRINT_INFO) = nullptr;

    void Load() {
        module = testsupport::load_driver_module("setupui.DLL");
        ASSERT_NE(module, nullptr);
        using testsupport::proc;
        DocumentPropertySheets = proc<decltype(DocumentPropertySheets)>(module, "DrvDocumentPropertySheets");
        DevicePropertySheets = proc<decltype(DevicePropertySheets)>(module, "DrvDevicePropertySheets");
        ConvertDevMode = proc<decltype(ConvertDevMode)>(module, "DrvConvertDevMode");
        DeviceCapabilities = proc<decltype(DeviceCapabilities)>(module, "DrvDeviceCapabilities");
        PrinterEvent = proc<decltype(PrinterEvent)>(module, "DrvPrinterEvent");
        UpgradePrinter = proc<decltype(UpgradePrinter)>(module, "DrvUpgradePrinter");
        DevQueryPrintEx = proc<decltype(DevQueryPrintEx)>(module, "DevQueryPrintEx");
        ASSERT_TRUE(DocumentPropertySheets && DevicePropertySheets && ConvertDevMode && DeviceCapabilities &&
                    PrinterEvent && UpgradePrinter && DevQueryPrintEx);
    }
    void Unload() {
        if (module) FreeLibrary(module);
        module = nullptr;
    }
};

inline const std::u16string kPrinter = u"Vantor 9410 PS";

}  // namespace pctest
