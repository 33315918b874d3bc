// Writes the icons 64000 to 64099 of COMPSTUI.DLL (each a 32 x 32 and a 16 x 16 image of 16
// colours) and the resource script naming them. Usage: compstui_icons <output folder>
//
// Every icon is a tile in a colour of its own with its number (the id less 64000) in it; 64082,
// the sheet's header icon, is a printer.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
// Palette indexes per pixel; -1 transparent.
using Picture = std::vector<std::vector<int>>;

// Draws a hundred icons in memory and writes them as ICO files, with a resource script that names
// them. For each number main builds a large and a small Picture, with printer for 82 and numbered
// for the rest; icon_file encodes both through image and puts the directory in front. A Picture
// holds palette indexes, and image splits it into 4-bit colours and a 1-bit mask made from the -1
// entries. Numbers are stored low byte first, as the ICO format requires: put16 turns 0x1234 into
// 34 12.
void put16(Bytes& b, unsigned v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Low half first, so 0x00010203 becomes 03 02 01 00.
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Entries are 0xRRGGBB and their positions are the indexes used in a Picture: 9 is red, 15 white.
// The order must stay in step with the indexes in printer and numbered.
const uint32_t kPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                               0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Digits 3 wide and 5 high, a row a string.
const char* const kDigits[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"}};

// Both corners are included, so x 4 to 11 paints 8 pixels. Parts outside the picture are dropped;
// one size serves both axes because pictures are square.
void fill(Picture& p, int x0, int y0, int x1, int y1, int c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (y >= 0 && y < int(p.size()) && x >= 0 && x < int(p.size())) p[size_t(y)][size_t(x)] = c;
}

// Paints the '#' cells as scale x scale blocks and leaves the others as they were; at scale 2 a
// digit takes 6 x 10 pixels. d must be 0 to 9, as it indexes kDigits unchecked.
void digit(Picture& p, int d, int x0, int y0, int scale, int c) {
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            if (kDigits[d][y][x] == '#') fill(p, x0 + x * scale, y0 + y * scale, x0 + x * scale + scale - 1,
                                              y0 + y * scale + scale - 1, c);
}

// Positions are given on a 16 x 16 grid and multiplied by s. Later fills paint over earlier ones,
// so the order of the calls matters. Since the end positions are multiplied too, a line from 1 * s
// to 1 * s stays one pixel thick at both sizes.
Picture printer(int size) {
    Picture p(size_t(size), std::vector<int>(size_t(size), -1));
    int s = size / 16;  // 1 or 2
    fill(p, 4 * s, 1 * s, 11 * s, 6 * s, 15);  // paper
    fill(p, 4 * s, 1 * s, 11 * s, 1 * s, 0);
    fill(p, 4 * s, 1 * s, 4 * s, 6 * s, 0);
    fill(p, 11 * s, 1 * s, 11 * s, 6 * s, 0);
    // The body covers the lowest paper row at 6 * s, which makes the sheet seem to stick out of
    // the printer.
    fill(p, 1 * s, 6 * s, 14 * s, 12 * s, 7);  // body
    fill(p, 1 * s, 6 * s, 14 * s, 6 * s, 0);
    fill(p, 1 * s, 12 * s, 14 * s, 12 * s, 0);
    fill(p, 1 * s, 6 * s, 1 * s, 12 * s, 0);
    fill(p, 14 * s, 6 * s, 14 * s, 12 * s, 0);
    fill(p, 3 * s, 8 * s, 9 * s, 8 * s, 8);     // slot
    fill(p, 12 * s, 10 * s, 12 * s, 10 * s, 10);  // lamp
    fill(p, 3 * s, 13 * s, 12 * s, 14 * s, 15);   // tray
    fill(p, 3 * s, 14 * s, 12 * s, 14 * s, 0);
    return p;
}

// n must be 0 to 99, because its two decimal digits index kDigits.
Picture numbered(int n, int size) {
    Picture p(size_t(size), std::vector<int>(size_t(size), -1));
    static const int kColours[] = {9, 10, 11, 12, 13, 14, 3, 6};
    // Eight colours are used in turn: 10 % 8 and 18 % 8 are both 2, so both tiles get index 11.
    int c = kColours[n % 8];
    int last = size - 1;
    // The tile starts one pixel in, which leaves a transparent rim around it.
    fill(p, 1, 1, last - 1, last - 1, c);
    fill(p, 1, 1, last - 1, 1, 0);
    fill(p, 1, last - 1, last - 1, last - 1, 0);
    fill(p, 1, 1, 1, last - 1, 0);
    fill(p, last - 1, 1, last - 1, last - 1, 0);
    int scale = size / 16;
    // Two digits of 3 and a gap of 1 make 7 units. At size 32 the scale is 2, w is 14, x0 is 9 and
    // y0 is 11; at size 16 they are 7, 4 and 5.
    int w = 7 * scale, x0 = (size - w) / 2, y0 = (size - 5 * scale) / 2;
    digit(p, n / 10, x0, y0, scale, 0);
    digit(p, n % 10, x0 + 4 * scale, y0, scale, 0);
    return p;
}

// Encodes a picture as an icon's bitmap: a header of 40 bytes, 16 colours, the colour rows, then
// the mask rows. The side must be even, because the colour loop reads pixels in pairs.
Bytes image(const Picture& p) {
    const int n = int(p.size());
    Bytes img;
    put32(img, 40);
    put32(img, uint32_t(n));
    put32(img, uint32_t(2 * n));  // colour and mask
    put16(img, 1);
    put16(img, 4);
    // Compression, image size, both resolutions and the two colour counts; a zero count of colours
    // used means the full 16 for 4 bits.
    for (int i = 0; i < 6; ++i) put32(img, 0);
    // Palette entries are stored blue, green, red, zero, so 0x800000 becomes 00 00 80 00.
    for (uint32_t rgb : kPalette) {
        img.push_back(uint8_t(rgb & 0xFF));
        img.push_back(uint8_t((rgb >> 8) & 0xFF));
        img.push_back(uint8_t((rgb >> 16) & 0xFF));
        img.push_back(0);
    }
    // Rows bottom-up, each padded to four bytes.
    for (int y = n - 1; y >= 0; --y) {
        Bytes row;
        for (int x = 0; x < n; x += 2) {
            // The left pixel goes into the high half of the byte: 9 and 15 give 0x9F. Transparent
            // pixels get index 0, black, so that combining the colours with the masked ground
            // leaves the ground unchanged.
            int a = p[size_t(y)][size_t(x)], b = p[size_t(y)][size_t(x + 1)];
            row.push_back(uint8_t(((a < 0 ? 0 : a) << 4) | (b < 0 ? 0 : b)));
        }
        while (row.size() % 4) row.push_back(0);
        img.insert(img.end(), row.begin(), row.end());
    }
    for (int y = n - 1; y >= 0; --y) {
        // A set bit means transparent, the leftmost pixel in the highest bit: x = 10 sets 0x20 in
        // byte 1. A 16-pixel row needs 2 bytes and is padded to 4.
        Bytes row((size_t(n) + 7) / 8, 0);
        for (int x = 0; x < n; ++x)
            if (p[size_t(y)][size_t(x)] < 0) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        while (row.size() % 4) row.push_back(0);
        img.insert(img.end(), row.begin(), row.end());
    }
    return img;
}

Bytes icon_file(const Picture& big, const Picture& small) {
    Bytes a = image(big), b = image(small);
    Bytes f;
    put16(f, 0);
    put16(f, 1);
    put16(f, 2);
    // The images follow a header of 6 bytes and two entries of 16, so the first starts at 38. It
    // takes 40 + 64 + 512 + 128 = 744 bytes, which puts the second at 782.
    uint32_t offset = 6 + 2 * 16;
    for (const auto* e : {&a, &b}) {
        uint8_t size = uint8_t(e == &a ? big.size() : small.size());
        f.push_back(size);
        f.push_back(size);
        f.push_back(16);
        f.push_back(0);
        put16(f, 1);
        put16(f, 4);
        put32(f, uint32_t(e->size()));
        put32(f, offset);
        offset += uint32_t(e->size());
    }
    // The images must follow in the order of the entries, or the stored offsets would point to the
    // wrong one.
    f.insert(f.end(), a.begin(), a.end());
    f.insert(f.end(), b.begin(), b.end());
    return f;
}

bool write(const std::string& path, const std::string& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // The file is closed even after a short write, and a failing close counts as a failure because
    // buffered data may be written out only then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// Returns 2 for wrong usage, 1 when a file cannot be written and 0 on success. The output folder
// must exist, since fopen creates none.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: compstui_icons <output folder>\n");
        return 2;
    }
    const std::string out = argv[1];
    std::string rc = "// Generated by compstui_icons.\n";
    for (int n = 0; n < 100; ++n) {
        const int id = 64000 + n;
        Bytes ico = n == 82 ? icon_file(printer(32), printer(16)) : icon_file(numbered(n, 32), numbered(n, 16));
        std::string name = "icon" + std::to_string(id) + ".ico";
        if (!write(out + "/" + name, std::string(ico.begin(), ico.end()))) {
            std::fprintf(stderr, "compstui_icons: cannot write %s/%s\n", out.c_str(), name.c_str());
            return 1;
        }
        rc += std::to_string(id) + " ICON \"" + out + "/" + name + "\"\n";
    }
    // The script comes last, so it is not written when an icon has failed.
    if (!write(out + "/icons.rc", rc)) {
        std::fprintf(stderr, "compstui_icons: cannot write %s/icons.rc\n", out.c_str());
        return 1;
    }
    return 0;
}
