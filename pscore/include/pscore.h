// The PostScript core's shared services: heap, text helpers, option access, the writers of
// the job stream and the output filter stack.
#pragma once
#include <cstdarg>
#include "windows.h"
#include "pdev.h"

// ---- heap -----------------------------------------------------------------------------------
BOOL PSHeapInit();
// Gives the heap's regions back to the engine (the module's detach); every block is gone.
void PSHeapTerm();
void* PSMemAlloc(ULONG size);
void PSMemFree(void* block);

// ---- bit sets: u32 bit count, then the bits ---------------------------------------------------
BYTE* PSBitSetCreate(ULONG bits);
BYTE* PSBitSetCopy(const BYTE* set);
void PSBitSetClear(BYTE* set);
void PSBitSetAdd(BYTE* set, ULONG bit);
BOOL PSBitSetTest(const BYTE* set, ULONG bit);

// ---- charsets, code pages and text ------------------------------------------------------------
struct PSCharsetCodePage {
    USHORT charset;
    USHORT codePage;
};
BOOL PSCharsetToCodePage(UINT charset, PSCharsetCodePage* out);
BOOL PSCodePageToCharset(UINT codePage, PSCharsetCodePage* out);
UINT PSSystemCodePage();
BOOL PSIsLeadByte(UINT codePage, BYTE b);
INT PSMultiByteToWide(UINT codePage, WCHAR* out, const CHAR* text, INT capacity);
INT PSAnsiToUnicode(WCHAR* out, const CHAR* text, INT capacity);
INT PSUnicodeToAnsi(CHAR* out, const WCHAR* text, INT capacity);
void PSCopyText(CHAR* out, const CHAR* text, ULONG capacity);

// Units: v in 1/256 point.
// b - a and a + b of outside values (device coordinates from the engine or an escape),
// computed wide and held to the 32-bit range.
inline LONG PSClampLong(long long v) { return v > 0x7FFFFFFFLL ? 0x7FFFFFFF : v < -0x80000000LL ? LONG(-0x7FFFFFFF - 1) : LONG(v); }
inline LONG PSSpan(LONG a, LONG b) { return PSClampLong((long long)b - a); }
inline LONG PSSum(LONG a, LONG b) { return PSClampLong((long long)a + b); }
LONG PSPointsToPixels(LONG v, LONG resolution);
LONG PSPointsToMicrons(LONG v);
LONG PSModelUnitsToPoints(LONG v, LONG unitsPerInch);

// ---- writers ----------------------------------------------------------------------------------
#define PSWRITE_DRIVER 0
#define PSWRITE_APPLICATION 1
#define PSWRITE_KEEP_MODE (-1)

BOOL PSWrite(PDEV* pdev, const void* bytes, DWORD length, INT mode);
BOOL PSWriteString(PDEV* pdev, const CHAR* text, INT mode);
void PSSetPassthroughMode(PDEV* pdev, INT mode);
BOOL PSWriteHexText(PDEV* pdev, const CHAR* text, DWORD length);
INT PSPrintf(PDEV* pdev, const CHAR* format, ...);
INT PSVPrintf(PDEV* pdev, const CHAR* format, va_list args);
BOOL PSWriteHex(PDEV* pdev, DWORD length, const BYTE* bytes, INT mode);
BOOL PSWriteIntList(PDEV* pdev, INT count, ...);
BOOL PSWriteIntArray(PDEV* pdev, const LONG* values, INT count);
BOOL PSFlush(PDEV* pdev);
// The plain formatter; capacity counts the terminating zero.  Returns the length of the
// whole result (which may exceed capacity - 1; the output is then truncated).
INT PSSprintf(CHAR* buffer, ULONG capacity, const CHAR* format, ...);
INT PSVSprintf(CHAR* buffer, ULONG capacity, const CHAR* format, va_list args);
BOOL PSWritePrinter(PDEV* pdev, const void* bytes, DWORD length);
BOOL WINAPI pdlWriteDev(PDEV* pdev, DWORD reserved, const BYTE* bytes, DWORD length);

// Starts the page's output before its first byte (document events).
BOOL PSPageOutputStart(PDEV* pdev);

// ---- output channel and spool records -------------------------------------------------------
#define SPOOL_RECORD_MAGIC 0xADD1u
#define SPOOL_RECORD_DATA 14u
struct SpoolRecordHeader {
    DWORD dwType;
    DWORD dwLength;
    DWORD dwMagic;
};
static_assert(sizeof(SpoolRecordHeader) == 12, "spool record header is 12 bytes");

BOOL PSChannelInit(PDEV* pdev, BOOL framing);
void PSChannelFree(PDEV* pdev);
BOOL PSChannelWriteData(PDEV* pdev, const BYTE* bytes, DWORD length);
// A typed record: header {type, length, magic} followed by cbData bytes of data.
BOOL PSChannelWriteRecord(PDEV* pdev, DWORD type, DWORD length, const void* data, DWORD cbData);
BOOL PSChannelFlush(PDEV* pdev);

// ---- filters ----------------------------------------------------------------------------------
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
BOOL PSBeginCompressedSection(PDEV* pdev);
BOOL PSEndCompressedSection(PDEV* pdev);
// True when the DCT filter node has failed (size mismatch or library error).
BOOL PSFilterDCTFailed(const PSFilter* node);
