// The writers of the job stream, the output channel that frames it into spool records, and
// the type-259 resources the core writes by id.
#pragma once
#include <cstdarg>
#include <cstring>
#include "windows.h"
#include "pscore/pdev.h"

struct PDEV;

#define PSWRITE_DRIVER 0
#define PSWRITE_APPLICATION 1
#define PSWRITE_KEEP_MODE (-1)

// memcpy for the writers' pieces, most of them a few bytes long: those are copied in place, in
// two overlapping words, without a call.
inline void PSCopyBytes(void* to, const void* from, DWORD n) {
    BYTE* d = static_cast<BYTE*>(to);
    const BYTE* s = static_cast<const BYTE*>(from);
    if (n > 16) {
        memcpy(d, s, n);
    } else if (n >= 8) {
        unsigned long long a, b;
        memcpy(&a, s, 8);
        memcpy(&b, s + n - 8, 8);
        memcpy(d, &a, 8);
        memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        DWORD a, b;
        memcpy(&a, s, 4);
        memcpy(&b, s + n - 4, 4);
        memcpy(d, &a, 4);
        memcpy(d + n - 4, &b, 4);
    } else if (n) {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
}

BOOL PSWrite(PDEV* pdev, const void* bytes, DWORD length, INT mode);
BOOL PSWriteString(PDEV* pdev, const CHAR* text, INT mode);
void PSSetPassthroughMode(PDEV* pdev, INT mode);
BOOL PSWriteHexText(PDEV* pdev, const CHAR* text, DWORD length);
INT PSPrintf(PDEV* pdev, const CHAR* format, ...);
INT PSVPrintf(PDEV* pdev, const CHAR* format, va_list args);
BOOL PSWriteHex(PDEV* pdev, DWORD length, const BYTE* bytes, INT mode);
BOOL PSWriteIntList(PDEV* pdev, INT count, ...);
BOOL PSWriteIntArray(PDEV* pdev, const LONG* values, INT count);
// Numbers go out as decimal text (else as binary tokens: inside a page of a job that asked for them).
BOOL PSNumbersAsText(const PDEV* pdev);

// The number of decimal digits of v.
inline ULONG PSDecimalLength(DWORD v) {
    ULONG n = 1;
    for (DWORD limit = 10; v >= limit && n < 10; limit *= 10)
        ++n;
    return n;
}

// The two digits of each number below 100.
inline constexpr CHAR kPSDecimalPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of v, ending at `end`; returns where they start. Two digits a step.
inline CHAR* PSDecimal(CHAR* end, DWORD v) {
    const CHAR* kPairs = kPSDecimalPairs;
    while (v >= 100) {
        DWORD rest = v % 100;
        v /= 100;
        end -= 2;
        memcpy(end, kPairs + 2 * rest, 2);
    }
    if (v >= 10) {
        end -= 2;
        memcpy(end, kPairs + 2 * v, 2);
    } else {
        *--end = static_cast<CHAR>('0' + v);
    }
    return end;
}

// The decimal text of v at `out` (11 bytes at most); returns its length.
inline ULONG PSFormatInt(CHAR* out, LONG v) {
    DWORD magnitude = static_cast<DWORD>(v);
    ULONG n = 0;
    if (v < 0) {
        out[n++] = '-';
        magnitude = 0u - magnitude;
    }
    if (magnitude < 100) {
        // Most numbers of a page are one or two digits.
        if (magnitude < 10) {
            out[n] = static_cast<CHAR>('0' + magnitude);
            return n + 1;
        }
        memcpy(out + n, kPSDecimalPairs + 2 * magnitude, 2);
        return n + 2;
    }
    if (magnitude < 10000) {
        DWORD high = magnitude / 100, low = magnitude % 100;
        if (high < 10) {
            out[n] = static_cast<CHAR>('0' + high);
            memcpy(out + n + 1, kPSDecimalPairs + 2 * low, 2);
            return n + 3;
        }
        memcpy(out + n, kPSDecimalPairs + 2 * high, 2);
        memcpy(out + n + 2, kPSDecimalPairs + 2 * low, 2);
        return n + 4;
    }
    n += PSDecimalLength(magnitude);
    PSDecimal(out + n, magnitude);
    return n;
}
BOOL PSFlush(PDEV* pdev);
// A signed 24.8 fixed-point value as "%f" writes it (the fraction rounded to thousandths) at
// `out` (12 bytes at most); returns its length.
ULONG PSFormatFixed(CHAR* out, LONG v);
// A binary integer token as "%d" writes it in a page of a job that asked for them (5 bytes at most).
ULONG PSFormatToken(CHAR* out, LONG v);

// A piece of the job stream built in place and handed on with one PSWrite when Write is called
// (in parts when it outgrows its buffer). Its numbers come out as PSPrintf gives them: Int(v) is
// "%d " (a binary token takes no space after it), Fixed(v) is "%f"; Item(v) is a number of a
// list as PSWriteIntArray gives it.
class PSLine {
public:
    explicit PSLine(PDEV* pdev) : m_pdev(pdev), m_text(PSNumbersAsText(pdev)) {}
    PSLine(const PSLine&) = delete;
    PSLine& operator=(const PSLine&) = delete;

    PSLine& Text(const CHAR* s, ULONG n) {
        if (n > kSize - m_fill)
            return Long(s, n);
        PSCopyBytes(m_data + m_fill, s, n);
        m_fill += n;
        return *this;
    }
    // A literal or other text of known length.
    template <ULONG N>
    PSLine& Put(const CHAR (&s)[N]) {
        return Text(s, N - 1);
    }
    PSLine& Str(const CHAR* s) { return Text(s, static_cast<ULONG>(strlen(s))); }
    PSLine& Char(CHAR c) {
        Room(1);
        m_data[m_fill++] = c;
        return *this;
    }
    PSLine& Int(LONG v) {
        Room(12);
        if (m_text) {
            m_fill += PSFormatInt(m_data + m_fill, v);
            m_data[m_fill++] = ' ';
        } else {
            m_fill += PSFormatToken(m_data + m_fill, v);
        }
        return *this;
    }
    // A number of a list, as PSWriteIntArray writes it: followed by a space in either form.
    PSLine& Item(LONG v) {
        Room(12);
        m_fill += m_text ? PSFormatInt(m_data + m_fill, v) : PSFormatToken(m_data + m_fill, v);
        m_data[m_fill++] = ' ';
        return *this;
    }
    PSLine& Fixed(LONG v) {
        Room(16);
        m_fill += PSFormatFixed(m_data + m_fill, v);
        return *this;
    }
    BOOL NumbersAsText() const { return m_text; }
    // Hands the bytes on; FALSE when a write of this line failed.
    BOOL Write() {
        Spill();
        return m_ok;
    }

private:
    static constexpr ULONG kSize = 480;
    void Room(ULONG n) {
        if (n > kSize - m_fill)
            Spill();
    }
    void Spill() {
        if (m_fill && !PSWrite(m_pdev, m_data, m_fill, PSWRITE_DRIVER))
            m_ok = FALSE;
        m_fill = 0;
    }
    PSLine& Long(const CHAR* s, ULONG n) {
        Spill();
        if (n > kSize) {
            if (!PSWrite(m_pdev, s, n, PSWRITE_DRIVER))
                m_ok = FALSE;
            return *this;
        }
        return Text(s, n);
    }

    PDEV* m_pdev;
    BOOL m_text;
    BOOL m_ok = TRUE;
    ULONG m_fill = 0;
    CHAR m_data[kSize];
};

// The plain formatter; capacity counts the terminating zero.  Returns the length of the
// whole result (which may exceed capacity - 1; the output is then truncated).
INT PSSprintf(CHAR* buffer, ULONG capacity, const CHAR* format, ...);
INT PSVSprintf(CHAR* buffer, ULONG capacity, const CHAR* format, va_list args);
BOOL PSWritePrinter(PDEV* pdev, const void* bytes, DWORD length);
// The header's write callback (exported as "_pdlWriteDev@16").
BOOL WINAPI pdlWriteDev(PDEVHeader* pdev, DWORD reserved, const BYTE* bytes, DWORD length);

// Starts the page's output before its first byte (document events).
BOOL PSPageOutputStart(PDEV* pdev);

// ---- output channel and spool records -------------------------------------------------------
#define SPOOL_RECORD_MAGIC 0xADD1u
#define SPOOL_RECORD_DATA 14u
struct SpoolRecordHeader {
    DWORD dwType;
    DWORD dwLength;
    DWORD dwMagic;
};
static_assert(sizeof(SpoolRecordHeader) == 12, "spool record header is 12 bytes");

// The 32 KB output channel that frames the stream into spool records.
#define PS_CHANNEL_SIZE 32768u
struct PSOutputChannel {
    BYTE* pBuffer;      // PS_CHANNEL_SIZE bytes, or null before device enable
    DWORD cbHeader;     // offset of the header of the record being filled
    DWORD cbFill;       // fill position
    BOOL fFraming;      // records on
    DWORD dwDataType;   // record type of plain job data (14)
};

BOOL PSChannelInit(PDEV* pdev, BOOL framing);
void PSChannelFree(PDEV* pdev);
BOOL PSChannelWriteData(PDEV* pdev, const BYTE* bytes, DWORD length);
// A typed record: header {type, length, magic} followed by cbData bytes of data.
BOOL PSChannelWriteRecord(PDEV* pdev, DWORD type, DWORD length, const void* data, DWORD cbData);
BOOL PSChannelFlush(PDEV* pdev);

// ---- resources ------------------------------------------------------------------------------
// RT_PSRESOURCE
#define PS_RESOURCE_TYPE 259
// The text of a type-259 resource (without its 2-byte prefix and final NUL), or null.
const CHAR* PSFindResource(PDEV* pdev, DWORD id, DWORD* length);
BOOL PSWriteResource(PDEV* pdev, DWORD id);
// The module handle stored by GetFuncTable.
HMODULE PSCoreModule();
void PSSetCoreModule(HMODULE module);
