// Account, machine and access-token names: the user and computer names and the user's SID
// behind a process or thread token.
#pragma once
#include "types.h"

#define UNLEN 256
#define MAX_COMPUTERNAME_LENGTH 15

#define TOKEN_QUERY 0x0008u

typedef PVOID PSID;

typedef struct _SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
} SID_AND_ATTRIBUTES;

typedef struct _TOKEN_USER {
    SID_AND_ATTRIBUTES User;
} TOKEN_USER, *PTOKEN_USER;

typedef enum _TOKEN_INFORMATION_CLASS { TokenUser = 1 } TOKEN_INFORMATION_CLASS;
typedef enum _SID_NAME_USE { SidTypeUser = 1 } SID_NAME_USE, *PSID_NAME_USE;

// Pseudo handles of the calling process and thread.
WINBASEAPI HANDLE WINAPI GetCurrentProcess(void);
WINBASEAPI HANDLE WINAPI GetCurrentThread(void);

// The account name of the process's user; *size counts characters with the NUL (in: the
// buffer's, out: those written, or those needed with ERROR_INSUFFICIENT_BUFFER).
WINBASEAPI BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size);
// The machine's name; *size out counts characters without the NUL (with ERROR_BUFFER_OVERFLOW:
// those needed, with it).
WINBASEAPI BOOL WINAPI GetComputerNameW(LPWSTR buffer, LPDWORD size);

// The process's token. A thread has no token of its own: ERROR_NO_TOKEN.
WINBASEAPI BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE token);
WINBASEAPI BOOL WINAPI OpenThreadToken(HANDLE thread, DWORD access, BOOL open_as_self, PHANDLE token);
// TokenUser only: a TOKEN_USER followed by the user's SID.
WINBASEAPI BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID info, DWORD size,
                                           PDWORD returned);
// The user and domain (computer) names of a SID of this machine; sizes as GetUserNameW's.
WINBASEAPI BOOL WINAPI LookupAccountSidW(LPCWSTR system, PSID sid, LPWSTR name, LPDWORD name_size, LPWSTR domain,
                                         LPDWORD domain_size, PSID_NAME_USE use);
