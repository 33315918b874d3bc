// The spinner: two arrow buttons that keep an integer value with a range, a step and implied
// decimals, and write it into a buddy edit beside them. The buddy is subclassed so that it
// takes only numbers of the spinner's format (filter or overtype mode) and passes the stepping
// keys to the spinner.
#include "panelcore.h"

#include "win/commctrl.h"

namespace {

// Each spinner window owns one SpinnerState, and its window procedure changes the value on clicks,
// timer ticks, keys passed on by the buddy and SPINM messages; stepping also updates the buddy's
// text and an optional up-down control. The buddy's replacement procedure finds the state through
// a window property and checks it against a locked list of live spinners before reading it. Create
// hooks the buddy and Destroy undoes the hooks in reverse order. SpinnerRegisterClass must run
// before the first spinner is created, since it readies the lock, the message number and the
// class.
const WCHAR kSubclassMessageName[] = u"TORVIXEDITSUBCLASS";
// Holds the state pointer while a spinner is attached. The other property holds the edit's former
// procedure and doubles as the mark that an edit is already subclassed, which Create checks.
const WCHAR kBuddyProp[] = u"EditControl";
const WCHAR kBuddyProcProp[] = u"EditControlOldProc";
// Milliseconds between repeats while a button is held: 200 at first, 10 less after each tick that
// lands inside the pressed half, so the floor of 10 is reached after 19 such ticks.
constexpr DWORD kFirstPeriod = 200, kPeriodStep = 10, kLastPeriod = 10;
// Longest text read from the buddy, without the terminator; a buffer passed to the readers needs
// at least one more character.
constexpr DWORD kBuddyLineChars = 31, kRevalidateChars = 39;

// Bits of dwState. At most one of SPIN_UPPER and SPIN_LOWER is set, naming the pressed half, and
// SPIN_OUTSIDE is set only during a press, while the pointer is off that half.
enum : DWORD {
    SPIN_DISABLED = 0x1, SPIN_HIDDEN = 0x2, SPIN_OUTSIDE = 0x4, SPIN_UPPER = 0x8, SPIN_LOWER = 0x10,
};

// Allocated zeroed in WM_NCCREATE, reached through the window's extra bytes and freed in
// WM_NCDESTROY. The buddy holds only a borrowed pointer to it.
struct SpinnerState {
    DWORD dwStyle;
    HWND hBuddy;
    HWND hSelf;
    UINT uSubclassMessage;
    DWORD dwPeriod;
    DWORD dwState;
    LONG lMin, lMax;
    // 0 to 3. The value itself stays an integer: 1234 with two decimals is shown as 12.34.
    LONG lDecimals;
    LONG lValue;
    LONG lStep;
    // Control id of an up-down in the same parent that mirrors range, step and position; 0 when
    // there is none.
    LONG lUpDownId;
    // Nonzero switches off the filter mode's correction of empty or out-of-range text.
    DWORD fDefer;
    DWORD fTimerRunning;
    // Zero until Create has parsed a window text or SetRange got min < max. While it is zero,
    // SPINM_SETPOS stores values unclamped and the filter lets every character through.
    LONG lRangeValid;
    DWORD dwOwnerWord;
    DWORD fOvertype;
    WNDPROC pfnOldBuddyProc;
    // The buddy's replace flag (overtype mode) and the list of live spinners.
    DWORD fReplace;
    SpinnerState* pNext;
};

// Zero until SpinnerRegisterClass has run; each spinner copies it at creation, and SubclassMessage
// ignores everything while it is zero.
UINT g_uSubclassMessage = 0;
// Guards g_spinners and the pNext links. It may be entered only while g_csReady is true.
CRITICAL_SECTION g_csSpinners;
bool g_csReady = false;
SpinnerState* g_spinners = nullptr;

void AddLive(SpinnerState* s) {
    if (!g_csReady) return;
    EnterCriticalSection(&g_csSpinners);
    s->pNext = g_spinners;
    g_spinners = s;
    LeaveCriticalSection(&g_csSpinners);
}

// Walks the links rather than the nodes, so removing the head needs no special case. A state that
// is not in the list is ignored.
void RemoveLive(SpinnerState* s) {
    if (!g_csReady) return;
    EnterCriticalSection(&g_csSpinners);
    for (SpinnerState** p = &g_spinners; *p; p = &(*p)->pNext)
        if (*p == s) {
            *p = s->pNext;
            break;
        }
    LeaveCriticalSection(&g_csSpinners);
}

// Whether a pointer is the state of a live spinner; it is not read unless it is.
bool IsLive(const void* candidate) {
    // Compares addresses only, so a stale pointer left in a window property can be tested without
    // touching freed memory.
    if (!candidate || !g_csReady) return false;
    EnterCriticalSection(&g_csSpinners);
    bool found = false;
    for (SpinnerState* p = g_spinners; p && !found; p = p->pNext) found = p == candidate;
    LeaveCriticalSection(&g_csSpinners);
    return found;
}

// Null before WM_NCCREATE has stored the state and after WM_NCDESTROY has cleared it. The pointer
// travels as a 32-bit LONG, so this relies on 32-bit pointers.
SpinnerState* StateOf(HWND w) { return reinterpret_cast<SpinnerState*>(GetWindowLongW(w, 0)); }

LONG Clamp(LONG v, LONG lo, LONG hi) { return v < lo ? lo : v > hi ? hi : v; }

// A step that cannot run past the 32-bit range.
LONG AddStep(LONG v, LONG step) {
    // The sum is formed in 64 bits and then capped: 2147483640 plus 10 gives 2147483647 instead of
    // wrapping to a negative number, which the later clamp would turn into the minimum.
    long long r = (long long)v + step;
    return r > 0x7FFFFFFF ? 0x7FFFFFFF : r < -0x7FFFFFFFll - 1 ? LONG(0x80000000u) : LONG(r);
}

void Repaint(SpinnerState* s) { InvalidateRect(s->hSelf, nullptr, TRUE); }

// The halves overlap on the dividing row. With a height of 20 the upper half covers rows 0 to 10
// and the lower 10 to 19, so either repaint renews the line at row 10.
RECT HalfRect(SpinnerState* s, bool upper) {
    RECT rc;
    GetClientRect(s->hSelf, &rc);
    const LONG h = rc.bottom - rc.top;
    if (upper) rc.bottom = rc.top + h / 2 + 1;
    else rc.top = rc.top + h / 2;
    return rc;
}

void RepaintHalf(SpinnerState* s, bool upper) {
    RECT rc = HalfRect(s, upper);
    InvalidateRect(s->hSelf, &rc, TRUE);
}

// Looked up afresh on each call, so no window handle goes stale. Without a buddy the up-down is
// not driven at all, even if an id was given.
HWND UpDown(SpinnerState* s) {
    if (s->lUpDownId <= 0 || !s->hBuddy) return nullptr;
    HWND parent = GetParent(s->hSelf);
    return parent ? GetDlgItem(parent, s->lUpDownId) : nullptr;
}

void UpDownRange(SpinnerState* s) {
    // UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word, the
    // reverse of SPINM_GETRANGE.
    if (HWND u = UpDown(s)) SendMessageW(u, UDM_SETRANGE, 0, MAKELONG(WORD(s->lMax), WORD(s->lMin)));
}
void UpDownPos(SpinnerState* s) {
    if (HWND u = UpDown(s)) SendMessageW(u, UDM_SETPOS, 0, MAKELONG(WORD(s->lValue), 0));
}
void UpDownAccel(SpinnerState* s) {
    if (HWND u = UpDown(s)) {
        // A single entry with 0 seconds makes the up-down use this step from the start of a press,
        // with no acceleration of its own.
        UDACCEL accel{0, UINT(s->lStep)};
        SendMessageW(u, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    }
}

void Format(SpinnerState* s, LONG value, LPWSTR out) { FormatFixedPoint(out, value, s->lDecimals, TRUE); }

// The buddy's text limit: the digits of the larger of max and -min, a place for the separator
// and one for the sign.
void SetTextLimit(SpinnerState* s) {
    if (!s->hBuddy) return;
    // Widened before negating, because the negative of the smallest LONG does not fit a LONG. For
    // -1000 to 999 without decimals, big is 1000, which gives 4 digits plus a sign: a limit of 5.
    long long big = s->lMax > -(long long)s->lMin ? s->lMax : -(long long)s->lMin;
    int digits = 1;
    for (long long v = big; v >= 10 && digits < 10; v /= 10) ++digits;
    int limit = digits + (s->lDecimals > 0 ? 1 : 0) + (s->lMin < 0 ? 1 : 0);
    SendMessageW(s->hBuddy, EM_LIMITTEXT, WPARAM(limit), 0);
}

int BuddyLine(HWND buddy, LPWSTR text, DWORD chars) {
    // EM_GETLINE reads the buffer's capacity from its first word and does not terminate what it
    // copies, so the size goes in first and the zero is added afterwards. A count beyond the
    // capacity is treated as empty text.
    text[0] = WCHAR(chars);
    LRESULT n = SendMessageW(buddy, EM_GETLINE, 0, reinterpret_cast<LPARAM>(text));
    if (n < 0 || DWORD(n) > chars) n = 0;
    text[n] = 0;
    return int(n);
}

void RewriteBuddy(SpinnerState* s) {
    if (!s->hBuddy || !IsWindow(s->hBuddy)) return;
    // A value outside the range is never written to the buddy. The comparison further down also
    // skips equal text, since WM_SETTEXT would reset the caret and notify the parent for nothing.
    if (s->lValue < s->lMin || s->lValue > s->lMax) return;
    WCHAR current[kBuddyLineChars + 1];
    BuddyLine(s->hBuddy, current, kBuddyLineChars);
    WCHAR text[32];
    Format(s, s->lValue, text);
    if (lstrcmpW(current, text) != 0) SendMessageW(s->hBuddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void SetRange(SpinnerState* s, LONG min, LONG max) {
    s->lMin = min;
    s->lMax = max;
    // With min >= max the limits are still stored, but the range counts as invalid and the value
    // is left unclamped. Repainting is left to the caller.
    s->lRangeValid = min < max;
    if (s->lRangeValid) s->lValue = Clamp(s->lValue, min, max);
    UpDownRange(s);
    SetTextLimit(s);
}

// A value that stepping produced: stored, repainted (the whole control when the old value sat at
// a limit, else the half that moved) and written into the buddy.
void StepTo(SpinnerState* s, LONG value, bool upper) {
    const LONG old = s->lValue;
    value = Clamp(value, s->lMin, s->lMax);
    if (value == old) return;
    s->lValue = value;
    // An arrow is drawn in another colour while the value sits at its limit. Stepping down from
    // the maximum therefore changes the upper arrow too, although the lower button was pressed.
    if (old == s->lMin || old == s->lMax) Repaint(s);
    else RepaintHalf(s, upper);
    RewriteBuddy(s);
    UpDownPos(s);
}

void StepOnce(SpinnerState* s, bool upper) {
    LONG v = s->lValue;
    if (upper && v < s->lMax) v = AddStep(v, s->lStep);
    else if (!upper && v > s->lMin) v = AddStep(v, -s->lStep);
    StepTo(s, v, upper);
}

// Ends a press however it came about and does no harm when nothing is pressed, so Destroy and the
// cancel messages call it freely. The pressed half is read before its bit is cleared, because the
// repaint at the end needs it.
void StopPress(SpinnerState* s) {
    const bool upper = (s->dwState & SPIN_UPPER) != 0;
    const bool pressed = (s->dwState & (SPIN_UPPER | SPIN_LOWER)) != 0;
    s->dwState &= ~DWORD(SPIN_UPPER | SPIN_LOWER | SPIN_OUTSIDE);
    if (s->fTimerRunning) KillTimer(s->hSelf, UINT_PTR(GetDlgCtrlID(s->hSelf)));
    s->fTimerRunning = 0;
    if (GetCapture() == s->hSelf) ReleaseCapture();
    if (pressed) RepaintHalf(s, upper);
}

// SetTimer with the same window and id replaces the running timer, so calling this again is how
// the period changes. StopPress must kill the same id, the control id.
void StartTimer(SpinnerState* s) {
    SetTimer(s->hSelf, UINT_PTR(GetDlgCtrlID(s->hSelf)), s->dwPeriod, nullptr);
    s->fTimerRunning = 1;
}

// ---- painting --------------------------------------------------------------------------------

void FillColour(HDC dc, const RECT& rc, int colour) {
    HBRUSH b = GetSysColorBrush(colour);
    FillRect(dc, &rc, b);
}

// A sunken arrow moves one pixel right and down with its button. With outline set, only the
// contour is drawn, which is how a disabled spinner looks.
void DrawArrow(HDC dc, const RECT& button, bool up, bool sunken, int colour, bool outline) {
    const int shift = sunken ? 1 : 0;
    const int cx = (button.left + button.right) / 2 + shift;
    const int cy = (button.top + button.bottom) / 2 + shift;
    // Seven pixels wide, three high.
    POINT pts[3];
    if (up) {
        pts[0] = {cx - 3, cy + 1};
        pts[1] = {cx + 3, cy + 1};
        pts[2] = {cx, cy - 2};
    } else {
        pts[0] = {cx - 3, cy - 1};
        pts[1] = {cx + 3, cy - 1};
        pts[2] = {cx, cy + 2};
    }
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, outline ? GetStockObject(NULL_BRUSH) : GetSysColorBrush(colour));
    Polygon(dc, pts, 3);
    // Both old objects go back before the pen is deleted, as a selected pen must not be deleted.
    // The brush is a system or stock one and is not ours to delete.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// The legacy look's two-pixel frame around the spinner, drawn into its parent.
void PaintLegacyFrame(SpinnerState* s) {
    HWND parent = GetParent(s->hSelf);
    if (!parent) return;
    RECT rc;
    GetWindowRect(s->hSelf, &rc);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    HDC dc = GetDC(parent);
    if (!dc) return;
    // Draws one ring: the left and top sides in the first colour, the right and bottom in the
    // second. With a buddy the left side stays open towards the edit. LineTo leaves out its end
    // pixel, hence the stop at r.left - 1.
    auto edge = [&](RECT r, COLORREF topLeft, COLORREF bottomRight) {
        HPEN a = CreatePen(PS_SOLID, 1, topLeft), b = CreatePen(PS_SOLID, 1, bottomRight);
        HGDIOBJ old = SelectObject(dc, a);
        if (!s->hBuddy) {
            MoveToEx(dc, r.left, r.bottom - 1, nullptr);
            LineTo(dc, r.left, r.top);
        } else {
            MoveToEx(dc, r.left, r.top, nullptr);
        }
        LineTo(dc, r.right - 1, r.top);
        SelectObject(dc, b);
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.left - 1, r.bottom - 1);
        SelectObject(dc, old);
        DeleteObject(a);
        DeleteObject(b);
    };
    // The rings lie one and two pixels outside the spinner's own rectangle, which is why they need
    // the parent's device context.
    RECT inner{rc.left - 1, rc.top - 1, rc.right + 1, rc.bottom + 1};
    RECT outer{rc.left - 2, rc.top - 2, rc.right + 2, rc.bottom + 2};
    edge(inner, GetSysColor(COLOR_WINDOWFRAME), RGB(192, 192, 192));
    edge(outer, RGB(128, 128, 128), RGB(255, 255, 255));
    ReleaseDC(parent, dc);
}

void Paint(SpinnerState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(s->hSelf, &ps);
    if (!dc) return;
    RECT rc;
    GetClientRect(s->hSelf, &rc);
    FillColour(dc, rc, COLOR_BTNFACE);
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    // For a height of 20, mid is 10: the upper button takes rows 1 to 9, the divider row 10 and
    // the lower button rows 11 to 18, inside the one-pixel frame.
    const LONG mid = rc.top + (rc.bottom - rc.top) / 2;
    RECT upper{rc.left + 1, rc.top + 1, rc.right - 1, mid};
    RECT lower{rc.left + 1, mid + 1, rc.right - 1, rc.bottom - 1};
    HPEN line = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    HGDIOBJ old = SelectObject(dc, line);
    MoveToEx(dc, rc.left, mid, nullptr);
    LineTo(dc, rc.right, mid);
    SelectObject(dc, old);
    DeleteObject(line);
    const bool upSunken = (s->dwState & SPIN_UPPER) && s->lValue > s->lMin;
    const bool downSunken = (s->dwState & SPIN_LOWER) && s->lValue < s->lMax;
    DrawEdge(dc, &upper, upSunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    DrawEdge(dc, &lower, downSunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const bool disabled = (s->dwState & SPIN_DISABLED) != 0;
    DrawArrow(dc, upper, true, upSunken, s->lValue == s->lMax ? COLOR_BTNHIGHLIGHT : COLOR_BTNTEXT, disabled);
    DrawArrow(dc, lower, false, downSunken, s->lValue == s->lMin ? COLOR_BTNHIGHLIGHT : COLOR_BTNTEXT, disabled);
    EndPaint(s->hSelf, &ps);
    if (!g_bNewLook) PaintLegacyFrame(s);
}

// ---- the buddy procedures ------------------------------------------------------------------

LRESULT CALLBACK NumericEditWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp);
LRESULT CALLBACK OvertypeEditWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp);

// Works from the property rather than from the spinner's state, so the edit keeps working while no
// live spinner is attached. Without the property, the default procedure answers.
LRESULT CallOld(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto old = reinterpret_cast<WNDPROC>(GetPropW(w, kBuddyProcProp));
    return old ? CallWindowProcW(old, w, m, wp, lp) : DefWindowProcW(w, m, wp, lp);
}

// The spinner that is attached to a buddy, or null: every message to a buddy without one is
// the edit's own.
SpinnerState* AttachedSpinner(HWND w) {
    // The property can outlast its spinner, so IsLive must come before the read of hBuddy.
    auto* s = static_cast<SpinnerState*>(GetPropW(w, kBuddyProp));
    return (IsLive(s) && s->hBuddy == w) ? s : nullptr;
}

// Goes straight to the edit's own procedure and so bypasses the range check that overtype mode
// makes on WM_SETTEXT.
void SetBuddyText(HWND w, LPCWSTR text) { CallOld(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

// Like BuddyLine, but asks the edit's former procedure directly, for use inside the buddy
// procedures.
int BuddyText(HWND w, LPWSTR text, DWORD chars) {
    text[0] = WCHAR(chars);
    LRESULT n = CallOld(w, EM_GETLINE, 0, reinterpret_cast<LPARAM>(text));
    if (n < 0 || DWORD(n) > chars) n = 0;
    text[n] = 0;
    return int(n);
}

void SelectAll(HWND w) { CallOld(w, EM_SETSEL, 0, -1); }

bool IsSeparatorChar(WCHAR c) {
    WCHAR separator[kDecimalSeparatorChars + 1];
    ReadDecimalSeparator(separator);
    return FindCharW(separator, c) != nullptr;
}

bool IsStepKey(WPARAM vk) { return vk == VK_PRIOR || vk == VK_NEXT || vk == VK_UP || vk == VK_DOWN; }
bool IsCaretKey(WPARAM vk) { return vk == VK_END || vk == VK_HOME || vk == VK_LEFT || vk == VK_RIGHT; }

// The protocol of the registered message; true when the message was one.
bool SubclassMessage(HWND w, UINT m, WPARAM wp, LPARAM lp, bool filter) {
    if (!g_uSubclassMessage || m != g_uSubclassMessage) return false;
    if (wp == SPIN_ATTACH) {
        // Only the spinner that subclassed this buddy attaches to it.
        auto* s = reinterpret_cast<SpinnerState*>(lp);
        if (IsLive(s) && s->hBuddy == w && StateOf(s->hSelf) == s) SetPropW(w, kBuddyProp, s);
        return true;
    }
    SpinnerState* s = AttachedSpinner(w);
    // The registered message is swallowed even without a spinner, so it never reaches the edit.
    if (!s) return true;
    if (wp == SPIN_DETACH) {
        RemovePropW(w, kBuddyProp);
    } else if (wp == SPIN_REVALIDATE && filter && !s->fDefer) {
        // Only empty or out-of-range text is replaced: with a range of 0 to 50, "75" becomes 50
        // through SPINM_SETPOS, whose last argument 1 rewrites the buddy, and is then selected for
        // retyping. Text within the range stays as typed and is not copied into lValue here.
        WCHAR text[kRevalidateChars + 1];
        const int n = BuddyText(w, text, kRevalidateChars);
        LONG v = ParseFixedPoint(text, s->lDecimals, TRUE);
        if (n == 0 || (s->lRangeValid && (v < s->lMin || v > s->lMax))) {
            if (s->lRangeValid) v = Clamp(v, s->lMin, s->lMax);
            if (IsWindow(s->hSelf)) SendMessageW(s->hSelf, SPINM_SETPOS, WPARAM(v), 1);
            else s->lValue = v;
            SelectAll(w);
        }
    }
    return true;
}

// "-" typed: the number changes its sign and the selection stays on the same digits.
void ToggleSign(HWND w, SpinnerState* s) {
    WCHAR text[kRevalidateChars + 1];
    BuddyText(w, text, kRevalidateChars);
    const LONG old = ParseFixedPoint(text, s->lDecimals, TRUE);
    DWORD start = 0, end = 0;
    CallOld(w, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    WCHAR out[32];
    // The smallest LONG has no positive counterpart, so it becomes the largest one.
    FormatFixedPoint(out, old == LONG(0x80000000u) ? 0x7FFFFFFF : -old, s->lDecimals, TRUE);
    // Sent to the window and not to the former procedure, so overtype mode checks the new number
    // against the range. In filter mode the check follows when the key is released.
    SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(out));
    // The sign adds or removes one character in front: "12" with the caret at 2 becomes "-12" with
    // the caret at 3. Zero gets no shift, and a position never falls below 0.
    const int shift = (old < 0) ? -1 : (old > 0 ? 1 : 0);
    auto move = [&](DWORD p) { return LONG(p) + shift < 0 ? 0 : DWORD(LONG(p) + shift); };
    CallOld(w, EM_SETSEL, move(start), move(end));
}

LRESULT BuddyCommon(HWND w, UINT m, WPARAM wp, LPARAM lp, SpinnerState* s, bool* handled) {
    *handled = true;
    switch (m) {
        case WM_CANCELMODE: {
            LRESULT r = CallOld(w, m, wp, lp);
            if (IsWindow(s->hSelf)) SendMessageW(s->hSelf, WM_CANCELMODE, 0, 0);
            return r;
        }
        case WM_DESTROY:
            // Detaches before the edit's own cleanup, so later messages of the dying window pass
            // straight to the former procedure, whose property is still there.
            RemovePropW(w, kBuddyProp);
            return CallOld(w, m, wp, lp);
        default: *handled = false; return 0;
    }
}

// What both buddy procedures do first: the registered message, the edit's own handling when no
// spinner is attached, and the messages both modes treat alike. True when that answered.
bool BuddyPrologue(HWND w, UINT m, WPARAM wp, LPARAM lp, bool filter, SpinnerState** spinner, LRESULT* result) {
    *result = 0;
    // Must come before the lookup of the spinner, because SPIN_ATTACH arrives when none is
    // attached yet.
    if (SubclassMessage(w, m, wp, lp, filter)) return true;
    *spinner = AttachedSpinner(w);
    if (!*spinner) {
        *result = CallOld(w, m, wp, lp);
        return true;
    }
    bool handled;
    *result = BuddyCommon(w, m, wp, lp, *spinner, &handled);
    return handled;
}

LRESULT CALLBACK NumericEditWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    SpinnerState* s = nullptr;
    LRESULT r;
    if (BuddyPrologue(w, m, wp, lp, true, &s, &r)) return r;
    switch (m) {
        case WM_KEYDOWN:
        case WM_KEYUP:
            // Both the press and the release go to the spinner; the edit would otherwise move its
            // caret on them.
            if (IsStepKey(wp)) {
                SendMessageW(s->hSelf, m, wp, lp);
                return 0;
            }
            r = CallOld(w, m, wp, lp);
            // The edit acts first, then its result is checked. A typed character arrives between
            // key down and key up, so the release catches it, while Delete is caught on the press.
            // Caret keys are left out because a correction selects the whole text.
            if (!IsCaretKey(wp)) SendMessageW(w, g_uSubclassMessage, SPIN_REVALIDATE, 0);
            return r;
        case WM_CHAR: {
            if (!s->lRangeValid) break;
            const WCHAR c = WCHAR(wp);
            if (c == u'-' && s->lMin < 0) {
                ToggleSign(w, s);
                return 0;
            }
            const bool digit = c >= u'0' && c <= u'9';
            // Backspace arrives as a character too and must pass. A separator counts only when the
            // format has decimals.
            if (!digit && c != u'\b' && !(s->lDecimals > 0 && IsSeparatorChar(c))) {
                MessageBeep(0xFFFFFFFF);
                return 0;
            }
            break;
        }
        // Pasted text does not pass the character filter, so it is judged as a whole afterwards.
        case WM_CUT:
        case WM_PASTE:
            r = CallOld(w, m, wp, lp);
            SendMessageW(w, g_uSubclassMessage, SPIN_REVALIDATE, 0);
            return r;
        default: break;
    }
    return CallOld(w, m, wp, lp);
}

// ---- overtype mode ---------------------------------------------------------------------------

LONG ParseBuddy(SpinnerState* s, LPCWSTR text) { return ParseFixedPoint(text, s->lDecimals, s->lMin < 0); }

// The last argument follows whether the range goes below zero, as in ParseBuddy; filter mode
// passes TRUE instead.
void FormatBuddy(SpinnerState* s, LONG v, LPWSTR out) { FormatFixedPoint(out, v, s->lDecimals, s->lMin < 0); }

// The text put right after an edit: a value beyond a limit becomes the limit, an empty text
// (when 0 may stand) or a lone "-" becomes 0 (or max when max is negative).
void Correct(HWND w, SpinnerState* s) {
    // With a range of 10 to 99, deleting the last digit of "12" leaves "1", which becomes "10",
    // fully selected. fReplace is then set so that the next digit starts a new number. Empty text
    // is left alone when the minimum is positive.
    WCHAR text[kRevalidateChars + 1];
    const int n = BuddyText(w, text, kRevalidateChars);
    LONG v = ParseBuddy(s, text);
    bool fix = false;
    if ((n == 0 && s->lMin <= 0) || (n == 1 && text[0] == u'-')) {
        v = s->lMax < 0 ? s->lMax : 0;
        fix = true;
    } else if (n > 0 && v < s->lMin) {
        v = s->lMin;
        fix = true;
    } else if (n > 0 && v > s->lMax) {
        v = s->lMax;
        fix = true;
    }
    if (!fix) return;
    WCHAR out[32];
    FormatBuddy(s, v, out);
    SetBuddyText(w, out);
    SelectAll(w);
    s->fReplace = 1;
}

// Builds the text as it would be after typing c over the selection, then checks and formats it
// before the edit sees it: "125" with the 2 selected and 7 typed gives "175".
void Insert(HWND w, SpinnerState* s, WCHAR c) {
    WCHAR text[kRevalidateChars + 1];
    const int n = BuddyText(w, text, kRevalidateChars);
    DWORD start = 0, end = 0;
    CallOld(w, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start > DWORD(n)) start = DWORD(n);
    if (end > DWORD(n)) end = DWORD(n);
    // Nothing may be put in front of the minus sign.
    if (end < DWORD(n) && text[end] == u'-') return;
    WCHAR edited[kRevalidateChars + 2];
    int k = 0;
    for (DWORD i = 0; i < start; ++i) edited[k++] = text[i];
    edited[k++] = c;
    // The tail is cut at 39 characters, so the text and its terminator fit the buffer even when
    // the edit was full.
    for (int i = int(end); i < n && k < int(kRevalidateChars); ++i) edited[k++] = text[i];
    edited[k] = 0;
    LONG v = ParseBuddy(s, edited);
    if (v < s->lMin) {
        // The part typed so far, scaled until it reaches the minimum.
        WCHAR head[kRevalidateChars + 2];
        for (DWORD i = 0; i < start; ++i) head[i] = text[i];
        head[start] = c;
        head[start + 1] = 0;
        // With a range of 100 to 500 and all of "150" selected, typing 2 gives 2, then 20, then
        // 200, which is taken. Typing 7 would reach 700, beyond the maximum, so the minimum 100 is
        // used.
        long long h = ParseBuddy(s, head);
        if (h == 0) h = s->lMin;
        while (h > 0 && h < s->lMin) h *= 10;
        v = (h > s->lMax || h < s->lMin) ? s->lMin : LONG(h);
    }
    WCHAR out[32];
    FormatBuddy(s, v, out);
    // Passes through this window's own WM_SETTEXT case, which cuts a value above the maximum,
    // selects everything and sets fReplace. The selection in the next line must then be left
    // alone.
    SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(out));
    // With a plain caret, this selects what follows the new character, so the next one typed
    // replaces it.
    if (!s->fReplace) CallOld(w, EM_SETSEL, end + 1, -1);
}

// Handles every character itself; the edit gets only those passed on through CallOld. fReplace
// means that the next digit starts a new number instead of being inserted.
LRESULT OvertypeChar(HWND w, SpinnerState* s, WPARAM wp, LPARAM lp) {
    const WCHAR c = WCHAR(wp);
    WCHAR text[kRevalidateChars + 1];
    const int n = BuddyText(w, text, kRevalidateChars);
    DWORD start = 0, end = 0;
    CallOld(w, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (IsSeparatorChar(c)) {
        if (s->lDecimals == 0) return 0;
        // Typing the separator where one already stands just moves the caret past it, using a
        // simulated Right key.
        if (int(end) < n && text[end] == c) {
            CallOld(w, WM_KEYDOWN, VK_RIGHT, 0);
            CallOld(w, WM_KEYUP, VK_RIGHT, 0);
            return 0;
        }
        Insert(w, s, c);
        return 0;
    }
    if (c == u'\b') {
        s->fReplace = 0;
        if (start != end) {
            CallOld(w, WM_CHAR, wp, lp);
        } else if (start > 0 && IsSeparatorChar(text[start - 1]) && s->lDecimals > 0) {
            CallOld(w, WM_KEYDOWN, VK_LEFT, 0);
            CallOld(w, WM_KEYUP, VK_LEFT, 0);
        } else {
            CallOld(w, WM_CHAR, wp, lp);
        }
        Correct(w, s);
        return 0;
    }
    if (c == u'-') {
        if (s->lMin < 0) ToggleSign(w, s);
        return 0;
    }
    if (c == u'0') {
        if (s->fReplace) {
            WCHAR out[32];
            FormatBuddy(s, s->lMin > 0 ? s->lMin : 0, out);
            SetBuddyText(w, out);
            SelectAll(w);
            // The text stays selected while fReplace is cleared, so the next digit goes through
            // Insert and replaces this zero or minimum.
            s->fReplace = 0;
            return 0;
        }
        // A zero is refused only with a plain caret in front of the first digit, which is position
        // 1 when a minus sign leads.
        const DWORD firstDigit = (n > 0 && text[0] == u'-') ? 1 : 0;
        if (start == firstDigit && end == start && int(start) < n) return 0;   // a leading zero
        Insert(w, s, c);
        return 0;
    }
    if (c >= u'1' && c <= u'9') {
        if (!s->fReplace) {
            Insert(w, s, c);
            return 0;
        }
        const bool negative = s->lMin < 0 && s->lMax < 0;
        const long long lower = s->lMin > 0 ? s->lMin : 0;
        const long long top = negative ? -(long long)s->lMax : s->lMax;
        // For a range of 20 to 50, digit 3 grows to 30 and the 0 is selected for the next digit.
        // Digit 7 grows to 70, beyond 50, so the minimum 20 is shown with the caret after its
        // second digit.
        long long d = c - u'0';
        while (d < lower) d *= 10;
        bool becameLower = false;
        if (d > top) {
            d = lower;
            becameLower = true;
        }
        const LONG v = negative ? LONG(-d) : LONG(d);
        WCHAR out[32];
        FormatBuddy(s, v, out);
        SetBuddyText(w, out);
        DWORD from = (becameLower && lower > 10) ? 2 : 1;
        if (v < 0) ++from;
        CallOld(w, EM_SETSEL, from, -1);
        s->fReplace = 0;
        return 0;
    }
    MessageBeep(MB_OK);
    return 0;
}

LRESULT CALLBACK OvertypeEditWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    SpinnerState* s = nullptr;
    LRESULT r;
    if (BuddyPrologue(w, m, wp, lp, false, &s, &r)) return r;
    switch (m) {
        // Text set from outside, by RewriteBuddy or by Insert is held to the range here. A null
        // text is checked as 0.
        case WM_SETTEXT: {
            auto text = reinterpret_cast<LPCWSTR>(lp);
            const LONG v = text ? ParseBuddy(s, text) : 0;
            if (v < s->lMin || v > s->lMax) {
                WCHAR out[32];
                FormatBuddy(s, v < s->lMin ? s->lMin : s->lMax, out);
                r = CallOld(w, m, wp, reinterpret_cast<LPARAM>(out));
                SelectAll(w);
                s->fReplace = 1;
                return r;
            }
            return CallOld(w, m, wp, lp);
        }
        case WM_KEYDOWN:
            if (IsStepKey(wp)) {
                SendMessageW(s->hSelf, m, wp, lp);
                return 0;
            }
            // Moving the caret ends replacing, so the next digit is inserted where the caret
            // stands.
            if (IsCaretKey(wp)) s->fReplace = 0;
            r = CallOld(w, m, wp, lp);
            // Runs after the edit has acted, so the result of Delete is corrected at once.
            Correct(w, s);
            return r;
        case WM_KEYUP:
            if (IsStepKey(wp)) {
                SendMessageW(s->hSelf, m, wp, lp);
                return 0;
            }
            break;
        case WM_CHAR: return OvertypeChar(w, s, wp, lp);
        // The click that brings the focus is not passed on, so it cannot place the caret or clear
        // the selection; later clicks work as usual.
        case WM_LBUTTONDOWN:
            if (GetFocus() != w) {
                SetFocus(w);
                return 0;
            }
            break;
        default: break;
    }
    return CallOld(w, m, wp, lp);
}

// ---- the spinner window ----------------------------------------------------------------------

void Create(SpinnerState* s, LPCWSTR text) {
    // The window text has the form min,max,step,decimals,defer,buddy;updown, with the last part
    // optional. "0,250,5,1,0,104;105" means 0.0 to 25.0 in steps of 0.5 with buddy 104 and up-down
    // 105. Without text, the defaults from WM_NCCREATE stay and no buddy is hooked.
    if (!text || IS_INTRESOURCE(text) || !*text) return;
    LPCWSTR p = text;
    s->lMin = ParseSignedNumber(&p, u',');
    s->lMax = ParseSignedNumber(&p, u',');
    s->lStep = LONG(ParseNumber(&p, u','));
    const DWORD decimals = ParseNumber(&p, u',');
    s->lDecimals = decimals > 3 ? 3 : LONG(decimals);
    s->fDefer = ParseNumber(&p, u',');
    const DWORD buddyId = ParseNumber(&p, u';');
    if (p > text && p[-1] == u';') s->lUpDownId = LONG(ParseNumber(&p, u','));
    s->lRangeValid = 1;
    s->fOvertype = (s->dwStyle & SPS_OVERTYPE) ? 1 : 0;
    if (s->lStep == 0) s->lStep = 1;
    HWND parent = GetParent(s->hSelf);
    HWND buddy = (buddyId && parent) ? GetDlgItem(parent, INT(buddyId)) : nullptr;
    // An edit that already carries the property belongs to another spinner; hooking it twice would
    // save a buddy procedure as the former one. The spinner then runs without buddy or up-down.
    if (!buddy || buddy == s->hSelf || GetPropW(buddy, kBuddyProcProp)) {
        s->lUpDownId = 0;
        return;
    }
    // The order matters: hBuddy must be set for the attach check, the former procedure must be
    // stored before the new one can get messages, and the attach message is understood only by the
    // new procedure.
    s->hBuddy = buddy;
    WNDPROC proc = s->fOvertype ? &OvertypeEditWndProc : &NumericEditWndProc;
    s->pfnOldBuddyProc = reinterpret_cast<WNDPROC>(GetWindowLongW(buddy, GWL_WNDPROC));
    SetPropW(buddy, kBuddyProcProp, reinterpret_cast<HANDLE>(s->pfnOldBuddyProc));
    SetWindowLongW(buddy, GWL_WNDPROC, LONG(reinterpret_cast<LONG_PTR>(proc)));
    SendMessageW(buddy, s->uSubclassMessage, SPIN_ATTACH, reinterpret_cast<LPARAM>(s));
    SetTextLimit(s);
    if (HWND u = UpDown(s)) {
        SendMessageW(u, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
        // Range before position, because the up-down holds its position to the range it has at
        // that time.
        UpDownRange(s);
        UpDownAccel(s);
        UpDownPos(s);
    }
}

void Destroy(SpinnerState* s) {
    StopPress(s);
    HWND buddy = s->hBuddy;
    if (!buddy || !IsWindow(buddy)) return;
    // Detaching needs the replacement procedure, so it comes before the old one is restored. The
    // property goes last; removed sooner, the edit's messages would fall to the default procedure.
    SendMessageW(buddy, s->uSubclassMessage, SPIN_DETACH, reinterpret_cast<LPARAM>(s));
    if (s->pfnOldBuddyProc) SetWindowLongW(buddy, GWL_WNDPROC, LONG(reinterpret_cast<LONG_PTR>(s->pfnOldBuddyProc)));
    RemovePropW(buddy, kBuddyProcProp);
    s->hBuddy = nullptr;
}

LRESULT CALLBACK SpinnerWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_NCCREATE) {
        // LPTR zeroes the block, so only nonzero defaults are set below. Returning FALSE makes the
        // window's creation fail.
        auto* s = static_cast<SpinnerState*>(static_cast<void*>(LocalAlloc(LPTR, sizeof(SpinnerState))));
        if (!s) return FALSE;
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        s->dwStyle = cs ? DWORD(cs->style) : 0;
        s->hSelf = w;
        s->uSubclassMessage = g_uSubclassMessage;
        s->dwPeriod = kFirstPeriod;
        s->lMin = 0;
        s->lMax = 100;
        s->lValue = 1;
        s->lStep = 1;
        SetWindowLongW(w, 0, LONG(reinterpret_cast<LONG_PTR>(s)));
        AddLive(s);
        return DefWindowProcW(w, m, wp, lp);
    }
    SpinnerState* s = StateOf(w);
    // Some messages arrive before WM_NCCREATE, when there is no state yet.
    if (!s) return DefWindowProcW(w, m, wp, lp);
    switch (m) {
        case WM_CREATE: Create(s, reinterpret_cast<const CREATESTRUCTW*>(lp)->lpszName); return 0;
        case WM_DESTROY: Destroy(s); return 0;
        case WM_NCDESTROY:
            // Must leave the live list before the memory is freed, or a buddy could still accept
            // the pointer.
            RemoveLive(s);
            SetWindowLongW(w, 0, 0);
            LocalFree(static_cast<HLOCAL>(static_cast<void*>(s)));
            return DefWindowProcW(w, m, wp, lp);
        case SPINM_SETPOSRANGE:
            // Stored first so that SetRange clamps it to the new limits. lp carries min in the low
            // and max in the high word as signed 16-bit numbers; 0 keeps the present range.
            // SPINM_SETRANGE takes full 32-bit limits.
            s->lValue = LONG(wp);
            if (lp) SetRange(s, SHORT(LOWORD(lp)), SHORT(HIWORD(lp)));
            UpDownPos(s);
            Repaint(s);
            return 0;
        case SPINM_GETRANGE: return MAKELONG(WORD(s->lMin), WORD(s->lMax));
        case SPINM_GETPOS: return s->lValue;
        case SPINM_SETPOS:
            s->lValue = s->lRangeValid ? Clamp(LONG(wp), s->lMin, s->lMax) : LONG(wp);
            // A zero lp changes the value but leaves the buddy's text as it is.
            if (lp) RewriteBuddy(s);
            UpDownPos(s);
            Repaint(s);
            return 0;
        case SPINM_GETDECIMALS: return s->lDecimals;
        case SPINM_GETDEFER: return LRESULT(s->fDefer);
        case SPINM_SETDEFER: s->fDefer = DWORD(wp); return 0;
        case SPINM_GETOWNERWORD: return LRESULT(s->dwOwnerWord);
        case SPINM_SETOWNERWORD: s->dwOwnerWord = DWORD(wp); return 0;
        case SPINM_SETDECIMALS:
            // Only the display changes, not the value: 125 is shown as 12.5 with one decimal and
            // as 1.25 with two.
            s->lDecimals = wp > 3 ? 3 : LONG(wp);
            SetTextLimit(s);
            if (lp) RewriteBuddy(s);
            Repaint(s);
            return 0;
        case SPINM_GETOVERTYPE: return LRESULT(s->fOvertype);
        case SPINM_GETUPDOWN: return reinterpret_cast<LRESULT>(UpDown(s));
        case SPINM_GETSTEP: return s->lStep;
        case SPINM_SETSTEP:
            s->lStep = LONG(wp);
            UpDownAccel(s);
            return 0;
        case SPINM_SETRANGE:
            SetRange(s, LONG(wp), LONG(lp));
            Repaint(s);
            return 0;
        case SPINM_GETMIN: return s->lMin;
        case SPINM_GETMAX: return s->lMax;
        case WM_ENABLE:
            if (wp) s->dwState &= ~DWORD(SPIN_DISABLED);
            else s->dwState |= SPIN_DISABLED;
            Repaint(s);
            return 0;
        case WM_SHOWWINDOW:
            if (wp) s->dwState &= ~DWORD(SPIN_HIDDEN);
            else s->dwState |= SPIN_HIDDEN;
            return DefWindowProcW(w, m, wp, lp);
        // Paint fills the whole client area, so erasing first would only cause flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: Paint(s); return 0;
        // Page Up and Page Down are passed on by the buddy too, but take the last branch, which
        // only pulls a value outside the range back into it.
        case WM_KEYDOWN:
            if (wp == VK_UP) StepTo(s, s->lValue < s->lMax ? AddStep(s->lValue, s->lStep) : s->lValue, true);
            else if (wp == VK_DOWN) StepTo(s, s->lValue > s->lMin ? AddStep(s->lValue, -s->lStep) : s->lValue, false);
            else StepTo(s, s->lValue, true);
            return 0;
        case WM_LBUTTONDOWN: {
            RECT rc;
            GetClientRect(w, &rc);
            const bool upper = !(SHORT(HIWORD(lp)) > (rc.bottom - rc.top) / 2);
            s->dwState = (s->dwState & ~DWORD(SPIN_UPPER | SPIN_LOWER | SPIN_OUTSIDE)) | (upper ? SPIN_UPPER : SPIN_LOWER);
            RepaintHalf(s, upper);
            // The first step happens at once; the timer adds the repeats. The capture is taken
            // before the timer starts, because a tick without it ends the repeating.
            StepOnce(s, upper);
            SetCapture(w);
            if (s->hBuddy) SetFocus(s->hBuddy);
            s->dwPeriod = kFirstPeriod;
            StartTimer(s);
            return 0;
        }
        case WM_MOUSEMOVE: {
            if (!(s->dwState & (SPIN_UPPER | SPIN_LOWER))) return 0;
            const bool upper = (s->dwState & SPIN_UPPER) != 0;
            RECT half = HalfRect(s, upper);
            // Read as signed: under capture the pointer may be left of or above the window.
            // Leaving the pressed half only pauses the repeating, and coming back resumes it.
            POINT pt{SHORT(LOWORD(lp)), SHORT(HIWORD(lp))};
            const DWORD outside = PtInRect(&half, pt) ? DWORD(0) : DWORD(SPIN_OUTSIDE);
            if ((s->dwState & SPIN_OUTSIDE) != outside) {
                s->dwState = (s->dwState & ~DWORD(SPIN_OUTSIDE)) | outside;
                RepaintHalf(s, upper);
            }
            return 0;
        }
        case WM_TIMER: {
            // The capture was taken away without a button release, so the repeating stops here.
            if (GetCapture() != w) {
                KillTimer(w, wp);
                s->fTimerRunning = 0;
                return 0;
            }
            const bool upper = (s->dwState & SPIN_UPPER) != 0;
            if (!(s->dwState & (SPIN_UPPER | SPIN_LOWER))) return 0;
            if (s->dwState & SPIN_OUTSIDE) {
                // While the pointer is outside, the timer keeps running at the slow first period,
                // so acceleration starts over on return.
                if (s->dwPeriod != kFirstPeriod) {
                    s->dwPeriod = kFirstPeriod;
                    StartTimer(s);
                }
                return 0;
            }
            LONG v = s->lValue;
            if (upper && v < s->lMax) v = AddStep(v, s->lStep);
            else if (!upper && v > s->lMin) v = AddStep(v, -s->lStep);
            v = Clamp(v, s->lMin, s->lMax);
            if (v != s->lValue) {
                s->lValue = v;
                // A repeat repaints only on reaching a limit, where the arrow changes colour; in
                // between, the button looks the same.
                if (v == s->lMin || v == s->lMax) RepaintHalf(s, upper);
                RewriteBuddy(s);
                UpDownPos(s);
            }
            if (s->dwPeriod > kLastPeriod) s->dwPeriod -= kPeriodStep;
            StartTimer(s);
            return 0;
        }
        case WM_LBUTTONUP: StopPress(s); return 0;
        case WM_CANCELMODE:
        case WM_RBUTTONDOWN:
            StopPress(s);
            Repaint(s);
            return 0;
        case WM_WINDOWPOSCHANGED:
            if (!g_bNewLook && (reinterpret_cast<const WINDOWPOS*>(lp)->flags & SWP_HIDEWINDOW)) {
                if (HWND parent = GetParent(w)) {
                    RECT rc;
                    GetWindowRect(w, &rc);
                    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
                    InflateRect(&rc, 1, 1);
                    if (HDC dc = GetDC(parent)) {
                        FillColour(dc, rc, COLOR_BTNFACE);
                        ReleaseDC(parent, dc);
                    }
                }
            }
            return DefWindowProcW(w, m, wp, lp);
        default:
            // Unknown messages in the private range from WM_USER to 0x7FFF are answered with 0
            // here.
            if (m >= WM_USER && m < 0x8000) return 0;
            return DefWindowProcW(w, m, wp, lp);
    }
}

// A prefix "App" gives "App_Spinner", and a null prefix gives "_Spinner". The prefix is cut at 256
// characters, so with 8 for the suffix and the terminator at most 265 of the 280 places are used.
void ClassName(LPCWSTR prefix, WCHAR (&name)[280]) {
    int n = 0;
    for (; prefix && prefix[n] && n < 256; ++n) name[n] = prefix[n];
    static const WCHAR kSuffix[] = u"_Spinner";
    for (int i = 0; kSuffix[i]; ++i) name[n++] = kSuffix[i];
    name[n] = 0;
}

}  // namespace

// Repeated calls do nothing. The flag is set only once the section is usable.
void SpinnerAttach() {
    if (g_csReady) return;
    InitializeCriticalSection(&g_csSpinners);
    g_csReady = true;
}

void SpinnerDetach() {
    if (!g_csReady) return;
    // Cleared first, so the list functions turn away before the section is deleted. The states are
    // not freed here; each belongs to its window.
    g_csReady = false;
    g_spinners = nullptr;
    DeleteCriticalSection(&g_csSpinners);
}

BOOL WINAPI SpinnerRegisterClass(HMODULE module, LPCWSTR prefix) {
    SpinnerAttach();
    // The system gives the same number for the same name, so registering again changes nothing.
    g_uSubclassMessage = RegisterWindowMessageW(kSubclassMessageName);
    if (!g_uSubclassMessage) return FALSE;
    WCHAR name[280];
    ClassName(prefix, name);
    WNDCLASSW wc{};
    // A class that is already registered counts as success.
    if (GetClassInfoW(module, name, &wc)) return TRUE;
    wc = WNDCLASSW{};
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &SpinnerWndProc;
    // Room for the one 32-bit state pointer that StateOf reads.
    wc.cbWndExtra = 4;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(UINT_PTR(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

// Returns TRUE whether or not the class was there or could be removed. The prefix must match the
// one used to register.
BOOL WINAPI SpinnerUnregisterClass(HMODULE module, LPCWSTR prefix) {
    WCHAR name[280];
    ClassName(prefix, name);
    WNDCLASSW wc{};
    if (GetClassInfoW(module, name, &wc)) UnregisterClassW(name, module);
    return TRUE;
}
