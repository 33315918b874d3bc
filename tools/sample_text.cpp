// The text of the sample document and prnctl print --text.
#include "sample_text.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Creates a font of a given size in points. The caller owns the handle and must delete it, which
// Selected does for most uses here.
HFONT make_font(HDC dc, const char16_t* face, double points, int weight = FW_NORMAL, bool italic = false,
                BYTE charset = DEFAULT_CHARSET, int escapement = 0, bool underline = false, bool strike = false) {
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading, which is what a
    // point size means. At 600 dpi, 12 points give 100 pixels and so -100; the 0.5 rounds to the
    // nearest pixel.
    lf.lfHeight = -int(points * GetDeviceCaps(dc, LOGPIXELSY) / 72 + 0.5);
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strike;
    lf.lfCharSet = charset;
    // In tenths of a degree, counterclockwise: 900 is a quarter turn to the left. Both fields get
    // the same angle so that the characters turn with the line.
    lf.lfEscapement = lf.lfOrientation = escapement;
    // Stops one short of the array; the zeroed structure then supplies the terminating NUL for a
    // long name as well.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

// One line through ExtTextOutW with a dx array from GetCharWidth32W, stretched to `width`
// pixels at its spaces when width > 0 (justified).
bool dx_line(HDC dc, int x, int y, const std::u16string& text, int width) {
    // One advance for each UTF-16 unit, which is what ExtTextOutW expects of the array.
    std::vector<INT> dx(text.size());
    int total = 0, spaces = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        INT w = 0;
        if (!GetCharWidth32W(dc, text[i], text[i], &w)) return false;
        dx[i] = w;
        total += w;
        spaces += text[i] == u' ';
    }
    // A line that is already wide enough, or has no space, keeps its natural widths.
    if (width > total && spaces) {
        int extra = width - total, seen = 0;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == u' ') {
                // Taking the difference of running totals spreads the rounding, so that the shares
                // add up to exactly extra. With 10 pixels over 3 spaces the shares are 3, 3 and 4.
                int share = extra * (seen + 1) / spaces - extra * seen / spaces;
                dx[i] += share;
                ++seen;
            }
    }
    return ExtTextOutW(dc, x, y, 0, nullptr, text.data(), UINT(text.size()), dx.data()) != 0;
}

// Holds a font in the DC for the length of a scope and takes ownership of it. Colours, background
// mode and alignment are not restored, so a block that changes them must set them back itself.
struct Selected {
    HDC dc;
    HFONT font;
    HGDIOBJ old;
    Selected(HDC d, HFONT f) : dc(d), font(f), old(SelectObject(d, f)) {}
    ~Selected() {
        // The old font goes back first, because a font should not be deleted while it is selected
        // in a DC.
        SelectObject(dc, old);
        DeleteObject(font);
    }
};

}  // namespace

