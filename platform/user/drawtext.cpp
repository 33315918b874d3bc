// USER's drawing on any DC: DrawTextW, the tabbed text calls, DrawEdge, FrameRect,
// InvertRect and DrawFocusRect.
#include <algorithm>
#include <vector>

#include "layer.h"
#include "user_impl.h"

namespace {

// Draws text, edges and frames on a device context using plain GDI calls. DrawTextW has lines_of
// cut the text into lines with the '&' marks already removed, then either reports their size or
// places and draws them one by one, with extent as the measure for wrapping, aligning and
// underlining. The two tabbed calls walk their text alike and share tab_stop, so measuring and
// drawing must stay in step. DrawEdge builds its border from thin filled strips, while the
// inverting calls restore the pixels when repeated with the same rectangle.
int extent(HDC dc, const std::u16string& s) {
    SIZE sz{0, 0};
    if (!s.empty()) GetTextExtentPoint32W(dc, s.c_str(), int(s.size()), &sz);
    return sz.cx;
}

// Counts everything from U+2E80 up, so Hangul and full-width forms also allow a line break beside
// them.
bool is_cjk(char16_t c) { return c >= 0x2E80; }

struct Line {
    std::u16string text;
    // Stays -1 when nothing is underlined. The index counts characters after the prefixes are
    // gone: "Save &As" becomes "Save As" with mnemonic 5.
    int mnemonic = -1;  // index in text of the underlined character
};

// Removes '&' prefixes: "&&" is one '&', "&x" underlines x.
Line strip_prefix(const std::u16string& s, bool prefix) {
    Line l;
    for (size_t i = 0; i < s.size(); ++i) {
        // A '&' at the very end has nothing to mark and is kept as text. When several characters
        // are marked, the first one wins.
        if (prefix && s[i] == u'&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != u'&' && l.mnemonic < 0) l.mnemonic = int(l.text.size());
        }
        l.text.push_back(s[i]);
    }
    return l;
}

std::u16string expand_tabs(const std::u16string& s, int tab_chars) {
    std::u16string out;
    for (char16_t c : s) {
        // Pads to the next multiple of tab_chars, counted in characters and not in pixels. With 8,
        // "ab\tc" gets 6 spaces and c lands in column 8; a tab already on a stop adds a full 8.
        if (c == u'\t') out.append(size_t(tab_chars - int(out.size()) % tab_chars), u' ');
        else out.push_back(c);
    }
    return out;
}

// Lines of a text broken at line feeds and, with DT_WORDBREAK, where the width runs out: after
// spaces or between CJK characters.
std::vector<Line> lines_of(HDC dc, const std::u16string& text, UINT fmt, int width) {
    std::vector<std::u16string> raw;
    if (fmt & DT_SINGLELINE) {
        std::u16string t;
        for (char16_t c : text)
            if (c != u'\r' && c != u'\n') t.push_back(c);
        raw.push_back(t);
    } else {
        std::u16string cur;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r') continue;
            if (text[i] == u'\n') {
                raw.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(text[i]);
            }
        }
        // The last piece is pushed even when empty, so a text ending in a line feed has an empty
        // last line and an empty text has one line.
        raw.push_back(cur);
    }
    std::vector<Line> out;
    bool prefix = !(fmt & DT_NOPREFIX);
    for (std::u16string r : raw) {
        if (fmt & DT_EXPANDTABS) r = expand_tabs(r, 8);
        // DT_SINGLELINE wins over DT_WORDBREAK.
        if (!(fmt & DT_WORDBREAK) || (fmt & DT_SINGLELINE)) {
            out.push_back(strip_prefix(r, prefix));
            continue;
        }
        while (!r.empty()) {
            size_t fit = r.size();
            // Widths are taken from the stripped text, since a '&' that is not drawn must not use
            // up room. r itself keeps its prefixes, so each piece can be stripped again with its
            // own mnemonic index.
            if (extent(dc, strip_prefix(r, prefix).text) > width) {
                size_t brk = 0;
                // Tries longer and longer starts of r and remembers the last allowed break that
                // still fits. If "one t" fits but "one tw" does not, brk stays 3 and the line is
                // "one".
                for (size_t i = 1; i <= r.size(); ++i) {
                    if (extent(dc, strip_prefix(r.substr(0, i), prefix).text) > width) break;
                    if (i == r.size() || r[i] == u' ' || is_cjk(r[i]) || is_cjk(r[i - 1])) brk = i;
                }
                // Taking at least one character makes r shrink on each pass, so the loop ends even
                // when no break fits.
                fit = brk ? brk : 1;
            }
            out.push_back(strip_prefix(r.substr(0, fit), prefix));
            // The spaces at the break go too, so " two" continues as "two" and the next line
            // starts flush.
            r.erase(0, fit);
            while (!r.empty() && r[0] == u' ') r.erase(0, 1);
        }
        // An empty text still gives one line, and so one line height in DrawTextW's result.
        if (raw.size() == 1 && out.empty()) out.push_back(Line{});
    }
    return out;
}

}  // namespace

