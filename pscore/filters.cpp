// The output filter stack and its encoders: spool buffer, RunLength, ASCII85, TBCP quoting,
// LZW, PostScript string, ASCIIHex and callback; the compressed sections.
#include "heap.h"
#include "writers.h"
#include "filters.h"
#include "device.h"
#include "settings.h"
#include "filters_internal.h"
#include "win/winddi.h"
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

constexpr DWORD kBlock = 4096;

template <class T>
T* StateOf(PSFilter* node) {
    return static_cast<T*>(node->pState);
}

// A filter's state, zero-filled; or, for a state whose members all start themselves (its
// buffers are written before they are read), only constructed.
template <class T, bool zeroed = true>
T* NewState() {
    void* memory = PSMemAlloc(sizeof(T));
    if (!memory)
        return nullptr;
    return zeroed ? new (memory) T() : new (memory) T;
}

BOOL CloseFree(PDEV*, PSFilter* node) {
    PSMemFree(node->pState);
    node->pState = nullptr;
    return TRUE;
}

// ---- spool buffer -------------------------------------------------------------------------------

struct SpoolState {
    BYTE buffer[kBlock];
    DWORD fill;
};

BOOL SpoolHandOn(PDEV* pdev, const BYTE* bytes, DWORD length) {
    if (pdev->fMode & PSMODE_ABORT)
        return TRUE;   // the device is going away: its final output is dropped
    if (pdev->channel.fFraming)
        return PSChannelWriteData(pdev, bytes, length);
    return PSWritePrinter(pdev, bytes, length);
}

BOOL SpoolWrite(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length) {
    SpoolState* s = StateOf<SpoolState>(node);
    if (!s)
        return FALSE;
    if (length <= kBlock - s->fill) {
        PSCopyBytes(s->buffer + s->fill, bytes, length);
        s->fill += length;
        return TRUE;
    }
    DWORD room = kBlock - s->fill;
    memcpy(s->buffer + s->fill, bytes, room);
    bytes += room;
    length -= room;
    s->fill = 0;
    if (!SpoolHandOn(pdev, s->buffer, kBlock))
        return FALSE;
    while (length >= kBlock) {
        if (!SpoolHandOn(pdev, bytes, kBlock))
            return FALSE;
        bytes += kBlock;
        length -= kBlock;
    }
    memcpy(s->buffer, bytes, length);
    s->fill = length;
    return TRUE;
}

BOOL SpoolFlush(PDEV* pdev, PSFilter* node) {
    SpoolState* s = StateOf<SpoolState>(node);
    if (!s)
        return FALSE;
    DWORD fill = s->fill;
    s->fill = 0;
    return SpoolHandOn(pdev, s->buffer, fill);
}

BOOL SpoolClose(PDEV* pdev, PSFilter* node) {
    BOOL ok = node->pState ? SpoolFlush(pdev, node) : FALSE;
    CloseFree(pdev, node);
    return ok;
}

// ---- a 4096-byte output buffer in front of the next filter ----------------------------------------

struct OutBuffer {
    BYTE data[kBlock];
    DWORD fill = 0;
    BOOL failed = FALSE;

    // Appends n bytes, handing the buffer on when it is full.
    void Put(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD n) {
        while (n && !failed) {
            DWORD room = kBlock - fill;
            DWORD take = n < room ? n : room;
            PSCopyBytes(data + fill, bytes, take);
            fill += take;
            bytes += take;
            n -= take;
            if (fill == kBlock)
                HandOn(pdev, node);
        }
    }
    void Put(PDEV* pdev, PSFilter* node, BYTE b) {
        data[fill++] = b;
        if (fill == kBlock)
            HandOn(pdev, node);
    }
    BOOL HandOn(PDEV* pdev, PSFilter* node) {
        DWORD n = fill;
        fill = 0;
        if (n && !failed && !PSFilterWriteNext(pdev, node, data, n))
            failed = TRUE;
        return !failed;
    }
};

// ---- RunLength ----------------------------------------------------------------------------------

struct RunLengthState {
    BYTE input[kBlock];
    DWORD inputFill;
    OutBuffer out;
};

void RunLengthEncode(PDEV* pdev, PSFilter* node, RunLengthState* s, const BYTE* data, DWORD n) {
    DWORD literal = 0;   // start of the pending literal bytes
    DWORD i = 0;
    auto flushLiteral = [&](DWORD end) {
        while (literal < end) {
            DWORD count = end - literal;
            if (count > 128)
                count = 128;
            s->out.Put(pdev, node, static_cast<BYTE>(count - 1));
            s->out.Put(pdev, node, data + literal, count);
            literal += count;
        }
    };
    while (i < n) {
        DWORD run = 1;
        while (run < 128 && i + run < n && data[i + run] == data[i])
            ++run;
        if (run >= 3) {
            flushLiteral(i);
            s->out.Put(pdev, node, static_cast<BYTE>(257 - run));
            s->out.Put(pdev, node, data[i]);
            i += run;
            literal = i;
        } else {
            i += run;
            if (i - literal >= 128)
                flushLiteral(literal + 128);
        }
    }
    flushLiteral(n);
}

