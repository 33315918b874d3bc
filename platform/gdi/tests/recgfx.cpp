// A printer graphics DLL that records every DDI call it receives and writes a small job
// stream through EngWritePrinter.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "recording.h"
#include "win/winddi.h"

// DRVFN entries (through void* to keep the function-type cast quiet).
#define PFN_OF(f) reinterpret_cast<PFN>(reinterpret_cast<void*>(&f))

namespace {

// Acts as a printer's graphics DLL: DrvEnableDriver hands out a table of the functions here, the
// device, document and text functions log their arguments as text lines through the installed
// sink, and StartDoc, SendPage and EndDoc also write job text to the printer. EnablePDEV makes the
// Pdev that ties these calls together; its pointer travels as the DHPDEV and comes back through
// the surface until DisablePDEV frees it. The globals steer later enables: omitted entries,
// reported version, next id and device font. RecGfxReset restores them but keeps the sink; without
// a sink, lines are dropped.
RecSink g_sink = nullptr;
// Indexed by DDI function index; a true entry keeps that function out of the table DrvEnableDriver
// builds.
bool g_omit[100] = {};
ULONG g_version = DDI_DRIVER_VERSION_NT4;
int g_next_pdev = 1;
bool g_device_font = false;

// One enabled device. The id is a running number, not an address, so expected log lines can be the
// same from run to run. The surface belongs to this module from EnableSurface until
// DisableSurface.
struct Pdev {
    int id;
    HDEV hdev;
    HANDLE printer;
    HSURF surface;
    int pages;
    bool landscape;
};

void rec(const std::string& line) {
    if (g_sink) g_sink(line.c_str());
}

std::string id_of(SURFOBJ* pso) {
    // A null surface or device gives "?", so the call is still logged; otherwise dhpdev must be a
    // Pdev that DisablePDEV has not yet deleted.
    if (!pso || !pso->dhpdev) return "?";
    return std::to_string(reinterpret_cast<Pdev*>(pso->dhpdev)->id);
}

void emit(Pdev* p, const std::string& text) {
    DWORD written = 0;
    // A failed write only adds a log line. The callers return TRUE all the same, so the failure
    // shows in the record and not in the DDI result.
    if (!EngWritePrinter(p->printer, const_cast<char*>(text.data()), (DWORD)text.size(), &written))
        rec("write failed error=" + std::to_string(EngGetLastError()));
}

DHPDEV APIENTRY EnablePDEV(DEVMODEW* pdm, LPWSTR port, ULONG cPat, HSURF* pats, ULONG cjCaps, ULONG* caps,
                           ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR device, HANDLE printer) {
    // Orientation 2 is landscape, and a null DEVMODEW means portrait.
    auto* p = new Pdev{g_next_pdev++, hdev, printer, nullptr, 0, pdm && pdm->dmOrientation == 2};
    rec("DrvEnablePDEV pdev=" + std::to_string(p->id) + " dm=" + rec_dm(pdm) + " port=" + rec_utf8(port) +
        " device=" + rec_utf8(device) + " pat=" + std::to_string(cPat) + " caps=" + std::to_string(cjCaps) +
        " devinfo=" + std::to_string(cjDevInfo) + " printer=" + (printer ? "yes" : "no"));
    for (ULONG i = 0; i < cPat; ++i) pats[i] = nullptr;
    GDIINFO gi{};
    gi.ulVersion = GDI_DRIVER_VERSION;
    gi.ulTechnology = DT_RASPRINTER;
    // The sizes are pixels at 600 per inch. Portrait paper is 4960 x 7014 with 4760 x 6814
    // printable: 100 is lost on each side, 120 at the top and, as 7014 - 120 - 6814, 80 at the
    // bottom. Landscape swaps every pair, so a change to one must be made in the other.
    gi.ulHorzRes = p->landscape ? 6814 : 4760;
    gi.ulVertRes = p->landscape ? 4760 : 6814;
    gi.cBitsPixel = 1;
    gi.cPlanes = 1;
    gi.ulNumColors = 8;
    gi.ulLogPixelsX = gi.ulLogPixelsY = 600;
    gi.ptlPhysOffset = p->landscape ? POINTL{120, 100} : POINTL{100, 120};
    gi.szlPhysSize = p->landscape ? SIZEL{7014, 4960} : SIZEL{4960, 7014};
    // Copies no more than the caller's size or the structure's, whichever is smaller: a short
    // buffer gets the first fields only, and bytes past the structure are left alone.
    std::memcpy(caps, &gi, cjCaps < sizeof gi ? cjCaps : sizeof gi);
    DEVINFO di{};
    di.flGraphicsCaps = GCAPS_BEZIERS;
    di.iDitherFormat = BMF_24BPP;
    di.hpalDefault = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    // The count announces face 1, which QueryFont and QueryFontTree describe under the same flag,
    // so RecGfxDeviceFont has to be called before the device is enabled.
    di.cFonts = g_device_font ? 1 : 0;
    std::memcpy(pdi, &di, cjDevInfo < sizeof di ? cjDevInfo : sizeof di);
    return reinterpret_cast<DHPDEV>(p);
}

VOID APIENTRY CompletePDEV(DHPDEV dhpdev, HDEV hdev) {
    auto* p = reinterpret_cast<Pdev*>(dhpdev);
    // Compares with the handle EnablePDEV was given, so the log tells whether the engine completed
    // the device under the same HDEV.
    rec("DrvCompletePDEV pdev=" + std::to_string(p->id) + (hdev == p->hdev ? " hdev=same" : " hdev=other"));
}

HSURF APIENTRY EnableSurface(DHPDEV dhpdev) {
    auto* p = reinterpret_cast<Pdev*>(dhpdev);
    rec("DrvEnableSurface pdev=" + std::to_string(p->id));
    SIZEL size{4760, 6814};
    p->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), size, BMF_24BPP);
    // If the association fails, the new surface is deleted and the field cleared, so the caller
    // gets null and no stale handle stays in the Pdev.
    if (p->surface && !EngAssociateSurface(p->surface, p->hdev, HOOK_BITBLT | HOOK_TEXTOUT)) {
        EngDeleteSurface(p->surface);
        p->surface = nullptr;
    }
    return p->surface;
}

