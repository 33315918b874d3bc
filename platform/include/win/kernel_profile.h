// Profile (.ini) files. No file name means win.ini; a bare file name lives in the Windows
// folder. Files are read in UTF-16LE with a byte-order mark or in the system code page and
// written back the same way (new files in the system code page). Each call is atomic.
#pragma once
#include "types.h"

WINBASEAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR app_name, LPCWSTR key_name, LPCWSTR default_value,
                                                 LPWSTR returned, DWORD size, LPCWSTR file_name);
WINBASEAPI UINT WINAPI GetPrivateProfileIntW(LPCWSTR app_name, LPCWSTR key_name, INT default_value,
                                             LPCWSTR file_name);
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR app_name, LPWSTR returned, DWORD size,
                                                  LPCWSTR file_name);
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR returned, DWORD size, LPCWSTR file_name);
WINBASEAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR app_name, LPCWSTR key_name, LPCWSTR value,
                                                  LPCWSTR file_name);
WINBASEAPI BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR app_name, LPCWSTR text, LPCWSTR file_name);

WINBASEAPI DWORD WINAPI GetProfileStringW(LPCWSTR app_name, LPCWSTR key_name, LPCWSTR default_value,
                                          LPWSTR returned, DWORD size);
WINBASEAPI UINT WINAPI GetProfileIntW(LPCWSTR app_name, LPCWSTR key_name, INT default_value);
WINBASEAPI BOOL WINAPI WriteProfileStringW(LPCWSTR app_name, LPCWSTR key_name, LPCWSTR value);