void RunLengthDrain(PDEV* pdev, PSFilter* node, RunLengthState* s) {
    if (s->inputFill) {
        DWORD n = s->inputFill;
        s->inputFill = 0;
        RunLengthEncode(pdev, node, s, s->input, n);
    }
}

BOOL RunLengthWrite(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length) {
    RunLengthState* s = StateOf<RunLengthState>(node);
    if (!s || s->out.failed)
        return FALSE;
    if (length >= kBlock / 2) {
        RunLengthDrain(pdev, node, s);
        RunLengthEncode(pdev, node, s, bytes, length);
    } else {
        if (s->inputFill + length > kBlock)
            RunLengthDrain(pdev, node, s);
        memcpy(s->input + s->inputFill, bytes, length);
        s->inputFill += length;
    }
    return !s->out.failed;
}

BOOL RunLengthFlush(PDEV* pdev, PSFilter* node) {
    RunLengthState* s = StateOf<RunLengthState>(node);
    if (!s)
        return FALSE;
    RunLengthDrain(pdev, node, s);
    if (!s->out.HandOn(pdev, node))
        return FALSE;
    return PSFilterFlushNext(pdev, node);
}

BOOL RunLengthClose(PDEV* pdev, PSFilter* node) {
    RunLengthState* s = StateOf<RunLengthState>(node);
    BOOL ok = FALSE;
    if (s && !s->out.failed) {
        RunLengthDrain(pdev, node, s);
        s->out.Put(pdev, node, static_cast<BYTE>(128));
        ok = s->out.HandOn(pdev, node);
    }
    CloseFree(pdev, node);
    return ok;
}

// ---- ASCII85 ------------------------------------------------------------------------------------

struct Ascii85State {
    BYTE pending[4] = {};
    DWORD pendingCount = 0;
    DWORD lineLength = 0;   // characters on the current line
    OutBuffer out;
};

constexpr DWORD kAscii85Line = 250;