VOID APIENTRY DisableSurface(DHPDEV dhpdev) {
    auto* p = reinterpret_cast<Pdev*>(dhpdev);
    rec("DrvDisableSurface pdev=" + std::to_string(p->id));
    EngDeleteSurface(p->surface);
    p->surface = nullptr;
}

VOID APIENTRY DisablePDEV(DHPDEV dhpdev) {
    auto* p = reinterpret_cast<Pdev*>(dhpdev);
    rec("DrvDisablePDEV pdev=" + std::to_string(p->id));
    // Ends the life of the DHPDEV that EnablePDEV returned; no later call may use it.
    delete p;
}

BOOL APIENTRY ResetPDEV(DHPDEV old_pdev, DHPDEV new_pdev) {
    auto* o = reinterpret_cast<Pdev*>(old_pdev);
    auto* n = reinterpret_cast<Pdev*>(new_pdev);
    rec("DrvResetPDEV old=" + std::to_string(o->id) + " new=" + std::to_string(n->id));
    // After two pages on the old device, the next SendPage on the new one writes "page 3".
    n->pages = o->pages;  // the new device continues the job
    return TRUE;
}

BOOL APIENTRY StartDoc(SURFOBJ* pso, LPWSTR doc, DWORD job) {
    rec("DrvStartDoc pdev=" + id_of(pso) + " doc=" + rec_utf8(doc) + " job=" + std::to_string(job));
    emit(reinterpret_cast<Pdev*>(pso->dhpdev), "%!start " + rec_utf8(doc) + "\n");
    return TRUE;
}

BOOL APIENTRY StartPage(SURFOBJ* pso) {
    rec("DrvStartPage pdev=" + id_of(pso));
    return TRUE;
}

BOOL APIENTRY SendPage(SURFOBJ* pso) {
    auto* p = reinterpret_cast<Pdev*>(pso->dhpdev);
    rec("DrvSendPage pdev=" + id_of(pso));
    // The count goes up before it is written, so the first page is "page 1". It counts finished
    // pages, as StartPage leaves it alone.
    emit(p, "page " + std::to_string(++p->pages) + (p->landscape ? " landscape\n" : "\n"));
    return TRUE;
}

