// FILTER_DCT: DCTEncode through the JPEG library, with the core heap as its memory, the next
// filter as its destination, and an error exit that leaves the library by exception.
#include "filters_internal.h"
#include "heap.h"
#include <cstdio>
#include <cstring>
#include <new>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

// ---- memory manager over the core heap --------------------------------------------------------

// Virtual arrays are kept whole in memory.
struct jvirt_sarray_control {
    // Null from the request until RealizeVirtArrays allocates the rows; access before that is an
    // error.
    JSAMPARRAY rows;
    JDIMENSION samplesPerRow;
    JDIMENSION rowCount;
    boolean preZero;
    // Links the requests not yet dropped by FreePool, newest first.
    jvirt_sarray_ptr next;
};

struct jvirt_barray_control {
    JBLOCKARRAY rows;
    JDIMENSION blocksPerRow;
    JDIMENSION rowCount;
    boolean preZero;
    jvirt_barray_ptr next;
};

namespace {

struct JpegError {
    int code;
};

constexpr size_t kAlign = 32;        // the library's SIMD code expects aligned work areas
constexpr size_t kRowPadding = 64;   // and may touch a little beyond a row's last sample

// Header placed directly before each aligned work area, inside the same heap allocation, so
// freeing base releases both.
struct PoolBlock {
    PoolBlock* next;
    void* base;   // what PSMemAlloc returned
};

// Replaces cinfo->mem for one compress object. Each pool is a singly linked list of heap blocks,
// which lets a whole pool be released without tracking its separate allocations.
struct HeapMemoryManager {
    jpeg_memory_mgr pub;      // first: the library sees only this
    jpeg_memory_mgr* original;   // the manager the library created (it holds the library's own
                                 // permanent objects); destroyed after ours
    PoolBlock* pools[JPOOL_NUMPOOLS];
    jvirt_sarray_ptr sarrays;
    jvirt_barray_ptr barrays;
};

HeapMemoryManager* ManagerOf(j_common_ptr cinfo) { return reinterpret_cast<HeapMemoryManager*>(cinfo->mem); }

// Allocates one heap block per request and links it into the pool. ERREXIT1 does not return,
// because ErrorExit throws, so callers need no null check. The second argument of
// JERR_OUT_OF_MEMORY (0 to 4) tells which check failed.
void* PoolAlloc(j_common_ptr cinfo, int pool, size_t size) {
    if (pool < 0 || pool >= JPOOL_NUMPOOLS)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    // kAlign spare bytes leave room to round up whatever address the heap gives.
    size_t total = size + sizeof(PoolBlock) + kAlign;
    if (size > 0x7FFFFFFFu || total > 0x7FFFFFFFu)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    void* base = PSMemAlloc(static_cast<ULONG>(total));
    if (!base)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 2);
    uintptr_t start = reinterpret_cast<uintptr_t>(base) + sizeof(PoolBlock);
    // Rounds up to the next multiple of 32. With a 16-byte header, a base of 0x1008 gives 0x1018,
    // then 0x1020; the header goes at 0x1010, still inside the block.
    start = (start + kAlign - 1) & ~(uintptr_t)(kAlign - 1);
    PoolBlock* block = reinterpret_cast<PoolBlock*>(start) - 1;
    block->base = base;
    HeapMemoryManager* m = ManagerOf(cinfo);
    block->next = m->pools[pool];
    m->pools[pool] = block;
    return reinterpret_cast<void*>(start);
}

void* AllocSmall(j_common_ptr cinfo, int pool, size_t size) { return PoolAlloc(cinfo, pool, size); }

// Makes two blocks in the pool, the row pointers and one contiguous sample area, so FreePool
// releases both without knowing about rows.
JSAMPARRAY AllocSarray(j_common_ptr cinfo, int pool, JDIMENSION samplesPerRow, JDIMENSION rows) {
    // Padding comes before rounding, so each row starts aligned: 100 one-byte samples need 164
    // bytes and take 192.
    size_t rowBytes = (static_cast<size_t>(samplesPerRow) * sizeof(JSAMPLE) + kRowPadding + kAlign - 1) &
                      ~(kAlign - 1);
    // Dividing avoids overflow in rowBytes * rows; testing rows first avoids a division by zero.
    if (rows && rowBytes > 0x7FFFFFFFu / rows)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 3);
    JSAMPARRAY array = static_cast<JSAMPARRAY>(PoolAlloc(cinfo, pool, rows * sizeof(JSAMPROW)));
    JSAMPLE* data = static_cast<JSAMPLE*>(PoolAlloc(cinfo, pool, rowBytes * rows));
    for (JDIMENSION r = 0; r < rows; ++r)
        array[r] = data + rowBytes * r;
    return array;
}