inline DWORD LoadBigEndian(const BYTE* p) {
    DWORD v;
    memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

// Five base-85 digits of a group, most significant first.
inline void Ascii85Digits(DWORD v, BYTE out[5]) {
    DWORD high = v / 7225, low = v % 7225;   // 85^2 splits the number into two short chains
    DWORD rest = high % 7225;
    out[0] = static_cast<BYTE>('!' + high / 7225);
    out[1] = static_cast<BYTE>('!' + rest / 85);
    out[2] = static_cast<BYTE>('!' + rest % 85);
    out[3] = static_cast<BYTE>('!' + low / 85);
    out[4] = static_cast<BYTE>('!' + low % 85);
}

// Encodes `groups` whole groups from `from` at `o`, the line at column `column`: a group gives
// at most five characters and a newline, which follows the 250th character of a line. Returns
// the end of the output; `from` and `column` move on.
BYTE* Ascii85Encode(BYTE* o, DWORD& column, const BYTE*& from, DWORD groups) {
    // Kept in locals: stores through `o` could alias the caller's variables.
    DWORD col = column;
    const BYTE* in = from;
    while (groups) {
        // Groups that fit on the line whatever they give ("z" takes one character, not five).
        DWORD fit = (kAscii85Line - col) / 5;
        if (fit > groups)
            fit = groups;
        groups -= fit;
        for (const BYTE* end = in + 4 * fit; in < end; in += 4) {
            DWORD v = LoadBigEndian(in);
            if (v == 0) {
                *o++ = 'z';
                ++col;
            } else {
                Ascii85Digits(v, o);
                o += 5;
                col += 5;
            }
        }
        if (col == kAscii85Line) {
            *o++ = '\n';
            col = 0;
        } else if (fit == 0) {
            // Fewer than five characters left on the line: one group, a character at a time.
            BYTE digits[5] = {'z'};
            DWORD v = LoadBigEndian(in);
            DWORD n = v ? 5 : 1;
            if (v)
                Ascii85Digits(v, digits);
            in += 4;
            --groups;
            for (DWORD i = 0; i < n; ++i) {
                *o++ = digits[i];
                if (++col == kAscii85Line) {
                    *o++ = '\n';
                    col = 0;
                }
            }
        }
    }
    column = col;
    from = in;
    return o;
}

// Encodes whole groups into the output block: at most (room / 6) groups.
const BYTE* Ascii85Groups(Ascii85State* s, const BYTE* in, DWORD groups) {
    DWORD col = s->lineLength;
    BYTE* o = Ascii85Encode(s->out.data + s->out.fill, col, in, groups);
    s->out.fill = static_cast<DWORD>(o - s->out.data);
    s->lineLength = col;
    return in;
}

// The final partial group (`count` bytes, fewer than four) and the end marker, outside the
// line count: seven bytes at most at `tail`; returns their length.
DWORD Ascii85Tail(const BYTE* pending, DWORD count, BYTE* tail) {
    DWORD n = 0;
    if (count) {
        BYTE group[4] = {0, 0, 0, 0};
        memcpy(group, pending, count);
        BYTE digits[5];
        Ascii85Digits(LoadBigEndian(group), digits);
        memcpy(tail, digits, count + 1);
        n = count + 1;
    }
    tail[n++] = '~';
    tail[n++] = '>';
    return n;
}

BOOL Ascii85Write(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length) {
    Ascii85State* s = StateOf<Ascii85State>(node);
    if (!s || s->out.failed)
        return FALSE;
    if (s->pendingCount) {
        while (s->pendingCount < 4 && length) {
            s->pending[s->pendingCount++] = *bytes++;
            --length;
        }
        if (s->pendingCount < 4)
            return TRUE;
        if (kBlock - s->out.fill < 6 && !s->out.HandOn(pdev, node))
            return FALSE;
        Ascii85Groups(s, s->pending, 1);
        s->pendingCount = 0;
    }
    while (length >= 4) {
        DWORD room = (kBlock - s->out.fill) / 6;
        if (room == 0) {
            if (!s->out.HandOn(pdev, node))
                return FALSE;
            continue;
        }
        DWORD groups = length / 4 < room ? length / 4 : room;
        bytes = Ascii85Groups(s, bytes, groups);
        length -= 4 * groups;
    }
    memcpy(s->pending, bytes, length);
    s->pendingCount = length;
    return !s->out.failed;
}

BOOL Ascii85Flush(PDEV* pdev, PSFilter* node) {
    Ascii85State* s = StateOf<Ascii85State>(node);
    if (!s || !s->out.HandOn(pdev, node))
        return FALSE;
    return PSFilterFlushNext(pdev, node);
}

BOOL Ascii85Close(PDEV* pdev, PSFilter* node) {
    Ascii85State* s = StateOf<Ascii85State>(node);
    BOOL ok = FALSE;
    if (s && s->out.HandOn(pdev, node)) {
        BYTE tail[7];
        ok = PSFilterWriteNext(pdev, node, tail, Ascii85Tail(s->pending, s->pendingCount, tail));
    }
    CloseFree(pdev, node);
    return ok;
}

// ---- TBCP quoting, the PostScript string and ASCIIHex: per-byte tables -------------------------------

// Each byte's encoding as up to four characters in one word (stored whole, advanced by its length).
struct ByteCode {
    BYTE text[4];
    DWORD length;
};

struct ByteTables {
    ByteCode tbcp[256];
    ByteCode psString[256];
    BYTE hex[256][2];
    ByteTables() {
        static const char kDigits[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            BYTE c = static_cast<BYTE>(b);
            tbcp[b] = {{c, 0, 0, 0}, 1};
            if (b < 0x20 || b > 0x7E)
                psString[b] = {{'\\', static_cast<BYTE>('0' + (b >> 6)), static_cast<BYTE>('0' + ((b >> 3) & 7)),
                                static_cast<BYTE>('0' + (b & 7))},
                               4};
            else
                psString[b] = {{c, 0, 0, 0}, 1};
            hex[b][0] = static_cast<BYTE>(kDigits[b >> 4]);
            hex[b][1] = static_cast<BYTE>(kDigits[b & 15]);
        }
        for (BYTE b : {0x01, 0x03, 0x04, 0x05, 0x11, 0x13, 0x14, 0x1B, 0x1C})
            tbcp[b] = {{0x01, static_cast<BYTE>(b ^ 0x40), 0, 0}, 2};
        const struct {
            BYTE b, letter;
        } escapes[] = {{'\b', 'b'}, {'\t', 't'}, {'\n', 'n'}, {'\f', 'f'}, {'\r', 'r'}, {'(', '('}, {')', ')'}, {'\\', '\\'}};
        for (auto e : escapes)
            psString[e.b] = {{'\\', e.letter, 0, 0}, 2};
    }
};
const ByteTables kTables;

// Encodes every byte through its table entry into the output block, handing it on when full.
BOOL WriteByteCodes(PDEV* pdev, PSFilter* node, const ByteCode* table, const BYTE* bytes, DWORD length) {
    OutBuffer* out = StateOf<OutBuffer>(node);
    if (!out)
        return FALSE;
    out->failed = FALSE;
    while (length && !out->failed) {
        DWORD take = (kBlock - out->fill) / 4;   // four characters at most per byte
        if (take == 0) {
            out->HandOn(pdev, node);
            continue;
        }
        if (take > length)
            take = length;
        BYTE* o = out->data + out->fill;
        for (const BYTE* end = bytes + take; bytes < end; ++bytes) {
            const ByteCode& code = table[*bytes];
            memcpy(o, code.text, 4);
            o += code.length;
        }
        length -= take;
        out->fill = static_cast<DWORD>(o - out->data);
    }
    return out->HandOn(pdev, node);
}

BOOL TbcpWrite(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length) {
    return WriteByteCodes(pdev, node, kTables.tbcp, bytes, length);
}

// A string's text is continued on the next line ("\\" and a newline, which the string does not
// contain) before a line would pass 200 bytes.
struct PSStringState {
    OutBuffer out;
    DWORD column;
};

// Encodes `length` bytes at `o`, the line at column `line`: a byte gives at most a
// continuation and four characters. Returns the end of the output; `line` moves on.
BYTE* PSStringEncode(BYTE* o, DWORD& line, const BYTE* bytes, DWORD length) {
    DWORD column = line;  // a local: stores through `o` could alias the caller's
    while (length) {
        // Bytes that cannot bring the line to 200 go without a look at the column.
        DWORD safe = (200 - column) / 4;
        if (safe > length)
            safe = length;
        if (safe) {
            BYTE* start = o;
            for (const BYTE* end = bytes + safe; bytes < end; ++bytes) {
                const ByteCode& code = kTables.psString[*bytes];
                memcpy(o, code.text, 4);
                o += code.length;
            }
            length -= safe;
            column += static_cast<DWORD>(o - start);
            continue;
        }
        const ByteCode& code = kTables.psString[*bytes++];
        --length;
        if (column + code.length > 200) {
            o[0] = '\\';
            o[1] = '\n';
            o += 2;
            column = 0;
        }
        memcpy(o, code.text, 4);
        o += code.length;
        column += code.length;
    }
    line = column;
    return o;
}

BOOL PSStringWrite(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length) {
    PSStringState* state = StateOf<PSStringState>(node);
    if (!state)
        return FALSE;
    OutBuffer* out = &state->out;
    out->failed = FALSE;
    // Six bytes of room for each byte taken, the most one can write.
    constexpr DWORD kMost = 6;
    while (length && !out->failed) {
        DWORD take = (kBlock - out->fill) / kMost;
        if (take == 0) {
            out->HandOn(pdev, node);
            continue;
        }
        if (take > length)
            take = length;
        BYTE* o = PSStringEncode(out->data + out->fill, state->column, bytes, take);
        bytes += take;
        length -= take;
        out->fill = static_cast<DWORD>(o - out->data);
    }
    return out->HandOn(pdev, node);
}

BOOL FlushNextOnly(PDEV* pdev, PSFilter* node) { return PSFilterFlushNext(pdev, node); }

// Flush of a filter that keeps no pending input: its buffered output, then the next stage.
template <class State>
BOOL FlushBuffered(PDEV* pdev, PSFilter* node) {
    State* s = StateOf<State>(node);
    if (!s || !s->out.HandOn(pdev, node))
        return FALSE;
    return PSFilterFlushNext(pdev, node);
}

// ---- ASCIIHex -----------------------------------------------------------------------------------

constexpr DWORD kHexLine = 250;   // digits on a line

struct AsciiHexState {
    OutBuffer out;
    DWORD lineDigits;
};

BOOL AsciiHexWrite(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length) {
    AsciiHexState* s = StateOf<AsciiHexState>(node);
    if (!s || s->out.failed)
        return FALSE;
    while (length) {
        DWORD take = (kHexLine - s->lineDigits) / 2;   // bytes up to the end of the line
        DWORD room = (kBlock - s->out.fill - 1) / 2;   // keeping one byte for the newline
        if (take > room)
            take = room;
        if (take > length)
            take = length;
        if (take == 0) {
            if (!s->out.HandOn(pdev, node))
                return FALSE;
            continue;
        }
        BYTE* o = s->out.data + s->out.fill;
        for (DWORD i = 0; i < take; ++i, o += 2)
            memcpy(o, kTables.hex[bytes[i]], 2);
        bytes += take;
        length -= take;
        s->lineDigits += 2 * take;
        if (s->lineDigits == kHexLine) {
            *o++ = '\n';
            s->lineDigits = 0;
        }
        s->out.fill = static_cast<DWORD>(o - s->out.data);
    }
    return !s->out.failed;
}

BOOL AsciiHexFlush(PDEV* pdev, PSFilter* node) { return FlushBuffered<AsciiHexState>(pdev, node); }

BOOL AsciiHexClose(PDEV* pdev, PSFilter* node) {
    AsciiHexState* s = StateOf<AsciiHexState>(node);
    BOOL ok = FALSE;
    if (s && !s->out.failed) {
        s->out.Put(pdev, node, '>');
        ok = s->out.HandOn(pdev, node);
    }
    CloseFree(pdev, node);
    return ok;
}

// ---- LZW ------------------------------------------------------------------------------------------

constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstEntry = 258;
constexpr DWORD kHashBits = 14;
constexpr DWORD kHashSize = 1u << kHashBits;
constexpr DWORD kLzwHandOn = 4080;
constexpr DWORD kEmptySlot = 0xFFFFFFFFu;   // no string has the prefix 4095
constexpr int kFullTable = 4095;
constexpr DWORD kGenerationStep = 1u << 12;

struct LzwState {
    // Strings of a single byte and one more, (byte << 8 | prefix) -> code, by direct index: the
    // table's generation in bits 12-15 above the code, so that an entry of another generation
    // reads as empty and a new table needs no clearing (but every 15th).
    USHORT pairs[65536];
    // Longer strings: (prefix code, byte) -> code in an open-addressing hash of one word per
    // entry: the 20-bit string key above the 12-bit code.
    DWORD table[kHashSize];
    USHORT codes[4096];   // the codes a run writes, at the entry each one makes
    DWORD generation;     // current generation << 12
    int nextEntry;      // next entry the encoder makes
    int decoderNext;    // next entry a decoder makes: it runs one code behind
    int width;          // code width the decoder expects for the next code
    bool firstCode;     // the next code is the first after a clear code
    bool started;       // the leading clear code is written
    int current;        // code of the current string, -1 when none
    DWORD bits;         // bit accumulator: bitCount bits at the top
    int bitCount;
    OutBuffer out;
};

// Writes one code in the width the decoder reads it with and follows the decoder's table.  The
// accumulator holds its bits at the top; two bytes are stored each time and the whole ones kept.
inline void LzwEmit(LzwState* s, int code) {
    s->bitCount += s->width;
    s->bits |= static_cast<DWORD>(code) << (32 - s->bitCount);
    BYTE* o = s->out.data + s->out.fill;
    o[0] = static_cast<BYTE>(s->bits >> 24);
    o[1] = static_cast<BYTE>(s->bits >> 16);
    DWORD whole = static_cast<DWORD>(s->bitCount) >> 3;
    s->out.fill += whole;
    s->bits <<= 8 * whole;
    s->bitCount -= static_cast<int>(8 * whole);
    if (code == kClearCode) {
        s->decoderNext = kFirstEntry;
        s->width = 9;
        s->firstCode = true;
    } else if (code != kEndCode) {
        if (s->firstCode) {
            s->firstCode = false;
        } else if (++s->decoderNext + 1 >= (1 << s->width) && s->width < 12) {
            ++s->width;
        }
    }
}

void LzwNewTable(LzwState* s) {
    s->nextEntry = kFirstEntry;
    memset(s->table, 0xFF, sizeof(s->table));
    s->generation += kGenerationStep;
    if (s->generation == 16 * kGenerationStep) {
        memset(s->pairs, 0, sizeof(s->pairs));
        s->generation = kGenerationStep;
    }
}

inline DWORD LzwSlot(DWORD key) { return (key * 2654435761u) >> (32 - kHashBits); }

// The slot of `key` in the hash: the one holding it, else the empty one where it goes.
inline DWORD LzwFind(const DWORD* table, DWORD key, DWORD* entry) {
    DWORD slot = LzwSlot(key);
    DWORD e;
    while ((e = table[slot]) != kEmptySlot && (e >> 12) != key)
        slot = (slot + 1) & (kHashSize - 1);
    *entry = e;
    return slot;
}

// The code of the string `current` + `b`, or -1 with *where the place its entry goes.
inline int LzwLookUp(LzwState* s, int current, BYTE b, DWORD* where) {
    if (current < 256) {
        *where = static_cast<DWORD>(current) | (static_cast<DWORD>(b) << 8);
        DWORD e = s->pairs[*where] ^ s->generation;
        return e < 4096 ? static_cast<int>(e) : -1;
    }
    DWORD e;
    *where = LzwFind(s->table, (static_cast<DWORD>(current) << 8) | b, &e);
    return e != kEmptySlot ? static_cast<int>(e & 0xFFF) : -1;
}

inline void LzwEnter(LzwState* s, int current, BYTE b, DWORD where, int code) {
    if (current < 256)
        s->pairs[where] = static_cast<USHORT>(s->generation | static_cast<DWORD>(code));
    else
        s->table[where] = (((static_cast<DWORD>(current) << 8) | b) << 12) | static_cast<DWORD>(code);
}

// Stores the word's bytes most significant first.
inline void LzwStoreWord(BYTE* o, DWORD bits) {
    DWORD word = __builtin_bswap32(bits);
    memcpy(o, &word, 4);
}

// Writes codes[first, last) in width W, two codes at a time (the accumulator takes 2W bits above
// the at most 7 it keeps); whole words are stored and the bytes that are whole kept.
template <int W>
void LzwPack(LzwState* s, int first, int last) {
    BYTE* o = s->out.data + s->out.fill;
    DWORD bits = s->bits;
    DWORD count = static_cast<DWORD>(s->bitCount);
    const USHORT* c = s->codes + first;
    const USHORT* const stop = s->codes + last;
    if (W == 12) {
        // Two codes are three bytes: the bits kept stay as many.
        const DWORD shift = 8 - count;
        for (; c + 1 < stop; c += 2) {
            bits |= ((static_cast<DWORD>(c[0]) << 12) | c[1]) << shift;
            LzwStoreWord(o, bits);
            o += 3;
            bits <<= 24;
        }
    } else {
        for (; c + 1 < stop; c += 2) {
            count += 2 * W;
            bits |= ((static_cast<DWORD>(c[0]) << W) | c[1]) << (32 - count);
            LzwStoreWord(o, bits);
            DWORD whole = count >> 3;
            o += whole;
            bits <<= 8 * whole;
            count &= 7;
        }
    }
    if (c < stop) {
        count += W;
        bits |= static_cast<DWORD>(*c) << (32 - count);
        LzwStoreWord(o, bits);
        DWORD whole = count >> 3;
        o += whole;
        bits <<= 8 * whole;
        count &= 7;
    }
    s->out.fill = static_cast<DWORD>(o - s->out.data);
    s->bits = bits;
    s->bitCount = static_cast<int>(count);
}

// A run of input in which every code has the same width W and neither the table nor the output
// block can fill up (the caller bounds it).  While the current string is a single byte it is the
// byte before p, and the pair key is the two bytes at p - 1 read as one little-endian word; each
// miss makes one entry and puts the code it writes in codes[], packed when the run ends.
template <int W>
const BYTE* LzwRun(LzwState* s, const BYTE* p, const BYTE* stop) {
    DWORD current = static_cast<DWORD>(s->current);
    DWORD next = static_cast<DWORD>(s->nextEntry);
    const int first = static_cast<int>(next);
    DWORD key, e;
    if (current >= 256)
        goto longer;
    if (p == stop)
        goto done;
    key = current | (static_cast<DWORD>(*p++) << 8);
    goto pair;
single:
    if (p == stop) {
        current = p[-1];
        goto done;
    }
    {
        USHORT word;
        memcpy(&word, p - 1, 2);
        key = word;
    }
    ++p;
pair:
    e = s->pairs[key] ^ s->generation;
    if (e < 4096) {
        current = e;
        goto longer;
    }
    s->pairs[key] = static_cast<USHORT>(s->generation | next);
    s->codes[next++] = static_cast<USHORT>(key & 0xFF);
    goto single;
longer:
    if (p == stop)
        goto done;
    key = (current << 8) | *p++;
    {
        DWORD slot = LzwSlot(key);
        while ((e = s->table[slot]) != kEmptySlot) {
            if ((e >> 12) == key) {
                current = e & 0xFFF;
                goto longer;
            }
            slot = (slot + 1) & (kHashSize - 1);
        }
        s->table[slot] = (key << 12) | next;
    }
    s->codes[next++] = static_cast<USHORT>(current);
    goto single;
done:
    s->current = static_cast<int>(current);
    s->nextEntry = static_cast<int>(next);
    s->decoderNext = static_cast<int>(next) - 1;
    LzwPack<W>(s, first, static_cast<int>(next));
    return p;
}

void LzwEncode(PDEV* pdev, PSFilter* node, LzwState* s, const BYTE* data, DWORD n) {
    const BYTE* p = data;
    const BYTE* const end = data + n;
    if (p == end)
        return;
    if (!s->started) {
        LzwEmit(s, kClearCode);
        s->started = true;
    }
    if (s->current < 0)
        s->current = *p++;
    while (p < end) {
        if (s->out.fill >= kLzwHandOn && !s->out.HandOn(pdev, node))
            return;
        // The decoder, one entry behind, widens its codes when its next entry reaches
        // 2^width - 1: until the encoder's next entry gets there every code has this width.
        // A run makes at most one entry and two output bytes per input byte.
        int widen = s->width < 12 ? (1 << s->width) - 1 : kFullTable;
        DWORD span = 0;
        if (!s->firstCode && s->nextEntry > kFirstEntry && s->nextEntry < widen) {
            span = static_cast<DWORD>(widen - s->nextEntry);
            DWORD room = (kLzwHandOn - s->out.fill) / 2;
            if (span > room)
                span = room;
            if (span > static_cast<DWORD>(end - p))
                span = static_cast<DWORD>(end - p);
        }
        if (span) {
            switch (s->width) {
            case 9: p = LzwRun<9>(s, p, p + span); break;
            case 10: p = LzwRun<10>(s, p, p + span); break;
            case 11: p = LzwRun<11>(s, p, p + span); break;
            default: p = LzwRun<12>(s, p, p + span); break;
            }
            continue;
        }
        // One byte the general way: the first code after a clear, a widening code, a full table.
        BYTE b = *p++;
        DWORD where;
        int code = LzwLookUp(s, s->current, b, &where);
        if (code >= 0) {
            s->current = code;
            continue;
        }
        LzwEmit(s, s->current);
        if (s->nextEntry == kFullTable) {
            // The table is full: the byte goes as a code of its own and a new table begins.
            LzwEmit(s, b);
            LzwEmit(s, kClearCode);
            LzwNewTable(s);
            if (p == end) {
                s->current = -1;
                break;
            }
            s->current = *p++;
            continue;
        }
        LzwEnter(s, s->current, b, where, s->nextEntry++);
        s->current = b;
    }
    if (s->out.fill >= kLzwHandOn)
        s->out.HandOn(pdev, node);
}

BOOL LzwWrite(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length) {
    LzwState* s = StateOf<LzwState>(node);
    if (!s || s->out.failed)
        return FALSE;
    LzwEncode(pdev, node, s, bytes, length);
    return !s->out.failed;
}

BOOL LzwFlush(PDEV* pdev, PSFilter* node) { return FlushBuffered<LzwState>(pdev, node); }

BOOL LzwClose(PDEV* pdev, PSFilter* node) {
    LzwState* s = StateOf<LzwState>(node);
    BOOL ok = FALSE;
    if (s && !s->out.failed) {
        if (s->current >= 0)
            LzwEmit(s, s->current);
        LzwEmit(s, kEndCode);
        if (s->bitCount) {
            s->out.data[s->out.fill++] = static_cast<BYTE>(s->bits >> 24);
            s->bitCount = 0;
        }
        ok = s->out.HandOn(pdev, node);
    }
    CloseFree(pdev, node);
    return ok;
}

// ---- callback -------------------------------------------------------------------------------------

BOOL CallbackWrite(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length) {
    PSCallbackParams* p = StateOf<PSCallbackParams>(node);
    if (!p || !p->pfn)
        return FALSE;
    return p->pfn(pdev, p->user, bytes, length);
}

BOOL CallbackFlush(PDEV*, PSFilter*) { return TRUE; }

// ---- setting up a node ------------------------------------------------------------------------------

template <class T, bool zeroed = true>
void Setup(PSFilter* node, PSFilterWriteProc write, PSFilterFlushProc flush, PSFilterCloseProc close) {
    node->pfnWrite = write;
    node->pfnFlush = flush;
    node->pfnClose = close;
    node->pState = NewState<T, zeroed>();
}

}  // namespace

