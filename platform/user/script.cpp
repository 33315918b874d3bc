// The script language of the window layer's tests and of prnctl: each line a step of synthetic
// input or an expectation.
#include <cstdlib>
#include <sstream>

#include "controls.h"
#include "dialog.h"
#include "layer.h"
#include "win/commctrl.h"
#include "win/user_testing.h"

namespace winlayer {

namespace {

struct Line {
    std::vector<std::string> words;  // quoted words keep their quotes out; see quoted
    std::vector<bool> quoted;
};

bool split(const std::string& s, Line& out, std::string& why) {
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
        if (i >= s.size()) break;
        std::string w;
        bool q = false;
        // A word may be key=value with a quoted value.
        while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') {
            if (s[i] == '"') {
                q = true;
                ++i;
                while (i < s.size() && s[i] != '"') {
                    if (s[i] == '\\' && i + 1 < s.size()) ++i;
                    w.push_back(s[i++]);
                }
                if (i >= s.size()) {
                    why = "a quoted text has no end";
                    return false;
                }
                ++i;
            } else {
                w.push_back(s[i++]);
            }
        }
        out.words.push_back(w);
        out.quoted.push_back(q);
    }
    return true;
}

bool parse_int(const std::string& s, long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    return end && *end == 0;
}

struct Runner {
    HWND dlg;
    HMODULE strings;
    std::string error;

    bool fail(const std::string& why) {
        error = why;
        return false;
    }

    // A text argument: "..." as it stands, or #n from the string table.
    bool text_arg(const std::string& w, bool quoted, std::u16string& out) {
        if (!quoted && w.size() > 1 && w[0] == '#') {
            long id;
            if (!parse_int(w.substr(1), id)) return fail("bad string id " + w);
            WCHAR buf[2048];
            int n = LoadStringW(strings, UINT(id), buf, 2048);
            if (n <= 0) return fail("no string " + w);
            out.assign(buf, size_t(n));
            return true;
        }
        out = layer::from_utf8(w);
        return true;
    }

    bool control(const std::string& w, HWND& out) {
        long id;
        if (!parse_int(w, id)) return fail("bad control id " + w);
        POINT pt;
        if (!control_point(dlg, int(id), pt)) return fail("no control " + w);
        out = GetDlgItem(dlg, int(id));
        if (!out)
            for (HWND h : user::dialog_controls(dlg))
                if (GetDlgCtrlID(h) == int(id)) out = h;
        return out != nullptr;
    }

    bool on_off(const std::string& w, bool& v) {
        if (w == "on") v = true;
        else if (w == "off") v = false;
        else return fail("expected on or off, not " + w);
        return true;
    }

    static bool key_of(const std::string& name, UINT& vk, UINT& mods) {
        mods = 0;
        std::string k = name;
        for (;;) {
            size_t plus = k.find('+');
            if (plus == std::string::npos) break;
            std::string m = k.substr(0, plus);
            for (auto& ch : m) ch = char(std::tolower(ch));
            if (m == "shift") mods |= kShift;
            else if (m == "ctrl") mods |= kCtrl;
            else if (m == "alt") mods |= kAlt;
            else return false;
            k = k.substr(plus + 1);
        }
        std::string l = k;
        for (auto& ch : l) ch = char(std::tolower(ch));
        static const struct {
            const char* name;
            UINT vk;
        } kKeys[] = {{"f1", VK_F1},       {"f4", VK_F4},         {"f10", VK_F10},   {"tab", VK_TAB},
                     {"return", VK_RETURN}, {"enter", VK_RETURN}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
                     {"space", VK_SPACE}, {"up", VK_UP},         {"down", VK_DOWN}, {"left", VK_LEFT},
                     {"right", VK_RIGHT}, {"prior", VK_PRIOR},   {"pageup", VK_PRIOR}, {"next", VK_NEXT},
                     {"pagedown", VK_NEXT}, {"home", VK_HOME},   {"end", VK_END},   {"back", VK_BACK},
                     {"backspace", VK_BACK}, {"delete", VK_DELETE}, {"alt", VK_MENU}};
        for (auto& e : kKeys)
            if (l == e.name) {
                vk = e.vk;
                return true;
            }
        if (k.size() == 1 && std::isalnum(unsigned(k[0]))) {
            vk = UINT(std::toupper(k[0]));
            return true;
        }
        return false;
    }

