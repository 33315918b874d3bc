// Printer settings and registered files in the printer's data.
#pragma once
#include "windows.h"

// Largest settings block the chunk names can hold (100 chunks of 1024 bytes).
constexpr DWORD kPrinterDataChunk = 1024;
constexpr DWORD kPrinterDataMaxChunks = 100;

extern "C" {
// Stores the printer settings as "PrinterDataSize" and the chunks "PrinterData",
// "PrinterData_1" ... Returns 1 on success, 0 when a write fails (last error set); after a
// failed save the stored settings read back as absent, never as a mix of two saves.
BOOL WINAPI SavePrinterDataToRegistry(HANDLE printer, const void* data, DWORD size);
// Reads the stored printer settings. *size: in, the capacity of buffer (when buffer is
// given); out, the stored size (0 when none). With a null buffer returns whether a size is
// stored. With a buffer returns 1 only when every chunk was read whole; the buffer is left
// untouched on failure (ERROR_INSUFFICIENT_BUFFER when the stored size exceeds the
// capacity, ERROR_INVALID_DATA for a missing or short chunk).
BOOL WINAPI GetPrinterDataFromRegistry(HANDLE printer, LPDWORD size, void* buffer);
// Adds a file path to the printer's list "TRVX_NumDataFiles" / "TRVX_DataFile%u".
BOOL WINAPI RegisterPrinterDataFile(HANDLE printer, LPCWSTR path, DWORD reserved);
// Registers an ini file (a bare name is placed in the Windows directory) with the printer
// whose handle the UICB's hPrinter item holds.
BOOL WINAPI RegisterPrinterIniFile(void* uicb, LPCWSTR file);
}

// A printer data value in a new zero-filled global block (the caller frees it), or null
// with *size 0.
void* GetDataFromRegistry(HANDLE printer, LPCWSTR name, LPDWORD size);
// Writes a value only when its stored size or bytes differ; 1 when it wrote successfully.
BOOL MySetDataToRegistry(HANDLE printer, LPCWSTR name, DWORD type, const void* data, DWORD size);
BOOL SetDataToRegistry(HANDLE printer, LPCWSTR name, const void* data, DWORD size);
BOOL SetStringToRegistry(HANDLE printer, LPCWSTR name, LPCWSTR text);
