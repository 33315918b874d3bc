// The registry store: text format, loading, locking and atomic saving of the hive files.
//
// File format (one file per hive, UTF-8):
//   WINLAYER REGISTRY 1
//   generation 12
//   [Software\Vantor]                 a key, path from the hive root; "[]" is the root itself
//   "Name"=sz:"text"                  REG_SZ (the stored data is the text and one NUL)
//   "Path"=expand_sz:"%TEMP%"         REG_EXPAND_SZ, same form
//   "List"=multi_sz:"a","b"           REG_MULTI_SZ (each text and its NUL, then a final NUL)
//   "Size"=dword:00000508             REG_DWORD of 4 bytes
//   "Blob"=hex:0a0b0c                 REG_BINARY
//   "Odd"=hex(7):610000               any other type, or data that the forms above cannot hold
//   end
// Inside quotes: \\ \" \n \r \t and \xHHHH (one UTF-16 unit) for controls, lone surrogates and
// U+FFFE/U+FFFF; everything else is plain UTF-8. In key names '%' starts %HHHH instead.
// A file without its "end" line is a cut-off file and is reported as corrupt.
#include "registry_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../kernel/file_util.h"
#include "layer.h"
#include "layer.h"
#include "win/errors.h"

namespace layer::reg {

// ---------------------------------------------------------------------------------------------
// Names


std::u16string fold(std::u16string_view s) {
    // Key::subkeys is indexed by this folded form, so insertions, look-ups and erasures must all
    // pass through here. The spelling as first written is kept in Key::name.
    std::u16string out(s);
    for (auto& c : out) c = fold_upper(c);
    return out;
}

bool equal_nocase(std::u16string_view a, std::u16string_view b) { return equal_ci(a, b); }

// Splits at backslashes. "Software\App" gives two names, and one trailing backslash is forgiven. A
// lone backslash, a leading one or two in a row would mean an empty name and are refused. Empty
// text succeeds with an empty path, which means the starting key itself.
bool split_path(std::u16string_view text, Path& out) {
    out.clear();
    if (text.empty()) return true;
    if (text.back() == u'\\') text.remove_suffix(1);
    if (text.empty()) return false;
    size_t start = 0;
    while (true) {
        size_t end = text.find(u'\\', start);
        std::u16string_view part = text.substr(start, end == std::u16string_view::npos ? end : end - start);
        if (part.empty()) return false;
        out.emplace_back(part);
        if (end == std::u16string_view::npos) break;
        start = end + 1;
    }
    return true;
}

Key* Key::child(std::u16string_view n) {
    auto it = subkeys.find(fold(n));
    return it == subkeys.end() ? nullptr : it->second.get();
}

const Key* Key::child(std::u16string_view n) const {
    auto it = subkeys.find(fold(n));
    return it == subkeys.end() ? nullptr : it->second.get();
}

// Values are searched in order without regard to case. The pointer goes stale as soon as a value
// is added to or deleted from this key.
Value* Key::value(std::u16string_view n) {
    for (auto& v : values)
        if (equal_nocase(v.name, n)) return &v;
    return nullptr;
}

const Value* Key::value(std::u16string_view n) const {
    for (auto& v : values)
        if (equal_nocase(v.name, n)) return &v;
    return nullptr;
}

// An existing value keeps its position and its original spelling; only type and data are replaced.
// A new one goes to the end, which keeps the indexes of RegEnumValueW steady for the others.
void Key::set_value(std::u16string_view n, DWORD type, const void* data, size_t size) {
    Value* v = value(n);
    if (!v) {
        values.push_back(Value{std::u16string(n), type, {}});
        v = &values.back();
    }
    v->type = type;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    v->data.assign(p, p + size);
}

bool Key::delete_value(std::u16string_view n) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (equal_nocase(it->name, n)) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

// A pure look-up that creates nothing: it returns null at the first name that is absent, and the
// root for an empty path.
const Key* find(const Key& root, const Path& path) {
    const Key* k = &root;
    for (auto& part : path) {
        k = k->child(part);
        if (!k) return nullptr;
    }
    return k;
}

Key* find(Key& root, const Path& path) {
    // Casting const away is allowed because the caller passed a root that it may change.
    return const_cast<Key*>(find(static_cast<const Key&>(root), path));
}

// Makes whatever is absent along the path. *created refers to the last name only: it is false when
// that key existed, and also for an empty path, which returns the root.
Key& create(Key& root, const Path& path, bool* created) {
    Key* k = &root;
    bool made = false;
    for (auto& part : path) {
        // operator[] leaves an empty pointer for a new name. It is filled straight away, because
        // other code follows these pointers without a test.
        auto& slot = k->subkeys[fold(part)];
        made = false;
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = part;
            made = true;
        }
        k = slot.get();
    }
    if (created) *created = made;
    return *k;
}