JBLOCKARRAY AllocBarray(j_common_ptr cinfo, int pool, JDIMENSION blocksPerRow, JDIMENSION rows) {
    // No padding is needed here: a block is 64 two-byte coefficients, 128 bytes, so consecutive
    // rows stay aligned to 32.
    size_t rowBytes = static_cast<size_t>(blocksPerRow) * sizeof(JBLOCK);
    if (rows && rowBytes > 0x7FFFFFFFu / rows)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 4);
    JBLOCKARRAY array = static_cast<JBLOCKARRAY>(PoolAlloc(cinfo, pool, rows * sizeof(JBLOCKROW)));
    JBLOCK* data = static_cast<JBLOCK*>(PoolAlloc(cinfo, pool, rowBytes * rows));
    // The pointer steps in blocks, not bytes, hence blocksPerRow rather than rowBytes.
    for (JDIMENSION r = 0; r < rows; ++r)
        array[r] = data + static_cast<size_t>(blocksPerRow) * r;
    return array;
}

// Records the request without allocating samples. The unnamed last argument, the most rows
// accessed at once, does not matter because the array is held whole.
jvirt_sarray_ptr RequestVirtSarray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION samplesPerRow,
                                   JDIMENSION rows, JDIMENSION) {
    // The control record lives in the image pool and FreePool drops the lists with that pool, so
    // another pool would break that pairing.
    if (pool != JPOOL_IMAGE)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    auto* v = static_cast<jvirt_sarray_ptr>(PoolAlloc(cinfo, pool, sizeof(jvirt_sarray_control)));
    *v = {nullptr, samplesPerRow, rows, preZero, ManagerOf(cinfo)->sarrays};
    ManagerOf(cinfo)->sarrays = v;
    return v;
}

jvirt_barray_ptr RequestVirtBarray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                   JDIMENSION rows, JDIMENSION) {
    if (pool != JPOOL_IMAGE)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    auto* v = static_cast<jvirt_barray_ptr>(PoolAlloc(cinfo, pool, sizeof(jvirt_barray_control)));
    *v = {nullptr, blocksPerRow, rows, preZero, ManagerOf(cinfo)->barrays};
    ManagerOf(cinfo)->barrays = v;
    return v;
}

// Allocates what has been requested since the last call. Arrays that already have rows are
// skipped, so calling again after further requests keeps existing contents.
void RealizeVirtArrays(j_common_ptr cinfo) {
    HeapMemoryManager* m = ManagerOf(cinfo);
    for (jvirt_sarray_ptr v = m->sarrays; v; v = v->next) {
        if (v->rows)
            continue;
        v->rows = AllocSarray(cinfo, JPOOL_IMAGE, v->samplesPerRow, v->rowCount);
        if (v->preZero)
            for (JDIMENSION r = 0; r < v->rowCount; ++r)
                memset(v->rows[r], 0, v->samplesPerRow * sizeof(JSAMPLE));
    }
    for (jvirt_barray_ptr v = m->barrays; v; v = v->next) {
        if (v->rows)
            continue;
        v->rows = AllocBarray(cinfo, JPOOL_IMAGE, v->blocksPerRow, v->rowCount);
        if (v->preZero)
            for (JDIMENSION r = 0; r < v->rowCount; ++r)
                memset(v->rows[r], 0, v->blocksPerRow * sizeof(JBLOCK));
    }
}

// Returns a pointer into the full row table; nothing is swapped in or out, so the writable flag is
// ignored.
JSAMPARRAY AccessVirtSarray(j_common_ptr cinfo, jvirt_sarray_ptr v, JDIMENSION start, JDIMENSION count, boolean) {
    // The last test catches 32-bit wraparound: start 5 with count 0xFFFFFFFE sums to 3, which
    // would pass the row limit.
    if (!v->rows || start + count > v->rowCount || start + count < start)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return v->rows + start;
}

JBLOCKARRAY AccessVirtBarray(j_common_ptr cinfo, jvirt_barray_ptr v, JDIMENSION start, JDIMENSION count, boolean) {
    if (!v->rows || start + count > v->rowCount || start + count < start)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return v->rows + start;
}

void FreePool(j_common_ptr cinfo, int pool) {
    if (pool < 0 || pool >= JPOOL_NUMPOOLS)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    HeapMemoryManager* m = ManagerOf(cinfo);
    // The control records are in this pool's blocks, so the list heads must go before the memory
    // does.
    if (pool == JPOOL_IMAGE) {
        m->sarrays = nullptr;
        m->barrays = nullptr;
    }
    PoolBlock* block = m->pools[pool];
    m->pools[pool] = nullptr;
    while (block) {
        // The header is part of the block being freed, so its link is read first.
        PoolBlock* next = block->next;
        PSMemFree(block->base);
        block = next;
    }
}

