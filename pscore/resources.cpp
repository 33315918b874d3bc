// Type-259 PostScript text resources: looked up in fontpack, then langpack, then pagewriter.
#include "writers.h"
#include "device.h"
#include "settings.h"
#include "modeldata/mcb.h"

namespace {
HMODULE g_module = nullptr;   // pagewriter's own module, stored by GetFuncTable

const CHAR* FindIn(HMODULE module, DWORD id, DWORD* length) {
    if (!module)
        return nullptr;
    ULONG size = 0;
    const BYTE* data = static_cast<const BYTE*>(EngFindResource(module, static_cast<int>(id), PS_RESOURCE_TYPE, &size));
    // A 2-byte prefix, the text, a final NUL; an empty resource counts as missing.
    if (!data || size <= 3 || data[size - 1] != 0)
        return nullptr;
    *length = size - 3;
    return reinterpret_cast<const CHAR*>(data + 2);
}
}  // namespace

void PSSetCoreModule(HMODULE module) { g_module = module; }
HMODULE PSCoreModule() { return g_module; }

const CHAR* PSFindResource(PDEV* pdev, DWORD id, DWORD* length) {
    DWORD dummy = 0;
    if (!length)
        length = &dummy;
    *length = 0;
    if (pdev && PSEncapsulatedOrForm(pdev, pdev->pSettings)) {
        if (id == 1)
            id = 2;
        else if (id == 3)
            id = 22;
    }
    MCB* mcb = pdev ? pdev->pMCB : nullptr;
    const CHAR* text = nullptr;
    if (mcb)
        text = FindIn(mcb->hFontPack, id, length);
    if (!text && mcb)
        text = FindIn(mcb->hLangPack, id, length);
    if (!text)
        text = FindIn(g_module, id, length);
    return text;
}

BOOL PSWriteResource(PDEV* pdev, DWORD id) {
    if (!pdev || (pdev->fMode & PSMODE_ABORT))
        return FALSE;
    DWORD length = 0;
    const CHAR* text = PSFindResource(pdev, id, &length);
    if (!text)
        return FALSE;
    return PSWrite(pdev, text, length, PSWRITE_DRIVER);
}
