/*
 * Gives the font tests two renderings of one glyph to compare, and TrueType files they can alter.
 * ReadTables splits a font into a map of tables, and BuildSfnt or BuildCollection joins such maps
 * again through the shared Directory helper. RenderPage runs a PostScript program through
 * Ghostscript and parses the grey page it leaves. Face::Compare lays FreeType's own bitmap of a
 * glyph over that page, while Face::Path feeds the glyph's outline through four callbacks into an
 * engine path. A Face holds its FreeType handles as untyped pointers, so check ok() before calling
 * its other methods.
 */
#include "font_support.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>

#include "ghostscript.h"
#include "win/gdi_testing.h"
#include "win/winddi.h"

namespace fonttest {

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kLiberation[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char kLiberationBold[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
const char kWenQuanYi[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char kIpaGothic[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

std::string ReadFile(const std::string& path) {
    std::string s;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
            s.append(buf, n);
        fclose(f);
    }
    return s;
}

ULONG Get16(const std::string& s, size_t at) {
    // The BYTE casts keep a char of 0x80 or more from being sign-extended into the high bits. The
    // caller keeps at + 1 inside the string, as the index is not checked.
    return (ULONG(BYTE(s[at])) << 8) | BYTE(s[at + 1]);
}
ULONG Get32(const std::string& s, size_t at) { return (Get16(s, at) << 16) | Get16(s, at + 2); }
void Put16(std::string& s, size_t at, ULONG v) {
    s[at] = char(v >> 8);
    s[at + 1] = char(v);
}
void Put32(std::string& s, size_t at, ULONG v) {
    Put16(s, at, v >> 16);
    Put16(s, at + 2, v & 0xFFFF);
}

Tables ReadTables(const std::string& file, size_t at) {
    Tables t;
    ULONG n = Get16(file, at + 4);
    for (ULONG i = 0; i < n; ++i) {
        size_t r = at + 12 + 16 * i;
        // Table offsets count from the start of the file, not from `at`, so the same code reads a
        // font inside a collection. An offset past the end makes substr throw; a length past the
        // end is cut short.
        t[file.substr(r, 4)] = file.substr(Get32(file, r + 8), Get32(file, r + 12));
    }
    return t;
}

namespace {
// Appends the tables to *data and returns the directory that points at them; base is the file
// position where *data will begin. Checksums and search fields stay zero. Tags must be four
// characters long, or replace() would shift the records after them.
std::string Directory(const Tables& tables, size_t base, std::string* data) {
    std::string dir(12 + 16 * tables.size(), '\0');
    Put32(dir, 0, 0x00010000);
    Put16(dir, 4, ULONG(tables.size()));
    size_t i = 0;
    for (const auto& [tag, bytes] : tables) {
        size_t r = 12 + 16 * i++;
        dir.replace(r, 4, tag);
        Put32(dir, r + 8, ULONG(base + data->size()));
        Put32(dir, r + 12, ULONG(bytes.size()));
        *data += bytes;
        // Pads to the next multiple of four, so 5 bytes take up 8. The record written above keeps
        // the unpadded length.
        data->resize((data->size() + 3) & ~size_t(3), '\0');
    }
    return dir;
}
}  // namespace

std::string BuildSfnt(const Tables& tables) {
    std::string data;
    std::string dir = Directory(tables, 12 + 16 * tables.size(), &data);
    return dir + data;
}

std::string BuildCollection(const std::vector<Tables>& fonts) {
    std::string head(12 + 4 * fonts.size(), '\0');
    head.replace(0, 4, "ttcf");
    Put32(head, 4, 0x00010000);
    Put32(head, 8, ULONG(fonts.size()));
    size_t dirs = 0;
    for (const auto& f : fonts)
        dirs += 12 + 16 * f.size();
    std::string directories, data;
    // Offsets are absolute, so the size of all directories must be known before the first is
    // written. Two fonts of one table each: 20 bytes of header and 2 * 28 of directories put the
    // data at 76.
    size_t base = head.size() + dirs;
    for (size_t i = 0; i < fonts.size(); ++i) {
        // Taken before the append, so this is where the font's own directory starts: 20 and 48 in
        // that example.
        Put32(head, 12 + 4 * i, ULONG(head.size() + directories.size()));
        directories += Directory(fonts[i], base, &data);
    }
    return head + directories + data;
}

std::string Procsets() {
    std::string all;
    for (const char* id : {"1", "10"}) {
        std::string res = ReadFile(std::string(TEST_BINARY_DIR) + "/pscore/procsets/res" + id + ".bin");
        // Leaves out the first two bytes and the last one: of 10 bytes, those at 2 to 8 remain. A
        // file that cannot be read comes back empty and is skipped.
        if (res.size() > 3)
            all += res.substr(2, res.size() - 3) + "\n";
    }
    return all + "VKM_PS_97 begin\n";
}

bool RenderPage(const std::string& program, int width, int height, Page* page, std::string* message) {
    char dir[] = "/tmp/fonttestXXXXXX";
    if (!mkdtemp(dir))
        return false;
    gstest::GsOptions opt;
    opt.device = "pgmraw";
    opt.outputFile = std::string(dir) + "/page.pgm";
    // At 72 dpi a point is one pixel, so -g takes the page size unchanged. Anti-aliasing and
    // TrueType grid fitting are off to match the unhinted monochrome bitmap in Face::Compare.
    opt.extraArgs = {"-r72", "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1", "-dGridFitTT=0",
                     "-g" + std::to_string(width) + "x" + std::to_string(height)};
    gstest::GsResult r = gstest::RunProgram(dir, "job.ps", program, opt);
    if (const char* keep = getenv("FONTTEST_KEEP"))   // a folder to keep the jobs in
        gstest::WriteFile(std::string(keep) + "/job" + std::to_string(getpid()) + "-" +
                              std::to_string(width) + "x" + std::to_string(height) + ".ps",
                          program.data(), program.size());
    // Read the page before the clean-up; rmdir removes an empty folder only, so both files go
    // first.
    std::string pgm = ReadFile(opt.outputFile);
    unlink(opt.outputFile.c_str());
    unlink((std::string(dir) + "/job.ps").c_str());
    rmdir(dir);
    // Output on the error stream fails the run even when Ghostscript reports success.
    if (!r.ok() || !r.err.empty()) {
        if (message)
            *message = r.describe();
        return false;
    }
    // "P5", width, height, maximum, each after white space or comment lines; one byte, then data.
    int fields[3] = {};
    size_t at = 2;
    for (int& field : fields) {
        while (at < pgm.size() && (isspace(BYTE(pgm[at])) || pgm[at] == '#')) {
            if (pgm[at] == '#')
                at = pgm.find('\n', at);
            else
                ++at;
        }
        while (at < pgm.size() && isdigit(BYTE(pgm[at])))
            field = field * 10 + (pgm[at++] - '0');
    }
    int w = fields[0], h = fields[1];
    size_t used = at;
    // Checked before the copy so that its iterators stay inside the data. For "P5\n100 50\n255\n"
    // parsing stops at 13, the pixels start at 14, and 5014 bytes are needed.
    if (pgm.compare(0, 2, "P5") != 0 || w != width || h != height || pgm.size() < used + 1 + size_t(w) * h) {
        if (message)
            *message = "no page: " + r.describe();
        return false;
    }
    page->width = w;
    page->height = h;
    page->pixels.assign(pgm.begin() + used + 1, pgm.begin() + used + 1 + size_t(w) * h);
    return true;
}

Face::Face(const std::string& path, long index) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib))
        return;
    library_ = lib;
    FT_Face face;
    if (FT_New_Face(lib, path.c_str(), index, &face) == 0)
        face_ = face;
}

Face::~Face() {
    // The face goes first: FT_Done_FreeType also destroys the library's faces, which would leave
    // face_ dangling.
    if (face_)
        FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_)
        FT_Done_FreeType(static_cast<FT_Library>(library_));
}

