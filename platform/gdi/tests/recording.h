// Shared by the recording test modules and the tests: both modules report every call as one
// text line to a sink that the test installs, so the test sees one interleaved record.
#pragma once
#include <cstdio>
#include <string>

#include "windows.h"

typedef void(WINAPI* RecSink)(const char* line);

// RECGFX.DLL controls.
typedef void(WINAPI* PFN_RecGfxSetSink)(RecSink sink);
typedef void(WINAPI* PFN_RecGfxOmit)(ULONG ddi_index);  // leave this DRVFN entry out at the next enable
typedef void(WINAPI* PFN_RecGfxReset)(void);            // fill every entry again
typedef void(WINAPI* PFN_RecGfxSetVersion)(ULONG version);  // DDI version DrvEnableDriver reports
typedef DWORD(WINAPI* PFN_RecGfxModulePath)(LPWSTR out, DWORD size);  // GetModuleFileNameW of itself
typedef void(WINAPI* PFN_RecGfxDeviceFont)(BOOL on);  // devices enabled next offer one device font

// RECUI.DLL controls.
typedef void(WINAPI* PFN_RecUiSetSink)(RecSink sink);
typedef void(WINAPI* PFN_RecUiSetResult)(int event, int result);  // result of an event (default 1)
typedef void(WINAPI* PFN_RecUiSetOutput)(LPCWSTR output);         // STARTDOCPRE points the output here
typedef void(WINAPI* PFN_RecUiEscapeAt)(int event, int escape);   // the handler of event sends escape
typedef void(WINAPI* PFN_RecUiSetDevmode)(int event, DEVMODEW* dm);  // CREATEDCPRE/RESETDCPRE answer
typedef void(WINAPI* PFN_RecUiReset)(void);

inline std::string rec_utf8(const WCHAR* s) {
    if (!s) return "(null)";
    std::string out;
    for (; *s; ++s) out += *s < 0x80 ? (char)*s : '?';
    return out;
}

inline std::string rec_dm(const DEVMODEW* dm) {
    if (!dm) return "none";
    char buf[64];
    std::snprintf(buf, sizeof buf, "/%d", dm->dmOrientation);
    return rec_utf8(dm->dmDeviceName) + buf;
}
