// The winspool calls the model library makes, declared here until the platform layer's
// win/winspool.h is in place.
#pragma once
#include "windows.h"
#if !__has_include("win/winspool.h")
#define PRINTER_READ 0x00020008
typedef struct _PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    LPDEVMODEW pDevMode;
    DWORD DesiredAccess;
} PRINTER_DEFAULTSW, *LPPRINTER_DEFAULTSW;
typedef struct _PRINTER_INFO_2W {
    LPWSTR pServerName, pPrinterName, pShareName, pPortName, pDriverName, pComment, pLocation;
    LPDEVMODEW pDevMode;
    LPWSTR pSepFile, pPrintProcessor, pDatatype, pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes, Priority, DefaultPriority, StartTime, UntilTime, Status, cJobs, AveragePPM;
} PRINTER_INFO_2W;
WINBASEAPI BOOL WINAPI OpenPrinterW(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults);
WINBASEAPI BOOL WINAPI ClosePrinter(HANDLE printer);
WINBASEAPI BOOL WINAPI GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
WINBASEAPI DWORD WINAPI GetPrinterDataW(HANDLE printer, LPWSTR name, LPDWORD type, LPBYTE data, DWORD size,
                                        LPDWORD needed);
WINBASEAPI DWORD WINAPI SetPrinterDataW(HANDLE printer, LPWSTR name, DWORD type, LPBYTE data, DWORD size);
#endif
