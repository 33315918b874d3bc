// renderhost's text formatter, wide-string copy, the send day of a delayed fax, the PJL value
// filter and the replay mark test.
#include <cstdint>
#include <cstring>

#include "renderhost.h"

namespace {

struct Out {
    CHAR* buf;
    size_t cap;
    size_t len = 0;
    void Put(CHAR c) {
        if (len + 1 < cap) buf[len++] = c;
    }
    void Put(const CHAR* s) {
        while (*s) Put(*s++);
    }
};

void PutUnsigned(Out& o, uint64_t v, unsigned base, int minDigits) {
    CHAR digits[24];
    int n = 0;
    do {
        unsigned d = unsigned(v % base);
        digits[n++] = CHAR(d < 10 ? '0' + d : 'A' + d - 10);
        v /= base;
    } while (v);
    while (n < minDigits) digits[n++] = '0';
    while (n) o.Put(digits[--n]);
}

// 24.8 fixed point: the integer part, then up to three decimals without trailing zeros.
void PutFixed(Out& o, INT value) {
    int64_t v = value;
    bool negative = v < 0;
    if (negative) v = -v;
    uint64_t whole = uint64_t(v) >> 8;
    unsigned thousandths = unsigned(((uint64_t(v) & 0xFF) * 1000 + 128) / 256);
    if (thousandths >= 1000) {  // cannot happen for 8 fraction bits; kept for clarity
        ++whole;
        thousandths -= 1000;
    }
    if (negative && (whole || thousandths)) o.Put('-');
    PutUnsigned(o, whole, 10, 1);
    if (!thousandths) return;
    CHAR frac[4] = {CHAR('0' + thousandths / 100), CHAR('0' + thousandths / 10 % 10), CHAR('0' + thousandths % 10), 0};
    int n = 3;
    while (n > 0 && frac[n - 1] == '0') frac[--n] = 0;
    o.Put('.');
    o.Put(frac);
}

bool IsLeap(INT y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

INT DaysInMonth(INT y, INT m) {
    static const INT days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 31;
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

}  // namespace

INT VSPRINTF(CHAR* buffer, size_t capacity, const CHAR* format, va_list args) {
    if (!buffer || !capacity) return 0;
    Out o{buffer, capacity};
    for (const CHAR* f = format ? format : ""; *f; ++f) {
        if (*f != '%') {
            o.Put(*f);
            continue;
        }
        CHAR c = *++f;
        if (!c) break;
        switch (c) {
            case 'd':
            case 'l': {
                int64_t v = va_arg(args, INT);
                if (v < 0) {
                    o.Put('-');
                    v = -v;
                }
                PutUnsigned(o, uint64_t(v), 10, 1);
                break;
            }
            case 'u': PutUnsigned(o, va_arg(args, UINT), 10, 1); break;
            case 'x':
            case 'X': PutUnsigned(o, va_arg(args, UINT), 16, 2); break;
            case 'c': o.Put(CHAR(BYTE(va_arg(args, UINT)))); break;
            case 's': {
                const CHAR* s = va_arg(args, const CHAR*);
                if (s) o.Put(s);
                break;
            }
            case 'b': o.Put(va_arg(args, INT) ? "true" : "false"); break;
            case 'f': PutFixed(o, va_arg(args, INT)); break;
            default: o.Put(c); break;
        }
    }
    buffer[o.len] = 0;
    return INT(o.len);
}

INT SPRINTF(CHAR* buffer, size_t capacity, const CHAR* format, ...) {
    va_list args;
    va_start(args, format);
    INT n = VSPRINTF(buffer, capacity, format, args);
    va_end(args);
    return n;
}

void CopyStringW(WCHAR* dest, const WCHAR* src, size_t capacity) {
    if (!dest || !capacity) return;
    size_t n = 0;
    if (src)
        while (n + 1 < capacity && src[n]) {
            dest[n] = src[n];
            ++n;
        }
    for (; n < capacity; ++n) dest[n] = 0;
}

SendDate SendDay(const ENG_TIME_FIELDS& now, INT hours, INT minutes) {
    SendDate d{now.usYear, now.usMonth, now.usDay};
    bool passed = hours < INT(now.usHour) || (hours == INT(now.usHour) && minutes < INT(now.usMinute));
    if (!passed) return d;
    if (++d.day > DaysInMonth(d.year, d.month)) {
        d.day = 1;
        if (++d.month > 12) {
            d.month = 1;
            ++d.year;
        }
    }
    return d;
}

size_t PjlSafeCopy(CHAR* dest, const CHAR* src, size_t length) {
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        BYTE b = BYTE(src[i]);
        if (b < 0x20 || b == 0x7F || b == '"') continue;
        dest[n++] = CHAR(b);
    }
    return n;
}

