// String helpers and formatted output (lstr*, wsprintf*).
#include <algorithm>
#include <cstring>
#include <string>

#include "layer.h"
#include "win/kernel.h"

namespace {

// Collation weights of one character: primary (symbols < digits < letters < the rest),
// diacritic and case. Accented Latin-1 letters share the primary weight of their base letter.
struct Weights {
    // Decides first: compare returns at the first position where two primaries differ, so the
    // other two weights matter only when all primaries match.
    uint32_t primary;
    // Holds the lowercase code of an accented Latin-1 letter and 0 for plain letters, so é and É
    // both carry 0xE9 and sort after e and E.
    uint16_t accent;
    uint16_t upper;
};

// Base letters of U+00C0..U+00FF; '*' marks the two symbols (multiplication and division signs).
constexpr char kLatin1Base[] = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTSaaaaaaaceeeeiiiidnooooo*ouuuuyty";

// Shifts ASCII, Latin-1, Greek, Cyrillic and full-width capitals by fixed offsets; any other
// character comes back unchanged.
char16_t fold_lower(char16_t c) {
    if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
    // 0xD7 is the multiplication sign inside the range of capitals; adding 32 would turn it into
    // the division sign 0xF7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
    // 0x3A2 is an unassigned code among the Greek capitals; shifting it would give 0x3C2, the
    // final sigma.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return char16_t(c + 32);
    if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);
    // These Cyrillic capitals lie 80 below their small letters: 0x401 gives 0x451.
    if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
    if (c >= 0xFF21 && c <= 0xFF3A) return char16_t(c + 32);
    return c;
}

// The primaries fall into separate bands: symbols from 0x100, digits from 0x200, letters from
// 0x300 and the rest from 0x10000. The multiplication and division signs fall through to the last
// band.
Weights weights(char16_t c) {
    if (c < 0x80) {
        if (c >= u'0' && c <= u'9') return {0x200u + (c - u'0'), 0, 0};
        if (c >= u'a' && c <= u'z') return {0x300u + (c - u'a') * 4, 0, 0};
        if (c >= u'A' && c <= u'Z') return {0x300u + (c - u'A') * 4, 0, 1};
        return {0x100u + c, 0, 0};
    }
    if (c >= 0xC0 && c <= 0xFF && kLatin1Base[c - 0xC0] != '*') {
        char b = kLatin1Base[c - 0xC0];
        bool up = b >= 'A' && b <= 'Z';
        char lower = up ? char(b + 32) : b;
        // É (0xC9) has the base letter E, so it gets primary 0x300 + 4 * 4 = 0x310, accent 0xE9
        // and upper 1. Plain e has the same primary with both other weights 0.
        return {0x300u + uint32_t(lower - 'a') * 4, uint16_t(fold_lower(c)), uint16_t(up ? 1 : 0)};
    }
    if (c < 0xC0) return {0x100u + c, 0, 0};
    char16_t l = fold_lower(c);
    return {0x10000u + l, 0, uint16_t(l != c ? 1 : 0)};
}

// Compares in one pass. The first accent and the first case difference are only remembered, and
// they decide when the texts match in everything stronger: a < A < á < b.
int compare(LPCWSTR a, LPCWSTR b, bool ignore_case) {
    // A null pointer sorts before any text, even an empty one; two nulls are equal.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    int accent = 0, upper = 0;
    size_t i = 0;
    for (;; ++i) {
        if (!a[i] || !b[i]) {
            // One text is the beginning of the other. The longer one is greater, whatever accent
            // or case differences came earlier.
            if (a[i] || b[i]) return a[i] ? 1 : -1;
            break;
        }
        Weights wa = weights(a[i]), wb = weights(b[i]);
        if (wa.primary != wb.primary) return wa.primary < wb.primary ? -1 : 1;
        if (!accent && wa.accent != wb.accent) accent = wa.accent < wb.accent ? -1 : 1;
        if (!upper && wa.upper != wb.upper) upper = wa.upper < wb.upper ? -1 : 1;
    }
    // Accents count even when case is ignored, so e and é still differ there.
    if (accent) return accent;
    return ignore_case ? 0 : upper;
}

// ---- formatted output ----

constexpr size_t kMaxOutput = 1024;  // characters, terminator included

// Appends to the caller's buffer and counts in n what was stored. Characters beyond the limit are
// dropped while formatting goes on, and one place stays free for the terminator. The caller must
// supply room for the whole result, up to 1024 characters.
template <typename C>
struct Sink {
    C* out;
    size_t n = 0;
    void put(C c) {
        if (n < kMaxOutput - 1) out[n++] = c;
    }
    void pad(C c, int count) {
        for (int i = 0; i < count; ++i) put(c);
    }
};

// Asks for the size first and then converts into a string of that size. A length of 0 is handled
// here because MultiByteToWideChar rejects it as an invalid parameter. A failed size query gives
// an empty string.
std::u16string narrow_to_wide(const char* s, int len) {
    if (len == 0) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, s, len, nullptr, 0);
    std::u16string w(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, s, len, w.data(), n);
    return w;
}

