// msctls_updown32: two arrow buttons that step a position inside a range. Each step asks the
// parent with UDN_DELTAPOS (a nonzero answer refuses it), moves the position, writes it into the
// buddy (UDS_SETBUDDYINT) and reports it with WM_VSCROLL or WM_HSCROLL (SB_THUMBPOSITION); the
// release ends with SB_ENDSCROLL. Holding a button repeats on a timer, faster by the
// accelerators; UDS_ARROWKEYS lets the buddy's arrow keys step it.
#include <algorithm>
#include <string>
#include <vector>

#include "comctl.h"
#include "user_impl.h"
#include "win/commctrl.h"
#include "win/wingdi.h"

namespace {

// SetTimer with an id already in use replaces that timer, so one id serves both the first wait of
// 500 ms and the repeats every 100 ms.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstDelay = 500, kRepeatDelay = 100;
// Both are window properties on the buddy: the procedure it had before buddy_proc, and the up-down
// that drives it. They are kept apart because release_buddy may have to leave the first in place
// while it removes the second.
const char16_t kBuddyProc[] = u"winlayer.updown.proc";
const char16_t kBuddyOwner[] = u"winlayer.updown";

struct UpDown {
    // Either end may be the larger one. Code that compares goes through lo() and hi(), and step()
    // turns the sign of the delta when upper lies below lower.
    int lower = 100, upper = 0;  // the default range runs from 100 down to 0
    int pos = 0;
    // Not owned. The window can go away on its own, so the handle is tested with IsWindow before
    // its text is read or written.
    HWND buddy = nullptr;
    // Pairs of seconds held and step size. increment() lets the last matching entry win, so the
    // entries have to stand in ascending order of seconds.
    std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
    int pressed = 0;  // +1 the up (or right) button, -1 the down (or left) one, 0 none
    DWORD press_time = 0;
};

UpDown* state(HWND h) { return reinterpret_cast<UpDown*>(GetWindowLongW(h, 0)); }

bool horizontal(HWND h) { return GetWindowLongW(h, GWL_STYLE) & UDS_HORZ; }

int lo(const UpDown& u) { return std::min(u.lower, u.upper); }
int hi(const UpDown& u) { return std::max(u.lower, u.upper); }

std::u16string number_text(int v, bool thousands) {
    // The sign is dropped in 64 bits because negating the smallest int would overflow an int.
    std::string d = std::to_string(v < 0 ? -int64_t(v) : int64_t(v));
    std::u16string out;
    for (size_t i = 0; i < d.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one
        // at i = 1 (six left) and at i = 4 (three left), giving 1,234,567.
        if (thousands && i && (d.size() - i) % 3 == 0) out += u',';
        out += char16_t(d[i]);
    }
    return v < 0 ? u"-" + out : out;
}

// The buddy's text as a number (separators and blanks ignored); false when it is not one.
bool read_buddy(const UpDown& u, int& v) {
    if (!u.buddy || !IsWindow(u.buddy)) return false;
    WCHAR buf[64];
    int n = GetWindowTextW(u.buddy, buf, 64);
    int64_t value = 0;
    bool neg = false, digits = false;
    for (int i = 0; i < n; ++i) {
        WCHAR c = buf[i];
        if (c == u' ' || c == u',') continue;
        // One minus is taken, and only before the first digit; a later one falls through to the
        // refusal below.
        if (c == u'-' && !digits && !neg) {
            neg = true;
        } else if (c >= u'0' && c <= u'9') {
            digits = true;
            value = value * 10 + (c - u'0');
            // Testing after each digit keeps value far from 64-bit overflow however long the text
            // is. The limit applies to the magnitude, so -2147483648 is refused as well.
            if (value > 0x7FFFFFFF) return false;
        } else {
            return false;
        }
    }
    // Empty text or a lone minus ends here, with v left untouched.
    if (!digits) return false;
    v = int(neg ? -value : value);
    return true;
}

void write_buddy(HWND h, const UpDown& u) {
    if (!(GetWindowLongW(h, GWL_STYLE) & UDS_SETBUDDYINT) || !u.buddy || !IsWindow(u.buddy)) return;
    SetWindowTextW(u.buddy, number_text(u.pos, !(GetWindowLongW(h, GWL_STYLE) & UDS_NOTHOUSANDS)).c_str());
}

void report(HWND h, const UpDown& u, WORD code) {
    HWND parent = GetParent(h);
    if (!parent) return;
    // The position shares wParam with the code and has 16 bits there: 70000 arrives as 4464. The
    // full value stays in u.pos.
    SendMessageW(parent, horizontal(h) ? WM_HSCROLL : WM_VSCROLL, WPARAM(MAKELONG(code, WORD(short(u.pos)))),
                 LPARAM(h));
}

int increment(const UpDown& u) {
    // The unsigned subtraction stays right when the tick count wraps. Steps from the keyboard,
    // with no button pressed, count as held for 0 seconds.
    DWORD held = u.pressed ? (GetTickCount() - u.press_time) / 1000 : 0;
    int inc = 1;
    // With the default table a button held for 1 second steps by 1, for 3 seconds by 5 and for 6
    // seconds by 20. If no entry matches, the step is 1.
    for (const UDACCEL& a : u.accel)
        if (a.nSec <= held) inc = int(a.nInc);
    return inc;
}

// One step toward the upper end (dir +1) or the lower end (-1).
void step(HWND h, UpDown& u, int dir) {
    const DWORD style = GetWindowLongW(h, GWL_STYLE);
    // The user may have typed into the buddy since the last step, so its number becomes the
    // starting point. Text that is not a number leaves the stored position in force.
    if (style & UDS_SETBUDDYINT) {
        int v;
        if (read_buddy(u, v)) u.pos = v;
    }
    // With the default range (lower 100, upper 0) dir +1 gives a delta of -1, which moves the
    // position toward upper.
    int delta = increment(u) * dir * (u.upper >= u.lower ? 1 : -1);
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = h;
    nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID(h));
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = u.pos;
    nm.iDelta = delta;
    HWND parent = GetParent(h);
    if (parent && SendMessageW(parent, WM_NOTIFY, nm.hdr.idFrom, LPARAM(&nm))) return;
    // The parent's handler may have destroyed the up-down, and u is freed with it, so this test
    // must come before u is touched again.
    if (!IsWindow(h)) return;
    // iDelta is read back from the structure because the parent may have changed it. The sum is
    // made in 64 bits so that it cannot overflow before the range check.
    int64_t next = int64_t(u.pos) + nm.iDelta;
    // Wrapping jumps to the other end and does not carry the excess over: in 0 to 10, position 9
    // with delta 5 gives 0 with UDS_WRAP and 10 without.
    if (next > hi(u)) next = (style & UDS_WRAP) ? lo(u) : hi(u);
    if (next < lo(u)) next = (style & UDS_WRAP) ? hi(u) : lo(u);
    u.pos = int(next);
    write_buddy(h, u);
    InvalidateRect(h, nullptr, FALSE);
    report(h, u, SB_THUMBPOSITION);
}