// ---------------------------------------------------------------------------------------------
// Text format

namespace {

// parse() compares the first line with this text exactly, so changing it makes existing hive files
// read as corrupt.
const char kMagic[] = "WINLAYER REGISTRY 1";


// Writes four hex digits after the escape character, plus an x in quoted text: a tab in a key name
// becomes %0009, while a DEL inside quotes becomes \x007F.
void put_unit_escape(std::string& out, char esc, char16_t c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", unsigned(c));
    out.push_back(esc);
    if (esc == '\\') out.push_back('x');
    out += buf;
}

// Appends units with escapes; in_key selects the key-name form (escape '%', no quotes).
void put_text(std::string& out, const char16_t* s, size_t n, bool in_key) {
    const char esc = in_key ? '%' : '\\';
    for (size_t i = 0; i < n; ++i) {
        char16_t c = s[i];
        // A matched surrogate pair becomes one character: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200, which is 1F600. Both halves are used up here, so a surrogate reaching the test
        // further down is a lone one.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            append_utf8(out, 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
            continue;
        }
        if (!in_key) {
            if (c == '\\') { out += "\\\\"; continue; }
            if (c == '"') { out += "\\\""; continue; }
            if (c == '\n') { out += "\\n"; continue; }
            if (c == '\r') { out += "\\r"; continue; }
            if (c == '\t') { out += "\\t"; continue; }
        } else if (c == '%') {
            put_unit_escape(out, esc, c);
            continue;
        }
        // A raw newline would end the line for parse(), and a lone surrogate has no valid UTF-8
        // form, so such units are written as numbers.
        if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
            put_unit_escape(out, esc, c);
            continue;
        }
        append_utf8(out, c);
    }
}

void put_quoted(std::string& out, const char16_t* s, size_t n) {
    out.push_back('"');
    put_text(out, s, n, false);
    out.push_back('"');
}

// Builds units low byte first, whatever the byte order of the machine. A trailing odd byte would
// be dropped, so callers test for an even size beforehand.
std::u16string units_of(const std::vector<uint8_t>& d) {
    std::u16string u(d.size() / 2, u'\0');
    for (size_t i = 0; i < u.size(); ++i) u[i] = char16_t(d[2 * i] | (d[2 * i + 1] << 8));
    return u;
}

void put_hex(std::string& out, const std::vector<uint8_t>& d) {
    static const char digits[] = "0123456789abcdef";
    for (uint8_t b : d) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
}

