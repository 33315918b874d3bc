// Throughput of the core's output filters: the Flate and DCT chains against zlib and the JPEG
// library called directly on the same data, and the other filters on their own.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

extern "C" {
#include <jpeglib.h>
}

#include "win/gdi_testing.h"
#include "heap.h"
#include "writers.h"
#include "filters.h"
#include "device.h"
#include "win/winddi.h"
#include "lzw_reference.h"

namespace {

ULONGLONG g_printed = 0;
std::string* g_capture = nullptr;   // when set, what the printer takes is kept here

constexpr size_t kTotal = 64u << 20;
constexpr int kWidth = 2048;                       // image rows for the DCT runs
constexpr int kRowBytes = kWidth * 3;
constexpr int kRows = static_cast<int>(kTotal / kRowBytes);

// Image-like data: smooth gradients with some noise, so that every encoder has work to do.
std::vector<BYTE> MakeData() {
    std::vector<BYTE> data(static_cast<size_t>(kRows) * kRowBytes);
    std::mt19937 rng(42);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                data[(static_cast<size_t>(y) * kWidth + x) * 3 + c] =
                    static_cast<BYTE>(((x >> 2) + (y >> 3) + c * 40 + (rng() & 7)) & 0xFF);
    return data;
}

double Seconds(const std::function<void()>& work) {
    double best = 1e9;
    for (int i = 0; i < 2; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        work();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best)
            best = s;
    }
    return best;
}

double MBs(size_t bytes, double seconds) { return bytes / (1024.0 * 1024.0) / seconds; }

struct Device {
    PDEV pdev{};
    Device() {
        pdev.hPrinter = reinterpret_cast<HANDLE>(1);
        pdev.fPageState = PSPAGE_OUTPUT_BEGUN;
        PSChannelInit(&pdev, FALSE);
        PSPushFilter(&pdev, FILTER_SPOOL, nullptr);
    }
    ~Device() {
        PSPopAllFilters(&pdev);
        PSChannelFree(&pdev);
    }
};

// Writes the data through a stack of filters (lowest first) in writes of `chunk` bytes.
void ThroughChain(const std::vector<USHORT>& stack, const BYTE* data, size_t size, size_t chunk,
                  const void* parameter = nullptr) {
    Device dev;
    PSFilter* base = dev.pdev.pTopFilter;
    for (USHORT t : stack)
        PSPushFilter(&dev.pdev, t, parameter);
    for (size_t at = 0; at < size; at += chunk)
        PSWrite(&dev.pdev, data + at, static_cast<DWORD>(std::min(chunk, size - at)), 0);
    PSPopFiltersTo(&dev.pdev, base);
    PSFlush(&dev.pdev);
}

void ZlibDirect(const BYTE* data, size_t size, size_t chunk) {
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    BYTE out[8192];
    auto drain = [&](int flush) {
        int rc;
        do {
            z.next_out = out;
            z.avail_out = sizeof(out);
            rc = deflate(&z, flush);
            g_printed += sizeof(out) - z.avail_out;
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    };
    for (size_t at = 0; at < size; at += chunk) {
        z.next_in = const_cast<Bytef*>(data + at);
        z.avail_in = static_cast<uInt>(std::min(chunk, size - at));
        while (z.avail_in)
            drain(Z_NO_FLUSH);
    }
    drain(Z_FINISH);
    deflateEnd(&z);
}

JOCTET g_jpegOut[4096];
void InitDest(j_compress_ptr c) {
    c->dest->next_output_byte = g_jpegOut;
    c->dest->free_in_buffer = sizeof(g_jpegOut);
}
boolean EmptyDest(j_compress_ptr c) {
    g_printed += sizeof(g_jpegOut);
    InitDest(c);
    return TRUE;
}
void TermDest(j_compress_ptr c) { g_printed += sizeof(g_jpegOut) - c->dest->free_in_buffer; }

void JpegDirect(const BYTE* data, int quality) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    jpeg_destination_mgr dest = {nullptr, 0, InitDest, EmptyDest, TermDest};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    c.dest = &dest;
    c.image_width = kWidth;
    c.image_height = kRows;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    c.dct_method = JDCT_ISLOW;
    c.write_Adobe_marker = TRUE;
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < kRows; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(data + static_cast<size_t>(y) * kRowBytes);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
}

}  // namespace

// The printer: counts what the spool buffer hands on (the engine's EngWritePrinter sink).
BOOL WINAPI CountPrinted(HANDLE, const void* pv, DWORD cbBuf) {
    g_printed += cbBuf;
    if (g_capture)
        g_capture->append(static_cast<const char*>(pv), cbBuf);
    return TRUE;
}

// No document events here: every write belongs to a page that has begun.
__attribute__((weak)) BOOL PSPageOutputStart(PDEV* pdev) {
    pdev->fPageState |= PSPAGE_OUTPUT_BEGUN;
    return TRUE;
}

