// Fonts for the font program tests: TrueType files taken apart and rebuilt (fixtures with one
// fault each), FreeType renders and outlines of a face, and Ghostscript pages to compare them.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "windows.h"

struct _PATHOBJ;

namespace fonttest {

extern const char kDejaVu[];
extern const char kLiberation[];
extern const char kLiberationBold[];
extern const char kWenQuanYi[];
extern const char kIpaGothic[];

std::string ReadFile(const std::string& path);

// Big-endian fields of a byte string.
ULONG Get16(const std::string& s, size_t at);
ULONG Get32(const std::string& s, size_t at);
void Put16(std::string& s, size_t at, ULONG v);
void Put32(std::string& s, size_t at, ULONG v);

// The tables of the font whose offset table is at `at`, by tag.
using Tables = std::map<std::string, std::string>;
Tables ReadTables(const std::string& file, size_t at = 0);
// An sfnt of the tables (4-byte aligned, directory sorted by tag).
std::string BuildSfnt(const Tables& tables);
// A collection (version 1.0) of fonts.
std::string BuildCollection(const std::vector<Tables>& fonts);

// The procsets a font program needs (resources 1 and 10 as built), ready to run.
std::string Procsets();

// A grey page from Ghostscript (0 ink, 255 paper), 72 dpi, no anti-aliasing.
struct Page {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    bool ink(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && pixels[size_t(y) * width + x] < 128;
    }
};
// Runs the program on a page of width x height points; false (and the message) on failure.
bool RenderPage(const std::string& program, int width, int height, Page* page, std::string* message);

// A FreeType face.
class Face {
public:
    Face(const std::string& path, long index = 0);
    ~Face();
    bool ok() const { return face_ != nullptr; }
    ULONG UnitsPerEm() const;
    ULONG NumGlyphs() const;
    ULONG GlyphOf(ULONG unicode) const;
    ULONG AdvanceUnits(ULONG glyph) const;
    std::string FamilyName() const;
    // Pixels of a glyph at ppem without hinting differing from the page's glyph drawn at origin
    // (x, y) (device pixels, y down): counted beyond `slack` pixels; ink is the glyph's ink.
    long Compare(ULONG glyph, int ppem, const Page& page, int x, int y, int slack, long* ink) const;
    // The glyph's outline at ppem as an engine path (28.4, y down, relative to the origin), and
    // its advance (28.4) and prebearing.
    _PATHOBJ* Path(ULONG glyph, int ppem, POINTL* advance, LONG* fxA) const;

private:
    void* library_ = nullptr;
    void* face_ = nullptr;
};

}  // namespace fonttest