LRESULT CALLBACK buddy_proc(HWND b, UINT m, WPARAM wp, LPARAM lp) {
    // Fetched at the top because WM_NCDESTROY removes the property below, while the message still
    // has to be forwarded through it.
    auto prev = reinterpret_cast<WNDPROC>(GetPropW(b, kBuddyProc));
    HWND owner = static_cast<HWND>(GetPropW(b, kBuddyOwner));
    UpDown* u = owner && IsWindow(owner) ? state(owner) : nullptr;
    if (u && u->buddy == b && (m == WM_KEYDOWN || m == WM_KEYUP)) {
        const bool horz = horizontal(owner);
        int dir = 0;
        if (wp == (horz ? VK_RIGHT : VK_UP)) dir = 1;
        if (wp == (horz ? VK_LEFT : VK_DOWN)) dir = -1;
        // Arrow keys along the control's axis are consumed, so the buddy's own procedure does not
        // see them. Key down steps, and key up reports the end of the scroll as a button release
        // does.
        if (dir) {
            if (m == WM_KEYDOWN) step(owner, *u, dir);
            else report(owner, *u, SB_ENDSCROLL);
            return 0;
        }
    }
    if (m == WM_NCDESTROY) {
        RemovePropW(b, kBuddyProc);
        RemovePropW(b, kBuddyOwner);
        if (u && u->buddy == b) u->buddy = nullptr;
        if (prev) SetWindowLongW(b, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(prev)));
    }
    return prev ? CallWindowProcW(prev, b, m, wp, lp) : DefWindowProcW(b, m, wp, lp);
}

