// A folder of modules for a test, as a driver directory or an application's folder holds them:
// the modules of the build tree copied in (under their own names or others), then loaded from
// there by full path, so that whatever they load by bare name is found beside them.
#pragma once
#include <string>

#include "windows.h"

namespace testsupport {

// The layer's version-3 printer driver directory (a Windows path).
std::u16string driver_directory();

// Loads a file of the installed driver by its full path in the driver directory, as the spooler
// loads the driver's modules.
HMODULE load_driver_module(const std::string& file);

class ModuleFolder {
public:
    // A fresh folder /tmp/<prefix>-XXXXXX, removed with the fixture (it aborts when none can be
    // made).
    explicit ModuleFolder(const std::string& prefix = "modules");
    // A folder of the layer at a Windows path (the printer driver directory ...), made with its
    // parents when missing and left in place.
    explicit ModuleFolder(const std::u16string& windows_path);
    ~ModuleFolder();
    ModuleFolder(const ModuleFolder&) = delete;
    ModuleFolder& operator=(const ModuleFolder&) = delete;

    // Copies the file at the native path `from` into the folder as `name` (its own file name when
    // empty), replacing a file of that name. False when it cannot.
    bool Add(const std::string& from, const std::string& name = "");
    // The same from a Windows path (a file of the installed driver ...).
    bool Add(const std::u16string& from, const std::string& name = "");
    // The path of a file in the folder (of the folder itself when empty), as the layer's
    // functions take it.
    std::u16string Path(const std::string& file = "") const;
    // Loads a module of the folder by its full path.
    HMODULE Load(const std::string& file) const;

private:
    std::u16string dir_;
    std::string owned_;  // native path of a folder the fixture made, removed at the end
};

}  // namespace testsupport