// ---- strings encoded whole ------------------------------------------------------------------------------

DWORD PSEncodeASCII85(const BYTE* bytes, DWORD length, BYTE* out) {
    DWORD col = 0;
    BYTE* o = Ascii85Encode(out, col, bytes, length / 4);
    o += Ascii85Tail(bytes, length % 4, o);
    return static_cast<DWORD>(o - out);
}

DWORD PSEncodePSString(const BYTE* bytes, DWORD length, BYTE* out) {
    DWORD column = 0;
    return static_cast<DWORD>(PSStringEncode(out, column, bytes, length) - out);
}

// ---- the stack ------------------------------------------------------------------------------------------

BOOL PSFilterWriteNext(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length) {
    PSFilter* next = node->pNext;
    if (!next || !next->pfnWrite)
        return FALSE;
    if (length == 0)
        return TRUE;
    return next->pfnWrite(pdev, next, bytes, length);
}

BOOL PSFilterFlushNext(PDEV* pdev, PSFilter* node) {
    PSFilter* next = node->pNext;
    if (!next)
        return FALSE;
    return next->pfnFlush ? next->pfnFlush(pdev, next) : TRUE;
}

PSFilter* PSPushFilter(PDEV* pdev, USHORT type, const void* parameter) {
    PSFilter* previous = pdev->pTopFilter;
    PSFilter* node = static_cast<PSFilter*>(PSMemAlloc(sizeof(PSFilter)));
    if (!node) {
        EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return previous;
    }
    memset(node, 0, sizeof(*node));
    node->wType = type;
    node->pNext = previous;
    switch (type) {
    case FILTER_SPOOL:
        Setup<SpoolState>(node, SpoolWrite, SpoolFlush, SpoolClose);
        break;
    case FILTER_RUNLENGTH:
        Setup<RunLengthState>(node, RunLengthWrite, RunLengthFlush, RunLengthClose);
        break;
    case FILTER_ASCII85:
        Setup<Ascii85State, false>(node, Ascii85Write, Ascii85Flush, Ascii85Close);
        break;
    case FILTER_TBCP:
        Setup<OutBuffer>(node, TbcpWrite, FlushNextOnly, CloseFree);
        break;
    case FILTER_PSSTRING:
        Setup<PSStringState>(node, PSStringWrite, FlushBuffered<PSStringState>, CloseFree);
        break;
    case FILTER_ASCIIHEX:
        Setup<AsciiHexState>(node, AsciiHexWrite, AsciiHexFlush, AsciiHexClose);
        break;
    case FILTER_LZW:
        Setup<LzwState>(node, LzwWrite, LzwFlush, LzwClose);
        if (LzwState* s = StateOf<LzwState>(node)) {
            LzwNewTable(s);
            s->decoderNext = kFirstEntry;
            s->width = 9;
            s->current = -1;
        }
        break;
    case FILTER_DCT:
        PSSetupDCTFilter(pdev, node, static_cast<const PSDCTParams*>(parameter));
        break;
    case FILTER_FLATE:
        PSSetupFlateFilter(pdev, node, PSGetFlateLevel(pdev));
        break;
    case FILTER_CALLBACK:
        node->pfnWrite = CallbackWrite;
        node->pfnFlush = CallbackFlush;
        node->pfnClose = CloseFree;
        if (parameter) {
            node->pState = PSMemAlloc(sizeof(PSCallbackParams));
            if (node->pState)
                memcpy(node->pState, parameter, sizeof(PSCallbackParams));
        }
        break;
    default:
        break;   // a node without entries
    }
    pdev->pTopFilter = node;
    return previous;
}

