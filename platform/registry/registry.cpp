// Reg* functions over the registry store. A key handle names a hive and a path, so that a
// key deleted (by this or another process) while a handle is open is noticed at the next call.
#include <cstring>
#include <map>
#include <mutex>

#include "layer.h"
#include "handle_table.h"
#include "registry_store.h"
#include "win/registry.h"

namespace {

using layer::reg::HiveId;
using layer::reg::Key;
using layer::reg::Path;

// What an open handle stands for. It keeps a path and no pointer into the tree, because the tree
// may be reloaded or changed between calls. access holds the rights settled when the key was
// opened, and later calls test against those.
struct KeyHandle {
    HiveId hive;
    Path path;
    REGSAM access;
};

layer::HandleTable<const KeyHandle, HKEY>& handles() {
    // Allocated once and never deleted, so the table still exists if a static destructor closes a
    // key during exit.
    static auto* t = new layer::HandleTable<const KeyHandle, HKEY>(0x1000);
    return *t;
}

// The rights that change a key or its values.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// Generic rights as key rights; MAXIMUM_ALLOWED is what the user may have.
REGSAM map_access(REGSAM sam, HiveId hive) {
    // The generic bits are taken out and replaced by the key rights they stand for; specific
    // rights pass through unchanged.
    REGSAM out = sam & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
    if (sam & GENERIC_READ) out |= KEY_READ;
    if (sam & GENERIC_WRITE) out |= KEY_WRITE;
    if (sam & GENERIC_EXECUTE) out |= KEY_EXECUTE;
    if (sam & GENERIC_ALL) out |= KEY_ALL_ACCESS;
    // This bit alone never leads to a refusal: where the user may not write, it yields KEY_READ,
    // which holds none of the write rights that denied() looks for.
    if (sam & MAXIMUM_ALLOWED) out |= layer::reg::user_may_write(hive) ? KEY_ALL_ACCESS : KEY_READ;
    return out;
}

// A request for rights the user does not have under this hive.
bool denied(REGSAM access, HiveId hive) { return (access & kWriteRights) && !layer::reg::user_may_write(hive); }

// Resolves a handle (predefined or opened) to its hive, path and access.
bool resolve(HKEY key, KeyHandle& out) {
    uintptr_t v = reinterpret_cast<uintptr_t>(key);
    // The three predefined roots are recognised by value and never enter the table. Subtracting
    // the base gives the hive number, 0x80000001 becoming 1, so HiveId must keep the same order.
    if (v == 0x80000000u || v == 0x80000001u || v == 0x80000002u) {
        out.hive = HiveId(v - 0x80000000u);
        out.path.clear();
        out.access = layer::reg::user_may_write(out.hive) ? KEY_ALL_ACCESS : KEY_READ;
        return true;
    }
    auto h = handles().find(key);
    if (!h) return false;
    // The entry is copied, so the caller goes on with its own path and rights even if another
    // thread closes the handle.
    out = *h;
    return true;
}

HKEY new_handle(KeyHandle h) { return handles().add(std::make_shared<const KeyHandle>(std::move(h))); }

Path join(const Path& base, const Path& rel) {
    Path p = base;
    p.insert(p.end(), rel.begin(), rel.end());
    return p;
}

// A null name counts as an empty one: the key itself for a sub-key, the unnamed value for a value.
std::u16string_view name_of(LPCWSTR s) { return s ? std::u16string_view(s) : std::u16string_view(); }

// Copies a name with its NUL into a buffer of *cch characters; *cch becomes the length.
LONG copy_name(const std::u16string& name, LPWSTR buf, LPDWORD cch) {
    if (!buf || !cch) return ERROR_INVALID_PARAMETER;
    // The capacity must include the NUL, but the length handed back does not: "Run" needs 4 and
    // reports 3. When the buffer is too small *cch is left as it was, so the needed size is not
    // reported.
    if (*cch < name.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(buf, name.data(), name.size() * sizeof(WCHAR));
    buf[name.size()] = 0;
    *cch = DWORD(name.size());
    return ERROR_SUCCESS;
}

// Fills type and data the way RegQueryValueExW does.
LONG copy_value(const layer::reg::Value& v, LPDWORD type, LPBYTE data, LPDWORD cb) {
    if (data && !cb) return ERROR_INVALID_PARAMETER;
    // The type is delivered even when the data turns out not to fit.
    if (type) *type = v.type;
    if (!cb) return ERROR_SUCCESS;
    DWORD size = DWORD(v.data.size());
    // Without a data pointer this is a size query: it succeeds and leaves the size in *cb.
    if (data) {
        if (*cb < size) {
            *cb = size;
            return ERROR_MORE_DATA;
        }
        if (size) std::memcpy(data, v.data.data(), size);
    }
    *cb = size;
    return ERROR_SUCCESS;
}

}  // namespace

// The key must already exist. The path is walked in the store, the rights are tested afterwards,
// and the new handle remembers the names as the store spells them.
WINBASEAPI LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                     PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    KeyHandle base;
    if (!resolve(hKey, base)) return ERROR_INVALID_HANDLE;
    Path rel;
    if (!layer::reg::split_path(name_of(lpSubKey), rel)) return ERROR_BAD_PATHNAME;
    KeyHandle h{base.hive, join(base.path, rel), map_access(samDesired, base.hive)};
    Path stored;  // the spelling in the store
    LONG rc = layer::reg::read(h.hive, [&](const Key& root) -> LONG {
        const Key* k = &root;
        for (auto& part : h.path) {
            k = k->child(part);
            // Two failures are told apart here: if the key behind hKey is itself gone the answer
            // is ERROR_KEY_DELETED, and if merely something below it is absent it is
            // ERROR_FILE_NOT_FOUND. A predefined root has an empty path and cannot be gone.
            if (!k) return base.path.empty() || layer::reg::find(root, base.path) ? ERROR_FILE_NOT_FOUND
                                                                                   : ERROR_KEY_DELETED;
            stored.push_back(k->name);
        }
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    // Tested after the walk, so an absent key is reported as not found even to a user who would
    // have been refused.
    if (denied(h.access, h.hive)) return ERROR_ACCESS_DENIED;
    h.path = std::move(stored);
    *phkResult = new_handle(std::move(h));
    return ERROR_SUCCESS;
}

WINBASEAPI LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                                       DWORD dwOptions, REGSAM samDesired,
                                       LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                       LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    KeyHandle base;
    if (!resolve(hKey, base)) return ERROR_INVALID_HANDLE;
    Path rel;
    if (!layer::reg::split_path(name_of(lpSubKey), rel)) return ERROR_BAD_PATHNAME;
    KeyHandle h{base.hive, join(base.path, rel), map_access(samDesired, base.hive)};
    bool created = false;
    // The look-up and the creation run inside one write(), so with file-backed hives no other
    // process can create or delete the key between them.
    LONG rc = layer::reg::write(h.hive, [&](Key& root, bool& changed) -> LONG {
        if (!layer::reg::find(root, base.path)) return ERROR_KEY_DELETED;
        if (denied(h.access, h.hive)) return ERROR_ACCESS_DENIED;
        if (!layer::reg::find(root, h.path)) {
            // Creating needs the right on the handle passed in and also the user's right to the
            // hive. Opening an existing key skips this and depends on the requested rights alone.
            if (!(base.access & KEY_CREATE_SUB_KEY) || denied(KEY_CREATE_SUB_KEY, h.hive)) return ERROR_ACCESS_DENIED;
            layer::reg::create(root, h.path, &created);
            // Only this flag makes write() save the hive; opening an existing key leaves the file
            // untouched.
            changed = true;
        }
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    // created speaks of the last name in the path. Parents that had to be made on the way are not
    // reported separately.
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = new_handle(std::move(h));
    return ERROR_SUCCESS;
}

WINBASEAPI LONG WINAPI RegCloseKey(HKEY hKey) {
    uintptr_t v = reinterpret_cast<uintptr_t>(hKey);
    // Predefined roots have no table entry, so closing one succeeds and changes nothing; it can be
    // used again afterwards.
    if (v >= 0x80000000u && v <= 0x80000002u) return ERROR_SUCCESS;
    return handles().remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

WINBASEAPI LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                        LPBYTE lpData, LPDWORD lpcbData) {
    KeyHandle h;
    if (!resolve(hKey, h)) return ERROR_INVALID_HANDLE;
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    // Decided by the rights stored in the handle, before the store is opened at all.
    if (!(h.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    return layer::reg::read(h.hive, [&](const Key& root) -> LONG {
        const Key* k = layer::reg::find(root, h.path);
        // Another handle or process may have deleted the key since it was opened; the path is
        // looked up again on each call for this reason.
        if (!k) return ERROR_KEY_DELETED;
        const layer::reg::Value* v = k->value(name_of(lpValueName));
        if (!v) return ERROR_FILE_NOT_FOUND;
        return copy_value(*v, lpType, lpData, lpcbData);
    });
}

WINBASEAPI LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                                      const BYTE* lpData, DWORD cbData) {
    KeyHandle h;
    if (!resolve(hKey, h)) return ERROR_INVALID_HANDLE;
    // A null pointer is accepted with a count of 0 and stores an empty value.
    if (!lpData && cbData) return ERROR_NOACCESS;
    if (!(h.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    return layer::reg::write(h.hive, [&](Key& root, bool& changed) -> LONG {
        Key* k = layer::reg::find(root, h.path);
        if (!k) return ERROR_KEY_DELETED;
        // The bytes are kept exactly as given. Nothing here adds a NUL to text or checks the size
        // against the type.
        k->set_value(name_of(lpValueName), dwType, lpData, cbData);
        changed = true;
        return ERROR_SUCCESS;
    });
}

WINBASEAPI LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    KeyHandle h;
    if (!resolve(hKey, h)) return ERROR_INVALID_HANDLE;
    if (!(h.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    return layer::reg::write(h.hive, [&](Key& root, bool& changed) -> LONG {
        Key* k = layer::reg::find(root, h.path);
        if (!k) return ERROR_KEY_DELETED;
        // Returns before changed is set, so a failed delete causes no save.
        if (!k->delete_value(name_of(lpValueName))) return ERROR_FILE_NOT_FOUND;
        changed = true;
        return ERROR_SUCCESS;
    });
}

// An empty, non-null lpSubKey deletes the key that hKey refers to. Handles still open on a deleted
// key stay in the table and get ERROR_KEY_DELETED from calls that look the key up.
WINBASEAPI LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    KeyHandle h;
    if (!resolve(hKey, h)) return ERROR_INVALID_HANDLE;
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    Path rel;
    if (!layer::reg::split_path(lpSubKey, rel)) return ERROR_BAD_PATHNAME;
    Path path = join(h.path, rel);
    if (path.empty()) return ERROR_ACCESS_DENIED;  // a hive root cannot be deleted
    // Asks whether the user may write to this hive; the rights stored in the handle are not
    // consulted.
    if (denied(DELETE, h.hive)) return ERROR_ACCESS_DENIED;
    return layer::reg::write(h.hive, [&](Key& root, bool& changed) -> LONG {
        if (!layer::reg::find(root, h.path)) return ERROR_KEY_DELETED;
        // The last name is split off because the entry has to be erased from its parent. The check
        // for an empty path above guarantees that there is a last name.
        Path parent_path(path.begin(), path.end() - 1);
        Key* parent = layer::reg::find(root, parent_path);
        Key* k = parent ? parent->child(path.back()) : nullptr;
        if (!k) return ERROR_FILE_NOT_FOUND;
        // Sub-keys have to be deleted first; the key's own values go with it.
        if (!k->subkeys.empty()) return ERROR_ACCESS_DENIED;
        // subkeys is indexed by the folded name, so the raw spelling would not find the entry. k
        // is no longer valid after this.
        parent->subkeys.erase(layer::reg::fold(path.back()));
        changed = true;
        return ERROR_SUCCESS;
    });
}

WINBASEAPI LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                                     LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                                     PFILETIME lpftLastWriteTime) {
    KeyHandle h;
    if (!resolve(hKey, h)) return ERROR_INVALID_HANDLE;
    if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
    if (!(h.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    return layer::reg::read(h.hive, [&](const Key& root) -> LONG {
        const Key* k = layer::reg::find(root, h.path);
        if (!k) return ERROR_KEY_DELETED;
        // The index is a position in the container's current order, so adding or deleting sub-keys
        // during an enumeration can shift what a later index returns.
        if (dwIndex >= k->subkeys.size()) return ERROR_NO_MORE_ITEMS;
        auto it = k->subkeys.begin();
        std::advance(it, dwIndex);
        LONG rc = copy_name(it->second->name, lpName, lpcchName);
        if (rc != ERROR_SUCCESS) return rc;
        // No class is stored, so an empty one is reported, provided there is room for its NUL.
        if (lpClass && lpcchClass && *lpcchClass) {
            lpClass[0] = 0;
            *lpcchClass = 0;
        }
        // No write times are kept either; the caller gets zero.
        if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

WINBASEAPI LONG WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                     LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    KeyHandle h;
    if (!resolve(hKey, h)) return ERROR_INVALID_HANDLE;
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    if (!(h.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    return layer::reg::read(h.hive, [&](const Key& root) -> LONG {
        const Key* k = layer::reg::find(root, h.path);
        if (!k) return ERROR_KEY_DELETED;
        if (dwIndex >= k->values.size()) return ERROR_NO_MORE_ITEMS;
        const layer::reg::Value& v = k->values[dwIndex];
        // The name goes first. If it does not fit, type and data are untouched; if the data does
        // not fit, *lpcchValueName already holds the name's length and must be set to the capacity
        // again before a retry.
        LONG rc = copy_name(v.name, lpValueName, lpcchValueName);
        if (rc != ERROR_SUCCESS) return rc;
        return copy_value(v, lpType, lpData, lpcbData);
    });
}
