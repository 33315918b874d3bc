#include "dlg_template.h"

namespace dlgtpl {

namespace {

class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    uint16_t u16() {
        if (pos_ + 2 > n_) return fail();
        uint16_t v = uint16_t(p_[pos_] | (p_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t u32() {
        uint32_t lo = u16();
        uint32_t hi = u16();
        return lo | (hi << 16);
    }
    uint8_t u8() {
        if (pos_ + 1 > n_) return uint8_t(fail());
        return p_[pos_++];
    }
    std::u16string sz() {
        std::u16string s;
        for (;;) {
            uint16_t c = u16();
            if (!ok_ || c == 0) break;
            s.push_back(char16_t(c));
        }
        return s;
    }
    SzOrOrd sz_or_ord() {
        SzOrOrd v;
        if (pos_ + 2 <= n_ && p_[pos_] == 0xFF && p_[pos_ + 1] == 0xFF) {
            pos_ += 2;
            v.is_ordinal = true;
            v.ordinal = u16();
        } else {
            v.text = sz();
        }
        return v;
    }
    void align4() {
        while (pos_ % 4 != 0 && pos_ < n_) ++pos_;
    }
    bool bytes(size_t count, std::vector<uint8_t>& out) {
        if (pos_ + count > n_) return fail() != 0;
        out.assign(p_ + pos_, p_ + pos_ + count);
        pos_ += count;
        return true;
    }

private:
    uint16_t fail() {
        ok_ = false;
        pos_ = n_;
        return 0;
    }
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

constexpr uint32_t kDsSetFont = 0x40;

}  // namespace

bool parse_template(const void* data, size_t size, Template& t, std::string* error) {
    auto bad = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (!data) return bad("no data");
    Reader r(static_cast<const uint8_t*>(data), size);
    t = Template{};
    uint16_t first = r.u16();
    uint16_t second = r.u16();
    t.extended = second == 0xFFFF;
    if (t.extended && first != 1) return bad("extended template of an unknown version");
    uint16_t count;
    if (t.extended) {
        t.help_id = r.u32();
        t.ex_style = r.u32();
        t.style = r.u32();
    } else {
        t.style = uint32_t(first) | (uint32_t(second) << 16);
        t.ex_style = r.u32();
    }
    count = r.u16();
    t.x = int16_t(r.u16());
    t.y = int16_t(r.u16());
    t.cx = int16_t(r.u16());
    t.cy = int16_t(r.u16());
    t.menu = r.sz_or_ord();
    t.cls = r.sz_or_ord();
    t.caption = r.sz();
    if (t.style & kDsSetFont) {
        t.has_font = true;
        t.point_size = r.u16();
        if (t.extended) {
            t.weight = r.u16();
            t.italic = r.u8();
            t.charset = r.u8();
        }
        t.face = r.sz();
    }
    if (!r.ok()) return bad("truncated header");
    for (uint16_t i = 0; i < count; ++i) {
        r.align4();
        Item it;
        if (t.extended) {
            it.help_id = r.u32();
            it.ex_style = r.u32();
            it.style = r.u32();
        } else {
            it.style = r.u32();
            it.ex_style = r.u32();
        }
        it.x = int16_t(r.u16());
        it.y = int16_t(r.u16());
        it.cx = int16_t(r.u16());
        it.cy = int16_t(r.u16());
        it.id = t.extended ? r.u32() : r.u16();
        it.cls = r.sz_or_ord();
        it.text = r.sz_or_ord();
        uint16_t extra = r.u16();
        if (!r.ok()) return bad("truncated item");
        it.has_extra = extra != 0;
        if (extra) {
            // The old format counts the size word itself.
            size_t n = t.extended ? extra : size_t(extra >= 2 ? extra - 2 : 0);
            if (!r.bytes(n, it.extra)) return bad("truncated creation data");
        }
        t.items.push_back(std::move(it));
    }
    if (!r.ok()) return bad("truncated");
    return true;
}

std::u16string class_name(const SzOrOrd& cls) {
    if (!cls.is_ordinal) return cls.text;
    switch (cls.ordinal) {
        case 0x80: return u"BUTTON";
        case 0x81: return u"EDIT";
        case 0x82: return u"STATIC";
        case 0x83: return u"LISTBOX";
        case 0x84: return u"SCROLLBAR";
        case 0x85: return u"COMBOBOX";
        default: {
            std::u16string s = u"#";
            for (char c : std::to_string(cls.ordinal)) s.push_back(char16_t(c));
            return s;
        }
    }
}

}  // namespace dlgtpl
