// Build-time tool: a type-258 device font resource from PFM files, through the core's own
// conversion.
//
//   mkdevfont <out.bin> <font number> <flags> <file.pfm> [<flags> <vertical.pfm>]
//
// The second record, when given, is the vertical variant: it follows the first, which gets the
// flag of a following variant.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "psdevfont.h"
#include "heap.h"

namespace {

std::string Read(const char* path) {
    std::string s;
    if (FILE* f = fopen(path, "rb")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
            s.append(buf, n);
        fclose(f);
    }
    return s;
}

bool Convert(const char* path, ULONG number, ULONG flags, std::string* out) {
    std::string pfm = Read(path);
    DeviceFont* f = PSConvertPfm(reinterpret_cast<const BYTE*>(pfm.data()), ULONG(pfm.size()), FALSE);
    if (!f) {
        fprintf(stderr, "mkdevfont: %s is not a PostScript PFM\n", path);
        return false;
    }
    f->dwFontNumber = number;
    f->flFlags |= flags;
    out->append(reinterpret_cast<const char*>(f), f->cjSize);
    PSMemFree(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 7) {
        fprintf(stderr, "usage: mkdevfont out.bin number flags file.pfm [flags vertical.pfm]\n");
        return 2;
    }
    PSHeapInit();
    std::string rec;
    ULONG flags = strtoul(argv[3], nullptr, 0);
    if (argc == 7)
        flags |= DEVFONT_HAS_VERTICAL;
    if (!Convert(argv[4], strtoul(argv[2], nullptr, 0), flags, &rec))
        return 1;
    if (argc == 7 && !Convert(argv[6], 0, strtoul(argv[5], nullptr, 0), &rec))
        return 1;
    if (!PSCheckDeviceFont(rec.data(), ULONG(rec.size()))) {
        fprintf(stderr, "mkdevfont: the record of %s fails its checks\n", argv[4]);
        return 1;
    }
    FILE* f = fopen(argv[1], "wb");
    if (!f || fwrite(rec.data(), 1, rec.size(), f) != rec.size() || fclose(f) != 0) {
        fprintf(stderr, "mkdevfont: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
