// Font selection, downloading and text output of the core: the downloaded-font records, font
// memory, names, the Type 3 writer, large fonts made of chunk fonts, the font save level,
// the font comments, and the text state of a device.
#pragma once
#include "windows.h"
#include "win/winddi.h"

struct PDEV;

#define PS_MAX_DOWNLOADED_FONTS 128
#define PS_FONT_NAME 80
#define PS_CHUNK_GLYPHS 250
#define PS_LARGE_FONT 256
#define PS_MAX_CHUNKS 255      // chunk numbers are one byte after the escape byte 255
#define PS_NO_SEQUENCE 0xFFFFu
#define PS_NO_GLYPH 0xFFFFu

// DownloadedFont::kind beside FO_SIM_BOLD and FO_SIM_ITALIC.
#define PSFONT_BITMAP 1u

struct DownloadedFont {
    ULONG fontId;           // iUniq
    ULONG ttId;             // iTTUniq
    ULONG kind;             // FO_SIM_* and PSFONT_BITMAP
    ULONG glyphCount;
    HGLYPH* handles;        // engine order (position = glyph index); null when the handles are the indices
    BOOL handlesAreIndexes;
    LONG size;              // em size in points, 24.8
    CHAR name[PS_FONT_NAME];
    BYTE* sent;             // bit set over glyph indices
    void* sfnt;             // parsed TrueType tables (Type 42)
    BOOL type42Ready;
    BOOL latinNames;
    ULONG chunksMade;
    BOOL compositeMade;
    USHORT nextSeq;
    USHORT* seqOf;          // per glyph index (large fonts)
    LONG cell;              // Type 3: em in whole device pixels
    BOOL wholeFont;         // a whole-font download (one program, never chunks)
};

// What a font realization gives the download and the selection of its text, asked of the
// engine once for the device's life: the FONTOBJ's identity, its glyph handles and its size at a
// resolution.
#define PS_FONT_PROFILES 64    // a power of 2; slot iUniq % PS_FONT_PROFILES
struct PSFontProfile {
    ULONG uniq;             // iUniq (0: empty)
    ULONG_PTR file;         // iFile
    ULONG ttId;             // iTTUniq
    FLONG type;             // flFontType
    ULONG face;             // iFace
    ULONG glyphCount;       // 0: not asked yet
    HGLYPH* handles;        // null when every handle is its glyph index
    LONG sizeRes;           // the resolution of size and xform (0: not computed)
    LONG size;              // PSFontSize
    XFORML xform;
};

// A TextRun of Part text output.
struct TextRun {
    ULONG accel;
    ULONG fontNumber;
    BOOL substituted;
    BOOL deviceFont;
    BOOL latinReencode;
    BOOL italicSim;
    ULONG boldSim;
};

// Text and font state of a device (in the PDEV).
struct PSFontState {
    DownloadedFont fonts[PS_MAX_DOWNLOADED_FONTS];
    ULONG count;
    ULONG bytesSinceFlush;
    CHAR** supplied;        // names of the fonts downloaded in the job
    ULONG cSupplied;
    ULONG cSuppliedCapacity;

    // Text state.
    BOOL haveLast;
    ULONG lastFontId;
    BOOL lastSubstituted;
    XFORML xform;
    LONG emSize;            // 24.8 points
    ULONG emUnits;
    CHAR curName[PS_FONT_NAME];
    CHAR derivedName[PS_FONT_NAME];
    ULONG* reencoded;
    ULONG cReencoded;
    ULONG cReencodedCapacity;
    ULONG markCounter;

    // Font save level.
    BOOL saveOpen;
    BYTE* savedAnnounced;
    DWORD savedSentFlags;   // resources the printer held at the save
    ULONG savedColour;      // the cached colour and line width at the save
    LONG savedLineWidth;

    // Thresholds of PSUseOutlineFont, read on first use.
    BOOL thresholdsRead;
    LONG lowerThreshold;    // points
    LONG upperThreshold;
    LONG alwaysOutline;

    PSFontProfile profiles[PS_FONT_PROFILES];
};

// ---- slot 6 ------------------------------------------------------------------------------------
BOOL WINAPI PSTextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                      BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* brushOrigin, MIX mix);