// Draws one block after another, each with its own font. A failed call clears ok but does not stop
// the rest, so the page is as complete as it can be and the result still tells of the failure.
bool draw_sample_text(HDC dc, int page) {
    const int in = GetDeviceCaps(dc, LOGPIXELSX);
    // Inches become pixels by the horizontal resolution, for the vertical positions too.
    auto at = [in](double inches) { return int(inches * in); };
    bool ok = true;
    SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    {
        Selected f(dc, make_font(dc, u"Arial", 18, FW_BOLD));
        // page counts from 0, so page 0 prints "1". One character is added, which suits
        // single-digit numbers.
        std::u16string title = u"Vantor 9410 PS \u2013 sample page " + std::u16string(1, char16_t(u'1' + page));
        ok &= TextOutW(dc, at(1), at(0.7), title.data(), int(title.size())) != 0;
    }
    {
        Selected f(dc, make_font(dc, u"Times New Roman", 11));
        static const char16_t* kParagraph[] = {
            u"This paragraph is set in Times New Roman and justified: each line is one call",
            u"with a width for every character, taken from the font's own widths and",
            u"stretched at the spaces so that both edges of the column line up exactly.",
        };
        // The first two lines are stretched to six inches. The last line gets 0 and keeps its
        // natural width, as the end of a justified paragraph does.
        for (int i = 0; i < 3; ++i)
            ok &= dx_line(dc, at(1), at(6.6 + 0.2 * i), kParagraph[i], i < 2 ? at(6) : 0);
    }
    {
        Selected f(dc, make_font(dc, u"Courier New", 10));
        static const char16_t* kCode[] = {u"int main(void) {", u"    return 0;   /* Courier New */", u"}"};
        for (int i = 0; i < 3; ++i)
            ok &= TextOutW(dc, at(1), at(7.4 + 0.17 * i), kCode[i], int(std::u16string(kCode[i]).size())) != 0;
    }
    {
        Selected f(dc, make_font(dc, u"Arial", 12, FW_NORMAL, false, DEFAULT_CHARSET, 0, true));
        ok &= TextOutW(dc, at(1), at(8.1), u"underlined", 10) != 0;
    }
    {
        Selected f(dc, make_font(dc, u"Arial", 12, FW_NORMAL, false, DEFAULT_CHARSET, 0, false, true));
        ok &= TextOutW(dc, at(2.5), at(8.1), u"struck out", 10) != 0;
    }
    {
        Selected f(dc, make_font(dc, u"Arial", 12, FW_BOLD));
        // An opaque background fills the text cells with the grey set below.
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(96, 96, 96));
        SetTextColor(dc, RGB(255, 255, 255));
        ok &= TextOutW(dc, at(4), at(8.1), u" white on grey ", 15) != 0;
        // Back to transparent, or the coloured text and the blocks after it would get grey boxes
        // too.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(220, 0, 0));
        ok &= TextOutW(dc, at(1), at(8.45), u"red text", 8) != 0;
        SetTextColor(dc, RGB(0, 0, 200));
        ok &= TextOutW(dc, at(2.5), at(8.45), u"blue text", 9) != 0;
        // Later blocks count on black text.
        SetTextColor(dc, RGB(0, 0, 0));
    }
    {
        Selected f(dc, make_font(dc, u"MS Gothic", 12, FW_BOLD, false, SHIFTJIS_CHARSET));
        ok &= TextOutW(dc, at(1), at(8.8), u"Bold simulated (MS Gothic)", 26) != 0;
    }
    {
        Selected f(dc, make_font(dc, u"MS Gothic", 12, FW_NORMAL, true, SHIFTJIS_CHARSET));
        ok &= TextOutW(dc, at(4), at(8.8), u"Italic simulated", 16) != 0;
    }
    {
        Selected f(dc, make_font(dc, u"MS Gothic", 11, FW_NORMAL, false, SHIFTJIS_CHARSET));
        static const char16_t* kJapanese[] = {u"\u3053\u308c\u306f\u65e5\u672c\u8a9e\u306e\u6bb5\u843d\u3067\u3059\u3002"
                                              u"\u30d7\u30ea\u30f3\u30bf\u30fc\u3067\u5370\u5237\u3057\u307e\u3059\u3002",
                                              u"\u6587\u5b57\u306f\uff2d\uff33\u30b4\u30b7\u30c3\u30af\u3067\u3059\u3002"};
        for (int i = 0; i < 2; ++i)
            ok &= TextOutW(dc, at(1), at(9.2 + 0.2 * i), kJapanese[i], int(std::u16string(kJapanese[i]).size())) != 0;
    }
    {
        // A quarter turn counterclockwise makes the line run up the page from its starting point.
        Selected f(dc, make_font(dc, u"Arial", 10, FW_NORMAL, false, DEFAULT_CHARSET, 900));
        ok &= TextOutW(dc, at(0.5), at(6), u"Turned along the margin", 23) != 0;
    }
    {
        // The "@" face has its full-width characters turned for vertical writing. With the line
        // turned by 270 degrees they stand upright and run down the page.
        Selected f(dc, make_font(dc, u"@MS Gothic", 12, FW_NORMAL, false, SHIFTJIS_CHARSET, 2700));
        std::u16string v = u"\u7e26\u66f8\u304d\u306e\u884c\u3067\u3059";
        ok &= TextOutW(dc, at(7.3), at(6.3), v.data(), int(v.size())) != 0;
    }
    // The second page, as page counts from 0.
    if (page == 1) {
        // More than 250 distinct glyphs of one Latin face and of the Japanese face.
        {
            Selected f(dc, make_font(dc, u"Arial", 8));
            std::u16string all;
            // 94 characters here and 223 in the next loop make 317, printed as three lines of 95
            // and one of 32.
            for (char16_t c = 0x21; c < 0x7F; ++c) all += c;
            for (char16_t c = 0xA1; c < 0x180; ++c) all += c;
            for (size_t i = 0, line = 0; i < all.size(); i += 95, ++line) {
                std::u16string part = all.substr(i, 95);
                ok &= TextOutW(dc, at(1), at(9.8 + 0.13 * line), part.data(), int(part.size())) != 0;
            }
        }
        {
            Selected f(dc, make_font(dc, u"MS Gothic", 8, FW_NORMAL, false, SHIFTJIS_CHARSET));
            std::u16string all;
            // Collects up to 280 ideographs that the face really has, which fill four lines of 60
            // and one of 40. A face with fewer ends the search at the upper bound.
            for (char16_t c = 0x4E00; all.size() < 280 && c < 0x9FA0; ++c) {
                WORD g = 0;
                // The flag makes a character without a glyph come back as 0xFFFF, which is how
                // such characters are skipped.
                if (GetGlyphIndicesW(dc, &c, 1, &g, GGI_MARK_NONEXISTING_GLYPHS) == 1 && g != 0xFFFF) all += c;
            }
            for (size_t i = 0, line = 0; i < all.size(); i += 60, ++line) {
                std::u16string part = all.substr(i, 60);
                ok &= TextOutW(dc, at(1), at(10.4 + 0.13 * line), part.data(), int(part.size())) != 0;
            }
        }
    }
    return ok;
}