// Frees the image pool before the permanent one, then lets the library's manager destroy itself.
void SelfDestruct(j_common_ptr cinfo) {
    HeapMemoryManager* m = ManagerOf(cinfo);
    for (int pool = JPOOL_NUMPOOLS - 1; pool >= 0; --pool)
        FreePool(cinfo, pool);
    // FreePool needs cinfo->mem to be ours, so the switch waits until the pools are empty. The
    // original's self_destruct in turn expects to find itself there.
    cinfo->mem = m->original;
    PSMemFree(m);
    if (cinfo->mem)
        cinfo->mem->self_destruct(cinfo);
}

// Puts the heap manager in place of the library's own.  Returns false when out of memory.
bool InstallHeapManager(j_common_ptr cinfo) {
    auto* m = static_cast<HeapMemoryManager*>(PSMemAlloc(sizeof(HeapMemoryManager)));
    if (!m)
        return false;
    memset(m, 0, sizeof(*m));
    m->original = cinfo->mem;
    // Copying first keeps the manager's plain data fields, such as its memory limit, while the
    // methods below are replaced.
    m->pub = *cinfo->mem;
    m->pub.alloc_small = AllocSmall;
    m->pub.alloc_large = AllocSmall;
    m->pub.alloc_sarray = AllocSarray;
    m->pub.alloc_barray = AllocBarray;
    m->pub.request_virt_sarray = RequestVirtSarray;
    m->pub.request_virt_barray = RequestVirtBarray;
    m->pub.realize_virt_arrays = RealizeVirtArrays;
    m->pub.access_virt_sarray = AccessVirtSarray;
    m->pub.access_virt_barray = AccessVirtBarray;
    m->pub.free_pool = FreePool;
    m->pub.self_destruct = SelfDestruct;
    cinfo->mem = &m->pub;
    return true;
}

// ---- the filter ------------------------------------------------------------------------------------

constexpr size_t kDestSize = 4096;

// Holds the library's structures by value. cinfo points at error and dest in here, so the state
// must stay at one address until DctClose frees it.
struct DctState {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    jpeg_destination_mgr dest;
    PDEV* pdev;
    PSFilter* node;
    JOCTET* buffer;
    DWORD rowSize;
    DWORD height;
    DWORD rowsWritten;
    bool created;
    // Once set it stays set: DctWrite then refuses data and DctClose skips finishing the image.
    bool failed;
};

DctState* DctOf(j_compress_ptr cinfo) { return static_cast<DctState*>(cinfo->client_data); }

// The library requires that error_exit never return. The exception is caught in PSSetupDCTFilter,
// DctWrite or DctClose, whichever made the library call.
void ErrorExit(j_common_ptr cinfo) { throw JpegError{cinfo->err->msg_code}; }
void OutputMessage(j_common_ptr) {}

void InitDestination(j_compress_ptr cinfo) {
    DctState* s = DctOf(cinfo);
    s->dest.next_output_byte = s->buffer;
    s->dest.free_in_buffer = kDestSize;
}

// Hands on the full 4096 bytes without consulting free_in_buffer, as the library's contract for
// this callback demands. It returns TRUE or throws, so output is never suspended.
boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    DctState* s = DctOf(cinfo);
    if (!PSFilterWriteNext(s->pdev, s->node, s->buffer, kDestSize))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    s->dest.next_output_byte = s->buffer;
    s->dest.free_in_buffer = kDestSize;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    DctState* s = DctOf(cinfo);
    // The unused space gives the length: 1000 bytes free means 3096 to send.
    DWORD n = static_cast<DWORD>(kDestSize - s->dest.free_in_buffer);
    if (n && !PSFilterWriteNext(s->pdev, s->node, s->buffer, n))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Any error leaves by exception, to be recorded by PSSetupDCTFilter. The order matters: error
