// Reader of dialog templates (RT_DIALOG) in both forms, DLGTEMPLATE and DLGTEMPLATEEX. It reads
// only inside the bytes it is given and fails on any field that runs past them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dlgtpl {

// A class, menu or text field: either an ordinal (0xFFFF form) or a string.
struct SzOrOrd {
    bool is_ordinal = false;
    uint16_t ordinal = 0;
    std::u16string text;
};

struct Item {
    uint32_t help_id = 0;
    uint32_t ex_style = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;  // 16 bits in the old form
    SzOrOrd cls;
    SzOrOrd text;
    std::vector<uint8_t> extra;  // creation data (without its size word)
    bool has_extra = false;
};

struct Template {
    bool extended = false;
    uint32_t help_id = 0;
    uint32_t ex_style = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    SzOrOrd menu;
    SzOrOrd cls;
    std::u16string caption;
    bool has_font = false;
    uint16_t point_size = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = 0;
    std::u16string face;
    std::vector<Item> items;
};

// Parses size bytes at data; false (with a reason) for a malformed or truncated template or an
// extended template of another version than 1.
bool parse_template(const void* data, size_t size, Template& out, std::string* error = nullptr);

// The class of an item as a name: ordinals 0x80-0x85 become "BUTTON", "EDIT", "STATIC",
// "LISTBOX", "SCROLLBAR", "COMBOBOX", other ordinals "#n"; names are returned as they stand.
std::u16string class_name(const SzOrOrd& cls);

// Writes dialog templates: the layer's own message boxes, and tests that build templates.
struct Writer {
    std::vector<uint8_t> b;
    void w16(uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    void w32(uint32_t v) {
        w16(uint16_t(v));
        w16(uint16_t(v >> 16));
    }
    void sz(std::u16string_view s) {
        for (char16_t c : s) w16(c);
        w16(0);
    }
    void align4() {
        while (b.size() % 4) b.push_back(0);
    }
    // The head of a DLGTEMPLATEEX with DS_SETFONT's font (no menu, the dialog class).
    void ex_head(uint32_t style, uint32_t ex_style, uint16_t count, int16_t cx, int16_t cy, std::u16string_view caption,
                 uint16_t points, uint16_t weight, uint8_t charset, std::u16string_view face) {
        w16(1);
        w16(0xFFFF);
        w32(0);
        w32(ex_style);
        w32(style | 0x40);
        w16(count);
        w16(0);
        w16(0);
        w16(uint16_t(cx));
        w16(uint16_t(cy));
        w16(0);
        w16(0);
        sz(caption);
        w16(points);
        w16(weight);
        b.push_back(0);
        b.push_back(charset);
        sz(face);
    }
    // A DLGITEMTEMPLATEEX of a class ordinal with a text, or with an ordinal text when
    // text_ordinal is not 0.
    void ex_item(uint32_t style, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t id, uint16_t cls,
                 std::u16string_view text, uint16_t text_ordinal = 0) {
        align4();
        w32(0);
        w32(0);
        w32(style);
        w16(uint16_t(x));
        w16(uint16_t(y));
        w16(uint16_t(cx));
        w16(uint16_t(cy));
        w32(id);
        w16(0xFFFF);
        w16(cls);
        if (text_ordinal) {
            w16(0xFFFF);
            w16(text_ordinal);
        } else {
            sz(text);
        }
        w16(0);
    }
};

}  // namespace dlgtpl
