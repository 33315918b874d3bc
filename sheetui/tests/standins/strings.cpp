// A resource-only module for the string tests.
#include "windows.h"

WIN_EXPORTS_BEGIN
WIN_EXPORTS_END