ULONG Face::UnitsPerEm() const { return static_cast<FT_Face>(face_)->units_per_EM; }
ULONG Face::NumGlyphs() const { return ULONG(static_cast<FT_Face>(face_)->num_glyphs); }
ULONG Face::GlyphOf(ULONG unicode) const { return FT_Get_Char_Index(static_cast<FT_Face>(face_), unicode); }
std::string Face::FamilyName() const { return static_cast<FT_Face>(face_)->family_name; }

ULONG Face::AdvanceUnits(ULONG glyph) const {
    FT_Face f = static_cast<FT_Face>(face_);
    // Without scaling the advance is in font units and no pixel size need be set. The 0 returned
    // on failure looks the same as a glyph of zero width.
    if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING))
        return 0;
    return ULONG(f->glyph->metrics.horiAdvance);
}

long Face::Compare(ULONG glyph, int ppem, const Page& page, int x, int y, int slack, long* ink) const {
    FT_Face f = static_cast<FT_Face>(face_);
    *ink = 0;
    if (FT_Set_Pixel_Sizes(f, 0, ppem) ||
        FT_Load_Glyph(f, glyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
        return -1;
    const FT_Bitmap& b = f->glyph->bitmap;
    // bitmap_top counts upwards from the baseline while page rows count down: with y = 100 and
    // bitmap_top = 20 the first row is 80.
    int left = x + f->glyph->bitmap_left, top = y - f->glyph->bitmap_top;
    auto ft = [&](int px, int py) {   // page coordinates
        int c = px - left, r = py - top;
        if (c < 0 || r < 0 || c >= int(b.width) || r >= int(b.rows))
            return false;
        // Monochrome rows are packed with the leftmost pixel in the highest bit: column 10 is bit
        // 5 of byte 1.
        return ((b.buffer[r * b.pitch + c / 8] >> (7 - c % 8)) & 1) != 0;
    };
    auto near = [&](auto has, int px, int py) {
        for (int dy = -slack; dy <= slack; ++dy)
            for (int dx = -slack; dx <= slack; ++dx)
                if (has(px + dx, py + dy))
                    return true;
        return false;
    };
    auto gs = [&](int px, int py) { return page.ink(px, py); };
    long differ = 0;
    // The margin of 3 pixels catches page ink outside the glyph's bitmap. Ink of a neighbouring
    // glyph within it counts as a difference too, so test pages must keep glyphs apart.
    for (int py = top - 3; py < top + int(b.rows) + 3; ++py) {
        for (int px = left - 3; px < left + int(b.width) + 3; ++px) {
            bool a = ft(px, py), g = gs(px, py);
            *ink += a;
            if (a && !near(gs, px, py))
                ++differ;
            if (g && !near(ft, px, py))
                ++differ;
        }
    }
    return differ;
}

namespace {
struct Builder {
    PATHOBJ* po;
    bool open = false;
    POINTFIX last{};
    // From 26.6 to 28.4 with y turned downwards: x = 640, ten pixels, becomes 160. The division
    // truncates towards zero.
    static POINTFIX Fix(const FT_Vector* v) { return POINTFIX{LONG(v->x) / 4, -LONG(v->y) / 4}; }
    void close() {
        if (open)
            WinLayerPathAdd(po, 3, nullptr, 0);
        open = false;
    }
};
int MoveTo(const FT_Vector* to, void* user) {
    Builder* b = static_cast<Builder*>(user);
    // FreeType does not report the end of a contour, so the next move closes the one before.
    b->close();
    b->last = Builder::Fix(to);
    WinLayerPathAdd(b->po, 0, &b->last, 1);
    b->open = true;
    return 0;
}
int LineTo(const FT_Vector* to, void* user) {
    Builder* b = static_cast<Builder*>(user);
    b->last = Builder::Fix(to);
    WinLayerPathAdd(b->po, 1, &b->last, 1);
    return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    Builder* b = static_cast<Builder*>(user);
    POINTFIX c = Builder::Fix(control), e = Builder::Fix(to), p0 = b->last;
    // Raises the quadratic curve to a cubic, whose control points lie two thirds of the way from
    // each end to c: x values 0, 30, 60 give 20 and 40. It starts at b->last, so the other
    // callbacks must keep that current.
    POINTFIX pts[3] = {{p0.x + 2 * (c.x - p0.x) / 3, p0.y + 2 * (c.y - p0.y) / 3},
                       {e.x + 2 * (c.x - e.x) / 3, e.y + 2 * (c.y - e.y) / 3},
                       e};
    WinLayerPathAdd(b->po, 2, pts, 3);
    b->last = e;
    return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Builder* b = static_cast<Builder*>(user);
    POINTFIX pts[3] = {Builder::Fix(c1), Builder::Fix(c2), Builder::Fix(to)};
    WinLayerPathAdd(b->po, 2, pts, 3);
    b->last = pts[2];
    return 0;
}
}  // namespace

// Returns null, with advance and fxA untouched, if the glyph cannot be loaded; otherwise the new
// path is handed to the caller.
_PATHOBJ* Face::Path(ULONG glyph, int ppem, POINTL* advance, LONG* fxA) const {
    FT_Face f = static_cast<FT_Face>(face_);
    if (FT_Set_Pixel_Sizes(f, 0, ppem) || FT_Load_Glyph(f, glyph, FT_LOAD_NO_HINTING))
        return nullptr;
    Builder b{WinLayerPathCreate()};
    FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    FT_Outline_Decompose(&f->glyph->outline, &funcs, &b);
    // No move follows the last contour, so it is closed here.
    b.close();
    advance->x = LONG(f->glyph->advance.x) / 4;
    advance->y = 0;
    *fxA = LONG(f->glyph->metrics.horiBearingX) / 4;
    return b.po;
}

}  // namespace fonttest
