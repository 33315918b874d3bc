// The driver beside cairo's PostScript surface (Level 2): the same workloads drawn through a
// printer DC of the installed "Vantor 9410 PS" (GDI, renderhost, pagewriter, spooler, job file)
// and through cairo into a PostScript file, alternating, several repetitions; both end with the
// file synced.  Prints the median time of each with its spread (lowest-highest), the bytes of
// each, and their ratios (driver / cairo, of the medians).
//
// Usage: peer_bench [repetitions] [workload...]   workloads: vector photo scan pages text; and hatch
// (the driver alone, only when named): bytes per hatched fill of a page of 50,000 shapes
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <cairo-ps.h>
#include <cairo.h>

#include "windows.h"
#include "modeldata/modeldata.h"
#include "modeldata/uicb.h"

namespace {

// Ties both back ends to one grid: font heights are points * 600 / 72, and cairo's user space is
// scaled by 72 / 600, so a coordinate means the same pixel in both.
constexpr int kDpi = 600;

// ---- what is drawn -------------------------------------------------------------------------------

struct Colour {
    BYTE r, g, b;
};
// Callers must pass references to these very elements, not copies: DriverCanvas finds its pen or
// brush from the element's address.
const Colour kColours[] = {{0, 0, 0}, {200, 30, 30}, {30, 60, 200}, {20, 140, 60}, {128, 128, 128}};
// Line accepts only these widths, because DriverCanvas creates its pens from this list in Begin
// and looks them up by position.
const int kWidths[] = {1, 2, 4, 6, 10};   // pen widths in device pixels

// The two back ends draw in device pixels of a 600-dpi page whose origin is the printable area.
class Canvas {
public:
    virtual ~Canvas() = default;
    // Call order is Begin, then StartPage and EndPage around each page, then End. Measure calls
    // End even after Begin or a page has failed, so an implementation releases its resources
    // there.
    virtual bool Begin(const std::string& path) = 0;
    virtual bool StartPage() = 0;
    virtual bool EndPage() = 0;
    virtual bool End() = 0;
    virtual void Line(int x0, int y0, int x1, int y1, int width, const Colour& c) = 0;
    virtual void Box(int l, int t, int r, int b, const Colour& fill) = 0;                 // filled, no outline
    virtual void Frame(int l, int t, int r, int b, int width) = 0;                          // black outline
    virtual void Oval(int l, int t, int r, int b, const Colour& fill) = 0;                  // filled, 1-pixel outline
    virtual void Shape(const POINT* p, int n, const Colour& fill) = 0;                      // filled, 1-pixel outline
    // A 24-bit image (bottom-up BGR rows as a DIB holds them) and a 1-bit one (top-down, 0 black).
    virtual void Photo(int image, int x, int y, int w, int h) = 0;
    virtual void Scan(int image, int x, int y) = 0;
    // A line of text of face 0-3 (the three Latin stand-ins, the Japanese face) at `points`,
    // turned by `angle` tenths of a degree; `dx` gives every character the same advance.
    virtual void Text(int x, int y, int face, int points, const std::u16string& text, int dx, int angle, bool bold) = 0;
};

// Indexed by the face number given to Text, in step with kCairoFaces below. Index 3 is also the
// one that gets the Japanese character set.
const char16_t* const kGdiFaces[] = {u"Arial", u"Times New Roman", u"Courier New", u"MS Gothic"};
const char* const kCairoFaces[] = {"Liberation Sans", "Liberation Serif", "Liberation Mono", "IPAGothic"};

// Photo-like pictures: smooth fields of colour with edges and grain; and text-like scans.
struct Pictures {
    // A photo row is 1200 * 3 = 3600 bytes and a scan row 4960 / 8 = 620. Both are multiples of
    // four, so the rows need none of the padding a DIB otherwise requires; other widths would.
    static constexpr int kPhotoW = 1200, kPhotoH = 1600;
    static constexpr int kScanW = 4960, kScanH = 7016;
    std::vector<std::vector<BYTE>> photos;   // DIB rows, bottom-up BGR, 3600 bytes each
    std::vector<std::vector<BYTE>> scans;    // DIB rows, top-down, 620 bytes each, 1 white

