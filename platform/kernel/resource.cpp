// Resources: the 32-bit .res records in a module's ".winres" section.
//
// A record is {DWORD data size, DWORD header size, type, name, DWORD-aligned: DWORD data
// version, WORD memory flags, WORD language, DWORD version, DWORD characteristics}, then the
// data, padded to a DWORD. A type or name is 0xFFFF followed by a WORD id, or a NUL-terminated
// UTF-16 name. Records of type 0 (the empty record at the start of each .res file) are skipped.
#include <cstring>

#include "layer.h"
#include "loader_impl.h"
#include "path_util.h"
#include "resources.h"
#include "win/kernel.h"

namespace layer::loader {

namespace {

// pick_language falls back to this when neither the wanted language nor the neutral one is there.
constexpr WORD kEnglishUS = 0x0409;

// Copies the bytes because a field in the raw section may not be aligned for a direct read.
WORD rd16(const uint8_t* p) {
    WORD v;
    std::memcpy(&v, p, 2);
    return v;
}

DWORD rd32(const uint8_t* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}

// Reads a type or name at p and moves p behind it, with no read at or past end. FF FF 06 00 gives
// id 6 and moves p by 4; a name moves it past its terminator. False means that the field does not
// fit.
bool read_id(const uint8_t* b, size_t& p, size_t end, ResId& out) {
    if (p + 2 > end) return false;
    if (rd16(b + p) == 0xFFFF) {
        if (p + 4 > end) return false;
        out.is_int = true;
        out.id = rd16(b + p + 2);
        p += 4;
        return true;
    }
    out.is_int = false;
    out.name.clear();
    while (true) {
        if (p + 2 > end) return false;
        WORD c = rd16(b + p);
        p += 2;
        if (c == 0) return true;
        out.name.push_back(char16_t(c));
    }
}

// param is either a small number in the pointer itself or a pointer to text, so it must be tested
// before it is followed. Ids match only ids, names only names, ignoring case.
bool matches(const ResId& id, LPCWSTR param) {
    if (IS_INTRESOURCE(param)) return id.is_int && id.id == LOWORD(param);
    return !id.is_int && equal_ci(id.name, param);
}

// found must not be empty, as the last resort is its first entry. Among equals the earlier record
// wins. If 0x0407 is wanted and only 0x0409 and 0x0807 exist, 0x0807 is chosen, for it shares the
// primary language.
const ResEntry* pick_language(const std::vector<const ResEntry*>& found, WORD language) {
    auto exact = [&](WORD lang) -> const ResEntry* {
        for (const ResEntry* e : found)
            if (e->language == lang) return e;
        return nullptr;
    };
    auto primary = [&](WORD lang) -> const ResEntry* {
        for (const ResEntry* e : found)
            if (PRIMARYLANGID(e->language) == PRIMARYLANGID(lang)) return e;
        return nullptr;
    };
    const ResEntry* e = nullptr;
    // 0 means that the caller named no language, so the user's default comes into play.
    if (language == 0) {
        const WORD thread_language = GetUserDefaultLangID();
        // Neutral, the thread's language, English (US), neutral default, then any.
        if (!(e = exact(0)) && !(e = exact(thread_language)) && !(e = primary(thread_language)) &&
            !(e = exact(kEnglishUS)) && !(e = exact(MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT))))
            e = found.front();
    } else {
        // The language, its primary language, neutral, English, then any.
        if (!(e = exact(language)) && !(e = exact(MAKELANGID(PRIMARYLANGID(language), SUBLANG_NEUTRAL))) &&
            !(e = primary(language)) && !(e = exact(0)) && !(e = exact(kEnglishUS)) &&
            !(e = primary(kEnglishUS)))
            e = found.front();
    }
    return e;
}

// Finds a resource; on failure err gets the Windows error code.
const ResEntry* find_entry(const Module& m, LPCWSTR type, LPCWSTR name, WORD language, DWORD& err) {
    if (m.resources.empty()) {
        err = ERROR_RESOURCE_DATA_NOT_FOUND;
        return nullptr;
    }
    if (IS_INTRESOURCE(type) && IS_INTRESOURCE(name)) {
        // The key has the type in the high half and the name in the low half: type 6, name 5 is
        // 0x00060005.
        auto it = m.by_number.find(DWORD(LOWORD(type)) << 16 | LOWORD(name));
        if (it != m.by_number.end()) return pick_language(it->second, language);
        err = m.number_types.count(LOWORD(type)) ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
        return nullptr;
    }
    // With text in either place the number index cannot help, so all records are scanned.
    // type_seen serves to choose the error.
    bool type_seen = false;
    std::vector<const ResEntry*> found;
    for (const ResEntry& e : m.resources) {
        if (!matches(e.type, type)) continue;
        type_seen = true;
        if (matches(e.name, name)) found.push_back(&e);
    }
    if (found.empty()) {
        err = type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
        return nullptr;
    }
    return pick_language(found, language);
}

// The given module when it holds the resource handle, else nullptr.
Module* owner_of(HMODULE module, HRSRC res) {
    // A handle is the address of a ResEntry. Only addresses are compared here, so a handle from
    // another module is turned down without being read.
    auto holds = [res](const Module* m) {
        auto* e = reinterpret_cast<const ResEntry*>(res);
        return m && !m->resources.empty() && e >= m->resources.data() && e < m->resources.data() + m->resources.size();
    };
    Module* m = find(module);
    return holds(m) ? m : nullptr;
}

// Points into the module's own section; nothing is copied.
const uint8_t* data_of(const Module& m, const ResEntry& e) { return m.res_data + e.offset; }

}  // namespace

