// DBCS glyph sets: a type-260 resource is checked against its size before its run pointers
// are rebuilt on the copy.
#include "psglyphset.h"
#include "heap.h"
#include <cstddef>
#include <cstring>

FD_GLYPHSET* PSCopyGlyphSet(const void* resource, ULONG size) {
    const ULONG head = offsetof(FD_GLYPHSET, awcrun);
    if (!resource || size < head || (reinterpret_cast<ULONG_PTR>(resource) & 3))
        return nullptr;
    const FD_GLYPHSET* in = static_cast<const FD_GLYPHSET*>(resource);
    ULONGLONG runsEnd = head + ULONGLONG(in->cRuns) * sizeof(WCRUN);
    if (runsEnd > size)
        return nullptr;
    ULONGLONG handles = 0;
    for (ULONG r = 0; r < in->cRuns; ++r) {
        const WCRUN& run = in->awcrun[r];
        if (ULONG(run.wcLow) + run.cGlyphs > 0x10000)
            return nullptr;
        handles += run.cGlyphs;
    }
    if (runsEnd + handles * sizeof(HGLYPH) > size)
        return nullptr;
    ULONG bytes = static_cast<ULONG>(runsEnd + handles * sizeof(HGLYPH));
    FD_GLYPHSET* copy = static_cast<FD_GLYPHSET*>(PSMemAlloc(bytes));
    if (!copy)
        return nullptr;
    memcpy(copy, in, bytes);
    copy->cjThis = bytes;
    copy->cGlyphsSupported = static_cast<ULONG>(handles);
    HGLYPH* next = reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(copy) + runsEnd);
    for (ULONG r = 0; r < copy->cRuns; ++r) {
        copy->awcrun[r].phg = copy->awcrun[r].cGlyphs ? next : nullptr;
        next += copy->awcrun[r].cGlyphs;
    }
    return copy;
}
