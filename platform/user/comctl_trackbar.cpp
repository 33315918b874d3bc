// msctls_trackbar32: a thumb on a channel. Keys and clicks move the position and report it to the
// parent with WM_HSCROLL (WM_VSCROLL for TBS_VERT) and a TB_ code, the position in the high word
// for TB_THUMBTRACK and TB_THUMBPOSITION; every key release and mouse release ends with
// TB_ENDTRACK.
#include <algorithm>

#include "comctl.h"
#include "user_impl.h"
#include "win/commctrl.h"
#include "win/wingdi.h"

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstDelay = 500, kRepeatDelay = 100;
constexpr int kThumbThin = 11;  // the thumb along the channel
constexpr int kEnd = 8;         // channel ends inset from the control's ends

struct Trackbar {
    int min = 0, max = 100, pos = 0;
    int page = 20, line = 1, tic_freq = 1;
    bool dragging = false;
    int paging = 0;  // -1 or +1 while a press on the channel pages
    POINT press{};
};

bool vertical(HWND h) { return GetWindowLongW(h, GWL_STYLE) & TBS_VERT; }

// The channel's length in pixels along the control and the pixel of a position.
void channel(HWND h, int& from, int& to) {
    RECT r;
    GetClientRect(h, &r);
    int len = vertical(h) ? r.bottom : r.right;
    from = kEnd;
    to = std::max(from + 1, len - kEnd);
}

int pixel_of(HWND h, const Trackbar& t, int pos) {
    int a, b;
    channel(h, a, b);
    if (t.max <= t.min) return a;
    return a + int(int64_t(b - a) * (pos - t.min) / (t.max - t.min));
}

int pos_of(HWND h, const Trackbar& t, int pixel) {
    int a, b;
    channel(h, a, b);
    int64_t span = t.max - t.min;
    int p = t.min + int((int64_t(pixel - a) * span + (b - a) / 2) / (b - a));
    return std::clamp(p, t.min, t.max);
}

RECT thumb_rect(HWND h, const Trackbar& t) {
    RECT r;
    GetClientRect(h, &r);
    int c = pixel_of(h, t, t.pos);
    if (vertical(h)) {
        int w = std::min<int>(r.right - 4, 21);
        return RECT{2, c - kThumbThin / 2, 2 + w, c - kThumbThin / 2 + kThumbThin};
    }
    int hh = std::min<int>(r.bottom - 4, 21);
    return RECT{c - kThumbThin / 2, 2, c - kThumbThin / 2 + kThumbThin, 2 + hh};
}

void report(HWND h, const Trackbar& t, WORD code) {
    HWND parent = GetParent(h);
    if (!parent) return;
    WORD hi = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? WORD(short(t.pos)) : 0;
    SendMessageW(parent, vertical(h) ? WM_VSCROLL : WM_HSCROLL, WPARAM(MAKELONG(code, hi)), LPARAM(h));
}

void move_to(HWND h, Trackbar& t, int pos, WORD code) {
    t.pos = std::clamp(pos, t.min, t.max);
    InvalidateRect(h, nullptr, TRUE);
    report(h, t, code);
}

void paint(HWND h, Trackbar& t) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    const bool vert = vertical(h);
    const DWORD style = GetWindowLongW(h, GWL_STYLE);
    RECT th = thumb_rect(h, t);
    int a, b;
    channel(h, a, b);
    RECT ch = vert ? RECT{(th.left + th.right) / 2 - 2, a, (th.left + th.right) / 2 + 2, b}
                   : RECT{a, (th.top + th.bottom) / 2 - 2, b, (th.top + th.bottom) / 2 + 2};
    DrawEdge(dc, &ch, EDGE_SUNKEN, BF_RECT);
    if ((style & TBS_AUTOTICKS) && !(style & TBS_NOTICKS) && t.max > t.min && t.tic_freq > 0) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
        HGDIOBJ old = SelectObject(dc, pen);
        for (int64_t v = t.min; v <= t.max; v += t.tic_freq) {
            int p = pixel_of(h, t, int(v));
            if (vert) {
                MoveToEx(dc, th.right + 2, p, nullptr);
                LineTo(dc, th.right + 5, p);
            } else {
                MoveToEx(dc, p, th.bottom + 2, nullptr);
                LineTo(dc, p, th.bottom + 5);
            }
        }
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    FillRect(dc, &th, GetSysColorBrush(COLOR_BTNFACE));
    RECT e = th;
    DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
    if (GetFocus() == h) {
        RECT f = r;
        DrawFocusRect(dc, &f);
    }
    EndPaint(h, &ps);
}

