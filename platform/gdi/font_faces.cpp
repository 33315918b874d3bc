// The face list: the scalable TrueType faces fontconfig knows, the Windows-named stand-ins on
// their metric-compatible files, and the faces a process adds; and the font mapper.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <map>

#include "font_internal.h"
#include "layer.h"

namespace fonts {

// Guards FreeType calls on the shared library and faces. It is recursive because open_face() holds
// it while calling ft_library(), which locks it again on first use. The mutex is never freed, so
// faces closed during process exit can still lock it.
std::recursive_mutex& ft_lock() {
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

FT_Library ft_library() {
    // The initializer runs once. If FreeType fails to start, the null is kept for good, which is
    // why callers test the result before opening a face.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        std::lock_guard<std::recursive_mutex> g(ft_lock());
        if (FT_Init_FreeType(&l)) l = nullptr;
        return l;
    }();
    return lib;
}

namespace {

// The process-wide list, with mu guarding its members. Entries are immutable once shared, so a
// reader can copy the pointers under the lock and use them after releasing it.
struct FaceTable {
    std::mutex mu;
    // Set on the first load attempt, including one that fails.
    bool loaded = false;
    FcConfig* config = nullptr;
    std::vector<std::shared_ptr<const FaceEntry>> system;  // fontconfig's and the stand-ins
    std::vector<std::shared_ptr<const FaceEntry>> added;
    // Ids by file and face index. Nothing is erased from this map, so removing a font and adding
    // it again gives it the id it had before.
    std::map<std::pair<std::string, int>, ULONG> tt_ids;
    // Filled by face_charsets() as faces are asked about, since finding the sets means opening the
    // file.
    std::map<std::pair<std::string, int>, std::vector<BYTE>> charsets;
};
FaceTable& table() {
    static FaceTable* t = new FaceTable;
    return *t;
}

ULONG tt_id_locked(FaceTable& t, const std::string& file, int index) {
    auto key = std::make_pair(file, index);
    auto it = t.tt_ids.find(key);
    if (it != t.tt_ids.end()) return it->second;
    ULONG id = ULONG(t.tt_ids.size() + 1);
    t.tt_ids.emplace(key, id);
    return id;
}

std::u16string u16(const FcChar8* s) { return layer::from_utf8(reinterpret_cast<const char*>(s)); }

// Converts fontconfig's weight scale to the 1 to 1000 scale of LOGFONT, rounding to nearest:
// FC_WEIGHT_BOLD, 200, becomes 700. A weight that fontconfig cannot convert comes back negative
// and is treated as normal.
int windows_weight(int fc_weight) {
    int w = int(FcWeightToOpenTypeDouble(fc_weight) + 0.5);
    return w <= 0 ? FW_NORMAL : w;
}

// Reads one pattern of a font list into an entry; false for faces not offered.
bool entry_of(FcPattern* p, FaceEntry& e) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, FC_FONTFORMAT, 0, &s) != FcResultMatch || std::strcmp((const char*)s, "TrueType"))
        return false;
    if (FcPatternGetString(p, FC_FILE, 0, &s) != FcResultMatch) return false;
    e.file = (const char*)s;
    int index = 0;
    // A pattern without an index leaves the 0 set above, the first face of the file.
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    // fontconfig keeps the face number in the low 16 bits and the named instance in the high ones.
    if (index >> 16) return false;  // a named instance of a variable face
    e.index = index & 0xFFFF;
    // A face can carry its family name in several languages. Names of 32 units or more are dropped
    // because lfFaceName has no room for them with a NUL, and repeats that differ only in case are
    // kept once.
    for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &s) == FcResultMatch; ++n) {
        std::u16string f = u16(s);
        if (f.size() < LF_FACESIZE &&
            std::find_if(e.families.begin(), e.families.end(),
                         [&](const std::u16string& x) { return layer::equal_ci(x, f); }) == e.families.end())
            e.families.push_back(f);
    }
    if (e.families.empty()) return false;
    // The first name that was kept becomes the face's main name; the others still match in
    // names_match().
    e.name = e.families[0];
    if (FcPatternGetString(p, FC_STYLE, 0, &s) == FcResultMatch) e.style = u16(s);
    int v = 0;
    e.weight = FcPatternGetInteger(p, FC_WEIGHT, 0, &v) == FcResultMatch ? windows_weight(v) : FW_NORMAL;
    // Oblique counts as italic, since anything but roman does.
    e.italic = FcPatternGetInteger(p, FC_SLANT, 0, &v) == FcResultMatch && v != FC_SLANT_ROMAN;
    // Character-cell spacing ranks above FC_MONO and so counts as fixed; dual-width spacing ranks
    // below it and does not.
    e.fixed_pitch = FcPatternGetInteger(p, FC_SPACING, 0, &v) == FcResultMatch && v >= FC_MONO;
    return true;
}

