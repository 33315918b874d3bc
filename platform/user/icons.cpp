// Icons, cursors and bitmaps of modules for windows.
#include <algorithm>
#include <map>

#include "layer.h"
#include "resources.h"
#include "user_impl.h"
#include "controls.h"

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

namespace {

uintptr_t system_id(HANDLE h) {
    std::lock_guard<std::recursive_mutex> g(lock());
    auto it = icons().find(reinterpret_cast<uintptr_t>(h));
    if (it == icons().end()) return 0;
    return it->second.module ? 1 : it->second.name;
}

void solid(HDC dc, COLORREF c, int l, int t, int r, int b, bool ellipse) {
    HBRUSH br = CreateSolidBrush(c);
    HGDIOBJ ob = SelectObject(dc, br);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ op = SelectObject(dc, pen);
    if (ellipse) Ellipse(dc, l, t, r, b);
    else Rectangle(dc, l, t, r, b);
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(pen);
    DeleteObject(br);
}

}  // namespace

// The layer's own pictures of the system icons; module icons show as the application icon.
void draw_image(HDC dc, HANDLE image, UINT type, RECT r, bool centre) {
    if (type != IMAGE_ICON && type != IMAGE_CURSOR) return;
    uintptr_t id = system_id(image);
    if (!id) return;
    int size = std::min<int>(32, std::min(r.right - r.left, r.bottom - r.top));
    if (size < 8) return;
    int l = r.left, t = r.top;
    if (centre) {
        l = (r.left + r.right - size) / 2;
        t = (r.top + r.bottom - size) / 2;
    }
    RECT box{l, t, l + size, t + size};
    const char16_t* mark = nullptr;
    COLORREF ink = RGB(0, 0, 0);
    switch (id) {
        case 32513:  // stop
            solid(dc, RGB(255, 0, 0), l, t, l + size, t + size, true);
            mark = u"×";
            ink = RGB(255, 255, 255);
            break;
        case 32514:  // question
            solid(dc, RGB(255, 255, 255), l, t, l + size, t + size, true);
            mark = u"?";
            ink = RGB(0, 0, 255);
            break;
        case 32515: {  // exclamation: a yellow triangle
            HBRUSH br = CreateSolidBrush(RGB(255, 255, 0));
            HGDIOBJ ob = SelectObject(dc, br);
            POINT tri[3] = {{l + size / 2, t + 1}, {l + size - 1, t + size - 2}, {l, t + size - 2}};
            Polygon(dc, tri, 3);
            SelectObject(dc, ob);
            DeleteObject(br);
            mark = u"!";
            break;
        }
        case 32516:  // information
            solid(dc, RGB(255, 255, 255), l, t, l + size, t + size, true);
            mark = u"i";
            ink = RGB(0, 0, 255);
            break;
        default: {  // the application icon: a small window
            solid(dc, RGB(255, 255, 255), l + 1, t + 2, l + size - 1, t + size - 2, false);
            RECT bar{l + 2, t + 3, l + size - 2, t + 3 + std::max(2, size / 6)};
            HBRUSH br = CreateSolidBrush(RGB(10, 36, 106));
            FillRect(dc, &bar, br);
            DeleteObject(br);
            return;
        }
    }
    LOGFONTW lf{};
    lf.lfHeight = -(size * 2 / 3);
    lf.lfWeight = FW_BOLD;
    const char16_t face[] = u"Arial";
    for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
    HFONT f = CreateFontIndirectW(&lf);
    HGDIOBJ of = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    DrawTextW(dc, mark, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, of);
    DeleteObject(f);
}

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
