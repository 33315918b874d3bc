// Kernel services: each area has its own header.
#pragma once
#include "types.h"
#include "errors.h"

// Gathers the kernel interface behind one include. The error-code pair is declared here; each area
// header is pulled in only if __has_include finds it, so a tree lacking one still compiles and
// fails only where its names are used.
WINBASEAPI DWORD WINAPI GetLastError(void);
WINBASEAPI void WINAPI SetLastError(DWORD code);

#if __has_include("kernel_string.h")
#include "kernel_string.h"
#endif
#if __has_include("kernel_memory.h")
#include "kernel_memory.h"
#endif
#if __has_include("kernel_sync.h")
#include "kernel_sync.h"
#endif
#if __has_include("kernel_loader.h")
#include "kernel_loader.h"
#endif
#if __has_include("kernel_file.h")
#include "kernel_file.h"
#endif
#if __has_include("kernel_profile.h")
#include "kernel_profile.h"
#endif
#if __has_include("kernel_time.h")
#include "kernel_time.h"
#endif
#if __has_include("kernel_process.h")
#include "kernel_process.h"
#endif
#if __has_include("security.h")
#include "security.h"
#endif
