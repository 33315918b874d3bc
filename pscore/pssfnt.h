// TrueType tables of a face rebuilt for a Type 42 font: the parsed sfnt, its character map and
// the plan of its glyf strings, and the writers of the Type 42 program.
#pragma once
#include "windows.h"

struct PDEV;

#define SFNT_DIRECTORY_MAX 11       // table records of the rebuilt directory
#define SFNT_TABLE_SLOTS 16
#define SFNT_TABLE_LIMIT 0x400000u  // a longer table is not copied
#define SFNT_PIECE_LIMIT 0x4000u    // glyf strings break at glyph boundaries below this size
#define SFNT_STRING_LIMIT 32768u    // other tables go in strings of at most this size

struct SfntInfo {
    BYTE header[12];                            // rebuilt, big-endian
    BYTE directory[SFNT_DIRECTORY_MAX][16];     // tag, checksum, offset (rewritten), length
    BYTE* tables[SFNT_TABLE_SLOTS];             // private copies
    ULONG tableLength[SFNT_TABLE_SLOTS];
    ULONG tableCount;                           // tables in the rebuilt directory
    ULONG loadedCount;                          // those plus "cmap" and "post"
    INT glyfIndex, locaIndex, headIndex, hheaIndex, hmtxIndex, maxpIndex, cmapIndex, postIndex;
    BOOL longLoca;
    ULONG numGlyphs;
    ULONG cmapCount;
    USHORT* cmap;                               // glyph id per character code (0 none)
    BOOL unicodeCmap;
    USHORT pieceCount;
    USHORT* pieceSize;
    ULONG glyfStringIndex;                      // position of the first glyf string in "sfnts"
    BYTE* sent;                                 // bit set over glyph ids
    BYTE charset;
    BOOL parsed;
    CHAR name[80];
};

// Parses a TrueType file (or the face of a collection whose "name" table gives faceName as its
// family or full name), reads its character map and plans the glyf strings.  budgetKB > 0 bounds
// the glyf bytes.  Every offset and length of the file is checked; FALSE leaves nothing allocated.
BOOL PSParseSfnt(const BYTE* file, ULONG size, const WCHAR* faceName, ULONG budgetKB, SfntInfo* info);
// The same with the model's Type 42 budget of the device.
BOOL PSLoadSfntFile(PDEV* pdev, const BYTE* file, ULONG size, const WCHAR* faceName, SfntInfo* info);
void PSFreeSfnt(SfntInfo* info);

// The "hmtx" advance of a character code's glyph, in font units (0 outside the map).
ULONG PSCodeAdvance(const SfntInfo* info, ULONG code);
// The "hmtx" advance of a glyph id.
ULONG PSGlyphAdvance(const SfntInfo* info, ULONG glyph);
// unitsPerEm of "head".
ULONG PSSfntUnitsPerEm(const SfntInfo* info);

// The Type 42 font program of a parsed face: the font dictionary, its encoding, the "sfnts"
// strings (or those of chunk 0 for chunk > 0) and glyph 0.  name is the font's own name (with
// its chunk suffix), baseName the face's base name; chunk < 0 for a font that is not split.
BOOL PSWriteType42Font(PDEV* pdev, SfntInfo* info, const CHAR* name, const CHAR* baseName, INT chunk,
                       BOOL oblique, BOOL latinNames);
// Sends a glyph's outline ("AddGlyf"), its components first.  fontName is the font that holds
// the strings (chunk 0 of a large font).
BOOL PSSendGlyf(PDEV* pdev, const CHAR* fontName, SfntInfo* info, ULONG glyph);
// Enters a character ("AddChar"): the glyph id is the low 16 bits of handle, replaced by the
// map's entry of charCode when one is given (charCode >= 0).  code is the font's code of the
// character; glyphName the Latin name of the code, or null for "/G%X".
BOOL PSAddType42Char(PDEV* pdev, SfntInfo* info, ULONG handle, INT charCode, ULONG code, const CHAR* fontName,
                     const CHAR* stringsFont, const CHAR* glyphName);
