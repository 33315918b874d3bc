// The static class: texts, icons, bitmaps, rectangles, frames and etched lines.
#include "controls.h"
#include "layer.h"

namespace user {

// Handles the messages of a static window, keeping its image and font in the Control attached to
// the window and leaving the drawing to paint_static. At creation, the icon and bitmap types load
// their caption as a resource. Later messages swap the stored handle and invalidate the window so
// that WM_PAINT shows the new one. Clicks reach the parent just when SS_NOTIFY is set.
LRESULT WINAPI static_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto w = peek(hwnd);
    if (!w) return 0;
    Control& c = control(*w);
    UINT type = w->style & SS_TYPEMASK;
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
            if ((type == SS_ICON || type == SS_BITMAP) && cs && cs->lpszName) {
                LPCWSTR name = cs->lpszName;
                // A name starting with 0xFFFF holds a resource ordinal in its second unit: 0xFFFF,
                // 101 becomes MAKEINTRESOURCEW(101). IS_INTRESOURCE is asked first because such a
                // name is a number, not a readable pointer.
                if (!IS_INTRESOURCE(name) && name[0] == 0xFFFF) name = MAKEINTRESOURCEW(name[1]);
                if (type == SS_ICON) {
                    c.image = LoadIconW(cs->hInstance, name);
                    c.image_type = IMAGE_ICON;
                } else {
                    c.image = LoadBitmapW(cs->hInstance, name);
                    c.image_type = IMAGE_BITMAP;
                }
                return TRUE;
            }
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && cs->lpszName[0] == 0xFFFF) return TRUE;
            return DefWindowProcW(hwnd, msg, wp, lp);
        }
        case WM_GETDLGCODE: return DLGC_STATIC;
        // HTTRANSPARENT passes the mouse on to the window beneath.
        case WM_NCHITTEST: return (w->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
        case WM_LBUTTONDOWN:
            if (w->style & SS_NOTIFY) notify(hwnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (w->style & SS_NOTIFY) notify(hwnd, STN_DBLCLK);
            return 0;
        case STM_SETICON:
        case STM_SETIMAGE: {
            // The previous handle goes back to the caller and is not destroyed here.
            HANDLE old = c.image;
            c.image = msg == STM_SETICON ? reinterpret_cast<HANDLE>(uintptr_t(wp)) : reinterpret_cast<HANDLE>(uintptr_t(lp));
            // STM_SETICON carries the icon in wp; STM_SETIMAGE carries the type in wp and the
            // handle in lp.
            c.image_type = msg == STM_SETICON ? IMAGE_ICON : UINT(wp);
            InvalidateRect(hwnd, nullptr, TRUE);
            return LRESULT(reinterpret_cast<uintptr_t>(old));
        }
        case STM_GETICON: return c.image_type == IMAGE_ICON ? LRESULT(reinterpret_cast<uintptr_t>(c.image)) : 0;
        case STM_GETIMAGE: return c.image_type == UINT(wp) ? LRESULT(reinterpret_cast<uintptr_t>(c.image)) : 0;
        case WM_SETFONT:
            c.font = reinterpret_cast<HFONT>(uintptr_t(wp));
            if (lp) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return LRESULT(reinterpret_cast<uintptr_t>(c.font));
        case WM_SETTEXT: {
            LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (dc) paint_static(hwnd, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_NCDESTROY: w->control.reset(); return DefWindowProcW(hwnd, msg, wp, lp);
        default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace user
