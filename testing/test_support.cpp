// The helpers of test_support.h: the tests' programs and the fuzz targets share them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "printer_install.h"
#include "test_support.h"

namespace testsupport {

std::string layer_root() {
    const char* r = std::getenv("WINLAYER_ROOT");
    return r ? r : "";
}

std::u16string W(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = utf8[i];
        if (c < 0x80) {
            out.push_back(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            out.push_back(char16_t(((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F)));
            ++i;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
            out.push_back(char16_t(((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F)));
            i += 2;
        }
    }
    return out;
}

std::string U8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) out.push_back(char(c));
        else if (c < 0x800) { out.push_back(char(0xC0 | (c >> 6))); out.push_back(char(0x80 | (c & 0x3F))); }
        else { out.push_back(char(0xE0 | (c >> 12))); out.push_back(char(0x80 | ((c >> 6) & 0x3F))); out.push_back(char(0x80 | (c & 0x3F))); }
    }
    return out;
}

std::string module_path(const std::string& file) { return std::string(TEST_MODULE_DIR) + "/" + file; }

std::string test_path(const std::string& file) { return std::string(TEST_PROGRAM_DIR) + "/" + file; }

std::string tool_path(const std::string& file) { return std::string(TEST_TOOL_DIR) + "/" + file; }

std::string install_printers() {
    return printerinstall::InstallModelPrinters(TEST_MODULE_DIR, [](const std::string&) {});
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace testsupport
