// Engine services: engine bitmaps (EngCreateBitmap, EngLockSurface, EngUnlockSurface,
// EngEraseSurface) and EngBitBlt.
#include <cstring>

#include "engine.h"
#include "layer.h"

using namespace gdi;

namespace {

// Creates the engine's bitmaps in memory, locks them for drawing and fills rectangles in them.
// EngCreateBitmap works out the row layout, takes the caller's bits or allocates zeroed ones, and
// registers a Surface whose handle it returns. EngLockSurface turns a handle into the SURFOBJ that
// the other calls take, and EngUnlockSurface undoes one lock. EngEraseSurface writes raw pixel
// values through pvScan0 and lDelta, so one loop serves both row orders.
constexpr ULONGLONG kMaxBitmapBytes = 256u * 1024 * 1024;

ULONG bits_of(ULONG format) {
    static const ULONG kBits[] = {0, 1, 4, 8, 16, 24, 32};
    // The BMF constants from 1 to 6 index the table; other formats, such as the run-length ones,
    // give 0 and are refused by EngCreateBitmap.
    return format >= BMF_1BPP && format <= BMF_32BPP ? kBits[format] : 0;
}

}  // namespace

WINBASEAPI HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
    ULONG bits = bits_of(iFormat);
    if (sizl.cx <= 0 || sizl.cy <= 0 || !bits || lWidth < 0) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ULONGLONG need = (static_cast<ULONGLONG>(sizl.cx) * bits + 7) / 8;
    // Without lWidth, rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, so need is 9
    // and stride is 12.
    ULONGLONG stride = lWidth ? static_cast<ULONGLONG>(lWidth) : (static_cast<ULONGLONG>(sizl.cx) * bits + 31) / 32 * 4;
    if (stride < need) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ULONGLONG total = stride * static_cast<ULONGLONG>(sizl.cy);
    // The limit also keeps the later casts of total to ULONG and of stride to LONG from losing
    // bits.
    if (total > kMaxBitmapBytes) {
        layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto s = std::make_unique<Surface>();
    // Bits from the caller are used in place, so they must hold stride times cy bytes and outlive
    // the surface.
    BYTE* base = static_cast<BYTE*>(pvBits);
    if (!base) {
        try {
            s->bits.assign(static_cast<size_t>(total), 0);
        } catch (const std::bad_alloc&) {
            layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        base = s->bits.data();
    }
    s->so.sizlBitmap = sizl;
    s->so.cjBits = static_cast<ULONG>(total);
    s->so.pvBits = base;
    if (fl & BMF_TOPDOWN) {
        s->so.pvScan0 = base;
        s->so.lDelta = static_cast<LONG>(stride);
    } else {
        // Bottom-up: row 0 is the last in memory. With stride 4 and 3 rows, pvScan0 is base + 8
        // and lDelta is -4, which puts row 2 at base.
        s->so.pvScan0 = base + static_cast<size_t>(total - stride);
        s->so.lDelta = -static_cast<LONG>(stride);
    }
    s->so.iBitmapFormat = iFormat;
    s->so.iType = STYPE_BITMAP;
    s->so.fjBitmap = static_cast<USHORT>(fl & BMF_TOPDOWN);
    return reinterpret_cast<HBITMAP>(add_surface(std::move(s)));
}

WINBASEAPI SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf) {
    Surface* s = find_surface(hsurf);
    if (!s) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++s->locks;
    return &s->so;
}

WINBASEAPI VOID APIENTRY EngUnlockSurface(SURFOBJ* pso) {
    // An unlock without a matching lock is ignored, so the count cannot wrap below zero.
    if (Surface* s = surface_of(pso))
        if (s->locks)
            --s->locks;
}

WINBASEAPI BOOL APIENTRY EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
    Surface* s = surface_of(pso);
    if (!s || !prcl) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (s->so.iType != STYPE_BITMAP || !s->so.pvScan0) {
        // Device surfaces are drawn by their driver.
        layer::set_error(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const SURFOBJ& so = s->so;
    LONG left = prcl->left < 0 ? 0 : prcl->left, top = prcl->top < 0 ? 0 : prcl->top;
    LONG right = prcl->right > so.sizlBitmap.cx ? so.sizlBitmap.cx : prcl->right;
    LONG bottom = prcl->bottom > so.sizlBitmap.cy ? so.sizlBitmap.cy : prcl->bottom;
    ULONG bits = bits_of(so.iBitmapFormat);
    // A rectangle that is empty or wholly outside the bitmap runs no iteration and still returns
    // TRUE.
    for (LONG y = top; y < bottom; ++y) {
        BYTE* row = static_cast<BYTE*>(so.pvScan0) + static_cast<ptrdiff_t>(y) * so.lDelta;
        for (LONG x = left; x < right; ++x) {
            ULONG bit = static_cast<ULONG>(x) * bits;
            switch (bits) {
            case 1: {
                // The leftmost pixel is the high bit: x = 10 is byte 1, mask 0x20.
                BYTE m = BYTE(0x80 >> (bit % 8));
                row[bit / 8] = (iColor & 1) ? (row[bit / 8] | m) : (row[bit / 8] & ~m);
                break;
            }
            case 4:
                // Even pixels take the high half of the byte: x = 3 gives bit 12, the low half of
                // byte 1.
                row[bit / 8] = (bit % 8) ? BYTE((row[bit / 8] & 0xF0) | (iColor & 15))
                                         : BYTE((row[bit / 8] & 0x0F) | ((iColor & 15) << 4));
                break;
            default:
                // The low byte goes first: 0x112233 at 24 bits is stored as 33 22 11.
                for (ULONG k = 0; k < bits / 8; ++k)
                    row[bit / 8 + k] = BYTE(iColor >> (8 * k));
                break;
            }
        }
    }
    return TRUE;
}

WINBASEAPI BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL* prclTrg, POINTL*,
                                   POINTL*, BRUSHOBJ*, POINTL*, ROP4) {
    if (!psoTrg || !prclTrg) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The engine does not break raster operations into simpler calls.
    layer::set_error(ERROR_NOT_SUPPORTED);
    return FALSE;
}