void release_buddy(UpDown& u) {
    HWND b = u.buddy;
    u.buddy = nullptr;
    if (!b || !IsWindow(b) || !GetPropW(b, kBuddyProc)) return;
    // Restored only while no later subclass sits on top; otherwise ours stays and forwards.
    if (GetWindowLongW(b, GWL_WNDPROC) == LONG(reinterpret_cast<uintptr_t>(&buddy_proc))) {
        SetWindowLongW(b, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(GetPropW(b, kBuddyProc))));
        // The saved procedure goes only together with the restore. If buddy_proc stays in the
        // chain, it still needs this property to forward.
        RemovePropW(b, kBuddyProc);
    }
    // Without an owner, a buddy_proc left in the chain finds no state and merely passes messages
    // on.
    RemovePropW(b, kBuddyOwner);
}

void set_buddy(HWND h, UpDown& u, HWND buddy) {
    release_buddy(u);
    if (!buddy || !IsWindow(buddy)) return;
    u.buddy = buddy;
    const DWORD style = GetWindowLongW(h, GWL_STYLE);
    if (style & UDS_ARROWKEYS) {
        // A buddy that still has the property still runs buddy_proc. Subclassing it again would
        // save buddy_proc as its own predecessor, and forwarding would recurse without end.
        if (!GetPropW(buddy, kBuddyProc)) {
            LONG prev = SetWindowLongW(buddy, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(&buddy_proc)));
            SetPropW(buddy, kBuddyProc, reinterpret_cast<HANDLE>(uintptr_t(prev)));
        }
        SetPropW(buddy, kBuddyOwner, h);
    }
    if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
        // The buddy gives up the up-down's width on that side, and the up-down takes it.
        RECT br, ur;
        GetWindowRect(buddy, &br);
        GetWindowRect(h, &ur);
        HWND parent = GetParent(h);
        // GetWindowRect gives screen coordinates, but MoveWindow wants a child's position in its
        // parent's client area.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&br), 2);
        int w = ur.right - ur.left;
        int bw = std::max(0, int(br.right - br.left) - w);
        // A buddy from 10 to 110 and an up-down 16 wide: aligned right, the buddy spans 10 to 94
        // and the up-down starts at 94; aligned left, the up-down starts at 10 and the buddy at
        // 26. If both styles are set, right wins.
        int x = (style & UDS_ALIGNRIGHT) ? br.left + bw : br.left;
        MoveWindow(buddy, (style & UDS_ALIGNRIGHT) ? br.left : br.left + w, br.top, bw, br.bottom - br.top, TRUE);
        MoveWindow(h, x, br.top, w, br.bottom - br.top, TRUE);
    }
    write_buddy(h, u);
}

int hit(HWND h, LPARAM lp) {
    RECT r;
    GetClientRect(h, &r);
    // The casts to short keep the sign of coordinates left of or above the client area.
    int x = short(LOWORD(lp)), y = short(HIWORD(lp));
    if (horizontal(h)) return x >= (r.right - r.left) / 2 ? 1 : -1;
    return y < (r.bottom - r.top) / 2 ? 1 : -1;
}

