// Fuzz target: device-independent bitmaps through StretchDIBits on a printer DC: random headers
// (every header size, depth, compression and colour count), colour tables, bits and rectangles.
// The caller's buffers hold what their header says (the call's contract); the rest is random.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "printer_dc.h"

namespace {

// Compressions by number (the platform's GDI header names only BI_RGB).
constexpr DWORD kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5;
constexpr size_t kLargestHeader = 124;  // BITMAPV5HEADER

// Bytes the bits of a header take by its own fields, or 0 when the fuzzer does not size them.
size_t ImpliedBits(const BITMAPINFOHEADER& h) {
    if (h.biCompression == kRle8 || h.biCompression == kRle4 || h.biCompression == kJpeg || h.biCompression == kPng)
        return h.biSizeImage;
    long long w = h.biWidth < 0 ? -(long long)h.biWidth : h.biWidth;
    long long rows = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
    if (w > (1 << 24) || rows > (1 << 24)) return size_t(-1);  // not sized: the input is left out
    long long stride = ((w * h.biBitCount + 31) / 32) * 4;
    long long n = stride * rows;
    return n < 0 ? 0 : size_t(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HDC dc = fuzzdc::PrinterDC();
    if (!dc) return 0;
    FuzzedDataProvider f(data, size);
    static const DWORD kSizes[] = {12, 40, 52, 56, 108, 124};
    static const WORD kBits[] = {1, 4, 8, 16, 24, 32};
    static const DWORD kCompressions[] = {BI_RGB, kRle8, kRle4, kBitfields, kJpeg, kPng};
    BITMAPINFOHEADER h{};
    h.biSize = f.ConsumeIntegralInRange(0, 7) ? kSizes[f.ConsumeIntegralInRange(0, 5)] : f.ConsumeIntegral<uint32_t>();
    h.biWidth = f.ConsumeIntegralInRange(0, 15) ? f.ConsumeIntegralInRange<LONG>(-80, 80) : f.ConsumeIntegral<int32_t>();
    h.biHeight = f.ConsumeIntegralInRange(0, 15) ? f.ConsumeIntegralInRange<LONG>(-80, 80) : f.ConsumeIntegral<int32_t>();
    h.biPlanes = f.ConsumeIntegralInRange(0, 15) ? 1 : f.ConsumeIntegral<uint16_t>();
    h.biBitCount = f.ConsumeIntegralInRange(0, 15) ? kBits[f.ConsumeIntegralInRange(0, 5)] : f.ConsumeIntegral<uint16_t>();
    h.biCompression = f.ConsumeIntegralInRange(0, 15) ? kCompressions[f.ConsumeIntegralInRange(0, 5)] : f.ConsumeIntegral<uint32_t>();
    h.biSizeImage = f.ConsumeIntegralInRange<DWORD>(0, 8192);
    h.biClrUsed = f.ConsumeIntegralInRange(0, 7) ? f.ConsumeIntegralInRange<DWORD>(0, 256) : f.ConsumeIntegral<uint32_t>();
    h.biClrImportant = f.ConsumeIntegral<uint32_t>();
    size_t bits = ImpliedBits(h);
    if (bits > (4u << 20)) return 0;
    // The header, its masks and the largest colour table a sound header names.
    std::vector<uint8_t> info(kLargestHeader + 256 * sizeof(RGBQUAD), 0);
    std::vector<uint8_t> table = f.ConsumeBytes<uint8_t>(info.size() - sizeof h);
    if (!table.empty()) std::memcpy(info.data() + sizeof h, table.data(), table.size());
    std::memcpy(info.data(), &h, sizeof h);
    if (h.biSize == 12) {  // the core header: u32 size, u16 width, height, planes, bits
        const WORD core[4] = {WORD(h.biWidth), WORD(h.biHeight), h.biPlanes, h.biBitCount};
        std::memcpy(info.data() + 4, core, sizeof core);
    }
    std::vector<uint8_t> pixels(bits + f.ConsumeIntegralInRange<size_t>(0, 64));
    std::vector<uint8_t> given = f.ConsumeBytes<uint8_t>(pixels.size());
    if (!given.empty()) std::memcpy(pixels.data(), given.data(), given.size());
    int xd = f.ConsumeIntegralInRange(-200, 5000), yd = f.ConsumeIntegralInRange(-200, 7000);
    int wd = f.ConsumeIntegralInRange(-300, 3000), hd = f.ConsumeIntegralInRange(-300, 3000);
    int xs = f.ConsumeIntegralInRange(-100, 100), ys = f.ConsumeIntegralInRange(-100, 100);
    int ws = f.ConsumeIntegralInRange(-100, 100), hs = f.ConsumeIntegralInRange(-100, 100);
    UINT usage = f.ConsumeIntegralInRange(0, 7) ? DIB_RGB_COLORS : f.ConsumeIntegralInRange<UINT>(0, 3);
    DWORD rop = f.ConsumeIntegralInRange(0, 7) ? SRCCOPY : f.ConsumeIntegral<uint32_t>();

    if (!fuzzdc::InDocument(dc)) return 0;
    if (StartPage(dc) > 0) {
        StretchDIBits(dc, xd, yd, wd, hd, xs, ys, ws, hs, f.ConsumeIntegralInRange(0, 31) ? pixels.data() : nullptr,
                      reinterpret_cast<BITMAPINFO*>(info.data()), usage, rop);
        EndPage(dc);
    }
    return 0;
}
