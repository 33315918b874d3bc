// The write path of the job stream: PSWrite and the text, number and hex writers, the
// output channel with its spool records, and the spooler call.
#include "heap.h"
#include "writers.h"
#include "filters.h"
#include "device.h"
#include "win/winddi.h"
#include <cstring>

namespace {

// Turns text, numbers, hex and raw bytes into the job stream. The PSPrintf family and the hex and
// list writers build their bytes in a local buffer and hand them to PSWrite, which starts page
// output when needed, switches the passthrough mode and calls the top filter. The channel
// functions gather bytes in one buffer as spool records, each behind a header, and PSChannelFlush
// sends that buffer to the spooler through PSWritePrinter. PSChannelInit has to run before the
// channel accepts anything. Once the abort flag is set, PSWrite and PSFlush fail at once and
// PSChannelFlush discards what it holds.
const CHAR kBeginDocument[] = "%%BeginDocument: Postscript_Data\n";
const CHAR kEndDocument[] = "%%EndDocument\n";

inline BOOL Aborted(const PDEV* pdev) { return (pdev->fMode & PSMODE_ABORT) != 0; }

// A write needs an installed filter. Without one it returns FALSE, so the caller learns that the
// bytes went nowhere.
BOOL WriteTop(PDEV* pdev, const BYTE* bytes, DWORD length) {
    PSFilter* top = pdev->pTopFilter;
    if (!top || !top->pfnWrite)
        return FALSE;
    return top->pfnWrite(pdev, top, bytes, length);
}

// ---- formatter ------------------------------------------------------------------------------

// Output of the formatter: a 512-byte buffer of its own that grows on the core heap, or a
// caller's buffer of fixed capacity that truncates (and keeps counting).
class Sink {
public:
    // Starts on the built-in buffer, so output of up to 512 bytes needs no heap.
    Sink() : m_data(m_stack), m_capacity(sizeof(m_stack)), m_growable(true) {}
    Sink(CHAR* buffer, ULONG capacity) : m_data(buffer), m_capacity(capacity), m_growable(false) {}
    ~Sink() {
        // Only a growable sink that has moved off m_stack owns heap memory; a caller's buffer is
        // left alone.
        if (m_data != m_stack && m_growable)
            PSMemFree(m_data);
    }
    // m_data may point into the object's own m_stack, so a plain copy would use the source's
    // buffer, and a shared heap buffer would be freed twice.
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void Put(CHAR c) {
        if (m_length < m_capacity && !m_failed)
            m_data[m_length++] = c;
        else
            Put(&c, 1);
    }
    void Put(const CHAR* s, ULONG n) {
        // m_length never exceeds m_capacity, so this subtraction cannot wrap.
        if (n <= m_capacity - m_length && !m_failed) {
            PSCopyBytes(m_data + m_length, s, n);
            m_length += n;
            return;
        }
        PutBeyond(s, n);
    }
    const CHAR* Data() const { return m_data; }
    ULONG Length() const { return m_length; }
    ULONG Total() const { return m_length + m_overflow; }
    bool Failed() const { return m_failed; }

private:
    // What the room left does not hold: the buffer grows, or the piece is cut at its end.
    __attribute__((noinline)) void PutBeyond(const CHAR* s, ULONG n) {
        // After a failed growth all later pieces are dropped too, so a short piece cannot land
        // behind a gap. The owner must check Failed() before using the data.
        if (m_failed)
            return;
        if (n > m_capacity - m_length) {
            if (m_growable) {
                if (!GrowFor(n))
                    return;
            } else {
                // With 3 bytes left, a piece of 5 adds 3 to m_length and 2 to m_overflow, so
                // Total() still gives the full length. Truncation does not set m_failed.
                ULONG room = m_capacity > m_length ? m_capacity - m_length : 0;
                if (room)
                    memcpy(m_data + m_length, s, room);
                m_length += room;
                m_overflow += n - room;
                return;
            }
        }
        PSCopyBytes(m_data + m_length, s, n);
        m_length += n;
    }
    bool GrowFor(ULONG n) {
        ULONG need = m_length + n;
        // An unsigned sum smaller than one of its parts has wrapped.
        if (need < m_length) {
            m_failed = true;
            return false;
        }
        ULONG capacity = m_capacity;
        // Doubles until the need fits: from 512 with a need of 1300 it goes to 1024, then 2048.
        // The test before each doubling matters, because 0x80000000 doubled is 0 and the loop
        // would never end.
        while (capacity < need) {
            if (capacity > 0x7FFFFFFFu) {
                m_failed = true;
                return false;
            }
            capacity *= 2;
        }
        CHAR* data = static_cast<CHAR*>(PSMemAlloc(capacity));
        if (!data) {
            m_failed = true;
            return false;
        }
        // The old buffer is still the source here, so it is freed only after the copy, and never
        // when it is m_stack.
        memcpy(data, m_data, m_length);
        if (m_data != m_stack)
            PSMemFree(m_data);
        m_data = data;
        m_capacity = capacity;
        return true;
    }

