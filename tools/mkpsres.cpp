// mkpsres: builds a PostScript text resource (type 259) from a text file.
//
//   mkpsres <out.bin> <in.ps> [NAME=value | NAME=@file]...
//
// Every "@NAME@" in the text is replaced by the value (or the file's contents); lines end in
// CR LF. The output is a little-endian u16 length n, the n bytes of text and a NUL.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

static bool read_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: mkpsres <out.bin> <in.ps> [NAME=value|NAME=@file]...\n";
        return 2;
    }
    std::string text;
    if (!read_file(argv[2], text)) {
        std::cerr << "mkpsres: cannot read " << argv[2] << "\n";
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::cerr << "mkpsres: bad substitution " << arg << "\n";
            return 2;
        }
        std::string key = "@" + arg.substr(0, eq) + "@";
        std::string value = arg.substr(eq + 1);
        if (!value.empty() && value[0] == '@') {
            std::string file = value.substr(1);
            if (!read_file(file, value)) {
                std::cerr << "mkpsres: cannot read " << file << "\n";
                return 1;
            }
            while (!value.empty() && value.back() == '\n') value.pop_back();
        }
        for (size_t pos = text.find(key); pos != std::string::npos; pos = text.find(key, pos + value.size()))
            text.replace(pos, key.size(), value);
    }
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        if (text[i] == '\n') crlf += "\r\n";
        else crlf += text[i];
    }
    if (crlf.size() > 0xFFFF) {
        std::cerr << "mkpsres: " << argv[2] << " is longer than 65535 bytes\n";
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    unsigned char len[2] = {static_cast<unsigned char>(crlf.size() & 0xFF),
                            static_cast<unsigned char>(crlf.size() >> 8)};
    out.write(reinterpret_cast<const char*>(len), 2);
    out.write(crlf.data(), static_cast<std::streamsize>(crlf.size()));
    out.put('\0');
    return out ? 0 : 1;
}
