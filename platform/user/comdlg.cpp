// The open and save file dialogs: a plain dialog of the layer's own (path edit, file-type combo
// box, the folder's files, OK, Cancel, Help) whose hook sees WM_INITDIALOG and the dialog's
// messages. In tests each dialog takes a scripted answer instead of input.
#include <algorithm>
#include <cstring>
#include <dirent.h>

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

// The longest filter list read from the caller (characters).
constexpr size_t kFilterLimit = 0x8000;
// In characters. It bounds both the text read from the path edit and the initial path taken from
// the caller's buffer.
constexpr size_t kPathLimit = 0x8000;

// text is what the combo box shows; pattern is a list separated by semicolons, such as
// *.txt;*.doc, which matches_any() takes apart.
struct Filter {
    std::u16string text, pattern;
};

// Lives on run_file_dialog's stack for the whole modal run, and the dialog finds it through the
// kProp window property. accept() fills chosen and filter_chosen, which run_file_dialog reads once
// the dialog has ended with IDOK.
struct FileDialog {
    OPENFILENAMEW* ofn = nullptr;
    bool save = false;
    std::u16string title;
    std::vector<Filter> filters;
    UINT help_msg = 0;
    std::u16string chosen;
    // Counts from zero as the combo box does, with -1 for no selection; nFilterIndex in the
    // caller's structure counts from one.
    int filter_chosen = -1;
};

const char16_t kProp[] = u"winlayer.filedialog";

// Copies up to the terminator or the limit, whichever comes first, so a caller's string without a
// terminator cannot run on past the limit. Null gives an empty string.
std::u16string bounded(LPCWSTR s, size_t limit) {
    std::u16string out;
    if (!s) return out;
    for (size_t i = 0; i < limit && s[i]; ++i) out.push_back(s[i]);
    return out;
}

std::vector<Filter> parse_filters(LPCWSTR f) {
    std::vector<Filter> out;
    if (!f) return out;
    size_t i = 0;
    // The list is pairs of terminated strings, ended by an empty text: Text\0*.txt\0\0 yields one
    // filter. A pair cut off by the limit is dropped, since push_back comes only after both halves
    // are complete.
    while (i < kFilterLimit && f[i]) {
        Filter e;
        for (; i < kFilterLimit && f[i]; ++i) e.text.push_back(f[i]);
        if (i >= kFilterLimit) break;
        ++i;
        for (; i < kFilterLimit && f[i]; ++i) e.pattern.push_back(f[i]);
        if (i >= kFilterLimit) break;
        ++i;
        out.push_back(std::move(e));
    }
    return out;
}

