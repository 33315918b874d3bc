// KERNEL32.DLL: modules, memory, errors, strings and files. It offers no activation contexts.
#include "windows.h"

// Ties exported names to the functions for module loading, error state, global and local memory,
// string conversion, file handles and timing. A name left out of the table cannot be looked up:
// the system modules test expects a null result and ERROR_PROC_NOT_FOUND for CreateActCtx, and the
// directly linked address for LoadLibraryW.
WIN_EXPORTS_BEGIN
WIN_EXPORT("LoadLibraryW", 0, LoadLibraryW)
WIN_EXPORT("LoadLibraryExW", 0, LoadLibraryExW)
WIN_EXPORT("FreeLibrary", 0, FreeLibrary)
WIN_EXPORT("GetProcAddress", 0, GetProcAddress)
WIN_EXPORT("GetModuleHandleW", 0, GetModuleHandleW)
WIN_EXPORT("GetModuleFileNameW", 0, GetModuleFileNameW)
WIN_EXPORT("GetLastError", 0, GetLastError)
WIN_EXPORT("SetLastError", 0, SetLastError)
WIN_EXPORT("SetErrorMode", 0, SetErrorMode)
WIN_EXPORT("GlobalAlloc", 0, GlobalAlloc)
WIN_EXPORT("GlobalFree", 0, GlobalFree)
WIN_EXPORT("GlobalLock", 0, GlobalLock)
WIN_EXPORT("GlobalUnlock", 0, GlobalUnlock)
WIN_EXPORT("LocalAlloc", 0, LocalAlloc)
WIN_EXPORT("LocalFree", 0, LocalFree)
WIN_EXPORT("lstrlenW", 0, lstrlenW)
WIN_EXPORT("MultiByteToWideChar", 0, MultiByteToWideChar)
WIN_EXPORT("WideCharToMultiByte", 0, WideCharToMultiByte)
WIN_EXPORT("CreateFileW", 0, CreateFileW)
WIN_EXPORT("CloseHandle", 0, CloseHandle)
WIN_EXPORT("ReadFile", 0, ReadFile)
WIN_EXPORT("WriteFile", 0, WriteFile)
WIN_EXPORT("GetTickCount", 0, GetTickCount)
WIN_EXPORT("Sleep", 0, Sleep)
WIN_EXPORTS_END