BOOL APIENTRY EndDoc(SURFOBJ* pso, FLONG fl) {
    rec("DrvEndDoc pdev=" + id_of(pso) + " fl=" + std::to_string(fl));
    // An aborted job gets no trailer, so the job stream itself shows how the document ended.
    if (!(fl & ED_ABORTDOC)) emit(reinterpret_cast<Pdev*>(pso->dhpdev), "%%EOF\n");
    return TRUE;
}

ULONG APIENTRY Escape(SURFOBJ* pso, ULONG esc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
    rec("DrvEscape pdev=" + id_of(pso) + " code=" + std::to_string(esc) + " in=" + std::to_string(cjIn) +
        " out=" + std::to_string(cjOut));
    if (esc == QUERYESCSUPPORT) {
        DWORD code = 0;
        // Input under 4 bytes leaves code at 0, which is answered as unsupported.
        if (cjIn >= 4) std::memcpy(&code, pvIn, 4);
        return code == 15000 ? 1 : 0;
    }
    if (esc == 15100) {  // reads the printer data value "RecValue" through the engine
        DWORD type = 0, needed = 0, value = 0;
        auto* p = reinterpret_cast<Pdev*>(pso->dhpdev);
        DWORD rc = EngGetPrinterData(p->printer, const_cast<LPWSTR>(u"RecValue"), &type, reinterpret_cast<LPBYTE>(&value),
                                     sizeof value, &needed);
        // Failure sets the top bit over the error code: error 2 comes back as 0x80000002, and a
        // value of another type, read without error, as 0x80000000.
        return rc == ERROR_SUCCESS && type == REG_DWORD ? value : 0x80000000u | rc;
    }
    if (esc == 15000) {
        // Copies four characters without a NUL, and only if they fit; the result is 7 either way.
        if (pvOut && cjOut >= 4) std::memcpy(pvOut, "DATA", 4);
        return 7;
    }
    return (ULONG)-1;
}

ULONG APIENTRY DrawEscape(SURFOBJ* pso, ULONG esc, CLIPOBJ* pco, RECTL* prcl, ULONG cjIn, PVOID pvIn) {
    rec("DrvDrawEscape pdev=" + id_of(pso) + " code=" + std::to_string(esc) + " in=" + std::to_string(cjIn) +
        " rect=" + std::to_string(prcl->right) + "x" + std::to_string(prcl->bottom));
    return 4;
}

std::string rect_text(const RECTL& r) {
    // Four 32-bit numbers take at most 11 characters each, so with three commas and the NUL 48 of
    // the 64 bytes are used.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    return buf;
}

// One line: the glyphs with their origins, flags, text, rectangles, colours and the font.
BOOL APIENTRY TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                      BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL*, MIX mix) {
    char buf[128];
    // Fields are written as a space, the name, "=" and the value. Readers cut a value at the next
    // space, so the separators inside values are commas and semicolons.
    std::string line = "DrvTextOut pdev=" + id_of(pso);
    std::snprintf(buf, sizeof buf, " n=%u accel=0x%X", pstro->cGlyphs, pstro->flAccel);
    line += buf;
    line += " g=";
    ULONG count = 0;
    GLYPHPOS* gp = nullptr;
    // Restarts the enumeration, so that the glyphs are read from the first one wherever an earlier
    // reader stopped.
    STROBJ_vEnumStart(pstro);
    STROBJ_bEnum(pstro, &count, &gp);
    // Two glyphs come out as, for example, 201@1000,2000;101@1050,2000: handle, then origin.
    for (ULONG i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof buf, "%s%u@%d,%d", i ? ";" : "", gp[i].hg, gp[i].ptl.x, gp[i].ptl.y);
        line += buf;
    }
    line += " text=";
    // Text drawn by glyph index has no characters, and the pointer is then null. Otherwise one
    // character is read for each glyph, with "?" for anything outside ASCII.
    if (!pstro->pwszOrg) line += "(null)";
    else
        for (ULONG i = 0; i < pstro->cGlyphs; ++i) line += pstro->pwszOrg[i] < 0x80 ? char(pstro->pwszOrg[i]) : '?';
    line += " bk=" + rect_text(pstro->rclBkGround);
    line += " extra=";
    // The list ends at a rectangle whose four sides are all 0. A null list leaves the field empty.
    for (RECTL* r = prclExtra; r && (r->left || r->top || r->right || r->bottom); ++r)
        line += (r == prclExtra ? "" : ";") + rect_text(*r);
    line += " opaque=" + (prclOpaque ? rect_text(*prclOpaque) : std::string("none"));
    // A missing brush is logged as 0xFFFFFFFF, which no 24-bit colour can equal.
    std::snprintf(buf, sizeof buf, " fore=0x%06X back=0x%06X mix=0x%X", pboFore ? pboFore->iSolidColor : 0xFFFFFFFF,
                  pboOpaque ? pboOpaque->iSolidColor : 0xFFFFFFFF, mix);
    line += buf;
    std::snprintf(buf, sizeof buf, " uniq=%u tt=%u fl=0x%X", pfo->iUniq, ULONG(pfo->iTTUniq), pfo->flFontType);
    line += buf;
    line += " clip=" + rect_text(pco->rclBounds);
    rec(line);
    return TRUE;
}