    static std::vector<BYTE> MakePhoto(int seed) {
        std::vector<BYTE> px(size_t(kPhotoW) * kPhotoH * 3);
        // The seed depends only on the picture number, so every run produces the same pixels and
        // file sizes can be compared between runs.
        unsigned rng = 1234567u + seed * 7919u;
        for (int y = 0; y < kPhotoH; ++y)
            for (int x = 0; x < kPhotoW; ++x) {
                rng = rng * 1664525u + 1013904223u;
                // The top four bits give 0 to 15, so the grain lies between -8 and 7.
                int grain = int(rng >> 28) - 8;
                double u = x / 1200.0, v = y / 1600.0;
                // Cells of 150 x 200 pixels take the steps 0, 25 and 50 in turn, which puts hard
                // edges into the otherwise smooth gradients.
                int band = ((x / 150 + y / 200 + seed) % 3) * 25;   // edges between fields
                int r = int(128 + 90 * std::sin(6 * u + seed) * std::cos(4 * v)) + band + grain;
                int g = int(120 + 80 * std::sin(5 * v + 0.5 * seed)) + grain;
                int b = int(110 + 70 * std::cos(7 * u * v + seed)) - band / 2 + grain;
                // Flips the picture into bottom-up order: y = 0 lands in row 1599, the last in
                // memory.
                BYTE* p = &px[(size_t(kPhotoH - 1 - y) * kPhotoW + x) * 3];
                // Red can add up to as much as 128 + 90 + 50 + 7 = 275, which would wrap to 19 in
                // a BYTE, hence the clamp before narrowing.
                p[0] = BYTE(std::clamp(b, 0, 255));
                p[1] = BYTE(std::clamp(g, 0, 255));
                p[2] = BYTE(std::clamp(r, 0, 255));
            }
        return px;
    }
    static std::vector<BYTE> MakeScan(int seed) {
        const int stride = kScanW / 8;
        // All bits start as 1, which is white; black() clears them.
        std::vector<BYTE> bits(size_t(stride) * kScanH, 0xFF);
        unsigned rng = 42u + seed;
        // The leftmost pixel is the highest bit of its byte: x = 10 clears 0x20 in byte 1. There
        // is no bounds check, so the loops below have to stay within the page.
        auto black = [&](int x, int y) { bits[size_t(y) * stride + x / 8] &= BYTE(~(0x80 >> (x % 8))); };
        for (int line = 400; line + 40 < kScanH - 400; line += 75) {
            int x = 500;
            while (x < kScanW - 600) {
                rng = rng * 1664525u + 1013904223u;
                // Words are 60 to 299 pixels wide. The last can start at x = 4359 at most and so
                // ends before 4658, inside the 4960-pixel row.
                int word = 60 + int(rng >> 24) % 240;
                for (int y = line; y < line + 36; ++y)
                    for (int i = x; i < x + word; ++i)
                        if (((i / 7 + y / 9) & 3) != 0)   // letters: strokes with gaps
                            black(i, y);
                x += word + 30;
            }
        }
        return bits;
    }
};

// ---- the driver through GDI --------------------------------------------------------------------------

// A printer DC on A4 with the model's default settings; `compression` (0 and up) replaces the
// bitmap compression setting.
HDC DriverDC(int compression) {
    // A copy, so the changes below do not carry over to the shared initial settings or to the next
    // DC.
    DriverDevmode dm = DocStickyInitial;
    std::u16string name = u"Vantor 9410 PS";
    // Clearing first leaves zeros behind the 14 characters copied next, and these terminate the
    // name.
    memset(dm.dm.dmDeviceName, 0, sizeof dm.dm.dmDeviceName);
    memcpy(dm.dm.dmDeviceName, name.data(), name.size() * sizeof(WCHAR));
    // dmFields tells which public fields are meant to count; without this bit dmPaperSize could be
    // ignored.
    dm.dm.dmFields |= DM_PAPERSIZE;
    dm.dm.dmPaperSize = 9;
    if (compression >= 0)
        dm.doc.iBitmapCompression = compression;
    return CreateDCW(u"winspool", name.c_str(), nullptr, &dm.dm);
}

class DriverCanvas : public Canvas {
public:
    // Keeps a reference to the pictures, so they must outlive the canvas. A compression of -1
    // leaves the model's own setting.
    DriverCanvas(const Pictures& pics, int compression) : pics_(pics), compression_(compression) {}
    bool Begin(const std::string& path) override {
        dc_ = DriverDC(compression_);
        if (!dc_)
            return false;
        // Kept in a member so that the pointer handed to StartDocW stays valid for the whole job.
        // Naming an output file there sends the job to that file.
        path_ = std::u16string(path.begin(), path.end());
        DOCINFOW doc{sizeof doc, u"Benchmark", path_.c_str(), nullptr, 0};
        // Pens and brushes are created once per job, so the drawing calls only have to select
        // them. This work falls inside the measured time, since Measure starts its clock before
        // Begin.
        for (int i = 0; i < 5; ++i)
            brushes_[i] = CreateSolidBrush(RGB(kColours[i].r, kColours[i].g, kColours[i].b));
        for (int w = 0; w < 5; ++w)
            for (int c = 0; c < 5; ++c)
                pens_[w][c] = CreatePen(PS_SOLID, kWidths[w], RGB(kColours[c].r, kColours[c].g, kColours[c].b));
        thin_ = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        // Eight pixels is the width that ManyPages asks for in Frame.
        frame_ = CreatePen(PS_SOLID, 8, RGB(0, 0, 0));
        return StartDocW(dc_, &doc) > 0;
    }
    // The :: is needed because the member function hides the GDI function of the same name.
    bool StartPage() override { return ::StartPage(dc_) > 0; }
    bool EndPage() override { return ::EndPage(dc_) > 0; }
    bool End() override {
        // The job's outcome is taken before the cleanup, whose own results do not count.
        bool ok = EndDoc(dc_) > 0;
        for (auto& row : pens_)
            for (HPEN p : row)
                DeleteObject(p);
        for (HBRUSH b : brushes_)
            DeleteObject(b);
        DeleteObject(thin_);
        DeleteObject(frame_);
        // Puts a stock font back into the DC, so that none of the fonts deleted next is still its
        // current one.
        SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        for (auto& f : fonts_)
            DeleteObject(f.second);
        DeleteDC(dc_);
        return ok;
    }
    void Line(int x0, int y0, int x1, int y1, int width, const Colour& c) override {
        // The pointer difference is the colour's index: a reference to kColours[2] gives 2. A
        // Colour stored anywhere else would index outside the row.
        SelectObject(dc_, pens_[WidthIndex(width)][&c - kColours]);
        MoveToEx(dc_, x0, y0, nullptr);
        LineTo(dc_, x1, y1);
    }
    void Box(int l, int t, int r, int b, const Colour& fill) override {
        // Rectangle outlines with whatever pen is current, so the null pen is what leaves the
        // outline out.
        SelectObject(dc_, GetStockObject(NULL_PEN));
        SelectObject(dc_, brushes_[&fill - kColours]);
        Rectangle(dc_, l, t, r, b);
    }
    // The width argument is not used: the outline comes from frame_, made 8 pixels wide in Begin.
    // Another width would need a pen of its own.
    void Frame(int l, int t, int r, int b, int) override {
        SelectObject(dc_, frame_);
        SelectObject(dc_, GetStockObject(NULL_BRUSH));
        Rectangle(dc_, l, t, r, b);
    }
    void Oval(int l, int t, int r, int b, const Colour& fill) override {
        // One Ellipse call both fills with the brush and outlines with the black 1-pixel pen;
        // cairo needs two passes for this, in Paint.
        SelectObject(dc_, thin_);
        SelectObject(dc_, brushes_[&fill - kColours]);
        Ellipse(dc_, l, t, r, b);
    }
    void Shape(const POINT* p, int n, const Colour& fill) override {
        SelectObject(dc_, thin_);
        SelectObject(dc_, brushes_[&fill - kColours]);
        Polygon(dc_, p, n);
    }
    void Photo(int image, int x, int y, int w, int h) override {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = Pictures::kPhotoW;
        // A positive height declares the rows bottom-up, the order in which MakePhoto stores them.
        // The fields left at zero mean uncompressed pixels.
        info.bmiHeader.biHeight = Pictures::kPhotoH;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        StretchDIBits(dc_, x, y, w, h, 0, 0, Pictures::kPhotoW, Pictures::kPhotoH, pics_.photos[image].data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    void Scan(int image, int x, int y) override {
        // BITMAPINFO declares room for a single colour, but a 1-bit image needs two right after
        // the header, so this local struct supplies both.
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD colours[2];
        } info{};
        info.h.biSize = sizeof(BITMAPINFOHEADER);
        info.h.biWidth = Pictures::kScanW;
        // The negative height marks the rows as top-down, as MakeScan writes them; a positive one
        // would print the page upside down.
        info.h.biHeight = -Pictures::kScanH;
        info.h.biPlanes = 1;
        info.h.biBitCount = 1;
        // Entry 0 stays zero, which is black, so cleared bits print as ink and set bits as white.
        info.colours[1] = RGBQUAD{255, 255, 255, 0};
        StretchDIBits(dc_, x, y, Pictures::kScanW, Pictures::kScanH, 0, 0, Pictures::kScanW, Pictures::kScanH,
                      pics_.scans[image].data(), reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    }

    void Text(int x, int y, int face, int points, const std::u16string& text, int dx, int angle, bool bold) override {
        // Packs face, size, angle and weight into one number, which is unique while points stay
        // below 64 and the angle is between 0 and 3999. Face 1 at 11 points turned by 900 gives
        // ((64 + 11) * 4000 + 900) * 2 = 601800.
        int key = ((face * 64 + points) * 4000 + angle) * 2 + (bold ? 1 : 0);
        // Looking up a new key inserts a null handle, and the reference lets the branch below fill
        // that entry in place. Each font is thus created on first use and reused on later pages.
        HFONT& font = fonts_[key];
        if (!font)
            font = CreateFontW(-points * kDpi / 72, 0, angle, angle, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0,
                               face == 3 ? SHIFTJIS_CHARSET : ANSI_CHARSET, 0, 0, 0, 0, kGdiFaces[face]);
        SelectObject(dc_, font);
        // Without dx the vector is empty and a null pointer is passed instead, so GDI uses the
        // font's own advances.
        std::vector<INT> advances(dx ? text.size() : 0, dx);
        ExtTextOutW(dc_, x, y, 0, nullptr, reinterpret_cast<LPCWSTR>(text.data()), UINT(text.size()),
                    dx ? advances.data() : nullptr);
    }

private:
    // A width that is not in kWidths yields 5, one past the last row of pens_, so callers must
    // keep to the list.
    static int WidthIndex(int w) { return int(std::find(kWidths, kWidths + 5, w) - kWidths); }
    const Pictures& pics_;
    int compression_;
    HDC dc_ = nullptr;
    std::u16string path_;
    HPEN pens_[5][5] = {};
    HBRUSH brushes_[5] = {};
    HPEN thin_ = nullptr, frame_ = nullptr;
    // Filled by Text and emptied of its GDI objects in End.
    std::map<int, HFONT> fonts_;
};

// ---- cairo's PostScript surface ------------------------------------------------------------------------

class CairoCanvas : public Canvas {
public:
    // The pictures in cairo's formats: xRGB words, and A1 masks (set bits are ink).
    struct Surfaces {
        // Converted once, before any job is timed, so cairo's figures do not include the change of
        // format.
        std::vector<std::vector<uint32_t>> photos;
        std::vector<std::vector<uint32_t>> scans;
        int scanStride = 0;
        explicit Surfaces(const Pictures& p) {
            for (const auto& dib : p.photos) {
                std::vector<uint32_t> px(size_t(Pictures::kPhotoW) * Pictures::kPhotoH);
                for (int y = 0; y < Pictures::kPhotoH; ++y)
                    for (int x = 0; x < Pictures::kPhotoW; ++x) {
                        // Undoes the bottom-up order of the DIB, since cairo's rows run from the
                        // top.
                        const BYTE* s = &dib[(size_t(Pictures::kPhotoH - 1 - y) * Pictures::kPhotoW + x) * 3];
                        // Moves the bytes B, G, R into one word with red in bits 16 to 23. The top
                        // byte stays zero; CAIRO_FORMAT_RGB24 ignores it.
                        px[size_t(y) * Pictures::kPhotoW + x] = (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
                    }
                photos.push_back(std::move(px));
            }
            // cairo accepts caller-owned pixels only with a stride it considers valid, so the
            // stride is asked for rather than computed. For 4960 pixels it is 620 bytes, or 155
            // words.
            scanStride = cairo_format_stride_for_width(CAIRO_FORMAT_A1, Pictures::kScanW);
            for (const auto& dib : p.scans) {
                // Zero means no ink, the reverse of the DIB, where zero is black. Only the black
                // pixels are therefore carried over below.
                std::vector<uint32_t> words(size_t(scanStride / 4) * Pictures::kScanH, 0);
                const int dibStride = Pictures::kScanW / 8;
                for (int y = 0; y < Pictures::kScanH; ++y)
                    for (int x = 0; x < Pictures::kScanW; ++x)
                        if (!(dib[size_t(y) * dibStride + x / 8] & (0x80 >> (x % 8))))
                            words[size_t(y) * (scanStride / 4) + x / 32] |= 1u << (x % 32);
                scans.push_back(std::move(words));
            }
        }
    };

    // The offsets are in 600-dpi pixels, the unit GetDeviceCaps reports, not in points. The
    // surfaces are held by reference and must outlive the canvas.
    CairoCanvas(const Surfaces& s, double offsetX, double offsetY) : s_(s), ox_(offsetX), oy_(offsetY) {}
    bool Begin(const std::string& path) override {
        surface_ = cairo_ps_surface_create(path.c_str(), 595.0, 842.0);   // A4 in points
        // Level 2 must be set before anything is drawn, and it keeps the output comparable with
        // the driver's.
        cairo_ps_surface_restrict_to_level(surface_, CAIRO_PS_LEVEL_2);
        cr_ = cairo_create(surface_);
        Transform();
        // cairo reports a failed creation through a status, not a null pointer, so the calls above
        // can run first and one check covers the surface.
        return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
    }
    // cairo starts a page by itself once the previous one has been shown, so there is nothing to
    // do here.
    bool StartPage() override { return true; }
    bool EndPage() override {
        cairo_show_page(cr_);
        return true;
    }
    bool End() override {
        cairo_destroy(cr_);
        // Finishing writes out the rest of the file. The status is read after this, to include
        // write errors, and before the surface is destroyed.
        cairo_surface_finish(surface_);
        bool ok = cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface_);
        return ok;
    }
    void Line(int x0, int y0, int x1, int y1, int width, const Colour& c) override {
        cairo_set_source_rgb(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0);
        cairo_set_line_width(cr_, width);
        // GDI's wide solid pens have round ends, so cairo gets round caps for widths above 1; a
        // 1-pixel line has no visible end shape.
        cairo_set_line_cap(cr_, width > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_move_to(cr_, x0, y0);
        cairo_line_to(cr_, x1, y1);
        cairo_stroke(cr_);
    }
    void Box(int l, int t, int r, int b, const Colour& fill) override {
        cairo_set_source_rgb(cr_, fill.r / 255.0, fill.g / 255.0, fill.b / 255.0);
        // cairo takes a width and a height where GDI takes the opposite corner, hence the
        // differences.
        cairo_rectangle(cr_, l, t, r - l, b - t);
        cairo_fill(cr_);
    }
    void Frame(int l, int t, int r, int b, int width) override {
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_set_line_width(cr_, width);
        cairo_rectangle(cr_, l, t, r - l, b - t);
        cairo_stroke(cr_);
    }
    void Oval(int l, int t, int r, int b, const Colour& fill) override {
        // Draws a unit circle in stretched coordinates. For l = 100 and r = 300 the centre is 200
        // and the horizontal scale 100.
        cairo_save(cr_);
        cairo_translate(cr_, (l + r) / 2.0, (t + b) / 2.0);
        cairo_scale(cr_, (r - l) / 2.0, (b - t) / 2.0);
        cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
        // Restored before Paint strokes, or the outline's width would be stretched along with the
        // circle. The path survives, since cairo does not keep it in the saved state.
        cairo_restore(cr_);
        Paint(fill);
    }
    void Shape(const POINT* p, int n, const Colour& fill) override {
        // Reads p[0] unconditionally, so n must be at least 1.
        cairo_move_to(cr_, p[0].x, p[0].y);
        for (int i = 1; i < n; ++i)
            cairo_line_to(cr_, p[i].x, p[i].y);
        cairo_close_path(cr_);
        Paint(fill);
    }
    void Photo(int image, int x, int y, int w, int h) override {
        // The image borrows the pixels instead of copying them, so they have to stay in place
        // until the document is finished; they belong to the Surfaces object, not the canvas. The
        // const_cast only satisfies cairo's parameter type, as the image serves purely as a
        // source.
        cairo_surface_t* img = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(s_.photos[image].data())), CAIRO_FORMAT_RGB24,
            Pictures::kPhotoW, Pictures::kPhotoH, Pictures::kPhotoW * 4);
        cairo_save(cr_);
        cairo_translate(cr_, x, y);
        cairo_scale(cr_, double(w) / Pictures::kPhotoW, double(h) / Pictures::kPhotoH);
        // Set after the translation and scaling, because cairo fixes a source to the matrix in
        // force at this moment. Set earlier, the picture would appear unscaled at the origin.
        cairo_set_source_surface(cr_, img, 0, 0);
        cairo_paint(cr_);
        cairo_restore(cr_);
        cairo_surface_destroy(img);
    }
    void Scan(int image, int x, int y) override {
        cairo_surface_t* mask = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(s_.scans[image].data())), CAIRO_FORMAT_A1,
            Pictures::kScanW, Pictures::kScanH, s_.scanStride);
        cairo_set_source_rgb(cr_, 0, 0, 0);
        // Paints black through the set bits and leaves the rest of the page untouched, so the
        // white pixels are not drawn at all.
        cairo_mask_surface(cr_, mask, x, y);
        cairo_surface_destroy(mask);
    }

