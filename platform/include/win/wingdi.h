// GDI on the application side: records, constants and the printer DC calls.
#pragma once
#include "types.h"
#include "devmode.h"

// ---- Fonts -----------------------------------------------------------------------------------
#define LF_FACESIZE 32

// Five LONGs (20 bytes), eight BYTEs and 32 two-byte characters (64) add up to the 92 asserted
// below.
typedef struct tagLOGFONTW {
    // The sign selects the measure: negative asks for a character (em) height, positive for a cell
    // height including internal leading, and zero for a default. A 12 point font at 600 dpi is
    // -(12 * 600 / 72) = -100.
    LONG lfHeight;
    LONG lfWidth;
    // Angles are in tenths of a degree, counterclockwise, so 900 is text running straight up.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminating null takes one of the 32 places, leaving at most 31 characters for the name.
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW is 92 bytes");

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
// Both spellings have the value 129, so a switch may use only one of them as a case label.
#define HANGEUL_CHARSET 129
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define OEM_CHARSET 255

#define FW_NORMAL 400
#define FW_BOLD 700
// Pitch occupies the low two bits and family the high four of one byte, so they are ORed together:
// FIXED_PITCH | FF_MODERN is 0x31.
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
#define MONO_FONT 8

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_HEAVY 900

#define CHINESEBIG5_CHARSET 136
#define MAC_CHARSET 77
#define JOHAB_CHARSET 130
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define RUSSIAN_CHARSET 204
#define BALTIC_CHARSET 186

#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0

// These bits arrive in the DWORD argument of a FONTENUMPROCW and tell the callback what sort of
// face it was given.
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

// The members take 44 + 8 + 5 = 57 bytes, and LONG alignment pads the record to 60.
typedef struct tagTEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;

// tmPitchAndFamily bits beside the family.
#define TMPF_FIXED_PITCH 0x01  // set for a variable-pitch face
#define TMPF_VECTOR 0x02
#define TMPF_DEVICE 0x08
#define TMPF_TRUETYPE 0x04

// Repeats the members of TEXTMETRICW in the same order, so the common part can be read through
// either type. The three bytes of padding after tmCharSet put ntmFlags at offset 60, and four more
// 4-byte members make 76.
typedef struct tagNEWTEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    DWORD ntmFlags;
    // The size, cell height and average width here are in the font's design units, not device
    // pixels, so they must be scaled by the em size before being compared with the tm fields.
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
} NEWTEXTMETRICW, *PNEWTEXTMETRICW, *LPNEWTEXTMETRICW;

// Bit sets: 128 bits of Unicode ranges followed by 64 bits of code pages. Bit n is found in word n
// / 32 at position n % 32, so bit 57 is bit 25 of word 1.
typedef struct tagFONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
} FONTSIGNATURE, *PFONTSIGNATURE;

typedef struct tagNEWTEXTMETRICEXW {
    NEWTEXTMETRICW ntmTm;
    FONTSIGNATURE ntmFontSig;
} NEWTEXTMETRICEXW;

#define LF_FULLFACESIZE 64
// The LOGFONTW has to stay first, because an enumeration callback receives a LOGFONTW pointer and
// casts it to this type to reach the full name, style and script.
typedef struct tagENUMLOGFONTEXW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
    WCHAR elfScript[LF_FACESIZE];
} ENUMLOGFONTEXW, *LPENUMLOGFONTEXW;

#define NTM_REGULAR 0x00000040
#define NTM_BOLD 0x00000020
#define NTM_ITALIC 0x00000001
#define NTM_TT_OPENTYPE 0x00020000

// The advance of a glyph is A + B + C. A and C are signed because a glyph may overhang its cell:
// -1, 10 and 2 advance by 11. Since abcB is unsigned, the sum is unsigned too, so convert it to
// int before comparing it with negative numbers.
typedef struct _ABC {
    int abcA;
    UINT abcB;
    int abcC;
} ABC, *PABC, *LPABC;

static_assert(sizeof(TEXTMETRICW) == 60 && sizeof(NEWTEXTMETRICW) == 76, "text metrics");
static_assert(sizeof(NEWTEXTMETRICEXW) == 100 && sizeof(ENUMLOGFONTEXW) == 348 && sizeof(ABC) == 12, "font records");

