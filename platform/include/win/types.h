// Base types of the platform layer: 32-bit Windows sizes on ILP32 x86.
#pragma once

#include <cstddef>
#include <cstdint>

#if !defined(__i386__)
#error "the platform layer is built for 32-bit x86 only (-m32)"
#endif

// Gives the Windows type names their 32-bit sizes and calling conventions on a GCC-style compiler,
// so that records and calls keep the Win32 binary layout. Integers map to fixed-width types, and
// handles to pointers to dummy structs that the compiler can tell apart. The macros pack and
// unpack words, colours and resource ids. The asserts at the end stop the build if a size drifts.
#define WINAPI __attribute__((stdcall))
#define APIENTRY WINAPI
#define CALLBACK WINAPI
// For functions with variable arguments: a stdcall callee pops a fixed number of bytes, which it
// cannot know here, so the caller has to clean the stack.
#define WINAPIV __attribute__((cdecl))
// extern "C" keeps the exported names unmangled, which also means such functions cannot be
// overloaded.
#define WINBASEAPI extern "C" __attribute__((visibility("default")))
#define DECLSPEC_ALIGN(n) __attribute__((aligned(n)))

// An integer, not bool: test it against zero, since a true value such as 2 differs from TRUE.
// BOOL, INT and LONG are one and the same C++ type, so overloads cannot separate them.
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint8_t UCHAR;
typedef char CHAR;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint16_t WORD;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int64_t DWORDLONG_S;
typedef uint64_t DWORDLONG;
typedef float FLOAT;
// Two bytes, unlike the 4-byte wchar_t of Linux, so literals are written u"..." and not L"...",
// and the wcs functions of the C library do not fit.
typedef char16_t WCHAR;
typedef WCHAR TCHAR;
typedef int32_t INT_PTR;
typedef uint32_t UINT_PTR;
typedef int32_t LONG_PTR;
typedef uint32_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef LONG_PTR SSIZE_T;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef LONG HRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef DWORD LCID;
typedef DWORD LCTYPE;

typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BOOL* PBOOL;
typedef BOOL* LPBOOL;
typedef BYTE* PBYTE;
typedef BYTE* LPBYTE;
typedef WORD* PWORD;
typedef WORD* LPWORD;
typedef DWORD* PDWORD;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef LONG* LPLONG;
typedef ULONG* PULONG;
typedef INT* PINT;
typedef INT* LPINT;
typedef UINT* PUINT;
typedef SHORT* PSHORT;
typedef USHORT* PUSHORT;
typedef CHAR* PCHAR;
typedef CHAR* LPSTR;
typedef CHAR* PSTR;
typedef const CHAR* LPCSTR;
typedef const CHAR* PCSTR;
typedef WCHAR* PWCHAR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;
typedef LPWSTR LPTSTR;
typedef LPCWSTR LPCTSTR;

typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
// Each handle gets its own struct type, so passing an HWND where an HDC is expected fails to
// compile. Any of them converts silently to the void* HANDLE, but the way back needs a cast.
#define DECLARE_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__* name
DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
DECLARE_HANDLE(HKEY);
typedef HKEY* PHKEY;
DECLARE_HANDLE(HRSRC);
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HGDIOBJ_);
// Being void*, it accepts HPEN, HFONT or HBITMAP without a cast.
typedef void* HGDIOBJ;
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HPALETTE);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HICON);
typedef HICON HCURSOR;
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HMETAFILE);
DECLARE_HANDLE(HENHMETAFILE);
DECLARE_HANDLE(HACCEL);
DECLARE_HANDLE(HHOOK);
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
// Empty parentheses mean no parameters in C++. Cast to the real signature before calling, because
// a stdcall callee pops its own arguments and a wrong count unbalances the stack.
typedef int (WINAPI* FARPROC)();
typedef int (WINAPI* PROC)();

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260
// Not null, so a plain null test does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INFINITE 0xFFFFFFFFu

#define LOWORD(l) ((WORD)((DWORD_PTR)(l) & 0xffff))
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w) & 0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))
// The first argument is the low half: MAKELONG(0x5678, 0x1234) is 0x12345678. The DWORD cast
// before the shift keeps a high word of 0x8000 or more from overflowing a signed int.
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b) & 0xffff))) << 16))
#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a) & 0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b) & 0xff))) << 8))
#define MAKEINTRESOURCEW(i) ((LPWSTR)(ULONG_PTR)((WORD)(i)))
#define MAKEINTRESOURCEA(i) ((LPSTR)(ULONG_PTR)((WORD)(i)))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
// True when the upper 16 bits are zero, as for MAKEINTRESOURCEW(101), which is the address 0x65.
// Test this before reading the pointer as a string; null passes as well.
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
// Red sits in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

typedef struct tagPOINT { LONG x; LONG y; } POINT, *PPOINT, *LPPOINT;
typedef struct _POINTL { LONG x; LONG y; } POINTL, *PPOINTL;
typedef struct tagSIZE { LONG cx; LONG cy; } SIZE, *PSIZE, *LPSIZE;
typedef SIZE SIZEL;
typedef SIZE* PSIZEL;
typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;
typedef struct _RECTL { LONG left; LONG top; LONG right; LONG bottom; } RECTL, *PRECTL;
typedef struct tagPOINTS { SHORT x; SHORT y; } POINTS;

typedef struct _FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; } FILETIME, *PFILETIME, *LPFILETIME;
typedef struct _SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

// 8-byte members keep their Windows alignment of 8.
typedef union DECLSPEC_ALIGN(8) _LARGE_INTEGER {
    // The low half comes first to match x86 byte order: QuadPart 0x100000002 reads as LowPart 2
    // and HighPart 1.
    struct { DWORD LowPart; LONG HighPart; } u;
    LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;
typedef union DECLSPEC_ALIGN(8) _ULARGE_INTEGER {
    struct { DWORD LowPart; DWORD HighPart; } u;
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

static_assert(sizeof(void*) == 4, "pointers are 4 bytes");
static_assert(sizeof(HANDLE) == 4 && sizeof(HMODULE) == 4 && sizeof(HKEY) == 4, "handles are 4 bytes");
static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(WCHAR) == 2, "Windows integer sizes");
static_assert(sizeof(LPARAM) == 4 && sizeof(WPARAM) == 4 && sizeof(SIZE_T) == 4, "Windows pointer-sized integers");
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(SYSTEMTIME) == 16, "record sizes");
// The i386 Linux ABI aligns 64-bit struct members to only 4 bytes, so DECLSPEC_ALIGN(8) is what
// makes this hold; a bare LONGLONG member does not get it.
static_assert(sizeof(LARGE_INTEGER) == 8 && alignof(LARGE_INTEGER) == 8, "LARGE_INTEGER has Windows alignment");

typedef WORD LANGID;