    CHAR m_stack[512];
    CHAR* m_data;
    ULONG m_capacity;
    ULONG m_length = 0;
    ULONG m_overflow = 0;
    bool m_growable;
    bool m_failed = false;
};

// Text writes integers in decimal and %b as T or F. Binary differs only in writing %d, %l and %u
// as binary tokens. Plain, used for caller buffers, spells out true and false.
enum class Flavour { Text, Binary, Plain };

void PutUnsigned(Sink& out, DWORD v) {
    // Ten digits hold the largest DWORD, 4294967295. PSDecimal gets the end of the array and
    // returns the first digit, so the distance between the two is the length.
    CHAR digits[10];
    CHAR* at = PSDecimal(digits + 10, v);
    out.Put(at, static_cast<ULONG>(digits + 10 - at));
}

void PutSigned(Sink& out, LONG v) {
    CHAR text[12];
    out.Put(text, PSFormatInt(text, v));
}

// Writes at least two digits and otherwise no leading zeros: 10 becomes "0A" and 0x1F3 becomes
// "1F3". Digits are collected lowest first and then reversed.
void PutHex(Sink& out, DWORD v) {
    static const CHAR kDigits[] = "0123456789ABCDEF";
    CHAR digits[8];
    int n = 0;
    do {
        digits[n++] = kDigits[v & 15];
        v >>= 4;
    } while (v);
    if (n < 2)
        digits[n++] = '0';
    CHAR text[8];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    out.Put(text, static_cast<ULONG>(n));
}

void PutFixed(Sink& out, LONG v) {
    CHAR text[24];
    out.Put(text, PSFormatFixed(text, v));
}

void PutToken(Sink& out, LONG v) {
    CHAR bytes[8];
    out.Put(bytes, PSFormatToken(bytes, v));
}

// A directive is exactly one character, with no width, precision or size prefix. "%l" is therefore
// complete, and "%ld" would write the number followed by a "d". The arguments must match the types
// read here, since nothing checks them.
void Format(Sink& out, const CHAR* format, va_list args, Flavour flavour) {
    for (const CHAR* p = format; *p; ++p) {
        if (*p != '%') {
            const CHAR* run = p;
            while (p[1] && p[1] != '%')
                ++p;
            out.Put(run, static_cast<ULONG>(p - run + 1));
            continue;
        }
        CHAR directive = *++p;
        if (!directive)
            break;   // a "%" at the end is dropped
        bool token = false;
        switch (directive) {
        case 'X':
        case 'x':
            PutHex(out, va_arg(args, DWORD));
            break;
        case 'b': {
            int v = va_arg(args, int);
            if (flavour == Flavour::Plain)
                out.Put(v ? "true" : "false", v ? 4 : 5);
            else
                out.Put(v ? 'T' : 'F');
            break;
        }
        case 'c':
            out.Put(static_cast<CHAR>(va_arg(args, int)));
            break;
        case 'd':
        case 'l': {
            LONG v = va_arg(args, LONG);
            if (flavour == Flavour::Binary) {
                PutToken(out, v);
                token = true;
            } else {
                PutSigned(out, v);
            }
            break;
        }
        case 'u': {
            DWORD v = va_arg(args, DWORD);
            if (flavour == Flavour::Binary) {
                PutToken(out, static_cast<LONG>(v));
                token = true;
            } else {
                PutUnsigned(out, v);
            }
            break;
        }
        case 'f':
            // The argument is a LONG in 24.8 fixed point, not a double, and it is written as text
            // in every flavour.
            PutFixed(out, va_arg(args, LONG));
            break;
        case 's': {
            const CHAR* s = va_arg(args, const CHAR*);
            // A null string writes nothing.
            if (s)
                out.Put(s, static_cast<ULONG>(strlen(s)));
            break;
        }
        default:
            // An unknown directive stands for itself, which is also how "%%" yields one "%".
            out.Put(directive);
            break;
        }
        // A token carries its own length, so the separating space is not needed. In Binary, "%d %d
        // L" with 10 and 20 gives the bytes 136 10 136 20 and then "L".
        if (token && p[1] == ' ')
            ++p;
    }
}

}  // namespace