    bool select(HWND ctl, const std::string& w, bool quoted) {
        WCHAR cls[32];
        GetClassNameW(ctl, cls, 32);
        bool combo = layer::equal_ci(cls, u"ComboBox");
        UINT count_msg = combo ? CB_GETCOUNT : LB_GETCOUNT;
        int index = -1;
        if (!quoted && w.size() > 1 && w[0] == '#') {
            long v;
            if (!parse_int(w.substr(1), v)) return fail("bad item " + w);
            index = int(v);
        } else {
            std::u16string want = layer::from_utf8(w);
            int n = int(SendMessageW(ctl, count_msg, 0, 0));
            for (int i = 0; i < n && index < 0; ++i) {
                int len = int(SendMessageW(ctl, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, WPARAM(i), 0));
                if (len < 0) continue;
                std::u16string s(size_t(len) + 1, 0);
                SendMessageW(ctl, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(i), LPARAM(s.data()));
                s.resize(size_t(len));
                if (s == want) index = i;
            }
        }
        if (index < 0 || index >= int(SendMessageW(ctl, count_msg, 0, 0))) return fail("no item " + w);
        HWND list = ctl;
        if (combo) {
            if (!SendMessageW(ctl, CB_GETDROPPEDSTATE, 0, 0)) {
                RECT r;
                GetWindowRect(ctl, &r);
                click(POINT{r.right - 8, (r.top + r.bottom) / 2});
                pump();
            }
            auto c = user::control_of(ctl);
            list = c ? c->list : nullptr;
            if (!list || !IsWindowVisible(list)) return fail("the list did not drop");
        }
        SendMessageW(list, LB_SETTOPINDEX, WPARAM(index), 0);
        RECT item;
        SendMessageW(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&item));
        POINT pt{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        ClientToScreen(list, &pt);
        click(pt);
        pump();
        return true;
    }