    void Text(int x, int y, int face, int points, const std::u16string& text, int dx, int angle, bool bold) override {
        std::string utf8;
        // Converts UTF-16 to the UTF-8 cairo expects. U+65E5 becomes E6 97 A5. Each unit is taken
        // as a whole character, so the text must not contain surrogate pairs.
        for (char16_t c : text) {
            if (c < 0x80) {
                utf8 += char(c);
            } else if (c < 0x800) {
                utf8 += char(0xC0 | (c >> 6));
                utf8 += char(0x80 | (c & 0x3F));
            } else {
                utf8 += char(0xE0 | (c >> 12));
                utf8 += char(0x80 | ((c >> 6) & 0x3F));
                utf8 += char(0x80 | (c & 0x3F));
            }
        }
        cairo_select_font_face(cr_, kCairoFaces[face], CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, points * kDpi / 72.0);
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_save(cr_);
        // cairo draws from the baseline, so the origin moves down by 0.8 of the font size, an
        // approximate ascent. At 12 points the size is 100 pixels and the shift 80.
        cairo_translate(cr_, x, y + points * kDpi / 72.0 * 0.8);   // GDI places the cell's top at y
        // GDI counts tenths of a degree counter-clockwise, whereas a positive cairo angle turns
        // clockwise with y pointing down, hence the minus sign. 900 becomes a quarter turn.
        cairo_rotate(cr_, -angle * M_PI / 1800.0);
        if (dx) {
            // The same advances as the driver's dx array: glyph by glyph.
            cairo_scaled_font_t* font = cairo_get_scaled_font(cr_);
            // A null pointer asks cairo to allocate the glyph array, which is why it is released
            // with cairo_glyph_free below.
            cairo_glyph_t* glyphs = nullptr;
            int count = 0;
            if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), int(utf8.size()), &glyphs, &count, nullptr,
                                                 nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
                // Glyph i is placed at i * dx, so 42 gives 0, 42, 84 and so on. This relies on one
                // glyph per character, which keeps the index equal to the character's position.
                for (int i = 0; i < count; ++i)
                    glyphs[i].x = i * dx;
                cairo_show_glyphs(cr_, glyphs, count);
                cairo_glyph_free(glyphs);
            }
        } else {
            cairo_move_to(cr_, 0, 0);
            cairo_show_text(cr_, utf8.c_str());
        }
        // Removes the shift and the rotation, so the next line starts from page coordinates again.
        cairo_restore(cr_);
    }

