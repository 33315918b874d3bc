// Message boxes: dialogs of class #32770 from a template of the layer's own.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dialog.h"
#include "dlg_template.h"
#include "layer.h"
#include "testing_impl.h"

namespace user {
bool testing_box(HWND box, const std::u16string& caption, const std::u16string& text, UINT flags, int& answer);
}

using namespace user;

namespace {

struct Button {
    int id;
    const char16_t* text;
};

INT_PTR CALLBACK box_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG: {
            HWND def = GetDlgItem(dlg, int(lp));
            if (def) SetFocus(def);
            return FALSE;
        }
        case WM_COMMAND:
            if (HIWORD(wp) == BN_CLICKED) {
                int id = LOWORD(wp);
                if (id == IDCANCEL && !GetDlgItem(dlg, IDCANCEL)) {
                    // Without a Cancel button, Esc and the close button answer the only button of
                    // an OK box and nothing else.
                    if (GetDlgItem(dlg, IDOK) && !GetDlgItem(dlg, IDNO)) EndDialog(dlg, IDOK);
                    return TRUE;
                }
                EndDialog(dlg, id);
            }
            return TRUE;
        default: return FALSE;
    }
}

}  // namespace

WINBASEAPI int WINAPI MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD language) {
    if (owner && !find(owner)) return 0;
    std::u16string body = text ? text : u"";
    std::u16string title = caption ? caption : u"エラー";
    std::vector<Button> buttons;
    switch (type & MB_TYPEMASK) {
        case MB_OK: buttons = {{IDOK, u"OK"}}; break;
        case MB_OKCANCEL: buttons = {{IDOK, u"OK"}, {IDCANCEL, u"キャンセル"}}; break;
        case MB_YESNO: buttons = {{IDYES, u"はい(&Y)"}, {IDNO, u"いいえ(&N)"}}; break;
        case MB_YESNOCANCEL: buttons = {{IDYES, u"はい(&Y)"}, {IDNO, u"いいえ(&N)"}, {IDCANCEL, u"キャンセル"}}; break;
        default: layer::set_error(ERROR_INVALID_PARAMETER); return 0;
    }
    size_t def = (type & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : (type & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : 0;
    if (def >= buttons.size()) def = 0;
    WORD icon = 0;
    switch (type & MB_ICONMASK) {
        case MB_ICONSTOP: icon = 32513; break;
        case MB_ICONQUESTION: icon = 32514; break;
        case MB_ICONEXCLAMATION: icon = 32515; break;
        case MB_ICONINFORMATION: icon = 32516; break;
        default: break;
    }
    // Lay out in dialog units of the box's font.
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::memcpy(lf.lfFaceName, u"MS UI Gothic", 13 * sizeof(WCHAR));
    HFONT font = create_font(lf);
    int ux, uy;
    font_base_units(font, ux, uy);
    int text_px = 0, lines = 0;
    size_t start = 0;
    for (;;) {
        size_t end = body.find(u'\n', start);
        std::u16string_view line(body.data() + start, (end == std::u16string::npos ? body.size() : end) - start);
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        text_px = std::max(text_px, text_width(font, line));
        ++lines;
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    delete_font(font);
    int text_cx = std::min(600, text_px) * 4 / std::max(ux, 1) + 4;
    int text_cy = std::max(1, lines) * 8 + 2;
    int icon_cx = icon ? 32 : 0;
    int button_cx = 50, gap = 6;
    int buttons_cx = int(buttons.size()) * button_cx + int(buttons.size() - 1) * gap;
    int cx = std::max(icon_cx + text_cx + 20, buttons_cx + 20);
    int body_cy = std::max(text_cy, icon ? 22 : 0);
    int cy = 10 + body_cy + 10 + 14 + 8;

    dlgtpl::Writer t;
    t.ex_head(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_3DLOOK,
              (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0, uint16_t(buttons.size() + 1 + (icon ? 1 : 0)), int16_t(cx),
              int16_t(cy), title, 9, FW_NORMAL, SHIFTJIS_CHARSET, u"MS UI Gothic");
    constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
    if (icon) t.ex_item(kShown | SS_ICON, 10, 10, 21, 20, 20, 0x82, u"", icon);
    t.ex_item(kShown | SS_LEFT | SS_NOPREFIX, int16_t(10 + icon_cx), int16_t(10 + (body_cy - text_cy) / 2),
              int16_t(text_cx), int16_t(text_cy), 0xFFFF, 0x82, body);
    int bx = (cx - buttons_cx) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        DWORD style = WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (i == 0 ? WS_GROUP : 0);
        t.ex_item(kShown | style, int16_t(bx + int(i) * (button_cx + gap)), int16_t(cy - 8 - 14), int16_t(button_cx), 14,
                  DWORD(buttons[i].id), 0x80, buttons[i].text);
    }
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    bool disable = top && IsWindowEnabled(top);
    HWND box = create_dialog(nullptr, t.b.data(), t.b.size(), top, box_proc, LPARAM(buttons[def].id), true,
                             u"(message box)");
    if (!box) return 0;
    if (disable && IsWindow(top)) {
        EnableWindow(top, FALSE);
        if (Dialog* d = dialog_of(box)) d->owner_disabled = top;
    }
    int answer = 0;
    if (testing_box(box, title, body, type, answer)) {
        if (answer == -1) answer = buttons[def].id;
        if (IsWindow(box)) EndDialog(box, answer);
    }
    INT_PTR r = run_modal(box);
    return r < 0 ? 0 : int(r);
}

WINBASEAPI int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    return MessageBoxExW(owner, text, caption, type, 0);
}
