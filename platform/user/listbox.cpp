// The list box and combo box classes, and the dropped list of a combo box (ComboLBox).
#include <algorithm>
#include <cstring>

#include "controls.h"
#include "dialog.h"
#include "layer.h"

namespace user {

namespace {

bool has_strings(const Window& w) {
    DWORD s = w.style;
    return !(s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (s & LBS_HASSTRINGS);
}
bool multi(const Window& w) { return (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool owner_drawn(const Window& w) { return (w.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }

int visible_rows(Window& w) {
    Control& c = control(w);
    int h = w.client.bottom - w.client.top;
    return std::max(1, h / std::max(1, c.item_height));
}

// Where notifications go: the combo box of a dropped list, or the parent.
void lb_notify(Window& w, UINT code) {
    Control& c = control(w);
    if (c.combo) return;
    if (!(w.style & LBS_NOTIFY)) return;
    notify(w.handle, code);
}

void ensure_visible(Window& w, int i) {
    Control& c = control(w);
    if (i < 0) return;
    int rows = visible_rows(w);
    if (i < c.top) c.top = i;
    else if (i >= c.top + rows) c.top = i - rows + 1;
    SetScrollPos(w.handle, SB_VERT, c.top, TRUE);
}

void update_scroll(Window& w) {
    Control& c = control(w);
    if (w.style & WS_HSCROLL) {
        int width = int(w.client.right - w.client.left);
        c.h_scroll = std::clamp(c.h_scroll, 0, std::max(0, c.h_extent - width));
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, c.h_extent - 1), UINT(width),
                      c.h_scroll, 0};
        SetScrollInfo(w.handle, SB_HORZ, &si, TRUE);
    }
    if (!(w.style & WS_VSCROLL)) return;
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, int(c.items.size()) - 1),
                  UINT(visible_rows(w)), c.top, 0};
    SetScrollInfo(w.handle, SB_VERT, &si, TRUE);
}

void redraw(HWND h) {
    auto w = peek(h);
    if (w && (w->style & LBS_NOREDRAW) && !w->redraw) return;
    InvalidateRect(h, nullptr, TRUE);
}

void measure(Window& w, HWND owner_parent, UINT ctl_type, UINT ctl_id, UINT item) {
    Control& c = control(w);
    MEASUREITEMSTRUCT mi{ctl_type, ctl_id, item, UINT(w.client.right - w.client.left), UINT(c.item_height), 0};
    if (owner_parent) send(owner_parent, WM_MEASUREITEM, ctl_id, LPARAM(&mi));
    if (mi.itemHeight > 0 && mi.itemHeight < 256) c.item_height = int(mi.itemHeight);
}

LRESULT insert(Window& w, int at, LPARAM lp) {
    Control& c = control(w);
    if (at < -1 || at > int(c.items.size())) return LB_ERR;
    ListItem it;
    if (has_strings(w)) {
        if (!lp) return LB_ERR;
        it.text = reinterpret_cast<LPCWSTR>(lp);
    } else {
        it.data = ULONG_PTR(lp);
    }
    if (at == -1) {
        at = int(c.items.size());
        if ((w.style & LBS_SORT) && has_strings(w)) {
            at = 0;
            auto before = [](const std::u16string& a, const std::u16string& b) {
                for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
                    char16_t x = layer::fold_upper(a[i]), y = layer::fold_upper(b[i]);
                    if (x != y) return x < y;
                }
                return a.size() <= b.size();
            };
            while (at < int(c.items.size()) && before(c.items[size_t(at)].text, it.text)) ++at;
        }
    }
    c.items.insert(c.items.begin() + at, it);
    if (c.cur >= at) ++c.cur;
    update_scroll(w);
    redraw(w.handle);
    return at;
}

void select_single(Window& w, int i, bool notify_change) {
    Control& c = control(w);
    if (i == c.cur) return;
    c.cur = i;
    ensure_visible(w, i);
    redraw(w.handle);
    if (notify_change) {
        if (c.combo) send(c.combo, WM_USER + 0x100, 0, 0);  // a selection of the dropped list
        else lb_notify(w, LBN_SELCHANGE);
    }
}

}  // namespace

// Messages between a combo box and its list.
constexpr UINT kComboListSelect = WM_USER + 0x100;
constexpr UINT kComboListClose = WM_USER + 0x101;

