// Front ends only (not part of the Windows interface): where a Windows path of the layer lives
// on this machine.
#pragma once
#include <string>

#include "types.h"

namespace winlayer {

// The native path of a Windows path ("C:\\WINDOWS\\Temp", "\\\\server\\share\\f", a relative
// or native path), resolved without case against what exists; false for an invalid path.
__attribute__((visibility("default"))) bool native_path(const WCHAR* windows_path, std::string& native);

}  // namespace winlayer
