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

// UTF-16 <-> UTF-8 (unpaired surrogates become U+FFFD).
std::string to_utf8(const WCHAR* s);
std::string to_utf8(std::u16string_view s);
std::u16string from_utf8(std::string_view s);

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