// ---- text output ---------------------------------------------------------------------------------
BOOL PSSelectFont(PDEV* pdev, FONTOBJ* font, STROBJ* str, TextRun* run);
void PSWriteFontSelect(PDEV* pdev, BOOL underscorePrefix, ULONG boldSim, BOOL deviceMatrix, BOOL vertical);
BOOL PSShowRun(PDEV* pdev, ULONG count, GLYPHPOS* glyphs, FONTOBJ* font, TextRun* run, const WCHAR* text);
BOOL PSIsAnsiText(STROBJ* str);
// The resident font a TrueType run is printed with (0: none): a printer font of the face's own
// name, else the substitution table's, for text of code page 1252 only.
ULONG PSFindSubstituteFont(PDEV* pdev, FONTOBJ* font, BOOL* substituted, BOOL nonAnsi);
void PSReencodeDeviceFont(PDEV* pdev, FONTOBJ* font, const GLYPHPOS* glyphs, ULONG count, TextRun* run,
                          const WCHAR* text);
BOOL PSIsAnsiChar(WCHAR c);
LONG PSFontSize(PDEV* pdev, FONTOBJ* font, XFORML* xform);
// The profile of a realization (a new one replaces the slot's); null for a FONTOBJ of iUniq 0.
PSFontProfile* PSFontProfileOf(PDEV* pdev, FONTOBJ* font);

// ---- fonts -----------------------------------------------------------------------------------------
ULONG PSUseOutlineFont(PDEV* pdev, FONTOBJ* font);
// Outlines of a face can be sent (units per em above 0); else it goes as a Type 3 font.
BOOL PSOutlinesUsable(FONTOBJ* font);
// An outline font goes as Type 42 (the model's switch, iDownloadFontFmt, Type42SubsTable).
BOOL PSUseType42(PDEV* pdev, FONTOBJ* font);
// The headers of the outline kinds for a FONTOBJ (a glyph list for whole-font downloads; chunk
// < 0 for a font that is not split) and the glyph writer of Type 1 fonts.
BOOL PSWriteType42Header(PDEV* pdev, FONTOBJ* font, IFIMETRICS* ifi, const HGLYPH* glyphList, const CHAR* name,
                         DownloadedFont* record, INT chunk);
BOOL PSWriteType1Header(PDEV* pdev, FONTOBJ* font, IFIMETRICS* ifi, const HGLYPH* glyphList, const CHAR* name,
                        DownloadedFont* record, INT chunk);
BOOL PSWriteType1Glyph(PDEV* pdev, FONTOBJ* font, HGLYPH handle, ULONG code, BOOL notdef, const DownloadedFont& record);
// Releases a record's parsed TrueType tables.
void PSFreeType42(DownloadedFont* record);
BOOL PSDownloadFont(PDEV* pdev, FONTOBJ* font, const HGLYPH* glyphList, STROBJ* str, ULONG outline, BOOL* sent);
DownloadedFont* PSFindDownloadedFont(PDEV* pdev, FONTOBJ* font, ULONG outline);
USHORT PSGlyphIndex(const DownloadedFont* record, HGLYPH handle);
void PSMakeFontName(PDEV* pdev, FONTOBJ* font, XFORML* xform, IFIMETRICS* ifi, CHAR name[PS_FONT_NAME], BOOL plain);
void PSSanitizeName(CHAR* text);
ULONG PSFontVMReserve(PDEV* pdev, FONTOBJ* font, ULONG bytes);
void PSBeginFont(PDEV* pdev, const CHAR* name);
void PSEndFont(PDEV* pdev);
void PSIncludeFont(PDEV* pdev, const CHAR* name);
BOOL PSAddSuppliedFont(PDEV* pdev, const CHAR* name);
void PSFontSave(PDEV* pdev);
void PSFontRestore(PDEV* pdev);
void PSFlushFonts(PDEV* pdev);
void PSForgetFonts(PDEV* pdev);
void PSWriteFontComments(PDEV* pdev);
// Kinds of PSCodeBytes.
#define PSCODES_BYTES 0
#define PSCODES_LARGE 1
#define PSCODES_DBCS 2
// The bytes of a string of glyph codes at `out` (three a code at most); returns their count.
ULONG PSCodeBytes(ULONG count, const USHORT* codes, ULONG kind, const DownloadedFont* record, ULONG deviceFlags,
                  BYTE* out);
BOOL PSWriteBitmapData(PDEV* pdev, const GLYPHBITS* bits);
void PSEndFontProgram(PDEV* pdev, DownloadedFont* record, BOOL outline, BOOL type42, BOOL define, const CHAR* name,
                      ULONG chunk);
// Releases everything of the device's font state (device disable, end of document).
void PSFreeFontState(PDEV* pdev);
// The supplied-font list is emptied at the end of a document.
void PSClearSuppliedFonts(PDEV* pdev);
