// DBCS glyph sets of fontpack (type 260): an FD_GLYPHSET whose runs' handle arrays follow the
// runs in order.  The core works on a copy whose run pointers it rebuilds.
#pragma once
#include "windows.h"
#include "win/winddi.h"

#define PS_CODEPAGE_TYPE 260

// A heap copy (PSMemFree) of a type-260 resource with its run pointers rebuilt, or null when
// its runs or their handle arrays do not fit the resource's size.
FD_GLYPHSET* PSCopyGlyphSet(const void* resource, ULONG size);
