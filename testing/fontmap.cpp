// The cidfmap that stands in for the printer's Japanese resident fonts in Ghostscript.
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "jobstream.h"

namespace jobstream {

namespace {

// The file of the machine's Japanese face with TrueType outlines (empty when none).
std::string JapaneseFace() {
    std::string file;
    FcConfig* cfg = FcInitLoadConfigAndFonts();
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja:fontformat=TrueType"));
    FcConfigSubstitute(cfg, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult r;
    FcPattern* m = FcFontMatch(cfg, p, &r);
    FcChar8* path = nullptr;
    FcChar8* format = nullptr;
    FcLangSet* langs = nullptr;
    if (m && FcPatternGetString(m, FC_FILE, 0, &path) == FcResultMatch &&
        FcPatternGetString(m, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
        std::string(reinterpret_cast<const char*>(format)) == "TrueType" &&
        FcPatternGetLangSet(m, FC_LANG, 0, &langs) == FcResultMatch &&
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual)
        file = reinterpret_cast<const char*>(path);
    if (m) FcPatternDestroy(m);
    FcPatternDestroy(p);
    FcConfigDestroy(cfg);
    return file;
}

}  // namespace

std::string WriteFontMap(const std::string& dir, std::string* face) {
    std::string file = JapaneseFace();
    if (face) *face = file;
    if (file.empty()) return std::string();
    mkdir(dir.c_str(), 0755);
    std::string path;
    for (char c : file) {
        if (c == '(' || c == ')' || c == '\\') path += '\\';
        path += c;
    }
    std::string map;
    for (const char* name : {"Ryumin-Light", "GothicBBB-Medium"})
        map += std::string("/") + name + " << /FileType /TrueType /Path (" + path +
               ") /SubfontID 0 /CSI [(Japan1) 2] >> ;\n";
    std::string out = dir + "/cidfmap";
    FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) return std::string();
    bool ok = std::fwrite(map.data(), 1, map.size(), f) == map.size();
    if (std::fclose(f) != 0 || !ok) return std::string();
    return dir;
}

}  // namespace jobstream