// A readable form is chosen only when parse_value() turns it back into the very same bytes.
// Whatever does not qualify falls through to the hex form, so unusual data survives a save and a
// load unchanged.
void put_value(std::string& out, const Value& v) {
    put_quoted(out, v.name.data(), v.name.size());
    out.push_back('=');
    const auto& d = v.data;
    const bool units = d.size() >= 2 && d.size() % 2 == 0;
    // The last unit has to be a NUL, since reading this form adds one. Text stored without it goes
    // out as hex(1) or hex(2).
    if ((v.type == 1 || v.type == 2) && units && d[d.size() - 1] == 0 && d[d.size() - 2] == 0) {
        std::u16string u = units_of(d);
        out += v.type == 1 ? "sz:" : "expand_sz:";
        // Leaves off that final NUL. A NUL in the middle is kept, written as \x0000.
        put_quoted(out, u.data(), u.size() - 1);
        return;
    }
    if (v.type == 7 && units) {
        std::u16string u = units_of(d);
        // A single NUL is the empty list: it is written with no parts and read back as one NUL.
        bool ok = u.back() == 0;
        std::vector<std::u16string_view> parts;
        if (ok && u.size() > 1) {
            // A list with entries ends in two NULs. For "a",0,"b",0,0 there are 5 units; the body
            // is the first 3, which the loop cuts into a and b.
            ok = u.size() >= 3 && u[u.size() - 2] == 0;
            std::u16string_view body(u.data(), u.size() - 2);
            size_t start = 0;
            while (ok) {
                size_t end = body.find(u'\0', start);
                std::u16string_view part = body.substr(start, end == std::u16string_view::npos ? end : end - start);
                // An empty entry would look like the end of the list, and parse_value() refuses
                // one, so such data goes to hex(7).
                if (part.empty()) ok = false;
                parts.push_back(part);
                if (end == std::u16string_view::npos) break;
                start = end + 1;
            }
        }
        if (ok) {
            out += "multi_sz:";
            for (size_t i = 0; i < parts.size(); ++i) {
                if (i) out.push_back(',');
                put_quoted(out, parts[i].data(), parts[i].size());
            }
            return;
        }
    }
    if (v.type == 4 && d.size() == 4) {
        char buf[16];
        // Bytes are stored low first and printed as a number: 08 05 00 00 becomes 00000508.
        std::snprintf(buf, sizeof buf, "dword:%08x", unsigned(d[0] | (d[1] << 8) | (d[2] << 16) | (uint32_t(d[3]) << 24)));
        out += buf;
        return;
    }
    if (v.type == 3) {
        out += "hex:";
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%u):", unsigned(v.type));
        out += buf;
    }
    put_hex(out, d);
}

void put_key(std::string& out, const Key& k, std::string& path) {
    // path is one buffer shared by the whole recursion. It holds the escaped path of k on entry,
    // and each child appends its name and is cut off again at mark, so k's own path is intact for
    // the next child.
    const size_t mark = path.size();
    for (auto& [folded, child] : k.subkeys) {
        if (mark) path.push_back('\\');
        put_text(path, child->name.data(), child->name.size(), true);
        // The header is written even for a key without values; otherwise empty keys would vanish
        // at the next load.
        out += '[';
        out += path;
        out += "]\n";
        for (auto& v : child->values) {
            put_value(out, v);
            out.push_back('\n');
        }
        put_key(out, *child, path);
        path.resize(mark);
    }
}

// Parsing ------------------------------------------------------------------------------------

struct Cursor {
    std::string_view s;
    size_t i = 0;
    bool done() const { return i >= s.size(); }
    // Gives NUL at the end of the text, so a comparison with an expected character fails there
    // without a separate test.
    char peek() const { return i < s.size() ? s[i] : '\0'; }
};

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Moves the cursor only when all four digits are valid; "0041" gives the letter A.
bool get_unit_hex(Cursor& c, char16_t& out) {
    if (c.i + 4 > c.s.size()) return false;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
        int h = hexval(c.s[c.i + k]);
        if (h < 0) return false;
        v = v * 16 + h;
    }
    c.i += 4;
    out = char16_t(v);
    return true;
}

// Reads one UTF-8 character (strictly) and appends its UTF-16 units.
bool get_utf8(Cursor& c, std::u16string& out) {
    uint32_t cp;
    if (!decode_utf8(c.s, c.i, cp)) return false;
    append_utf16(out, cp);
    return true;
}

