// Fonts as the window manager measures them: dialog base units, text widths and heights.
#include <cstring>
#include <map>

#include "dialog.h"

namespace user {

namespace {
struct FontRec {
    LOGFONTW lf;
};
std::map<uintptr_t, FontRec>& fonts() {
    static std::map<uintptr_t, FontRec> f;
    return f;
}
uintptr_t g_next_font = 0x6F000000;

int pixel_height(HFONT font) {
    std::lock_guard<std::recursive_mutex> g(lock());
    auto it = fonts().find(reinterpret_cast<uintptr_t>(font));
    if (it == fonts().end()) return 16;
    LONG h = it->second.lf.lfHeight;
    return h < 0 ? -h : (h ? h : 16);
}
}  // namespace

HFONT create_font(const LOGFONTW& lf) {
    std::lock_guard<std::recursive_mutex> g(lock());
    uintptr_t h = (g_next_font += 4);
    fonts()[h] = FontRec{lf};
    return reinterpret_cast<HFONT>(h);
}

void delete_font(HFONT font) {
    std::lock_guard<std::recursive_mutex> g(lock());
    fonts().erase(reinterpret_cast<uintptr_t>(font));
}

HFONT system_font() {
    static HFONT f = [] {
        LOGFONTW lf{};
        lf.lfHeight = -16;
        lf.lfWeight = FW_BOLD;
        return create_font(lf);
    }();
    return f;
}

int text_height(HFONT font) { return pixel_height(font); }

int text_width(HFONT font, std::u16string_view s) {
    int h = pixel_height(font);
    int w = 0;
    for (char16_t c : s) w += c < 0x100 ? (h + 1) / 2 : h;
    return w;
}

void font_base_units(HFONT font, int& unit_x, int& unit_y) {
    static const char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int w = text_width(font, kLetters);
    unit_x = (w / 26 + 1) / 2;
    unit_y = text_height(font);
}

}  // namespace user
