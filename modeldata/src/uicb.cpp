// Setting words and the area accessors of the settings block.
#include <cstring>
#include "modeldata/uicb.h"

bool UICBBoundsFromHeader(const void* uicb, UICBBounds* bounds) {
    if (!uicb || !bounds) return false;
    const BYTE* p = static_cast<const BYTE*>(uicb);
    DWORD prt, run, size;
    std::memcpy(&prt, p + kOffOffsetPS, 4);
    std::memcpy(&run, p + kOffOffsetSS, 4);
    std::memcpy(&size, p + kOffPrivateDevmodeSize, 4);
    if (prt < kDocSettingsOffset || run < prt || size < run || size > 0xFFFF) return false;
    *bounds = {prt, run, size};
    return true;
}

namespace {

BYTE* AreaAddress(INT area, INT offset, void* uicb, DWORD size) {
    UICBBounds b;
    if (!UICBBoundsFromHeader(uicb, &b) || offset < 0) return nullptr;
    DWORD base;
    switch (area) {
        case 1: base = 0; break;
        case 2: base = b.prtOffset; break;
        case 3: base = b.runOffset; break;
        default: return nullptr;
    }
    DWORD at = base + DWORD(offset);
    if (at < base || at > b.size || size > b.size - at) return nullptr;
    return static_cast<BYTE*>(uicb) + at;
}

}  // namespace

LPINT GetLPINTAtOffset(INT area, INT offset, void* uicb) {
    return reinterpret_cast<LPINT>(AreaAddress(area, offset, uicb, sizeof(INT)));
}

INT GetIntAtOffset(INT area, INT offset, void* uicb) {
    BYTE* p = AreaAddress(area, offset, uicb, sizeof(INT));
    INT v = 0;
    if (p) std::memcpy(&v, p, sizeof v);
    return v;
}

LPWSTR GetStringAtOffset(INT area, INT offset, void* uicb) {
    return reinterpret_cast<LPWSTR>(AreaAddress(area, offset, uicb, sizeof(WCHAR)));
}
