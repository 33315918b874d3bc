// The font and colour dialogs: plain dialogs of the layer's own (face, style and size lists; the
// basic and custom colour swatches with red, green and blue edits). In tests each takes a
// scripted answer instead of input.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "comdlg_impl.h"
#include "dialog.h"
#include "dlg_template.h"
#include "layer.h"
#include "testing_impl.h"
#include "win/commdlg.h"
#include "win/kernel.h"
#include "win/user_testing.h"

using namespace user;

namespace {

// ---- Font dialog ---------------------------------------------------------------------------

constexpr int kFace = cmb1, kStyle = cmb2, kSize = cmb3;
const char16_t kFontProp[] = u"winlayer.fontdialog";
const int kSizes[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
const char16_t* const kStyles[] = {u"標準", u"斜体", u"太字", u"太字 斜体"};

struct Face {
    std::u16string name;
    BYTE charset = DEFAULT_CHARSET;
};

struct FontDialog {
    CHOOSEFONTW* cf = nullptr;
    std::vector<Face> faces;
    int dpi = 96;
    UINT help_msg = 0;
};

int CALLBACK collect_face(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM lp) {
    auto* fd = reinterpret_cast<FontDialog*>(lp);
    if ((fd->cf->Flags & CF_TTONLY) && !(type & TRUETYPE_FONTTYPE)) return 1;
    if (lf->lfFaceName[0] == u'@') return 1;  // vertical faces are not offered
    std::u16string name = lf->lfFaceName;
    for (const Face& f : fd->faces)
        if (layer::equal_ci(f.name, name)) return 1;
    fd->faces.push_back(Face{name, lf->lfCharSet});
    return 1;
}

void list_faces(FontDialog& fd) {
    LOGFONTW want{};
    want.lfCharSet = DEFAULT_CHARSET;
    if (fd.cf->Flags & CF_SCREENFONTS || !(fd.cf->Flags & CF_PRINTERFONTS)) {
        HDC screen = GetDC(nullptr);
        EnumFontFamiliesExW(screen, &want, collect_face, LPARAM(&fd), 0);
        ReleaseDC(nullptr, screen);
    }
    if ((fd.cf->Flags & CF_PRINTERFONTS) && fd.cf->hDC) EnumFontFamiliesExW(fd.cf->hDC, &want, collect_face, LPARAM(&fd), 0);
    std::sort(fd.faces.begin(), fd.faces.end(), [](const Face& a, const Face& b) { return a.name < b.name; });
}

int find_string(HWND dlg, int id, const std::u16string& s) {
    int n = int(SendDlgItemMessageW(dlg, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        WCHAR buf[LF_FACESIZE + 8] = {};
        if (SendDlgItemMessageW(dlg, id, CB_GETLBTEXTLEN, WPARAM(i), 0) >= LF_FACESIZE + 8) continue;
        SendDlgItemMessageW(dlg, id, CB_GETLBTEXT, WPARAM(i), LPARAM(buf));
        if (layer::equal_ci(buf, s)) return i;
    }
    return -1;
}

// The chosen font into the caller's record; false (the dialog stays) when nothing valid is chosen.
bool accept_font(HWND dlg, FontDialog& fd) {
    CHOOSEFONTW& cf = *fd.cf;
    int face = int(SendDlgItemMessageW(dlg, kFace, CB_GETCURSEL, 0, 0));
    int style = std::max(0, int(SendDlgItemMessageW(dlg, kStyle, CB_GETCURSEL, 0, 0)));
    WCHAR text[16] = {};
    GetDlgItemTextW(dlg, kSize, text, 16);
    int points = 0;
    for (const WCHAR* p = text; *p; ++p) {
        if (*p < u'0' || *p > u'9' || points > 10000) {
            points = 0;
            break;
        }
        points = points * 10 + (*p - u'0');
    }
    if (face < 0 || size_t(face) >= fd.faces.size() || points <= 0) {
        MessageBeep(MB_OK);
        return false;
    }
    if ((cf.Flags & CF_LIMITSIZE) && (points < cf.nSizeMin || points > cf.nSizeMax)) {
        char msg[96];
        std::snprintf(msg, sizeof msg, "サイズは %d から %d ポイントの間で指定してください。", cf.nSizeMin, cf.nSizeMax);
        MessageBoxW(dlg, layer::from_utf8(msg).c_str(), u"フォント", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    LOGFONTW& lf = *cf.lpLogFont;
    lf = LOGFONTW{};
    lf.lfHeight = -MulDiv(points, fd.dpi, 72);
    lf.lfWeight = (style & 2) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style & 1) ? 1 : 0;
    lf.lfCharSet = fd.faces[size_t(face)].charset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH;
    const std::u16string& name = fd.faces[size_t(face)].name;
    std::memcpy(lf.lfFaceName, name.data(), std::min<size_t>(name.size(), LF_FACESIZE - 1) * sizeof(WCHAR));
    cf.iPointSize = points * 10;
    cf.nFontType = WORD(((style & 2) ? BOLD_FONTTYPE : REGULAR_FONTTYPE) | ((style & 1) ? ITALIC_FONTTYPE : 0) |
                        SCREEN_FONTTYPE);
    return true;
}

INT_PTR CALLBACK font_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        auto* fd = reinterpret_cast<FontDialog*>(lp);
        SetPropW(dlg, kFontProp, fd);
        const CHOOSEFONTW& cf = *fd->cf;
        for (const Face& f : fd->faces) SendDlgItemMessageW(dlg, kFace, CB_ADDSTRING, 0, LPARAM(f.name.c_str()));
        for (const char16_t* s : kStyles) SendDlgItemMessageW(dlg, kStyle, CB_ADDSTRING, 0, LPARAM(s));
        for (int s : kSizes) {
            if ((cf.Flags & CF_LIMITSIZE) && (s < cf.nSizeMin || s > cf.nSizeMax)) continue;
            std::u16string t = layer::from_utf8(std::to_string(s));
            SendDlgItemMessageW(dlg, kSize, CB_ADDSTRING, 0, LPARAM(t.c_str()));
        }
        int face = 0, style = 0;
        std::u16string size = u"10";
        if ((cf.Flags & CF_INITTOLOGFONTSTRUCT) && cf.lpLogFont) {
            const LOGFONTW& lf = *cf.lpLogFont;
            std::u16string name(lf.lfFaceName, std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, 0));
            face = std::max(0, find_string(dlg, kFace, name));
            style = (lf.lfItalic ? 1 : 0) | (lf.lfWeight >= FW_SEMIBOLD ? 2 : 0);
            if (lf.lfHeight) size = layer::from_utf8(std::to_string(MulDiv(std::abs(int(lf.lfHeight)), 72, fd->dpi)));
        }
        SendDlgItemMessageW(dlg, kFace, CB_SETCURSEL, WPARAM(face), 0);
        SendDlgItemMessageW(dlg, kStyle, CB_SETCURSEL, WPARAM(style), 0);
        SetDlgItemTextW(dlg, kSize, size.c_str());
        if ((cf.Flags & CF_ENABLEHOOK) && cf.lpfnHook) cf.lpfnHook(dlg, WM_INITDIALOG, 0, LPARAM(fd->cf));
        return TRUE;
    }
    auto* fd = static_cast<FontDialog*>(GetPropW(dlg, kFontProp));
    if (!fd) return FALSE;
    const CHOOSEFONTW& cf = *fd->cf;
    if (msg == WM_DESTROY) RemovePropW(dlg, kFontProp);
    if ((cf.Flags & CF_ENABLEHOOK) && cf.lpfnHook && cf.lpfnHook(dlg, msg, wp, lp)) return TRUE;
    if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return FALSE;
    switch (LOWORD(wp)) {
        case IDOK:
            if (accept_font(dlg, *fd)) EndDialog(dlg, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        case pshHelp:
            if (cf.hwndOwner) SendMessageW(cf.hwndOwner, fd->help_msg, WPARAM(dlg), LPARAM(fd->cf));
            return TRUE;
        default: return FALSE;
    }
}

void answer_font(HWND dlg, const winlayer::FontDialogAnswer& a) {
    if (!a.cancel) {
        int face = find_string(dlg, kFace, a.face);
        if (face >= 0) SendDlgItemMessageW(dlg, kFace, CB_SETCURSEL, WPARAM(face), 0);
        else SendDlgItemMessageW(dlg, kFace, CB_SETCURSEL, WPARAM(-1), 0);
        SendDlgItemMessageW(dlg, kStyle, CB_SETCURSEL, WPARAM((a.italic ? 1 : 0) | (a.bold ? 2 : 0)), 0);
        SetDlgItemTextW(dlg, kSize, layer::from_utf8(std::to_string(a.points)).c_str());
    }
    if (IsWindow(dlg)) SendDlgItemMessageW(dlg, a.cancel ? IDCANCEL : IDOK, BM_CLICK, 0, 0);
}

// ---- Colour dialog -------------------------------------------------------------------------

constexpr int kBasic = 720, kCustom = 736, kRed = 706, kGreen = 707, kBlue = 708;
const COLORREF kBasicColours[16] = {RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                                    RGB(0, 0, 128),   RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
                                    RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),   RGB(255, 255, 0),
                                    RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
const char16_t kColourProp[] = u"winlayer.colourdialog";

struct ColourDialog {
    CHOOSECOLORW* cc = nullptr;
    COLORREF custom[16] = {};
    UINT help_msg = 0;
};

void show_colour(HWND dlg, COLORREF c) {
    SetDlgItemInt(dlg, kRed, GetRValue(c), FALSE);
    SetDlgItemInt(dlg, kGreen, GetGValue(c), FALSE);
    SetDlgItemInt(dlg, kBlue, GetBValue(c), FALSE);
}

bool read_colour(HWND dlg, COLORREF& out) {
    UINT v[3];
    const int ids[3] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        BOOL ok = FALSE;
        v[i] = GetDlgItemInt(dlg, ids[i], &ok, FALSE);
        if (!ok || v[i] > 255) return false;
    }
    out = RGB(v[0], v[1], v[2]);
    return true;
}

INT_PTR CALLBACK colour_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        auto* cd = reinterpret_cast<ColourDialog*>(lp);
        SetPropW(dlg, kColourProp, cd);
        show_colour(dlg, (cd->cc->Flags & CC_RGBINIT) ? cd->cc->rgbResult : RGB(0, 0, 0));
        if ((cd->cc->Flags & CC_ENABLEHOOK) && cd->cc->lpfnHook) cd->cc->lpfnHook(dlg, WM_INITDIALOG, 0, LPARAM(cd->cc));
        return TRUE;
    }
    auto* cd = static_cast<ColourDialog*>(GetPropW(dlg, kColourProp));
    if (!cd) return FALSE;
    if (msg == WM_DESTROY) RemovePropW(dlg, kColourProp);
    if ((cd->cc->Flags & CC_ENABLEHOOK) && cd->cc->lpfnHook && cd->cc->lpfnHook(dlg, msg, wp, lp)) return TRUE;
    if (msg == WM_DRAWITEM) {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        int id = int(di->CtlID);
        COLORREF c = id >= kCustom ? cd->custom[id - kCustom] : kBasicColours[id - kBasic];
        HBRUSH b = CreateSolidBrush(c);
        RECT r = di->rcItem;
        DrawEdge(di->hDC, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillRect(di->hDC, &r, b);
        DeleteObject(b);
        if (di->itemState & ODS_FOCUS) DrawFocusRect(di->hDC, &di->rcItem);
        return TRUE;
    }
    if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return FALSE;
    int id = LOWORD(wp);
    if (id >= kBasic && id < kBasic + 16) {
        show_colour(dlg, kBasicColours[id - kBasic]);
        return TRUE;
    }
    if (id >= kCustom && id < kCustom + 16) {
        show_colour(dlg, cd->custom[id - kCustom]);
        return TRUE;
    }
    switch (id) {
        case IDOK: {
            COLORREF c;
            if (!read_colour(dlg, c)) {
                MessageBeep(MB_OK);
                return TRUE;
            }
            cd->cc->rgbResult = c;
            std::memcpy(cd->cc->lpCustColors, cd->custom, sizeof cd->custom);
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        case pshHelp:
            if (cd->cc->hwndOwner) SendMessageW(cd->cc->hwndOwner, cd->help_msg, WPARAM(dlg), LPARAM(cd->cc));
            return TRUE;
        default: return FALSE;
    }
}

void answer_colour(HWND dlg, const winlayer::ColorDialogAnswer& a) {
    if (!a.cancel) show_colour(dlg, a.colour);
    if (IsWindow(dlg)) SendDlgItemMessageW(dlg, a.cancel ? IDCANCEL : IDOK, BM_CLICK, 0, 0);
}

}  // namespace

