// GDI bitmaps on printer DCs: StretchDIBits and SetDIBitsToDevice turned into the driver's DrvCopyBits,
// DrvStretchBlt or DrvBitBlt with an engine bitmap of the caller's bits, the clip region and
// the colour translation of the DIB.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dc.h"
#include "display.h"
#include "draw_objects.h"
#include "engine.h"
#include "layer.h"

using namespace gdi;

namespace {

// Turns a caller's DIB into at most one driver call. stretch_dib does the printer work in a fixed
// order: check the header, get the drawing target, map the source to top-down rows, build the
// colour translation, wrap the bits in a surface, clip, draw, release. SetDIBitsToDevice reaches
// it by describing its band as a smaller DIB. The drawn flag separates a failure from a success
// that had nothing to draw, since both can return 0.
constexpr ULONGLONG kMaxDibBytes = 256u * 1024 * 1024;

int refuse(ULONG error) {
    layer::set_error(error);
    return 0;
}

// Returns 0 for an unsupported depth, which callers test as failure.
ULONG format_of(WORD bits) {
    switch (bits) {
        case 1: return BMF_1BPP;
        case 4: return BMF_4BPP;
        case 8: return BMF_8BPP;
        case 16: return BMF_16BPP;
        case 24: return BMF_24BPP;
        case 32: return BMF_32BPP;
        default: return 0;
    }
}

// The header sizes of the info headers: BITMAPINFOHEADER, with the bit-field masks (52 and
// 56 bytes), BITMAPV4HEADER and BITMAPV5HEADER.  The colour table follows the header.
bool known_header_size(DWORD size) { return size == 40 || size == 52 || size == 56 || size == 108 || size == 124; }

// Reads biSize from the caller's header, so known_header_size must have accepted it first.
const RGBQUAD* colour_table(const BITMAPINFO* bmi) {
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(bmi) + bmi->bmiHeader.biSize);
}

}  // namespace

namespace {

// The work of StretchDIBits; *drawn is false when the call failed (the last error set).
int stretch_dib(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                int SrcHeight, const VOID* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop, bool* drawn) {
    *drawn = false;
    if (!lpbmi || !lpBits) return refuse(ERROR_INVALID_PARAMETER);
    BITMAPINFOHEADER h;
    std::memcpy(&h, &lpbmi->bmiHeader, sizeof h);
    const ULONG format = format_of(h.biBitCount);
    // Only BI_RGB with DIB_RGB_COLORS passes, so bit-field masks are never read and 16-bit pixels
    // are taken as 5-5-5.
    if (!known_header_size(h.biSize) || h.biPlanes != 1 || !format || h.biCompression != BI_RGB ||
        iUsage != DIB_RGB_COLORS)
        return refuse(ERROR_INVALID_PARAMETER);
    // A height of 0x80000000 is refused because its negation does not fit a LONG.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == LONG(0x80000000) || DestWidth <= 0 || DestHeight <= 0 ||
        SrcWidth <= 0 || SrcHeight <= 0)
        return refuse(ERROR_INVALID_PARAMETER);
    const LONG width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes. In 64 bits, even the largest width and height do not overflow the total.
    const ULONGLONG stride = (ULONGLONG(width) * h.biBitCount + 31) / 32 * 4;
    const ULONGLONG total = stride * ULONGLONG(height);
    // A biSizeImage of 0 means not given; any other value must cover all the rows. The size limit
    // also lets stride fit a LONG later.
    if (total > kMaxDibBytes || (h.biSizeImage && h.biSizeImage < total)) return refuse(ERROR_INVALID_PARAMETER);
    const ULONG tableMax = h.biBitCount <= 8 ? 1u << h.biBitCount : 0;
    if (tableMax && h.biClrUsed > tableMax) return refuse(ERROR_INVALID_PARAMETER);
    // A biClrUsed of 0 stands for the full table, such as 16 colours at 4 bits.
    const ULONG colours = tableMax ? (h.biClrUsed ? h.biClrUsed : tableMax) : 0;