private:
    // Device pixels of the printable area, as the printer DC's coordinates are.
    void Transform() {
        // The scale comes first so that the offset after it counts in device pixels: an offset of
        // 100 moves the origin by 12 points. Called once per document, since cairo keeps its
        // matrix from page to page.
        cairo_scale(cr_, 72.0 / kDpi, 72.0 / kDpi);
        cairo_translate(cr_, ox_, oy_);
    }
    // Finishes the current path for Oval and Shape. The fill preserves the path so that the stroke
    // can outline it, and the stroke then clears it; a path left over would be joined to the next
    // shape.
    void Paint(const Colour& fill) {
        cairo_set_source_rgb(cr_, fill.r / 255.0, fill.g / 255.0, fill.b / 255.0);
        cairo_fill_preserve(cr_);
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_set_line_width(cr_, 1);
        cairo_stroke(cr_);
    }
    const Surfaces& s_;
    double ox_, oy_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

// ---- workloads ---------------------------------------------------------------------------------------------

struct Workload {
    // Serves as the command-line word and the row label. main also compares it with "scan" to
    // decide on the compression variants.
    const char* name;
    const char* what;
    // Draws through the Canvas interface only, so both back ends receive the same calls.
    std::function<bool(Canvas&)> draw;
};

// Runs page(i) for i from 0 and stops at the first page that cannot be started or ended. The
// caller still has to end the document.
bool Pages(Canvas& c, int pages, const std::function<void(int)>& page) {
    for (int i = 0; i < pages; ++i) {
        if (!c.StartPage())
            return false;
        page(i);
        if (!c.EndPage())
            return false;
    }
    return true;
}