// On success the cursor stands just behind the closing quote, so the caller can check what
// follows. On failure out may hold part of the text.
bool get_quoted(Cursor& c, std::u16string& out) {
    out.clear();
    if (c.peek() != '"') return false;
    ++c.i;
    while (true) {
        if (c.done()) return false;
        char ch = c.s[c.i];
        if (ch == '"') {
            ++c.i;
            return true;
        }
        if (ch == '\\') {
            ++c.i;
            char e = c.peek();
            // At the end of the text e is NUL, which no case accepts, so a lone backslash ends in
            // the default branch.
            ++c.i;
            switch (e) {
            case '\\': out.push_back(u'\\'); break;
            case '"': out.push_back(u'"'); break;
            case 'n': out.push_back(u'\n'); break;
            case 'r': out.push_back(u'\r'); break;
            case 't': out.push_back(u'\t'); break;
            case 'x': {
                char16_t u;
                if (!get_unit_hex(c, u)) return false;
                out.push_back(u);
                break;
            }
            default: return false;
            }
            continue;
        }
        // The writer escapes control characters, so a raw one means that the file was damaged or
        // edited wrongly.
        if (static_cast<unsigned char>(ch) < 0x20) return false;
        if (!get_utf8(c, out)) return false;
    }
}

// The reverse of the path that put_key() builds. Empty text is the root; an empty name or a
// trailing backslash is refused, unlike in split_path(), which forgives one at the end.
bool parse_key_path(std::string_view text, Path& path) {
    path.clear();
    if (text.empty()) return true;
    Cursor c{text};
    std::u16string part;
    while (true) {
        if (c.done() || c.peek() == '\\') {
            if (part.empty()) return false;
            path.push_back(part);
            part.clear();
            if (c.done()) return true;
            ++c.i;
            if (c.done()) return false;
            continue;
        }
        char ch = c.peek();
        if (ch == '%') {
            ++c.i;
            char16_t u;
            if (!get_unit_hex(c, u)) return false;
            // The unit joins the current name whatever it is, so an escaped backslash does not
            // start a new name.
            part.push_back(u);
            continue;
        }
        if (static_cast<unsigned char>(ch) < 0x20) return false;
        if (!get_utf8(c, part)) return false;
    }
}

void push_units(std::vector<uint8_t>& d, std::u16string_view u) {
    for (char16_t ch : u) {
        d.push_back(uint8_t(ch & 0xFF));
        d.push_back(uint8_t(ch >> 8));
    }
}

// Appends to d and may leave it partly filled on failure; callers treat that as a bad line. No
// digits at all is valid and gives empty data.
bool get_hex_bytes(std::string_view s, std::vector<uint8_t>& d) {
    if (s.size() % 2) return false;
    d.reserve(s.size() / 2);
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = hexval(s[i]), lo = hexval(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        d.push_back(uint8_t(hi * 16 + lo));
    }
    return true;
}

// Accepts plain digits only, without sign or spaces, and sets out only on success. Twenty digits
// is the length of the largest 64-bit number.
bool get_decimal(std::string_view s, uint64_t limit, uint64_t& out) {
    if (s.empty() || s.size() > 20) return false;
    uint64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return false;
        uint64_t next = v * 10 + uint64_t(ch - '0');
        if (next < v || next > limit) return false;
        v = next;
    }
    out = v;
    return true;
}