// ---- numbers --------------------------------------------------------------------------------

ULONG PSFormatFixed(CHAR* out, LONG v) {
    // The value has 8 fraction bits: 384 is written as "1.5" and -64 as "-0.25". The sign is
    // written separately because the whole part of -64 is 0 and would lose it. Unsigned negation
    // also handles the lowest LONG.
    DWORD magnitude = static_cast<DWORD>(v);
    ULONG n = 0;
    if (v < 0) {
        out[n++] = '-';
        magnitude = 0u - magnitude;
    }
    n += PSFormatInt(out + n, static_cast<LONG>(magnitude >> 8));
    DWORD fraction = magnitude & 0xFF;
    if (!fraction)
        return n;
    // Rounds to three decimals: a fraction of 128 gives 50000, then 50050 / 100 = 500, and
    // stripping zeros leaves "5". The largest fraction, 255, gives 996, so rounding never carries
    // into the whole part.
    DWORD thousandths = (fraction * 100000u / 256u + 50u) / 100u;
    CHAR digits[3] = {static_cast<CHAR>('0' + thousandths / 100), static_cast<CHAR>('0' + thousandths / 10 % 10),
                      static_cast<CHAR>('0' + thousandths % 10)};
    int d = 3;
    while (d > 0 && digits[d - 1] == '0')
        --d;
    if (d == 0)
        return n;
    out[n++] = '.';
    for (int i = 0; i < d; ++i)
        out[n++] = digits[i];
    return n;
}

// 136 and one byte, 135 and two bytes, or 133 and four bytes, low byte first.
ULONG PSFormatToken(CHAR* out, LONG v) {
    DWORD u = static_cast<DWORD>(v);
    // 100 becomes 136 100, -2 becomes 136 254, and 300 becomes 135 44 1. The bounds are exclusive,
    // so -128 takes the three-byte form and -32768 the five-byte form.
    if (v > -128 && v < 128) {
        out[0] = static_cast<CHAR>(136);
        out[1] = static_cast<CHAR>(u & 0xFF);
        return 2;
    }
    if (v > -32768 && v < 32768) {
        out[0] = static_cast<CHAR>(135);
        out[1] = static_cast<CHAR>(u & 0xFF);
        out[2] = static_cast<CHAR>((u >> 8) & 0xFF);
        return 3;
    }
    out[0] = static_cast<CHAR>(133);
    for (int i = 0; i < 4; ++i)
        out[1 + i] = static_cast<CHAR>((u >> (8 * i)) & 0xFF);
    return 5;
}

// ---- PSWrite and friends ------------------------------------------------------------------------