bool VectorPages(Canvas& c) {
    return Pages(c, 50, [&](int p) {
        // Seeded by the page number, so a page looks the same for both canvases and in every
        // repetition, while the pages differ from each other.
        unsigned rng = 99u + p;
        auto next = [&](int n) {
            rng = rng * 1664525u + 1013904223u;
            // The low eight bits are dropped because they repeat with short periods in this kind
            // of generator. The result lies between 0 and n - 1, and n must be positive.
            return int((rng >> 8) % unsigned(n));
        };
        for (int i = 0; i < 2000; ++i)
            c.Line(next(4700), next(6700), next(4700), next(6700), kWidths[next(5)], kColours[next(5)]);
        for (int i = 0; i < 500; ++i) {
            int x = next(4400), y = next(6400);
            // The sides are 20 to 319 pixels, so no box is empty.
            c.Box(x, y, x + 20 + next(300), y + 20 + next(300), kColours[next(5)]);
        }
        for (int i = 0; i < 200; ++i) {
            int x = next(4300), y = next(6300);
            c.Oval(x, y, x + 40 + next(400), y + 40 + next(400), kColours[next(5)]);
        }
        for (int i = 0; i < 100; ++i) {
            // Six points scattered over a 700-pixel square whose corner is at (x, y).
            POINT pts[6];
            int x = next(4000), y = next(6000);
            for (POINT& pt : pts)
                pt = POINT{x + next(700), y + next(700)};
            c.Shape(pts, 6, kColours[next(5)]);
        }
    });
}

