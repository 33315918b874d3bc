// FILTER_FLATE: FlateEncode through zlib, with the core heap as its memory.
#include "filters_internal.h"
#include "heap.h"
#include <cstring>
#include <zlib.h>

namespace {

constexpr DWORD kOutSize = 8192;

// ready means deflateInit succeeded and deflateEnd is owed; failed is permanent and stops further
// output.
struct FlateState {
    z_stream stream;
    BYTE out[kOutSize];
    bool ready;
    bool failed;
};

voidpf HeapAlloc(voidpf, uInt items, uInt size) {
    // Guards the 32-bit product: 65536 items of 65536 bytes would wrap to 0. Z_NULL makes zlib
    // report lack of memory.
    if (size && items > 0xFFFFFFFFu / size)
        return Z_NULL;
    return PSMemAlloc(items * size);
}

void HeapFree(voidpf, voidpf address) { PSMemFree(address); }

// Sends what the output buffer holds and rewinds it, even when the next filter fails.
bool HandOn(PDEV* pdev, PSFilter* node, FlateState* s) {
    DWORD n = kOutSize - s->stream.avail_out;
    s->stream.next_out = s->out;
    s->stream.avail_out = kOutSize;
    if (n && !PSFilterWriteNext(pdev, node, s->out, n))
        s->failed = true;
    return !s->failed;
}

BOOL FlateWrite(PDEV* pdev, PSFilter* node, const BYTE* bytes, DWORD length) {
    FlateState* s = static_cast<FlateState*>(node->pState);
    if (!s || !s->ready || s->failed)
        return FALSE;
    s->stream.next_in = const_cast<Bytef*>(bytes);
    s->stream.avail_in = length;
    // A full buffer is emptied at once, so each deflate call starts with output room.
    while (s->stream.avail_in) {
        if (deflate(&s->stream, Z_NO_FLUSH) == Z_STREAM_ERROR) {
            s->failed = true;
            return FALSE;
        }
        if (s->stream.avail_out == 0 && !HandOn(pdev, node, s))
            return FALSE;
    }
    return TRUE;
}

// Data inside zlib or in out is not forced through; it leaves as the buffer fills or at close.
BOOL FlateFlush(PDEV* pdev, PSFilter* node) { return PSFilterFlushNext(pdev, node); }

BOOL FlateClose(PDEV* pdev, PSFilter* node) {
    FlateState* s = static_cast<FlateState*>(node->pState);
    if (!s)
        return FALSE;
    bool ok = s->ready && !s->failed;
    // Repeats Z_FINISH until the stream ends: 20000 remaining bytes leave as 8192, 8192 and 3616.
    while (ok) {
        int rc = deflate(&s->stream, Z_FINISH);
        if (rc == Z_STREAM_ERROR) {
            ok = false;
            break;
        }
        if (rc == Z_STREAM_END) {
            ok = HandOn(pdev, node, s);
            break;
        }
        // Z_BUF_ERROR with room left means no progress, so the loop must stop.
        if (s->stream.avail_out == 0)
            ok = HandOn(pdev, node, s);
        else if (rc == Z_BUF_ERROR)
            ok = false;
    }
    if (s->ready)
        deflateEnd(&s->stream);
    PSMemFree(s);
    node->pState = nullptr;
    return ok;
}

}  // namespace

void PSSetupFlateFilter(PDEV* pdev, PSFilter* node, INT level) {
    node->pfnWrite = FlateWrite;
    node->pfnFlush = FlateFlush;
    node->pfnClose = FlateClose;
    auto* s = static_cast<FlateState*>(PSMemAlloc(sizeof(FlateState)));
    if (!s)
        return;
    memset(s, 0, sizeof(*s));
    node->pState = s;
    s->stream.zalloc = HeapAlloc;
    s->stream.zfree = HeapFree;
    s->stream.opaque = Z_NULL;
    // deflateInit rejects levels outside -1 to 9, so these become the default.
    if (level < -1 || level > 9)
        level = Z_DEFAULT_COMPRESSION;
    // The state stays attached with ready false: writes fail, and FlateClose still frees it.
    if (deflateInit(&s->stream, level) != Z_OK)
        return;
    s->ready = true;
    s->stream.next_out = s->out;
    s->stream.avail_out = kOutSize;
}
