// Profile (.ini) files. Every call reads the file anew; every change rewrites it through a
// temporary file and a rename while holding a lock on its folder, so that readers see the
// old or the new file and writers in several processes never lose each other's changes.
#define _FILE_OFFSET_BITS 64
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "file_util.h"
#include "layer.h"
#include "path_util.h"
#include "win/kernel.h"

namespace layer {

namespace {

// Remembers how load read the bytes so that save can write them back in the same form. Utf8 is set
// only by the build without code pages; Utf8Bom differs from it in the three mark bytes that save
// puts back.
enum class Encoding { Ansi, Utf16, Utf8Bom, Utf8 };

// Section ranges and key positions are plain indexes into lines, so an insert or erase shifts
// everything behind it.
struct Profile {
    std::vector<std::u16string> lines;
    // The defaults describe a file that is not there yet: modify hands a fresh Profile to the
    // change, and the first write then creates an Ansi file with CR LF ends and mode 0644.
    Encoding encoding = Encoding::Ansi;
    // One line end for the whole file; save puts it after every line, so mixed ends become uniform
    // with the first change.
    std::u16string eol = u"\r\n";
    bool exists = false;
    mode_t mode = 0644;
};

bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }

// Strips spaces and tabs at both ends only. For an all-blank string b meets e, and the result is
// empty.
std::u16string trim(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && is_blank(s[b])) ++b;
    while (e > b && is_blank(s[e - 1])) --e;
    return std::u16string(s.substr(b, e - b));
}

std::u16string decode_ansi(const std::string& bytes, Encoding& enc) {
#if __has_include("win/kernel_string.h")
    enc = Encoding::Ansi;
    if (bytes.empty()) return {};
    // The first call only asks for the length, the second fills the buffer. A count of 0 or less
    // gives an empty string.
    int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string out(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), out.data(), n);
    return out;
#else
    // Without code pages: UTF-8 when the bytes are valid UTF-8, else Latin-1.
    std::u16string u = from_utf8(bytes);
    // A replacement character marks bytes that were not valid UTF-8, unless the file itself holds
    // that character, stored as EF BF BD.
    if (u.find(u'\uFFFD') == std::u16string::npos || bytes.find("\xEF\xBF\xBD") != std::string::npos) {
        enc = Encoding::Utf8;
        return u;
    }
    enc = Encoding::Ansi;
    std::u16string out;
    // Latin-1 codes equal the first 256 UTF-16 codes, so byte E9 becomes U+00E9. The unsigned type
    // matters: a signed char would be widened to 0xFFE9.
    for (unsigned char c : bytes) out.push_back(c);
    return out;
#endif
}

std::string encode_ansi(const std::u16string& text) {
#if __has_include("win/kernel_string.h")
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
#else
    std::string out;
    // Characters from U+0100 up have no Latin-1 byte and are written as '?'.
    for (char16_t c : text) out.push_back(c < 0x100 ? char(c) : '?');
    return out;
#endif
}

// The native path of a profile file: no name means win.ini, a bare name lives in the Windows
// folder. False for a name that cannot be a file.
bool profile_path(LPCWSTR file, std::string& native) {
    // Null and empty differ: null selects win.ini, an empty string is refused.
    std::u16string name = file ? std::u16string(file) : u"win.ini";
    if (name.empty()) return false;
    // Any separator or colon marks a path, which goes to map_path unchanged; even ".\a.ini" counts
    // as one because of its backslash.
    if (name.find_first_of(u"\\/:") == std::u16string::npos) {
        WCHAR dir[MAX_PATH];
        GetWindowsDirectoryW(dir, MAX_PATH);
        name = std::u16string(dir) + u"\\" + name;
    }
    return map_path(name, native);
}

