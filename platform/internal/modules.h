// Loaded modules for the layer's own services.
#pragma once
#include <string>

#include "win/types.h"

namespace layer {

// The module (loaded through LoadLibrary, or the executable) that holds the code or data at addr;
// null when addr lies in no such module.
HMODULE module_from_address(const void* addr);

// LoadLibraryExW on behalf of the module that holds `caller`: a bare file name is searched first
// in that module's directory.
HMODULE load_library(LPCWSTR name, DWORD flags, const void* caller);

// Native path of a loaded module (null: the executable); empty for a handle that is not loaded.
std::string module_native_path(HMODULE module);

}  // namespace layer
