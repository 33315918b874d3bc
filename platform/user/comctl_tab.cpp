// SysTabControl32: a row of tabs along the top. A click on another tab sends TCN_SELCHANGING
// (a nonzero answer keeps the selection) and then TCN_SELCHANGE to the parent.
#include <memory>
#include <string>
#include <vector>

#include "comctl.h"
#include "dialog.h"
#include "user_impl.h"
#include "win/commctrl.h"
#include "win/wingdi.h"

namespace {

// Runs the tab control and registers the common control classes. Each tab window has a Tabs object
// as its state, which tab_proc fetches for every message; it is made at WM_NCCREATE and freed at
// WM_NCDESTROY. Painting, mouse clicks and TCM_GETITEMRECT share item_rect, so the drawn tabs and
// the clickable areas agree. Clicks and arrow keys go through select_by_user, which asks and tells
// the parent, while TCM_SETCURSEL changes the selection silently. This constant is the bottom of
// the tab row and the top of the page frame.
constexpr int kTabHeight = 20;
// Added on both sides of the text, so a text 30 wide makes a tab 42 wide.
constexpr int kTabPad = 6;

struct TabItem {
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
};

// The selection is an index into items, or -1 for none, and has to be adjusted when tabs are
// inserted or deleted. The font and image list are handles kept for the caller; nothing here
// deletes them.
struct Tabs {
    std::vector<TabItem> items;
    int cur = -1;
    HFONT font = nullptr;
    HANDLE images = nullptr;
};

// Adds up the widths of the tabs before i, so i must be a valid index. With texts 30 and 40 wide
// the first tab runs from 2 to 44 and the second from 44 to 96.
RECT item_rect(HWND h, Tabs& t, int i) {
    int x = 2;
    HFONT font = t.font ? t.font : user::system_font();
    for (int k = 0; k < i; ++k) x += user::text_width(font, t.items[size_t(k)].text) + 2 * kTabPad;
    RECT r{x, 2, x + user::text_width(font, t.items[size_t(i)].text) + 2 * kTabPad, kTabHeight};
    (void)h;
    return r;
}

// SendMessageW returns after the parent has answered, so the header can live on the stack. The
// answer matters for TCN_SELCHANGING.
LRESULT notify(HWND h, UINT code) {
    NMHDR n{h, UINT_PTR(GetDlgCtrlID(h)), code};
    return SendMessageW(GetParent(h), WM_NOTIFY, WPARAM(n.idFrom), reinterpret_cast<LPARAM>(&n));
}

// Fields outside the mask keep their value, which lets TCM_SETITEMW change one part of a stored
// tab. A null text counts as empty; just a null structure fails.
bool read_item(const TCITEMW* in, TabItem& item) {
    if (!in) return false;
    if (in->mask & TCIF_TEXT) item.text = in->pszText ? std::u16string(in->pszText) : std::u16string();
    if (in->mask & TCIF_IMAGE) item.image = in->iImage;
    if (in->mask & TCIF_PARAM) item.param = in->lParam;
    return true;
}

void paint(HWND h, Tabs& t) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT client;
    GetClientRect(h, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    RECT body{client.left, kTabHeight, client.right, client.bottom};
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
    HGDIOBJ old = SelectObject(dc, t.font ? t.font : user::system_font());
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < int(t.items.size()); ++i) {
        RECT r = item_rect(h, t, i);
        // The selected tab grows over its neighbours and one row into the frame: 44, 2, 96, 20
        // becomes 42, 0, 98, 21. The fill below then wipes out the frame's top edge under it, so
        // tab and page look joined.
        if (i == t.cur) {
            r.left -= 2;
            r.right += 2;
            r.top -= 2;
            r.bottom += 1;
        }
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        DrawTextW(dc, t.items[size_t(i)].text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The caller's font must not stay selected in dc when painting ends, so the old one goes back
    // first.
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

// Moves the selection as a user's click does; false when the parent kept the old one.
bool select_by_user(HWND h, Tabs& t, int i) {
    // The range check lets the arrow keys pass i one step beyond either end without effect.
    if (i == t.cur || i < 0 || i >= int(t.items.size())) return false;
    // The parent is asked while cur still holds the old tab and told after it holds the new one,
    // so TCM_GETCURSEL gives the right tab in both handlers.
    if (notify(h, TCN_SELCHANGING)) return false;
    t.cur = i;
    InvalidateRect(h, nullptr, TRUE);
    notify(h, TCN_SELCHANGE);
    return true;
}

LRESULT CALLBACK tab_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    Tabs* t = user::control_state<Tabs>(h, m);
    // From here t points to freed memory; the next line returns before it is used. Messages that
    // come before WM_NCCREATE find a null t and take the same way out.
    if (m == WM_NCDESTROY) user::free_control_state<Tabs>(h);
    if (!t || m == WM_NCCREATE || m == WM_NCDESTROY) return DefWindowProcW(h, m, wp, lp);
    switch (m) {
        case WM_SETFONT: t->font = reinterpret_cast<HFONT>(wp); return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(t->font);
        case WM_PAINT: paint(h, *t); return 0;
        case WM_LBUTTONDOWN: {
            POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
            for (int i = 0; i < int(t->items.size()); ++i) {
                RECT r = item_rect(h, *t, i);
                if (PtInRect(&r, pt)) {
                    select_by_user(h, *t, i);
                    break;
                }
            }
            return 0;
        }
        case WM_KEYDOWN:
            // With no selection cur is -1: right leads to tab 0, and left to -2, which is refused.
            if (wp == VK_LEFT || wp == VK_RIGHT) select_by_user(h, *t, t->cur + (wp == VK_LEFT ? -1 : 1));
            return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case TCM_GETITEMCOUNT: return LRESULT(t->items.size());
        case TCM_GETCURSEL: return t->cur;
        // Returns the previous index and sends the parent nothing. An index outside the tabs gives
        // -1 and leaves the selection alone.
        case TCM_SETCURSEL: {
            int old = t->cur;
            if (int(wp) < 0 || int(wp) >= int(t->items.size())) return -1;
            t->cur = int(wp);
            InvalidateRect(h, nullptr, TRUE);
            return old;
        }
        case TCM_INSERTITEMW: {
            TabItem item;
            if (!read_item(reinterpret_cast<const TCITEMW*>(lp), item)) return -1;
            // A position past the end appends: with 3 tabs, 10 becomes 3.
            size_t at = std::min(size_t(wp), t->items.size());
            t->items.insert(t->items.begin() + long(at), item);
            // The first tab inserted becomes the selected one. Later, a tab put at or before the
            // selection moves it along, so the same tab stays selected: cur 1 with an insert at 0
            // becomes 2.
            if (t->cur < 0) t->cur = 0;
            else if (int(at) <= t->cur && t->items.size() > 1) ++t->cur;
            InvalidateRect(h, nullptr, TRUE);
            return LRESULT(at);
        }
        case TCM_DELETEITEM: {
            if (wp >= t->items.size()) return FALSE;
            t->items.erase(t->items.begin() + long(wp));
            // Deleting the selected tab leaves none selected and does not notify the parent.
            // Deleting one before it moves the index down: cur 2 with tab 0 removed becomes 1.
            if (t->cur == int(wp)) t->cur = -1;
            else if (t->cur > int(wp)) --t->cur;
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        }
        case TCM_GETITEMW: {
            auto* out = reinterpret_cast<TCITEMW*>(lp);
            if (!out || wp >= t->items.size()) return FALSE;
            const TabItem& item = t->items[wp];
            if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) {
                // One place is kept for the closing zero: with cchTextMax 4, "General" is returned
                // as "Gen".
                size_t n = std::min(item.text.size(), size_t(out->cchTextMax - 1));
                item.text.copy(out->pszText, n);
                out->pszText[n] = 0;
            }
            if (out->mask & TCIF_IMAGE) out->iImage = item.image;
            if (out->mask & TCIF_PARAM) out->lParam = item.param;
            return TRUE;
        }
        case TCM_SETITEMW:
            if (wp >= t->items.size() || !read_item(reinterpret_cast<const TCITEMW*>(lp), t->items[wp])) return FALSE;
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        case TCM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lp);
            if (!r || wp >= t->items.size()) return FALSE;
            *r = item_rect(h, *t, int(wp));
            return TRUE;
        }
        case TCM_ADJUSTRECT: {
            auto* r = reinterpret_cast<RECT*>(lp);
            if (!r) return 0;
            // TRUE: display area to window rectangle; FALSE: window rectangle to display area.
            const int d = wp ? -1 : 1;
            // With d = 1 a window of 0, 0, 200, 100 gives the display area 4, 24, 196, 96; with d
            // = -1 the same steps lead back exactly.
            r->left += d * 4;
            r->top += d * (kTabHeight + 4);
            r->right -= d * 4;
            r->bottom -= d * 4;
            return 0;
        }
        case TCM_SETIMAGELIST: {
            HANDLE old = t->images;
            t->images = reinterpret_cast<HANDLE>(lp);
            return reinterpret_cast<LRESULT>(old);
        }
        default: return DefWindowProcW(h, m, wp, lp);
    }
}

}  // namespace

namespace user {

// The extra window bytes hold the state pointer that control_state stores at offset 0; without
// them it would have no place. CS_GLOBALCLASS lets other modules create windows of the class.
void register_control_class(LPCWSTR name, WNDPROC proc, UINT style) {
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS | style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// The flag makes later calls do nothing, so several modules may initialise the controls without
// registering the classes twice.
void register_common_controls() {
    static bool done = false;
    if (done) return;
    done = true;
    register_control_class(WC_TABCONTROLW, tab_proc, CS_DBLCLKS);
    register_updown();
    register_trackbar();
    register_treeview();
}

}  // namespace user

WINBASEAPI void WINAPI InitCommonControls(void) { user::register_common_controls(); }

// Fails on a null pointer or a wrong dwSize. The requested class set is not looked at: a call for
// one kind of control registers them all.
WINBASEAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
    if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    user::register_common_controls();
    return TRUE;
}
