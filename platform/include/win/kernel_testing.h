// Test support of the kernel layer (tests only; not part of the Windows interface).
#pragma once
#include "types.h"

#define WINLAYER_TEST_API __attribute__((visibility("default")))

namespace winlayer {

// The number of loads of a module that FreeLibrary has not released yet (0: not loaded).
WINLAYER_TEST_API int module_references(HMODULE module);

}  // namespace winlayer