bool parse_value(std::string_view line, Value& v) {
    Cursor c{line};
    if (!get_quoted(c, v.name)) return false;
    if (c.peek() != '=') return false;
    ++c.i;
    // The quoted name has been consumed already, so a colon or an equals sign inside it cannot be
    // mistaken for the separators.
    std::string_view rest = line.substr(c.i);
    size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view tag = rest.substr(0, colon);
    std::string_view body = rest.substr(colon + 1);
    v.data.clear();
    if (tag == "sz" || tag == "expand_sz") {
        v.type = tag == "sz" ? 1 : 2;
        Cursor b{body};
        std::u16string text;
        // Nothing may follow the closing quote.
        if (!get_quoted(b, text) || !b.done()) return false;
        push_units(v.data, text);
        // The length is given explicitly because a view made from the literal alone would stop at
        // the NUL and be empty.
        push_units(v.data, std::u16string_view(u"\0", 1));
        return true;
    }
    if (tag == "multi_sz") {
        v.type = 7;
        Cursor b{body};
        bool any = false;
        while (!b.done()) {
            if (any) {
                if (b.peek() != ',') return false;
                ++b.i;
            }
            std::u16string text;
            // After a comma another quoted text must follow, so a trailing comma fails here.
            if (!get_quoted(b, text) || text.empty()) return false;
            push_units(v.data, text);
            push_units(v.data, std::u16string_view(u"\0", 1));
            any = true;
        }
        // Closes the list. With an empty body this is the only unit, which matches how put_value()
        // writes an empty list.
        push_units(v.data, std::u16string_view(u"\0", 1));
        return true;
    }
    if (tag == "dword") {
        if (body.size() != 8) return false;
        std::vector<uint8_t> be;
        if (!get_hex_bytes(body, be)) return false;
        v.type = 4;
        // The digits are read high byte first and turned round: 00000508 gives 08 05 00 00.
        v.data = {be[3], be[2], be[1], be[0]};
        return true;
    }
    if (tag == "hex") {
        v.type = 3;
        return get_hex_bytes(body, v.data);
    }
    if (tag.size() > 5 && tag.substr(0, 4) == "hex(" && tag.back() == ')') {
        uint64_t type;
        // For "hex(7)" the tag has 6 characters, so one character from position 4 is the type
        // number.
        if (!get_decimal(tag.substr(4, tag.size() - 5), 0xFFFFFFFFu, type)) return false;
        v.type = DWORD(type);
        return get_hex_bytes(body, v.data);
    }
    return false;
}

}  // namespace

std::string serialize(const Key& root, uint64_t generation) {
    std::string out = kMagic;
    out += "\ngeneration " + std::to_string(generation) + "\n";
    // put_key() writes headers for children only, so the root's own values need this section.
    // Without any, no "[]" line is written.
    if (!root.values.empty()) {
        out += "[]\n";
        for (auto& v : root.values) {
            put_value(out, v);
            out.push_back('\n');
        }
    }
    std::string path;
    put_key(out, root, path);
    out += "end\n";
    return out;
}

// Strict by design: one bad line rejects the whole text. root is reset first and may hold a
// partial tree after a failure, so the caller has to discard it, as refresh() does.
bool parse(std::string_view text, Key& root, uint64_t& generation) {
    root = Key{};
    generation = 0;
    size_t pos = 0;
    int line_no = 0;
    bool ended = false;
    Key* current = nullptr;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) return false;  // every line ends with a newline
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++line_no;
        if (ended) {
            // Blank lines are the only thing allowed after "end".
            if (!line.empty()) return false;
            continue;
        }
        if (line_no == 1) {
            if (line != kMagic) return false;
            continue;
        }
        if (line_no == 2) {
            if (line.substr(0, 11) != "generation ") return false;
            if (!get_decimal(line.substr(11), UINT64_MAX, generation)) return false;
            continue;
        }
        // Blank lines and lines starting with a semicolon are skipped but not remembered, so a
        // note added by hand disappears at the next save.
        if (line.empty() || line[0] == ';') continue;
        if (line == "end") {
            ended = true;
            continue;
        }
        if (line[0] == '[') {
            if (line.size() < 2 || line.back() != ']') return false;
            Path path;
            if (!parse_key_path(line.substr(1, line.size() - 2), path)) return false;
            // Parents that have no header of their own are created too, and a repeated header
            // simply continues the same key.
            current = &create(root, path, nullptr);
            continue;
        }
        if (line[0] == '"') {
            if (!current) return false;
            Value v;
            if (!parse_value(line, v)) return false;
            // Two values whose names differ only in case would leave the second out of reach, so
            // the file is rejected.
            if (current->value(v.name)) return false;
            current->values.push_back(std::move(v));
            continue;
        }
        return false;
    }
    return ended;
}

// ---------------------------------------------------------------------------------------------
// Files, locking and the per-process cache