void arrow(HDC dc, RECT b, int dir, bool horz, bool pushed, bool disabled) {
    FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
    RECT e = b;
    DrawEdge(dc, &e, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    int cx = (b.left + b.right) / 2 + (pushed ? 1 : 0), cy = (b.top + b.bottom) / 2 + (pushed ? 1 : 0);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    for (int i = 0; i < 3; ++i) {
        // A triangle pointing up (dir +1) or down, or right and left when horizontal.
        int d = dir > 0 ? i : 2 - i;
        if (horz) {
            MoveToEx(dc, cx - 1 + i, cy - d, nullptr);
            LineTo(dc, cx - 1 + i, cy + d + 1);
        } else {
            MoveToEx(dc, cx - d, cy - 1 + i, nullptr);
            // LineTo leaves out its end point, hence the + 1. For the up arrow the rows are 1, 3
            // and 5 pixels wide.
            LineTo(dc, cx + d + 1, cy - 1 + i);
        }
    }
    // The pen must be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void paint(HWND h, UpDown& u) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    const bool horz = horizontal(h), disabled = !IsWindowEnabled(h);
    RECT a = r, b = r;
    if (horz) {
        // The split matches the one in hit(), so the half drawn as pushed is the half that was
        // clicked.
        a.right = b.left = (r.left + r.right) / 2;
        arrow(dc, a, -1, true, u.pressed < 0, disabled);
        arrow(dc, b, 1, true, u.pressed > 0, disabled);
    } else {
        a.bottom = b.top = (r.top + r.bottom) / 2;
        arrow(dc, a, 1, false, u.pressed > 0, disabled);
        arrow(dc, b, -1, false, u.pressed < 0, disabled);
    }
    EndPaint(h, &ps);
}

LRESULT CALLBACK updown_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    UpDown* u = user::control_state<UpDown>(h, m);
    if (m == WM_NCDESTROY && u) {
        // The buddy is let go while the state still exists, because buddy_proc reaches that state
        // through the owner property. After the free u dangles, and the next test returns before
        // it is used.
        release_buddy(*u);
        user::free_control_state<UpDown>(h);
    }
    if (!u || m == WM_NCCREATE || m == WM_NCDESTROY) return DefWindowProcW(h, m, wp, lp);
    switch (m) {
        case WM_CREATE:
            if (GetWindowLongW(h, GWL_STYLE) & UDS_AUTOBUDDY) set_buddy(h, *u, GetWindow(h, GW_HWNDPREV));
            return 0;
        case WM_PAINT: paint(h, *u); return 0;
        // The two arrows fill the whole client area, so erasing first would only flicker.
        case WM_ERASEBKGND: return 1;
        case WM_ENABLE: InvalidateRect(h, nullptr, FALSE); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!IsWindowEnabled(h)) return 0;
            SetCapture(h);
            // pressed and press_time must be set before step(), which reads both through
            // increment().
            u->pressed = hit(h, lp);
            u->press_time = GetTickCount();
            step(h, *u, u->pressed);
            if (IsWindow(h)) SetTimer(h, kRepeatTimer, kFirstDelay, nullptr);
            return 0;
        case WM_TIMER:
            // A timer message already in the queue can still arrive after KillTimer, so pressed
            // decides whether it counts.
            if (wp == kRepeatTimer && u->pressed) {
                // Shortens the interval from the first delay to the repeat delay. It comes before
                // step(), whose messages may destroy the window.
                SetTimer(h, kRepeatTimer, kRepeatDelay, nullptr);
                step(h, *u, u->pressed);
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (u->pressed) {
                // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED back into this
                // case; that inner call finds 0, so SB_ENDSCROLL is reported once.
                u->pressed = 0;
                KillTimer(h, kRepeatTimer);
                InvalidateRect(h, nullptr, FALSE);
                if (m == WM_LBUTTONUP) ReleaseCapture();
                report(h, *u, SB_ENDSCROLL);
            }
            return 0;
        case UDM_SETRANGE:
            u->upper = short(LOWORD(lp));
            u->lower = short(HIWORD(lp));
            return 0;
        case UDM_GETRANGE: return MAKELONG(WORD(short(u->upper)), WORD(short(u->lower)));
        case UDM_SETPOS: {
            int old = u->pos;
            // std::clamp needs its bounds in order, which lower and upper need not be; the default
            // range is reversed.
            u->pos = std::clamp(int(short(LOWORD(lp))), lo(*u), hi(*u));
            write_buddy(h, *u);
            InvalidateRect(h, nullptr, FALSE);
            return old;
        }
        case UDM_GETPOS: {
            if (GetWindowLongW(h, GWL_STYLE) & UDS_SETBUDDYINT) {
                int v;
                // A high word of 1 tells the caller that the buddy holds no valid number; the low
                // word is then the last known position.
                if (!read_buddy(*u, v)) return MAKELONG(WORD(short(u->pos)), 1);
                u->pos = v;
            }
            return MAKELONG(WORD(short(u->pos)), 0);
        }
        case UDM_SETBUDDY: {
            // Read before set_buddy, which overwrites the field.
            HWND old = u->buddy;
            set_buddy(h, *u, reinterpret_cast<HWND>(wp));
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(u->buddy);
        case UDM_SETACCEL: {
            auto* a = reinterpret_cast<const UDACCEL*>(lp);
            // A refused table leaves the current one in use.
            if (!a || wp == 0 || wp > 64) return FALSE;
            u->accel.assign(a, a + wp);
            return TRUE;
        }
        case UDM_GETACCEL: {
            auto* a = reinterpret_cast<UDACCEL*>(lp);
            size_t n = std::min<size_t>(wp, u->accel.size());
            if (a) std::copy(u->accel.begin(), u->accel.begin() + long(n), a);
            // The full count is returned even when fewer entries were copied, so a caller can ask
            // for the size with a null pointer.
            return LRESULT(u->accel.size());
        }
        default: return DefWindowProcW(h, m, wp, lp);
    }
}

}  // namespace

namespace user {

// The halves are computed from the client size, so a change in width or height has to repaint the
// whole control.
void register_updown() { register_control_class(UPDOWN_CLASSW, updown_proc, CS_HREDRAW | CS_VREDRAW); }

}  // namespace user