BOOL PSWrite(PDEV* pdev, const void* bytes, DWORD length, INT mode) {
    if (!pdev || Aborted(pdev))
        return FALSE;
    // The first write of a page triggers the page's output start. While the document is ending
    // that step is skipped, so closing text does not open another page.
    if (!(pdev->fPageState & (PSPAGE_OUTPUT_BEGUN | PSPAGE_DOC_ENDING))) {
        if (!PSPageOutputStart(pdev))
            return FALSE;
    }
    // A raised suspend count freezes the mode: the bytes are still written, but no begin or end
    // line appears between them.
    if (mode != PSWRITE_KEEP_MODE && static_cast<DWORD>(mode) != pdev->dwPassthroughMode &&
        pdev->dwPassthroughSuspend == 0) {
        DWORD old = pdev->dwPassthroughMode;
        // The mode is stored before anything else is written, so a nested PSWrite call with the
        // same mode does not enter this branch again. Only the changes 0 to 1 and 1 to 0 write a
        // bracket line.
        pdev->dwPassthroughMode = static_cast<DWORD>(mode);
        if ((pdev->fPageState & PSPAGE_OUTPUT_BEGUN) || PSPageOutputStart(pdev)) {
            if (old == 0 && mode == 1) {
                if (!WriteTop(pdev, reinterpret_cast<const BYTE*>(kBeginDocument), sizeof(kBeginDocument) - 1))
                    return FALSE;
            } else if (old == 1 && mode == 0) {
                if (!WriteTop(pdev, reinterpret_cast<const BYTE*>(kEndDocument), sizeof(kEndDocument) - 1))
                    return FALSE;
            }
        }
    }
    // This test comes after the mode switch on purpose: a write of no bytes still changes the
    // mode, and PSSetPassthroughMode relies on that.
    if (length == 0)
        return TRUE;
    if (!bytes)
        return FALSE;
    return WriteTop(pdev, static_cast<const BYTE*>(bytes), length);
}

BOOL PSWriteString(PDEV* pdev, const CHAR* text, INT mode) {
    if (!text)
        return FALSE;
    return PSWrite(pdev, text, static_cast<DWORD>(strlen(text)), mode);
}

void PSSetPassthroughMode(PDEV* pdev, INT mode) { PSWrite(pdev, nullptr, 0, mode); }

BOOL WINAPI pdlWriteDev(PDEVHeader* header, DWORD, const BYTE* bytes, DWORD length) {
    PDEV* pdev = static_cast<PDEV*>(header);
    return PSWrite(pdev, bytes, length, PSWRITE_DRIVER);
}

BOOL PSWriteHexText(PDEV* pdev, const CHAR* text, DWORD length) {
    if (!pdev || !text)
        return FALSE;
    // Zero means a terminated string; any other length is taken as given, and the text then needs
    // no terminator.
    if (length == 0)
        length = static_cast<DWORD>(strlen(text));
    BYTE stack[1024] = {};
    BYTE* out = stack;
    // Output never exceeds input, because each pair of digits shrinks to one byte and the angle
    // brackets vanish, so a buffer of the input's length is enough.
    if (length > sizeof(stack)) {
        out = static_cast<BYTE*>(PSMemAlloc(length));
        if (!out)
            return FALSE;
    }
    DWORD n = 0;
    bool inRun = false;
    // Text outside angle brackets is copied, and digits inside them become bytes: "ab<414>" gives
    // a, b, 0x41, 0x40. A value of -1 means that the next digit is a high one.
    int pending = -1;   // high digit of an unfinished pair
    for (DWORD i = 0; i < length; ++i) {
        CHAR c = text[i];
        if (!inRun) {
            if (c == '<')
                inRun = true;
            else
                out[n++] = static_cast<BYTE>(c);
            continue;
        }
        if (c == '>') {
            if (pending >= 0)
                out[n++] = static_cast<BYTE>(pending << 4);   // an odd digit count ends in 0
            pending = -1;
            inRun = false;
            continue;
        }
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (pending < 0) {
            pending = digit;
        } else {
            out[n++] = static_cast<BYTE>((pending << 4) | digit);
            pending = -1;
        }
    }
    // The text may end inside a run; a lone last digit is completed with 0 here as well.
    if (pending >= 0)
        out[n++] = static_cast<BYTE>(pending << 4);
    BOOL ok = PSWrite(pdev, out, n, PSWRITE_DRIVER);
    if (out != stack)
        PSMemFree(out);
    return ok;
}