namespace {

// Indexed by HiveId, so the order has to follow that enumeration.
const char* const kFileNames[HIVE_COUNT] = {"HKEY_CLASSES_ROOT.txt", "HKEY_CURRENT_USER.txt",
                                           "HKEY_LOCAL_MACHINE.txt"};

// A fingerprint of the hive file, compared to decide whether the cached tree is still current. The
// generation from the lock file is included because two quick saves can leave equal sizes and time
// stamps.
struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};
    struct timespec ctime {};
    uint64_t lock_gen = 0;

    bool operator==(const FileId& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec && lock_gen == o.lock_gen;
    }
};

// The per-process copy of one hive together with its lock file. While loaded is false, root must
// not be relied on and the next access reads the file again. lock_fd stays open between calls.
struct HiveState {
    Key root;
    bool loaded = false;
    uint64_t generation = 0;
    FileId id;
    std::string dir;       // folder the cached state came from
    int lock_fd = -1;
    pid_t lock_pid = 0;
    std::string lock_dir;
};

// Guards g_hives and both test switches. It is held while callbacks run, so a callback must not
// call read() or write() itself.
std::mutex g_mutex;
HiveState g_hives[HIVE_COUNT];
bool g_crash_in_next_save = false;
bool g_memory_only = false;

// Tries to create each prefix in turn: for "/a/b" first "/a", then "/a/b". Results are ignored,
// since existing folders are normal and a real failure shows up when the lock file is opened.
void make_dirs(const std::string& path) {
    std::string cur;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!cur.empty()) mkdir(cur.c_str(), 0755);
        }
        if (i < path.size()) cur.push_back(path[i]);
    }
}

