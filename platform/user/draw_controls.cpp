// Painting of the standard controls.
#include <algorithm>

#include "controls.h"
#include "dialog.h"

namespace user {

namespace {

void draw_item(HWND owner, HWND item, UINT type, UINT id, UINT index, UINT action, UINT state, HDC dc, RECT r,
               ULONG_PTR data) {
    DRAWITEMSTRUCT di{type, id, index, action, state, item, dc, r, data};
    send(owner, WM_DRAWITEM, id, LPARAM(&di));
}

}  // namespace

void paint_button(HWND hwnd, HDC dc) {}
void paint_static(HWND hwnd, HDC dc) {}
void paint_edit(HWND hwnd, HDC dc) {}
void paint_scrollbar(HWND hwnd, HDC dc) {}

void paint_listbox(HWND hwnd, HDC dc) {
    auto w = peek(hwnd);
    if (!w) return;
    Control& c = control(*w);
    if (!(w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) return;
    HWND owner = c.combo ? c.combo : (w->parent && !is_desktop(w->parent) ? w->parent->handle : nullptr);
    if (!owner) return;
    auto ow = peek(owner);
    UINT id = c.combo && ow ? ow->id : w->id;
    int width = w->client.right - w->client.left;
    int rows = std::max(1, (w->client.bottom - w->client.top + c.item_height - 1) / std::max(1, c.item_height));
    bool multi = (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    for (int i = c.top; i < int(c.items.size()) && i < c.top + rows; ++i) {
        bool sel = multi ? c.items[size_t(i)].selected : i == c.cur;
        UINT state = (sel ? ODS_SELECTED : 0) | ((i == c.cur && GetFocus() == hwnd) ? ODS_FOCUS : 0) |
                     ((w->style & WS_DISABLED) ? ODS_DISABLED : 0);
        RECT r{0, (i - c.top) * c.item_height, width, (i - c.top + 1) * c.item_height};
        draw_item(owner, c.combo ? c.combo : hwnd, c.combo ? ODT_COMBOBOX : ODT_LISTBOX, id, UINT(i), ODA_DRAWENTIRE,
                  state, dc, r, c.items[size_t(i)].data);
        if (!IsWindow(hwnd)) return;
    }
}

void paint_combobox(HWND hwnd, HDC dc) {
    auto w = peek(hwnd);
    if (!w) return;
    Control& c = control(*w);
    if (!(w->style & CBS_OWNERDRAWFIXED) || !w->parent || is_desktop(w->parent)) return;
    int cur = c.list ? int(send(c.list, LB_GETCURSEL, 0, 0)) : -1;
    ULONG_PTR data = cur >= 0 ? ULONG_PTR(send(c.list, LB_GETITEMDATA, WPARAM(cur), 0)) : 0;
    RECT r{3, 3, (w->client.right - w->client.left) - 3 - GetSystemMetrics(SM_CXVSCROLL),
           (w->client.bottom - w->client.top) - 3};
    UINT state = ODS_COMBOBOXEDIT | (GetFocus() == hwnd ? (ODS_SELECTED | ODS_FOCUS) : 0) |
                 ((w->style & WS_DISABLED) ? ODS_DISABLED : 0);
    draw_item(w->parent->handle, hwnd, ODT_COMBOBOX, w->id, UINT(cur), ODA_DRAWENTIRE, state, dc, r, data);
}

}  // namespace user
