// Fuzz targets of the font parsers, one per FUZZ_PARSER: 1 TrueType files and collections
// (PSParseSfnt), 2 PFM files (PSConvertPfm), 3 PFB segment chains, 4 font database files,
// 5 type-260 glyph sets. Whatever a parser accepts is checked again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "heap.h"
#include "psdevfont.h"
#include "psglyphset.h"
#include "pssfnt.h"
#include "pssoftfont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        PSHeapInit();
        return true;
    }();
    (void)ready;
    if (size > (1u << 24)) return 0;
    const BYTE* bytes = data;
    ULONG n = ULONG(size);
#if FUZZ_PARSER == 1
    SfntInfo info{};
    if (PSParseSfnt(bytes, n, nullptr, 0, &info)) {
        for (ULONG c = 0; c < 256; ++c) PSCodeAdvance(&info, c);
        PSFreeSfnt(&info);
    }
#elif FUZZ_PARSER == 2
    if (DeviceFont* f = PSConvertPfm(bytes, n, TRUE)) {
        if (!PSCheckDeviceFont(f, f->cjSize)) std::abort();
        PSMemFree(f);
    }
#elif FUZZ_PARSER == 3
    BOOL valid = PSPfbChainValid(bytes, n);
    PSPfbClassify(bytes, n);
    (void)valid;
#elif FUZZ_PARSER == 4
    PSWalkFontDataBase(bytes, n, [&](const DeviceFont* f, ULONG length) {
        if (!PSCheckDeviceFont(f, length)) std::abort();
    });
#elif FUZZ_PARSER == 5
    if (FD_GLYPHSET* gs = PSCopyGlyphSet(bytes, n)) {
        ULONG handles = 0;
        for (ULONG r = 0; r < gs->cRuns; ++r)
            for (ULONG i = 0; i < gs->awcrun[r].cGlyphs; ++i) handles += gs->awcrun[r].phg[i] != 0;
        (void)handles;
        PSMemFree(gs);
    }
#endif
    return 0;
}