INT PSVPrintf(PDEV* pdev, const CHAR* format, va_list args) {
    if (!pdev || !format)
        return -1;
    Flavour flavour = Flavour::Text;
    // Tokens are used only inside a page and only if the device asks for them. A format starting
    // with "%%" stays text, so numbers in comment lines remain readable.
    if (pdev->fBinaryTokens && pdev->fInPage && !(format[0] == '%' && format[1] == '%'))
        flavour = Flavour::Binary;
    Sink out;
    Format(out, format, args, flavour);
    // A partly built text is never sent: either the whole output goes to PSWrite or nothing does.
    if (out.Failed())
        return -1;
    if (!PSWrite(pdev, out.Data(), out.Length(), PSWRITE_DRIVER))
        return -1;
    return static_cast<INT>(out.Length());
}

INT PSPrintf(PDEV* pdev, const CHAR* format, ...) {
    va_list args;
    va_start(args, format);
    INT n = PSVPrintf(pdev, format, args);
    va_end(args);
    return n;
}

INT PSVSprintf(CHAR* buffer, ULONG capacity, const CHAR* format, va_list args) {
    if (!buffer || capacity == 0 || !format)
        return -1;
    // One byte is held back for the terminator. With capacity 4 and the value 12345, the buffer
    // holds "123" and the result is 5, so a result of at least the capacity tells the caller that
    // text was cut.
    Sink out(buffer, capacity - 1);
    Format(out, format, args, Flavour::Plain);
    buffer[out.Length()] = 0;
    return static_cast<INT>(out.Total());
}

INT PSSprintf(CHAR* buffer, ULONG capacity, const CHAR* format, ...) {
    va_list args;
    va_start(args, format);
    INT n = PSVSprintf(buffer, capacity, format, args);
    va_end(args);
    return n;
}

BOOL PSWriteHex(PDEV* pdev, DWORD length, const BYTE* bytes, INT mode) {
    static const CHAR kDigits[] = "0123456789ABCDEF";
    if (!pdev || (length && !bytes))
        return FALSE;
    // Room for 16 lines of 128 digits and a newline, 64 source bytes to a line.
    CHAR chunk[129 * 16];
    DWORD fill = 0;
    DWORD digitsOnLine = 0;
    for (DWORD i = 0; i < length; ++i) {
        // The break is written only when another byte follows, so the output does not end in a
        // newline. The count carries over from chunk to chunk, which keeps line lengths even.
        if (digitsOnLine == 128) {
            chunk[fill++] = '\n';
            digitsOnLine = 0;
        }
        chunk[fill++] = kDigits[bytes[i] >> 4];
        chunk[fill++] = kDigits[bytes[i] & 15];
        digitsOnLine += 2;
        // One pass adds at most three characters, a newline and two digits, so the chunk is sent
        // as soon as fewer than three places are left.
        if (fill > sizeof(chunk) - 3) {
            if (!PSWrite(pdev, chunk, fill, mode))
                return FALSE;
            fill = 0;
        }
    }
    // Runs even when nothing is left, so a call with no bytes can still switch the mode.
    return PSWrite(pdev, chunk, fill, mode);
}

namespace {

BOOL WriteInts(PDEV* pdev, const LONG* values, INT count, bool trailingSpace) {
    if (!pdev || count < 0)
        return FALSE;
    if (PSNumbersAsText(pdev)) {
        // Decimal text in whole blocks: a number and its space take 12 bytes at most.
        CHAR block[1024];
        ULONG n = 0;
        for (INT i = 0; i < count; ++i) {
            // Flushes when fewer than 12 bytes are left: "-2147483648" takes 11 and its space one
            // more.
            if (n > sizeof block - 12) {
                if (!PSWrite(pdev, block, n, PSWRITE_DRIVER))
                    return FALSE;
                n = 0;
            }
            n += PSFormatInt(block + n, values[i]);
            if (trailingSpace || i + 1 < count)
                block[n++] = ' ';
        }
        return PSWrite(pdev, block, n, PSWRITE_DRIVER);
    }
    Sink out;
    for (INT i = 0; i < count; ++i) {
        PutToken(out, values[i]);
        if (trailingSpace || i + 1 < count)
            out.Put(' ');
    }
    if (out.Failed())
        return FALSE;
    return PSWrite(pdev, out.Data(), out.Length(), PSWRITE_DRIVER);
}

}  // namespace

