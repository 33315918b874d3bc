// Version resources (VERSION.DLL): the RT_VERSION block of a file read as data, and the values
// inside it found by path.
//
// A block is {WORD length, WORD value length, WORD type (0 binary, 1 text), key (NUL-terminated
// UTF-16), padding to a DWORD, value, padding to a DWORD, child blocks}; the root's length
// bounds the whole.
#include <algorithm>
#include <cstring>

#include "layer.h"
#include "resources.h"
#include "win/kernel.h"
#include "win/winver.h"

namespace {

WORD rd16(const uint8_t* p) {
    WORD v;
    // Copies byte by byte because p may not be aligned for a WORD.
    std::memcpy(&v, p, 2);
    return v;
}

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
size_t align4(size_t n) { return (n + 3) & ~size_t(3); }

// One parsed block. All positions are offsets from the start of the root, not of the block, so
// padding is worked out against the root and a child can replace its parent during a walk.
// value_length is the count as stored; value_bytes is the same value measured in bytes.
struct Node {
    size_t start = 0, end = 0;  // the block inside the root
    size_t value = 0, value_bytes = 0;
    WORD value_length = 0;
    size_t children = 0;
    std::u16string key;
};

// Reads the block at start, which must fit within limit.
bool read_node(const uint8_t* b, size_t start, size_t limit, Node& n) {
    if (start + 6 > limit) return false;
    WORD len = rd16(b + start), vlen = rd16(b + start + 2), type = rd16(b + start + 4);
    // A length of at least 6 also guarantees that end lies beyond start, so a walk over siblings
    // always moves forward.
    if (len < 6 || start + len > limit) return false;
    n.start = start;
    n.end = start + len;
    n.key.clear();
    size_t p = start + 6;
    for (;;) {
        if (p + 2 > n.end) return false;
        WORD c = rd16(b + p);
        p += 2;
        if (!c) break;
        n.key.push_back(char16_t(c));
    }
    n.value = align4(p);
    n.value_length = vlen;
    // Text values are counted in characters: a length of 5 with type 1 covers 10 bytes.
    n.value_bytes = type == 1 ? size_t(vlen) * 2 : vlen;
    if (n.value + n.value_bytes > n.end) {
        // Padding after the key may run past a block that has no value. With a three-letter key
        // the text ends at 14 and aligns to 16; if the block is 14 long, the value is placed at
        // its end and the child walk finds nothing.
        if (vlen) return false;
        n.value = n.end;
    }
    n.children = align4(n.value + n.value_bytes);
    return true;
}

// Returns 0 and fills out on success, otherwise an error code. The bytes are copied because the
// module they belong to is released before returning.
DWORD version_resource(LPCWSTR file, std::string& out) {
    if (!file || !*file) return ERROR_INVALID_PARAMETER;
    HMODULE m = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) return GetLastError();
    layer::ResourceData rd;
    DWORD err = 0;
    if (layer::find_resource(m, RT_VERSION, MAKEINTRESOURCEW(1), rd) && rd.size >= 6)
        out.assign(static_cast<const char*>(rd.data), rd.size);
    else
        err = ERROR_RESOURCE_TYPE_NOT_FOUND;
    FreeLibrary(m);
    return err;
}

}  // namespace

WINBASEAPI DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
    if (handle) *handle = 0;
    std::string block;
    if (DWORD err = version_resource(file, block)) {
        SetLastError(err);
        return 0;
    }
    return DWORD(block.size());
}

WINBASEAPI BOOL WINAPI GetFileVersionInfoW(LPCWSTR file, DWORD, DWORD len, LPVOID data) {
    if (!data || len < 6) {
        // A null buffer or a zero length is a bad parameter; 1 to 5 bytes cannot hold even the
        // three header words.
        SetLastError(len && data ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string block;
    if (DWORD err = version_resource(file, block)) {
        SetLastError(err);
        return FALSE;
    }
    size_t n = std::min<size_t>(len, block.size());
    std::memcpy(data, block.data(), n);
    if (n < block.size()) {
        // A shortened copy claims only what it holds, so later look-ups stay inside it.
        WORD root = rd16(reinterpret_cast<const uint8_t*>(block.data()));
        if (root > n) {
            // n is smaller than root, which is itself a WORD, so the cast loses nothing.
            WORD w = WORD(n);
            std::memcpy(data, &w, 2);
        }
    }
    return TRUE;
}

// Walks sub_block one name at a time from the root and returns a pointer into the caller's block,
// which must therefore outlive the result. *len is the stored count: characters for text, bytes
// for binary data.
WINBASEAPI BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID* buffer, PUINT len) {
    if (!block || !sub_block || !buffer || !len) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* b = static_cast<const uint8_t*>(block);
    Node node;
    // No buffer size is passed in, so the root's own length is the only bound. That is why
    // GetFileVersionInfoW lowers it in a shortened copy.
    if (!read_node(b, 0, rd16(b), node)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    std::u16string_view path(sub_block);
    while (!path.empty()) {
        while (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
        // A path of backslashes alone names no child, so the root's own value is returned.
        if (path.empty()) break;
        size_t cut = path.find(u'\\');
        std::u16string_view want = path.substr(0, cut);
        path = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(cut);
        bool found = false;
        for (size_t p = node.children; p < node.end;) {
            Node child;
            // A child that cannot be read ends the search, since its length is needed to reach the
            // next one.
            if (!read_node(b, p, node.end, child)) break;
            if (layer::equal_ci(child.key, want)) {
                node = child;
                found = true;
                break;
            }
            p = align4(child.end);
        }
        if (!found) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return FALSE;
        }
    }
    // A block that exists but holds no value, such as a pure container, is reported like one that
    // was not found.
    if (!node.value_length) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    *buffer = const_cast<uint8_t*>(b + node.value);
    *len = node.value_length;
    return TRUE;
}