namespace {

// The faces fontpack gives the printer; another device font is an installed Type 1 font.
bool resident_face(const std::u16string& face) {
    // The comparison is exact and minds the case. The vertical "@" names need their own entries,
    // or they would be taken for installed fonts.
    static const char16_t* const kFaces[] = {u"Times", u"Helvetica", u"Courier", u"Helvetica-Narrow", u"Palatino",
                                             u"Bookman", u"AvantGarde", u"NewCenturySchlbk", u"Symbol",
                                             u"ZapfChancery", u"ZapfDingbats", u"Ryumin-Light", u"@Ryumin-Light",
                                             u"GothicBBB-Medium", u"@GothicBBB-Medium"};
    for (const char16_t* f : kFaces)
        if (face == f) return true;
    return false;
}

// Callback of EnumFontFamiliesExW; p carries the address of the caller's string, which stays empty
// when no font fits.
int WINAPI find_soft_font(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM p) {
    auto* out = reinterpret_cast<std::u16string*>(p);
    if (type == DEVICE_FONTTYPE && !resident_face(lf->lfFaceName)) {
        *out = lf->lfFaceName;
        // Returning 0 ends the enumeration, so the first match is the one used.
        return 0;
    }
    return 1;
}

}  // namespace

// Works like draw_sample_text: failures are gathered in ok while the drawing goes on.
bool draw_printer_fonts(HDC dc) {
    const int in = GetDeviceCaps(dc, LOGPIXELSX);
    auto at = [in](double inches) { return int(inches * in); };
    bool ok = true;
    SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    struct Row {
        const char16_t* face;
        double points;
        int weight;
        const char16_t* text;
    };
    // Printer fonts asked by name, then the stand-ins the printer substitutes (ANSI text).
    const Row rows[] = {
        {u"Helvetica", 18, FW_BOLD, u"Vantor 9410 PS \u2013 the printer's fonts"},
        {u"Helvetica", 12, FW_NORMAL, u"Helvetica, asked by name: the printer draws it itself."},
        {u"Times-Roman", 12, FW_NORMAL, u"Times-Roman, asked by name, with no font sent."},
        {u"Courier", 12, FW_NORMAL, u"Courier, asked by name."},
        {u"Arial", 12, FW_NORMAL, u"Arial text, printed in Helvetica."},
        {u"Times New Roman", 12, FW_NORMAL, u"Times New Roman text, printed in Times."},
        {u"Courier New", 12, FW_NORMAL, u"Courier New text, printed in Courier."},
        {u"Arial", 12, FW_NORMAL, u"Cr\u00e8me br\u00fbl\u00e9e \u00e0 la fran\u00e7aise, d\u00e9j\u00e0 vu, \u00fcber na\u00efve."},
    };
    // Baseline in inches. The 18-point heading moves it by 0.5 and the seven rows below it by 0.3
    // each, from 1.0 to 3.6, and the later lines are placed relative to that.
    double y = 1.0;
    for (const Row& r : rows) {
        Selected f(dc, make_font(dc, r.face, r.points, r.weight));
        std::u16string text = r.text;
        ok &= TextOutW(dc, at(1), at(y), text.data(), int(text.size())) != 0;
        y += r.points > 12 ? 0.5 : 0.3;
    }
    {
        Selected f(dc, make_font(dc, u"Ryumin-Light", 12, FW_NORMAL, false, SHIFTJIS_CHARSET));
        std::u16string jp = u"\u30d7\u30ea\u30f3\u30bf\u30fc\u306e\u660e\u671d\u4f53\u3067\u3059\u3002";
        ok &= TextOutW(dc, at(1), at(y + 0.1), jp.data(), int(jp.size())) != 0;
    }
    {
        Selected f(dc, make_font(dc, u"@Ryumin-Light", 12, FW_NORMAL, false, SHIFTJIS_CHARSET, 2700));
        std::u16string v = u"\u7e26\u66f8\u304d\u306e\u660e\u671d\u4f53";
        ok &= TextOutW(dc, at(7.3), at(1.2), v.data(), int(v.size())) != 0;
    }
    // A line in an installed Type 1 font, when there is one.
    std::u16string soft;
    LOGFONTW want{};
    // DEFAULT_CHARSET with an empty face name lists the fonts of every face and character set.
    want.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &want, &find_soft_font, LPARAM(&soft), 0);
    if (!soft.empty()) {
        Selected f(dc, make_font(dc, soft.c_str(), 12));
        std::u16string text = u"An installed Type 1 font: " + soft;
        ok &= TextOutW(dc, at(1), at(y + 0.6), text.data(), int(text.size())) != 0;
    }
    return ok;
}