BOOL PSNumbersAsText(const PDEV* pdev) { return !(pdev->fBinaryTokens && pdev->fInPage); }

BOOL PSWriteIntList(PDEV* pdev, INT count, ...) {
    // The upper limit keeps the allocation size within 32 bits: 4 * 0x3FFFFFFF is 0xFFFFFFFC. The
    // arguments must be passed as LONG.
    if (count < 0 || static_cast<ULONG>(count) > 0x3FFFFFFFu)
        return FALSE;
    LONG stack[64] = {};
    LONG* values = stack;
    if (count > 64) {
        values = static_cast<LONG*>(PSMemAlloc(sizeof(LONG) * count));
        if (!values)
            return FALSE;
    }
    va_list args;
    va_start(args, count);
    for (INT i = 0; i < count; ++i)
        values[i] = va_arg(args, LONG);
    va_end(args);
    // No space follows the last number, so the caller supplies the separator before the operator;
    // PSWriteIntArray does leave one.
    BOOL ok = WriteInts(pdev, values, count, false);
    if (values != stack)
        PSMemFree(values);
    return ok;
}

BOOL PSWriteIntArray(PDEV* pdev, const LONG* values, INT count) {
    if (count > 0 && !values)
        return FALSE;
    return WriteInts(pdev, values, count, true);
}

BOOL PSFlush(PDEV* pdev) {
    if (!pdev || Aborted(pdev))
        return FALSE;
    PSFilter* top = pdev->pTopFilter;
    BOOL ok = TRUE;
    // The filter goes first, so that bytes it still holds can reach the channel before the channel
    // is emptied. A failed filter flush leaves the channel untouched.
    if (top && top->pfnFlush)
        ok = top->pfnFlush(pdev, top);
    if (ok && pdev->channel.fFraming)
        ok = PSChannelFlush(pdev);
    return ok;
}

// ---- spooler ------------------------------------------------------------------------------------

BOOL PSWritePrinter(PDEV* pdev, const void* bytes, DWORD length) {
    if (length == 0)
        return TRUE;
    DWORD written = 0;
    if (EngWritePrinter(pdev->hPrinter, const_cast<void*>(bytes), length, &written))
        return TRUE;
    // A failed call that leaves no error code counts as success.
    return EngGetLastError() == 0;
}

// ---- output channel -----------------------------------------------------------------------------

namespace {

void PutHeader(BYTE* at, DWORD type, DWORD length) {
    SpoolRecordHeader h = {type, length, SPOOL_RECORD_MAGIC};
    memcpy(at, &h, sizeof(h));
}

DWORD& RecordField(PSOutputChannel& ch, DWORD offset) {
    // Addresses the header of the record that is currently open: offset 0 is its type and offset 4
    // its length.
    return *reinterpret_cast<DWORD*>(ch.pBuffer + ch.cbHeader + offset);
}

// An empty channel is never quite empty: it already holds the header of a data record of length 0,
// and cbFill stands just behind it.
void ChannelReset(PSOutputChannel& ch) {
    PutHeader(ch.pBuffer, ch.dwDataType, 0);
    ch.cbHeader = 0;
    ch.cbFill = sizeof(SpoolRecordHeader);
}

}  // namespace

BOOL PSChannelInit(PDEV* pdev, BOOL framing) {
    PSOutputChannel& ch = pdev->channel;
    // A second call keeps the buffer but drops whatever it contained.
    if (!ch.pBuffer) {
        ch.pBuffer = static_cast<BYTE*>(PSMemAlloc(PS_CHANNEL_SIZE));
        if (!ch.pBuffer)
            return FALSE;
    }
    ch.dwDataType = SPOOL_RECORD_DATA;
    ch.fFraming = framing;
    ChannelReset(ch);
    return TRUE;
}