std::string wide_to_narrow(const WCHAR* s, int len) {
    if (len == 0) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, s, len, nullptr, 0, nullptr, nullptr);
    std::string a(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, s, len, a.data(), n, nullptr, nullptr);
    return a;
}

// Counts UTF-16 units, not characters, and needs a non-null pointer.
size_t text_length(const WCHAR* s) { return std::char_traits<char16_t>::length(s); }

// Cuts an 8-bit text to at most max bytes without splitting a double-byte character.
size_t cut_length(const char* s, size_t len, size_t max) {
    if (len <= max) return len;
    size_t i = 0;
    while (i < max) {
        // A trail byte can't be told from a single byte on its own, so the walk starts at the
        // beginning. With code page 932, bytes 93 FA 96 7B and max 3, the first pair brings i to 2
        // and the second would reach 4, so the result is 2.
        size_t step = IsDBCSLeadByte(BYTE(s[i])) && i + 1 < len ? 2 : 1;
        if (i + step > max) break;
        i += step;
    }
    return i;
}
// UTF-16 text needs no lead-byte walk; the limit counts 16-bit units.
size_t cut_length(const WCHAR*, size_t len, size_t max) { return len < max ? len : max; }

// Walks the format once and takes one argument from ap for each text or number conversion, in
// order. Returns the number of characters stored, without the terminator.
template <typename C>
int format(C* out, const C* fmt, va_list ap) {
    if (!out || !fmt) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    constexpr bool wide = sizeof(C) == 2;
    Sink<C> sink{out};
    for (const C* p = fmt; *p;) {
        if (*p != C('%')) {
            sink.put(*p++);
            continue;
        }
        ++p;
        bool left = false, zero = false, alt = false;
        // Flags may come in any order. A leading 0 is used up here, so %08x sets zero and leaves 8
        // as the width.
        for (;; ++p) {
            if (*p == C('-')) left = true;
            else if (*p == C('0')) zero = true;
            else if (*p == C('#')) alt = true;
            else break;
        }
        int width = 0;
        while (*p >= C('0') && *p <= C('9')) width = std::min(width * 10 + int(*p++ - C('0')), int(kMaxOutput));
        // -1 means that no precision was given, which differs from 0: text stays uncut and zero
        // padding remains possible.
        int precision = -1;
        if (*p == C('.')) {
            ++p;
            precision = 0;
            while (*p >= C('0') && *p <= C('9'))
                precision = std::min(precision * 10 + int(*p++ - C('0')), int(kMaxOutput));
        }
        // Size prefixes: h (8-bit text, short numbers), l and w (UTF-16 text), I (pointer-sized,
        // 32 bits here).
        bool is_long = false, is_short = false;
        if (*p == C('l') || *p == C('w')) { is_long = true; ++p; }
        else if (*p == C('h')) { is_short = true; ++p; }
        else if (*p == C('I') && (p[1] == C('x') || p[1] == C('X'))) { ++p; }
        C type = *p;
        // A format that ends inside a conversion, such as "50%", stops here before p can step past
        // the terminator.
        if (!type) break;
        ++p;

        if (type == C('s') || type == C('c') || type == C('S') || type == C('C')) {
            // Text in the caller's width; h always 8-bit and l always UTF-16 (converted to the
            // caller's); S and C without a prefix in the other width.
            const bool upper = type == C('S') || type == C('C');
            // Without a prefix, %s has the caller's width and %S the other one. For %hs in
            // wsprintfW, narrow_arg is true and so is other, and the text gets converted.
            const bool narrow_arg = is_short || (!is_long && (upper ? wide : !wide));
            bool other = wide ? narrow_arg : !narrow_arg;
            const bool is_char = type == C('c') || type == C('C');
            std::basic_string<C> text;
            if (is_char) {
                // Variable arguments promote char and WCHAR to int, so int is the type to read
                // here.
                int c = va_arg(ap, int);
                // A prefixed character of value zero gives nothing.
                if ((is_short || is_long) && (narrow_arg ? char(c) == 0 : WCHAR(c) == 0)) continue;
                if (!other) text.assign(1, C(c));
                else if constexpr (wide) { char b = char(c); text = narrow_to_wide(&b, 1); }
                else { WCHAR w = WCHAR(c); text = wide_to_narrow(&w, 1); }
            } else if (other) {
                if constexpr (wide) {
                    // The whole text is converted before the precision cuts it, so this argument
                    // needs a terminator even when a precision is given.
                    const char* s = va_arg(ap, const char*);
                    text = s ? narrow_to_wide(s, int(std::strlen(s))) : u"(null)";
                } else {
                    const WCHAR* s = va_arg(ap, const WCHAR*);
                    text = s ? wide_to_narrow(s, int(text_length(s))) : "(null)";
                }
            } else {
                const C* s = va_arg(ap, const C*);
                static const C null_text[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
                if (!s) s = null_text;
                // Reading one character beyond the precision lets cut_length see that the text
                // goes on. With code page 932, %.1s of the bytes 93 FA gets len 2, the walk runs
                // and nothing is written instead of half a character.
                size_t limit = precision >= 0 ? size_t(precision) + 1 : size_t(-1);
                size_t len = 0;
                while (len < limit && s[len]) ++len;
                text.assign(s, len);
            }
            size_t len = text.size();
            if (precision >= 0 && !is_char) len = cut_length(text.data(), len, size_t(precision));
            int padding = width > int(len) ? width - int(len) : 0;
            if (!left) sink.pad(C(' '), padding);
            for (size_t i = 0; i < len; ++i) sink.put(text[i]);
            if (left) sink.pad(C(' '), padding);
            continue;
        }

        if (type == C('d') || type == C('i') || type == C('u') || type == C('x') || type == C('X')) {
            (void)is_long;  // LONG and int are the same size
            bool is_signed = type == C('d') || type == C('i');
            uint32_t magnitude;
            bool negative = false;
            if (is_signed) {
                int32_t v = va_arg(ap, int32_t);
                // Only the low 16 bits count with h: for 0xFFFF, %hd writes -1 and %hu writes
                // 65535.
                if (is_short) v = int16_t(v);
                negative = v < 0;
                // Unsigned subtraction also covers the lowest value: -2147483648 gives 2147483648,
                // which doesn't fit in int32_t.
                magnitude = negative ? uint32_t(0) - uint32_t(v) : uint32_t(v);
            } else {
                magnitude = va_arg(ap, uint32_t);
                if (is_short) magnitude = uint16_t(magnitude);
            }
            // Digits are collected lowest first and written in reverse. A 32-bit value needs at
            // most 10 of them.
            char digits[16];
            int nd = 0;
            unsigned base = (type == C('x') || type == C('X')) ? 16 : 10;
            const char* set = type == C('X') ? "0123456789ABCDEF" : "0123456789abcdef";
            for (uint32_t v = magnitude; v; v /= base) digits[nd++] = set[v % base];
            // A precision of 0 (or a period without digits) counts as 1: zero still shows.
            if (nd == 0) digits[nd++] = '0';
            int zeros = precision > nd ? precision - nd : 0;
            char prefix[3] = {};
            if (negative) prefix[0] = '-';
            else if (alt && base == 16 && magnitude) { prefix[0] = '0'; prefix[1] = char(type); }
            int plen = int(std::strlen(prefix));
            int body = plen + zeros + nd;
            int padding = width > body ? width - body : 0;
            // Zeros go between the prefix and the digits, so the padding moves into zeros: %06d of
            // -42 has body 3 and padding 3 and gives -00042. Left alignment or a precision turns
            // this off.
            if (zero && !left && precision < 0) { zeros += padding; padding = 0; }
            if (!left) sink.pad(C(' '), padding);
            for (int i = 0; i < plen; ++i) sink.put(C(prefix[i]));
            sink.pad(C('0'), zeros);
            while (nd) sink.put(C(digits[--nd]));
            if (left) sink.pad(C(' '), padding);
            continue;
        }
        sink.put(type);  // "%%" and unknown conversions give the character itself
    }
    out[sink.n] = C(0);
    return int(sink.n);
}

}  // namespace