bool PhotoPages(Canvas& c) {
    // The page number picks the picture, so the 20 photos must exist before this runs; main
    // creates them when the workload is wanted. The size doubles each pixel in both directions,
    // which prints at 300 dpi.
    return Pages(c, 20, [&](int p) { c.Photo(p, 200, 200, 2400, 3200); });
}

bool ScanPages(Canvas& c) {
    // Drawn one image pixel to one device pixel, so neither side has to scale. The five pages use
    // scans 0 to 4.
    return Pages(c, 5, [&](int p) { c.Scan(p, 0, 0); });
}

bool ManyPages(Canvas& c) {
    return Pages(c, 5000, [&](int p) {
        // Little drawing on very many pages makes the cost per page dominate, in contrast to the
        // vector workload.
        c.Frame(100, 100, 4600, 6700, 8);
        for (int i = 0; i < 4; ++i)
            c.Line(300, 600 + 1400 * i + p % 100, 4400, 600 + 1400 * i, kWidths[i], kColours[0]);
    });
}

// One page of 50,000 shapes inside a clip rectangle: every third a rectangle with one of three
// hatch brushes across the clip's edge, the others solid rectangles and outlined ellipses.
// The driver alone (cairo has no hatch brushes); the figure is the job's bytes per hatched fill.
constexpr int kHatchShapes = 50000;
// Counts i = 0, 3, 6 up to 49998, so the division rounds up: 50002 / 3 = 16667.
constexpr int kHatchedFills = (kHatchShapes + 2) / 3;

bool HatchPage(const std::string& path) {
    HDC dc = DriverDC(-1);
    if (!dc)
        return false;
    std::u16string out(path.begin(), path.end());
    DOCINFOW doc{sizeof doc, u"Hatches", out.c_str(), nullptr, 0};
    // From here on ok collects the first failure, and the drawing loop stops as soon as it is
    // false.
    bool ok = StartDocW(dc, &doc) > 0 && StartPage(dc) > 0;
    HBRUSH hatches[3] = {CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0)), CreateHatchBrush(HS_CROSS, RGB(200, 0, 0)),
                         CreateHatchBrush(HS_FDIAGONAL, RGB(0, 0, 200))};
    HBRUSH solid = CreateSolidBrush(RGB(128, 128, 128));
    HRGN clip = CreateRectRgn(500, 500, 4200, 6200);
    // GDI copies the region into the DC, so the handle remains the caller's and is deleted at the
    // end.
    SelectClipRgn(dc, clip);
    // Leaves the gaps between the hatch lines unpainted; in opaque mode they would be filled with
    // the background colour.
    SetBkMode(dc, TRANSPARENT);
    // A fixed seed gives the same page in each run, so its byte count can be compared.
    unsigned rng = 5;
    auto next = [&](int n) {
        rng = rng * 1664525u + 1013904223u;
        return int((rng >> 8) % unsigned(n));
    };
    for (int i = 0; i < kHatchShapes && ok; ++i) {
        int x = next(4400), y = next(6400);
        int r = x + 100 + next(500), b = y + 100 + next(500);
        if (i % 3 == 0) {
            // Hatched shapes cross the clip's left edge: each is drawn inside its own clip state.
            x = 300 + next(200);
            // The left side lies in 300 to 499 and the right at 600 or beyond, so each one spans
            // the clip's edge at 500.
            r = x + 300 + next(400);
            SelectObject(dc, GetStockObject(NULL_PEN));
            // i / 3 numbers the hatched shapes, so i = 0, 3, 6, 9 use brushes 0, 1, 2, 0.
            SelectObject(dc, hatches[(i / 3) % 3]);
            ok = Rectangle(dc, x, y, r, b) != 0;
        } else if (i % 3 == 1) {
            SelectObject(dc, GetStockObject(NULL_PEN));
            SelectObject(dc, solid);
            ok = Rectangle(dc, x, y, r, b) != 0;
        } else {
            SelectObject(dc, GetStockObject(BLACK_PEN));
            SelectObject(dc, solid);
            ok = Ellipse(dc, x, y, r, b) != 0;
        }
    }
    // ok stands last so that the page and the document are closed even after a drawing call has
    // failed.
    ok = EndPage(dc) > 0 && EndDoc(dc) > 0 && ok;
    // Takes the last brush used out of the DC before the brushes are deleted.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HBRUSH h : hatches)
        DeleteObject(h);
    DeleteObject(solid);
    DeleteObject(clip);
    DeleteDC(dc);
    return ok;
}