// ---- Colour ----------------------------------------------------------------------------------
typedef struct tagPALETTEENTRY {
    // Red comes first here, whereas RGBQUAD starts with blue, so palette entries have to be copied
    // member by member and not cast.
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagCOLORADJUSTMENT {
    // Set to sizeof(COLORADJUSTMENT), 24, by whoever fills the record.
    WORD caSize;
    WORD caFlags;
    WORD caIlluminantIndex;
    WORD caRedGamma;
    WORD caGreenGamma;
    WORD caBlueGamma;
    WORD caReferenceBlack;
    WORD caReferenceWhite;
    SHORT caContrast;
    SHORT caBrightness;
    SHORT caColorfulness;
    SHORT caRedGreenTint;
} COLORADJUSTMENT, *PCOLORADJUSTMENT, *LPCOLORADJUSTMENT;
static_assert(sizeof(COLORADJUSTMENT) == 24, "COLORADJUSTMENT is 24 bytes");

// Channels are 16 bits wide with the 8-bit value in the high byte, so full red 0xFF is stored as
// 0xFF00. Storing 0x00FF would give almost black.
typedef USHORT COLOR16;
typedef struct _TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
} TRIVERTEX, *PTRIVERTEX;
static_assert(sizeof(TRIVERTEX) == 16, "TRIVERTEX is 16 bytes");

typedef struct _BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
} BLENDFUNCTION, *PBLENDFUNCTION;

// Only declared, never defined here, so code that includes just this header can pass pointers to
// it but cannot take its size or reach its members.
struct tagLOGCOLORSPACEW;
typedef struct tagLOGCOLORSPACEW LOGCOLORSPACEW, *LPLOGCOLORSPACEW;

// ---- Device capabilities (GetDeviceCaps) ----------------------------------------------------
#define DRIVERVERSION 0
#define TECHNOLOGY 2
// HORZSIZE and VERTSIZE are in millimetres, while HORZRES and VERTRES are in device pixels.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
// The colour depth is BITSPIXEL times PLANES; reading either alone gives a wrong depth on a planar
// device.
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
// The PHYSICAL values are in device units and describe the whole sheet, while HORZRES and VERTRES
// cover only the printable part. A sheet 8.5 inches wide at 600 dpi is 5100 units; with an offset
// of 100, x = 0 on the DC lies 100 units in from the paper's edge.
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115

// Values returned for TECHNOLOGY. DT_PLOTTER is zero, so zero is a real answer here and cannot
// simply be taken as a failure.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6

// ---- Escapes ---------------------------------------------------------------------------------
#define NEWFRAME 1
#define ABORTDOC 2
#define NEXTBAND 3
#define SETCOLORTABLE 4
#define GETCOLORTABLE 5
#define FLUSHOUTPUT 6
#define DRAFTMODE 7
// Takes the number of another escape as its input and returns nonzero when that escape is
// supported, which makes it the test to run before sending an optional one.
#define QUERYESCSUPPORT 8
#define SETABORTPROC 9
#define STARTDOC 10
#define ENDDOC 11
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define GETSCALINGFACTOR 14
// The input begins with a 16-bit byte count followed by that many bytes of printer data, so one
// call carries at most 65535 bytes.
#define PASSTHROUGH 19
#define GETEXTENDEDTEXTMETRICS 256
#define GETFACENAME 513
#define DOWNLOADFACE 514
#define POSTSCRIPT_DATA 37
#define POSTSCRIPT_IGNORE 38
#define ENCAPSULATED_POSTSCRIPT 4116
#define POSTSCRIPT_PASSTHROUGH 4115
#define GETTECHNOLOGY 20
#define SETCOPYCOUNT 17
#define EPSPRINTING 33
#define DOWNLOADHEADER 4111
#define GET_PS_FEATURESETTING 4121

// ---- Printing --------------------------------------------------------------------------------
#define SP_NOTREPORTED 0x4000
// Failures are zero or negative and successes positive, so printing calls are tested with <= 0. A
// plain test for nonzero would accept SP_ERROR.
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

#define DI_APPBANDING 0x00000001
#define DI_ROPS_READ_DESTINATION 0x00000002

typedef struct _DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    // A file name or port to print to, or null to use the printer's own port.
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
} DOCINFOW, *LPDOCINFOW;
// The unsuffixed names always mean the wide versions, whether or not UNICODE is defined.
typedef DOCINFOW DOCINFO;
typedef LPDOCINFOW LPDOCINFO;
static_assert(sizeof(DOCINFOW) == 20, "DOCINFOW is 20 bytes");