bool write_all(int fd, const char* p, size_t n) {
    while (n) {
        // A write may take only part of the data, so the loop goes on from where it stopped.
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Holds a flock for one scope without owning the descriptor. Taking the lock can fail, so callers
// must test ok() before relying on it; the destructor releases only what was obtained.
class Lock {
public:
    Lock(int fd, int op) : fd_(fd) {
        int rc;
        do rc = flock(fd_, op);
        while (rc != 0 && errno == EINTR);
        ok_ = rc == 0;
    }
    ~Lock() {
        if (ok_) flock(fd_, LOCK_UN);
    }
    bool ok() const { return ok_; }

private:
    int fd_;
    bool ok_;
};

// Opens the hive's lock file (again after a fork, so that the child's locks are its own).
bool open_lock(HiveState& h, HiveId hive, const std::string& dir) {
    // flock locks belong to the open file, which a forked child shares with its parent. Without
    // the process id check, parent and child would not shut each other out.
    if (h.lock_fd >= 0 && h.lock_pid == getpid() && h.lock_dir == dir) return true;
    if (h.lock_fd >= 0) close(h.lock_fd);
    h.lock_fd = -1;
    make_dirs(dir);
    // The lock has its own file because save() replaces the hive file by renaming; a lock on the
    // hive would stay with the replaced file.
    std::string path = dir + "/" + kFileNames[hive] + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    h.lock_fd = fd;
    h.lock_pid = getpid();
    h.lock_dir = dir;
    return true;
}

uint64_t read_lock_gen(int fd) {
    char buf[32] = {};
    ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    // A new, empty lock file counts as generation 0.
    if (n <= 0) return 0;
    return std::strtoull(buf, nullptr, 10);
}

void write_lock_gen(int fd, uint64_t gen) {
    char buf[32];
    // Always 20 digits and a newline, so each write covers the previous number completely.
    int n = std::snprintf(buf, sizeof buf, "%020llu\n", static_cast<unsigned long long>(gen));
    if (pwrite(fd, buf, size_t(n), 0) != n) {
        // The file identity check still notices the change.
    }
}

bool file_id(const std::string& path, int lock_fd, FileId& id, int& err) {
    struct stat st;
    id = FileId{};
    // Has to come before the stat call; unchanged() depends on this order.
    id.lock_gen = read_lock_gen(lock_fd);
    if (stat(path.c_str(), &st) != 0) {
        err = errno;
        // A hive file that does not exist yet is a valid state, with exists left false. Other
        // errors make the call fail.
        return err == ENOENT;
    }
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime = st.st_mtim;
    id.ctime = st.st_ctim;
    return true;
}

// Whether the cached tree is still the file's, checked without the file lock. A writer renames
// its new file into place and only then, still holding the lock, writes the new generation to
// the lock file; this reads the generation first and the file's identity after it. A read that
// matches the cache on both saw neither step of any write that completed before it began, so
// the cache holds what a locked read would have found; any step seen is a mismatch, and the
// caller then refreshes under the lock.
bool unchanged(const HiveState& h, HiveId hive, const std::string& dir) {
    if (!h.loaded || h.dir != dir) return false;
    FileId id;
    int err = 0;
    return file_id(dir + "/" + kFileNames[hive], h.lock_fd, id, err) && id == h.id;
}

// Brings the cached tree up to date with the file (the caller holds the file lock).
LONG refresh(HiveState& h, HiveId hive, const std::string& dir) {
    std::string path = dir + "/" + kFileNames[hive];
    FileId id;
    int err = 0;
    if (!file_id(path, h.lock_fd, id, err)) return ERROR_REGISTRY_IO_FAILED;
    // Tested again under the lock, which also spares write() from parsing a file it already has in
    // memory.
    if (h.loaded && h.dir == dir && h.id == id) return ERROR_SUCCESS;
    // From here on root is being replaced, so an early return must leave the cache marked as
    // unusable.
    h.loaded = false;
    if (!id.exists) {
        h.root = Key{};
        // Takes the number from the lock file, so generations go on rising even if the hive file
        // was removed.
        h.generation = id.lock_gen;
    } else {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return ERROR_REGISTRY_IO_FAILED;
        std::string text;
        char buf[65536];
        while (true) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                close(fd);
                return ERROR_REGISTRY_IO_FAILED;
            }
            if (n == 0) break;
            text.append(buf, size_t(n));
        }
        close(fd);
        uint64_t gen = 0;
        if (!parse(text, h.root, gen)) {
            h.root = Key{};
            // loaded stays false, so later calls read the file again. write() stops on this error
            // before any save, which leaves the damaged file as it is.
            return ERROR_REGISTRY_CORRUPT;
        }
        h.generation = gen;
    }
    h.id = id;
    h.dir = dir;
    h.loaded = true;
    return ERROR_SUCCESS;
}

// Writes the hive into a temporary file beside it and renames it over the old file.  The
// temporary files that writers which died in the middle of a save left are removed first.
bool save(HiveState& h, HiveId hive, const std::string& dir, uint64_t gen) {
    std::string text = serialize(h.root, gen);
    std::string path = dir + "/" + kFileNames[hive];
    const std::string tmp_prefix = std::string(kFileNames[hive]) + ".tmp.";
    remove_dead_process_files(dir, tmp_prefix);
    // The process id keeps processes apart, and g_mutex keeps the threads of one process from
    // using the name together.
    std::string tmp = dir + "/" + tmp_prefix + std::to_string(getpid());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Test switch: leaves half a temporary file behind and ends the process, as a crash in the
    // middle of a save would.
    if (g_crash_in_next_save) {
        write_all(fd, text.data(), text.size() / 2);
        fsync(fd);
        _exit(70);
    }
    // The data must reach the disk before the rename; otherwise a power loss could leave the
    // hive's name on an incomplete file.
    bool ok = write_all(fd, text.data(), text.size()) && fsync(fd) == 0;
    // close() stands first so that it runs even when writing failed.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself last. Failure is ignored, since the new file is
    // already in place.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    // Comes after the rename on purpose. In the other order a reader without the lock could pair
    // the new number with the old file and keep a stale tree.
    write_lock_gen(h.lock_fd, gen);
    return true;
}

}  // namespace

