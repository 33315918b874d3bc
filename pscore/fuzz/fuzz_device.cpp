#include "fuzz_device.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "events.h"
#include "modeldata/mcb.h"
#include "modeldata/uicb.h"
#include "modeldata/devmode.h"
#include "win/gdi_testing.h"

namespace fuzzcore {
namespace {

// The fuzz targets' printer: the job bytes go nowhere.
BOOL WINAPI Discard(HANDLE, const void*, DWORD) { return TRUE; }

struct McbBlock {
    MCB header;
    BYTE defaults[8192];
};

BOOL WINAPI PrinterData(HANDLE, LPDWORD size, void* buffer) {
    if (!size) return FALSE;
    if (buffer) {
        if (*size < sizeof(PrtStickyInitial)) return FALSE;
        std::memcpy(buffer, &PrtStickyInitial, sizeof(PrtStickyInitial));
    }
    *size = sizeof(PrtStickyInitial);
    return TRUE;
}

McbBlock* Build() {
    static McbBlock block{};
    MCB& m = block.header;
    m.dwTypeId = 105;
    m.dwSize = sizeof(MCB);
    m.dwOSCode = 0x500;
    m.dwRunTimeOffset = kModelRunTimeOffset;
    m.dwUICBSize = kModelUICBSize;
    m.dwDevmodeSize = kModelDevmodeSize;
    m.pModelData = &ModelData0;
    m.pwszModelName = u"Vantor 9410 PS";
    m.pDefaults = block.defaults;
    m.pCoreFuncTable = GetFuncTable(nullptr);
    m.pfnGetModelDataTable = &GetModelDataTable;
    m.pfnModelGetOffsetUICB = &ModelGetOffsetUICB;
    m.pfnModelMergeEnvironment = &ModelMergeEnvironment;
    m.pfnModelDMtoUICB = &ModelDMtoUICB;
    m.pfnGetPrinterDataFromRegistry = &PrinterData;
    static_assert(sizeof(ModelUICB) <= sizeof(block.defaults));
    std::memcpy(block.defaults, &DocStickyInitial, sizeof(DocStickyInitial));
    std::memcpy(block.defaults + kModelDevmodeSize, &PrtStickyInitial, sizeof(PrtStickyInitial));
    return &block;
}

SURFOBJ g_surface{};

}  // namespace

MCB* Model() {
    static McbBlock* block = Build();
    return &block->header;
}

PDEV* Open() {
    WinLayerSetEngWritePrinterSink(&Discard);
    GDIINFO gdi{};
    DEVINFO dev{};
    HSURF patterns[HS_DDI_MAX] = {};
    char16_t name[] = u"Vantor 9410 PS";
    DHPDEV d = PSEnablePDEV(Model(), nullptr, nullptr, HS_DDI_MAX, patterns, sizeof gdi, reinterpret_cast<ULONG*>(&gdi),
                            sizeof dev, &dev, reinterpret_cast<HDEV>(1), name, reinterpret_cast<HANDLE>(0x4711));
    PDEV* pdev = reinterpret_cast<PDEV*>(d);
    if (!pdev) return nullptr;
    pdev->pCoreFuncTable = Model()->pCoreFuncTable;
    char16_t doc[] = u"Fuzz";
    PSStartDoc(Surface(pdev), doc, 1);
    return pdev;
}

void Close(PDEV* pdev) {
    if (!pdev) return;
    PSEndDoc(Surface(pdev), 0);
    PSDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

SURFOBJ* Surface(PDEV* pdev) {
    g_surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    g_surface.hdev = reinterpret_cast<HDEV>(1);
    return &g_surface;
}

}  // namespace fuzzcore
