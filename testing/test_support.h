// Helpers shared by the tests.
#pragma once
#include <string>

namespace testsupport {

// The layer root of this test process (a fresh temp folder).
std::string layer_root();

// UTF-8 literal to UTF-16 and back (BMP only; enough for test texts).
std::u16string W(const std::string& utf8);
std::string U8(const std::u16string& s);

// Native path of a built module or program in the build tree's module folder.
std::string module_path(const std::string& file);

}  // namespace testsupport