// handler, create, memory manager, destination, parameters, start.
void Start(DctState* s, const PSDCTParams* p) {
    j_compress_ptr cinfo = &s->cinfo;
    cinfo->err = jpeg_std_error(&s->error);
    s->error.error_exit = ErrorExit;
    s->error.output_message = OutputMessage;
    // Set before creation, which clears the structure but preserves err and client_data.
    cinfo->client_data = s;
    jpeg_create_compress(cinfo);
    // Set before the next step can throw, so that DctClose destroys the object even if setup stops
    // here.
    s->created = true;
    if (!InstallHeapManager(reinterpret_cast<j_common_ptr>(cinfo)))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    // The permanent pool outlives the image and is released by jpeg_destroy_compress, so DctClose
    // does not free the buffer itself.
    s->buffer = static_cast<JOCTET*>(
        cinfo->mem->alloc_small(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kDestSize));
    s->dest.init_destination = InitDestination;
    s->dest.empty_output_buffer = EmptyOutputBuffer;
    s->dest.term_destination = TermDestination;
    cinfo->dest = &s->dest;
    if (p->cxWidth <= 0 || p->cyHeight <= 0)
        ERREXIT(cinfo, JERR_EMPTY_IMAGE);
    cinfo->image_width = static_cast<JDIMENSION>(p->cxWidth);
    cinfo->image_height = static_cast<JDIMENSION>(p->cyHeight);
    cinfo->input_components = p->fColour ? 3 : 1;
    cinfo->in_color_space = p->fColour ? JCS_RGB : JCS_GRAYSCALE;
    // Needs the input colour space, and resets the settings below, so it must precede them.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, p->iQuality, TRUE);
    cinfo->dct_method = p->fFastDCT ? JDCT_IFAST : JDCT_ISLOW;
    // Clamped here to 0 to 100, whereas the library limits the quality value itself.
    cinfo->smoothing_factor = p->iSmoothing < 0 ? 0 : (p->iSmoothing > 100 ? 100 : p->iSmoothing);
    cinfo->write_Adobe_marker = TRUE;
    s->rowSize = static_cast<DWORD>(p->cxWidth) * cinfo->input_components;
    s->height = static_cast<DWORD>(p->cyHeight);
    jpeg_start_compress(cinfo, TRUE);
}

BOOL DctWrite(PDEV*, PSFilter* node, const BYTE* bytes, DWORD length) {
    DctState* s = static_cast<DctState*>(node->pState);
    if (!s || s->failed)
        return FALSE;
    try {
        // Takes whole rows only. At 100 colour pixels a row is 300 bytes: a write of 900 gives
        // three rows, while 700 gives two and then fails on the remaining 100.
        while (length >= s->rowSize && s->rowsWritten < s->height) {
            JSAMPROW row = const_cast<JSAMPROW>(bytes);
            jpeg_write_scanlines(&s->cinfo, &row, 1);
            ++s->rowsWritten;
            bytes += s->rowSize;
            length -= s->rowSize;
        }
    } catch (const JpegError&) {
        s->failed = true;
        return FALSE;
    }
    if (length) {
        s->failed = true;   // a partial row, or rows beyond the image
        return FALSE;
    }
    return TRUE;
}

// Bytes held by the encoder or in the 4096-byte buffer stay there; just the later stages are
// flushed.
BOOL DctFlush(PDEV* pdev, PSFilter* node) { return PSFilterFlushNext(pdev, node); }

BOOL DctClose(PDEV*, PSFilter* node) {
    DctState* s = static_cast<DctState*>(node->pState);
    if (!s)
        return FALSE;
    // An image with rows missing is not finished, and the close reports failure.
    bool ok = !s->failed && s->rowsWritten == s->height;
    if (ok) {
        try {
            jpeg_finish_compress(&s->cinfo);
        } catch (const JpegError&) {
            ok = false;
        }
    }
    // Runs after failures too, since the pools and the library's own objects must still be
    // released; cinfo is inside s, so s is freed last.
    if (s->created) {
        try {
            jpeg_destroy_compress(&s->cinfo);
        } catch (const JpegError&) {
        }
    }
    PSMemFree(s);
    node->pState = nullptr;
    return ok;
}

}  // namespace

void PSSetupDCTFilter(PDEV* pdev, PSFilter* node, const PSDCTParams* params) {
    // Set before anything can fail, so a node without state still answers writes and closes with
    // FALSE.
    node->pfnWrite = DctWrite;
    node->pfnFlush = DctFlush;
    node->pfnClose = DctClose;
    void* memory = PSMemAlloc(sizeof(DctState));
    if (!memory)
        return;
    memset(memory, 0, sizeof(DctState));
    DctState* s = static_cast<DctState*>(memory);
    s->pdev = pdev;
    s->node = node;
    node->pState = s;
    if (!params) {
        s->failed = true;
        return;
    }
    try {
        Start(s, params);
    } catch (const JpegError&) {
        s->failed = true;
    }
}

// Setup returns no status, so this is how its failure can be seen. A null node or another filter
// type gives FALSE.
BOOL PSFilterDCTFailed(const PSFilter* node) {
    if (!node || node->wType != FILTER_DCT)
        return FALSE;
    const DctState* s = static_cast<const DctState*>(node->pState);
    return !s || s->failed;
}
