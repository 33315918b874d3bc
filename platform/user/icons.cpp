// Icons, cursors and bitmaps of modules for windows.
#include <map>

#include "layer.h"
#include "resources.h"
#include "user_impl.h"

namespace user {

namespace {

struct IconRec {
    HMODULE module;
    uintptr_t name;  // an integer id, or the address of a kept name
    std::u16string text;
    bool cursor;
    bool shared;
};

std::map<uintptr_t, IconRec>& icons() {
    static std::map<uintptr_t, IconRec> m;
    return m;
}
uintptr_t g_next_icon = 0x6E000000;

HICON load(HMODULE module, LPCWSTR name, bool cursor) {
    if (!name) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> g(lock());
    // Loading the same icon again gives the same (shared) handle.
    for (auto& [h, r] : icons()) {
        bool same = IS_INTRESOURCE(name) ? r.text.empty() && r.name == reinterpret_cast<uintptr_t>(name)
                                         : layer::equal_ci(r.text, name);
        if (r.module == module && r.cursor == cursor && same) return reinterpret_cast<HICON>(h);
    }
    if (module) {
        layer::ResourceData rd;
        if (!layer::find_resource(module, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, name, rd)) {
            layer::set_error(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
    } else {
        uintptr_t id = IS_INTRESOURCE(name) ? reinterpret_cast<uintptr_t>(name) : 0;
        if (id < 32512 || id > 32650) {
            layer::set_error(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
    }
    uintptr_t h = (g_next_icon += 4);
    icons()[h] = IconRec{module, IS_INTRESOURCE(name) ? reinterpret_cast<uintptr_t>(name) : 0,
                         IS_INTRESOURCE(name) ? u"" : std::u16string(name), cursor, true};
    return reinterpret_cast<HICON>(h);
}

}  // namespace

bool is_icon(HICON h) {
    std::lock_guard<std::recursive_mutex> g(lock());
    return icons().count(reinterpret_cast<uintptr_t>(h)) != 0;
}

}  // namespace user

WINBASEAPI HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) { return user::load(instance, name, true); }
WINBASEAPI HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name) { return user::load(instance, name, false); }

WINBASEAPI BOOL WINAPI DestroyCursor(HCURSOR cursor) {
    if (!user::is_icon(cursor)) {
        layer::set_error(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    return TRUE;  // shared: kept until the process ends
}

WINBASEAPI BOOL WINAPI DestroyIcon(HICON icon) {
    if (!user::is_icon(icon)) {
        layer::set_error(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    return TRUE;
}

WINBASEAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    layer::set_error(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}