WINBASEAPI int WINAPI lstrlenW(LPCWSTR s) { return s ? int(text_length(s)) : 0; }
WINBASEAPI int WINAPI lstrlenA(LPCSTR s) { return s ? int(std::strlen(s)) : 0; }
WINBASEAPI int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) { return compare(a, b, false); }
WINBASEAPI int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) { return compare(a, b, true); }

WINBASEAPI LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src) {
    if (!dst || !src) return nullptr;
    // memmove allows the two buffers to overlap; the extra character is the terminator.
    std::memmove(dst, src, (text_length(src) + 1) * sizeof(WCHAR));
    return dst;
}

WINBASEAPI LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int max_chars) {
    if (!dst || !src) return nullptr;
    // With no room, not even a terminator is written.
    if (max_chars <= 0) return dst;
    int i = 0;
    // Keeps one place for the terminator: "hello" with max_chars 4 gives "hel".
    for (; i < max_chars - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

WINBASEAPI LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src) {
    if (!dst || !src) return nullptr;
    // The copy starts on the old terminator of dst, so dst must already hold terminated text. Its
    // return value points at the join, which is why dst is returned separately.
    lstrcpyW(dst + text_length(dst), src);
    return dst;
}

WINBASEAPI int WINAPI wvsprintfW(LPWSTR out, LPCWSTR format_text, va_list args) {
    return format<WCHAR>(out, format_text, args);
}

WINBASEAPI int WINAPI wvsprintfA(LPSTR out, LPCSTR format_text, va_list args) {
    return format<char>(out, format_text, args);
}

WINBASEAPI int WINAPIV wsprintfW(LPWSTR out, LPCWSTR format_text, ...) {
    va_list ap;
    va_start(ap, format_text);
    int n = format<WCHAR>(out, format_text, ap);
    va_end(ap);
    return n;
}

WINBASEAPI int WINAPIV wsprintfA(LPSTR out, LPCSTR format_text, ...) {
    va_list ap;
    va_start(ap, format_text);
    int n = format<char>(out, format_text, ap);
    va_end(ap);
    return n;
}
