// WINSPOOL.DRV: the spooler's client calls.
#include "windows.h"

// Ties exported names to the functions for printer handles, printer data, installing drivers and
// printers, property dialogs and raw print jobs. A raw job uses them in order: OpenPrinterW gives
// the handle, StartDocPrinterW and StartPagePrinter open document and page, WritePrinter sends the
// data, then EndPagePrinter, EndDocPrinter and ClosePrinter undo the steps in reverse.
WIN_EXPORTS_BEGIN
WIN_EXPORT("OpenPrinterW", 0, OpenPrinterW)
WIN_EXPORT("ClosePrinter", 0, ClosePrinter)
WIN_EXPORT("GetPrinterW", 0, GetPrinterW)
WIN_EXPORT("SetPrinterW", 0, SetPrinterW)
WIN_EXPORT("GetPrinterDataW", 0, GetPrinterDataW)
WIN_EXPORT("SetPrinterDataW", 0, SetPrinterDataW)
WIN_EXPORT("DeletePrinterDataW", 0, DeletePrinterDataW)
WIN_EXPORT("GetPrinterDriverDirectoryW", 0, GetPrinterDriverDirectoryW)
WIN_EXPORT("AddPrinterDriverW", 0, AddPrinterDriverW)
WIN_EXPORT("AddPrinterW", 0, AddPrinterW)
WIN_EXPORT("DeletePrinter", 0, DeletePrinter)
WIN_EXPORT("DocumentPropertiesW", 0, DocumentPropertiesW)
WIN_EXPORT("AdvancedDocumentPropertiesW", 0, AdvancedDocumentPropertiesW)
WIN_EXPORT("PrinterProperties", 0, PrinterProperties)
WIN_EXPORT("DeviceCapabilitiesW", 0, DeviceCapabilitiesW)
WIN_EXPORT("StartDocPrinterW", 0, StartDocPrinterW)
WIN_EXPORT("StartPagePrinter", 0, StartPagePrinter)
WIN_EXPORT("EndPagePrinter", 0, EndPagePrinter)
WIN_EXPORT("WritePrinter", 0, WritePrinter)
WIN_EXPORT("EndDocPrinter", 0, EndDocPrinter)
WIN_EXPORT("AbortPrinter", 0, AbortPrinter)
WIN_EXPORTS_END
