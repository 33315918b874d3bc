// Windows path names on the native file system.
//
// "X:\\a\\b" lives at <root>/x/a/b, "\\\\server\\share\\a" at <root>/unc/server/share/a, and the
// drive Z: is the native file system's root, so that files outside the root have a Windows
// spelling too ("/opt/x" is "Z:\\opt\\x"). Each
// component is looked up case-insensitively in its parent folder; from the first component that
// does not exist on, the rest keeps the caller's spelling.
#include "layer.h"
#include "win/layer_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "path_util.h"

namespace layer {

namespace {

bool is_sep(char16_t c) { return c == u'\\' || c == u'/'; }

bool exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// Validates one component and applies the Windows trimming of trailing dots and spaces.
bool clean_component(std::u16string& c) {
    for (char16_t ch : c) {
        if (ch < 0x20) return false;
        switch (ch) {
        case u'<': case u'>': case u':': case u'"': case u'|': case u'?': case u'*':
            return false;
        default:
            break;
        }
    }
    if (c == u"..") return false;
    while (!c.empty() && (c.back() == u'.' || c.back() == u' ')) c.pop_back();
    return !c.empty();
}

// Splits the part after the prefix into components; "." is dropped, ".." and bad names fail.
bool split_components(std::u16string_view rest, std::vector<std::u16string>& out) {
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && is_sep(rest[i])) ++i;
        size_t start = i;
        while (i < rest.size() && !is_sep(rest[i])) ++i;
        if (i == start) break;
        std::u16string comp(rest.substr(start, i - start));
        if (comp == u".") continue;
        if (!clean_component(comp)) return false;
        out.push_back(std::move(comp));
    }
    return true;
}

// The entry of dir whose name equals name ignoring case, or empty.
std::string find_ci(const std::string& dir, const std::u16string& name) {
    DIR* d = opendir(dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
        if (equal_ci(from_utf8(e->d_name), name)) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

// Appends components to base, resolving each against what exists.
void resolve(std::string& path, const std::vector<std::u16string>& comps) {
    bool present = true;
    for (const auto& c : comps) {
        std::string exact = to_utf8(c);
        std::string next = path == "/" ? "/" + exact : path + "/" + exact;
        if (present && !exists(next)) {
            std::string match = find_ci(path, c);
            if (match.empty()) {
                present = false;
            } else {
                next = path == "/" ? "/" + match : path + "/" + match;
            }
        }
        path = std::move(next);
    }
}

std::string current_dir() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return "/";
    return buf;
}

// The drive folder that the current directory lies in ('c' when it lies outside the root).
char current_drive(const std::string& root, const std::string& cwd) {
    if (cwd.size() >= root.size() + 2 && cwd.compare(0, root.size(), root) == 0 && cwd[root.size()] == '/') {
        char d = cwd[root.size() + 1];
        if (d >= 'a' && d <= 'z' && (cwd.size() == root.size() + 2 || cwd[root.size() + 2] == '/')) return d;
    }
    return 'c';
}

}  // namespace

bool map_path(const WCHAR* win_path, std::string& native) {
    if (!win_path) return false;
    return map_path(std::u16string_view(win_path), native);
}

bool map_path(std::u16string_view p, std::string& native) {
    if (p.empty()) return false;
    for (char16_t ch : p)
        if (ch == 0) return false;

    // Native absolute path; a backslash in it still separates components.
    if (p[0] == u'/' && (p.size() == 1 || p[1] != u'/')) {
        native = to_utf8(p);
        for (auto& c : native)
            if (c == '\\') c = '/';
        return true;
    }

    const std::string root = root_dir();
    std::string base;
    std::vector<std::u16string> comps;
    std::string made;  // the root's folder of the drive (or of UNC names), made when missing

    if (p.size() >= 2 && is_sep(p[0]) && is_sep(p[1])) {
        // UNC: \\server\share[\...]
        if (!split_components(p.substr(2), comps) || comps.size() < 2) return false;
        base = made = root + "/unc";
    } else if (p.size() >= 2 && p[1] == u':') {
        char16_t d = p[0];
        if (d >= u'A' && d <= u'Z') d = char16_t(d - u'A' + u'a');
        if (d < u'a' || d > u'z') return false;
        base = d == u'z' ? std::string("/") : root + "/" + char(d);
        if (d == u'c') made = base;
        std::u16string_view rest = p.substr(2);
        if (rest.empty() || !is_sep(rest[0])) {
            // "X:name": relative to the current directory when it lies on that drive.
            std::string cwd = current_dir();
            if (d != u'z' && current_drive(root, cwd) == char(d) && cwd.compare(0, base.size(), base) == 0) base = cwd;
        }
        if (!split_components(rest, comps)) return false;
    } else if (is_sep(p[0])) {
        std::string cwd = current_dir();
        base = made = root + "/" + current_drive(root, cwd);
        if (!split_components(p, comps)) return false;
    } else {
        base = current_dir();
        if (!split_components(p, comps)) return false;
        if (comps.empty()) return false;
    }

    // Most names are spelled as on disk: when the whole path exists, so does each component.
    std::string exact = base;
    for (const auto& c : comps) {
        if (exact != "/") exact.push_back('/');
        exact += to_utf8(c);
    }
    if (exists(exact)) {
        native = std::move(exact);
        return true;
    }
    if (!made.empty()) mkdir(made.c_str(), 0755);
    resolve(base, comps);
    native = std::move(base);
    return true;
}

std::u16string native_to_win(const std::string& native) {
    auto convert = [](const std::string& root, const std::string& path, std::u16string& out) -> bool {
        if (path.size() < root.size() + 2 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/')
            return false;
        std::string rest = path.substr(root.size() + 1);
        size_t slash = rest.find('/');
        std::string first = rest.substr(0, slash);
        std::string tail = slash == std::string::npos ? std::string() : rest.substr(slash);
        std::u16string t = from_utf8(tail);
        for (auto& c : t)
            if (c == u'/') c = u'\\';
        if (first.size() == 1 && first[0] >= 'a' && first[0] <= 'z') {
            out.clear();
            out.push_back(char16_t(first[0] - 'a' + 'A'));
            out += u':';
            out += t.empty() ? u"\\" : t;
            return true;
        }
        if (first == "unc" && !t.empty()) {
            out = u"\\" + t;
            return true;
        }
        return false;
    };
    std::string root = root_dir();
    std::u16string out;
    if (convert(root, native, out)) return out;
    char rroot[PATH_MAX], rpath[PATH_MAX];
    if (realpath(root.c_str(), rroot)) {
        // The path itself may not exist yet: resolve its longest existing parent.
        std::string head = native, tail;
        while (!head.empty()) {
            if (realpath(head.c_str(), rpath)) {
                if (convert(rroot, std::string(rpath) + tail, out)) return out;
                break;
            }
            size_t s = head.rfind('/');
            if (s == std::string::npos || s == 0) break;
            tail = head.substr(s) + tail;
            head.resize(s);
        }
    }
    if (native.empty() || native[0] != '/') return from_utf8(native);
    std::u16string z = u"Z:" + from_utf8(native);
    for (auto& c : z)
        if (c == u'/') c = u'\\';
    return z;
}

}  // namespace layer

namespace winlayer {

bool native_path(const WCHAR* windows_path, std::string& native) {
    return windows_path && layer::map_path(windows_path, native);
}

}  // namespace winlayer
