// The button class: push buttons, check boxes, radio buttons, group boxes, owner-drawn buttons.
#include "controls.h"
#include "layer.h"

namespace user {

// Runs the button window class, along with a few helpers that take a control of whatever class.
// The state of a button lives in its window's Control, made on first use here and dropped at
// WM_NCDESTROY. In button_proc, mouse and space key go through set_pushed for the pressed look and
// through click for the check and the BN_CLICKED message to the parent. A change mostly just
// invalidates the window, and WM_PAINT draws it later; owner-drawn buttons are drawn by the parent
// instead, through owner_draw_button.
Control& control(Window& w) {
    if (!w.control) w.control = std::make_unique<Control>();
    return *w.control;
}

// Unlike control, this creates nothing: the result is null for an unknown window and for one that
// has no Control yet. The window keeps ownership.
Control* control_of(HWND hwnd) {
    auto w = peek(hwnd);
    return w ? w->control.get() : nullptr;
}

// Sends WM_COMMAND with the id in the low word and the code in the high word: id 5 with
// BN_SETFOCUS (6) gives 0x00060005. Without a parent, or with the desktop as parent, nothing is
// sent.
void notify(HWND ctl, UINT code) {
    auto w = peek(ctl);
    if (!w || !w->parent || is_desktop(w->parent)) return;
    send(w->parent->handle, WM_COMMAND, MAKELONG(w->id, code), LPARAM(reinterpret_cast<uintptr_t>(ctl)));
}

void notify_parent(HWND ctl, UINT code) { notify(ctl, code); }

// The parent gets the colour message first and may set up dc and return a brush. A null answer, or
// no parent to ask, leads to the default brush of DefWindowProcW.
HBRUSH control_brush(HWND ctl, HDC dc, UINT msg) {
    auto w = peek(ctl);
    HWND parent = w && w->parent && !is_desktop(w->parent) ? w->parent->handle : nullptr;
    HBRUSH b = nullptr;
    if (parent)
        b = reinterpret_cast<HBRUSH>(
            uintptr_t(send(parent, msg, WPARAM(reinterpret_cast<uintptr_t>(dc)), LPARAM(reinterpret_cast<uintptr_t>(ctl)))));
    if (!b) b = reinterpret_cast<HBRUSH>(uintptr_t(DefWindowProcW(ctl, msg, WPARAM(reinterpret_cast<uintptr_t>(dc)),
                                                                  LPARAM(reinterpret_cast<uintptr_t>(ctl)))));
    return b;
}

namespace {

// The type is a number in the low style bits, not a set of flags, so it has to be compared for
// equality.
UINT type_of(const Window& w) { return w.style & BS_TYPEMASK; }

bool is_check(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool is_radio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

void redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// An unchanged state returns early, so mouse moves during a press do not repaint the button again
// and again. Owner-drawn buttons are drawn at once through the parent, which may run its code
// before this returns.
void set_pushed(Window& w, bool pushed) {
    Control& c = control(w);
    bool was = (c.state & BST_PUSHED) != 0;
    if (was == pushed) return;
    if (pushed) c.state |= BST_PUSHED;
    else c.state &= ~BST_PUSHED;
    if (type_of(w) == BS_OWNERDRAW) owner_draw_button(w.handle, nullptr, ODA_SELECT);
    else redraw(w.handle);
}

// The other auto radio buttons of the group lose their check.
void uncheck_group(Window& w) {
    if (!w.parent) return;
    auto& sib = w.parent->children;
    size_t at = 0;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i] == &w) at = i;
    // A group runs from the nearest WS_GROUP sibling at or before w up to the next one, which is
    // excluded. With WS_GROUP on siblings 1 and 4 and w at 2, start is 1 and end 4, so 1 to 3 are
    // looked at.
    size_t start = at;
    while (start > 0 && !(sib[start]->style & WS_GROUP)) --start;
    size_t end = at + 1;
    while (end < sib.size() && !(sib[end]->style & WS_GROUP)) ++end;
    for (size_t i = start; i < end; ++i) {
        Window* o = sib[i];
        if (o == &w || o->cls != w.cls || type_of(*o) != BS_AUTORADIOBUTTON) continue;
        // A sibling without a Control has no check to lose, so none is made for it. The low two
        // bits hold the check; pushed and focus bits stay.
        if (o->control && (o->control->state & 3)) {
            o->control->state &= ~3u;
            redraw(o->handle);
        }
    }
}

// Changes the check of the automatic types, then tells the parent. Manual check boxes and radio
// buttons keep their check here; their parent sets it with BM_SETCHECK.
void click(Window& w) {
    Control& c = control(w);
    HWND h = w.handle;
    switch (type_of(w)) {
        case BS_AUTOCHECKBOX: c.state ^= BST_CHECKED; c.state &= ~BST_INDETERMINATE; redraw(h); break;
        case BS_AUTO3STATE: {
            UINT v = c.state & 3;
            // Goes round the three values: unchecked (0), checked (1), indeterminate (2),
            // unchecked.
            v = v == BST_UNCHECKED ? BST_CHECKED : (v == BST_CHECKED ? BST_INDETERMINATE : BST_UNCHECKED);
            c.state = (c.state & ~3u) | v;
            redraw(h);
            break;
        }
        case BS_AUTORADIOBUTTON:
            if (!(c.state & BST_CHECKED)) {
                c.state |= BST_CHECKED;
                redraw(h);
            }
            // This runs even if the button was checked already, so other checked buttons in the
            // group are still cleared.
            uncheck_group(w);
            break;
        default: break;
    }
    // The message comes last: the parent then reads the new check with BM_GETCHECK, and nothing
    // here touches the window after a handler that may destroy it.
    notify(h, BN_CLICKED);
}

}  // namespace