BOOL PSPopFilter(PDEV* pdev) {
    PSFilter* node = pdev->pTopFilter;
    if (!node)
        return FALSE;
    BOOL ok = node->pfnClose ? node->pfnClose(pdev, node) : TRUE;
    pdev->pTopFilter = node->pNext;
    PSMemFree(node);
    return ok;
}

BOOL PSPopFiltersTo(PDEV* pdev, PSFilter* node) {
    // Only a node that is on the stack stops the popping.
    bool onStack = false;
    for (PSFilter* p = pdev->pTopFilter; p; p = p->pNext)
        if (p == node)
            onStack = true;
    if (node && !onStack)
        return FALSE;
    BOOL ok = TRUE;
    while (pdev->pTopFilter && pdev->pTopFilter != node)
        ok = PSPopFilter(pdev) && ok;
    return ok;
}

BOOL PSPopAllFilters(PDEV* pdev) { return PSPopFiltersTo(pdev, nullptr); }

// ---- compressed sections --------------------------------------------------------------------------------

BOOL PSBeginCompressedSection(PDEV* pdev) {
    if (!pdev->fSectionArmed || pdev->fSectionOpen)
        return TRUE;
    INT lzw = PSGetOption(pdev, sid::fLZW);
    INT protocol = PSGetOption(pdev, sid::fOutputProtocol);
    if (lzw == 0 || (protocol != 0 && protocol != 1))
        return TRUE;
    PSFilter* base = pdev->pTopFilter;
    if (!PSWriteString(pdev, "\ncurrentfile ", PSWRITE_DRIVER))
        return FALSE;
    if (protocol == 1 && !PSWriteString(pdev, "/ASCII85Decode filter ", PSWRITE_DRIVER))
        return FALSE;
    if (!PSWriteString(pdev, lzw == 2 ? "/FlateDecode" : "/LZWDecode", PSWRITE_DRIVER))
        return FALSE;
    if (!PSWriteString(pdev, " filter cvx exec\n", PSWRITE_DRIVER))
        return FALSE;
    pdev->pSectionBase = base;
    if (protocol == 1)
        PSPushFilter(pdev, FILTER_ASCII85, nullptr);
    PSPushFilter(pdev, lzw == 2 ? FILTER_FLATE : FILTER_LZW, nullptr);
    pdev->fSectionOpen = TRUE;
    return TRUE;
}

BOOL PSEndCompressedSection(PDEV* pdev) {
    if (!pdev->fSectionOpen)
        return TRUE;
    BOOL ok = PSPopFiltersTo(pdev, pdev->pSectionBase);
    pdev->fSectionOpen = FALSE;
    pdev->pSectionBase = nullptr;
    return PSWriteString(pdev, "\n", PSWRITE_DRIVER) && ok;
}