// Returns nonzero to go on printing and zero to cancel the job. The int is zero or an SP_ error
// code.
typedef BOOL(CALLBACK* ABORTPROC)(HDC, int);

// ---- Document events GDI sends to the printer interface DLL's DrvDocumentEvent -------------
#ifndef DOCUMENTEVENT_CREATEDCPRE
#define DOCUMENTEVENT_FIRST 1
// The guard above tests this one name but also covers the records below, so a header that defines
// it first must supply DOCEVENT_CREATEDCPRE and DOCEVENT_ESCAPE as well. The numbers do not follow
// the order of events: STARTDOCPOST is 13, yet comes soon after STARTDOCPRE, 5.
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTDOCPRE 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ENDDOCPRE 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13
// One past the highest event, 13, so a range check is event < DOCUMENTEVENT_LAST.
#define DOCUMENTEVENT_LAST 14

// Compare with these names rather than testing for nonzero, because DOCUMENTEVENT_FAILURE is -1
// and would pass as true.
#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_FAILURE (-1)

// The inputs, by event:
//   CREATEDCPRE   in: DOCEVENT_CREATEDCPRE; out: a DEVMODEW pointer the handler may set (the DC
//                 then uses that DEVMODE)
//   CREATEDCPOST  in: a pointer to the DEVMODEW pointer the DC was made with; hdc is null when
//                 the DC could not be made
//   RESETDCPRE    in: a pointer to the new DEVMODEW pointer; out: a DEVMODEW pointer as above
//   RESETDCPOST   in: a pointer to the DEVMODEW pointer the DC now uses
//   STARTDOCPRE   in: a pointer to the application's DOCINFOW pointer (the handler may change
//                 the DOCINFOW's output name)
//   STARTDOCPOST  in: a pointer to the job id (LONG)
//   ESCAPE        in: DOCEVENT_ESCAPE; out: the application's output buffer
//   others        no input or output
typedef struct _DOCEVENT_CREATEDCPRE {
    PWSTR pszDriver;
    PWSTR pszDevice;
    PDEVMODEW pdm;
    // Nonzero when an information context is being made, as by CreateICW, and not a DC to print
    // on.
    BOOL bIC;
} DOCEVENT_CREATEDCPRE, *PDOCEVENT_CREATEDCPRE;

typedef struct _DOCEVENT_ESCAPE {
    int iEscape;
    // The length of pvInData in bytes.
    int cjInput;
    PVOID pvInData;
} DOCEVENT_ESCAPE, *PDOCEVENT_ESCAPE;
static_assert(sizeof(DOCEVENT_CREATEDCPRE) == 16 && sizeof(DOCEVENT_ESCAPE) == 12, "document event records");
#endif

// ---- Printer DCs and information contexts ---------------------------------------------------
// lpszDriver is "winspool", the printer's driver name or null; lpszDevice is the printer name;
// pdm the DEVMODE to use (null: the printer's default).
WINBASEAPI HDC WINAPI CreateDCW(LPCWSTR lpszDriver, LPCWSTR lpszDevice, LPCWSTR lpszOutput, const DEVMODEW* pdm);
// Takes the same arguments as CreateDCW but gives a context for queries such as GetDeviceCaps and
// font metrics, not for output. It too is released with DeleteDC.
WINBASEAPI HDC WINAPI CreateICW(LPCWSTR lpszDriver, LPCWSTR lpszDevice, LPCWSTR lpszOutput, const DEVMODEW* pdm);
WINBASEAPI BOOL WINAPI DeleteDC(HDC hdc);
// Changes the settings between pages, for instance the orientation, so it must not be called
// between StartPage and EndPage. Null means failure.
WINBASEAPI HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* pdm);

// Opens the job and returns its positive id. The order is StartDocW, then StartPage and EndPage
// around the drawing of each page, then EndDoc; AbortDoc takes the place of EndDoc when the job is
// dropped.
WINBASEAPI int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi);
WINBASEAPI int WINAPI StartPage(HDC hdc);
WINBASEAPI int WINAPI EndPage(HDC hdc);
WINBASEAPI int WINAPI EndDoc(HDC hdc);
WINBASEAPI int WINAPI AbortDoc(HDC hdc);
// Has to be called before StartDocW for the callback to cover the whole job.
WINBASEAPI int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc);