WINBASEAPI int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT fmt) {
    if (!hdc || !rect || !text) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A negative count means the text ends at its NUL; otherwise exactly count characters are
    // read.
    std::u16string s = count < 0 ? std::u16string(text) : std::u16string(text, size_t(count));
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(hdc, &tm)) return 0;
    int line_h = int(tm.tmHeight) + ((fmt & DT_EXTERNALLEADING) ? int(tm.tmExternalLeading) : 0);
    int width = rect->right - rect->left;
    std::vector<Line> lines = lines_of(hdc, s, fmt, std::max(width, 1));
    int total_h = int(lines.size()) * line_h;
    // Measuring only: the rectangle keeps its top left corner, gets the width of the widest line
    // and the full height, and nothing is drawn.
    if (fmt & DT_CALCRECT) {
        int w = 0;
        for (auto& l : lines) w = std::max(w, extent(hdc, l.text));
        rect->right = rect->left + w;
        rect->bottom = rect->top + total_h;
        return total_h;
    }
    int y = rect->top;
    if (fmt & DT_SINGLELINE) {
        // Vertical placement applies to single lines only. With top 10, bottom 50 and a line
        // height of 16, centring gives 10 + (40 - 16) / 2 = 22.
        if (fmt & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - line_h) / 2;
        else if (fmt & DT_BOTTOM) y = rect->bottom - line_h;
    }
    // x and y below are top left corners, so the DC's own alignment is set aside while drawing and
    // put back at the end.
    UINT align = SetTextAlign(hdc, TA_LEFT | TA_TOP);
    for (auto& l : lines) {
        int w = extent(hdc, l.text);
        int x = rect->left;
        if (fmt & DT_CENTER) x = rect->left + (width - w) / 2;
        else if (fmt & DT_RIGHT) x = rect->right - w;
        UINT opts = (fmt & DT_NOCLIP) ? 0 : ETO_CLIPPED;
        ExtTextOutW(hdc, x, y, opts, rect, l.text.c_str(), UINT(l.text.size()), nullptr);
        if (l.mnemonic >= 0) {
            // The underline starts after the width of the text before the mnemonic and is as wide
            // as that one character, one pixel below the baseline.
            int ux = x + extent(hdc, l.text.substr(0, size_t(l.mnemonic)));
            int uw = extent(hdc, l.text.substr(size_t(l.mnemonic), 1));
            HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(hdc));
            HGDIOBJ old = SelectObject(hdc, pen);
            MoveToEx(hdc, ux, y + int(tm.tmAscent) + 1, nullptr);
            LineTo(hdc, ux + uw, y + int(tm.tmAscent) + 1);
            // The pen must be out of the DC before it is deleted, as GDI does not delete a
            // selected pen properly.
            SelectObject(hdc, old);
            DeleteObject(pen);
        }
        y += line_h;
    }
    SetTextAlign(hdc, align);
    return total_h;
}

namespace {
// Gives the next stop to the right of x, with stops counted from origin. Without a list they lie 8
// average widths apart: avg 7 gives a step of 56, so rel 60 goes to 112, and so does rel 56, which
// is already on a stop.
int tab_stop(int x, int ntabs, const INT* tabs, int origin, int avg) {
    int rel = x - origin;
    if (ntabs <= 0 || !tabs) {
        int step = 8 * avg;
        return origin + (rel / step + 1) * step;
    }
    if (ntabs == 1) {
        // A single entry is a repeating distance. The minimum of 1 keeps a zero entry from
        // dividing by zero.
        int step = std::max(1, tabs[0]);
        return origin + (rel / step + 1) * step;
    }
    for (int i = 0; i < ntabs; ++i)
        if (tabs[i] > rel) return origin + tabs[i];
    // Past the last listed stop a tab moves on by one average character width.
    return x + avg;
}
}  // namespace

WINBASEAPI LONG WINAPI TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR text, int count, int ntabs, const INT* tabs,
                                      int origin) {
    if (!text || count < 0) return 0;
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    int px = x;
    std::u16string run;
    // Draws the characters gathered since the last tab and moves px past them. It has to run
    // before tab_stop, which needs the position where the run ends.
    auto flush = [&] {
        if (run.empty()) return;
        ExtTextOutW(hdc, px, y, 0, nullptr, run.c_str(), UINT(run.size()), nullptr);
        px += extent(hdc, run);
        run.clear();
    };
    for (int i = 0; i < count; ++i) {
        if (text[i] == u'\t') {
            flush();
            px = tab_stop(px, ntabs, tabs, origin, int(tm.tmAveCharWidth));
        } else {
            run.push_back(text[i]);
        }
    }
    flush();
    // The low word is the distance advanced from x, tabs included, and the high word is the line
    // height.
    return MAKELONG(px - x, tm.tmHeight);
}