int list_item_at(HWND list, POINT client) {
    auto w = peek(list);
    if (!w) return -1;
    Control& c = control(*w);
    if (client.y < 0) return -1;
    int i = c.top + client.y / std::max(1, c.item_height);
    return i < int(c.items.size()) ? i : -1;
}

LRESULT WINAPI listbox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto w = peek(hwnd);
    if (!w) return 0;
    Control& c = control(*w);
    int count = int(c.items.size());
    switch (msg) {
        case WM_CREATE:
            c.item_height = text_height(c.font ? c.font : system_font()) + 1;
            if (owner_drawn(*w) && !c.combo && w->parent && !is_desktop(w->parent))
                measure(*w, w->parent->handle, ODT_LISTBOX, w->id, 0);
            update_scroll(*w);
            return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case LB_ADDSTRING: return insert(*w, -1, lp);
        case LB_INSERTSTRING: return insert(*w, int(wp) == -1 ? count : int(wp), lp);
        case LB_DELETESTRING: {
            int i = int(wp);
            if (i < 0 || i >= count) return LB_ERR;
            c.items.erase(c.items.begin() + i);
            if (c.cur == i) c.cur = -1;
            else if (c.cur > i) --c.cur;
            if (c.top >= int(c.items.size())) c.top = std::max(0, int(c.items.size()) - 1);
            update_scroll(*w);
            redraw(hwnd);
            return LRESULT(c.items.size());
        }
        case LB_RESETCONTENT:
            c.items.clear();
            c.cur = -1;
            c.top = 0;
            update_scroll(*w);
            redraw(hwnd);
            return 0;
        case LB_SETCURSEL: {
            if (multi(*w)) return LB_ERR;
            int i = int(wp);
            if (i < -1 || i >= count) {
                select_single(*w, -1, false);
                return LB_ERR;
            }
            select_single(*w, i, false);
            return i == -1 ? LB_ERR : i;
        }
        case LB_GETCURSEL: return c.cur;
        case LB_GETTEXT: {
            int i = int(wp);
            if (i < 0 || i >= count || !lp) return LB_ERR;
            if (!has_strings(*w)) {
                ULONG_PTR d = c.items[size_t(i)].data;
                std::memcpy(reinterpret_cast<void*>(lp), &d, sizeof d);
                return sizeof d;
            }
            const std::u16string& s = c.items[size_t(i)].text;
            std::memcpy(reinterpret_cast<WCHAR*>(lp), s.c_str(), (s.size() + 1) * sizeof(WCHAR));
            return LRESULT(s.size());
        }
        case LB_GETTEXTLEN: {
            int i = int(wp);
            if (i < 0 || i >= count) return LB_ERR;
            return has_strings(*w) ? LRESULT(c.items[size_t(i)].text.size()) : sizeof(ULONG_PTR);
        }
        case LB_GETCOUNT: return count;
        case LB_GETITEMDATA: {
            int i = int(wp);
            if (i < 0 || i >= count) return LB_ERR;
            return LRESULT(c.items[size_t(i)].data);
        }
        case LB_SETITEMDATA: {
            int i = int(wp);
            if (i < 0 || i >= count) return LB_ERR;
            c.items[size_t(i)].data = ULONG_PTR(lp);
            return 0;
        }
        case LB_SETSEL: {
            if (!multi(*w)) return LB_ERR;
            int i = int(lp);
            if (i < -1 || i >= count) return LB_ERR;
            if (i == -1)
                for (auto& it : c.items) it.selected = wp != 0;
            else
                c.items[size_t(i)].selected = wp != 0;
            redraw(hwnd);
            return 0;
        }
        case LB_GETSEL: {
            int i = int(wp);
            if (i < 0 || i >= count) return LB_ERR;
            return multi(*w) ? (c.items[size_t(i)].selected ? 1 : 0) : (i == c.cur ? 1 : 0);
        }
        case LB_GETSELCOUNT: {
            if (!multi(*w)) return LB_ERR;
            return LRESULT(std::count_if(c.items.begin(), c.items.end(), [](const ListItem& it) { return it.selected; }));
        }
        case LB_GETSELITEMS: {
            if (!multi(*w)) return LB_ERR;
            int* out = reinterpret_cast<int*>(lp);
            int n = 0;
            for (int i = 0; i < count && out && n < int(wp); ++i)
                if (c.items[size_t(i)].selected) out[n++] = i;
            return n;
        }
        case LB_SETTOPINDEX: {
            int i = int(wp);
            if (i < 0 || (i >= count && count)) return LB_ERR;
            c.top = i;
            update_scroll(*w);
            redraw(hwnd);
            return 0;
        }
        case LB_GETTOPINDEX: return c.top;
        case LB_SETTABSTOPS: {
            c.tabs.clear();
            const int* t = reinterpret_cast<const int*>(lp);
            for (int i = 0; t && i < int(wp) && i < 64; ++i) c.tabs.push_back(t[i]);
            return TRUE;
        }
        case LB_SETHORIZONTALEXTENT:
            c.h_extent = std::max(0, int(wp));
            update_scroll(*w);
            redraw(hwnd);
            return 0;
        case LB_GETHORIZONTALEXTENT: return c.h_extent;
        case LB_GETITEMRECT: {
            int i = int(wp);
            RECT* r = reinterpret_cast<RECT*>(lp);
            if (!r || i < 0 || (i >= count && !(i == 0 && count == 0))) return LB_ERR;
            int width = w->client.right - w->client.left;
            *r = RECT{0, (i - c.top) * c.item_height, width, (i - c.top + 1) * c.item_height};
            return 1;
        }
        case LB_SETITEMHEIGHT:
            if (LOWORD(lp) == 0 || LOWORD(lp) > 255) return LB_ERR;
            c.item_height = LOWORD(lp);
            update_scroll(*w);
            redraw(hwnd);
            return 0;
        case LB_GETITEMHEIGHT: return c.item_height;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (!c.combo && GetFocus() != hwnd) SetFocus(hwnd);
            if (!peek(hwnd)) return 0;
            POINT p{SHORT(LOWORD(lp)), SHORT(HIWORD(lp))};
            if (c.combo) {
                RECT cr;
                GetClientRect(hwnd, &cr);
                if (!PtInRect(&cr, p)) {
                    send(c.combo, kComboListClose, FALSE, 0);
                    return 0;
                }
                c.hover_tracking = true;
                int i = list_item_at(hwnd, p);
                if (i >= 0) {
                    c.cur = i;
                    redraw(hwnd);
                }
                return 0;
            }
            int i = list_item_at(hwnd, p);
            if (i < 0) return 0;
            if (multi(*w)) {
                bool ext = (w->style & LBS_EXTENDEDSEL) != 0;
                if (ext && !(wp & MK_CONTROL)) {
                    for (auto& it : c.items) it.selected = false;
                    if ((wp & MK_SHIFT) && c.anchor_item >= 0) {
                        for (int k = std::min(i, c.anchor_item); k <= std::max(i, c.anchor_item); ++k)
                            c.items[size_t(k)].selected = true;
                    } else {
                        c.items[size_t(i)].selected = true;
                        c.anchor_item = i;
                    }
                } else {
                    c.items[size_t(i)].selected = !c.items[size_t(i)].selected;
                    c.anchor_item = i;
                }
                c.cur = i;
                redraw(hwnd);
                lb_notify(*w, LBN_SELCHANGE);
            } else {
                select_single(*w, i, true);
            }
            if (msg == WM_LBUTTONDBLCLK && peek(hwnd)) lb_notify(*w, LBN_DBLCLK);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (c.combo) {
                POINT p{SHORT(LOWORD(lp)), SHORT(HIWORD(lp))};
                int i = list_item_at(hwnd, p);
                if (i >= 0 && i != c.cur) {
                    c.cur = i;
                    redraw(hwnd);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (c.combo && c.hover_tracking) {
                c.hover_tracking = false;
                POINT p{SHORT(LOWORD(lp)), SHORT(HIWORD(lp))};
                int i = list_item_at(hwnd, p);
                if (i >= 0) send(c.combo, kComboListClose, TRUE, i);
            }
            return 0;
        case WM_KEYDOWN: {
            int i = c.cur;
            int rows = visible_rows(*w);
            switch (wp) {
                case VK_UP: i = i < 0 ? 0 : i - 1; break;
                case VK_DOWN: i = i < 0 ? 0 : i + 1; break;
                case VK_HOME: i = 0; break;
                case VK_END: i = count - 1; break;
                case VK_PRIOR: i = (i < 0 ? 0 : i) - (rows - 1); break;
                case VK_NEXT: i = (i < 0 ? 0 : i) + (rows - 1); break;
                case VK_SPACE:
                    if (multi(*w) && c.cur >= 0) {
                        c.items[size_t(c.cur)].selected = !c.items[size_t(c.cur)].selected;
                        redraw(hwnd);
                        lb_notify(*w, LBN_SELCHANGE);
                    }
                    return 0;
                default: return DefWindowProcW(hwnd, msg, wp, lp);
            }
            if (count == 0) return 0;
            i = std::clamp(i, 0, count - 1);
            if (multi(*w)) {
                c.cur = i;
                ensure_visible(*w, i);
                if (w->style & LBS_EXTENDEDSEL) {
                    for (auto& it : c.items) it.selected = false;
                    c.items[size_t(i)].selected = true;
                    c.anchor_item = i;
                    lb_notify(*w, LBN_SELCHANGE);
                }
                redraw(hwnd);
            } else {
                select_single(*w, i, true);
            }
            return 0;
        }
        case WM_CHAR: {
            if (!has_strings(*w) || count == 0 || wp < u' ') return 0;
            WCHAR key = layer::fold_upper(WCHAR(wp));
            for (int k = 1; k <= count; ++k) {
                int i = ((c.cur < 0 ? -1 : c.cur) + k) % count;
                const std::u16string& s = c.items[size_t(i)].text;
                if (!s.empty() && layer::fold_upper(s[0]) == key) {
                    if (multi(*w)) {
                        c.cur = i;
                        redraw(hwnd);
                    } else {
                        select_single(*w, i, true);
                    }
                    break;
                }
            }
            return 0;
        }
        case WM_HSCROLL: {
            int width = int(w->client.right - w->client.left), x = c.h_scroll;
            int step = std::max(1, text_width(c.font ? c.font : system_font(), u"x"));
            switch (LOWORD(wp)) {
                case SB_LINELEFT: x -= step; break;
                case SB_LINERIGHT: x += step; break;
                case SB_PAGELEFT: x -= width; break;
                case SB_PAGERIGHT: x += width; break;
                case SB_THUMBTRACK: case SB_THUMBPOSITION: x = SHORT(HIWORD(wp)); break;
                case SB_LEFT: x = 0; break;
                case SB_RIGHT: x = c.h_extent; break;
                default: return 0;
            }
            c.h_scroll = x;
            update_scroll(*w);
            redraw(hwnd);
            return 0;
        }
        case WM_VSCROLL: {
            int rows = visible_rows(*w);
            int t = c.top;
            switch (LOWORD(wp)) {
                case SB_LINEUP: --t; break;
                case SB_LINEDOWN: ++t; break;
                case SB_PAGEUP: t -= rows; break;
                case SB_PAGEDOWN: t += rows; break;
                case SB_THUMBTRACK: case SB_THUMBPOSITION: t = SHORT(HIWORD(wp)); break;
                case SB_TOP: t = 0; break;
                case SB_BOTTOM: t = count; break;
                default: return 0;
            }
            c.top = std::clamp(t, 0, std::max(0, count - rows));
            update_scroll(*w);
            redraw(hwnd);
            return 0;
        }
        case WM_SETFOCUS:
            redraw(hwnd);
            lb_notify(*w, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            redraw(hwnd);
            lb_notify(*w, LBN_KILLFOCUS);
            return 0;
        case WM_SETFONT:
            c.font = reinterpret_cast<HFONT>(uintptr_t(wp));
            if (!owner_drawn(*w)) c.item_height = text_height(c.font) + 1;
            update_scroll(*w);
            if (lp) redraw(hwnd);
            return 0;
        case WM_GETFONT: return LRESULT(reinterpret_cast<uintptr_t>(c.font));
        case WM_SETREDRAW:
            w->redraw = wp != 0;
            if (wp) redraw(hwnd);
            return 0;
        case WM_SIZE: update_scroll(*w); return 0;
        case WM_ENABLE: redraw(hwnd); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            paint_listbox(hwnd, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_NCDESTROY: w->control.reset(); return DefWindowProcW(hwnd, msg, wp, lp);
        default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

LRESULT WINAPI combolbox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return listbox_proc(hwnd, msg, wp, lp);
}

// ---- Combo box -----------------------------------------------------------------------------
namespace {

LRESULT to_list(Control& c, UINT msg, WPARAM wp, LPARAM lp) { return c.list ? send(c.list, msg, wp, lp) : CB_ERR; }

void show_selection(Window& w) {
    Control& c = control(w);
    int i = c.list ? int(send(c.list, LB_GETCURSEL, 0, 0)) : -1;
    std::u16string s;
    if (i >= 0) {
        int n = int(send(c.list, LB_GETTEXTLEN, i, 0));
        if (n >= 0 && (w.style & CBS_HASSTRINGS || !(w.style & CBS_OWNERDRAWFIXED))) {
            s.assign(size_t(n) + 1, 0);
            send(c.list, LB_GETTEXT, i, LPARAM(s.data()));
            s.resize(size_t(n));
        }
    }
    w.text = s;
    if (c.edit) SetWindowTextW(c.edit, s.c_str());
    InvalidateRect(w.handle, nullptr, TRUE);
}

void close_list(Window& w, bool ok) {
    Control& c = control(w);
    if (!c.dropped) return;
    c.dropped = false;
    HWND h = w.handle;
    if (GetCapture() == c.list) ReleaseCapture();
    ShowWindow(c.list, SW_HIDE);
    InvalidateRect(h, nullptr, TRUE);
    int now_sel = int(send(c.list, LB_GETCURSEL, 0, 0));
    notify(h, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!IsWindow(h)) return;
    notify(h, CBN_CLOSEUP);
    if (!IsWindow(h)) return;
    if (ok && now_sel != c.sel_before_drop) {
        show_selection(w);
        notify(h, CBN_SELCHANGE);
    } else if (!ok && now_sel != c.sel_before_drop) {
        send(c.list, LB_SETCURSEL, WPARAM(c.sel_before_drop), 0);
    }
}

void open_list(Window& w) {
    Control& c = control(w);
    if (c.dropped || !c.list) return;
    HWND h = w.handle;
    notify(h, CBN_DROPDOWN);
    if (!IsWindow(h)) return;
    RECT r = screen_rect(w);
    auto lw = peek(c.list);
    int count = int(send(c.list, LB_GETCOUNT, 0, 0));
    int ih = lw ? control(*lw).item_height : 13;
    int want = std::max(1, count) * ih + 2;
    int height = std::max(ih + 2, std::min(want, std::max(c.drop_height - c.field_height, ih + 2)));
    c.sel_before_drop = int(send(c.list, LB_GETCURSEL, 0, 0));
    SetWindowPos(c.list, HWND_TOPMOST, r.left, r.bottom, r.right - r.left, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    c.dropped = true;
    if (c.sel_before_drop >= 0 && lw) ensure_visible(*lw, c.sel_before_drop);
    SetCapture(c.list);
    InvalidateRect(h, nullptr, TRUE);
}

void set_field_height(Window& w) {
    Control& c = control(w);
    int h = text_height(c.font ? c.font : system_font()) + 8;
    if (w.style & CBS_OWNERDRAWFIXED) {
        MEASUREITEMSTRUCT mi{ODT_COMBOBOX, w.id, UINT(-1), UINT(w.rect.right - w.rect.left), UINT(h - 6), 0};
        if (w.parent && !is_desktop(w.parent)) send(w.parent->handle, WM_MEASUREITEM, w.id, LPARAM(&mi));
        if (mi.itemHeight > 0 && mi.itemHeight < 256) h = int(mi.itemHeight) + 6;
    }
    c.field_height = h;
    SetWindowPos(w.handle, nullptr, 0, 0, w.rect.right - w.rect.left, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void select_by_key(Window& w, int i) {
    Control& c = control(w);
    int count = int(send(c.list, LB_GETCOUNT, 0, 0));
    if (count == 0) return;
    i = std::clamp(i, 0, count - 1);
    int cur = int(send(c.list, LB_GETCURSEL, 0, 0));
    if (i == cur) return;
    send(c.list, LB_SETCURSEL, i, 0);
    show_selection(w);
    notify(w.handle, CBN_SELCHANGE);
}

}  // namespace

LRESULT WINAPI combobox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto w = peek(hwnd);
    if (!w) return 0;
    Control& c = control(*w);
    switch (msg) {
        // The scroll bar styles are the dropped list's; the combo box draws its own edge.
        case WM_NCCALCSIZE: return 0;
        case WM_NCPAINT: return 0;
        case WM_CREATE: {
            c.drop_height = w->rect.bottom - w->rect.top;
            DWORD ls = WS_POPUP | WS_BORDER | WS_VSCROLL | WS_CLIPSIBLINGS | LBS_NOTIFY;
            if (w->style & CBS_OWNERDRAWFIXED) ls |= LBS_OWNERDRAWFIXED;
            if ((w->style & CBS_HASSTRINGS) || !(w->style & CBS_OWNERDRAWFIXED)) ls |= LBS_HASSTRINGS;
            c.list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"ComboLBox", u"", ls, 0, 0, 10, 10, hwnd,
                                     nullptr, w->instance, nullptr);
            if (!c.list) return -1;
            if (auto lw = peek(c.list)) {
                control(*lw).combo = hwnd;
                lw->id = 1000;
                if ((w->style & CBS_OWNERDRAWFIXED) && w->parent && !is_desktop(w->parent)) {
                    MEASUREITEMSTRUCT mi{ODT_COMBOBOX, w->id, 0, UINT(w->rect.right - w->rect.left),
                                         UINT(control(*lw).item_height), 0};
                    send(w->parent->handle, WM_MEASUREITEM, w->id, LPARAM(&mi));
                    if (mi.itemHeight > 0 && mi.itemHeight < 256) control(*lw).item_height = int(mi.itemHeight);
                }
            }
            if ((w->style & 3) == CBS_DROPDOWN) {
                c.edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 3, 3, 10, 10, hwnd,
                                         reinterpret_cast<HMENU>(uintptr_t(1001)), w->instance, nullptr);
            }
            set_field_height(*w);
            return 0;
        }
        case WM_SIZE:
            if (c.edit) MoveWindow(c.edit, 3, 3, std::max(0, int(LOWORD(lp)) - 6 - 16), std::max(0, int(HIWORD(lp)) - 6), TRUE);
            return 0;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
            auto* m = reinterpret_cast<const MSG*>(lp);
            if (c.dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
                code |= DLGC_WANTALLKEYS;
            return code;
        }
        case CB_ADDSTRING: return to_list(c, LB_ADDSTRING, wp, lp);
        case CB_INSERTSTRING: return to_list(c, LB_INSERTSTRING, wp, lp);
        case CB_DELETESTRING: {
            LRESULT r = to_list(c, LB_DELETESTRING, wp, lp);
            show_selection(*w);
            return r;
        }
        case CB_RESETCONTENT:
            to_list(c, LB_RESETCONTENT, 0, 0);
            show_selection(*w);
            return CB_OKAY;
        case CB_SETCURSEL: {
            LRESULT r = to_list(c, LB_SETCURSEL, wp, lp);
            show_selection(*w);
            return r;
        }
        case CB_GETCURSEL: return to_list(c, LB_GETCURSEL, 0, 0);
        case CB_GETLBTEXT: return to_list(c, LB_GETTEXT, wp, lp);
        case CB_GETLBTEXTLEN: return to_list(c, LB_GETTEXTLEN, wp, lp);
        case CB_GETCOUNT: return to_list(c, LB_GETCOUNT, 0, 0);
        case CB_GETITEMDATA: return to_list(c, LB_GETITEMDATA, wp, lp);
        case CB_SETITEMDATA: return to_list(c, LB_SETITEMDATA, wp, lp);
        case CB_SHOWDROPDOWN:
            if (wp) open_list(*w);
            else close_list(*w, false);
            return TRUE;
        case CB_GETDROPPEDSTATE: return c.dropped ? TRUE : FALSE;
        case kComboListSelect: return 0;
        case kComboListClose:
            if (wp) {
                int cur = int(send(c.list, LB_GETCURSEL, 0, 0));
                (void)cur;
                send(c.list, LB_SETCURSEL, WPARAM(lp), 0);
            }
            close_list(*w, wp != 0);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (GetFocus() != hwnd && !(c.edit && GetFocus() == c.edit)) SetFocus(c.edit ? c.edit : hwnd);
            if (!peek(hwnd)) return 0;
            if (c.dropped) close_list(*w, false);
            else open_list(*w);
            return 0;
        case WM_KEYDOWN:
            if (wp == VK_F4) {
                if (c.dropped) close_list(*w, true);
                else open_list(*w);
                return 0;
            }
            if (c.dropped) {
                int cur = int(send(c.list, LB_GETCURSEL, 0, 0));
                switch (wp) {
                    case VK_RETURN: close_list(*w, true); return 0;
                    case VK_ESCAPE: close_list(*w, false); return 0;
                    case VK_UP: send(c.list, LB_SETCURSEL, std::max(0, cur - 1), 0); return 0;
                    case VK_DOWN: {
                        int n = int(send(c.list, LB_GETCOUNT, 0, 0));
                        if (n) send(c.list, LB_SETCURSEL, std::min(n - 1, cur + 1), 0);
                        return 0;
                    }
                    default: break;
                }
                return 0;
            } else {
                int cur = int(send(c.list, LB_GETCURSEL, 0, 0));
                int n = int(send(c.list, LB_GETCOUNT, 0, 0));
                switch (wp) {
                    case VK_UP: case VK_LEFT: select_by_key(*w, cur < 0 ? 0 : cur - 1); return 0;
                    case VK_DOWN: case VK_RIGHT: select_by_key(*w, cur + 1); return 0;
                    case VK_HOME: select_by_key(*w, 0); return 0;
                    case VK_END: select_by_key(*w, n - 1); return 0;
                    case VK_PRIOR: select_by_key(*w, cur - 8); return 0;
                    case VK_NEXT: select_by_key(*w, cur + 8); return 0;
                    default: return DefWindowProcW(hwnd, msg, wp, lp);
                }
            }
        case WM_SYSKEYDOWN:
            if (wp == VK_DOWN || wp == VK_UP) {
                if (c.dropped) close_list(*w, true);
                else open_list(*w);
                return 0;
            }
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_CHAR: {
            if (wp < u' ' || !c.list) return 0;
            WCHAR key = layer::fold_upper(WCHAR(wp));
            int n = int(send(c.list, LB_GETCOUNT, 0, 0));
            int cur = int(send(c.list, LB_GETCURSEL, 0, 0));
            for (int k = 1; k <= n; ++k) {
                int i = ((cur < 0 ? -1 : cur) + k) % n;
                int len = int(send(c.list, LB_GETTEXTLEN, i, 0));
                if (len <= 0) continue;
                std::u16string s(size_t(len) + 1, 0);
                send(c.list, LB_GETTEXT, i, LPARAM(s.data()));
                if (layer::fold_upper(s[0]) == key) {
                    if (c.dropped) send(c.list, LB_SETCURSEL, i, 0);
                    else select_by_key(*w, i);
                    break;
                }
            }
            return 0;
        }
        case WM_SETFOCUS:
            if (c.edit) SetFocus(c.edit);
            InvalidateRect(hwnd, nullptr, TRUE);
            notify(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            if (c.dropped) close_list(*w, false);
            if (!IsWindow(hwnd)) return 0;
            InvalidateRect(hwnd, nullptr, TRUE);
            notify(hwnd, CBN_KILLFOCUS);
            return 0;
        case WM_SETFONT:
            c.font = reinterpret_cast<HFONT>(uintptr_t(wp));
            if (c.list) send(c.list, WM_SETFONT, wp, FALSE);
            if (c.edit) send(c.edit, WM_SETFONT, wp, FALSE);
            set_field_height(*w);
            if (lp) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return LRESULT(reinterpret_cast<uintptr_t>(c.font));
        case WM_MEASUREITEM:
        case WM_DRAWITEM:
            // The list's owner drawing goes to the combo box's parent, as the combo box.
            if (w->parent && !is_desktop(w->parent)) {
                if (msg == WM_MEASUREITEM) {
                    auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
                    mi->CtlType = ODT_COMBOBOX;
                    mi->CtlID = w->id;
                } else {
                    auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
                    di->CtlType = ODT_COMBOBOX;
                    di->CtlID = w->id;
                    di->hwndItem = hwnd;
                }
                return send(w->parent->handle, msg, w->id, lp);
            }
            return 0;
        case WM_GETTEXT:
            if (c.edit) return send(c.edit, msg, wp, lp);
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_GETTEXTLENGTH:
            if (c.edit) return send(c.edit, msg, wp, lp);
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_SETTEXT:
            if (c.edit) return send(c.edit, msg, wp, lp);
            return CB_ERR;
        case WM_COMMAND:
            if (c.edit && reinterpret_cast<HWND>(lp) == c.edit) {
                if (HIWORD(wp) == EN_CHANGE) notify(hwnd, CBN_EDITCHANGE);
                else if (HIWORD(wp) == EN_UPDATE) notify(hwnd, CBN_EDITUPDATE);
            }
            return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            paint_combobox(hwnd, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_DESTROY:
            if (c.list && IsWindow(c.list)) DestroyWindow(c.list);
            c.list = nullptr;
            return 0;
        case WM_NCDESTROY: w->control.reset(); return DefWindowProcW(hwnd, msg, wp, lp);
        default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace user