WINBASEAPI BOOL WINAPI ChooseFontW(LPCHOOSEFONTW cf) {
    comdlg_set_error(0);
    if (!cf || cf->lStructSize != sizeof(CHOOSEFONTW)) {
        comdlg_set_error(cf ? CDERR_STRUCTSIZE : CDERR_INITIALIZATION);
        return FALSE;
    }
    if (!cf->lpLogFont) {
        comdlg_set_error(CDERR_INITIALIZATION);
        return FALSE;
    }
    if ((cf->Flags & CF_ENABLEHOOK) && !cf->lpfnHook) {
        comdlg_set_error(CDERR_NOHOOK);
        return FALSE;
    }
    if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin) {
        comdlg_set_error(CFERR_MAXLESSTHANMIN);
        return FALSE;
    }
    FontDialog fd;
    fd.cf = cf;
    fd.help_msg = RegisterWindowMessageW(HELPMSGSTRINGW);
    HDC screen = GetDC(nullptr);
    fd.dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (fd.dpi <= 0) fd.dpi = 96;
    list_faces(fd);
    if (fd.faces.empty()) {
        comdlg_set_error(CFERR_NOFONTS);
        return FALSE;
    }
    const bool help = cf->Flags & CF_SHOWHELP;
    constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
    dlgtpl::Writer t;
    t.ex_head(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_CENTER, 0,
              uint16_t(help ? 9 : 8), 250, 130, u"フォント", 9, FW_NORMAL, SHIFTJIS_CHARSET, u"MS UI Gothic");
    t.ex_item(kShown | SS_LEFT, 7, 7, 100, 8, stc1, 0x82, u"フォント名(&F):");
    t.ex_item(kShown | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 7, 17, 100, 100, kFace, 0x85, u"");
    t.ex_item(kShown | SS_LEFT, 112, 7, 60, 8, stc2, 0x82, u"スタイル(&Y):");
    t.ex_item(kShown | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 112, 17, 64, 100, kStyle, 0x85, u"");
    t.ex_item(kShown | SS_LEFT, 181, 7, 40, 8, stc3, 0x82, u"サイズ(&S):");
    t.ex_item(kShown | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN, 181, 17, 40, 100, kSize, 0x85, u"");
    t.ex_item(kShown | WS_TABSTOP | BS_DEFPUSHBUTTON, 130, 108, 50, 14, IDOK, 0x80, u"OK");
    t.ex_item(kShown | WS_TABSTOP | BS_PUSHBUTTON, 190, 108, 50, 14, IDCANCEL, 0x80, u"キャンセル");
    if (help) t.ex_item(kShown | WS_TABSTOP | BS_PUSHBUTTON, 70, 108, 50, 14, pshHelp, 0x80, u"ヘルプ(&H)");
    winlayer::FontDialogAnswer scripted;
    INT_PTR r = run_common_dialog(t, cf->hwndOwner, font_proc, LPARAM(&fd), u"(font dialog)",
                                  [&](HWND dlg) {
                                      if (testing_font_dialog(dlg, scripted)) answer_font(dlg, scripted);
                                  });
    if (r == -1) {
        comdlg_set_error(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    return r == IDOK;
}

WINBASEAPI BOOL WINAPI ChooseColorW(LPCHOOSECOLORW cc) {
    comdlg_set_error(0);
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLORW)) {
        comdlg_set_error(cc ? CDERR_STRUCTSIZE : CDERR_INITIALIZATION);
        return FALSE;
    }
    if (!cc->lpCustColors) {
        comdlg_set_error(CDERR_INITIALIZATION);
        return FALSE;
    }
    if ((cc->Flags & CC_ENABLEHOOK) && !cc->lpfnHook) {
        comdlg_set_error(CDERR_NOHOOK);
        return FALSE;
    }
    ColourDialog cd;
    cd.cc = cc;
    std::memcpy(cd.custom, cc->lpCustColors, sizeof cd.custom);
    cd.help_msg = RegisterWindowMessageW(HELPMSGSTRINGW);
    const bool help = cc->Flags & CC_SHOWHELP;
    constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
    dlgtpl::Writer t;
    t.ex_head(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_CENTER, 0,
              uint16_t(32 + 10 + (help ? 1 : 0)), 150, 150, u"色の設定", 9, FW_NORMAL, SHIFTJIS_CHARSET, u"MS UI Gothic");
    t.ex_item(kShown | SS_LEFT, 7, 5, 100, 8, stc1, 0x82, u"基本色(&B):");
    for (int i = 0; i < 16; ++i)
        t.ex_item(kShown | WS_TABSTOP | BS_OWNERDRAW, int16_t(7 + (i % 8) * 17), int16_t(15 + (i / 8) * 14), 14, 11,
                  DWORD(kBasic + i), 0x80, u"");
    t.ex_item(kShown | SS_LEFT, 7, 47, 100, 8, stc2, 0x82, u"作成した色(&C):");
    for (int i = 0; i < 16; ++i)
        t.ex_item(kShown | WS_TABSTOP | BS_OWNERDRAW, int16_t(7 + (i % 8) * 17), int16_t(57 + (i / 8) * 14), 14, 11,
                  DWORD(kCustom + i), 0x80, u"");
    const int ids[3] = {kRed, kGreen, kBlue};
    const char16_t* labels[3] = {u"赤(&R):", u"緑(&G):", u"青(&U):"};
    for (int i = 0; i < 3; ++i) {
        t.ex_item(kShown | SS_LEFT, int16_t(7 + i * 47), 91, 20, 8, DWORD(stc3 + i), 0x82, labels[i]);
        t.ex_item(kShown | WS_BORDER | WS_TABSTOP | ES_NUMBER, int16_t(27 + i * 47), 89, 22, 12, DWORD(ids[i]), 0x81,
                  u"");
    }
    t.ex_item(kShown | WS_TABSTOP | BS_DEFPUSHBUTTON, 33, 128, 50, 14, IDOK, 0x80, u"OK");
    t.ex_item(kShown | WS_TABSTOP | BS_PUSHBUTTON, 93, 128, 50, 14, IDCANCEL, 0x80, u"キャンセル");
    if (help) t.ex_item(kShown | WS_TABSTOP | BS_PUSHBUTTON, 7, 110, 50, 14, pshHelp, 0x80, u"ヘルプ(&H)");
    winlayer::ColorDialogAnswer scripted;
    INT_PTR r = run_common_dialog(t, cc->hwndOwner, colour_proc, LPARAM(&cd), u"(colour dialog)",
                                  [&](HWND dlg) {
                                      if (testing_color_dialog(dlg, scripted)) answer_colour(dlg, scripted);
                                  });
    if (r == -1) {
        comdlg_set_error(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    return r == IDOK;
}
