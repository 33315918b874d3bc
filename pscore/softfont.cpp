// Type 1 font files: the PFB segment chain is walked and checked whole before anything of the
// font goes out, so a bad file leaves no half font program in the job.
#include "pssoftfont.h"
#include "writers.h"
#include "device.h"
#include <cstring>

namespace {

inline ULONG Le32(const BYTE* p) { return ULONG(p[0]) | (ULONG(p[1]) << 8) | (ULONG(p[2]) << 16) | (ULONG(p[3]) << 24); }

// Walks the segments; f(type, data, length) for each text and binary one.
template <typename F>
bool Walk(const BYTE* pfb, ULONG size, F f) {
    if (!pfb)
        return false;
    for (ULONG at = 0;;) {
        if (size - at < 2 || pfb[at] != 0x80)
            return false;
        BYTE type = pfb[at + 1];
        if (type == 3)
            return true;
        if ((type != 1 && type != 2) || size - at < 6)
            return false;
        ULONG length = Le32(pfb + at + 2);
        if (length > size - at - 6)
            return false;
        if (!f(type, pfb + at + 6, length))
            return false;
        at += 6 + length;
    }
}

}  // namespace

BOOL PSPfbChainValid(const BYTE* pfb, ULONG size) {
    return Walk(pfb, size, [](BYTE, const BYTE*, ULONG) { return true; });
}

PSPfbEncoding PSPfbClassify(const BYTE* pfb, ULONG size) {
    static const char kEncoding[] = "/Encoding";
    static const char kStandard[] = "StandardEncoding";
    const ULONG n = sizeof(kEncoding) - 1, m = sizeof(kStandard) - 1;
    if (!pfb)
        return PFB_MISSING;
    for (ULONG at = 0; at + n <= size; ++at) {
        if (pfb[at] != '/' || memcmp(pfb + at, kEncoding, n) != 0)
            continue;
        ULONG p = at + n;
        while (p < size && (pfb[p] == ' ' || pfb[p] == '\t'))
            ++p;
        return size - p >= m && memcmp(pfb + p, kStandard, m) == 0 ? PFB_STANDARD : PFB_OWN;
    }
    return PFB_MISSING;
}

BOOL PSWritePfb(PDEV* pdev, const BYTE* pfb, ULONG size) {
    if (!pdev)
        return FALSE;
    if (!PSPfbChainValid(pfb, size))
        return PSRefuse(ERROR_INVALID_DATA);
    static const CHAR kDigits[] = "0123456789ABCDEF";
    bool ok = Walk(pfb, size, [&](BYTE type, const BYTE* data, ULONG length) {
        CHAR out[1024];
        ULONG fill = 0;
        auto flush = [&]() {
            bool done = fill == 0 || PSWrite(pdev, out, fill, PSWRITE_DRIVER);
            fill = 0;
            return done;
        };
        for (ULONG i = 0; i < length; ++i) {
            if (fill > sizeof(out) - 4 && !flush())
                return false;
            if (type == 1) {
                out[fill++] = static_cast<CHAR>(data[i]);
                if (data[i] == '\r' && (i + 1 == length || data[i + 1] != '\n'))
                    out[fill++] = '\n';
            } else {
                out[fill++] = kDigits[data[i] >> 4];
                out[fill++] = kDigits[data[i] & 15];
                if (i % 32 == 31 || i + 1 == length) {
                    out[fill++] = '\r';
                    out[fill++] = '\n';
                }
            }
        }
        return flush();
    });
    return ok ? TRUE : FALSE;
}
