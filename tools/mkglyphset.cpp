// Build-time tool: a type-260 DBCS glyph set from a code page.
//
//   mkglyphset <out.bin> <code page>
//
// Every Unicode character of the basic plane that the code page holds becomes a glyph whose
// handle is its code (one byte, or lead byte * 256 + trail byte); consecutive characters form
// runs.  The runs' handle arrays follow the runs in order; their pointers are left 0.
#include <iconv.h>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: mkglyphset out.bin codepage\n");
        return 2;
    }
    std::string cp = std::string("CP") + argv[2];
    iconv_t cd = iconv_open(cp.c_str(), "UTF-16LE");
    if (cd == (iconv_t)-1) {
        fprintf(stderr, "mkglyphset: no converter for %s\n", cp.c_str());
        return 1;
    }
    struct Run {
        uint16_t low;
        std::vector<uint32_t> handles;
    };
    std::vector<Run> runs;
    for (uint32_t u = 0x20; u <= 0xFFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        char in[2] = {char(u & 0xFF), char(u >> 8)};
        char out[8];
        char* pin = in;
        char* pout = out;
        size_t nin = 2, nout = sizeof(out);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &pin, &nin, &pout, &nout) == (size_t)-1)
            continue;
        size_t n = sizeof(out) - nout;
        if (n == 0 || n > 2)
            continue;
        uint32_t code = n == 1 ? uint8_t(out[0]) : (uint32_t(uint8_t(out[0])) << 8) | uint8_t(out[1]);
        if (runs.empty() || runs.back().low + runs.back().handles.size() != u)
            runs.push_back({uint16_t(u), {}});
        runs.back().handles.push_back(code);
    }
    iconv_close(cd);
    std::string b;
    auto u32 = [&](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); };
    size_t total = 0;
    for (const Run& r : runs)
        total += r.handles.size();
    uint32_t size = uint32_t(16 + 8 * runs.size() + 4 * total);
    u32(size);                 // cjThis
    u32(0);                    // flAccel
    u32(uint32_t(total));      // cGlyphsSupported
    u32(uint32_t(runs.size()));
    for (const Run& r : runs) {
        u16(r.low);
        u16(uint16_t(r.handles.size()));
        u32(0);                // phg, rebuilt by the reader
    }
    for (const Run& r : runs)
        for (uint32_t h : r.handles)
            u32(h);
    FILE* f = fopen(argv[1], "wb");
    if (!f || fwrite(b.data(), 1, b.size(), f) != b.size() || fclose(f) != 0) {
        fprintf(stderr, "mkglyphset: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
