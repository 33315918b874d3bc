// renderhost's own state and helpers: the devices it created, the model callbacks, the
// overlay state and the small text formatter.
#pragma once
#include <cstdarg>
#include <cstddef>

#include "windows.h"
#include "win/winddi.h"
#include "pscore/pdev.h"
#include "modeldata/devmode.h"

struct MCB;

// ---- module state ---------------------------------------------------------------------------
extern WCHAR gawcDriverDirectory[MAX_PATH];
extern HMODULE ghDriverDLL;
// The engine's data-module load of a file of the driver directory (null for an empty name or a
// path of MAX_PATH characters or more).
HMODULE LibLoadModule(LPCWSTR fileName);
void LibFreeModule(HMODULE module);
BOOL LibInitialise(DHPDEV device);

// ---- devices ----------------------------------------------------------------------------------
// Every PDEVHeader that DrvEnablePDEV returned, until DrvDisablePDEV; with each the fax files the
// device keeps.
void RegisterDevice(PDEVHeader* pdev);
void UnregisterDevice(PDEVHeader* pdev);
BOOL IsRegisteredDevice(const void* pdev);
// Forgets every device and frees what they kept (the module's detach).
void ReleaseDevices();
// A device renderhost created whose signature is intact; otherwise ERROR_INVALID_PARAMETER.
BOOL bValidatePDEV(const void* pdev);
// The cancel word is set: ERROR_CANCELLED.
BOOL bCancelledJob(const PDEVHeader* pdev);
MCB* FindMCB(const PDEVHeader* pdev);

// The settings copy of a device and its size (null when the device has none).
BYTE* SettingsCopy(PDEVHeader* pdev, DWORD* size = nullptr);

// Fax files kept per device: {u32 data size, data bytes} in one global block.
enum FaxBlobKind { FAXBLOB_NUMBERS = 0, FAXBLOB_RECIPIENTS = 1 };
BYTE* DeviceFaxBlob(const PDEVHeader* pdev, FaxBlobKind kind);
// Replaces (and frees) the device's blob; false when the device is not registered.
BOOL SetDeviceFaxBlob(PDEVHeader* pdev, FaxBlobKind kind, BYTE* blob);
// Frees both blobs of the device.
void FreeDeviceFaxBlobs(PDEVHeader* pdev);
// Hands the blobs of one device to another (a reset), freeing what the new one held.
void MoveDeviceFaxBlobs(PDEVHeader* from, PDEVHeader* to);
// Writes the blob words (NumbersFax, QkuiIni) of a settings block.
void StoreFaxWords(BYTE* settings, DWORD size, const BYTE* numbers, const BYTE* recipients);

// ---- model callbacks ------------------------------------------------------------------------------
extern "C" {
VOID WINAPI ModelWriteCallBack(MCB* mcb, PDEVHeader* pdev, BYTE* settings, INT request, INT argument, DWORD context);
INT WINAPI ModelGenericCallBack(MCB* mcb, PDEVHeader* pdev, DWORD reserved, INT kind, BYTE* settings, void* data);
INT WINAPI ModelOutputBitmap(MCB* mcb, SURFOBJ* dest, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                             COLORADJUSTMENT* ca, POINTL* htOrigin, RECTL* destRect, RECTL* srcRect,
                             POINTL* maskOrigin, ULONG mode);
}
// Overlay state: before a device is created, and after a reset.
void MacroEnablePDEV(MCB* mcb, DEVMODEW* devmode, HANDLE printer);
BOOL MacroResetPDEV(PDEVHeader* oldDevice, PDEVHeader* newDevice);
// ESCAPE_JF_QUERY and ESCAPE_JF_PAGE_MARK.
ULONG EscJobFinishCallback(MCB* mcb, PDEVHeader* pdev, ULONG escape, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);


// ---- text ---------------------------------------------------------------------------------------------
// renderhost's formatter: %d %l %u %x %X %c %s %b %f (24.8 fixed point); any other character
// after % stands for itself. Writes at most capacity - 1 characters and a NUL; returns the
// length written.
INT VSPRINTF(CHAR* buffer, size_t capacity, const CHAR* format, va_list args);
INT SPRINTF(CHAR* buffer, size_t capacity, const CHAR* format, ...);
// Copies at most capacity - 1 characters and fills the rest of the destination with zeros.
void CopyStringW(WCHAR* dest, const WCHAR* src, size_t capacity);

// The day a delayed fax goes out: today, or tomorrow when the hour and minute have passed.
struct SendDate {
    INT year, month, day;
};
SendDate SendDay(const ENG_TIME_FIELDS& now, INT hours, INT minutes);

// A value that goes into a PJL line, without the bytes that could end its quoted value or
// start a new line (control characters and the double quote).
size_t PjlSafeCopy(CHAR* dest, const CHAR* src, size_t length);