    bool step(const Line& l) {
        const auto& w = l.words;
        const std::string& verb = w[0];
        auto need = [&](size_t n) { return w.size() == n ? true : fail(verb + " takes " + std::to_string(n - 1) + " argument(s)"); };
        HWND ctl = nullptr;
        if (verb == "click") {
            if (!need(2) || !control(w[1], ctl)) return false;
            click_control(dlg, GetDlgCtrlID(ctl));
        } else if (verb == "check") {
            bool on;
            if (!need(3) || !control(w[1], ctl) || !on_off(w[2], on)) return false;
            if ((SendMessageW(ctl, BM_GETCHECK, 0, 0) == BST_CHECKED) != on) click_control(dlg, GetDlgCtrlID(ctl));
        } else if (verb == "select") {
            if (!need(3) || !control(w[1], ctl)) return false;
            return select(ctl, w[2], l.quoted[2]);
        } else if (verb == "type") {
            std::u16string t;
            if (!need(3) || !control(w[1], ctl) || !text_arg(w[2], l.quoted[2], t)) return false;
            click_control(dlg, GetDlgCtrlID(ctl));
            pump();
            key_press(VK_END);
            pump();
            type_text(t);
        } else if (verb == "key") {
            UINT vk, mods;
            if (!need(2)) return false;
            if (!key_of(w[1], vk, mods)) return fail("unknown key " + w[1]);
            key_press(vk, mods);
        } else if (verb == "hover") {
            POINT pt;
            long id;
            if (!need(2) || !parse_int(w[1], id) || !control_point(dlg, int(id), pt)) return fail("no control " + w[1]);
            mouse_move(pt);
        } else if (verb == "advance") {
            long ms;
            if (!need(2) || !parse_int(w[1], ms) || ms < 0) return fail("bad time " + (w.size() > 1 ? w[1] : ""));
            advance(DWORD(ms));
        } else if (verb == "syscommand") {
            long id;
            if (!need(2) || !parse_int(w[1], id)) return fail("bad command");
            PostMessageW(dlg, WM_SYSCOMMAND, WPARAM(id), 0);
        } else if (verb == "expect-enabled" || verb == "expect-checked") {
            bool on;
            if (!need(3) || !control(w[1], ctl) || !on_off(w[2], on)) return false;
            bool got = verb == "expect-enabled" ? IsWindowEnabled(ctl) != FALSE
                                                : SendMessageW(ctl, BM_GETCHECK, 0, 0) == BST_CHECKED;
            if (got != on) return fail(verb + " " + w[1] + ": it is " + (got ? "on" : "off"));
        } else if (verb == "expect-text") {
            std::u16string want;
            if (!need(3) || !control(w[1], ctl) || !text_arg(w[2], l.quoted[2], want)) return false;
            WCHAR buf[1024];
            int n = GetWindowTextW(ctl, buf, 1024);
            std::u16string got(buf, size_t(n));
            if (got != want)
                return fail("expect-text " + w[1] + ": got \"" + layer::to_utf8(got) + "\", expected \"" +
                            layer::to_utf8(want) + "\"");
        } else if (verb == "expect-box") {
            std::u16string caption, text;
            int answer = IDOK;
            std::string render;
            for (size_t i = 1; i < w.size(); ++i) {
                size_t eq = w[i].find('=');
                if (eq == std::string::npos) return fail("expect-box takes key=value words");
                std::string key = w[i].substr(0, eq), val = w[i].substr(eq + 1);
                if (key == "caption") {
                    if (!text_arg(val, l.quoted[i], caption)) return false;
                } else if (key == "text") {
                    if (!text_arg(val, l.quoted[i], text)) return false;
                } else if (key == "answer") {
                    static const struct {
                        const char* n;
                        int id;
                    } kAnswers[] = {{"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};
                    answer = 0;
                    for (auto& a : kAnswers)
                        if (val == a.n) answer = a.id;
                    if (!answer) return fail("unknown answer " + val);
                } else if (key == "render") {
                    render = val;
                } else {
                    return fail("expect-box: unknown key " + key);
                }
            }
            std::function<void(HWND)> shown;
            if (!render.empty()) shown = [render](HWND box) { render_png(box, render); };
            expect_box(caption, text, ~0u, answer, shown);
            return true;
        } else if (verb == "expect-file-dialog") {
            std::u16string title;
            FileDialogAnswer a;
            bool answered = false;
            for (size_t i = 1; i < w.size(); ++i) {
                if (w[i] == "help" && !l.quoted[i]) {
                    a.help = true;
                    continue;
                }
                size_t eq = w[i].find('=');
                if (eq == std::string::npos) return fail("expect-file-dialog takes key=value words and help");
                std::string key = w[i].substr(0, eq), val = w[i].substr(eq + 1);
                if (key == "title") {
                    if (!text_arg(val, l.quoted[i], title)) return false;
                } else if (key == "answer") {
                    answered = true;
                    if (val == "cancel" && !l.quoted[i]) a.cancel = true;
                    else a.path = layer::from_utf8(val);
                    if (!a.cancel && a.path.empty()) return fail("expect-file-dialog: empty answer");
                } else if (key == "filter") {
                    long n;
                    if (!parse_int(val, n) || n < 1) return fail("bad filter " + val);
                    a.filter = DWORD(n);
                } else {
                    return fail("expect-file-dialog: unknown key " + key);
                }
            }
            if (!answered) return fail("expect-file-dialog needs answer=");
            expect_file_dialog(title, a);
            return true;
        } else if (verb == "tab") {
            // A property sheet's page by its template id or its caption, clicked on its tab.
            if (!need(2)) return false;
            HWND tab = reinterpret_cast<HWND>(SendMessageW(dlg, PSM_GETTABCONTROL, 0, 0));
            if (!tab) return fail("tab: the dialog is no property sheet");
            long id;
            int index = -1;
            if (!l.quoted[1] && parse_int(w[1], id)) {
                index = user::sheet_page_of_template(dlg, UINT(id));
            } else {
                std::u16string want;
                if (!text_arg(w[1], l.quoted[1], want)) return false;
                int n = int(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
                for (int i = 0; i < n && index < 0; ++i) {
                    WCHAR buf[256] = {};
                    TCITEMW item{};
                    item.mask = TCIF_TEXT;
                    item.pszText = buf;
                    item.cchTextMax = 256;
                    if (SendMessageW(tab, TCM_GETITEMW, WPARAM(i), LPARAM(&item)) && want == buf) index = i;
                }
            }
            RECT r{};
            if (index < 0 || !SendMessageW(tab, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r)))
                return fail("no page " + w[1]);
            POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ClientToScreen(tab, &pt);
            click(pt);
        } else if (verb == "apply" || verb == "help") {
            if (!need(1)) return false;
            int id = verb == "apply" ? ID_APPLY_NOW : IDHELP;
            HWND button = GetDlgItem(dlg, id);
            if (!button || !IsWindowVisible(button)) return fail(verb + ": the dialog has no such button");
            if (!IsWindowEnabled(button)) return fail(verb + ": the button is disabled");
            click_control(dlg, id);
        } else if (verb == "render") {
            if (!need(2)) return false;
            pump();
            if (!render_png(dlg, w[1])) return fail("cannot write " + w[1]);
            return true;
        } else if (verb == "ok" || verb == "cancel") {
            if (!need(1)) return false;
            int id = verb == "ok" ? IDOK : IDCANCEL;
            POINT pt;
            if (control_point(dlg, id, pt)) click(pt);
            else key_press(verb == "ok" ? VK_RETURN : VK_ESCAPE);
        } else {
            return fail("unknown verb " + verb);
        }
        pump();
        return true;
    }
};

}  // namespace

bool run_script(HWND dlg, HMODULE strings_module, const std::string& script, std::string& error) {
    if (!IsWindow(dlg)) {
        error = "no dialog";
        return false;
    }
    Runner r{dlg, strings_module, {}};
    std::istringstream in(script);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        Line l;
        std::string why;
        size_t first = text.find_first_not_of(" \t\r");
        if (first == std::string::npos || text[first] == ';') continue;
        if (!split(text, l, why) || l.words.empty() || !r.step(l) || !IsWindow(dlg)) {
            if (why.empty()) why = r.error.empty() ? "the dialog is gone" : r.error;
            error = "line " + std::to_string(number) + ": " + why;
            if (!IsWindow(dlg) && r.error.empty()) return true;
            return false;
        }
    }
    return true;
}

}  // namespace winlayer
