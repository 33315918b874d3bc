// Installed Type 1 fonts ("file.pfm|file.pfb" pairs) of AddFontResourceW and RemoveFontResourceW.
#pragma once
#include "windows.h"

namespace type1 {
bool is_pair(LPCWSTR name);
int add_pair(LPCWSTR name);      // 1 installed, 0 refused (last error set)
bool remove_pair(LPCWSTR name);
}  // namespace type1
