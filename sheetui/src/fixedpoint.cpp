// Fixed-point numbers of the numeric controls: integers with 0 to 3 implied decimals, written
// and read with the locale's decimal separator (win.ini [Intl] "sDecimal", read at every use).
#include "panelcore.h"

void ReadDecimalSeparator(WCHAR (&separator)[kDecimalSeparatorChars + 1]) {
    separator[0] = 0;
    GetProfileStringW(u"Intl", u"sDecimal", u".", separator, kDecimalSeparatorChars + 1);
    separator[kDecimalSeparatorChars] = 0;
}

namespace {

DWORD PowerOfTen(LONG decimals) {
    DWORD p = 1;
    for (LONG i = 0; i < decimals; ++i) p *= 10;
    return p;
}

LONG ClampDecimals(LONG decimals) { return decimals < 0 ? 0 : decimals > 3 ? 3 : decimals; }

}  // namespace

void FormatFixedPoint(LPWSTR out, LONG value, LONG decimals, BOOL isSigned) {
    decimals = ClampDecimals(decimals);
    const bool negative = isSigned && value < 0;
    // The magnitude as an unsigned number: the signed form writes the sign in front of it.
    const DWORD magnitude = negative ? DWORD(0) - DWORD(value) : DWORD(value);
    if (decimals == 0) {
        wsprintfW(out, negative ? u"-%u" : u"%u", magnitude);
        return;
    }
    WCHAR separator[kDecimalSeparatorChars + 1];
    ReadDecimalSeparator(separator);
    static const WCHAR* const kFormats[2][3] = {{u"%u%s%1.1u", u"%u%s%2.2u", u"%u%s%3.3u"},
                                                {u"-%u%s%1.1u", u"-%u%s%2.2u", u"-%u%s%3.3u"}};
    const DWORD scale = PowerOfTen(decimals);
    wsprintfW(out, kFormats[negative ? 1 : 0][decimals - 1], magnitude / scale, separator, magnitude % scale);
}

LONG ParseFixedPoint(LPCWSTR text, LONG decimals, BOOL isSigned) {
    if (!text) return 0;
    decimals = ClampDecimals(decimals);
    WCHAR separator[kDecimalSeparatorChars + 1];
    ReadDecimalSeparator(separator);
    const int sepLength = lstrlenW(separator);
    auto separatorAt = [&](int i, int end) {
        if (sepLength == 0 || i + sepLength > end) return false;
        for (int k = 0; k < sepLength; ++k)
            if (text[i + k] != separator[k]) return false;
        return true;
    };
    int end = 0;
    while (end < int(kFixedPointTextChars) && text[end]) ++end;
    int i = 0;
    bool negative = false;
    if (isSigned && i < end && text[i] == u'-') {
        negative = true;
        ++i;
    }
    // Digits in 64 bits, held at the first value beyond 32 bits.
    const unsigned long long kLimit = 1ull << 33;
    unsigned long long whole = 0, fraction = 0;
    LONG fractionDigits = 0;
    bool seenSeparator = false;
    while (i < end) {
        const WCHAR c = text[i];
        if (c >= u'0' && c <= u'9') {
            if (!seenSeparator) {
                whole = whole * 10 + DWORD(c - u'0');
                if (whole > kLimit) whole = kLimit;
            } else if (fractionDigits < decimals) {
                fraction = fraction * 10 + DWORD(c - u'0');
                ++fractionDigits;
            }
            ++i;
        } else if (separatorAt(i, end)) {
            if (seenSeparator) return 0;   // a second separator
            seenSeparator = true;
            i += sepLength;
        } else {
            break;
        }
    }
    for (; fractionDigits < decimals; ++fractionDigits) fraction *= 10;
    unsigned long long magnitude = whole * PowerOfTen(decimals) + fraction;
    if (isSigned) {
        if (negative) return magnitude > 0x7FFFFFFFull ? -0x7FFFFFFF : -LONG(magnitude);
        return magnitude > 0x7FFFFFFFull ? 0x7FFFFFFF : LONG(magnitude);
    }
    return LONG(DWORD(magnitude));
}