// Rebuilds the record list and both indexes. A malformed record ends the parse, and those before
// it are kept.
void parse_resources(Module& m) {
    m.resources.clear();
    m.by_number.clear();
    m.number_types.clear();
    const uint8_t* b = m.res_data;
    const size_t size = b ? m.res_size : 0;
    size_t pos = 0;
    while (pos + 8 <= size) {
        DWORD data_size = rd32(b + pos);
        DWORD header_size = rd32(b + pos + 4);
        if (data_size == 0 && header_size == 0) {  // alignment between .res files
            pos += 4;
            continue;
        }
        // 24 is the two sizes plus the 16 bytes of fixed fields. The limits are subtracted, not
        // added, so that huge sizes cannot overflow, and the data check relies on the header check
        // before it.
        if (header_size < 24 || header_size > size - pos || data_size > size - pos - header_size) break;
        const size_t header_end = pos + header_size;
        size_t p = pos + 8;
        ResEntry e;
        if (!read_id(b, p, header_end, e.type) || !read_id(b, p, header_end, e.name)) break;
        // Rounds up relative to the start of the record: a numeric type and the name "AB" end at
        // 18, so the fixed fields begin at 20.
        p = pos + ((p - pos + 3) & ~size_t(3));
        if (p + 16 > header_end) break;
        // The language follows the data version (4 bytes) and the memory flags (2 bytes).
        e.language = rd16(b + p + 6);
        e.offset = DWORD(header_end);
        e.size = data_size;
        if (!(e.type.is_int && e.type.id == 0)) m.resources.push_back(std::move(e));
        pos = header_end + data_size;
        // This may step past the end of the section; the loop condition then stops before size -
        // pos is computed.
        pos = (pos + 3) & ~size_t(3);
    }
    // A separate pass, because push_back can move the entries and leave pointers to them dangling.
    // For the same reason resources must not grow while by_number or a handle is in use.
    for (const ResEntry& e : m.resources) {
        if (!e.type.is_int) continue;
        // A numeric type with a text name is counted here but not in by_number, so a search by two
        // numbers can still report that the type exists.
        m.number_types.insert(e.type.id);
        if (e.name.is_int) m.by_number[DWORD(e.type.id) << 16 | e.name.id].push_back(&e);
    }
}

}  // namespace layer::loader

namespace layer {

// out is filled only on success, and its data points into the module.
bool find_resource(HMODULE module, LPCWSTR type, LPCWSTR name, ResourceData& out, WORD language) {
    std::lock_guard<std::recursive_mutex> guard(loader::lock());
    loader::Module* m = loader::find(module);
    if (!m) return false;
    DWORD err;
    const loader::ResEntry* e = loader::find_entry(*m, type, name, language, err);
    if (!e) return false;
    out.data = loader::data_of(*m, *e);
    out.size = e->size;
    out.language = e->language;
    return true;
}

// fn runs with the loader lock held; the lock is recursive, so fn may call these functions again
// on the same thread. A null type takes all records. If fn returns false the walk stops, yet the
// result is still true; false means an unknown module.
bool enum_resources(HMODULE module, LPCWSTR type, const std::function<bool(const ResourceInfo&)>& fn) {
    std::lock_guard<std::recursive_mutex> guard(loader::lock());
    loader::Module* m = loader::find(module);
    if (!m) return false;
    for (const loader::ResEntry& e : m->resources) {
        if (type && !loader::matches(e.type, type)) continue;
        ResourceInfo info{e.type.as_param(), e.name.as_param(), e.language, loader::data_of(*m, e), e.size};
        if (!fn(info)) break;
    }
    return true;
}

}  // namespace layer