// The text issue's document: per page 60 Latin lines in the three stand-ins at 9-12 points, half
// with dx arrays, 10 Japanese lines, one bold line and one turned line (about 4,500 glyphs).
bool TextPages(Canvas& c) {
    // Sixteen words, matching the % 16 below; a change to the list has to change both.
    static const char16_t* const kWords[] = {u"printer", u"driver", u"PostScript", u"office", u"copier", u"Level",
                                             u"stream", u"glyph", u"font", u"page", u"sheet", u"tray", u"staple",
                                             u"duplex", u"colour", u"quality"};
    static const char16_t kJapanese[] = u"\u65e5\u672c\u8a9e\u306e\u6587\u66f8\u3092\u5370\u5237\u3057\u307e\u3059"
                                        u"\u3002\u30d7\u30ea\u30f3\u30bf\u30fc\u30c9\u30e9\u30a4\u30d0\u30fc";
    return Pages(c, 100, [&](int p) {
        // Seeded per page, so the lines differ between pages but are repeated exactly for each
        // canvas and repetition.
        unsigned rng = 7u + p;
        int y = 100;
        for (int line = 0; line < 60; ++line, y += 90) {
            std::u16string text;
            // Adds whole words until there are at least 64 characters. The longest word with its
            // space is 11, so a line has at most 74.
            while (text.size() < 64) {
                rng = rng * 1664525u + 1013904223u;
                text += kWords[(rng >> 8) % 16];
                text += u' ';
            }
            // Faces repeat every three lines and sizes every four, so twelve lines go through all
            // twelve pairs. Odd lines use a fixed advance of 42 pixels, even ones the font's own.
            c.Text(200, y, line % 3, 9 + line % 4, text, line % 2 ? 42 : 0, 0, false);
        }
        // y continues from the Latin lines: those leave it at 100 + 60 * 90 = 5500, and these ten
        // leave it at 6500 for the bold line.
        for (int line = 0; line < 10; ++line, y += 100)
            c.Text(200, y, 3, 10 + line % 3, kJapanese, 0, 0, false);
        c.Text(200, y, 0, 12, u"A bold line of the document, simulated where the face has no bold", 0, 0, true);
        // 900 tenths of a degree make the line run up the page from its start near the lower right
        // corner.
        c.Text(4400, 6500, 1, 11, u"A turned line along the right edge of the page", 0, 900, false);
    });
}

// ---- measuring ------------------------------------------------------------------------------------------------

struct Run {
    // One entry per repetition, in seconds. Failed jobs are entered too, and the row then carries
    // a note.
    std::vector<double> seconds;
    // Size of the file from the latest repetition; earlier ones are overwritten, not added up.
    long long bytes = 0;
    // Once false it stays false, so one failed repetition marks the whole row.
    bool ok = true;

    double median() const {
        if (seconds.empty())
            return 0;
        // Sorts a copy, which leaves the recorded order alone. Three values give the middle one;
        // 1, 2, 3 and 10 give (2 + 3) / 2 = 2.5.
        std::vector<double> t = seconds;
        std::sort(t.begin(), t.end());
        size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }
    std::string spread() const {
        if (seconds.empty())
            return "-";
        char text[48];
        snprintf(text, sizeof text, "%.3f-%.3f", *std::min_element(seconds.begin(), seconds.end()),
                 *std::max_element(seconds.begin(), seconds.end()));
        return text;
    }
};

// One job drawn on `canvas` into `path`, synced; the time includes the sync.
void Measure(Canvas& canvas, const Workload& w, const std::string& path, Run& run) {
    // Removes the previous job's file, so that a job that writes nothing cannot be credited with
    // an old size.
    std::remove(path.c_str());
    auto t0 = std::chrono::steady_clock::now();
    bool ok = canvas.Begin(path) && w.draw(canvas);
    // End comes first in the condition so that it runs whatever happened before; the other way
    // round a failure would skip the cleanup.
    ok = canvas.End() && ok;
    // The data only has to be flushed, so a read-only descriptor is enough. This waits for the
    // disk and keeps unwritten cache from flattering either side.
    int fd = open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Zeroed, so a missing file counts as 0 bytes besides failing the run.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        ok = false;
    run.ok = run.ok && ok;
    run.seconds.push_back(s);
    run.bytes = st.st_size;
}

