// The font layer's own records behind fonts.h: opened FreeType faces and the mapper.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include "fonts.h"

namespace fonts {

FT_Library ft_library();

// A face opened in FreeType from the whole file in memory; shared by every realization of
// the face and closed with the last of them.
class OpenFace {
public:
    ~OpenFace();
    std::string file;
    int index = 0;
    std::vector<BYTE> data;
    FT_Face face = nullptr;
    bool symbol = false;         // a (3,0) symbol map is the charmap
    std::vector<BYTE> charsets;  // DBCS set first
};

// Null when FreeType cannot open the face or it is no usable TrueType face.
std::shared_ptr<OpenFace> open_face(const std::string& file, int index);

// The face for a LOGFONTW, the character set realized and whether an '@' face was asked for.
std::shared_ptr<const FaceEntry> map_font(const LOGFONTW& lf, BYTE& charset, bool& vertical);

bool is_dbcs_charset(BYTE charset);

}  // namespace fonts
