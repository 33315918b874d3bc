// Helpers shared by the tests.
#pragma once
#include <string>

#include "windows.h"

namespace testsupport {

// The layer root of this test process (a fresh temp folder).
std::string layer_root();

// UTF-8 literal to UTF-16 and back (BMP only; enough for test texts).
std::u16string W(const std::string& utf8);
std::string U8(const std::u16string& s);

// Native path of one of the driver's files (a deliverable or prnctl) in the build tree's driver
// directory.
std::string module_path(const std::string& file);

// Native path of a test program or test module (a test double) in the build tree's test folder.
std::string test_path(const std::string& file);

// Native path of a build-time generator (mkpfm ...) in the build tree's tool folder.
std::string tool_path(const std::string& file);

// The installed-printer fixture: the driver and the four model printers installed in this
// process from the build's module folder, as `prnctl install` does. "" or what failed.
std::string install_printers();

// A file's bytes, or "<missing>" when it cannot be opened.
std::string read_file(const std::string& path);

// Writes a file (and its folders) with the given bytes.
void write_file(const std::string& path, const std::string& bytes);

// How often `what` stands in `s`, not overlapping.
inline size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

// An export of a module as a function of its own type.
template <class F>
F proc(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace testsupport
