/*
 * Holds the basics the layer's kernel code builds on: the last error code, the data root folder,
 * the administrator switch and the conversions between UTF-8 and UTF-16. The error code is one
 * thread-local variable, reached by set_error and get_error inside the layer and by SetLastError
 * and GetLastError from programs, so both sides see the same value. Text is converted one code
 * point at a time, and malformed input turns into U+FFFD instead of an error. After a failed
 * system call, error_from_errno gives the code to pass to set_error.
 */
#include "layer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "win/kernel.h"

namespace layer {

namespace {
thread_local DWORD t_last_error = 0;

// Calls mkdir for each prefix that ends at a slash or at the end of the path: "/a/b" makes "/a",
// then "/a/b". Levels that exist already just fail with EEXIST, so results are not looked at.
void make_dirs(const std::string& path) {
    std::string cur;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!cur.empty()) mkdir(cur.c_str(), 0755);
        }
        if (i < path.size()) cur.push_back(path[i]);
    }
}
}  // namespace

// The environment is read again at every call, and a variable set to an empty string counts as
// unset.
std::string root_dir() {
    std::string root;
    if (const char* r = std::getenv("WINLAYER_ROOT"); r && *r) {
        root = r;
    } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
        root = std::string(x) + "/vantor-winlayer";
    } else {
        const char* home = std::getenv("HOME");
        root = std::string(home && *home ? home : "/tmp") + "/.local/share/vantor-winlayer";
    }
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    struct stat st;
    if (stat(root.c_str(), &st) != 0) make_dirs(root);
    return root;
}

// Unset, empty and "0" all mean administrator; any other value means not.
bool current_user_is_admin() {
    const char* v = std::getenv("WINLAYER_NOT_ADMIN");
    return !(v && *v && std::strcmp(v, "0") != 0);
}

void append_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // Example: U+20AC gives E2 82 AC, that is 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C.
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::string to_utf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra ++i
            // steps over the second half, which would otherwise be read as a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form.
            c = 0xFFFD;
        }
        append_utf8(out, c);
    }
    return out;
}

std::string to_utf8(const WCHAR* s) {
    if (!s) return {};
    return to_utf8(std::u16string_view(s));
}

void append_utf16(std::u16string& out, uint32_t c) {
    if (c >= 0x10000) {
        // Example: 0x1F600 leaves 0xF600, whose upper part 0x3D gives D83D and whose low ten bits
        // 0x200 give DE00.
        c -= 0x10000;
        out.push_back(char16_t(0xD800 + (c >> 10)));
        out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(char16_t(c));
    }
}

// Changes i and code_point only on success. After a failure the caller has to move i itself, or it
// would meet the same byte again.
bool decode_utf8(std::string_view s, size_t& i, uint32_t& code_point) {
    if (i >= s.size()) return false;
    unsigned char b = s[i];
    uint32_t c;
    size_t n;
    if (b < 0x80) { c = b; n = 1; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; n = 2; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; n = 3; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; n = 4; }
    else return false;
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
        unsigned char cb = s[i + k];
        if ((cb & 0xC0) != 0x80) return false;
        c = (c << 6) | (cb & 0x3F);
    }
    // The smallest code point that needs n bytes, indexed by n. C0 80 decodes to 0, which is below
    // 0x80, and is refused as an overlong form.
    static const uint32_t min_for[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < min_for[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += n;
    code_point = c;
    return true;
}

std::u16string from_utf8(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        uint32_t c;
        if (decode_utf8(s, i, c)) {
            append_utf16(out, c);
        } else {
            out.push_back(0xFFFD);
            // Skipping one byte only keeps what follows a broken sequence: E2 41 gives U+FFFD and
            // then "A".
            ++i;
        }
    }
    return out;
}

void set_error(DWORD code) { t_last_error = code; }
DWORD get_error() { return t_last_error; }

DWORD error_from_errno(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC: return ERROR_DISK_FULL;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EPIPE: return ERROR_BROKEN_PIPE;
    // An errno without a case above still becomes an error code, so a failure can't pass for
    // success.
    default: return ERROR_INVALID_FUNCTION;
    }
}

}  // namespace layer

WINBASEAPI DWORD WINAPI GetLastError(void) { return layer::get_error(); }
WINBASEAPI void WINAPI SetLastError(DWORD code) { layer::set_error(code); }