// Runs fn on the current tree and returns its result. The shared file lock is taken only when the
// cache is out of date and is released before fn runs, since fn sees this process's own copy.
// Pointers into the tree must not be kept after fn returns, because another thread may change or
// reload it.
LONG read(HiveId hive, const std::function<LONG(const Key& root)>& fn) {
    std::lock_guard<std::mutex> guard(g_mutex);
    HiveState& h = g_hives[hive];
    if (g_memory_only) return fn(h.root);
    std::string dir = layer::root_dir() + "/registry";
    if (!open_lock(h, hive, dir)) return ERROR_REGISTRY_IO_FAILED;
    if (!unchanged(h, hive, dir)) {
        Lock lock(h.lock_fd, LOCK_SH);
        if (!lock.ok()) return ERROR_REGISTRY_IO_FAILED;
        LONG rc = refresh(h, hive, dir);
        if (rc != ERROR_SUCCESS) return rc;
    }
    return fn(h.root);
}

// Loading, changing and saving happen under one exclusive lock, so a change made by another
// process is picked up first and never overwritten by an older tree. fn must set changed when it
// alters something; if it does not, nothing is saved.
LONG write(HiveId hive, const std::function<LONG(Key& root, bool& changed)>& fn) {
    std::lock_guard<std::mutex> guard(g_mutex);
    HiveState& h = g_hives[hive];
    if (g_memory_only) {
        bool changed = false;
        return fn(h.root, changed);
    }
    std::string dir = layer::root_dir() + "/registry";
    if (!open_lock(h, hive, dir)) return ERROR_REGISTRY_IO_FAILED;
    Lock lock(h.lock_fd, LOCK_EX);
    if (!lock.ok()) return ERROR_REGISTRY_IO_FAILED;
    LONG rc = refresh(h, hive, dir);
    if (rc != ERROR_SUCCESS) return rc;
    bool changed = false;
    rc = fn(h.root, changed);
    if (rc != ERROR_SUCCESS) {
        if (changed) h.loaded = false;  // drop a half-made change; the file still has the state
        return rc;
    }
    if (!changed) return ERROR_SUCCESS;
    // Goes above both numbers because they can differ: a writer that died between the rename and
    // the lock file update leaves 12 in the hive and 11 in the lock file, and the next save uses
    // 13.
    uint64_t gen = std::max(h.generation, h.id.lock_gen) + 1;
    if (!save(h, hive, dir, gen)) {
        // The tree in memory now holds a change that may not be on disk, so it is dropped and read
        // again next time.
        h.loaded = false;
        return ERROR_REGISTRY_IO_FAILED;
    }
    int err = 0;
    FileId id;
    // Records the identity of the file just written; without this the next call would take this
    // process's own save for someone else's.
    if (file_id(dir + "/" + kFileNames[hive], h.lock_fd, id, err)) {
        h.id = id;
        h.generation = gen;
    } else {
        // The save itself succeeded, so the call still reports success; merely the cache has to be
        // read again.
        h.loaded = false;
    }
    return ERROR_SUCCESS;
}

void test_crash_in_next_save() {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_crash_in_next_save = true;
}

// Empties all hives and cuts them off from the files for the rest of the process, since nothing
// here turns the switch off again.
void test_keep_in_memory() {
    std::lock_guard<std::mutex> guard(g_mutex);
    for (HiveState& h : g_hives) {
        h.root = Key{};
        h.loaded = true;
    }
    g_memory_only = true;
}

namespace {
// A count, so scopes can be nested, and one per thread, so a scope does not raise the rights of
// other threads.
thread_local int t_system_scopes = 0;
}  // namespace

SystemScope::SystemScope() { ++t_system_scopes; }
SystemScope::~SystemScope() { --t_system_scopes; }

bool user_may_write(HiveId hive) {
    // Only the machine hive is restricted. It opens up inside a SystemScope on the same thread or
    // for an administrator.
    return hive != HIVE_LOCAL_MACHINE || t_system_scopes > 0 || layer::current_user_is_admin();
}

}  // namespace layer::reg