WINBASEAPI int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData);
// Unlike ExtEscape it takes no output size, so the caller must know beforehand how much the escape
// writes to lpvOut.
WINBASEAPI int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR lpvIn, LPVOID lpvOut);
WINBASEAPI int WINAPI DrawEscape(HDC hdc, int iEscape, int cjIn, LPCSTR lpIn);
WINBASEAPI int WINAPI GetDeviceCaps(HDC hdc, int index);

// Being plain macros, these replace the identifier wherever it appears later, including a class
// method of the same name.
#define CreateDC CreateDCW
#define CreateIC CreateICW
#define ResetDC ResetDCW
#define StartDoc StartDocW

// ---- Drawing: pens, brushes, regions, lines, shapes and paths (MM_TEXT) -----------------------
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
// A pen style packs four fields into one DWORD: PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT |
// PS_DASH is 0x12201. Round caps, round joins and cosmetic pens are zero, so apply the mask and
// compare; testing them with & alone never succeeds.
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERNPT 6

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8

#define TRANSPARENT 1
// Background modes and polygon fill modes share the numbers 1 and 2, so passing one to the other's
// setter compiles without complaint.
#define OPAQUE 2
#define ALTERNATE 1
#define WINDING 2

#define R2_BLACK 1
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16

#define PATCOPY 0x00F00021
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// Zero is the failure result of the region and clipping calls, distinct from NULLREGION, which is
// a valid empty region. As a macro, ERROR also clashes with any enumerator of that name in code
// that follows.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

#define DIB_RGB_COLORS 0
// With this usage the colour table holds 16-bit indices into the DC's palette instead of RGBQUAD
// entries, which changes its size.
#define DIB_PAL_COLORS 1
#define BI_RGB 0
#define SRCCOPY 0x00CC0020
#define COLORONCOLOR 3

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Its meaning depends on lbStyle: an HS_ value for BS_HATCHED, a pointer to a packed DIB for
    // BS_DIBPATTERNPT. That is why it is pointer sized.
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

// The byte order is the reverse of a COLORREF, which keeps red in its low byte. Pure red is
// 0x000000FF as a COLORREF but reads as 0x00FF0000 from this record on a little-endian machine.
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // Positive for rows stored bottom-up, negative for top-down, so take the absolute value before
    // computing sizes. Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, and (240 +
    // 31) / 32 * 4 gives 32 bytes.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Only the start of a table whose length depends on the header. An 8-bit DIB with a full table
    // needs 40 + 256 * 4 = 1064 bytes, so sizeof(BITMAPINFO) is too small to allocate for it.
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;
static_assert(sizeof(LOGBRUSH) == 12 && sizeof(BITMAPINFOHEADER) == 40, "drawing records");

// A width of zero gives a line one pixel wide at any resolution, which is hairline thin on a
// printer.
WINBASEAPI HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
WINBASEAPI HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle,
                                    const DWORD* pstyle);
WINBASEAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color);
WINBASEAPI HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color);
// A packed DIB (BITMAPINFO, colour table, bits) of 1, 4, 8 or 24 bits per pixel, BI_RGB.
WINBASEAPI HBRUSH WINAPI CreateDIBPatternBrushPt(const VOID* lpPackedDIB, UINT iUsage);
// A DIB (BITMAPINFOHEADER, colour table of biClrUsed or 2^bits entries) of 1, 4, 8, 16, 24 or
// 32 bits per pixel, BI_RGB, bottom-up or top-down: the scan lines drawn, 0 on failure.
WINBASEAPI int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                                    int ySrc, int SrcWidth, int SrcHeight, const VOID* lpBits,
                                    const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop);
// Copies w x h pixels one to one from a band of cLines scan lines that starts at scan line
// StartScan (the first row in memory); ySrc counts from the bottom for a bottom-up DIB. The
// band's scan lines set, 0 on failure.
WINBASEAPI int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                                        UINT StartScan, UINT cLines, const VOID* lpvBits, const BITMAPINFO* lpbmi,
                                        UINT ColorUse);
// Stock objects belong to the system and need no DeleteObject.
WINBASEAPI HGDIOBJ WINAPI GetStockObject(int i);
// Returns the object it displaces. Keep that handle and select it back before deleting your own
// object, since an object still selected in a DC must not be deleted. For a region the result is a
// complexity code instead of a handle.
WINBASEAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ ho);
// The right and bottom edges are excluded: (0, 0, 10, 10) covers 10 by 10 pixels.
WINBASEAPI HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2);
// Works on a copy, so the caller still owns hrgn and may delete it afterwards. A null region
// removes the clipping.
WINBASEAPI int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);
// Returns the saved level, or zero on failure. RestoreDC takes that level, or a negative number
// counted back from the latest, -1 being the most recent.
WINBASEAPI int WINAPI SaveDC(HDC hdc);
WINBASEAPI BOOL WINAPI RestoreDC(HDC hdc, int level);
// Can only shrink the clip region, so bracket it with SaveDC and RestoreDC to get the wider one
// back.
WINBASEAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);

