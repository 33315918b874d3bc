// fontpack: a resource-only library. Its resources are read in place by the PostScript core
// (EngFindResource with the types 258, 259 and 260); it exports nothing.
#include "windows.h"

WIN_EXPORTS_BEGIN
WIN_EXPORTS_END