// Fills pages from the top, with i running on through lines from page to page. The document must
// already be open, and the old font is put back and the new one deleted after the loop, also when
// a page fails.
int print_text_lines(HDC dc, const std::vector<std::u16string>& lines, const TextOptions& o, int* pages) {
    *pages = 0;
    // A negative charset means that the caller did not choose one.
    int charset = o.charset >= 0 ? o.charset : DEFAULT_CHARSET;
    HFONT font = make_font(dc, o.face.c_str(), o.points, o.bold ? FW_BOLD : FW_NORMAL, o.italic, BYTE(charset));
    if (!font) return 1;
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    int step = tm.tmHeight + tm.tmExternalLeading;
    int height = GetDeviceCaps(dc, VERTRES);
    // With a step of 0, y would never move down and the lines would land on top of each other on
    // the first page.
    if (step <= 0) step = 1;
    SetTextAlign(dc, TA_TOP | TA_LEFT);
    SetBkMode(dc, TRANSPARENT);
    bool ok = true;
    size_t i = 0;
    // The test comes at the end, so an empty list of lines still yields one blank page.
    do {
        if (StartPage(dc) <= 0) {
            ok = false;
            break;
        }
        ++*pages;
        // A line goes on the page only if its full step fits: with a step of 50 and a height of
        // 6400, that is 128 lines. An empty line draws nothing but still takes its step.
        for (int y = 0; i < lines.size() && y + step <= height; y += step, ++i)
            if (!lines[i].empty()) ok &= dx_line(dc, 0, y, lines[i], 0);
        // Called even when a line failed, so that the started page is closed before the loop ends.
        if (EndPage(dc) <= 0) ok = false;
    } while (ok && i < lines.size());
    SelectObject(dc, old);
    DeleteObject(font);
    return ok ? 0 : 1;
}