WINBASEAPI int WINAPI SetBkMode(HDC hdc, int mode);
WINBASEAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
WINBASEAPI int WINAPI SetPolyFillMode(HDC hdc, int mode);

WINBASEAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
// Draws up to but not including the end point, then makes it the current position, so chained
// segments do not paint their joints twice.
WINBASEAPI BOOL WINAPI LineTo(HDC hdc, int x, int y);
WINBASEAPI BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt);
WINBASEAPI BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt);
// Outlines with the current pen and fills with the current brush; select NULL_BRUSH or NULL_PEN to
// leave one out.
WINBASEAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);

// Drawing calls between BeginPath and EndPath are recorded rather than painted, and the path can
// be used only after EndPath.
WINBASEAPI BOOL WINAPI BeginPath(HDC hdc);
WINBASEAPI BOOL WINAPI EndPath(HDC hdc);
WINBASEAPI BOOL WINAPI CloseFigure(HDC hdc);
WINBASEAPI BOOL WINAPI StrokePath(HDC hdc);
WINBASEAPI BOOL WINAPI FillPath(HDC hdc);
// Filling or stroking discards the path, so FillPath followed by StrokePath would find nothing
// left to stroke. This call does both from one path.
WINBASEAPI BOOL WINAPI StrokeAndFillPath(HDC hdc);

// ---- Fonts and text (printer DCs, MM_TEXT) ---------------------------------------------------
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define OEM_FIXED_FONT 10

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
// With this flag lpDx holds pairs of horizontal and vertical steps, so it needs 2 * c entries
// instead of c.
#define ETO_PDY 0x2000

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
// Adds up to 24 + 6 + 1 + 256 = 287. The alignments are fields, not single bits: TA_CENTER (6)
// contains TA_RIGHT (2) and TA_BASELINE (24) contains TA_BOTTOM (8), so test with (align &
// TA_CENTER) == TA_RIGHT.
#define TA_MASK (TA_BASELINE + TA_CENTER + TA_UPDATECP + TA_RTLREADING)
#define GDI_ERROR 0xFFFFFFFFL
#define CLR_INVALID 0xFFFFFFFF

// Makes GetGlyphIndicesW store 0xFFFF for a character the font lacks, instead of the index of its
// default glyph.
#define GGI_MARK_NONEXISTING_GLYPHS 0x0001

// GetDeviceCaps TEXTCAPS bits.
#define TC_OP_CHARACTER 0x00000001
#define TC_OP_STROKE 0x00000002
#define TC_CP_STROKE 0x00000004
#define TC_CR_90 0x00000008
#define TC_CR_ANY 0x00000010
#define TC_SF_X_YINDEP 0x00000020
#define TC_SA_DOUBLE 0x00000040
#define TC_SA_INTEGER 0x00000080
#define TC_SA_CONTIN 0x00000100
#define TC_EA_DOUBLE 0x00000200
#define TC_IA_ABLE 0x00000400
#define TC_UA_ABLE 0x00000800
#define TC_SO_ABLE 0x00001000
#define TC_RA_ABLE 0x00002000
#define TC_VA_ABLE 0x00004000

// Return nonzero to continue the enumeration and zero to stop it. From EnumFontFamiliesExW the
// first argument can be cast to ENUMLOGFONTEXW, and the second to NEWTEXTMETRICEXW when
// TRUETYPE_FONTTYPE is set.
typedef int(CALLBACK* FONTENUMPROCW)(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM);

WINBASEAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf);
WINBASEAPI HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                                    DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                                    DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                                    DWORD iPitchAndFamily, LPCWSTR pszFaceName);
// Copies at most c bytes and returns the number stored, zero on failure. With pv null it returns
// the size needed.
WINBASEAPI int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv);

WINBASEAPI BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
// The count c is in characters. The rectangle matters only with ETO_OPAQUE or ETO_CLIPPED, and a
// null lpDx means the font's default spacing.
WINBASEAPI BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString,
                                   UINT c, const INT* lpDx);
WINBASEAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
WINBASEAPI COLORREF WINAPI GetTextColor(HDC hdc);
WINBASEAPI UINT WINAPI SetTextAlign(HDC hdc, UINT align);
WINBASEAPI UINT WINAPI GetTextAlign(HDC hdc);
WINBASEAPI int WINAPI SetTextCharacterExtra(HDC hdc, int extra);
WINBASEAPI int WINAPI GetTextCharacterExtra(HDC hdc);

WINBASEAPI BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm);
WINBASEAPI BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
WINBASEAPI BOOL WINAPI GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int c, LPSIZE lpsz);
// lpnDx receives running totals, not single widths: characters 10, 12 and 9 wide give 10, 22 and
// 31, and a maximum of 25 sets lpnFit to 2. lpSize still measures the whole string.
WINBASEAPI BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent,
                                             LPINT lpnFit, LPINT lpnDx, LPSIZE lpSize);
// Both ends of the range are included, so the buffer needs iLast - iFirst + 1 entries: 95 for
// characters 32 to 126.
WINBASEAPI BOOL WINAPI GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer);
WINBASEAPI BOOL WINAPI GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, LPABC lpABC);
WINBASEAPI DWORD WINAPI GetGlyphIndicesW(HDC hdc, LPCWSTR lpstr, int c, LPWORD pgi, DWORD fl);
WINBASEAPI int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName);
// Reads the character set and face name from lpLogfont; DEFAULT_CHARSET with an empty name
// enumerates the faces of all character sets.
WINBASEAPI int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam,
                                          DWORD dwFlags);

// The faces of a TrueType file or collection, private to the process: the number of faces
// added, 0 for a file that is no usable font.
WINBASEAPI int WINAPI AddFontResourceW(LPCWSTR name);
WINBASEAPI BOOL WINAPI RemoveFontResourceW(LPCWSTR name);

#define CreateFontIndirect CreateFontIndirectW
#define TextOut TextOutW
#define ExtTextOut ExtTextOutW
#define GetTextMetrics GetTextMetricsW

// ---- Display raster operations ---------------------------------------------------------------
#ifndef DSTINVERT
#define DSTINVERT 0x00550009
#define PATINVERT 0x005A0049
#endif

// ---- Bitmaps and memory DCs of the display -----------------------------------------------------
#ifndef SRCAND
#define SRCPAINT 0x00EE0086
// Masked drawing pairs two of these: SRCAND with a mask black where the image goes clears that
// area, then SRCPAINT ORs in an image that is black elsewhere.
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define NOTSRCCOPY 0x00330008
#endif
typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // The distance in bytes between rows, padding included, so step through bmBits by this and not
    // by the width in pixels.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;
static_assert(sizeof(BITMAP) == 24, "BITMAP is 24 bytes");
WINBASEAPI HDC WINAPI CreateCompatibleDC(HDC hdc);
// Pass the window or screen DC, not a fresh memory DC: the latter holds a 1 by 1 monochrome
// bitmap, and a bitmap compatible with it would be monochrome too.
WINBASEAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
WINBASEAPI HBITMAP WINAPI CreateBitmap(int cx, int cy, UINT planes, UINT bpp, const VOID* bits);
// With a null section the pixel memory stored through bits belongs to the bitmap, so the pointer
// dies with DeleteObject and must not be freed separately.
WINBASEAPI HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, VOID** bits, HANDLE section,
                                           DWORD offset);
WINBASEAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop);
WINBASEAPI BOOL WINAPI StretchBlt(HDC hdc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                                  DWORD rop);
WINBASEAPI BOOL WINAPI TransparentBlt(HDC hdc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                                      UINT transparent);
// Returns CLR_INVALID for a point outside the clip region, so check for it before splitting the
// value into channels.
WINBASEAPI COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
WINBASEAPI COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
// The bitmap must not be selected in a DC during the call. With bits null and biBitCount zero it
// only fills in the header, which lets the caller size the buffer for a second call.
WINBASEAPI int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi,
                                UINT usage);
WINBASEAPI HPALETTE WINAPI CreatePalette(const struct tagLOGPALETTE* plpal);
WINBASEAPI HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hpal, BOOL force_background);
// Maps the palette chosen by SelectPalette to the device, so it has to follow that call. GDI_ERROR
// signals failure.
WINBASEAPI UINT WINAPI RealizePalette(HDC hdc);