// Accepts CR LF, a lone LF and a lone CR as line ends. A final line end adds no empty line:
// "a\r\nb\r\n" gives two lines, which fits save, as it ends each line itself.
void split_lines(const std::u16string& text, Profile& p) {
    size_t lf = text.find(u'\n');
    // The first LF decides for the file. Without any LF the default CR LF stays.
    if (lf != std::u16string::npos) p.eol = lf > 0 && text[lf - 1] == u'\r' ? u"\r\n" : u"\n";
    size_t i = 0;
    while (i < text.size()) {
        size_t e = text.find_first_of(u"\r\n", i);
        if (e == std::u16string::npos) {
            p.lines.push_back(text.substr(i));
            break;
        }
        p.lines.push_back(text.substr(i, e - i));
        // A CR LF pair is skipped as one end; in any other order each character counts, so
        // "a\n\rb" gives "a", an empty line and "b".
        i = e + (text[e] == u'\r' && e + 1 < text.size() && text[e + 1] == u'\n' ? 2 : 1);
    }
}

// False covers a missing file, one that cannot be opened and a directory alike; modify calls stat
// afterwards to tell them apart.
bool load(const std::string& native, Profile& p) {
    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Opening a directory read-only succeeds, so the type has to be checked here.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Keeps the permission bits and drops the file type bits.
    p.mode = st.st_mode & 07777;
    std::string bytes;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buf, size_t(n));
    }
    ::close(fd);
    p.exists = true;
    std::u16string text;
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        p.encoding = Encoding::Utf16;
        // Starts behind the two mark bytes and joins pairs low byte first: 41 00 gives U+0041. The
        // casts stop bytes from 80 up from being sign-extended into the other half.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        p.encoding = Encoding::Utf8Bom;
        text = from_utf8(std::string_view(bytes).substr(3));
    } else {
        text = decode_ansi(bytes, p.encoding);
    }
    split_lines(text, p);
    return true;
}

// Call it with the folder lock held. The temporary file lies beside the target because rename
// cannot cross file systems. On any failure the old file is left as it was and the last error is
// set.
bool save(const std::string& native, const Profile& p) {
    std::u16string text;
    for (const auto& l : p.lines) text += l + p.eol;
    std::string bytes;
    switch (p.encoding) {
    case Encoding::Utf16:
        bytes = "\xFF\xFE";
        // Low byte first, as load reads it.
        for (char16_t c : text) {
            bytes.push_back(char(c & 0xFF));
            bytes.push_back(char(c >> 8));
        }
        break;
    case Encoding::Utf8Bom: bytes = "\xEF\xBB\xBF" + to_utf8(text); break;
    case Encoding::Utf8: bytes = to_utf8(text); break;
    case Encoding::Ansi: bytes = encode_ansi(text); break;
    }
    std::string tmp;
    int fd = make_temp_beside(native, tmp);
    if (fd < 0) {
        // Creating the temporary file fails with ENOENT when the folder is missing, so this is
        // reported as a bad path rather than a missing file.
        set_error(errno == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(errno));
        return false;
    }
    bool ok = write_all(fd, bytes.data(), bytes.size());
    // Taken at once, because fchmod and close may overwrite errno.
    DWORD err = ok ? 0 : error_from_errno(errno);
    // The rename replaces the old file together with its mode, so the mode must be carried over to
    // the new one.
    fchmod(fd, p.mode);
    // Some write errors show up only at close; the file must not be renamed into place then. An
    // earlier error is kept in preference to this one.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = error_from_errno(errno);
    }
    if (ok && ::rename(tmp.c_str(), native.c_str()) != 0) {
        ok = false;
        err = error_from_errno(errno);
    }
    if (!ok) {
        unlink(tmp.c_str());
        set_error(err);
    }
    return ok;
}

