// Reader of dialog templates (RT_DIALOG) in both forms, DLGTEMPLATE and DLGTEMPLATEEX. It reads
// only inside the bytes it is given and fails on any field that runs past them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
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

}  // namespace dlgtpl
