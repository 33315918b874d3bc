#include "module_folder.h"

#include <cstdlib>
#include <filesystem>

#include "printer_install.h"
#include "test_support.h"

namespace testsupport {

std::u16string driver_directory() { return printerinstall::DriverDirectory(); }

HMODULE load_driver_module(const std::string& file) {
    return LoadLibraryW((driver_directory() + u"\\" + W(file)).c_str());
}

ModuleFolder::ModuleFolder(const std::string& prefix) {
    std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    owned_ = tmpl;
    dir_ = W(tmpl);
}

ModuleFolder::ModuleFolder(const std::u16string& windows_path) : dir_(windows_path) {
    for (size_t at = dir_.find(u'\\', 3); at != std::u16string::npos; at = dir_.find(u'\\', at + 1))
        CreateDirectoryW(dir_.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(dir_.c_str(), nullptr);
}

ModuleFolder::~ModuleFolder() {
    if (owned_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(owned_, ec);
}

bool ModuleFolder::Add(const std::string& from, const std::string& name) { return Add(W(from), name); }

bool ModuleFolder::Add(const std::u16string& from, const std::string& name) {
    const std::string to = name.empty() ? U8(from.substr(from.find_last_of(u"\\/") + 1)) : name;
    return CopyFileW(from.c_str(), Path(to).c_str(), FALSE) != FALSE;
}

std::u16string ModuleFolder::Path(const std::string& file) const {
    return file.empty() ? dir_ : dir_ + u"\\" + W(file);
}

HMODULE ModuleFolder::Load(const std::string& file) const { return LoadLibraryW(Path(file).c_str()); }

}  // namespace testsupport
