// Fonts as the window manager measures them on the 96-dpi screen: dialog base units, text
// widths and heights, through the platform's font layer.
#include <cstring>

#include "dialog.h"
#include "draw_state.h"
#include "fonts.h"

namespace user {

namespace {

LOGFONTW logfont_of(HFONT font) {
    if (font) {
        auto obj = gdi::find_object(font);
        if (obj && obj->kind == gdi::Kind::Font) return obj->font;
    }
    auto sys = gdi::find_object(system_font());
    return sys ? sys->font : LOGFONTW{};
}

std::shared_ptr<fonts::Realization> realized(HFONT font) { return fonts::realize(logfont_of(font), 96, 96); }

}  // namespace

HFONT create_font(const LOGFONTW& lf) { return CreateFontIndirectW(&lf); }

void delete_font(HFONT font) {
    if (font) DeleteObject(font);
}

// The layer's system font: 16 pixels, bold, on the system face.
HFONT system_font() {
    static HFONT f = [] {
        LOGFONTW lf{};
        lf.lfHeight = 16;
        lf.lfWeight = FW_BOLD;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::memcpy(lf.lfFaceName, u"System", 7 * sizeof(WCHAR));
        return CreateFontIndirectW(&lf);
    }();
    return f;
}

int text_height(HFONT font) {
    auto r = realized(font);
    if (!r) return 16;
    return int(r->text_metrics().tmHeight);
}

int text_width(HFONT font, std::u16string_view s) {
    auto r = realized(font);
    if (!r) return int(s.size()) * 8;
    int w = 0;
    for (char16_t c : s) w += int(r->advance(r->glyph_of(c)));
    return w;
}

void font_base_units(HFONT font, int& unit_x, int& unit_y) {
    static const char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int w = text_width(font, kLetters);
    unit_x = (w / 26 + 1) / 2;
    unit_y = text_height(font);
}

}  // namespace user
