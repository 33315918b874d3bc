// Resources of loaded modules for the layer's own services (engine resources, dialogs).
#pragma once
#include <functional>

#include "win/types.h"

namespace layer {

struct ResourceData {
    const void* data = nullptr;  // valid while the module stays loaded
    DWORD size = 0;
    WORD language = 0;
};

// Finds a resource of a module (null: the executable) by type and name, each an integer id
// (MAKEINTRESOURCEW) or a name compared ignoring case. language 0 picks among the languages as
// FindResourceW does; any other value as FindResourceExW does. Sets no error code.
bool find_resource(HMODULE module, LPCWSTR type, LPCWSTR name, ResourceData& out, WORD language = 0);

struct ResourceInfo {
    LPCWSTR type;  // MAKEINTRESOURCEW(id) or a name (upper case, as the resource compiler wrote it)
    LPCWSTR name;
    WORD language;
    const void* data;
    DWORD size;
};

// Calls fn for each resource of the module (of one type when type is not null) in the order of the
// module's resource data, until fn returns false. False for a module handle that is not loaded.
bool enum_resources(HMODULE module, LPCWSTR type, const std::function<bool(const ResourceInfo&)>& fn);

}  // namespace layer
