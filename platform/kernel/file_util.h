// File helpers shared by the kernel's file, profile and process services.
#pragma once
#include <string>

#include "win/types.h"

namespace layer {

// ERROR_FILE_NOT_FOUND when the folder of native exists, else ERROR_PATH_NOT_FOUND.
DWORD not_found_error(const std::string& native);
// Writes all bytes (false with errno set on failure).
bool write_all(int fd, const void* data, size_t size);
// Creates a hidden temporary file in the folder of target; returns its descriptor (or -1 with
// errno) and its path in tmp.
int make_temp_beside(const std::string& target, std::string& tmp);
// Renames from to to; without replace an existing target fails with errno EEXIST.
bool rename_file(const std::string& from, const std::string& to, bool replace);
// Removes the files of dir named prefix + <process id> (then the end of the name or "-" and
// anything) whose process no longer runs: the temporary files a process that died left behind.
// A live process's files, the caller's own among them, stay.
void remove_dead_process_files(const std::string& dir, const std::string& prefix);
// Maps a Windows folder path and creates its missing levels.
bool ensure_win_dir(const std::u16string& win, std::string& native);

}  // namespace layer