// FcFontList fills in just the properties named here, so a property newly read by entry_of() must
// be added to this set too. The caller destroys the set.
FcObjectSet* object_set() {
    return FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_FONTFORMAT,
                            nullptr);
}

// The stand-in faces: a Windows name on the Liberation file fontconfig's aliases give for it.
void add_standins(FaceTable& t) {
    // The dialog and system font names of the window layer stand on the proportional Japanese
    // Gothic face; it is asked for by its own family name.
    static const struct {
        const char* windows;
        const char* liberation;
        // True when the pattern asks for the target family itself, false when it asks for the
        // Windows name and relies on fontconfig's aliases.
        bool by_target;
    } kPairs[] = {{"Arial", "Liberation Sans", false},      {"Times New Roman", "Liberation Serif", false},
                  {"Courier New", "Liberation Mono", false}, {"MS UI Gothic", "IPAPGothic", true},
                  {"MS Shell Dlg", "IPAPGothic", true},      {"MS Shell Dlg 2", "IPAPGothic", true},
                  {"System", "IPAPGothic", true}};
    for (const auto& pair : kPairs) {
        // Bit 0 of style asks for bold and bit 1 for italic, so the four rounds are regular, bold,
        // italic and bold italic.
        for (int style = 0; style < 4; ++style) {
            FcPattern* p = FcPatternCreate();
            FcPatternAddString(p, FC_FAMILY, (const FcChar8*)(pair.by_target ? pair.liberation : pair.windows));
            FcPatternAddInteger(p, FC_WEIGHT, (style & 1) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(p, FC_SLANT, (style & 2) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcPatternAddBool(p, FC_SCALABLE, FcTrue);
            FcConfigSubstitute(t.config, p, FcMatchPattern);
            FcDefaultSubstitute(p);
            FcResult r;
            FcPattern* m = FcFontMatch(t.config, p, &r);
            FcPatternDestroy(p);
            if (!m) continue;
            FaceEntry e;
            FcChar8* fam = nullptr;
            bool ok = FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch &&
                      !std::strcmp((const char*)fam, pair.liberation) && entry_of(m, e);
            FcPatternDestroy(m);
            if (!ok) continue;
            bool dup = false;
            // A family with fewer than four styles returns the same file for several rounds; this
            // keeps one entry for it.
            for (auto& x : t.system)
                if (x->standin && x->file == e.file && x->index == e.index && x->name == layer::from_utf8(pair.windows))
                    dup = true;
            if (dup) continue;
            e.name = layer::from_utf8(pair.windows);
            e.families = {e.name};
            e.standin = true;
            e.tt_uniq = tt_id_locked(t, e.file, e.index);
            t.system.push_back(std::make_shared<const FaceEntry>(std::move(e)));
        }
    }
}

// The caller must hold t.mu. Loads once: the flag is set before the work, so a fontconfig failure
// leaves an empty system list and is not retried.
void load_locked(FaceTable& t) {
    if (t.loaded) return;
    t.loaded = true;
    t.config = FcInitLoadConfigAndFonts();
    if (!t.config) return;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcObjectSet* os = object_set();
    FcFontSet* set = FcFontList(t.config, pat, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    std::vector<FaceEntry> found;
    for (int i = 0; set && i < set->nfont; ++i) {
        FaceEntry e;
        if (entry_of(set->fonts[i], e)) found.push_back(std::move(e));
    }
    if (set) FcFontSetDestroy(set);
    // A stable order: by name, then style.
    std::sort(found.begin(), found.end(), [](const FaceEntry& a, const FaceEntry& b) {
        // Equal names are ordered by file and then by face index. The result does not depend on
        // the order fontconfig lists fonts in, and neither do the ids handed out below.
        return a.name != b.name ? a.name < b.name : a.file != b.file ? a.file < b.file : a.index < b.index;
    });
    add_standins(t);
    for (auto& e : found) {
        e.tt_uniq = tt_id_locked(t, e.file, e.index);
        t.system.push_back(std::make_shared<const FaceEntry>(std::move(e)));
    }
}

// Windows character sets from OS/2 ulCodePageRange1 bits.
std::vector<BYTE> charsets_of(FT_Face f) {
    // The order of this table is the order of the result. The double-byte sets come first because
    // realize() falls back to the first entry and build_ifi() reports it as the face's character
    // set.
    static const struct {
        int bit;
        BYTE charset;
    } kBits[] = {{17, SHIFTJIS_CHARSET}, {18, GB2312_CHARSET}, {19, HANGEUL_CHARSET}, {20, CHINESEBIG5_CHARSET},
                 {0, ANSI_CHARSET},      {1, EASTEUROPE_CHARSET}, {2, RUSSIAN_CHARSET}, {3, GREEK_CHARSET},
                 {4, TURKISH_CHARSET},   {5, HEBREW_CHARSET},  {6, ARABIC_CHARSET},  {7, BALTIC_CHARSET},
                 {8, VIETNAMESE_CHARSET}, {16, THAI_CHARSET},  {31, SYMBOL_CHARSET}};
    std::vector<BYTE> out;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    // FreeType marks an absent OS/2 table with version 0xFFFF. A range of 0x00020001 has bits 17
    // and 0 set and gives Shift-JIS, then ANSI.
    ULONG range = os2 && os2->version != 0xFFFF ? ULONG(os2->ulCodePageRange1) : 0;
    for (const auto& b : kBits)
        if (range & (1u << b.bit)) out.push_back(b.charset);
    // With no known bit set, a glyph for 'A' decides between a text face and a symbol face. The
    // lookup uses the charmap active on the face, so open_face() must select one before calling
    // here.
    if (out.empty()) out.push_back(FT_Get_Char_Index(f, 'A') ? ANSI_CHARSET : SYMBOL_CHARSET);
    return out;
}

}  // namespace

// Returns a snapshot, system faces first and added ones after. The shared pointers keep its
// entries alive even if remove_font_file() runs meanwhile.
std::vector<std::shared_ptr<const FaceEntry>> face_list() {
    FaceTable& t = table();
    std::lock_guard<std::mutex> g(t.mu);
    load_locked(t);
    std::vector<std::shared_ptr<const FaceEntry>> out = t.system;
    out.insert(out.end(), t.added.begin(), t.added.end());
    return out;
}

std::vector<BYTE> face_charsets(const FaceEntry& face) {
    FaceTable& t = table();
    auto key = std::make_pair(face.file, face.index);
    {
        // The lock covers just the lookup and is released before the file is opened, so a slow
        // read does not block the list. Two threads may both compute the sets for one face, and
        // the later one stores its result over the first.
        std::lock_guard<std::mutex> g(t.mu);
        auto it = t.charsets.find(key);
        if (it != t.charsets.end()) return it->second;
    }
    std::vector<BYTE> sets;
    if (auto open = open_face(face.file, face.index)) sets = open->charsets;
    // A face that cannot be opened is recorded as ANSI, and that answer is cached like any other.
    if (sets.empty()) sets.push_back(ANSI_CHARSET);
    std::lock_guard<std::mutex> g(t.mu);
    t.charsets[key] = sets;
    return sets;
}

// ---- opened faces ----------------------------------------------------------------------------

namespace {
std::mutex& open_mu() {
    static std::mutex* m = new std::mutex;
    return *m;
}
// Weak references let threads share a face while it is in use without keeping its file in memory
// afterwards. Access requires open_mu().
std::map<std::pair<std::string, int>, std::weak_ptr<OpenFace>>& open_table() {
    static auto* t = new std::map<std::pair<std::string, int>, std::weak_ptr<OpenFace>>;
    return *t;
}
}  // namespace

OpenFace::~OpenFace() {
    // FT_Done_Face changes the shared library, hence the lock. The data member is destroyed after
    // this body, so the bytes FreeType reads from outlive the face.
    std::lock_guard<std::recursive_mutex> g(ft_lock());
    if (face) FT_Done_Face(face);
}

// open_mu() is held throughout, so two callers cannot open the same face twice. The order is
// open_mu() first, then ft_lock(); calling this with ft_lock() already held would reverse it and
// could deadlock with another thread.
std::shared_ptr<OpenFace> open_face(const std::string& file, int index) {
    auto key = std::make_pair(file, index);
    std::lock_guard<std::mutex> g(open_mu());
    // An expired entry locks to null and the face is opened afresh.
    if (auto live = open_table()[key].lock()) return live;
    auto of = std::make_shared<OpenFace>();
    // The whole file stays in memory: FreeType reads from it and FONTOBJ_pvTrueTypeFontFile
    // hands it out.
    FILE* fp = std::fopen(file.c_str(), "rb");
    if (!fp) return nullptr;
    std::vector<BYTE> data;
    BYTE buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) {
        if (data.size() + n > (256u << 20)) break;  // no font file is that large
        data.insert(data.end(), buf, buf + n);
    }
    std::fclose(fp);
    if (data.empty()) return nullptr;
    // The bytes must be in their final place before FreeType sees them, because FT_New_Memory_Face
    // keeps the pointer and does not copy.
    of->data = std::move(data);
    std::lock_guard<std::recursive_mutex> fg(ft_lock());
    // A nonzero return is an error; the face pointer is cleared so that the destructor has nothing
    // to close.
    if (!ft_library() ||
        FT_New_Memory_Face(ft_library(), of->data.data(), FT_Long(of->data.size()), index, &of->face)) {
        of->face = nullptr;
        return nullptr;
    }
    // The face needs sfnt tables, scalable outlines, a head table, glyphs and a Unicode charmap.
    // Failing here is not final, as the loop below looks for a symbol map.
    if (!FT_IS_SFNT(of->face) || !FT_IS_SCALABLE(of->face) || !FT_Get_Sfnt_Table(of->face, FT_SFNT_HEAD) ||
        of->face->num_glyphs <= 0 || FT_Select_Charmap(of->face, FT_ENCODING_UNICODE) != 0) {
        // Symbol faces have a (3,0) map only.
        bool symbol = false;
        for (int i = 0; of->face && i < of->face->num_charmaps; ++i)
            if (of->face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL &&
                FT_Set_Charmap(of->face, of->face->charmaps[i]) == 0)
                symbol = true;
        if (!symbol || !FT_IS_SFNT(of->face) || of->face->num_glyphs <= 0) return nullptr;
        of->symbol = true;
    }
    // Must follow the charmap selection above, because charsets_of() may look up a character.
    of->charsets = charsets_of(of->face);
    of->file = file;
    of->index = index;
    // Registered on success alone, so a file that failed is tried again on the next request.
    open_table()[key] = of;
    return of;
}

// ---- added faces -------------------------------------------------------------------------------

int add_font_file(const std::string& path) {
    FT_Long faces = 0;
    {
        std::lock_guard<std::recursive_mutex> g(ft_lock());
        FT_Face f = nullptr;
        // Index -1 makes FreeType report how many faces the file holds without loading one, so
        // that collections are covered.
        if (!ft_library() || FT_New_Face(ft_library(), path.c_str(), -1, &f)) return 0;
        faces = f->num_faces;
        FT_Done_Face(f);
    }
    std::vector<FaceEntry> entries;
    // At most 64 faces are taken from one collection.
    for (FT_Long i = 0; i < faces && i < 64; ++i) {
        // Called before ft_lock() is taken below, to keep the lock order open_face() needs. The
        // guard ends with each round, ahead of the next call.
        auto of = open_face(path, int(i));
        if (!of) continue;
        // A face whose glyphs cannot be read is no font: try the outline of a few glyphs.
        std::lock_guard<std::recursive_mutex> g(ft_lock());
        bool readable = true;
        // Sixteen glyphs at most are tried. Loading unscaled needs no size to be set on the face,
        // and any failure rejects the face.
        FT_Long n = std::min<FT_Long>(of->face->num_glyphs, 16);
        for (FT_Long gi = 0; gi < n && readable; ++gi)
            if (FT_Load_Glyph(of->face, FT_UInt(gi), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP)) readable = false;
        if (!readable) continue;
        FaceEntry e;
        e.file = path;
        e.index = int(i);
        // Family names from the name table (FreeType's family name, then the others).
        if (of->face->family_name) e.families.push_back(layer::from_utf8(of->face->family_name));
        // The mapper finds a face by name, so one whose name is empty or does not fit lfFaceName
        // with its NUL is left out.
        if (e.families.empty() || e.families[0].empty() || e.families[0].size() >= LF_FACESIZE) continue;
        e.name = e.families[0];
        if (of->face->style_name) e.style = layer::from_utf8(of->face->style_name);
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(of->face, FT_SFNT_OS2));
        // The OS/2 weight is preferred; without it the style flag gives 700 for bold and 400
        // otherwise.
        e.weight = os2 && os2->usWeightClass ? os2->usWeightClass : (of->face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
        e.italic = (of->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        e.fixed_pitch = FT_IS_FIXED_WIDTH(of->face);
        e.added = true;
        entries.push_back(std::move(e));
    }
    if (entries.empty()) return 0;
    FaceTable& t = table();
    std::lock_guard<std::mutex> g(t.mu);
    // Loading the system faces first gives them their ids before the added ones, whichever call
    // touches the table first.
    load_locked(t);
    int count = 0;
    for (auto& e : entries) {
        e.tt_uniq = tt_id_locked(t, e.file, e.index);
        t.added.push_back(std::make_shared<const FaceEntry>(std::move(e)));
        ++count;
    }
    return count;
}

// Drops the faces added from this path and tells whether there were any. System faces on the same
// file are untouched, and open copies live on through their own references.
bool remove_font_file(const std::string& path) {
    FaceTable& t = table();
    std::lock_guard<std::mutex> g(t.mu);
    size_t before = t.added.size();
    t.added.erase(std::remove_if(t.added.begin(), t.added.end(), [&](auto& e) { return e->file == path; }),
                  t.added.end());
    return t.added.size() != before;
}

// ---- character sets --------------------------------------------------------------------------

UINT charset_codepage(BYTE charset) {
    // Returns 0 for sets without a code page here, such as SYMBOL_CHARSET.
    switch (charset) {
        case ANSI_CHARSET: return 1252;
        case SHIFTJIS_CHARSET: return 932;
        case HANGEUL_CHARSET: return 949;
        case GB2312_CHARSET: return 936;
        case CHINESEBIG5_CHARSET: return 950;
        case EASTEUROPE_CHARSET: return 1250;
        case RUSSIAN_CHARSET: return 1251;
        case GREEK_CHARSET: return 1253;
        case TURKISH_CHARSET: return 1254;
        case HEBREW_CHARSET: return 1255;
        case ARABIC_CHARSET: return 1256;
        case BALTIC_CHARSET: return 1257;
        case VIETNAMESE_CHARSET: return 1258;
        case THAI_CHARSET: return 874;
        default: return 0;
    }
}

BYTE default_charset() {
    // Maps the system's ANSI code page back to a character set; pages not listed, 1252 among them,
    // give ANSI_CHARSET.
    switch (GetACP()) {
        case 932: return SHIFTJIS_CHARSET;
        case 936: return GB2312_CHARSET;
        case 949: return HANGEUL_CHARSET;
        case 950: return CHINESEBIG5_CHARSET;
        case 1250: return EASTEUROPE_CHARSET;
        case 1251: return RUSSIAN_CHARSET;
        case 1253: return GREEK_CHARSET;
        default: return ANSI_CHARSET;
    }
}

bool is_dbcs_charset(BYTE cs) {
    return cs == SHIFTJIS_CHARSET || cs == HANGEUL_CHARSET || cs == GB2312_CHARSET || cs == CHINESEBIG5_CHARSET;
}

// ---- the mapper ------------------------------------------------------------------------------

namespace {

// The language steers fontconfig towards a face with the right glyph shapes. Null means that no
// language is put in the pattern.
const char* language_of(BYTE charset) {
    switch (charset) {
        case SHIFTJIS_CHARSET: return "ja";
        case GB2312_CHARSET: return "zh-cn";
        case CHINESEBIG5_CHARSET: return "zh-tw";
        case HANGEUL_CHARSET: return "ko";
        default: return nullptr;
    }
}

// fontconfig's choice for a family, as an entry of the list (null when it is none of them).
std::shared_ptr<const FaceEntry> fc_match(const std::u16string& family, const LOGFONTW& lf, BYTE charset,
                                          const std::vector<std::shared_ptr<const FaceEntry>>& faces) {
    FaceTable& t = table();
    FcConfig* cfg;
    {
        // The pointer is set once by load_locked() and not replaced, so it can be used after the
        // lock is released. The list passed in comes from face_list(), which has already done the
        // loading.
        std::lock_guard<std::mutex> g(t.mu);
        cfg = t.config;
    }
    if (!cfg) return nullptr;
    FcPattern* p = FcPatternCreate();
    std::string fam = layer::to_utf8(family);
    if (!fam.empty()) FcPatternAddString(p, FC_FAMILY, (const FcChar8*)fam.c_str());
    // A weight of 0 means no preference and is asked for as normal.
    int weight = lf.lfWeight ? int(std::clamp<LONG>(lf.lfWeight, 1, 1000)) : FW_NORMAL;
    FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(p, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The pitch is in the low two bits of lfPitchAndFamily and the family in the high four.
    if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH) FcPatternAddInteger(p, FC_SPACING, FC_MONO);
    if (const char* lang = language_of(charset)) FcPatternAddString(p, FC_LANG, (const FcChar8*)lang);
    FcPatternAddString(p, FC_FONTFORMAT, (const FcChar8*)"TrueType");
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(cfg, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult r;
    FcPattern* m = FcFontMatch(cfg, p, &r);
    FcPatternDestroy(p);
    if (!m) return nullptr;
    FaceEntry e;
    bool ok = entry_of(m, e);
    FcPatternDestroy(m);
    if (!ok) return nullptr;
    for (auto& f : faces)
        if (!f->standin && f->file == e.file && f->index == e.index) return f;
    return nullptr;
}

bool names_match(const FaceEntry& f, std::u16string_view name) {
    for (auto& n : f.families)
        if (layer::equal_ci(n, name)) return true;
    return false;
}

// The closest style among the faces of one family.
std::shared_ptr<const FaceEntry> best_style(const std::vector<std::shared_ptr<const FaceEntry>>& cands,
                                            const LOGFONTW& lf) {
    // The lowest score wins. For weight 400, a 300 face scores 100, while a 700 face scores 300 +
    // 400 = 700 and loses, although on distance alone the gap would be smaller.
    int want = lf.lfWeight ? int(lf.lfWeight) : FW_NORMAL;
    std::shared_ptr<const FaceEntry> best;
    long best_score = 0;
    for (auto& f : cands) {
        long score = std::abs(f->weight - want);
        // A lighter face can be emboldened, a bolder face cannot be made lighter.
        if (f->weight > want + 150) score += 400;
        // A slant mismatch outweighs the usual weight differences. An upright face costs 1000 when
        // italic is wanted, since it can be sheared; an italic face costs 2000 when upright is
        // wanted, since it cannot be straightened.
        if (bool(lf.lfItalic) != f->italic) score += 1000 + (f->italic ? 1000 : 0);
        // The strict comparison keeps the earlier candidate on a tie.
        if (!best || score < best_score) {
            best = f;
            best_score = score;
        }
    }
    return best;
}

}  // namespace

// Works through ever looser sources: faces bearing the name asked for, a default family when no
// name is given, fontconfig's choice, then Arial or the first face. The style is picked last,
// among the faces gathered.
std::shared_ptr<const FaceEntry> map_font(const LOGFONTW& lf, BYTE& charset, bool& vertical) {
    std::u16string name;
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) name += lf.lfFaceName[i];
    // The '@' is a request for vertical writing and not part of the family name, so it is removed
    // before matching.
    vertical = !name.empty() && name[0] == u'@';
    if (vertical) name.erase(0, 1);
    charset = lf.lfCharSet == DEFAULT_CHARSET ? default_charset() : lf.lfCharSet;
    auto faces = face_list();
    std::vector<std::shared_ptr<const FaceEntry>> cands;
    for (auto& f : faces)
        if (!name.empty() && names_match(*f, name)) cands.push_back(f);
    if (cands.empty()) {
        std::u16string family = name;
        if (family.empty()) {
            if (is_dbcs_charset(charset))
                family = (lf.lfPitchAndFamily & 0xF0) == FF_ROMAN ? u"serif" : u"sans-serif";
            else if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
                family = u"Courier New";
            else if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN)
                family = u"Times New Roman";
            else
                family = u"Arial";
            for (auto& f : faces)
                if (names_match(*f, family)) cands.push_back(f);
        }
        if (cands.empty()) {
            auto m = fc_match(family, lf, charset, faces);
            // The last resort takes any face at all, so text can still be drawn.
            if (!m) {
                for (auto& f : faces)
                    if (names_match(*f, u"Arial")) cands.push_back(f);
                if (cands.empty() && !faces.empty()) cands.push_back(faces[0]);
            } else {
                // fontconfig returned a single face; its whole family is gathered so that
                // best_style() can choose among the weights and slants.
                for (auto& f : faces)
                    if (!f->standin && f->name == m->name) cands.push_back(f);
            }
        }
    }
    // Reached with nothing when the face list itself is empty.
    if (cands.empty()) return nullptr;
    return best_style(cands, lf);
}

}  // namespace fonts
