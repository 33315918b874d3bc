// VERSION: version resources of files.
#pragma once
#include "types.h"

// Reads a file's version resource in three steps: get its size, load that many bytes, then query
// the block for values such as this fixed record.
typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    // A bit of dwFileFlags is valid only if also set here.
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;
// 13 DWORDs of 4 bytes; the record is read in place, so its layout must match.
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO");

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FF_DEBUG 0x00000001
#define VS_FF_PRERELEASE 0x00000002
#define VS_FF_PATCHED 0x00000004
#define VS_FF_PRIVATEBUILD 0x00000008
#define VS_FF_INFOINFERRED 0x00000010
#define VS_FF_SPECIALBUILD 0x00000020

WINBASEAPI DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle);
WINBASEAPI BOOL WINAPI GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD len, LPVOID data);
// The result points into block, so block must outlive it.
WINBASEAPI BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID* buffer, PUINT len);
