// VERSION.DLL: version resources of files.
#include "windows.h"

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetFileVersionInfoSizeW", 0, GetFileVersionInfoSizeW)
WIN_EXPORT("GetFileVersionInfoW", 0, GetFileVersionInfoW)
WIN_EXPORT("VerQueryValueW", 0, VerQueryValueW)
WIN_EXPORTS_END