bool Wanted(const std::vector<std::string>& names, const char* name) {
    // An empty list selects everything. The hatch page therefore needs a further test in main, as
    // it is not part of the default set.
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 3;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        // An argument starting with a digit is the repetition count, and the last one wins. 0 is
        // raised to 1, so each chosen workload is measured at least once.
        if (std::isdigit(static_cast<unsigned char>(argv[i][0])))
            repetitions = std::max(1, std::atoi(argv[i]));
        else
            names.push_back(argv[i]);
    }
    // A layer root of its own, with the model printers installed, removed at the end.
    char root[] = "/tmp/peer-bench-XXXXXX";
    if (!mkdtemp(root)) {
        perror("mkdtemp");
        return 1;
    }
    // Set before prnctl starts, because the child process inherits the variable and so installs
    // the printers into this same root.
    setenv("WINLAYER_ROOT", root, 1);
    std::string prnctl = std::string(BENCH_MODULE_DIR) + "/prnctl";
    // The quotes keep a module path with spaces in one piece.
    if (std::system(("'" + prnctl + "' install >/dev/null").c_str()) != 0) {
        fprintf(stderr, "prnctl install failed\n");
        return 1;
    }

    // Pictures are made only for the chosen workloads and before any timing; otherwise their lists
    // stay empty. The cairo copies come afterwards, as their constructor converts what is already
    // there.
    Pictures pics;
    if (Wanted(names, "photo"))
        for (int i = 0; i < 20; ++i)
            pics.photos.push_back(Pictures::MakePhoto(i));
    if (Wanted(names, "scan"))
        for (int i = 0; i < 5; ++i)
            pics.scans.push_back(Pictures::MakeScan(i));
    CairoCanvas::Surfaces surfaces(pics);

    // The printable area's offset on the sheet, for cairo to draw where the driver does.
    double ox = 0, oy = 0;
    {
        // A DC with default settings is enough to read the offsets. If it cannot be created they
        // stay 0 and cairo draws from the sheet's corner.
        HDC dc = CreateDCW(u"winspool", u"Vantor 9410 PS", nullptr, nullptr);
        if (dc) {
            ox = GetDeviceCaps(dc, PHYSICALOFFSETX);
            oy = GetDeviceCaps(dc, PHYSICALOFFSETY);
            DeleteDC(dc);
        }
    }

    const Workload workloads[] = {
        {"vector", "50 pages: 2,000 lines, 500 boxes, 200 ellipses, 100 polygons", VectorPages},
        {"photo", "20 pages: a 24-bit 1200 x 1600 photo each", PhotoPages},
        {"scan", "5 pages: a 1-bit 4960 x 7016 scan each", ScanPages},
        {"pages", "5,000 pages: a frame and four lines each", ManyPages},
        {"text", "100 pages: 60 Latin lines (half with dx), 10 Japanese, a bold and a turned line each", TextPages},
    };
    // The scan also with each compression the model offers (iBitmapCompression).
    const struct {
        int value;
        const char* name;
    } compressions[] = {{1, "RunLength"}, {3, "LZW"}, {2, "JPEG"}};

    printf("%d repetitions, median time of each and its spread; machine shared: times vary with its load\n\n",
           repetitions);
    printf("%-8s %-22s %10s %-13s %10s %-13s %7s %12s %12s %7s\n", "workload", "", "driver s", "(spread)", "cairo s",
           "(spread)", "time", "driver bytes", "cairo bytes", "bytes");
    const std::string dir = root;
    for (const Workload& w : workloads) {
        if (!Wanted(names, w.name))
            continue;
        Run driver, cairo;
        std::vector<Run> variants(std::size(compressions));
        for (int r = 0; r < repetitions; ++r) {
            // A canvas serves one job, so each repetition starts with new ones, including an empty
            // font cache.
            DriverCanvas d(pics, -1);
            CairoCanvas c(surfaces, ox, oy);
            // Alternate which goes first.
            if (r % 2 == 0) {
                Measure(d, w, dir + "/driver.prn", driver);
                Measure(c, w, dir + "/cairo.ps", cairo);
            } else {
                Measure(c, w, dir + "/cairo.ps", cairo);
                Measure(d, w, dir + "/driver.prn", driver);
            }
            // The variants reuse driver.prn, which is possible because Measure has already
            // recorded the size of the default job. cairo is not repeated for them.
            if (std::string(w.name) == "scan")
                for (size_t k = 0; k < std::size(compressions); ++k) {
                    DriverCanvas v(pics, compressions[k].value);
                    Measure(v, w, dir + "/driver.prn", variants[k]);
                }
        }
        // Both ratios are driver over cairo, so a value below 1 means that the driver was faster
        // or its file smaller.
        auto row = [&](const char* name, const char* variant, const Run& d, const Run& c, bool ok) {
            printf("%-8s %-22s %10.3f %-13s %10.3f %-13s %7.3f %12lld %12lld %7.3f%s\n", name, variant, d.median(),
                   d.spread().c_str(), c.median(), c.spread().c_str(), d.median() / c.median(), d.bytes, c.bytes,
                   double(d.bytes) / double(c.bytes), ok ? "" : "  (a job failed)");
        };
        row(w.name, "default settings", driver, cairo, driver.ok && cairo.ok);
        // Each workload has a variants list, but it is filled only for the scan, hence the name
        // test in the condition. The variant rows are compared with the same cairo result as the
        // default row.
        for (size_t k = 0; k < variants.size() && std::string(w.name) == "scan"; ++k)
            row("", compressions[k].name, variants[k], cairo, variants[k].ok);
        printf("%-8s %s\n", "", w.what);
    }
    if (!names.empty() && Wanted(names, "hatch")) {
        const std::string path = dir + "/hatch.prn";
        auto t0 = std::chrono::steady_clock::now();
        bool ok = HatchPage(path);
        // Unlike the times in the table, this one does not include a sync of the file.
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        struct stat st {};
        stat(path.c_str(), &st);
        printf("\nhatch    one page of %d shapes, %d hatched fills (three styles) across a clip edge: %lld bytes, "
               "%.1f bytes per hatched fill, %.3f s%s\n",
               kHatchShapes, kHatchedFills, static_cast<long long>(st.st_size), double(st.st_size) / kHatchedFills, s,
               ok ? "" : "  (the job failed)");
    }
    // Setting PEER_BENCH_KEEP to any value keeps the root with the last job files, so they can be
    // inspected.
    if (!getenv("PEER_BENCH_KEEP"))
        std::filesystem::remove_all(root);
    else
        printf("kept %s\n", root);
    return 0;
}