using layer::loader::Module;
using layer::loader::ResEntry;

WINBASEAPI HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) {
    std::lock_guard<std::recursive_mutex> guard(layer::loader::lock());
    Module* m = layer::loader::find(hModule);
    if (!m) {
        layer::set_error(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    DWORD err = 0;
    const ResEntry* e = layer::loader::find_entry(*m, lpType, lpName, wLanguage, err);
    if (!e) {
        layer::set_error(err);
        return nullptr;
    }
    // The entry's address serves as the handle, which LoadResource and SizeofResource turn back
    // after asking owner_of.
    return reinterpret_cast<HRSRC>(const_cast<ResEntry*>(e));
}

WINBASEAPI HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
    // Name and type change places between the two functions. The neutral language is 0, which
    // selects the first search order in pick_language.
    return FindResourceExW(hModule, lpType, lpName, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
}

WINBASEAPI HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
    std::lock_guard<std::recursive_mutex> guard(layer::loader::lock());
    Module* m = hResInfo ? layer::loader::owner_of(hModule, hResInfo) : nullptr;
    if (!m) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* e = reinterpret_cast<const ResEntry*>(hResInfo);
    // The handle returned is the data pointer itself, which is why LockResource can hand it back
    // as it is.
    return const_cast<uint8_t*>(layer::loader::data_of(*m, *e));
}

WINBASEAPI LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

WINBASEAPI DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    std::lock_guard<std::recursive_mutex> guard(layer::loader::lock());
    Module* m = hResInfo ? layer::loader::owner_of(hModule, hResInfo) : nullptr;
    if (!m) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The size of the data alone, without the padding after it.
    return reinterpret_cast<const ResEntry*>(hResInfo)->size;
}

// Resources live as long as their module; there is nothing to free.
WINBASEAPI BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

// Strings are stored in blocks of 16, numbered from 1: id 37 is string 5 of block 3. The result is
// the length without the terminator, or 0 on failure.
WINBASEAPI int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    if (!lpBuffer || cchBufferMax < 0) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto none = [&](DWORD err) {
        // With a size of 0 there is no room for even a terminator, so the buffer is left alone.
        if (cchBufferMax > 0) lpBuffer[0] = 0;
        layer::set_error(err);
        return 0;
    };
    std::lock_guard<std::recursive_mutex> guard(layer::loader::lock());
    Module* m = layer::loader::find(hInstance);
    if (!m) return none(ERROR_MOD_NOT_FOUND);
    const WORD id = LOWORD(uID);
    DWORD err = 0;
    const ResEntry* e =
        layer::loader::find_entry(*m, RT_STRING, MAKEINTRESOURCEW((id >> 4) + 1), 0, err);
    if (!e) return none(err);

    // A block holds 16 counted strings; the wanted one is number id % 16.
    const uint8_t* p = layer::loader::data_of(*m, *e);
    const uint8_t* end = p + e->size;
    for (int i = 0; i < (id & 15); ++i) {
        if (end - p < 2) return none(ERROR_RESOURCE_NAME_NOT_FOUND);
        // A string is a length word and that many 2-byte characters, so one of length 3 takes 8
        // bytes.
        size_t skip = 2 + 2 * size_t(layer::loader::rd16(p));
        if (size_t(end - p) < skip) return none(ERROR_RESOURCE_NAME_NOT_FOUND);
        p += skip;
    }
    if (end - p < 2) return none(ERROR_RESOURCE_NAME_NOT_FOUND);
    const int len = layer::loader::rd16(p);
    // An unused slot has length 0 and counts as not found.
    if (len == 0 || size_t(end - p) < 2 + 2 * size_t(len)) return none(ERROR_RESOURCE_NAME_NOT_FOUND);
    const WCHAR* text = reinterpret_cast<const WCHAR*>(p + 2);

    if (cchBufferMax == 0) {
        // The caller gets a read-only pointer to the text, which is not null-terminated.
        std::memcpy(lpBuffer, &text, sizeof text);
        return len;
    }
    // One place is kept for the terminator: 10 characters into a buffer of 5 give 4, and a buffer
    // of 1 gets just the terminator.
    const int n = len < cchBufferMax - 1 ? len : cchBufferMax - 1;
    std::memcpy(lpBuffer, text, size_t(n) * 2);
    lpBuffer[n] = 0;
    return n;
}