    std::vector<RECTL> visible;
    SURFOBJ* device = nullptr;
    const Driver* drv = nullptr;
    if (!drawing_target(hdc, visible, device, drv)) return 0;
    if (rop != SRCCOPY && (DestWidth != SrcWidth || DestHeight != SrcHeight)) return refuse(ERROR_NOT_SUPPORTED);
    auto copy = drv->hook<PFN_DrvCopyBits>(INDEX_DrvCopyBits);
    auto stretch = drv->hook<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt);
    auto bitblt = drv->hook<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
    const bool same = DestWidth == SrcWidth && DestHeight == SrcHeight;
    // SRCCOPY needs DrvStretchBlt, or equal sizes with DrvCopyBits or DrvBitBlt. Any other rop
    // needs DrvBitBlt, and unequal sizes were refused above.
    if (!(rop == SRCCOPY ? (stretch || (same && (copy || bitblt))) : bool(bitblt))) return refuse(ERROR_NOT_SUPPORTED);

    // The source rectangle in top-down rows: a bottom-up DIB counts ySrc from its last row.
    LONGLONG top = h.biHeight > 0 ? LONGLONG(height) - ySrc - SrcHeight : ySrc;
    LONGLONG left = xSrc;
    // With 100 bottom-up rows, ySrc 10 and SrcHeight 20, top is 70 and bottom is 90. The sums are
    // 64-bit so that extreme arguments cannot wrap before the test below.
    LONGLONG right = left + SrcWidth, bottom = top + SrcHeight;
    if (left >= width || top >= height || right <= 0 || bottom <= 0) {
        *drawn = true;   // nothing of the bitmap
        return 0;
    }

    // The colour translation: the table in the device's colours, or the DIB's blue-green-red order.
    std::vector<ULONG> table;
    XLATEOBJ xlate{};
    if (colours) {
        const RGBQUAD* q = colour_table(lpbmi);
        // Sized for every index a pixel can hold, not just the colours given: with 10 colours at 4
        // bits, indexes 10 to 15 become black instead of reading past the table.
        table.assign(tableMax, 0);
        for (ULONG i = 0; i < colours; ++i) table[i] = RGB(q[i].rgbRed, q[i].rgbGreen, q[i].rgbBlue);
        xlate.flXlate = XO_TABLE;
        xlate.iSrcType = PAL_INDEXED;
        xlate.iDstType = PAL_RGB;
        xlate.cEntries = tableMax;
        xlate.pulXlate = table.data();
    } else if (h.biBitCount == 16) {
        table.resize(65536);
        for (ULONG v = 0; v < 65536; ++v) {
            // Each 5-bit channel is widened by repeating its top bits below, so 31 becomes 255 and
            // 16 becomes 132. Bit 15 is ignored.
            ULONG r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            table[v] = RGB((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
        }
        xlate.flXlate = XO_TABLE;
        xlate.iSrcType = PAL_BITFIELDS;
        xlate.iDstType = PAL_RGB;
        xlate.cEntries = 65536;
        xlate.pulXlate = table.data();
    } else {
        // 24 and 32-bit pixels need no table; the two types tell the driver the channel order on
        // each side.
        xlate.iSrcType = PAL_BGR;
        xlate.iDstType = PAL_RGB;
    }

    // From here each exit must delete the bitmap, and the caller's bits must stay valid until the
    // driver returns.
    HBITMAP hbm = EngCreateBitmap(SIZEL{width, height}, LONG(stride), format,
                                  h.biHeight < 0 ? BMF_TOPDOWN : 0, const_cast<VOID*>(lpBits));
    if (!hbm) return 0;
    SURFOBJ* src = EngLockSurface(reinterpret_cast<HSURF>(hbm));
    if (!src) {
        EngDeleteSurface(reinterpret_cast<HSURF>(hbm));
        return 0;
    }
    // Clamping keeps a far edge past the 32-bit range from wrapping to a negative one.
    RECTL dst{xDest, yDest, clamp_long(LONGLONG(xDest) + DestWidth), clamp_long(LONGLONG(yDest) + DestHeight)};
    std::vector<RECTL> area;
    for (const RECTL& c : visible) {
        RECTL v{std::max(c.left, dst.left), std::max(c.top, dst.top), std::min(c.right, dst.right),
                std::min(c.bottom, dst.bottom)};
        // Empty intersections are dropped; if none remain, the driver is not called and the call
        // still succeeds.
        if (v.right > v.left && v.bottom > v.top) area.push_back(v);
    }
    int lines = 0;
    if (!area.empty()) {
        EngineClip clip;
        clip.set(area, dst);
        RECTL srcRect{LONG(left), LONG(top), LONG(right), LONG(bottom)};
        POINTL srcPoint{LONG(left), LONG(top)};
        BOOL ok;
        // At equal size a plain copy prefers DrvCopyBits, then DrvStretchBlt; DrvBitBlt is the
        // last resort and serves all other rops.
        if (rop == SRCCOPY && same && copy)
            ok = copy(device, src, &clip.co, &xlate, &dst, &srcPoint);
        else if (rop == SRCCOPY && stretch)
            ok = stretch(device, src, nullptr, &clip.co, &xlate, nullptr, nullptr, &dst, &srcRect, nullptr, COLORONCOLOR);
        else {
            // The rop's index byte goes into both the foreground and background halves, as there
            // is no mask: SRCCOPY, 0x00CC0020, gives 0xCCCC.
            ROP4 rop4 = ((rop >> 16) & 0xFF) | (((rop >> 16) & 0xFF) << 8);
            ok = bitblt(device, src, nullptr, &clip.co, &xlate, &dst, &srcPoint, nullptr, nullptr, nullptr, rop4);
        }
        // The result is the full SrcHeight, even when clipping hid part of it.
        lines = ok ? SrcHeight : 0;
        *drawn = ok != FALSE;
    } else {
        lines = SrcHeight;
        *drawn = true;
    }
    EngUnlockSurface(src);
    EngDeleteSurface(reinterpret_cast<HSURF>(hbm));
    return lines;
}

}  // namespace

