// Module records shared by the loader and the resource services.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "win/module.h"
#include "win/types.h"

namespace layer::loader {

// A resource type or name: an integer id or an upper-case name.
struct ResId {
    bool is_int = true;
    WORD id = 0;
    std::u16string name;
    LPCWSTR as_param() const { return is_int ? MAKEINTRESOURCEW(id) : name.c_str(); }
};

struct ResEntry {
    ResId type;
    ResId name;
    WORD language = 0;
    DWORD offset = 0;  // into Module::res_bytes
    DWORD size = 0;
};

// One loaded file. Its address is the module handle.
struct Module {
    std::string path;          // native path as found
    std::u16string file_name;  // last component, for lookups by name
    dev_t dev = 0;
    ino_t ino = 0;
    bool data_file = false;    // LOAD_LIBRARY_AS_DATAFILE: resources only, no code
    bool executable = false;
    int refs = 0;
    void* dl = nullptr;        // dlopen handle (null for a data file)
    const void* link_map = nullptr;
    const WinExportEntry* exports = nullptr;
    WinEntryProc entry = nullptr;
    // The ".winres" section: in the mapped image of a code module, else read into res_bytes.
    const uint8_t* res_data = nullptr;
    size_t res_size = 0;
    std::vector<uint8_t> res_bytes;
    std::vector<ResEntry> resources;
    // The resources of each integer type and integer name (key type << 16 | name), in order,
    // and the integer types present: most lookups are by number.
    std::unordered_map<DWORD, std::vector<const ResEntry*>> by_number;
    std::unordered_set<WORD> number_types;
};

// The loader lock: held while the module list changes and while entry points run (an entry
// point may load further modules on the same thread).
std::recursive_mutex& lock();

// The record of a module handle (null: the executable); nullptr when the handle is not loaded.
Module* find(HMODULE h);

// Where a section lies in the image a file is mapped to: its address there and its size.
struct ImageSpan {
    uint32_t addr = 0;
    uint32_t size = 0;
};

// Validates the ELF header of a 32-bit x86 object and reads its ".winres" section into res.
// With in_image, a section that a loaded segment maps from the file is not read: in_image gets
// where it lies in the image instead. Returns 0, or ERROR_BAD_EXE_FORMAT / an error of opening
// the file.
DWORD read_module_file(const std::string& path, bool want_shared, std::vector<uint8_t>& res,
                       ImageSpan* in_image = nullptr);

// Parses the .res records of res_data into resources (empty records are skipped).
void parse_resources(Module& m);

}  // namespace layer::loader
