// Internal services shared by the areas of the platform layer (not part of the Windows
// interface the driver sees).
#pragma once
#include <string>
#include <string_view>
#include "win/types.h"

namespace layer {

// The root folder under which every Windows location lives: $WINLAYER_ROOT, or else
// $XDG_DATA_HOME/vantor-winlayer, or else ~/.local/share/vantor-winlayer. Created on first use.
// Read anew on every call so that tests can point it elsewhere.
std::string root_dir();

// Whether the current user is an administrator: false when $WINLAYER_NOT_ADMIN is set to
// anything but "0". Read at every call, so tests and front ends switch it with the variable.
// A non-administrator gets no administer, delete or install access from the spooler and no
// write access under HKEY_LOCAL_MACHINE, as a normal user on Windows XP.
bool current_user_is_admin();

// UTF-16 <-> UTF-8 (unpaired surrogates become U+FFFD).
void append_utf8(std::string& out, uint32_t code_point);
void append_utf16(std::u16string& out, uint32_t code_point);
// Decodes one well-formed UTF-8 character at s[i] (no overlongs, surrogates or values past
// U+10FFFF) and advances i; false leaves i as it was.
bool decode_utf8(std::string_view s, size_t& i, uint32_t& code_point);
std::string to_utf8(const WCHAR* s);
std::string to_utf8(std::u16string_view s);
std::u16string from_utf8(std::string_view s);

// Upper case of one UTF-16 unit for case-insensitive names (ASCII, Latin-1, Latin Extended-A,
// Greek, Cyrillic and the full-width Latin letters).
inline char16_t fold_upper(char16_t c) {
    if (c >= u'a' && c <= u'z') return char16_t(c - 0x20);
    if (c < 0x80) return c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 0x20);
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs: mostly even upper / odd lower, shifted by one in 0x139-0x148
        // and 0x179-0x17E.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : char16_t(c - 1);
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c & 1) ? char16_t(c - 1) : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 0x20);
    if (c >= 0x430 && c <= 0x44F) return char16_t(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return char16_t(c - 0x50);
    if (c >= 0xFF41 && c <= 0xFF5A) return char16_t(c - 0x20);
    return c;
}

inline bool equal_ci(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold_upper(a[i]) != fold_upper(b[i])) return false;
    return true;
}

// Maps a Windows path ("C:\\WINDOWS\\win.ini", "\\dir\\f", "rel\\f") or a native absolute path
// ("/tmp/x") to a native path. Components resolve case-insensitively against what exists; the
// missing tail keeps its spelling. Relative paths are relative to the current directory.
// Returns false for an invalid path (empty, a drive that is not a letter, "..", embedded NUL).
bool map_path(const WCHAR* win_path, std::string& native);
bool map_path(std::u16string_view win_path, std::string& native);

// The Windows spelling of a native path: under the root it is "C:\\..." with backslashes;
// elsewhere it is the native path itself.
std::u16string native_to_win(const std::string& native);

// Thread-local last error (SetLastError/GetLastError store here).
void set_error(DWORD code);
DWORD get_error();

// Maps errno to the closest Windows error code.
DWORD error_from_errno(int err);

}  // namespace layer