LRESULT WINAPI button_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto w = peek(hwnd);
    if (!w) return 0;
    Control& c = control(*w);
    UINT t = type_of(*w);
    switch (msg) {
        case WM_GETDLGCODE:
            if (t == BS_GROUPBOX) return DLGC_STATIC;
            if (is_radio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            return DLGC_BUTTON;
        case WM_NCHITTEST:
            // A group box lets the mouse through, so clicks reach the controls it surrounds.
            if (t == BS_GROUPBOX) return HTTRANSPARENT;
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (t == BS_GROUPBOX) return 0;
            if (GetFocus() != hwnd) SetFocus(hwnd);
            // SetFocus sends messages to other windows, whose handlers may have destroyed this
            // one.
            if (!peek(hwnd)) return 0;
            // With the capture, the button still gets the moves and the release when the mouse
            // leaves it.
            SetCapture(hwnd);
            c.tracking = true;
            set_pushed(*w, true);
            return 0;
        case WM_MOUSEMOVE:
            if (c.tracking) {
                RECT r;
                GetClientRect(hwnd, &r);
                // Under capture the point can lie left of or above the window; the SHORT cast
                // turns 0xFFFF into -1 and not 65535.
                POINT p{SHORT(LOWORD(lp)), SHORT(HIWORD(lp))};
                set_pushed(*w, PtInRect(&r, p) != FALSE);
            }
            return 0;
        case WM_LBUTTONUP: {
            if (!c.tracking) return 0;
            // Cleared before ReleaseCapture, so that the WM_CAPTURECHANGED this causes finds no
            // press to cancel.
            c.tracking = false;
            RECT r;
            GetClientRect(hwnd, &r);
            POINT p{SHORT(LOWORD(lp)), SHORT(HIWORD(lp))};
            bool inside = PtInRect(&r, p) != FALSE;
            set_pushed(*w, false);
            if (GetCapture() == hwnd) ReleaseCapture();
            // A release outside the button ends the press without a click. The window is looked up
            // again because the redraw and the capture change may have run other code.
            if (inside && peek(hwnd)) click(*w);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Losing the capture to another window cancels the press; no BN_CLICKED follows.
            if (c.tracking && reinterpret_cast<HWND>(lp) != hwnd) {
                c.tracking = false;
                set_pushed(*w, false);
            }
            return 0;
        case WM_KEYDOWN:
            if (wp == VK_SPACE && t != BS_GROUPBOX) {
                // The flag ignores the repeated WM_KEYDOWN messages of a held key, and WM_KEYUP
                // clicks only if the press began here.
                if (!c.space_down) {
                    c.space_down = true;
                    set_pushed(*w, true);
                }
                return 0;
            }
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_KEYUP:
            if (wp == VK_SPACE && c.space_down) {
                c.space_down = false;
                set_pushed(*w, false);
                click(*w);
                return 0;
            }
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_CHAR: return 0;
        case WM_SETFOCUS:
            c.state |= BST_FOCUS;
            if (t == BS_OWNERDRAW) owner_draw_button(hwnd, nullptr, ODA_FOCUS);
            else redraw(hwnd);
            if (w->style & BS_NOTIFY) notify(hwnd, BN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            c.state &= ~BST_FOCUS;
            // Leaving the button in the middle of a press cancels it without a click. Both flags
            // are cleared before the capture is released, for the same reason as in WM_LBUTTONUP.
            if (c.space_down || c.tracking) {
                c.space_down = false;
                c.tracking = false;
                set_pushed(*w, false);
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            if (t == BS_OWNERDRAW) owner_draw_button(hwnd, nullptr, ODA_FOCUS);
            else redraw(hwnd);
            if (w->style & BS_NOTIFY) notify(hwnd, BN_KILLFOCUS);
            return 0;
        case WM_ENABLE: redraw(hwnd); return 0;
        case BM_GETCHECK: return (is_check(t) || is_radio(t)) ? (c.state & 3) : 0;
        case BM_SETCHECK:
            if (!is_check(t) && !is_radio(t)) return 0;
            {
                UINT v = UINT(wp) & 3;
                // Two-state types cannot show the third value: wParam 2 on a BS_CHECKBOX is stored
                // as BST_CHECKED.
                if (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) v = BST_CHECKED;
                if ((c.state & 3) != v) {
                    c.state = (c.state & ~3u) | v;
                    redraw(hwnd);
                }
            }
            return 0;
        case BM_GETSTATE: return c.state;
        case BM_SETSTATE: set_pushed(*w, wp != 0); return 0;
        case BM_SETSTYLE:
            // Replaces just the low 16 bits, which hold the button styles; window styles such as
            // WS_GROUP and WS_DISABLED are in the high half and stay.
            w->style = (w->style & ~0xFFFFu) | (DWORD(wp) & 0xFFFF);
            if (lp) redraw(hwnd);
            return 0;
        // Plays a full press at (0, 0), so focus, the pushed look and the notification happen as
        // with the mouse. The button may be gone after the first message, hence the check between
        // the two.
        case BM_CLICK: {
            if (!IsWindowEnabled(hwnd)) return 0;
            send(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            if (!peek(hwnd)) return 0;
            send(hwnd, WM_LBUTTONUP, 0, 0);
            return 0;
        }
        case BM_SETIMAGE: {
            // The previous handle goes back to the caller; the button does not delete the image it
            // replaces.
            HANDLE old = c.image;
            c.image = reinterpret_cast<HANDLE>(uintptr_t(lp));
            c.image_type = UINT(wp);
            redraw(hwnd);
            return LRESULT(reinterpret_cast<uintptr_t>(old));
        }
        case BM_GETIMAGE: return LRESULT(reinterpret_cast<uintptr_t>(c.image));
        case WM_SETFONT:
            c.font = reinterpret_cast<HFONT>(uintptr_t(wp));
            if (lp) redraw(hwnd);
            return 0;
        case WM_GETFONT: return LRESULT(reinterpret_cast<uintptr_t>(c.font));
        case WM_SETTEXT: {
            LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
            redraw(hwnd);
            return r;
        }
        // A nonzero answer says the background is dealt with, so it is not erased before painting,
        // which would flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (t == BS_OWNERDRAW) owner_draw_button(hwnd, dc, ODA_DRAWENTIRE);
            else if (dc) paint_button(hwnd, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        // The reference c refers to freed memory after the reset and must not be used from there
        // on.
        case WM_NCDESTROY: w->control.reset(); return DefWindowProcW(hwnd, msg, wp, lp);
        default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// Asks the parent to draw the button. With a null dc, as when focus or the pushed look changes, it
// borrows one and gives it back after the message; a dc passed in belongs to the caller.
void owner_draw_button(HWND hwnd, HDC dc, UINT action) {
    auto w = peek(hwnd);
    if (!w || !w->parent || is_desktop(w->parent)) return;
    Control& c = control(*w);
    bool own_dc = !dc;
    if (own_dc) dc = GetDC(hwnd);
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_BUTTON;
    di.CtlID = w->id;
    di.itemID = 0;
    di.itemAction = action;
    di.itemState = ((c.state & BST_PUSHED) ? ODS_SELECTED : 0) | ((c.state & BST_FOCUS) ? ODS_FOCUS : 0) |
                   ((w->style & WS_DISABLED) ? ODS_DISABLED : 0);
    di.hwndItem = hwnd;
    di.hDC = dc;
    GetClientRect(hwnd, &di.rcItem);
    // The send returns after the parent has handled the message, so the structure can live on the
    // stack.
    send(w->parent->handle, WM_DRAWITEM, w->id, LPARAM(&di));
    if (own_dc && dc) ReleaseDC(hwnd, dc);
}

}  // namespace user