// Follows the same steps as TabbedTextOutW without drawing, with both start and tab origin at 0.
WINBASEAPI DWORD WINAPI GetTabbedTextExtentW(HDC hdc, LPCWSTR text, int count, int ntabs, const INT* tabs) {
    if (!text || count < 0) return 0;
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(hdc, &tm)) return 0;
    int px = 0;
    std::u16string run;
    for (int i = 0; i < count; ++i) {
        if (text[i] == u'\t') {
            px += extent(hdc, run);
            run.clear();
            px = tab_stop(px, ntabs, tabs, 0, int(tm.tmAveCharWidth));
        } else {
            run.push_back(text[i]);
        }
    }
    px += extent(hdc, run);
    return DWORD(MAKELONG(px, tm.tmHeight));
}

namespace {
void fill(HDC dc, int l, int t, int r, int b, int colour) {
    RECT rc{l, t, r, b};
    // Skips empty or inverted rectangles, which DrawEdge can produce once its rings have used up a
    // small one.
    if (r > l && b > t) FillRect(dc, &rc, GetSysColorBrush(colour));
}
}  // namespace

WINBASEAPI BOOL WINAPI DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
    if (!hdc || !rect) return FALSE;
    // Works on a copy that shrinks ring by ring; the caller's rectangle changes only with
    // BF_ADJUST.
    RECT r = *rect;
    // Outer then inner line: (top-left colour, bottom-right colour).
    struct Pair {
        int tl, br;
    };
    auto outer = [&]() -> Pair {
        if (edge & BDR_RAISEDOUTER) return {(flags & BF_SOFT) ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
        return {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
    };
    auto inner = [&]() -> Pair {
        if (edge & BDR_RAISEDINNER) return {(flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
        return {COLOR_3DDKSHADOW, COLOR_3DLIGHT};
    };
    std::vector<Pair> rings;
    // The outer ring must come first because each ring moves r inwards. With both rings and all
    // four sides, 0,0,20,20 becomes 1,1,19,19 and then 2,2,18,18.
    if (edge & BDR_OUTER) rings.push_back(outer());
    if (edge & BDR_INNER) rings.push_back(inner());
    if (flags & BF_MONO) for (auto& p : rings) p = {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
    for (const Pair& p : rings) {
        // Bottom and right are filled after top and left, so where they meet, the shared corner
        // pixels take the bottom-right colour.
        if (flags & BF_TOP) fill(hdc, r.left, r.top, r.right, r.top + 1, p.tl);
        if (flags & BF_LEFT) fill(hdc, r.left, r.top, r.left + 1, r.bottom, p.tl);
        if (flags & BF_BOTTOM) fill(hdc, r.left, r.bottom - 1, r.right, r.bottom, p.br);
        if (flags & BF_RIGHT) fill(hdc, r.right - 1, r.top, r.right, r.bottom, p.br);
        // Only sides that were drawn move in, so the next ring and the middle reach right up to an
        // open side.
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_RIGHT) --r.right;
        if (flags & BF_BOTTOM) --r.bottom;
    }
    if (flags & BF_MIDDLE) fill(hdc, r.left, r.top, r.right, r.bottom, COLOR_BTNFACE);
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}

WINBASEAPI int WINAPI FrameRect(HDC hdc, const RECT* r, HBRUSH brush) {
    if (!hdc || !r || !brush) return 0;
    RECT e[4] = {{r->left, r->top, r->right, r->top + 1},
                 {r->left, r->bottom - 1, r->right, r->bottom},
                 {r->left, r->top, r->left + 1, r->bottom},
                 {r->right - 1, r->top, r->right, r->bottom}};
    // The strips overlap at the corners, which does no harm because the fill overwrites.
    for (auto& x : e) FillRect(hdc, &x, brush);
    return 1;
}

WINBASEAPI BOOL WINAPI InvertRect(HDC hdc, const RECT* r) {
    if (!hdc || !r) return FALSE;
    return PatBlt(hdc, r->left, r->top, r->right - r->left, r->bottom - r->top, DSTINVERT);
}

WINBASEAPI BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* r) {
    if (!hdc || !r) return FALSE;
    // A dotted frame drawn by inverting every other pixel.
    for (int x = r->left; x < r->right; x += 2) {
        PatBlt(hdc, x, r->top, 1, 1, DSTINVERT);
        PatBlt(hdc, x, r->bottom - 1, 1, 1, DSTINVERT);
    }
    // The corners belong to the horizontal runs. Starting at top + 2 and stopping before the last
    // row avoids inverting them twice, which would undo them: with rows 0 to 4, only row 2 is
    // touched here.
    for (int y = r->top + 2; y < r->bottom - 1; y += 2) {
        PatBlt(hdc, r->left, y, 1, 1, DSTINVERT);
        PatBlt(hdc, r->right - 1, y, 1, 1, DSTINVERT);
    }
    return TRUE;
}