LRESULT CALLBACK trackbar_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    Trackbar* t = user::control_state<Trackbar>(h, m);
    if (m == WM_NCDESTROY) user::free_control_state<Trackbar>(h);
    if (!t || m == WM_NCCREATE || m == WM_NCDESTROY) return DefWindowProcW(h, m, wp, lp);
    switch (m) {
        case WM_PAINT: paint(h, *t); return 0;
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(h, &r);
            HBRUSH b = reinterpret_cast<HBRUSH>(
                SendMessageW(GetParent(h), WM_CTLCOLORSTATIC, wp, reinterpret_cast<LPARAM>(h)));
            FillRect(reinterpret_cast<HDC>(wp), &r, b ? b : GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
        case WM_KEYDOWN:
            switch (wp) {
                case VK_LEFT:
                case VK_UP: move_to(h, *t, t->pos - t->line, TB_LINEUP); break;
                case VK_RIGHT:
                case VK_DOWN: move_to(h, *t, t->pos + t->line, TB_LINEDOWN); break;
                case VK_PRIOR: move_to(h, *t, t->pos - t->page, TB_PAGEUP); break;
                case VK_NEXT: move_to(h, *t, t->pos + t->page, TB_PAGEDOWN); break;
                case VK_HOME: move_to(h, *t, t->min, TB_TOP); break;
                case VK_END: move_to(h, *t, t->max, TB_BOTTOM); break;
                default: return DefWindowProcW(h, m, wp, lp);
            }
            return 0;
        case WM_KEYUP:
            switch (wp) {
                case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
                case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END: report(h, *t, TB_ENDTRACK); return 0;
                default: return DefWindowProcW(h, m, wp, lp);
            }
        case WM_LBUTTONDOWN: {
            if (!IsWindowEnabled(h)) return 0;
            SetFocus(h);
            POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
            t->press = pt;
            RECT th = thumb_rect(h, *t);
            SetCapture(h);
            if (PtInRect(&th, pt)) {
                t->dragging = true;
                return 0;
            }
            int along = vertical(h) ? pt.y : pt.x;
            t->paging = along < pixel_of(h, *t, t->pos) ? -1 : 1;
            move_to(h, *t, t->pos + t->paging * t->page, t->paging < 0 ? TB_PAGEUP : TB_PAGEDOWN);
            if (IsWindow(h)) SetTimer(h, kRepeatTimer, kFirstDelay, nullptr);
            return 0;
        }
        case WM_TIMER:
            if (wp == kRepeatTimer && t->paging) {
                // Pages on toward the pointer until the thumb reaches it.
                int target = pos_of(h, *t, vertical(h) ? t->press.y : t->press.x);
                if ((t->paging < 0 && t->pos <= target) || (t->paging > 0 && t->pos >= target)) return 0;
                SetTimer(h, kRepeatTimer, kRepeatDelay, nullptr);
                move_to(h, *t, t->pos + t->paging * t->page, t->paging < 0 ? TB_PAGEUP : TB_PAGEDOWN);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (t->dragging) {
                int p = pos_of(h, *t, vertical(h) ? short(HIWORD(lp)) : short(LOWORD(lp)));
                if (p != t->pos) move_to(h, *t, p, TB_THUMBTRACK);
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (t->dragging || t->paging) {
                bool dragged = t->dragging;
                t->dragging = false;
                t->paging = 0;
                KillTimer(h, kRepeatTimer);
                if (m == WM_LBUTTONUP) ReleaseCapture();
                if (dragged) report(h, *t, TB_THUMBPOSITION);
                report(h, *t, TB_ENDTRACK);
            }
            return 0;
        case TBM_GETPOS: return t->pos;
        case TBM_GETRANGEMIN: return t->min;
        case TBM_GETRANGEMAX: return t->max;
        case TBM_SETPOS:
            t->pos = std::clamp(int(lp), t->min, t->max);
            if (wp) InvalidateRect(h, nullptr, TRUE);
            return 0;
        case TBM_SETRANGE:
            t->min = short(LOWORD(lp));
            t->max = short(HIWORD(lp));
            t->pos = std::clamp(t->pos, t->min, std::max(t->min, t->max));
            if (wp) InvalidateRect(h, nullptr, TRUE);
            return 0;
        case TBM_SETRANGEMIN:
        case TBM_SETRANGEMAX:
            (m == TBM_SETRANGEMIN ? t->min : t->max) = int(lp);
            t->pos = std::clamp(t->pos, t->min, std::max(t->min, t->max));
            if (wp) InvalidateRect(h, nullptr, TRUE);
            return 0;
        case TBM_SETTICFREQ:
            t->tic_freq = int(wp);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case TBM_SETPAGESIZE: {
            int old = t->page;
            t->page = int(lp);
            return old;
        }
        case TBM_GETPAGESIZE: return t->page;
        case TBM_SETLINESIZE: {
            int old = t->line;
            t->line = int(lp);
            return old;
        }
        case TBM_GETLINESIZE: return t->line;
        default: return DefWindowProcW(h, m, wp, lp);
    }
}

}  // namespace

namespace user {

void register_trackbar() { register_control_class(TRACKBAR_CLASSW, trackbar_proc, CS_HREDRAW | CS_VREDRAW); }

}  // namespace user
