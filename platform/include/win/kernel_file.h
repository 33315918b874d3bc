// Kernel file services: well-known folders, temp files, files, directories, file mapping.
#pragma once
#include "access.h"
#include "types.h"

// Declares the file side of the kernel interface: the constants, the OVERLAPPED record and the
// functions, which are chained through handles. CreateFileW yields the handle that ReadFile,
// WriteFile and SetFilePointer work on, and that CreateFileMappingW can turn into a mapping.
// MapViewOfFile then gives a plain pointer into the file. Handles end with CloseHandle, a view
// with UnmapViewOfFile on its base address.
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

// Consecutive numbers, not bits: pass exactly one, since CREATE_NEW | CREATE_ALWAYS would read as
// OPEN_EXISTING.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

// Attributes use the low bits and FILE_FLAG_ values the high ones, because both travel in the
// single flags_and_attributes argument of CreateFileW.
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
// Has all bits set, so compare with it before testing single attributes; otherwise a failed query
// looks like a directory.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
// Also a possible low half of a real 64-bit size: 0x1FFFFFFFF has the same low DWORD. Callers that
// use size_high need GetLastError to tell the two apart.
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
// These go to MapViewOfFile, the PAGE_ values to CreateFileMappingW. Mixing them up compiles but
// changes the meaning: 4 is read-write as a PAGE_ value and read-only as a FILE_MAP_ value.
#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

// The file position is split into two DWORDs that overlay Pointer, giving 4 + 4 + 8 + 4 = 20
// bytes. The union and struct are named here, so the position is reached as u.s.Offset.
typedef struct _OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    union {
        struct { DWORD Offset; DWORD OffsetHigh; } s;
        PVOID Pointer;
    } u;
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;
static_assert(sizeof(OVERLAPPED) == 20, "OVERLAPPED has its 32-bit size");

// Well-known folders: "C:\\WINDOWS", "C:\\WINDOWS\\system32", "C:\\WINDOWS\\Temp\\" (created on
// first use, under the layer's root).
WINBASEAPI UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size);
WINBASEAPI UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size);
WINBASEAPI DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer);
// No size is passed for temp_file_name, so the caller must provide room for MAX_PATH characters.
WINBASEAPI UINT WINAPI GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR temp_file_name);

// Files. Share modes are enforced between the handles of one process.
WINBASEAPI HANDLE WINAPI CreateFileW(LPCWSTR file_name, DWORD desired_access, DWORD share_mode,
                                     LPSECURITY_ATTRIBUTES security, DWORD creation_disposition,
                                     DWORD flags_and_attributes, HANDLE template_file);
WINBASEAPI BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytes_to_read, LPDWORD bytes_read,
                                LPOVERLAPPED overlapped);
WINBASEAPI BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes_to_write, LPDWORD bytes_written,
                                 LPOVERLAPPED overlapped);
// The 64-bit distance is split: 5 GB (0x140000000) is distance 0x40000000 with 1 in
// *distance_high.
WINBASEAPI DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD method);
WINBASEAPI DWORD WINAPI GetFileSize(HANDLE file, LPDWORD size_high);
WINBASEAPI BOOL WINAPI CloseHandle(HANDLE object);

WINBASEAPI BOOL WINAPI DeleteFileW(LPCWSTR file_name);
WINBASEAPI BOOL WINAPI CopyFileW(LPCWSTR existing, LPCWSTR new_name, BOOL fail_if_exists);
WINBASEAPI BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR new_name, DWORD flags);
WINBASEAPI BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
WINBASEAPI DWORD WINAPI GetFileAttributesW(LPCWSTR file_name);

// File mapping of files opened with CreateFileW.
WINBASEAPI HANDLE WINAPI CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect,
                                            DWORD max_size_high, DWORD max_size_low, LPCWSTR name);
WINBASEAPI LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD desired_access, DWORD offset_high,
                                       DWORD offset_low, SIZE_T bytes);
WINBASEAPI BOOL WINAPI UnmapViewOfFile(LPCVOID base);
