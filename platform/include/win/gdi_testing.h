// Test hooks of the graphics engine (not part of the Windows interface; tests only).
#pragma once
#include "types.h"

// From now on, after `successful_calls` more successful calls, every EngWritePrinter fails:
// it writes nothing, returns FALSE and sets the last error to `error` (which may be 0).
// WinLayerEngWritePrinterFailureOff() ends it.
WINBASEAPI void WINAPI WinLayerFailEngWritePrinter(DWORD error, DWORD successful_calls);
WINBASEAPI void WINAPI WinLayerEngWritePrinterFailureOff(void);

// From now on every EngWritePrinter that gets past its argument checks and the failure above
// hands its bytes to `sink` in place of the printer's job, and returns what the sink returns (a
// sink that fails sets the last error). A null sink sends them to the job again.
typedef BOOL(WINAPI* PFN_WinLayerEngWritePrinterSink)(HANDLE hPrinter, const void* data, DWORD size);
WINBASEAPI void WINAPI WinLayerSetEngWritePrinterSink(PFN_WinLayerEngWritePrinterSink sink);

// Drawing objects as the engine hands them to a driver (the winddi.h records).
struct _PATHOBJ;
struct _CLIPOBJ;
struct _BRUSHOBJ;
struct _XFORMOBJ;
struct _XLATEOBJ;
struct _SURFOBJ;
struct _POINTFIX;
struct _XFORML;
struct _RECTL;
// A path (freed with EngDeletePath). WinLayerPathAdd kinds: 0 move to (one point), 1 lines,
// 2 Béziers (three points each), 3 close the figure, 4 a raw record whose flags are the high
// word of count and whose point count is its low word.
WINBASEAPI struct _PATHOBJ* WINAPI WinLayerPathCreate(void);
WINBASEAPI BOOL WINAPI WinLayerPathAdd(struct _PATHOBJ* ppo, ULONG kind, const struct _POINTFIX* points, ULONG count);
// A clip region of rectangles as seen by a drawing with the given bounds.
WINBASEAPI struct _CLIPOBJ* WINAPI WinLayerClipCreate(const struct _RECTL* rects, ULONG count, const struct _RECTL* draw);
WINBASEAPI VOID WINAPI WinLayerClipDelete(struct _CLIPOBJ* pco);
// A brush: solid colour (0xFFFFFFFF for none), hatch index, XLATEOBJ table, pattern surface
// (copied) and the driver's realize call with its target surface.
typedef BOOL(APIENTRY* PFN_WinLayerRealizeBrush)(struct _BRUSHOBJ*, struct _SURFOBJ*, struct _SURFOBJ*,
                                                  struct _SURFOBJ*, struct _XLATEOBJ*, ULONG);
WINBASEAPI struct _BRUSHOBJ* WINAPI WinLayerBrushCreate(ULONG solid, ULONG hatch, const ULONG* palette,
                                                        ULONG cPalette, const struct _SURFOBJ* pattern,
                                                        PFN_WinLayerRealizeBrush realize, struct _SURFOBJ* target);
WINBASEAPI VOID WINAPI WinLayerBrushDelete(struct _BRUSHOBJ* pbo);
WINBASEAPI struct _XFORMOBJ* WINAPI WinLayerXformCreate(const struct _XFORML* m);
WINBASEAPI VOID WINAPI WinLayerXformDelete(struct _XFORMOBJ* pxo);

// Text objects: a FONTOBJ realized for a LOGFONTW at a resolution (freed with
// WinLayerFontDelete), and a STROBJ of glyphs at origins with their text (one unit per glyph,
// or null) and flags.
struct _FONTOBJ;
struct _STROBJ;
struct tagLOGFONTW;
struct _POINTL;
WINBASEAPI struct _FONTOBJ* WINAPI WinLayerFontCreate(const struct tagLOGFONTW* lf, LONG dpi);
WINBASEAPI VOID WINAPI WinLayerFontDelete(struct _FONTOBJ* pfo);
WINBASEAPI struct _STROBJ* WINAPI WinLayerStrCreate(struct _FONTOBJ* pfo, const ULONG* glyphs,
                                                    const struct _POINTL* origins, ULONG count, const WCHAR* text,
                                                    ULONG accel, const struct _RECTL* background);
WINBASEAPI VOID WINAPI WinLayerStrDelete(struct _STROBJ* pstro);
