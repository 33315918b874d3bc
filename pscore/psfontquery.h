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

// The glyph set of a device font: a DBCS code-page table of fontpack, else the default set.
// Shared by every device under the glyph-set semaphore; freed at detach.
FD_GLYPHSET* PSDeviceGlyphSet(PDEV* pdev, const DeviceFont* font);
void PSFreeGlyphSets();
// A device font's width of a code, in 1/1000 em.
ULONG PSDeviceCharWidth(const DeviceFont* font, ULONG code);