ULONG APIENTRY GetGlyphMode(DHPDEV, FONTOBJ* pfo) {
    rec("DrvGetGlyphMode uniq=" + std::to_string(pfo->iUniq));
    return FO_GLYPHBITS;
}

VOID APIENTRY DisableDriver() { rec("DrvDisableDriver"); }

// One device font, "Rec Device", when RecGfxDeviceFont turned it on: its glyph set has the runs
// of 'a'-'c' (handles 101-103) and 'A'-'C' (201-203) in that order.
struct DeviceFontRecord {
    // Must stay the first member: the name's offset is taken from the start of this record but
    // read from the start of the IFIMETRICS.
    IFIMETRICS ifi;
    WCHAR name[12];
};
PIFIMETRICS APIENTRY QueryFont(DHPDEV, ULONG_PTR, ULONG iFace, ULONG_PTR*) {
    static DeviceFontRecord font = [] {
        DeviceFontRecord f{};
        f.ifi.cjThis = sizeof f;
        f.ifi.dpwszFaceName = offsetof(DeviceFontRecord, name);
        f.ifi.fwdUnitsPerEm = 1000;
        f.ifi.usWinWeight = FW_NORMAL;
        f.ifi.jWinCharSet = ANSI_CHARSET;
        f.ifi.wcDefaultChar = u'a';
        // Ten letters and the NUL make 11 of the 12 units.
        std::memcpy(f.name, u"Rec Device", sizeof u"Rec Device");
        return f;
    }();
    return g_device_font && iFace == 1 ? &font.ifi : nullptr;
}
PVOID APIENTRY QueryFontTree(DHPDEV, ULONG_PTR, ULONG iFace, ULONG iMode, ULONG_PTR*) {
    static HGLYPH lower[3] = {101, 102, 103}, upper[3] = {201, 202, 203};
    // FD_GLYPHSET declares room for one run. The second run lies directly behind it, so that a
    // reader stepping to awcrun[1] lands on it; cjThis covers both and 6 is the sum of the two
    // runs.
    static struct {
        FD_GLYPHSET set;
        WCRUN second;
    } glyphs = {{sizeof glyphs, 0, 6, 2, {{u'a', 3, lower}}}, {u'A', 3, upper}};
    // A single zeroed pair serves as the end mark of an empty kerning list.
    static FD_KERNINGPAIR none[1] = {};
    if (!g_device_font || iFace != 1) return nullptr;
    return iMode == QFT_GLYPHSET ? static_cast<PVOID>(&glyphs.set) : iMode == QFT_KERNPAIRS ? none : nullptr;
}