namespace {

// memcpy of the same data in the same write sizes: the limit of an encoder that only copies.
void MemcpyChain(const BYTE* data, size_t size, size_t chunk) {
    static std::vector<BYTE> sink(1u << 20);
    for (size_t at = 0; at < size; at += chunk) {
        size_t n = std::min(chunk, size - at);
        memcpy(sink.data() + (at % (sink.size() - chunk)), data + at, n);
        g_printed += n;
    }
}

double Once(const std::function<void()>& work) {
    auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Wanted(int argc, char** argv, const char* name) {
    if (argc < 2)
        return true;
    for (int i = 1; i < argc; ++i)
        if (strstr(name, argv[i]))
            return true;
    return false;
}

}  // namespace

// Usage: pscore_filters_bench [name...]: only the rows whose name contains one of the words.
int main(int argc, char** argv) {
    WinLayerSetEngWritePrinterSink(&CountPrinted);
    PSHeapInit();
    std::vector<BYTE> data = MakeData();
    const size_t size = data.size();
    const size_t chunk = 16 * kRowBytes;   // 16 image rows per write
    std::printf("data: %.1f MB, writes of %zu bytes\n\n", size / 1048576.0, chunk);

    if (Wanted(argc, argv, "Flate filter / zlib") || Wanted(argc, argv, "DCT filter / libjpeg")) {
        double tFlate = Seconds([&] { ThroughChain({FILTER_FLATE}, data.data(), size, chunk); });
        double tZlib = Seconds([&] { ZlibDirect(data.data(), size, chunk); });
        PSDCTParams dct = {kWidth, kRows, TRUE, 80, FALSE, 0};
        double tDct = Seconds([&] { ThroughChain({FILTER_DCT}, data.data(), size, chunk, &dct); });
        double tJpeg = Seconds([&] { JpegDirect(data.data(), 80); });
        std::printf("%-28s %9s %9s %7s\n", "chain", "MB/s", "direct", "ratio");
        std::printf("%-28s %9.1f %9.1f %7.3f  (goal >= 0.9)\n", "Flate filter / zlib", MBs(size, tFlate),
                    MBs(size, tZlib), tZlib / tFlate);
        std::printf("%-28s %9.1f %9.1f %7.3f  (goal >= 0.9)\n\n", "DCT filter / libjpeg", MBs(size, tDct),
                    MBs(size, tJpeg), tJpeg / tDct);
    }
    // Each encoder beside a memcpy of the same data in the same writes, measured just before it:
    // the ratio is the share of the copy's speed that the encoder reaches.
    std::printf("%-28s %9s %9s %7s\n", "filter", "MB/s", "memcpy", "ratio");
    struct {
        const char* name;
        std::vector<USHORT> stack;
    } others[] = {
        {"spool buffer", {}},
        {"RunLength", {FILTER_RUNLENGTH}},
        {"ASCII85", {FILTER_ASCII85}},
        {"ASCIIHex", {FILTER_ASCIIHEX}},
        {"TBCP", {FILTER_TBCP}},
        {"PostScript string", {FILTER_PSSTRING}},
        {"LZW", {FILTER_LZW}},
        {"ASCII85 + LZW", {FILTER_ASCII85, FILTER_LZW}},
        {"ASCII85 + Flate", {FILTER_ASCII85, FILTER_FLATE}},
        {"ASCII85 + RunLength", {FILTER_ASCII85, FILTER_RUNLENGTH}},
    };
    for (const auto& o : others) {
        if (!Wanted(argc, argv, o.name))
            continue;
        double copy = Seconds([&] { MemcpyChain(data.data(), size, chunk); });
        double t = Seconds([&] { ThroughChain(o.stack, data.data(), size, chunk); });
        std::printf("%-28s %9.1f %9.1f %7.3f\n", o.name, MBs(size, t), MBs(size, copy), copy / t);
    }
    // The LZW filter beside the plain encoder of lzw_reference.h (the filter's encoding before it
    // was written for speed) on the same data in the same writes, alternating: medians of the
    // times and of the ratios, and whether the two wrote the same bytes.
    if (Wanted(argc, argv, "LZW / plain encoder")) {
        const int kRepetitions = 7;
        std::vector<double> filter, plain, ratio;
        // The plain encoder's output: each write's bytes are counted and dropped, as the
        // printer drops the filter's, except in a last run that keeps them all.
        auto plainRun = [&](std::string* all) {
            auto e = std::make_unique<lzwref::Encoder>();
            std::string out;
            for (size_t at = 0; at < size; at += chunk) {
                e->Write(data.data() + at, std::min(chunk, size - at), all ? all : &out);
                g_printed += out.size();
                out.clear();
            }
            e->Finish(all ? all : &out);
            g_printed += out.size();
        };
        for (int i = 0; i < kRepetitions; ++i) {
            plain.push_back(Once([&] { plainRun(nullptr); }));
            filter.push_back(Once([&] { ThroughChain({FILTER_LZW}, data.data(), size, chunk); }));
            ratio.push_back(plain.back() / filter.back());
        }
        std::string plainBytes, filterBytes;
        plainRun(&plainBytes);
        g_capture = &filterBytes;
        ThroughChain({FILTER_LZW}, data.data(), size, chunk);
        g_capture = nullptr;
        // The plain encoder is the filter's algorithm before it was written for speed (72 MB/s on
        // a quiet machine); on its own it runs some 10-15% slower than the filter did, so the
        // ratio to the filter of then is that much below the one printed.
        std::printf("\n%-28s %9s %9s %7s\n", "", "filter", "plain", "ratio");
        std::printf("%-28s %9.1f %9.1f %7.3f  (median of %d; goal >= 2)  %s\n", "LZW / plain encoder, MB/s",
                    MBs(size, Median(filter)), MBs(size, Median(plain)), Median(ratio), kRepetitions,
                    filterBytes == plainBytes ? "same bytes" : "BYTES DIFFER");
    }
    std::printf("\n(%llu bytes printed in all)\n", static_cast<unsigned long long>(g_printed));
    return 0;
}
