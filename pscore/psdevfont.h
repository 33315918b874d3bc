// Device fonts: the DeviceFont record (fontpack resources, the font database, records made
// from PFM files), its checks, the PFM converter, the font database walk and the TrueType
// substitution table.
#pragma once
#include "windows.h"
#include "win/winddi.h"

#define DEVFONT_KIND_DATABASE 0x53573253u   // "S2WS"
#define DEVFONT_KIND_PFM 0x00010000u

#define DEVFONT_SOFT 0x01           // soft font from a file
#define DEVFONT_OWN_ENCODING 0x02   // not re-encodable
#define DEVFONT_HAS_VERTICAL 0x08   // a vertical variant record follows at cjSize
#define DEVFONT_VERTICAL 0x10
#define DEVFONT_VERTICAL_FONT 0x20  // a separate "-V" font
#define DEVFONT_DBCS_REMAP 0x40

struct DeviceFont {
    DWORD dwKind;
    DWORD dwFontNumber;         // bit n - 1 of the model's enable mask
    DWORD cjSize;
    DWORD dpName;               // PostScript name, NUL-terminated bytes
    DWORD dpIfi;
    DWORD cKernPairs;
    DWORD dpKernPairs;          // FD_KERNINGPAIR entries, ended by an all-zero entry
    DWORD cWidths;              // 256
    DWORD dpWidths;             // u16 widths in 1/1000 em
    DWORD flFlags;              // DEVFONT_*
    EXTTEXTMETRIC etm;
};
static_assert(sizeof(DeviceFont) == 92, "DeviceFont header is 23 dwords");

// Whether a record of at most `available` bytes is sound: every offset inside the record with
// its length, names ended inside it, 256 widths, the kerning list ended inside it, the
// IFIMETRICS and its own names and simulations inside.  A vertical variant is checked too.
BOOL PSCheckDeviceFont(const void* record, ULONG available);

// A DeviceFont record (PSMemAlloc) from a PFM file of the PostScript device; null for a file of
// another device or one whose offsets or counts fall outside it.
DeviceFont* PSConvertPfm(const BYTE* pfm, ULONG size, BOOL isSoftFont);

inline const CHAR* PSDeviceFontName(const DeviceFont* f) {
    return reinterpret_cast<const CHAR*>(f) + f->dpName;
}
inline const IFIMETRICS* PSDeviceFontIfi(const DeviceFont* f) {
    return reinterpret_cast<const IFIMETRICS*>(reinterpret_cast<const BYTE*>(f) + f->dpIfi);
}
inline const USHORT* PSDeviceFontWidths(const DeviceFont* f) {
    return reinterpret_cast<const USHORT*>(reinterpret_cast<const BYTE*>(f) + f->dpWidths);
}

// The font database file: "FONT" at offset 16, the first record's offset at 12; each record a
// 296-byte header {next offset, data size, ...} followed by an "S2WS" DeviceFont.  Only strictly
// increasing offsets inside the file are followed; f(record, size) for each sound record.
#define FONTDB_RECORD_HEADER 296
template <typename F>
ULONG PSWalkFontDataBase(const BYTE* file, ULONG size, F f);

// The substitution table: pairs of NUL-terminated wide texts (TrueType face, device font)
// ended by an empty text, read within `bytes`; a pair without its second text is dropped.
const WCHAR* PSLookupSubstitute(const WCHAR* table, ULONG bytes, const WCHAR* faceName);

// ---- template --------------------------------------------------------------------------------
template <typename F>
ULONG PSWalkFontDataBase(const BYTE* file, ULONG size, F f) {
    if (!file || size < 20 || file[16] != 'F' || file[17] != 'O' || file[18] != 'N' || file[19] != 'T')
        return 0;
    auto u32 = [&](ULONG at) {
        return ULONG(file[at]) | (ULONG(file[at + 1]) << 8) | (ULONG(file[at + 2]) << 16) |
               (ULONG(file[at + 3]) << 24);
    };
    ULONG count = 0;
    ULONG at = u32(12);
    ULONG previous = 0;
    while (at && at > previous && size >= FONTDB_RECORD_HEADER && at <= size - FONTDB_RECORD_HEADER) {
        ULONG next = u32(at), length = u32(at + 4);
        ULONG data = at + FONTDB_RECORD_HEADER;
        if (length == 0 || length > size - data)
            break;
        if ((data & 3) == 0 && length >= sizeof(DeviceFont) && u32(data) == DEVFONT_KIND_DATABASE &&
            PSCheckDeviceFont(file + data, length)) {
            f(reinterpret_cast<const DeviceFont*>(file + data), length);
            ++count;
        }
        previous = at;
        at = next;
    }
    return count;
}

// ---- the device font table (per device) ---------------------------------------------------------
struct PDEV;
struct PSDeviceFontEntry;

// Builds the device's table: fontpack fonts enabled by the model's mask, font-database fonts,
// then the Type 1 soft fonts; and the TrueType substitution table.
void PSLoadDeviceFonts(PDEV* pdev, HDEV hdev);
// Releases the table, the database block and the device's soft-font references.
void PSFreeDeviceFonts(PDEV* pdev);
// The printer data "FontDataBase" names the database file; loaded as data, once per device.
void PSLoadFontDataBase(PDEV* pdev);
typedef void (*PSFontDataBaseCallback)(PDEV* pdev, const DeviceFont* font, ULONG size, void* context);
ULONG PSForEachFontDataBaseRecord(PDEV* pdev, PSFontDataBaseCallback callback, void* context);
void PSFreeFontDataBase(PDEV* pdev);
// Font n of the table (1-based); null outside it.
const PSDeviceFontEntry* PSDeviceFontOf(PDEV* pdev, ULONG number);
// The first resident font of exactly that PostScript name, or 0.
ULONG PSFindDeviceFont(PDEV* pdev, const CHAR* name);
// The resident font of a PostScript name, or of a face name in the wanted style (bold,
// italic); 0 when none.
ULONG PSFindDeviceFontStyle(PDEV* pdev, const CHAR* name, BOOL bold, BOOL italic);
// The device font the substitution table gives a TrueType face, or null.
const WCHAR* PSDeviceSubstitute(PDEV* pdev, const WCHAR* faceName);
// The PFB of a soft font: its byte size (0 when it cannot be mapped) and its download.
ULONG PSSoftFontSize(PDEV* pdev, const PSDeviceFontEntry* font);
BOOL PSDownloadSoftFont(PDEV* pdev, const PSDeviceFontEntry* font);

// Slot 7.
PIFIMETRICS WINAPI PSQueryFont(DHPDEV device, ULONG_PTR file, ULONG face, ULONG_PTR* id);