// Case-insensitive match with '*' and '?'.
bool wildcard(std::u16string_view pat, std::u16string_view s) {
    // star is the place of the last '*' seen and mark is where the text after it begins. On a
    // mismatch that '*' swallows one more character and matching resumes behind it. For *.txt
    // against a.b.txt, the first dot matches but b does not fit t, so mark moves on until the
    // second dot starts the real match.
    size_t p = 0, i = 0, star = std::u16string_view::npos, mark = 0;
    while (i < s.size()) {
        if (p < pat.size() && (pat[p] == u'?' || layer::fold_upper(pat[p]) == layer::fold_upper(s[i]))) {
            ++p;
            ++i;
        } else if (p < pat.size() && pat[p] == u'*') {
            star = p++;
            mark = i;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == u'*') ++p;
    // The name is used up, so the match holds only if nothing but stars was left in the pattern.
    return p == pat.size();
}

bool matches_any(const std::u16string& patterns, std::u16string_view name) {
    size_t start = 0;
    for (;;) {
        size_t end = patterns.find(u';', start);
        // Each piece runs to the next semicolon or to the end. Leading blanks are dropped, so
        // "*.txt; *.doc" works, and empty pieces are skipped.
        std::u16string_view one(patterns.data() + start,
                                (end == std::u16string::npos ? patterns.size() : end) - start);
        while (!one.empty() && one.front() == u' ') one.remove_prefix(1);
        if (!one.empty() && wildcard(one, name)) return true;
        if (end == std::u16string::npos) return false;
        start = end + 1;
    }
}

// Index of the first character after the last separator or drive colon: 7 for C:\dir\a.txt. A
// result of 0 means there is no folder part, which folder_of() relies on.
size_t name_offset(const std::u16string& path) {
    size_t slash = path.find_last_of(u"\\/:");
    return slash == std::u16string::npos ? 0 : slash + 1;
}

std::u16string folder_of(const FileDialog& fd, const std::u16string& text) {
    size_t off = name_offset(text);
    // The folder part keeps its trailing separator. Without one the caller's initial directory is
    // used, and the result may be empty if that is missing too.
    if (off) return text.substr(0, off);
    std::u16string dir = bounded(fd.ofn->lpstrInitialDir, MAX_PATH);
    if (!dir.empty() && dir.back() != u'\\') dir += u'\\';
    return dir;
}

// The folder's files that match the current filter.
void fill_files(HWND dlg, FileDialog& fd) {
    HWND list = GetDlgItem(dlg, lst1);
    // Emptied before anything can fail, so a folder that cannot be mapped or opened shows an empty
    // list and not the previous folder's names.
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    WCHAR buf[MAX_PATH];
    GetDlgItemTextW(dlg, edt1, buf, MAX_PATH);
    std::u16string folder = folder_of(fd, buf);
    std::string native;
    if (!layer::map_path(folder.empty() ? u"." : folder, native)) return;
    int sel = int(SendDlgItemMessageW(dlg, cmb1, CB_GETCURSEL, 0, 0));
    // With no filter selected CB_GETCURSEL returns a negative value, and the list falls back to
    // *.*.
    std::u16string pattern = sel >= 0 && size_t(sel) < fd.filters.size() ? fd.filters[sel].pattern : u"*.*";
    DIR* d = opendir(native.c_str());
    if (!d) return;
    std::vector<std::u16string> names;
    while (dirent* e = readdir(d)) {
        // This also drops the "." and ".." entries that readdir returns.
        if (e->d_name[0] == '.') continue;
        std::u16string n = layer::from_utf8(e->d_name);
        // wildcard() wants a real dot for *.*, so names without one, such as README, are let in
        // separately when that is the whole pattern.
        if (matches_any(pattern, n) || (pattern == u"*.*" && n.find(u'.') == std::u16string::npos)) names.push_back(n);
    }
    closedir(d);
    // readdir gives no useful order. The comparison is by character code, so capital Latin letters
    // come before small ones.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) SendMessageW(list, LB_ADDSTRING, 0, LPARAM(n.c_str()));
}

UINT_PTR call_hook(FileDialog& fd, HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    // Returning 0 stands for a message the hook did not handle, so callers need no separate case
    // for a dialog without a hook.
    if (!(fd.ofn->Flags & OFN_ENABLEHOOK) || !fd.ofn->lpfnHook) return 0;
    return fd.ofn->lpfnHook(dlg, msg, wp, lp);
}

bool exists(const std::u16string& path, bool folder) {
    DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    // The kind has to match as well: a directory does not count as an existing file, nor a file as
    // an existing folder.
    return folder == bool(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The path the edit names, checked as the flags ask; false keeps the dialog open.
bool accept(HWND dlg, FileDialog& fd) {
    const OPENFILENAMEW& ofn = *fd.ofn;
    WCHAR buf[kPathLimit];
    GetDlgItemTextW(dlg, edt1, buf, kPathLimit);
    std::u16string path = buf;
    while (!path.empty() && path.back() == u' ') path.pop_back();
    while (!path.empty() && path.front() == u' ') path.erase(0, 1);
    if (path.empty()) return false;
    if (path.find_first_of(u"*?\"<>|") != std::u16string::npos) {
        // A pattern typed into the edit becomes the list's filter.
        fill_files(dlg, fd);
        return false;
    }
    std::u16string def = bounded(ofn.lpstrDefExt, 16);
    size_t off = name_offset(path);
    // Only a dot in the name part counts: with txt as the default, C:\a.b\report becomes
    // C:\a.b\report.txt, while notes.md stays as it is.
    if (!def.empty() && path.find(u'.', off) == std::u16string::npos) path += u"." + def;
    bool absolute = path.size() >= 2 && (path[1] == u':' || path[0] == u'\\');
    if (!absolute) {
        std::u16string dir = bounded(ofn.lpstrInitialDir, MAX_PATH);
        // sub\a.txt with an initial directory of C:\data becomes C:\data\sub\a.txt. Without an
        // initial directory the path stays relative.
        if (!dir.empty()) path = dir + (dir.back() == u'\\' ? u"" : u"\\") + path;
    }
    // The prefix may have moved the name, so the offset is taken again before the folder is cut
    // off.
    off = name_offset(path);
    // OFN_NOVALIDATE skips every check in this block, the overwrite question included.
    if (!(ofn.Flags & OFN_NOVALIDATE)) {
        std::u16string folder = path.substr(0, off);
        // OFN_FILEMUSTEXIST implies the folder check, so a missing folder gets its own message
        // before the file is looked for. A bare name has no folder to check.
        if ((ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !folder.empty() && !exists(folder, true)) {
            MessageBoxW(dlg, (path + u"\nパスが存在しません。\nパスが正しいかどうかを確認してください。").c_str(),
                        fd.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        bool there = exists(path, false);
        if (!fd.save && (ofn.Flags & OFN_FILEMUSTEXIST) && !there) {
            MessageBoxW(dlg, (path + u"\nファイルが見つかりません。\nファイル名を確認して再実行してください。").c_str(),
                        fd.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        if (fd.save && (ofn.Flags & OFN_OVERWRITEPROMPT) && there &&
            MessageBoxW(dlg, (path + u" は既に存在します。\n上書きしますか?").c_str(), fd.title.c_str(),
                        MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
    }
    // Set only after the checks have passed, so a refused attempt leaves no result behind.
    fd.chosen = path;
    fd.filter_chosen = int(SendDlgItemMessageW(dlg, cmb1, CB_GETCURSEL, 0, 0));
    return true;
}

INT_PTR CALLBACK file_dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        auto* fd = reinterpret_cast<FileDialog*>(lp);
        // Stored before the controls are filled, because their notifications come back to this
        // procedure and are dropped while the property is missing.
        SetPropW(dlg, kProp, fd);
        for (const Filter& f : fd->filters) SendDlgItemMessageW(dlg, cmb1, CB_ADDSTRING, 0, LPARAM(f.text.c_str()));
        // Counts from one; 0 or a number past the end selects the first filter.
        DWORD index = fd->ofn->nFilterIndex;
        if (!fd->filters.empty())
            SendDlgItemMessageW(dlg, cmb1, CB_SETCURSEL, index >= 1 && index <= fd->filters.size() ? index - 1 : 0, 0);
        // The caller's buffer is read no further than its stated size, even if it holds no
        // terminator.
        SetDlgItemTextW(dlg, edt1, bounded(fd->ofn->lpstrFile, std::min<size_t>(fd->ofn->nMaxFile, kPathLimit)).c_str());
        // Has to follow the combo box selection and the edit text, since it takes the pattern from
        // one and the folder from the other.
        fill_files(dlg, *fd);
        SetFocus(GetDlgItem(dlg, edt1));
        // Called last so that the hook finds the controls filled and can change them. It gets the
        // caller's own structure in lParam.
        call_hook(*fd, dlg, WM_INITDIALOG, 0, LPARAM(fd->ofn));
        // FALSE keeps the dialog manager from moving the focus, which was just set to the edit.
        return FALSE;
    }
    auto* fd = static_cast<FileDialog*>(GetPropW(dlg, kProp));
    if (!fd) return FALSE;
    if (msg == WM_DESTROY) {
        call_hook(*fd, dlg, msg, wp, lp);
        // The hook has had its WM_DESTROY by now; later messages find no property and are left to
        // the default handling.
        RemovePropW(dlg, kProp);
        return FALSE;
    }
    // The hook goes first, and a nonzero answer keeps the message from the handling below.
    if (call_hook(*fd, dlg, msg, wp, lp)) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    switch (LOWORD(wp)) {
        case cmb1:
            if (HIWORD(wp) == CBN_SELCHANGE) fill_files(dlg, *fd);
            return TRUE;
        case lst1: {
            int sel = int(SendDlgItemMessageW(dlg, lst1, LB_GETCURSEL, 0, 0));
            if (sel < 0) return TRUE;
            if (HIWORD(wp) == LBN_SELCHANGE || HIWORD(wp) == LBN_DBLCLK) {
                WCHAR name[MAX_PATH], text[kPathLimit];
                SendDlgItemMessageW(dlg, lst1, LB_GETTEXT, sel, LPARAM(name));
                GetDlgItemTextW(dlg, edt1, text, kPathLimit);
                std::u16string t = text;
                // Only the name part is replaced, so a typed folder survives: C:\dir\old.txt with
                // new.txt picked becomes C:\dir\new.txt.
                SetDlgItemTextW(dlg, edt1, (t.substr(0, name_offset(t)) + name).c_str());
            }
            // The edit already holds the picked name here, and accept() reads the path from the
            // edit.
            if (HIWORD(wp) == LBN_DBLCLK && accept(dlg, *fd)) EndDialog(dlg, IDOK);
            return TRUE;
        }
        case IDOK:
            // When accept() refuses, the dialog stays up for another try.
            if (HIWORD(wp) == BN_CLICKED && accept(dlg, *fd)) EndDialog(dlg, IDOK);
            return TRUE;
        case IDCANCEL:
            if (HIWORD(wp) == BN_CLICKED) EndDialog(dlg, IDCANCEL);
            return TRUE;
        case pshHelp:
            // The message number is registered at run time from HELPMSGSTRINGW; an owner that
            // registers the same string gets the same number.
            if (HIWORD(wp) == BN_CLICKED && fd->ofn->hwndOwner)
                SendMessageW(fd->ofn->hwndOwner, fd->help_msg, WPARAM(dlg), LPARAM(fd->ofn));
            return TRUE;
        default: return FALSE;
    }
}

// Applies a scripted answer to a dialog that is up.
void answer(HWND dlg, const winlayer::FileDialogAnswer& a) {
    // The scripted filter counts from one and 0 leaves the selection alone. The window is tested
    // again before each stage because a hook or the owner's help handler may have closed the
    // dialog.
    if (a.filter && IsWindow(dlg)) {
        HWND combo = GetDlgItem(dlg, cmb1);
        SendMessageW(combo, CB_SETCURSEL, a.filter - 1, 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand to refill the
        // list as a user's choice would.
        SendMessageW(dlg, WM_COMMAND, WPARAM(MAKELONG(cmb1, CBN_SELCHANGE)), LPARAM(combo));
    }
    if (a.help && IsWindow(dlg)) SendDlgItemMessageW(dlg, pshHelp, BM_CLICK, 0, 0);
    if (!IsWindow(dlg)) return;
    if (a.cancel) {
        SendDlgItemMessageW(dlg, IDCANCEL, BM_CLICK, 0, 0);
        return;
    }
    SetDlgItemTextW(dlg, edt1, a.path.c_str());
    SendDlgItemMessageW(dlg, IDOK, BM_CLICK, 0, 0);
}

void create_file_dialog_template(FileDialog& fd, dlgtpl::Writer& t) {
    const bool help = fd.ofn->Flags & OFN_SHOWHELP;
    constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
    // The item count in the header must equal the number of ex_item calls below: seven, or eight
    // with the Help button.
    t.ex_head(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_CENTER, 0,
              uint16_t(help ? 8 : 7), 280, 164, fd.title, 9, FW_NORMAL, SHIFTJIS_CHARSET, u"MS UI Gothic");
    t.ex_item(kShown | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 7, 7,
              266, 100, lst1, 0x83, u"");
    // The label stands right before the edit because its mnemonic moves the focus to the next
    // control that can take it; the file-type label and combo box are paired in the same way.
    t.ex_item(kShown | SS_LEFT, 7, 116, 60, 8, stc3, 0x82, u"ファイル名(&N):");
    t.ex_item(kShown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 70, 114, 146, 12, edt1, 0x81, u"");
    t.ex_item(kShown | SS_LEFT, 7, 134, 60, 8, stc2, 0x82, u"ファイルの種類(&T):");
    t.ex_item(kShown | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 70, 132, 146, 100, cmb1, 0x85, u"");
    t.ex_item(kShown | WS_TABSTOP | BS_DEFPUSHBUTTON, 223, 113, 50, 14, IDOK, 0x80, fd.save ? u"保存(&S)" : u"開く(&O)");
    t.ex_item(kShown | WS_TABSTOP | BS_PUSHBUTTON, 223, 131, 50, 14, IDCANCEL, 0x80, u"キャンセル");
    if (help) t.ex_item(kShown | WS_TABSTOP | BS_PUSHBUTTON, 223, 148, 50, 14, pshHelp, 0x80, u"ヘルプ(&H)");
}

BOOL run_file_dialog(OPENFILENAMEW* ofn, bool save) {
    // Cleared at the start so that after FALSE a caller can tell a cancel (still 0) from a failure
    // (a code set below).
    comdlg_set_error(0);
    if (!ofn) {
        comdlg_set_error(CDERR_INITIALIZATION);
        return FALSE;
    }
    // The older, shorter structure is accepted too; the fields used in this code exist in both
    // sizes.
    if (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W) {
        comdlg_set_error(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!ofn->lpstrFile) {
        comdlg_set_error(CDERR_INITIALIZATION);
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
        comdlg_set_error(CDERR_NOHOOK);
        return FALSE;
    }
    if (ofn->hwndOwner && !IsWindow(ofn->hwndOwner)) {
        comdlg_set_error(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    FileDialog fd;
    fd.ofn = ofn;
    fd.save = save;
    fd.title = bounded(ofn->lpstrTitle, 256);
    if (fd.title.empty()) fd.title = save ? u"名前を付けて保存" : u"ファイルを開く";
    fd.filters = parse_filters(ofn->lpstrFilter);
    fd.help_msg = RegisterWindowMessageW(HELPMSGSTRINGW);

    dlgtpl::Writer t;
    create_file_dialog_template(fd, t);
    winlayer::FileDialogAnswer scripted;
    // The callback runs once the dialog exists and before the modal loop starts. A scripted answer
    // goes through the same controls and checks as a user's input.
    INT_PTR r = run_common_dialog(t, ofn->hwndOwner, file_dialog_proc, LPARAM(&fd),
                                  save ? u"(save file dialog)" : u"(open file dialog)", [&](HWND dlg) {
                                      if (testing_file_dialog(dlg, fd.title, save, scripted)) answer(dlg, scripted);
                                  });
    if (r == -1) {
        comdlg_set_error(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    if (r != IDOK) return FALSE;

    const std::u16string& path = fd.chosen;
    // The + 1 is the terminator: a path of 10 characters needs nMaxFile to be at least 11.
    if (path.size() + 1 > ofn->nMaxFile) {
        // The size needed, in characters, goes into the buffer's first two bytes.
        if (ofn->nMaxFile >= 1) ofn->lpstrFile[0] = WCHAR(std::min<size_t>(path.size() + 1, 0xFFFF));
        comdlg_set_error(FNERR_BUFFERTOOSMALL);
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    size_t off = name_offset(path);
    size_t dot = path.find_last_of(u'.');
    ofn->nFileOffset = WORD(off);
    // For C:\dir\a.txt the name offset is 7 and the extension offset 9. A dot in a folder name
    // does not count, and without an extension the offset points at the terminator.
    ofn->nFileExtension = WORD(dot != std::u16string::npos && dot >= off ? dot + 1 : path.size());
    std::u16string def = bounded(ofn->lpstrDefExt, 16);
    if (!def.empty() && !layer::equal_ci(std::u16string_view(path).substr(ofn->nFileExtension), def))
        ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    else
        ofn->Flags &= ~DWORD(OFN_EXTENSIONDIFFERENT);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
        std::u16string name = path.substr(off);
        // A longer name is cut so that the terminator still fits within nMaxFileTitle.
        size_t n = std::min<size_t>(name.size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, name.data(), n * sizeof(WCHAR));
        ofn->lpstrFileTitle[n] = 0;
    }
    if (fd.filter_chosen >= 0) ofn->nFilterIndex = DWORD(fd.filter_chosen + 1);
    return TRUE;
}

}  // namespace

namespace user {

namespace {
// One value per thread, so a dialog on another thread does not disturb the code a caller is about
// to read.
thread_local DWORD t_error = 0;
}  // namespace

void comdlg_set_error(DWORD code) { t_error = code; }

INT_PTR run_common_dialog(const dlgtpl::Writer& t, HWND owner_hint, DLGPROC proc, LPARAM init,
                          const std::u16string& label, const std::function<void(HWND)>& scripted) {
    HWND owner = owner_hint ? GetAncestor(owner_hint, GA_ROOT) : nullptr;
    // Taken before creation. An owner that was already disabled is neither disabled here nor
    // recorded in the dialog.
    bool disable = owner && IsWindowEnabled(owner);
    HWND dlg = create_dialog(nullptr, t.b.data(), t.b.size(), owner, proc, init, true, label);
    if (!dlg) return -1;
    // Creating the dialog runs its procedure and the hook, either of which may have destroyed the
    // owner, so the handle is tested again.
    if (disable && IsWindow(owner)) {
        EnableWindow(owner, FALSE);
        if (Dialog* d = dialog_of(dlg)) d->owner_disabled = owner;
    }
    if (scripted) scripted(dlg);
    return run_modal(dlg);
}

}  // namespace user

WINBASEAPI BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn) { return run_file_dialog(ofn, false); }

WINBASEAPI BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW ofn) { return run_file_dialog(ofn, true); }

WINBASEAPI DWORD WINAPI CommDlgExtendedError(void) { return t_error; }
