// The engine's font questions about device fonts (slots 8, 9, 11) and the glyph-set cache.
#pragma once
#include "windows.h"
#include "win/winddi.h"

struct PDEV;
struct DeviceFont;

PVOID WINAPI PSQueryFontTree(DHPDEV device, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id);
LONG WINAPI PSQueryFontData(DHPDEV device, FONTOBJ* font, ULONG mode, HGLYPH hg, GLYPHDATA* gd, PVOID pv,
                            ULONG cjSize);
BOOL WINAPI PSQueryAdvanceWidths(DHPDEV device, FONTOBJ* font, ULONG mode, HGLYPH* hg, PVOID widths, ULONG count);
ULONG WINAPI PSFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG mode, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                              PVOID pvOut);

// A face into the job for DOWNLOADFACE: an input of 1 to 1,027 bytes is refused; 1,028 bytes and
// more hold a glyph list (a count and 256 handles) for a whole-font download.
BOOL PSDownloadFace(PDEV* pdev, FONTOBJ* font, ULONG cjIn, const void* pvIn);

// The glyph set of a device font: a DBCS code-page table of fontpack, else the default set.
// Shared by every device under the glyph-set semaphore; freed at detach.
FD_GLYPHSET* PSDeviceGlyphSet(PDEV* pdev, const DeviceFont* font);
void PSFreeGlyphSets();
// A device font's width of a code, in 1/1000 em.
ULONG PSDeviceCharWidth(const DeviceFont* font, ULONG code);
