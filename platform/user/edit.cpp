// The edit class: single- and multi-line text with caret, selection, limit and clipboard.
#include <algorithm>
#include <cstring>

#include "controls.h"
#include "dialog.h"
#include "layer.h"

namespace user {

namespace {

// Runs an edit control: the text lies in the Window, while the Control holds the selection as two
// positions, anchor and caret, counted in UTF-16 units. edit_proc turns typing, deleting, cutting
// and pasting into a selection that replace_sel swaps for new text, which keeps the limit, the
// width test and the notices to the owner in one place. WM_SETTEXT goes round that path and resets
// the selection itself. Both positions must stay between 0 and the text length, because the code
// indexes with them unchecked. Changes only invalidate the window, and WM_PAINT draws it later.
int lo(const Control& c) { return std::min(c.anchor, c.caret); }
int hi(const Control& c) { return std::max(c.anchor, c.caret); }

// The owner may destroy the window while handling EN_UPDATE, hence the test before the second
// notice.
void changed(HWND h) {
    notify(h, EN_UPDATE);
    if (IsWindow(h)) notify(h, EN_CHANGE);
}

// Replaces the selection with s as far as the limit lets it; true when the text changed.
bool replace_sel(Window& w, std::u16string s, bool notify_change) {
    Control& c = control(w);
    if (!(w.style & ES_MULTILINE)) {
        // A single line keeps no line breaks.
        s.erase(std::remove_if(s.begin(), s.end(), [](char16_t ch) { return ch == u'\r' || ch == u'\n'; }), s.end());
    }
    int a = lo(c), b = hi(c);
    // The selected characters are about to go, so they do not count against the limit. With 10
    // characters, 4 selected and a limit of 8, kept is 6 and 2 new ones fit.
    size_t kept = w.text.size() - size_t(b - a);
    bool truncated = false;
    if (kept + s.size() > c.limit) {
        // The text can already be over the limit, as EM_LIMITTEXT does not shorten it and
        // WM_SETTEXT does not check it. The test keeps the unsigned subtraction from wrapping
        // round.
        size_t room = c.limit > kept ? c.limit - kept : 0;
        s.resize(room);
        truncated = true;
    }
    if (!(w.style & (ES_MULTILINE | ES_AUTOHSCROLL)) && !s.empty()) {
        // Without ES_AUTOHSCROLL a single line takes no more than fits its width.
        HFONT font = c.font ? c.font : system_font();
        const int room = int(w.client.right - w.client.left) - 4;
        // Measures the whole text as it would read with the first n characters of s in place,
        // using stars for a password since those are what the user sees.
        auto fits = [&](size_t n) {
            std::u16string t = w.text;
            t.replace(size_t(a), size_t(b - a), s.substr(0, n));
            if (w.style & ES_PASSWORD) t.assign(t.size(), u'*');
            return text_width(font, t) <= room;
        };
        if (!fits(s.size())) {
            // Drops characters from the end until the rest fits, down to none.
            size_t n = s.size();
            while (n > 0 && !fits(n)) --n;
            if (n > 0 && n < s.size() && (s[n - 1] & 0xFC00) == 0xD800) --n;  // keep a pair whole
            s.resize(n);
            truncated = true;
        }
    }
    // With nothing to insert and nothing selected the text stays as it is, so there is no
    // EN_CHANGE, just EN_MAXTEXT if something was cut off.
    if (s.empty() && a == b) {
        if (truncated) notify(w.handle, EN_MAXTEXT);
        return false;
    }
    w.text.replace(size_t(a), size_t(b - a), s);
    // The selection collapses behind the new text: "hello" with 1 to 3 selected and "X" inserted
    // becomes "hXlo" with the caret at 2.
    c.anchor = c.caret = a + int(s.size());
    c.modified = true;
    InvalidateRect(w.handle, nullptr, TRUE);
    // From here on the handle alone is used, because the owner's handlers may destroy the window.
    HWND h = w.handle;
    if (notify_change) changed(h);
    if (truncated && IsWindow(h)) notify(h, EN_MAXTEXT);
    return true;
}

// A negative a drops the selection at the caret; a negative or too large b means the end, so 0 and
// -1 select everything. a may lie after b, since lo and hi sort the two.
void set_sel(Window& w, int a, int b) {
    Control& c = control(w);
    int n = int(w.text.size());
    if (a < 0) {
        c.anchor = c.caret;
    } else {
        if (b < 0 || b > n) b = n;
        if (a > n) a = n;
        c.anchor = a;
        c.caret = b;
    }
    InvalidateRect(w.handle, nullptr, TRUE);
}

void copy_sel(Window& w) {
    Control& c = control(w);
    // Password text does not go to the clipboard, and an empty selection leaves the clipboard's
    // content alone.
    if (lo(c) == hi(c) || (w.style & ES_PASSWORD)) return;
    std::u16string s = w.text.substr(size_t(lo(c)), size_t(hi(c) - lo(c)));
    // One extra character for the NUL that CF_UNICODETEXT needs; the copy below takes it from
    // c_str.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(WCHAR));
    if (!g) return;
    auto* p = static_cast<WCHAR*>(GlobalLock(g));
    std::memcpy(p, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    GlobalUnlock(g);
    if (!OpenClipboard(w.handle)) {
        GlobalFree(g);
        return;
    }
    EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the block, so it is freed here only on
    // failure.
    if (!SetClipboardData(CF_UNICODETEXT, g)) GlobalFree(g);
    CloseClipboard();
}

void paste(Window& w) {
    if (!OpenClipboard(w.handle)) return;
    std::u16string s;
    if (HANDLE g = GetClipboardData(CF_UNICODETEXT)) {
        const auto* p = static_cast<const WCHAR*>(GlobalLock(g));
        SIZE_T n = GlobalSize(g) / sizeof(WCHAR);
        // Stops at the NUL or at the end of the block, whichever comes first, so data without a
        // terminator is not read past its end.
        for (SIZE_T i = 0; p && i < n && p[i]; ++i) s.push_back(p[i]);
        GlobalUnlock(g);
    }
    // Closed before replace_sel, whose notices run the owner's code while no clipboard should be
    // held open.
    CloseClipboard();
    // Pasting into a number field filters where typing refuses: "12a3" goes in as "123". If
    // nothing is left, the selection stays.
    if (w.style & ES_NUMBER)
        s.erase(std::remove_if(s.begin(), s.end(), [](char16_t ch) { return ch < u'0' || ch > u'9'; }), s.end());
    if (!s.empty()) replace_sel(w, s, true);
}

// Goes back to just behind the previous line feed, or to 0 on the first line.
int line_start(const std::u16string& t, int pos) {
    while (pos > 0 && t[size_t(pos - 1)] != u'\n') --pos;
    return pos;
}
// Stops in front of the CR or LF, so the result leaves out the line break and callers step over it
// themselves.
int line_end(const std::u16string& t, int pos) {
    while (pos < int(t.size()) && t[size_t(pos)] != u'\r' && t[size_t(pos)] != u'\n') ++pos;
    return pos;
}

// The character position under x (client pixels) of a single line.
int pos_from_x(Window& w, int x) {
    Control& c = control(w);
    std::u16string_view t = w.text;
    int start = c.first_visible;
    int px = 2;
    for (int i = start; i < int(t.size()); ++i) {
        std::u16string_view ch = t.substr(size_t(i), 1);
        // Password characters are measured as stars, so that a click matches what is shown.
        int cw = text_width(c.font, (w.style & ES_PASSWORD) ? std::u16string_view(u"*") : ch);
        // The nearer edge wins. With characters 8 pixels wide the first covers 2 to 10: x = 5
        // gives position 0, x = 6 gives 1.
        if (x < px + cw / 2) return i;
        px += cw;
    }
    return int(t.size());
}

void move_caret(Window& w, int pos, bool extend) {
    Control& c = control(w);
    // Clamping here lets the arrow keys pass caret - 1 or caret + 1 without checking the ends.
    // With extend the anchor stays, which grows or shrinks the selection.
    pos = std::clamp(pos, 0, int(w.text.size()));
    c.caret = pos;
    if (!extend) c.anchor = pos;
    InvalidateRect(w.handle, nullptr, TRUE);
}

}  // namespace

LRESULT WINAPI edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto w = peek(hwnd);
    if (!w) return 0;
    Control& c = control(*w);
    bool multi = (w->style & ES_MULTILINE) != 0;
    switch (msg) {
        case WM_NCCREATE: {
            c.readonly = (w->style & ES_READONLY) != 0;
            // The default handling goes first, so that the line breaks are taken out of the text
            // as it stands afterwards.
            LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
            if (!multi) {
                w->text.erase(std::remove_if(w->text.begin(), w->text.end(),
                                             [](char16_t ch) { return ch == u'\r' || ch == u'\n'; }),
                              w->text.end());
            }
            return r;
        }
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            auto* m = reinterpret_cast<const MSG*>(lp);
            // Enter is claimed only with ES_WANTRETURN; otherwise the dialog keeps it for its
            // default button. lp may be null when no particular key is asked about.
            if (multi && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN && (w->style & ES_WANTRETURN))
                code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_SETFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            notify(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            notify(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_CHAR: {
            WCHAR ch = WCHAR(wp);
            bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
            // Copying comes before the read-only test because it changes nothing. Ctrl+C, Ctrl+V
            // and Ctrl+X arrive as characters 3, 22 and 24.
            if (ch == 3) {
                copy_sel(*w);
                return 0;
            }
            if (ch == 22 || ch == 24) {
                if (c.readonly) {
                    MessageBeep(0);
                    return 0;
                }
                if (ch == 24) {
                    copy_sel(*w);
                    replace_sel(*w, u"", true);
                } else {
                    paste(*w);
                }
                return 0;
            }
            if (ch == 1 && ctrl) {
                set_sel(*w, 0, -1);
                return 0;
            }
            if (c.readonly) {
                MessageBeep(0);
                return 0;
            }
            // Without a selection, Backspace first selects the character before the caret and then
            // deletes like any selection. A CR LF pair goes as one: in "a\r\nb" with the caret at
            // 3 the anchor moves to 1, leaving "ab".
            if (ch == 8) {
                if (lo(c) == hi(c)) {
                    if (c.caret == 0) return 0;
                    c.anchor = c.caret - 1;
                    if (c.anchor > 0 && w->text[size_t(c.anchor)] == u'\n' && w->text[size_t(c.anchor - 1)] == u'\r')
                        --c.anchor;
                }
                replace_sel(*w, u"", true);
                return 0;
            }
            // A line break is stored as CR LF whichever of the two arrives; a single line ignores
            // it.
            if (ch == u'\r' || ch == u'\n') {
                if (multi) replace_sel(*w, u"\r\n", true);
                return 0;
            }
            // Other control characters, such as Tab and Escape, are dropped without a beep.
            if (ch < 0x20 || ch == 0x7F) return 0;
            if ((w->style & ES_NUMBER) && (ch < u'0' || ch > u'9')) {
                MessageBeep(0);
                return 0;
            }
            replace_sel(*w, std::u16string(1, ch), true);
            return 0;
        }
        case WM_KEYDOWN: {
            bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
            bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
            switch (wp) {
                // Without Shift, an arrow key first collapses a selection to its end on that side:
                // with 2 to 5 selected, Left goes to 2 and Right to 5.
                case VK_LEFT: move_caret(*w, (!shift && lo(c) != hi(c)) ? lo(c) : c.caret - 1, shift); return 0;
                case VK_RIGHT: move_caret(*w, (!shift && lo(c) != hi(c)) ? hi(c) : c.caret + 1, shift); return 0;
                case VK_HOME:
                    move_caret(*w, (multi && !ctrl) ? line_start(w->text, c.caret) : 0, shift);
                    return 0;
                case VK_END:
                    move_caret(*w, (multi && !ctrl) ? line_end(w->text, c.caret) : int(w->text.size()), shift);
                    return 0;
                case VK_UP:
                case VK_DOWN:
                    if (multi) {
                        int ls = line_start(w->text, c.caret);
                        // The column is counted in characters and taken afresh on each press. In
                        // "abcd\r\nef", Down from 4 stops at 8, the end of the shorter line, and
                        // Up from there goes to 2.
                        int col = c.caret - ls;
                        int target;
                        if (wp == VK_UP) {
                            if (ls == 0) return 0;
                            // ls - 1 is the line feed that ends the previous line, so the search
                            // from there finds that line's start.
                            int ps = line_start(w->text, ls - 1);
                            target = std::min(ps + col, line_end(w->text, ps));
                        } else {
                            int le = line_end(w->text, c.caret);
                            if (le >= int(w->text.size())) return 0;
                            // Steps over CR LF as two characters and over a lone LF as one.
                            int ns = le + ((le + 1 < int(w->text.size()) && w->text[size_t(le)] == u'\r') ? 2 : 1);
                            target = std::min(ns + col, line_end(w->text, ns));
                        }
                        move_caret(*w, target, shift);
                    }
                    return 0;
                case VK_DELETE:
                    if (c.readonly) return 0;
                    if (shift) {
                        copy_sel(*w);
                        replace_sel(*w, u"", true);
                        return 0;
                    }
                    if (lo(c) == hi(c)) {
                        if (c.caret >= int(w->text.size())) return 0;
                        // Puts the anchor behind the caret to select the next character, and one
                        // more after a CR so that a CR LF pair is removed whole.
                        c.anchor = c.caret + 1;
                        if (w->text[size_t(c.caret)] == u'\r' && c.anchor < int(w->text.size())) ++c.anchor;
                    }
                    replace_sel(*w, u"", true);
                    return 0;
                case VK_INSERT:
                    if (shift && !c.readonly) paste(*w);
                    else if (ctrl) copy_sel(*w);
                    return 0;
                default: return DefWindowProcW(hwnd, msg, wp, lp);
            }
        }
        case WM_LBUTTONDOWN: {
            if (GetFocus() != hwnd) SetFocus(hwnd);
            // SetFocus runs focus handlers that may destroy the window, so it is looked up again
            // before its state is touched.
            if (!peek(hwnd)) return 0;
            int pos = multi ? int(w->text.size()) : pos_from_x(*w, SHORT(LOWORD(lp)));
            move_caret(*w, pos, (wp & MK_SHIFT) != 0);
            c.selecting = true;
            // Capture keeps the mouse messages coming when a drag leaves the window.
            SetCapture(hwnd);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (c.selecting && !multi) move_caret(*w, pos_from_x(*w, SHORT(LOWORD(lp))), true);
            return 0;
        case WM_LBUTTONUP:
            if (c.selecting) {
                // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this
                // procedure.
                c.selecting = false;
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK: {
            int pos = multi ? c.caret : pos_from_x(*w, SHORT(LOWORD(lp)));
            int a = pos, b = pos;
            // Words end at spaces, tabs and line breaks, so punctuation belongs to them. In "foo
            // bar" a double click at 5 selects 4 to 7.
            auto word = [](char16_t ch) { return ch != u' ' && ch != u'\t' && ch != u'\r' && ch != u'\n'; };
            while (a > 0 && word(w->text[size_t(a - 1)])) --a;
            while (b < int(w->text.size()) && word(w->text[size_t(b)])) ++b;
            set_sel(*w, a, b);
            return 0;
        }
        case WM_CAPTURECHANGED: c.selecting = false; return 0;
        case EM_GETSEL: {
            if (wp) *reinterpret_cast<DWORD*>(wp) = DWORD(lo(c));
            if (lp) *reinterpret_cast<DWORD*>(lp) = DWORD(hi(c));
            // The packed result has 16 bits for each position. Larger ones give -1, while the two
            // pointers have already received the full values.
            if (hi(c) > 0xFFFF) return -1;
            return MAKELONG(lo(c), hi(c));
        }
        case EM_SETSEL: set_sel(*w, int(wp), int(lp)); return 0;
        case EM_REPLACESEL:
            replace_sel(*w, lp ? std::u16string(reinterpret_cast<LPCWSTR>(lp)) : std::u16string(), true);
            return 0;
        // Zero asks for the largest limit. Text already present is not shortened; the limit counts
        // from the next replace_sel.
        case EM_LIMITTEXT: c.limit = wp ? UINT(wp) : 0x7FFFFFFEu; return 0;
        case EM_GETLIMITTEXT: return LRESULT(c.limit);
        case EM_GETMODIFY: return c.modified ? TRUE : FALSE;
        case EM_SETMODIFY: c.modified = wp != 0; return 0;
        case EM_SETREADONLY:
            c.readonly = wp != 0;
            // The style bit and c.readonly must agree, since the input code tests the field and
            // WM_NCCREATE fills it from the style.
            if (wp) w->style |= ES_READONLY;
            else w->style &= ~ES_READONLY;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case EM_GETLINECOUNT: {
            if (!multi) return 1;
            return LRESULT(1 + std::count(w->text.begin(), w->text.end(), u'\n'));
        }
        case EM_GETLINE: {
            auto* buf = reinterpret_cast<WCHAR*>(lp);
            if (!buf) return 0;
            WORD max;
            // On entry the first WORD of the buffer holds its size in characters, so it has to be
            // read before the text overwrites it.
            std::memcpy(&max, buf, sizeof max);
            int start = 0;
            if (multi) {
                int line = int(wp);
                for (int i = 0; i < line; ++i) {
                    int e = line_end(w->text, start);
                    if (e >= int(w->text.size())) return 0;
                    start = e + ((e + 1 < int(w->text.size()) && w->text[size_t(e)] == u'\r') ? 2 : 1);
                }
            }
            int end = multi ? line_end(w->text, start) : int(w->text.size());
            size_t n = std::min<size_t>(size_t(end - start), max);
            std::memcpy(buf, w->text.data() + start, n * sizeof(WCHAR));
            // The NUL is written only if there is room, so callers must rely on the returned
            // length.
            if (n < max) buf[n] = 0;
            return LRESULT(n);
        }
        case WM_SETTEXT: {
            std::u16string s = lp ? std::u16string(reinterpret_cast<LPCWSTR>(lp)) : std::u16string();
            if (!multi)
                s.erase(std::remove_if(s.begin(), s.end(), [](char16_t ch) { return ch == u'\r' || ch == u'\n'; }),
                        s.end());
            w->text = s;
            // The old positions could lie beyond the new text, so both go back to the start. Text
            // set this way counts as unmodified.
            c.anchor = c.caret = 0;
            c.first_visible = 0;
            c.modified = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            if (!multi) changed(hwnd);
            return TRUE;
        }
        case WM_CUT:
            if (c.readonly) return 0;
            // Must come before replace_sel, which removes the selected text.
            copy_sel(*w);
            replace_sel(*w, u"", true);
            return 0;
        case WM_COPY: copy_sel(*w); return 0;
        case WM_PASTE:
            if (!c.readonly) paste(*w);
            return 0;
        case WM_CLEAR:
            if (!c.readonly) replace_sel(*w, u"", true);
            return 0;
        case WM_SETFONT:
            // Only the handle is kept; the font still belongs to the sender and must outlive its
            // use here.
            c.font = reinterpret_cast<HFONT>(uintptr_t(wp));
            if (lp) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return LRESULT(reinterpret_cast<uintptr_t>(c.font));
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        // Reports the background as done, leaving the drawing to WM_PAINT.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
            HDC dc = BeginPaint(hwnd, &ps);
            if (dc) paint_edit(hwnd, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_NCDESTROY: w->control.reset(); return DefWindowProcW(hwnd, msg, wp, lp);
        default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace user
