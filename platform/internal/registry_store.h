// The registry store (shared by the registry and the spooler): one text file per hive under <root>/registry, shared by every process
// that uses the same root. Callers work on the in-memory tree inside read() or write(); both
// first pick up what another process saved, and write() saves the whole hive atomically
// under the hive's file lock, so concurrent read-modify-write cycles never lose an update.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace layer::reg {

enum HiveId { HIVE_CLASSES_ROOT = 0, HIVE_CURRENT_USER = 1, HIVE_LOCAL_MACHINE = 2, HIVE_COUNT = 3 };

struct Value {
    std::u16string name;
    DWORD type = 0;
    std::vector<uint8_t> data;
};

struct Key {
    std::u16string name;  // spelled as created
    std::map<std::u16string, std::unique_ptr<Key>> subkeys;  // by folded name, so sorted without case
    std::vector<Value> values;  // in creation order

    Key* child(std::u16string_view name);
    const Key* child(std::u16string_view name) const;
    Value* value(std::u16string_view name);
    const Value* value(std::u16string_view name) const;
    void set_value(std::u16string_view name, DWORD type, const void* data, size_t size);
    bool delete_value(std::u16string_view name);
};

using Path = std::vector<std::u16string>;

// Case folding used for key and value names (names compare without case, as on Windows).
std::u16string fold(std::u16string_view s);
bool equal_nocase(std::u16string_view a, std::u16string_view b);

// Splits "A\\B\\C" into components. An empty text gives no components; a leading backslash or
// an empty component inside is invalid; one trailing backslash is accepted.
bool split_path(std::u16string_view text, Path& out);

const Key* find(const Key& root, const Path& path);
Key* find(Key& root, const Path& path);
// Creates the missing keys of path; created tells whether the last one is new.
Key& create(Key& root, const Path& path, bool* created);

// Runs fn on the current state of the hive. Returns fn's result, or the store's error
// (ERROR_REGISTRY_CORRUPT for a malformed file, ERROR_REGISTRY_IO_FAILED when it cannot be read).
LONG read(HiveId hive, const std::function<LONG(const Key& root)>& fn);

// Runs fn on the current state under the hive's exclusive lock. When fn returns
// ERROR_SUCCESS and set changed, the hive is saved before the lock is released; a failed
// save is returned as ERROR_REGISTRY_IO_FAILED and leaves the file as it was.
LONG write(HiveId hive, const std::function<LONG(Key& root, bool& changed)>& fn);

// Text form of a hive (also the file format) and its parser.
std::string serialize(const Key& root, uint64_t generation);
bool parse(std::string_view text, Key& root, uint64_t& generation);

// Writes the layer makes on its own behalf (the graphics engine's list of installed fonts) are
// not the user's: while a SystemScope lives on a thread, HKEY_LOCAL_MACHINE is writable there
// for any user.
class __attribute__((visibility("default"))) SystemScope {
public:
    SystemScope();
    ~SystemScope();
    SystemScope(const SystemScope&) = delete;
    SystemScope& operator=(const SystemScope&) = delete;
};

// Whether the caller may open keys of the hive for writing: always, except under
// HKEY_LOCAL_MACHINE for a non-administrator outside a SystemScope.
bool user_may_write(HiveId hive);

// Test hook (exported): the next save of this process writes half of the new hive into its
// temporary file and then ends the process, as a crash in the middle of a save would.
__attribute__((visibility("default"))) void test_crash_in_next_save();

// Test hook (exported): from now on the registry of this process starts empty and lives in
// memory only, never read from or saved to the hive files, so that a fuzz target's millions of
// writes cost no file system calls. Call it before any registry or spooler call.
__attribute__((visibility("default"))) void test_keep_in_memory();

}  // namespace layer::reg
