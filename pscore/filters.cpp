// The output filter stack and its encoders: spool buffer, RunLength, ASCII85, TBCP quoting,
// LZW, PostScript string, ASCIIHex and callback; the compressed sections.
#include "filters_internal.h"
#include "psoption.h"
#include "win/winddi.h"
#include <cstring>
#include <new>

namespace {

constexpr DWORD kBlock = 4096;

template <class T>
T* StateOf(PSFilter* node) {
    return static_cast<T*>(node->pState);
}

template <class T>
T* NewState() {
    void* memory = PSMemAlloc(sizeof(T));
    return memory ? new (memory) T() : nullptr;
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
        memcpy(s->buffer + s->fill, bytes, length);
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
    DWORD fill;
    BOOL failed;

    // Appends n bytes, handing the buffer on when it is full.
    void Put(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD n) {
        while (n && !failed) {
            DWORD room = kBlock - fill;
            DWORD take = n < room ? n : room;
            memcpy(data + fill, bytes, take);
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
    BYTE pending[4];
    DWORD pendingCount;
    BYTE line[256];
    DWORD lineFill;
    DWORD lineLength;   // characters on the current line
    BOOL failed;
};

constexpr DWORD kAscii85Line = 250;

BOOL Ascii85HandLine(PDEV* pdev, PSFilter* node, Ascii85State* s) {
    DWORD n = s->lineFill;
    s->lineFill = 0;
    if (n && !s->failed && !PSFilterWriteNext(pdev, node, s->line, n))
        s->failed = TRUE;
    return !s->failed;
}

void Ascii85Put(PDEV* pdev, PSFilter* node, Ascii85State* s, const BYTE* chars, DWORD n) {
    for (DWORD i = 0; i < n; ++i) {
        s->line[s->lineFill++] = chars[i];
        if (++s->lineLength == kAscii85Line) {
            s->line[s->lineFill++] = '\n';
            s->lineLength = 0;
            Ascii85HandLine(pdev, node, s);
        }
    }
}

// Five base-85 digits of a group, most significant first.
void Ascii85Digits(const BYTE group[4], BYTE out[5]) {
    DWORD v = (DWORD(group[0]) << 24) | (DWORD(group[1]) << 16) | (DWORD(group[2]) << 8) | group[3];
    for (int i = 4; i >= 0; --i) {
        out[i] = static_cast<BYTE>('!' + v % 85);
        v /= 85;
    }
}

BOOL Ascii85Write(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length) {
    Ascii85State* s = StateOf<Ascii85State>(node);
    if (!s || s->failed)
        return FALSE;
    for (DWORD i = 0; i < length && !s->failed; ++i) {
        s->pending[s->pendingCount++] = bytes[i];
        if (s->pendingCount < 4)
            continue;
        s->pendingCount = 0;
        if ((s->pending[0] | s->pending[1] | s->pending[2] | s->pending[3]) == 0) {
            const BYTE z = 'z';
            Ascii85Put(pdev, node, s, &z, 1);
        } else {
            BYTE digits[5];
            Ascii85Digits(s->pending, digits);
            Ascii85Put(pdev, node, s, digits, 5);
        }
    }
    return !s->failed;
}

BOOL Ascii85Flush(PDEV* pdev, PSFilter* node) {
    Ascii85State* s = StateOf<Ascii85State>(node);
    if (!s || !Ascii85HandLine(pdev, node, s))
        return FALSE;
    return PSFilterFlushNext(pdev, node);
}

BOOL Ascii85Close(PDEV* pdev, PSFilter* node) {
    Ascii85State* s = StateOf<Ascii85State>(node);
    BOOL ok = FALSE;
    if (s && Ascii85HandLine(pdev, node, s)) {
        BYTE tail[7];
        DWORD n = 0;
        if (s->pendingCount) {
            BYTE group[4] = {0, 0, 0, 0};
            memcpy(group, s->pending, s->pendingCount);
            Ascii85Digits(group, tail);
            n = s->pendingCount + 1;
        }
        tail[n++] = '~';
        tail[n++] = '>';
        ok = PSFilterWriteNext(pdev, node, tail, n);
    }
    CloseFree(pdev, node);
    return ok;
}

// ---- TBCP quoting -------------------------------------------------------------------------------

inline bool TbcpQuoted(BYTE b) {
    switch (b) {
    case 0x01: case 0x03: case 0x04: case 0x05: case 0x11: case 0x13: case 0x14: case 0x1B: case 0x1C:
        return true;
    default:
        return false;
    }
}

BOOL TbcpWrite(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length) {
    OutBuffer* out = StateOf<OutBuffer>(node);
    if (!out)
        return FALSE;
    out->failed = FALSE;
    for (DWORD i = 0; i < length && !out->failed; ++i) {
        BYTE b = bytes[i];
        if (TbcpQuoted(b)) {
            out->Put(pdev, node, 0x01);
            out->Put(pdev, node, static_cast<BYTE>(b ^ 0x40));
        } else {
            out->Put(pdev, node, b);
        }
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

// ---- PostScript string ----------------------------------------------------------------------------

BOOL PSStringWrite(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length) {
    OutBuffer* out = StateOf<OutBuffer>(node);
    if (!out)
        return FALSE;
    out->failed = FALSE;
    for (DWORD i = 0; i < length && !out->failed; ++i) {
        BYTE b = bytes[i];
        BYTE escaped[4] = {'\\', 0, 0, 0};
        DWORD n = 2;
        switch (b) {
        case '\b': escaped[1] = 'b'; break;
        case '\t': escaped[1] = 't'; break;
        case '\n': escaped[1] = 'n'; break;
        case '\f': escaped[1] = 'f'; break;
        case '\r': escaped[1] = 'r'; break;
        case '(': case ')': case '\\': escaped[1] = b; break;
        default:
            if (b < 0x20 || b > 0x7E) {
                escaped[1] = static_cast<BYTE>('0' + (b >> 6));
                escaped[2] = static_cast<BYTE>('0' + ((b >> 3) & 7));
                escaped[3] = static_cast<BYTE>('0' + (b & 7));
                n = 4;
            } else {
                escaped[0] = b;
                n = 1;
            }
        }
        out->Put(pdev, node, escaped, n);
    }
    return out->HandOn(pdev, node);
}

// ---- ASCIIHex -----------------------------------------------------------------------------------

struct AsciiHexState {
    OutBuffer out;
    DWORD lineDigits;
};

BOOL AsciiHexWrite(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length) {
    static const BYTE kDigits[] = "0123456789ABCDEF";
    AsciiHexState* s = StateOf<AsciiHexState>(node);
    if (!s || s->out.failed)
        return FALSE;
    for (DWORD i = 0; i < length && !s->out.failed; ++i) {
        BYTE pair[3] = {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15], '\n'};
        s->lineDigits += 2;
        DWORD n = 2;
        if (s->lineDigits == 250) {
            s->lineDigits = 0;
            n = 3;
        }
        s->out.Put(pdev, node, pair, n);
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
constexpr DWORD kHashSize = 8192;
constexpr DWORD kLzwHandOn = 4080;

struct LzwState {
    // String table: (prefix code, byte) -> code, in an open-addressing hash whose keys carry
    // the table's generation, so a new table needs no clearing.
    DWORD keys[kHashSize];
    USHORT codes[kHashSize];
    DWORD generation;
    int nextEntry;      // next entry the encoder makes
    int decoderNext;    // next entry a decoder makes: it runs one code behind
    bool firstCode;     // the next code is the first after a clear code
    bool started;       // the leading clear code is written
    int current;        // code of the current string, -1 when none
    DWORD bits;         // bit accumulator, most significant bit first
    int bitCount;
    OutBuffer out;
};

int LzwWidth(const LzwState* s) {
    int width = 9;
    while (width < 12 && s->decoderNext + 1 >= (1 << width))
        ++width;
    return width;
}

void LzwEmit(PDEV* pdev, PSFilter* node, LzwState* s, int code) {
    int width = LzwWidth(s);
    s->bits = (s->bits << width) | static_cast<DWORD>(code);
    s->bitCount += width;
    while (s->bitCount >= 8) {
        s->bitCount -= 8;
        s->out.data[s->out.fill++] = static_cast<BYTE>(s->bits >> s->bitCount);
    }
    s->bits &= (1u << s->bitCount) - 1;
    if (s->out.fill >= kLzwHandOn)
        s->out.HandOn(pdev, node);
    if (code == kClearCode) {
        s->decoderNext = kFirstEntry;
        s->firstCode = true;
    } else if (code != kEndCode) {
        if (s->firstCode)
            s->firstCode = false;
        else
            ++s->decoderNext;
    }
}

void LzwNewTable(LzwState* s) {
    s->nextEntry = kFirstEntry;
    if (++s->generation == 0x1000) {
        memset(s->keys, 0, sizeof(s->keys));
        s->generation = 1;
    }
}

inline DWORD LzwKey(const LzwState* s, int prefix, BYTE b) {
    return (s->generation << 20) | (static_cast<DWORD>(prefix) << 8) | b;
}

inline DWORD LzwSlot(DWORD key) { return (key * 2654435761u) >> 19; }

void LzwEncode(PDEV* pdev, PSFilter* node, LzwState* s, const BYTE* data, DWORD n) {
    for (DWORD i = 0; i < n && !s->out.failed; ++i) {
        BYTE b = data[i];
        if (!s->started) {
            LzwEmit(pdev, node, s, kClearCode);
            s->started = true;
        }
        if (s->current < 0) {
            s->current = b;
            continue;
        }
        DWORD key = LzwKey(s, s->current, b);
        DWORD slot = LzwSlot(key);
        // Keys of an older table count as empty slots.
        while ((s->keys[slot] >> 20) == s->generation && s->keys[slot] != key)
            slot = (slot + 1) & (kHashSize - 1);
        if (s->keys[slot] == key) {
            s->current = s->codes[slot];
            continue;
        }
        if (s->nextEntry == 4095) {
            LzwEmit(pdev, node, s, s->current);
            LzwEmit(pdev, node, s, b);
            LzwEmit(pdev, node, s, kClearCode);
            LzwNewTable(s);
            s->current = -1;
            continue;
        }
        LzwEmit(pdev, node, s, s->current);
        s->keys[slot] = key;
        s->codes[slot] = static_cast<USHORT>(s->nextEntry++);
        s->current = b;
    }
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
            LzwEmit(pdev, node, s, s->current);
        LzwEmit(pdev, node, s, kEndCode);
        if (s->bitCount) {
            s->out.data[s->out.fill++] = static_cast<BYTE>(s->bits << (8 - s->bitCount));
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

template <class T>
void Setup(PSFilter* node, PSFilterWriteProc write, PSFilterFlushProc flush, PSFilterCloseProc close) {
    node->pfnWrite = write;
    node->pfnFlush = flush;
    node->pfnClose = close;
    node->pState = NewState<T>();
}

}  // namespace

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
        Setup<Ascii85State>(node, Ascii85Write, Ascii85Flush, Ascii85Close);
        break;
    case FILTER_TBCP:
        Setup<OutBuffer>(node, TbcpWrite, FlushNextOnly, CloseFree);
        break;
    case FILTER_PSSTRING:
        Setup<OutBuffer>(node, PSStringWrite, FlushNextOnly, CloseFree);
        break;
    case FILTER_ASCIIHEX:
        Setup<AsciiHexState>(node, AsciiHexWrite, AsciiHexFlush, AsciiHexClose);
        break;
    case FILTER_LZW:
        Setup<LzwState>(node, LzwWrite, LzwFlush, LzwClose);
        if (LzwState* s = StateOf<LzwState>(node)) {
            s->generation = 1;
            s->nextEntry = kFirstEntry;
            s->decoderNext = kFirstEntry;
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
    INT lzw = PSGetOption(pdev, OPTION_fLZW);
    INT protocol = PSGetOption(pdev, OPTION_fOutputProtocol);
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
