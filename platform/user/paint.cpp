// BeginPaint and EndPaint, window DCs and the rectangle fills of USER.
#include "layer.h"
#include "user_impl.h"
#include "dialog.h"
#include "display.h"

namespace user {

namespace {

// What a window's DC leaves out: its visible children (WS_CLIPCHILDREN) and the visible siblings
// above it (WS_CLIPSIBLINGS), in screen pixels. The desktop's DC draws everywhere.
std::vector<RECT> clipped_out(const Window& w) {
    std::vector<RECT> out;
    if (!w.parent) return out;
    if (w.style & WS_CLIPCHILDREN)
        for (Window* c : w.children)
            if (c->style & WS_VISIBLE) out.push_back(screen_rect(*c));
    if (w.style & WS_CLIPSIBLINGS)
        for (Window* s : w.parent->children) {
            if (s == &w) break;
            if (s->style & WS_VISIBLE) out.push_back(screen_rect(*s));
        }
    return out;
}

}  // namespace

// A display DC of a window: its origin is the client (or window) corner on the screen, and it
// draws only inside the window and its parents' client areas.
HDC window_dc(HWND hwnd, bool whole_window, const RECT* clip_client) {
    auto w = peek(hwnd);
    if (!w) return nullptr;
    RECT area = whole_window ? screen_rect(*w) : screen_client(*w);
    POINT origin{area.left, area.top};
    if (clip_client && !whole_window) {
        RECT c = *clip_client;
        OffsetRect(&c, origin.x, origin.y);
        IntersectRect(&area, &area, &c);
    }
    for (Window* p = w->parent; p && p->parent; p = p->parent) {
        RECT pc = screen_client(*p);
        IntersectRect(&area, &area, &pc);
    }
    HDC dc = gdi::create_display_dc(origin, area, clipped_out(*w));
    if (dc) SelectObject(dc, system_font());
    return dc;
}

void release_window_dc(HDC hdc) { DeleteDC(hdc); }

}  // namespace user

using namespace user;

WINBASEAPI HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    auto w = find(hwnd);
    if (!w || !ps) return nullptr;
    *ps = PAINTSTRUCT{};
    RECT cr{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    ps->rcPaint = w->update ? w->update_rect : cr;
    bool erase = w->erase;
    bool nc = w->nc_update;
    w->update = false;
    w->erase = false;
    w->nc_update = false;
    if (nc) send(hwnd, WM_NCPAINT, 1, 0);
    if (!peek(hwnd)) return nullptr;
    ps->hdc = window_dc(hwnd, false, &ps->rcPaint);
    if (erase) ps->fErase = send(hwnd, WM_ERASEBKGND, WPARAM(reinterpret_cast<uintptr_t>(ps->hdc)), 0) ? FALSE : TRUE;
    return ps->hdc;
}

WINBASEAPI BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) release_window_dc(ps->hdc);
    return TRUE;
}

WINBASEAPI int WINAPI FillRect(HDC hdc, const RECT* r, HBRUSH brush) {
    if (!hdc || !r || !brush) return 0;
    if (reinterpret_cast<uintptr_t>(brush) <= 31) brush = GetSysColorBrush(int(reinterpret_cast<uintptr_t>(brush)) - 1);
    HGDIOBJ old = SelectObject(hdc, brush);
    PatBlt(hdc, r->left, r->top, r->right - r->left, r->bottom - r->top, 0x00F00021 /* PATCOPY */);
    SelectObject(hdc, old);
    return 1;
}

WINBASEAPI HDC WINAPI GetDC(HWND hwnd) {
    if (hwnd && !find(hwnd)) return nullptr;
    return window_dc(hwnd ? hwnd : GetDesktopWindow(), false, nullptr);
}

WINBASEAPI HDC WINAPI GetWindowDC(HWND hwnd) {
    if (hwnd && !find(hwnd)) return nullptr;
    return window_dc(hwnd ? hwnd : GetDesktopWindow(), true, nullptr);
}

WINBASEAPI int WINAPI ReleaseDC(HWND hwnd, HDC hdc) {
    if (!hdc) return 0;
    release_window_dc(hdc);
    return 1;
}