const DRVFN kAll[] = {
    {INDEX_DrvEnablePDEV, PFN_OF(EnablePDEV)},       {INDEX_DrvCompletePDEV, PFN_OF(CompletePDEV)},
    {INDEX_DrvDisablePDEV, PFN_OF(DisablePDEV)},     {INDEX_DrvEnableSurface, PFN_OF(EnableSurface)},
    {INDEX_DrvDisableSurface, PFN_OF(DisableSurface)}, {INDEX_DrvResetPDEV, PFN_OF(ResetPDEV)},
    {INDEX_DrvStartDoc, PFN_OF(StartDoc)},           {INDEX_DrvStartPage, PFN_OF(StartPage)},
    {INDEX_DrvSendPage, PFN_OF(SendPage)},           {INDEX_DrvEndDoc, PFN_OF(EndDoc)},
    {INDEX_DrvEscape, PFN_OF(Escape)},               {INDEX_DrvDrawEscape, PFN_OF(DrawEscape)},
    {INDEX_DrvDisableDriver, PFN_OF(DisableDriver)},  {INDEX_DrvTextOut, PFN_OF(TextOut)},
    {INDEX_DrvGetGlyphMode, PFN_OF(GetGlyphMode)},   {INDEX_DrvQueryFont, PFN_OF(QueryFont)},
    {INDEX_DrvQueryFontTree, PFN_OF(QueryFontTree)},
};
// Has room for every entry of kAll and static storage, because DrvEnableDriver passes out its
// address rather than a copy.
DRVFN g_table[sizeof kAll / sizeof kAll[0]];

}  // namespace

BOOL APIENTRY DrvEnableDriver(ULONG version, ULONG cj, DRVENABLEDATA* ded) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "DrvEnableDriver version=0x%X size=%u", version, cj);
    rec(buf);
    ULONG n = 0;
    // Kept entries are packed to the front. With DrvTextOut omitted, 16 of the 17 are copied and c
    // is 16, so an entry left behind by an earlier enable is not counted.
    for (const DRVFN& f : kAll)
        if (!g_omit[f.iFunc]) g_table[n++] = f;
    ded->iDriverVersion = g_version;
    ded->c = n;
    ded->pdrvfn = g_table;
    return TRUE;
}

BOOL APIENTRY DrvQueryDriverInfo(DWORD mode, PVOID buf, DWORD cb, PDWORD needed) {
    rec("DrvQueryDriverInfo mode=" + std::to_string(mode));
    *needed = 4;
    // The needed size is already stored at this point, so a caller whose buffer is too short still
    // learns that 4 bytes are required.
    if (mode != DRVQUERY_USERMODE || cb < 4) return FALSE;
    *static_cast<DWORD*>(buf) = 1;
    return TRUE;
}

HINSTANCE g_self = nullptr;
BOOL WINAPI entry(HINSTANCE self, DWORD reason, LPVOID) {
    // Kept for RecGfxModulePath; a null module handle there would name the program's file instead
    // of this DLL.
    if (reason == DLL_PROCESS_ATTACH) g_self = self;
    return TRUE;
}
WIN_ENTRY_POINT(entry)

// The DLL's own file name, from which a graphics DLL finds its driver directory.
DWORD WINAPI RecGfxModulePath(LPWSTR out, DWORD size) { return GetModuleFileNameW(g_self, out, size); }

void WINAPI RecGfxSetSink(RecSink sink) { g_sink = sink; }
void WINAPI RecGfxOmit(ULONG index) {
    // An index of 100 or more is ignored, which keeps the write inside g_omit.
    if (index < 100) g_omit[index] = true;
}
void WINAPI RecGfxSetVersion(ULONG version) { g_version = version; }
void WINAPI RecGfxDeviceFont(BOOL on) { g_device_font = on; }
// Leaves the sink installed and devices already enabled untouched. Ids start at 1 again, so each
// test can expect the same numbers.
void WINAPI RecGfxReset() {
    for (bool& o : g_omit) o = false;
    g_version = DDI_DRIVER_VERSION_NT4;
    g_next_pdev = 1;
    g_device_font = false;
}

WIN_EXPORTS_BEGIN
WIN_EXPORT("DrvEnableDriver", 1, DrvEnableDriver)
WIN_EXPORT("DrvQueryDriverInfo", 2, DrvQueryDriverInfo)
WIN_EXPORT("RecGfxSetSink", 3, RecGfxSetSink)
WIN_EXPORT("RecGfxOmit", 4, RecGfxOmit)
WIN_EXPORT("RecGfxReset", 5, RecGfxReset)
WIN_EXPORT("RecGfxSetVersion", 6, RecGfxSetVersion)
WIN_EXPORT("RecGfxModulePath", 7, RecGfxModulePath)
WIN_EXPORT("RecGfxDeviceFont", 8, RecGfxDeviceFont)
WIN_EXPORTS_END
