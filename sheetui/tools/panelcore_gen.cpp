// Build-time generator of panelcore's binary resources.
//
//   panelcore_gen <out-dir>
//
// Writes into <out-dir>: hover.cur and pressed.cur (32 x 32 monochrome hand cursors),
// logo.bmp (the 16-colour sheet logo) and binaries.rc, the script naming them by path.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, unsigned v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

bool write_file(const std::string& path, const Bytes& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(f);
}

// '#' black, '.' white, anything else transparent; 32 columns, up to 32 rows from the top.
Bytes cursor(const std::vector<std::string>& art, unsigned hotX, unsigned hotY) {
    Bytes xorMask(128, 0), andMask(128, 0xFF);
    for (size_t y = 0; y < art.size() && y < 32; ++y) {
        for (size_t x = 0; x < art[y].size() && x < 32; ++x) {
            char c = art[y][x];
            if (c != '#' && c != '.') continue;
            size_t row = 31 - y;   // bottom-up
            size_t byte = row * 4 + x / 8;
            uint8_t bit = uint8_t(0x80 >> (x % 8));
            andMask[byte] &= uint8_t(~bit);
            if (c == '.') xorMask[byte] |= bit;
        }
    }
    Bytes image;
    put32(image, 40);
    put32(image, 32);
    put32(image, 64);   // both masks
    put16(image, 1);
    put16(image, 1);
    for (int i = 0; i < 6; ++i) put32(image, 0);
    put32(image, 0x000000);
    put32(image, 0xFFFFFF);
    image.insert(image.end(), xorMask.begin(), xorMask.end());
    image.insert(image.end(), andMask.begin(), andMask.end());
    Bytes file;
    put16(file, 0);
    put16(file, 2);   // cursor
    put16(file, 1);
    file.push_back(32);
    file.push_back(32);
    file.push_back(0);
    file.push_back(0);
    put16(file, hotX);
    put16(file, hotY);
    put32(file, uint32_t(image.size()));
    put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

const std::vector<std::string> kHover = {
    "     ##",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..###",
    "    #..#..###",
    "    #..#..#..##",
    "    #..#..#..#.#",
    "### #..#..#..#..#",
    "#..##........#..#",
    "#...#...........#",
    " #..............#",
    "  #.............#",
    "  #.............#",
    "   #............#",
    "   #...........#",
    "    #..........#",
    "    #.........#",
    "     #........#",
    "     #........#",
    "     ##########",
};

const std::vector<std::string> kPressed = {
    "",
    "",
    "",
    "",
    "",
    "     ## ## ##",
    "    #..#..#..##",
    "    #..#..#..#.#",
    "    #.........#.#",
    "  ###...........#",
    " #..#...........#",
    " #..............#",
    "  #.............#",
    "  #.............#",
    "   #............#",
    "   #...........#",
    "    #..........#",
    "    #.........#",
    "     #........#",
    "     #........#",
    "     ##########",
};

// A 32 x 32, 16-colour bitmap: a printer in the driver's colours.
Bytes logo() {
    const unsigned w = 32, h = 32;
    const unsigned rowBytes = w / 2;
    Bytes bits(rowBytes * h, 0xFF);   // colour 15: white
    auto set = [&](unsigned x, unsigned y, uint8_t c) {
        unsigned row = h - 1 - y;
        uint8_t& b = bits[row * rowBytes + x / 2];
        b = (x % 2) ? uint8_t((b & 0xF0) | c) : uint8_t((b & 0x0F) | (c << 4));
    };
    for (unsigned y = 12; y < 24; ++y)
        for (unsigned x = 3; x < 29; ++x) set(x, y, (y == 12 || y == 23 || x == 3 || x == 28) ? 0 : 8);   // body
    for (unsigned y = 4; y < 12; ++y)
        for (unsigned x = 8; x < 24; ++x) set(x, y, (y == 4 || x == 8 || x == 23) ? 0 : 15);   // paper in
    for (unsigned y = 20; y < 29; ++y)
        for (unsigned x = 8; x < 24; ++x) set(x, y, (y == 28 || x == 8 || x == 23) ? 0 : 15);  // paper out
    for (unsigned x = 11; x < 21; x += 1) set(x, 24, 4);   // a line of print
    set(24, 15, 10);
    set(25, 15, 10);   // the ready lamp
    const uint32_t palette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                  0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    Bytes file;
    const uint32_t offset = 14 + 40 + 64;
    file.push_back('B');
    file.push_back('M');
    put32(file, offset + uint32_t(bits.size()));
    put32(file, 0);
    put32(file, offset);
    put32(file, 40);
    put32(file, w);
    put32(file, h);
    put16(file, 1);
    put16(file, 4);
    put32(file, 0);
    put32(file, uint32_t(bits.size()));
    put32(file, 2835);
    put32(file, 2835);
    put32(file, 16);
    put32(file, 0);
    for (uint32_t c : palette) put32(file, c);   // stored as blue, green, red, 0
    file.insert(file.end(), bits.begin(), bits.end());
    return file;
}

std::string rc_path(const std::string& dir, const std::string& name) {
    std::string p = dir + "/" + name, out;
    for (char c : p) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return "\"" + out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: panelcore_gen <out-dir>\n";
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = write_file(dir + "/hover.cur", cursor(kHover, 5, 0)) &&
              write_file(dir + "/pressed.cur", cursor(kPressed, 8, 6)) && write_file(dir + "/logo.bmp", logo());
    std::ofstream rc(dir + "/binaries.rc", std::ios::trunc);
    rc << "// Generated by panelcore_gen.\n"
       << "200 CURSOR " << rc_path(dir, "pressed.cur") << "\n"
       << "201 CURSOR " << rc_path(dir, "hover.cur") << "\n"
       << "26567 BITMAP " << rc_path(dir, "logo.bmp") << "\n";
    if (!ok || !rc) {
        std::cerr << "panelcore_gen: cannot write into " << dir << "\n";
        return 1;
    }
    return 0;
}
