// The output filter stack of a device (PSFilter nodes) and the compressed sections.
#pragma once
#include "windows.h"

struct PDEV;
struct PSFilter;

#define FILTER_SPOOL 0
#define FILTER_RUNLENGTH 1
#define FILTER_ASCII85 2
#define FILTER_TBCP 4
#define FILTER_LZW 8
#define FILTER_PSSTRING 16
#define FILTER_ASCIIHEX 32
#define FILTER_DCT 64
#define FILTER_FLATE 128
#define FILTER_CALLBACK 4096

typedef BOOL (*PSFilterWriteProc)(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length);
typedef BOOL (*PSFilterFlushProc)(PDEV* pdev, PSFilter* node);
typedef BOOL (*PSFilterCloseProc)(PDEV* pdev, PSFilter* node);

struct PSFilter {
    USHORT wType;
    PSFilter* pNext;            // the node below
    PSFilterWriteProc pfnWrite;
    PSFilterFlushProc pfnFlush;
    PSFilterCloseProc pfnClose;
    void* pState;
};

// Parameter of FILTER_DCT.
struct PSDCTParams {
    LONG cxWidth;
    LONG cyHeight;
    BOOL fColour;       // 3 components RGB, else 1 grey
    LONG iQuality;
    BOOL fFastDCT;
    LONG iSmoothing;
};

// Parameter of FILTER_CALLBACK.
typedef BOOL (*PSFilterCallbackProc)(PDEV* pdev, ULONG_PTR user, const BYTE* bytes, DWORD length);
struct PSCallbackParams {
    PSFilterCallbackProc pfn;
    ULONG_PTR user;
};

PSFilter* PSPushFilter(PDEV* pdev, USHORT type, const void* parameter);
BOOL PSPopFilter(PDEV* pdev);
BOOL PSPopFiltersTo(PDEV* pdev, PSFilter* node);
BOOL PSPopAllFilters(PDEV* pdev);
// Writes into the filter below `node` (a filter's own output path).
BOOL PSFilterWriteNext(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length);
BOOL PSFilterFlushNext(PDEV* pdev, PSFilter* node);
// What a new FILTER_ASCII85 or FILTER_PSSTRING node writes for `length` bytes up to its close
// (ASCII85 with its "~>"), at `out`, which holds PSEncodedBound(length) bytes; returns its length.
DWORD PSEncodeASCII85(const BYTE* bytes, DWORD length, BYTE* out);
DWORD PSEncodePSString(const BYTE* bytes, DWORD length, BYTE* out);
#define PS_MAX_ENCODED_INPUT 0x10000000u
constexpr DWORD PSEncodedBound(DWORD length) { return 6 * length + 8; }
BOOL PSBeginCompressedSection(PDEV* pdev);
BOOL PSEndCompressedSection(PDEV* pdev);
// True when the DCT filter node has failed (size mismatch or library error).
BOOL PSFilterDCTFailed(const PSFilter* node);