// Holds an exclusive lock on the folder of a profile file for one read-modify-write.
class FolderLock {
public:
    // The lock is on the folder because save replaces the file: a lock on the old file would not
    // hold back a writer that opens the new one. It also works before the file exists. "/a/b.ini"
    // locks "/a", "/b.ini" locks "/", and a name without a slash locks ".".
    explicit FolderLock(const std::string& native) {
        size_t slash = native.rfind('/');
        std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
        fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // flock waits until the other holder is done; a signal only restarts the wait.
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

// Blanks may stand before '[', and text after ']' is ignored: " [ Main ] x" gives "Main". Without
// a ']' the rest of the line is the name. When the result is false, name is left alone.
bool section_name(const std::u16string& line, std::u16string& name) {
    size_t b = 0;
    while (b < line.size() && is_blank(line[b])) ++b;
    if (b >= line.size() || line[b] != u'[') return false;
    size_t e = line.find(u']', b + 1);
    name = trim(std::u16string_view(line).substr(b + 1, e == std::u16string::npos ? std::u16string::npos : e - b - 1));
    return true;
}

// An entry line of a section: key and value (a line without '=' is a key with no value).
bool entry(const std::u16string& line, std::u16string& key, std::u16string& value) {
    std::u16string t = trim(line);
    // Only a leading ';' makes a comment; in "a=b;c" the value is "b;c".
    if (t.empty() || t[0] == u';') return false;
    // The first '=' splits the line, so "path = a=b" gives key "path" and value "a=b".
    size_t eq = t.find(u'=');
    if (eq == std::u16string::npos) {
        key = t;
        // Callers reuse the same strings from line to line, so an old value has to go.
        value.clear();
    } else {
        key = trim(std::u16string_view(t).substr(0, eq));
        value = trim(std::u16string_view(t).substr(eq + 1));
    }
    return true;
}

// Line range [begin, end) of the body of a section (end: the next header or the end).
struct Range {
    // header is begin - 1; deleting a section erases from header, replacing its body only from
    // begin.
    size_t header, begin, end;
};

// Finds all sections of that name, ignoring case, in file order and without overlap. Readers use
// just the first, while deletions take all of them from back to front.
std::vector<Range> find_sections(const Profile& p, std::u16string_view app) {
    std::vector<Range> out;
    std::u16string name;
    for (size_t i = 0; i < p.lines.size(); ++i) {
        if (!section_name(p.lines[i], name) || !equal_ci(name, app)) continue;
        size_t j = i + 1;
        std::u16string other;
        while (j < p.lines.size() && !section_name(p.lines[j], other)) ++j;
        out.push_back({i, i + 1, j});
        // Steps back one so that the loop's increment lands on the next header, which may carry
        // the same name again.
        i = j - 1;
    }
    return out;
}

// Index of the key's line in the first section of that name, or npos.
size_t find_key(const Profile& p, const Range& r, std::u16string_view key, std::u16string* value) {
    std::u16string k, v;
    for (size_t i = r.begin; i < r.end; ++i)
        if (entry(p.lines[i], k, v) && equal_ci(k, key)) {
            // The value still has its quotes; it is not touched when the key is not found.
            if (value) *value = v;
            return i;
        }
    return std::u16string::npos;
}

// Takes off one pair of equal quotes, which is how a value keeps outer blanks that trim would
// remove. Mixed quotes stay, and the size check keeps a lone quote from serving as both ends.
std::u16string unquote(const std::u16string& v) {
    if (v.size() >= 2 && (v[0] == u'"' || v[0] == u'\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
    return v;
}

// Copies one string with the single-string rules: truncated to size - 1.
DWORD put_string(const std::u16string& s, LPWSTR out, DWORD size) {
    if (!out || size == 0) return 0;
    // Strictly less, to leave room for the terminator: with size 4, "abc" fits, while "abcd" is
    // cut to "abc" and gives 3.
    if (s.size() < size) {
        s.copy(out, s.size());
        out[s.size()] = 0;
        return DWORD(s.size());
    }
    s.copy(out, size - 1);
    out[size - 1] = 0;
    set_error(ERROR_MORE_DATA);
    return size - 1;
}

// Copies a list of strings, each with its terminator, ended by one more; cut short it ends
// with two terminators and gives size - 2.
DWORD put_list(const std::vector<std::u16string>& items, LPWSTR out, DWORD size) {
    if (!out || size == 0) return 0;
    std::u16string all;
    for (const auto& s : items) {
        all += s;
        all += u'\0';
    }
    // The count excludes the final terminator: "a" and "bc" take 5 characters, need size 6 and
    // return 5.
    if (all.size() + 1 <= size) {
        all.copy(out, all.size());
        out[all.size()] = 0;
        // An empty list also ends with two terminators when there is room, so a caller that walks
        // the list stops at once.
        if (all.empty() && size > 1) out[1] = 0;
        return DWORD(all.size());
    }
    if (size < 2) {
        out[0] = 0;
        return 0;
    }
    // With size 5, the list "a", "bc" is cut to 'a', a terminator and 'b', then ended twice; the
    // result is 3.
    all.copy(out, size - 2);
    out[size - 2] = 0;
    out[size - 1] = 0;
    set_error(ERROR_MORE_DATA);
    return size - 2;
}

std::vector<std::u16string> section_names(const Profile& p) {
    std::vector<std::u16string> names;
    std::u16string name;
    for (const auto& l : p.lines) {
        if (!section_name(l, name)) continue;
        // Names are compared without case and the first spelling wins: [A], [b], [a] gives "A" and
        // "b".
        bool seen = false;
        for (const auto& n : names) seen = seen || equal_ci(n, name);
        if (!seen) names.push_back(name);
    }
    return names;
}

// Parses a profile number: blanks, a sign, an optional 0x/0o/0b base prefix, then digits up to
// the first other character; the value wraps at 32 bits.
UINT parse_number(const std::u16string& s) {
    size_t i = 0;
    while (i < s.size() && s[i] <= u' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
    unsigned base = 10;
    // The prefix needs a character after the 0. "0x1F" is 31, but "010" has no prefix and stays
    // decimal 10.
    if (i + 1 < s.size() && s[i] == u'0') {
        char16_t p = s[i + 1];
        if (p == u'x' || p == u'X') base = 16;
        else if (p == u'o' || p == u'O') base = 8;
        else if (p == u'b' || p == u'B') base = 2;
        if (base != 10) i += 2;
    }
    uint32_t v = 0;
    for (; i < s.size(); ++i) {
        char16_t c = s[i];
        unsigned d;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else break;
        // A digit too large for the base ends the number like any other character: "12a" gives 12,
        // "0b102" gives 2.
        if (d >= base) break;
        v = v * base + d;
    }
    // Unsigned subtraction gives the two's complement, so "-1" becomes 0xFFFFFFFF, which reads as
    // -1 in an INT.
    return neg ? UINT(0u - v) : UINT(v);
}

// Runs one change of a profile file under its folder lock; change returns false when the file
// stays as it is.
template <class F>
BOOL modify(LPCWSTR file, F change) {
    std::string native;
    if (!profile_path(file, native)) {
        set_error(ERROR_INVALID_NAME);
        return FALSE;
    }
    // Taken before load and held until the return; a change based on text read before the lock
    // could undo another writer's work.
    FolderLock lock(native);
    if (!lock.ok()) {
        set_error(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    Profile p;
    // If the path exists but could not be loaded, the change is refused, as saving would replace
    // unread content. If nothing is there, the change starts from an empty Profile and save
    // creates the file.
    if (!load(native, p)) {
        struct stat st;
        if (stat(native.c_str(), &st) == 0) {
            set_error(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    // No change counts as success and writes nothing, so deleting from a missing file does not
    // create it.
    if (!change(p)) return TRUE;
    return save(native, p) ? TRUE : FALSE;
}

}  // namespace

}  // namespace layer

using namespace layer;

// Works in three modes: no app lists the sections, no key lists the keys of the first matching
// section, and both together fetch one value. The last error is cleared first so that later checks
// can see whether a put function has set one.
WINBASEAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR default_value, LPWSTR out,
                                                 DWORD size, LPCWSTR file) {
    set_error(ERROR_SUCCESS);
    std::u16string def = default_value ? std::u16string(default_value) : std::u16string();
    while (!def.empty() && def.back() == u' ') def.pop_back();
    std::string native;
    Profile p;
    if (!profile_path(file, native) || !load(native, p)) {
        DWORD n = !app || !key ? put_list({}, out, size) : put_string(def, out, size);
        // Keeps ERROR_MORE_DATA when the default itself was cut short.
        if (get_error() == ERROR_SUCCESS) set_error(ERROR_FILE_NOT_FOUND);
        return n;
    }
    if (!app) return put_list(section_names(p), out, size);
    auto sections = find_sections(p, app);
    if (!key) {
        std::vector<std::u16string> keys;
        std::u16string k, v;
        if (!sections.empty())
            for (size_t i = sections[0].begin; i < sections[0].end; ++i)
                if (entry(p.lines[i], k, v)) keys.push_back(k);
        // An existing section without keys gives the same empty list but leaves success as the
        // error.
        if (sections.empty()) set_error(ERROR_FILE_NOT_FOUND);
        return put_list(keys, out, size);
    }
    std::u16string value;
    // A key that exists with an empty value gives an empty string, not the default.
    if (sections.empty() || find_key(p, sections[0], key, &value) == std::u16string::npos) {
        DWORD n = put_string(def, out, size);
        if (get_error() == ERROR_SUCCESS) set_error(ERROR_FILE_NOT_FOUND);
        return n;
    }
    return put_string(unquote(value), out, size);
}

WINBASEAPI UINT WINAPI GetPrivateProfileIntW(LPCWSTR app, LPCWSTR key, INT default_value, LPCWSTR file) {
    if (!app || !key) return UINT(default_value);
    WCHAR buf[256];
    // With an empty default, a missing key and an empty value both give 0 characters and so the
    // numeric default. Text without digits, such as "abc", gives 0 instead.
    DWORD n = GetPrivateProfileStringW(app, key, u"", buf, 256, file);
    if (n == 0) return UINT(default_value);
    return parse_number(std::u16string(buf, n));
}

WINBASEAPI DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR app, LPWSTR out, DWORD size, LPCWSTR file) {
    set_error(ERROR_SUCCESS);
    std::string native;
    Profile p;
    if (!app || !profile_path(file, native) || !load(native, p)) {
        set_error(app ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return put_list({}, out, size);
    }
    auto sections = find_sections(p, app);
    std::vector<std::u16string> items;
    std::u16string k, v;
    // Blanks around '=' are dropped, quotes stay. The line is searched for '=' again because entry
    // reports "key" and "key=" alike, with an empty value.
    if (!sections.empty())
        for (size_t i = sections[0].begin; i < sections[0].end; ++i)
            if (entry(p.lines[i], k, v)) items.push_back(p.lines[i].find(u'=') == std::u16string::npos ? k : k + u"=" + v);
    return put_list(items, out, size);
}

WINBASEAPI DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR out, DWORD size, LPCWSTR file) {
    set_error(ERROR_SUCCESS);
    std::string native;
    Profile p;
    if (!profile_path(file, native) || !load(native, p)) {
        set_error(ERROR_FILE_NOT_FOUND);
        return put_list({}, out, size);
    }
    return put_list(section_names(p), out, size);
}

WINBASEAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
    if (!app) {
        if (!key && !value) return TRUE;  // nothing is cached, so there is nothing to flush
        set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Names read from the file are trimmed, so an untrimmed one would never match.
    std::u16string a = trim(app);
    return modify(file, [&](Profile& p) {
        auto sections = find_sections(p, a);
        if (!key) {  // delete the section
            // From back to front, so that the ranges still to be erased stay valid.
            for (auto it = sections.rbegin(); it != sections.rend(); ++it)
                p.lines.erase(p.lines.begin() + it->header, p.lines.begin() + it->end);
            return !sections.empty();
        }
        std::u16string k = trim(key);
        if (!value) {  // delete the key
            bool changed = false;
            for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
                size_t at;
                // A key may occur several times in a section, so the search repeats until none is
                // left. Each erase shortens the range by one; otherwise it would reach into the
                // next section.
                while ((at = find_key(p, *it, k, nullptr)) != std::u16string::npos) {
                    p.lines.erase(p.lines.begin() + at);
                    --it->end;
                    changed = true;
                }
            }
            return changed;
        }
        // Written as given, but trimmed on reading; outer blanks last only inside quotes.
        std::u16string v = value;
        if (sections.empty()) {
            p.lines.push_back(u"[" + a + u"]");
            p.lines.push_back(k + u"=" + v);
            return true;
        }
        const Range& r = sections[0];
        std::u16string old;
        size_t at = find_key(p, r, k, &old);
        if (at != std::u16string::npos) {
            std::u16string ok, ov;
            // Keeps the key as the file spells it: writing "NAME" over "Name = x" gives "Name="
            // and the new value.
            entry(p.lines[at], ok, ov);
            std::u16string line = ok + u"=" + v;
            // An identical line needs no rewrite of the file.
            if (p.lines[at] == line) return false;
            p.lines[at] = line;
            return true;
        }
        // A new key goes before the blank lines that end the section, so the gap to the next
        // header stays.
        size_t pos = r.end;
        while (pos > r.begin && trim(p.lines[pos - 1]).empty()) --pos;
        p.lines.insert(p.lines.begin() + pos, k + u"=" + v);
        return true;
    });
}

// text is a list of terminated strings ended by an empty one, as in "a=1\0b=2\0\0". Null deletes
// every section of that name; an empty list only empties the section and keeps its header.
WINBASEAPI BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR app, LPCWSTR text, LPCWSTR file) {
    if (!app) {
        set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string a = trim(app);
    std::vector<std::u16string> body;
    if (text)
        for (const WCHAR* s = text; *s; s += std::u16string_view(s).size() + 1) body.emplace_back(s);
    return modify(file, [&](Profile& p) {
        auto sections = find_sections(p, a);
        if (!text) {
            for (auto it = sections.rbegin(); it != sections.rend(); ++it)
                p.lines.erase(p.lines.begin() + it->header, p.lines.begin() + it->end);
            return !sections.empty();
        }
        if (sections.empty()) {
            p.lines.push_back(u"[" + a + u"]");
            p.lines.insert(p.lines.end(), body.begin(), body.end());
            return true;
        }
        // The first section takes the new body; later ones of the same name go.
        for (size_t i = sections.size(); i-- > 1;)
            p.lines.erase(p.lines.begin() + sections[i].header, p.lines.begin() + sections[i].end);
        // This range is still valid, since only lines behind it have been erased.
        const Range& r = sections[0];
        size_t end = r.end;
        while (end > r.begin && trim(p.lines[end - 1]).empty()) --end;  // keep the blank lines after it
        p.lines.erase(p.lines.begin() + r.begin, p.lines.begin() + end);
        p.lines.insert(p.lines.begin() + r.begin, body.begin(), body.end());
        return true;
    });
}

// The null file name makes profile_path choose win.ini.
WINBASEAPI DWORD WINAPI GetProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR default_value, LPWSTR out, DWORD size) {
    return GetPrivateProfileStringW(app, key, default_value, out, size, nullptr);
}

WINBASEAPI UINT WINAPI GetProfileIntW(LPCWSTR app, LPCWSTR key, INT default_value) {
    return GetPrivateProfileIntW(app, key, default_value, nullptr);
}

WINBASEAPI BOOL WINAPI WriteProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR value) {
    return WritePrivateProfileStringW(app, key, value, nullptr);
}