void PSChannelFree(PDEV* pdev) {
    PSMemFree(pdev->channel.pBuffer);
    pdev->channel.pBuffer = nullptr;
    pdev->channel.cbFill = 0;
    pdev->channel.cbHeader = 0;
}

BOOL PSChannelFlush(PDEV* pdev) {
    PSOutputChannel& ch = pdev->channel;
    if (!ch.pBuffer)
        return FALSE;
    BOOL ok = TRUE;
    // After an abort the contents are thrown away instead of sent. The reset happens in every
    // case, even when the spooler call fails, so the same bytes are not sent twice.
    if (!Aborted(pdev))
        ok = PSWritePrinter(pdev, ch.pBuffer, ch.cbFill);
    ChannelReset(ch);
    return ok;
}

BOOL PSChannelWriteData(PDEV* pdev, const BYTE* bytes, DWORD length) {
    PSOutputChannel& ch = pdev->channel;
    if (!ch.pBuffer || (length && !bytes))
        return FALSE;
    if (length == 0)
        return TRUE;
    const DWORD header = sizeof(SpoolRecordHeader);
    // The sum allows for one more header, because a new data record may have to be opened below.
    // It is taken in 64 bits so that a huge length cannot wrap and seem to fit.
    if (static_cast<ULONGLONG>(ch.cbFill) + length + header >= PS_CHANNEL_SIZE) {
        if (!PSChannelFlush(pdev))
            return FALSE;
    } else if (RecordField(ch, 0) != ch.dwDataType) {
        // The open record is of another type, left by PSChannelWriteRecord, so a new data record
        // starts behind it. Otherwise the bytes simply extend the open one.
        PutHeader(ch.pBuffer + ch.cbFill, ch.dwDataType, 0);
        ch.cbHeader = ch.cbFill;
        ch.cbFill += header;
    }
    // Too large for even an empty buffer: the record goes straight to the spooler, header first.
    // The flush above has already sent the older bytes, which keeps the order.
    if (static_cast<ULONGLONG>(length) + header > PS_CHANNEL_SIZE) {
        BYTE own[sizeof(SpoolRecordHeader)];
        PutHeader(own, ch.dwDataType, length);
        return PSWritePrinter(pdev, own, header) && PSWritePrinter(pdev, bytes, length);
    }
    memcpy(ch.pBuffer + ch.cbFill, bytes, length);
    ch.cbFill += length;
    // The header's length grows with every append, so the buffer is valid for sending at any
    // moment.
    RecordField(ch, 4) += length;
    return TRUE;
}

BOOL PSChannelWriteRecord(PDEV* pdev, DWORD type, DWORD length, const void* data, DWORD cbData) {
    PSOutputChannel& ch = pdev->channel;
    if (!ch.pBuffer || !ch.fFraming)
        return FALSE;
    const DWORD header = sizeof(SpoolRecordHeader);
    // A typed record is never split, so its header and data must fit into one buffer.
    if (static_cast<ULONGLONG>(cbData) + header > PS_CHANNEL_SIZE || (cbData && !data))
        return FALSE;
    if (static_cast<ULONGLONG>(ch.cbFill) + header + cbData > PS_CHANNEL_SIZE) {
        if (!PSChannelFlush(pdev))
            return FALSE;
        ch.cbFill = 0;   // the typed record takes the place of the empty data record
    }
    // Makes this the open record, so the next PSChannelWriteData compares its type and starts a
    // data record if they differ.
    ch.cbHeader = ch.cbFill;
    // The header carries the caller's length, which is separate from cbData, the number of bytes
    // copied here.
    PutHeader(ch.pBuffer + ch.cbFill, type, length);
    ch.cbFill += header;
    if (cbData)
        memcpy(ch.pBuffer + ch.cbFill, data, cbData);
    ch.cbFill += cbData;
    return TRUE;
}
