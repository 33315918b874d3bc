/*
 * Reads and writes printer settings by name in the raw bytes of a DEVMODE. One table gives the
 * kind, offset, element count and dmFields bit of each setting, both public members and the
 * driver's own document settings, and the code that shows or changes a value goes through it. A
 * caller gets the bytes from driver_devmode or read_devmode_file, changes them with set_field,
 * shows them with field_value, and may pass them back to the driver or to a file. Names for papers
 * and trays come from the model data, with their display texts from the language pack DLL.
 */
#include "settings.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <strings.h>

#include "modeldata/modeldata.h"
#include "printer_install.h"
#include "modeldata/uicb.h"

namespace prnctl {

namespace {

// The document settings of the field list, with their places in the driver's DEVMODE.
#define PRNCTL_KIND_INT FieldKind::Long
// A flag takes a full 32-bit value, like an integer; the Short kind takes 16 bits.
#define PRNCTL_KIND_FLAG FieldKind::Long
#define PRNCTL_KIND_WORD FieldKind::Short
#define PRNCTL_KIND_WSTR FieldKind::Text
#define PRNCTL_KIND_WORDS FieldKind::Words
#define PRNCTL_KIND_COLORADJ FieldKind::Record
#define PRNCTL_KIND_HTINFO FieldKind::Record
#define PRNCTL_KIND_HANDLE FieldKind::Long
#define PRNCTL_KIND_TEXT8 FieldKind::Words
// Turns one entry of MD_DOC_FIELDS into a SettingField. Offsets count from the start of the
// DEVMODE, hence the added kDocSettingsOffset. A record's count is its size in 4-byte units, other
// kinds use n, and the last value is 0 because dmFields has no bit for a driver setting.
#define PRNCTL_FIELD(id, name, kind, n, def)                                                                    \
    {#name, PRNCTL_KIND_##kind, kDocSettingsOffset + offsetof(DocSettings, name),                               \
     PRNCTL_KIND_##kind == FieldKind::Record ? sizeof(DocSettings::name) / 4 : size_t(n), 0},

// Public members come first, then the driver's settings. Lists and ties in nearest_fields follow
// this order.
std::vector<SettingField> make_fields() {
    std::vector<SettingField> f = {
        {"dmOrientation", FieldKind::Short, offsetof(DEVMODEW, dmOrientation), 1, DM_ORIENTATION},
        {"dmPaperSize", FieldKind::Short, offsetof(DEVMODEW, dmPaperSize), 1, DM_PAPERSIZE},
        {"dmPaperLength", FieldKind::Short, offsetof(DEVMODEW, dmPaperLength), 1, DM_PAPERLENGTH},
        {"dmPaperWidth", FieldKind::Short, offsetof(DEVMODEW, dmPaperWidth), 1, DM_PAPERWIDTH},
        {"dmScale", FieldKind::Short, offsetof(DEVMODEW, dmScale), 1, DM_SCALE},
        {"dmCopies", FieldKind::Short, offsetof(DEVMODEW, dmCopies), 1, DM_COPIES},
        {"dmDefaultSource", FieldKind::Short, offsetof(DEVMODEW, dmDefaultSource), 1, DM_DEFAULTSOURCE},
        {"dmPrintQuality", FieldKind::Short, offsetof(DEVMODEW, dmPrintQuality), 1, DM_PRINTQUALITY},
        {"dmColor", FieldKind::Short, offsetof(DEVMODEW, dmColor), 1, DM_COLOR},
        {"dmDuplex", FieldKind::Short, offsetof(DEVMODEW, dmDuplex), 1, DM_DUPLEX},
        {"dmYResolution", FieldKind::Short, offsetof(DEVMODEW, dmYResolution), 1, DM_YRESOLUTION},
        {"dmTTOption", FieldKind::Short, offsetof(DEVMODEW, dmTTOption), 1, DM_TTOPTION},
        {"dmCollate", FieldKind::Short, offsetof(DEVMODEW, dmCollate), 1, DM_COLLATE},
        {"dmFormName", FieldKind::Text, offsetof(DEVMODEW, dmFormName), CCHFORMNAME, DM_FORMNAME},
        {"dmNup", FieldKind::Long, offsetof(DEVMODEW, dmNup), 1, DM_NUP},
        {"dmICMMethod", FieldKind::Long, offsetof(DEVMODEW, dmICMMethod), 1, DM_ICMMETHOD},
        {"dmICMIntent", FieldKind::Long, offsetof(DEVMODEW, dmICMIntent), 1, DM_ICMINTENT},
        {"dmMediaType", FieldKind::Long, offsetof(DEVMODEW, dmMediaType), 1, DM_MEDIATYPE},
        {"dmDitherType", FieldKind::Long, offsetof(DEVMODEW, dmDitherType), 1, DM_DITHERTYPE},
    };
    const SettingField doc[] = {MD_DOC_FIELDS(PRNCTL_FIELD)};
    f.insert(f.end(), std::begin(doc), std::end(doc));
    return f;
}

std::string lower(std::string s) {
    // The cast is needed because tolower is undefined for negative char values.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Edit distance: the least number of inserted, removed or replaced characters that turns a into b.
// One row of the table is kept and overwritten for each character of a. From "dmcopy" to
// "dmcopies" it is 3: y replaced by i, then e and s added.
size_t distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saves the value of the previous row before it is overwritten, as the next column
            // needs it as its diagonal.
            size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// Short names of the model's papers and trays, by their DEVMODE values.
const char* paper_short_name(long dmPaper) {
    for (const PaperName& p : paper_names())
        if (p.dmPaper == dmPaper) return p.name;
    // A null result means no short name, and field_choices then leaves the row out.
    return dmPaper == DMPAPER_USER ? "Custom" : nullptr;
}

// 7 and 4 are the standard DMBIN_AUTO and DMBIN_MANUAL; values from 256 up are the range Windows
// leaves to drivers.
const char* bin_short_name(long dmBin) {
    switch (dmBin) {
    case 7: return "Auto";
    case 4: return "Manual";
    case 256: return "Tray1";
    case 257: return "Tray2";
    case 258: return "Tray3";
    case 259: return "Tray4";
    case 260: return "Tray5";
    default: return nullptr;
    }
}

// Accepts decimal, with a sign, or hex after 0x, and wants the whole text used up: "12a" fails at
// the a. v is changed only on success.
bool parse_number(const std::string& s, long& v) {
    if (s.empty()) return false;
    // strtoll reports overflow through errno and does not clear it, so an older error would
    // otherwise spoil a good number.
    errno = 0;
    char* end = nullptr;
    bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    bool neg = s[0] == '-';
    long long n = hex ? std::strtoll(s.c_str() + 2, &end, 16) : std::strtoll(s.c_str(), &end, 10);
    if (errno || !end || *end || (hex && s.size() == 2) || (neg && s.size() == 1)) return false;
    // Takes both signed and unsigned 32-bit values. The next line folds the upper half to
    // negative, so 4294967295 and 0xFFFFFFFF both become -1.
    if (n < -2147483648LL || n > 4294967295LL) return false;
    v = long(int32_t(uint32_t(n)));
    return true;
}

}  // namespace

// Loaded on the first call and kept for the life of the process. A null result is kept as well, so
// the driver directory must be known before the first call.
HMODULE langpack_module() {
    static HMODULE module = [] {
        const std::u16string dir = printerinstall::DriverDirectory();
        return dir.empty() ? HMODULE(nullptr) : LoadLibraryW((dir + u"\\langpack.DLL").c_str());
    }();
    return module;
}

// An empty result stands for both a missing DLL and a missing string. Text beyond 1023 characters
// is cut.
std::u16string langpack_string(UINT id) {
    WCHAR buf[1024];
    HMODULE module = langpack_module();
    int n = module ? LoadStringW(module, id, buf, 1024) : 0;
    return n > 0 ? std::u16string(buf, size_t(n)) : std::u16string();
}

std::u16string wide(const std::string& s) {
    // The first call only measures and the second converts. An empty input gives 0, which leaves
    // the result empty.
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::u16string out(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n);
    return out;
}

// Stops at the first NUL or after max characters, so a fixed-size field filled to its end is not
// read past its bounds.
std::string narrow(const WCHAR* s, size_t max) {
    size_t len = 0;
    while (len < max && s[len]) ++len;
    int n = WideCharToMultiByte(CP_UTF8, 0, s, int(len), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s, int(len), out.data(), n, nullptr, nullptr);
    return out;
}

// The numbers are the standard DMPAPER values, used for both lookup and display.
const std::vector<PaperName>& paper_names() {
    static const std::vector<PaperName> names = {
        {"A3", 8},      {"A4", 9},     {"A5", 11},     {"B4", 12},        {"B5", 13},
        {"Tabloid", 3}, {"Legal", 5},  {"Letter", 1},  {"Statement", 6},  {"Postcard", 43},
    };
    return names;
}

// Built once and not changed afterwards, so the pointers that find_field returns stay valid.
const std::vector<SettingField>& setting_fields() {
    static const std::vector<SettingField> fields = make_fields();
    return fields;
}

// An exact match wins over one in another case. Null means that the name is unknown or ambiguous.
const SettingField* find_field(const std::string& name) {
    for (const SettingField& f : setting_fields())
        if (f.name == name) return &f;
    // A name given in another case is still the field, when only one field has it.
    const SettingField* found = nullptr;
    for (const SettingField& f : setting_fields())
        if (strcasecmp(f.name.c_str(), name.c_str()) == 0) {
            // A second field with the same letters makes the name ambiguous, and none is better
            // than a guess.
            if (found) return nullptr;
            found = &f;
        }
    return found;
}

// Scores every field against the name, ignoring case, and returns the n closest. For "papersize"
// the field dmPaperSize scores 2, for the two letters in front.
std::vector<std::string> nearest_fields(const std::string& name, size_t n) {
    std::vector<std::pair<size_t, std::string>> scored;
    const std::string want = lower(name);
    for (const SettingField& f : setting_fields()) {
        std::string have = lower(f.name);
        size_t d = distance(want, have);
        // A name that contains the given one, or the given one without its prefix, is near.
        if (want.size() >= 3 && have.find(want) != std::string::npos) d = std::min(d, have.size() - want.size());
        scored.emplace_back(d, f.name);
    }
    // A stable sort keeps equally close names in table order, so the suggestions do not vary.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (size_t i = 0; i < scored.size() && out.size() < n; ++i) out.push_back(scored[i].second);
    return out;
}

// Lists the named values of a paper or tray field; for other fields the list is empty. field_value
// uses it to show a name for a number, set_field to turn a name into one.
std::vector<Choice> field_choices(const SettingField& field) {
    const ModelData& m = ModelData0;
    std::vector<Choice> out;
    // These fields hold a row number of the model's paper table, whereas dmPaperSize holds the
    // DMPAPER code. If A4 is in row 1, it is 1 here and 9 there.
    const bool paper_row = field.name == "iPaperSize" || field.name == "iMultiPaperSize" ||
                           field.name == "iMultiPaperInd";
    if (paper_row || field.name == "dmPaperSize") {
        for (DWORD i = 0; i < m.nPapers; ++i) {
            const PaperRow& p = m.pPapers[i];
            const char* name = paper_short_name(p.dmPaper);
            // Skipping a row leaves the others' numbers alone, because i is the position in the
            // full table and not in the list returned.
            if (!name) continue;
            out.push_back({paper_row ? long(i) : long(p.dmPaper), name, narrow(langpack_string(p.dwNameId).c_str())});
        }
    } else if (field.name == "iPaperSource" || field.name == "dmDefaultSource") {
        for (DWORD i = 0; i < m.nBins; ++i) {
            const BinRow& b = m.pBins[i];
            const char* name = bin_short_name(b.dmBin);
            if (!name) continue;
            out.push_back({field.name == "iPaperSource" ? long(i) : long(b.dmBin), name, narrow(langpack_string(b.dwNameId).c_str())});
        }
    }
    return out;
}

std::string field_value(const std::vector<BYTE>& devmode, const SettingField& field) {
    const size_t bytes = field.kind == FieldKind::Short  ? 2
                         : field.kind == FieldKind::Long ? 4
                         : field.kind == FieldKind::Text ? field.count * 2
                                                         : field.count * 4;
    // A DEVMODE from a file can be shorter than the table expects, so the end of the field is
    // checked before any byte is read.
    if (field.offset + bytes > devmode.size()) return "(not in this DEVMODE)";
    const BYTE* p = devmode.data() + field.offset;
    long v = 0;
    if (field.kind == FieldKind::Short) {
        SHORT s;
        // Copied byte by byte because the offset into the buffer need not suit the type's
        // alignment. The value is signed, so a stored 65535 shows as -1.
        std::memcpy(&s, p, 2);
        v = s;
    } else if (field.kind == FieldKind::Long) {
        INT i;
        std::memcpy(&i, p, 4);
        v = i;
    } else if (field.kind == FieldKind::Text) {
        std::vector<WCHAR> text(field.count);
        std::memcpy(text.data(), p, bytes);
        return "\"" + narrow(text.data(), field.count) + "\"";
    } else {
        // Words: a text of one character a word when every word is one, else the bytes in hex.
        std::u16string text;
        // A record goes straight to the hex form. Words are tried as text first, and a first word
        // of 0 gives an empty text.
        bool is_text = field.kind == FieldKind::Words;
        for (size_t i = 0; is_text && i < field.count; ++i) {
            INT w;
            std::memcpy(&w, p + i * 4, 4);
            if (w == 0) break;
            // One value beyond 16 bits cannot be a character, so the whole field is shown in hex
            // instead.
            if (w < 0 || w > 0xFFFF) is_text = false;
            text.push_back(char16_t(w));
        }
        if (is_text) return "\"" + narrow(text.c_str()) + "\"";
        std::string hex = "hex:";
        char b[3];
        // Bytes appear in memory order: on a little-endian machine a word of 1 reads 01000000.
        for (size_t i = 0; i < bytes; ++i) {
            std::snprintf(b, sizeof b, "%02x", p[i]);
            hex += b;
        }
        return hex;
    }
    for (const Choice& c : field_choices(field))
        if (c.value == v) return c.name;
    return std::to_string(v);
}

// Applies one NAME=VALUE. The checks come before the first write, so on failure devmode is
// unchanged and error says why.
bool set_field(std::vector<BYTE>& devmode, const std::string& assignment, std::string& error) {
    // Splits at the first "=", so the value itself may contain more of them.
    size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "expected NAME=VALUE, not \"" + assignment + "\"";
        return false;
    }
    const std::string name = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    const SettingField* f = find_field(name);
    if (!f) {
        error = "no setting \"" + name + "\"; nearest:";
        for (const std::string& n : nearest_fields(name)) error += " " + n;
        return false;
    }
    const size_t bytes = f->kind == FieldKind::Short  ? 2
                         : f->kind == FieldKind::Long ? 4
                         : f->kind == FieldKind::Text ? f->count * 2
                                                      : f->count * 4;
    if (f->offset + bytes > devmode.size()) {
        error = name + " is not in this DEVMODE (it has " + std::to_string(devmode.size()) + " bytes)";
        return false;
    }
    BYTE* p = devmode.data() + f->offset;
    if (f->kind == FieldKind::Record) {
        error = name + " is a record; prnctl sets it only through the property sheets";
        return false;
    }
    if (f->kind == FieldKind::Text || f->kind == FieldKind::Words) {
        std::u16string text = wide(value);
        // One place is kept for the closing NUL: a field of 32 takes at most 31 UTF-16 units.
        if (text.size() >= f->count) {
            error = name + " takes at most " + std::to_string(f->count - 1) + " characters";
            return false;
        }
        // Clears the whole field first, so that no end of a longer old text remains behind the new
        // one.
        std::memset(p, 0, bytes);
        for (size_t i = 0; i < text.size(); ++i) {
            if (f->kind == FieldKind::Text) {
                std::memcpy(p + i * 2, &text[i], 2);
            } else {
                INT w = text[i];
                std::memcpy(p + i * 4, &w, 4);
            }
        }
    } else {
        long v = 0;
        // A number is tried first; names are looked at only if that fails. Short names match in
        // any case, display texts only exactly.
        bool found = parse_number(value, v);
        std::vector<Choice> choices = field_choices(*f);
        for (const Choice& c : choices)
            if (!found && (strcasecmp(c.name.c_str(), value.c_str()) == 0 || (!c.text.empty() && c.text == value))) {
                v = c.value;
                found = true;
            }
        if (!found) {
            error = "\"" + value + "\" is no value of " + name + ": a number (decimal or 0x hex)";
            if (!choices.empty()) {
                error += " or one of";
                for (const Choice& c : choices) error += " " + c.name;
            }
            return false;
        }
        if (f->kind == FieldKind::Short) {
            // Signed and unsigned 16-bit values both pass. 65535 is stored as the same bits as -1.
            if (v < -32768 || v > 65535) {
                error = name + " takes a 16-bit value";
                return false;
            }
            SHORT s = SHORT(v);
            std::memcpy(p, &s, 2);
        } else {
            INT i = INT(v);
            std::memcpy(p, &i, 4);
        }
    }
    // The driver's own settings have no bit and leave dmFields as it is. For a public member, the
    // bounds check above covers dmFields too, as it lies in front of them in the structure.
    if (f->dm_bit) {
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        dm->dmFields |= f->dm_bit;
        // A paper by number: the form name and a custom size would decide it otherwise.
        if (f->dm_bit == DM_PAPERSIZE) dm->dmFields &= ~(DM_FORMNAME | DM_PAPERLENGTH | DM_PAPERWIDTH);
    }
    return true;
}

// Asks the driver for its DEVMODE, by default its current settings, or start merged in and
// corrected when one is given. out is to be used only when the result is true.
bool driver_devmode(HANDLE printer, const std::vector<BYTE>* start, std::vector<BYTE>& out) {
    // With mode 0 the call returns the number of bytes needed, public and private parts together.
    LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
    if (size <= 0) return false;
    out.assign(size_t(size), 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
    std::vector<BYTE> in;
    if (start) {
        // The input as the caller has it, in a buffer that holds at least the public part.
        in = *start;
        // A short input is padded with zeros, so that a read of the public structure stays inside
        // the buffer. The caller's own bytes are not touched.
        if (in.size() < sizeof(DEVMODEW)) in.resize(sizeof(DEVMODEW), 0);
    }
    DWORD mode = DM_OUT_BUFFER | (start ? DM_IN_BUFFER : 0);
    LONG rc = DocumentPropertiesW(nullptr, printer, nullptr, dm,
                                  start ? reinterpret_cast<DEVMODEW*>(in.data()) : nullptr, mode);
    if (rc != IDOK) return false;
    size_t whole = size_t(dm->dmSize) + dm->dmDriverExtra;
    // The driver's sizes must at least reach past dmFields and must not exceed the buffer, since
    // the result is cut to them below. With 220 public and 1000 private bytes, whole is 1220.
    if (whole < offsetof(DEVMODEW, dmFields) + 4 || whole > out.size()) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    out.resize(whole);
    return true;
}

// Accepts a file only if its own size fields account for its exact length. out already holds the
// bytes when a check fails, so the result must be tested first.
bool read_devmode_file(const std::string& path, std::vector<BYTE>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), {});
    // Must come before the header is read: dmSize and dmDriverExtra lie in front of dmFields, so
    // this length covers them.
    if (out.size() < offsetof(DEVMODEW, dmFields) + 4) {
        error = path + " is too short for a DEVMODE";
        return false;
    }
    const auto* dm = reinterpret_cast<const DEVMODEW*>(out.data());
    if (dm->dmSize < offsetof(DEVMODEW, dmFields) + 4 || dm->dmSize > sizeof(DEVMODEW) ||
        size_t(dm->dmSize) + dm->dmDriverExtra != out.size()) {
        error = path + " is no DEVMODE: dmSize " + std::to_string(dm->dmSize) + " and dmDriverExtra " +
                std::to_string(dm->dmDriverExtra) + " do not make its " + std::to_string(out.size()) + " bytes";
        return false;
    }
    return true;
}

bool write_devmode_file(const std::string& path, const std::vector<BYTE>& devmode) {
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(devmode.data()), std::streamsize(devmode.size()));
    // The flush pushes buffered bytes out so that a late write error counts. A file that did not
    // open fails here as well, since the stream keeps its error state.
    return bool(o.flush());
}

}  // namespace prnctl
