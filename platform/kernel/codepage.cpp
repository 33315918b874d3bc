// Code pages: the system code page setting and conversions through iconv.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <map>
#include <string>
#include <vector>

#include "layer.h"
#include "win/kernel.h"

namespace {

struct CodePage {
    UINT id;
    const char* iconv_name;
    // Lead-byte ranges of a double-byte page (empty for single-byte pages).
    BYTE lead_lo1, lead_hi1, lead_lo2, lead_hi2;
    WCHAR unicode_default;  // what an undecodable byte sequence becomes
};

const CodePage kPages[] = {
    {1252, "CP1252", 0, 0, 0, 0, u'?'},
    {437, "CP437", 0, 0, 0, 0, u'?'},
    {932, "CP932", 0x81, 0x9F, 0xE0, 0xFC, 0x30FB},
    {936, "CP936", 0x81, 0xFE, 0, 0, u'?'},
    {949, "CP949", 0x81, 0xFE, 0, 0, u'?'},
    {950, "CP950", 0x81, 0xFE, 0, 0, u'?'},
    {CP_UTF8, "UTF-8", 0, 0, 0, 0, 0xFFFD},
};

const CodePage* find_page(UINT id) {
    if (id == CP_ACP) id = GetACP();
    else if (id == CP_OEMCP) id = GetOEMCP();
    for (const CodePage& p : kPages)
        if (p.id == id) return &p;
    return nullptr;
}

bool is_lead(const CodePage& p, BYTE c) {
    return (p.lead_lo1 && c >= p.lead_lo1 && c <= p.lead_hi1) ||
           (p.lead_lo2 && c >= p.lead_lo2 && c <= p.lead_hi2);
}

// The five bytes that CP1252 leaves undefined convert to and from U+0080..U+009F unchanged.
bool cp1252_passthrough(uint32_t c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// iconv descriptors are not thread-safe: one cache per thread.
class Converters {
public:
    ~Converters() {
        for (auto& [key, cd] : map_) iconv_close(cd);
    }
    iconv_t get(const CodePage& p, bool to_wide) {
        auto key = std::make_pair(p.id, to_wide);
        auto it = map_.find(key);
        if (it != map_.end()) {
            iconv(it->second, nullptr, nullptr, nullptr, nullptr);
            return it->second;
        }
        iconv_t cd = to_wide ? iconv_open("UTF-16LE", p.iconv_name) : iconv_open(p.iconv_name, "UTF-16LE");
        if (cd == iconv_t(-1)) return cd;
        map_.emplace(key, cd);
        return cd;
    }

private:
    std::map<std::pair<UINT, bool>, iconv_t> map_;
};

thread_local Converters t_converters;

bool overlaps(const void* a, size_t an, const void* b, size_t bn) {
    auto pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
    return pa < pb + bn && pb < pa + an;
}

// Decodes src into UTF-16; false when strict and a sequence cannot be decoded.
bool decode(const CodePage& p, iconv_t cd, const char* src, size_t len, bool strict, std::u16string& out) {
    out.assign(len + 2, u'\0');
    char* in = const_cast<char*>(src);
    size_t in_left = len;
    char* o = reinterpret_cast<char*>(out.data());
    size_t o_left = out.size() * 2;
    while (in_left) {
        if (iconv(cd, &in, &in_left, &o, &o_left) != size_t(-1)) break;
        if (errno == E2BIG) return false;  // cannot happen: every byte gives at most one unit
        BYTE b = BYTE(*in);
        size_t skip = 1;
        WCHAR w;
        if (p.id == 1252 && cp1252_passthrough(b)) {
            w = WCHAR(b);
        } else {
            if (strict) return false;
            if (is_lead(p, b) && in_left >= 2 && BYTE(in[1]) >= 0x40 && BYTE(in[1]) != 0x7F && BYTE(in[1]) != 0xFF)
                skip = 2;
            w = p.unicode_default;
        }
        std::memcpy(o, &w, 2);
        o += 2;
        o_left -= 2;
        in += skip;
        in_left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(out.size() - o_left / 2);
    return true;
}

void encode(const CodePage& p, iconv_t cd, const WCHAR* src, size_t len, const std::string& default_char,
            bool& used_default, std::string& out) {
    out.assign(len * 3 + 4, '\0');
    char* in = reinterpret_cast<char*>(const_cast<WCHAR*>(src));
    size_t in_left = len * 2;
    char* o = out.data();
    size_t o_left = out.size();
    while (in_left) {
        if (iconv(cd, &in, &in_left, &o, &o_left) != size_t(-1)) break;
        if (errno == E2BIG) break;  // cannot happen: the buffer holds three bytes per unit
        WCHAR w;
        std::memcpy(&w, in, 2);
        std::string rep;
        if (p.id == 1252 && cp1252_passthrough(w)) rep.assign(1, char(w));
        else if (p.id == CP_UTF8) rep = "\xEF\xBF\xBD";  // unpaired surrogate
        else { rep = default_char; used_default = true; }
        std::memcpy(o, rep.data(), rep.size());
        o += rep.size();
        o_left -= rep.size();
        in += 2;
        in_left -= 2;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(out.size() - o_left);
}

}  // namespace

WINBASEAPI UINT WINAPI GetACP(void) {
    if (const char* v = std::getenv("WINLAYER_ACP"); v && *v) {
        char* end = nullptr;
        unsigned long cp = std::strtoul(v, &end, 10);
        if (end && !*end && (cp == 1252 || cp == 932 || cp == 936 || cp == 949 || cp == 950)) return UINT(cp);
    }
    return 1252;
}

WINBASEAPI UINT WINAPI GetOEMCP(void) {
    UINT acp = GetACP();
    return acp == 1252 ? 437 : acp;
}

WINBASEAPI int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR src, int src_len,
                                          LPWSTR dst, int dst_len) {
    if (!src || src_len == 0 || src_len < -1 || dst_len < 0 || (dst_len && !dst)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const CodePage* page = find_page(code_page);
    if (!page) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD allowed = page->id == CP_UTF8
                        ? MB_ERR_INVALID_CHARS
                        : MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
    if ((flags & ~allowed) || ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE))) {
        layer::set_error(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t len = src_len == -1 ? std::strlen(src) + 1 : size_t(src_len);
    if (dst_len && overlaps(src, len, dst, size_t(dst_len) * 2)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    iconv_t cd = t_converters.get(*page, true);
    if (cd == iconv_t(-1)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string wide;
    if (!decode(*page, cd, src, len, flags & MB_ERR_INVALID_CHARS, wide)) {
        layer::set_error(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (dst_len == 0) return int(wide.size());
    if (wide.size() > size_t(dst_len)) {
        std::memcpy(dst, wide.data(), size_t(dst_len) * 2);
        layer::set_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, wide.data(), wide.size() * 2);
    return int(wide.size());
}

WINBASEAPI int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR src, int src_len,
                                          LPSTR dst, int dst_len, LPCSTR default_char,
                                          LPBOOL used_default_char) {
    if (!src || src_len == 0 || src_len < -1 || dst_len < 0 || (dst_len && !dst)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const CodePage* page = find_page(code_page);
    if (!page) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (page->id == CP_UTF8) {
        if (default_char || used_default_char) {
            layer::set_error(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (flags) {
            layer::set_error(ERROR_INVALID_FLAGS);
            return 0;
        }
    } else if (flags & ~DWORD(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR |
                              WC_NO_BEST_FIT_CHARS)) {
        layer::set_error(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t len = src_len == -1 ? std::char_traits<char16_t>::length(src) + 1 : size_t(src_len);
    if (dst_len && overlaps(src, len * 2, dst, size_t(dst_len))) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    iconv_t cd = t_converters.get(*page, false);
    if (cd == iconv_t(-1)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string def = "?";
    if (default_char && default_char[0]) {
        bool two = is_lead(*page, BYTE(default_char[0])) && default_char[1];
        def.assign(default_char, two ? 2 : 1);
    }
    bool used = false;
    std::string bytes;
    encode(*page, cd, src, len, def, used, bytes);
    if (used_default_char) *used_default_char = used ? TRUE : FALSE;
    if (dst_len == 0) return int(bytes.size());
    if (bytes.size() > size_t(dst_len)) {
        std::memcpy(dst, bytes.data(), size_t(dst_len));
        layer::set_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, bytes.data(), bytes.size());
    return int(bytes.size());
}

WINBASEAPI BOOL WINAPI IsDBCSLeadByteEx(UINT code_page, BYTE c) {
    const CodePage* page = find_page(code_page);
    if (!page) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return is_lead(*page, c) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI IsDBCSLeadByte(BYTE c) { return IsDBCSLeadByteEx(CP_ACP, c); }

WINBASEAPI LPSTR WINAPI CharNextA(LPCSTR p) {
    if (!p) return nullptr;
    if (!*p) return const_cast<LPSTR>(p);
    if (IsDBCSLeadByte(BYTE(p[0])) && p[1]) return const_cast<LPSTR>(p + 2);
    return const_cast<LPSTR>(p + 1);
}

WINBASEAPI LPWSTR WINAPI CharNextW(LPCWSTR p) {
    if (!p) return nullptr;
    return const_cast<LPWSTR>(*p ? p + 1 : p);
}