WINBASEAPI int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                                    int ySrc, int SrcWidth, int SrcHeight, const VOID* lpBits,
                                    const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
    if (auto d = find_display_dc(hdc))
        return display_stretch_dib(*d, xDest, yDest, DestWidth, DestHeight, xSrc, ySrc, SrcWidth, SrcHeight, lpBits,
                                   lpbmi, rop);
    bool drawn;
    return stretch_dib(hdc, xDest, yDest, DestWidth, DestHeight, xSrc, ySrc, SrcWidth, SrcHeight, lpBits, lpbmi,
                       iUsage, rop, &drawn);
}

WINBASEAPI int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                                        UINT StartScan, UINT cLines, const VOID* lpvBits, const BITMAPINFO* lpbmi,
                                        UINT ColorUse) {
    if (auto d = find_display_dc(hdc); d && lpbmi && lpvBits && StartScan == 0)
        return display_stretch_dib(*d, xDest, yDest, int(w), int(h), xSrc, ySrc, int(w), int(h), lpvBits, lpbmi,
                                   SRCCOPY);
    // The upper limit on w and h keeps their later casts to int positive.
    if (!lpbmi || !lpvBits || w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF || cLines == 0)
        return refuse(ERROR_INVALID_PARAMETER);
    // The band of cLines scan lines from StartScan (counted from the DIB's first row in memory)
    // as a DIB of its own, with the same header and colour table.
    struct {
        // The colours must directly follow the header, because colour_table finds them biSize
        // bytes from the start.
        BITMAPINFOHEADER h;
        RGBQUAD colours[256];
    } band{};
    std::memcpy(&band.h, &lpbmi->bmiHeader, sizeof band.h);
    if (!known_header_size(band.h.biSize) || !format_of(band.h.biBitCount) || band.h.biHeight == 0 ||
        band.h.biHeight == LONG(0x80000000))
        return refuse(ERROR_INVALID_PARAMETER);
    if (band.h.biBitCount <= 8) {
        ULONG n = band.h.biClrUsed ? band.h.biClrUsed : 1u << band.h.biBitCount;
        // This bound also keeps the copy below within the 256 entries.
        if (n > (1u << band.h.biBitCount)) return refuse(ERROR_INVALID_PARAMETER);
        std::memcpy(band.colours, colour_table(lpbmi), n * sizeof(RGBQUAD));
    }
    band.h.biSize = sizeof band.h;   // the band's table follows its 40-byte header
    const ULONG height = ULONG(band.h.biHeight < 0 ? -band.h.biHeight : band.h.biHeight);
    if (StartScan >= height) return 0;
    // A band running past the end is cut: StartScan 90 and cLines 20 in a 100-row DIB leave 10
    // lines.
    const ULONG lines = std::min<ULONG>(cLines, height - StartScan);
    // The sign is kept, so the band has the same row direction as the whole DIB.
    band.h.biHeight = band.h.biHeight < 0 ? -LONG(lines) : LONG(lines);
    // The caller's size need not match the band, and 0 makes stretch_dib skip that check.
    band.h.biSizeImage = 0;
    // The source rectangle's position in the band: from the bottom for a bottom-up DIB.
    LONGLONG y = LONGLONG(ySrc) - StartScan;
    // stretch_dib takes an int, so a position outside that range ends the call with 0 lines.
    if (y < INT32_MIN || y > INT32_MAX) return 0;
    bool drawn;
    // lpvBits goes on without an offset, as it already points at the band's first row. The return
    // value is ignored: a source rectangle outside the band gives 0 there but sets drawn, and the
    // band's lines are still reported.
    stretch_dib(hdc, xDest, yDest, int(w), int(h), xSrc, int(y), int(w), int(h), lpvBits,
                reinterpret_cast<const BITMAPINFO*>(&band), ColorUse, SRCCOPY, &drawn);
    return drawn ? int(lines) : 0;
}
