// Default DEVMODE of a model and the moves between the public DEVMODE and the settings.
#include <cstring>
#include "modeldata/devmode.h"

namespace {

DriverDevmode* DM(void* uicb) { return static_cast<DriverDevmode*>(uicb); }
PrtSettings* PS(const MCB* mcb, void* uicb) {
    return reinterpret_cast<PrtSettings*>(static_cast<BYTE*>(uicb) + mcb->dwDevmodeSize);
}
RunTimeSettings* RT(const MCB* mcb, void* uicb) {
    return reinterpret_cast<RunTimeSettings*>(static_cast<BYTE*>(uicb) + mcb->dwRunTimeOffset);
}

}  // namespace

BOOL bIsMetric() {
    WCHAR text[16] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) <= 0) return FALSE;
    INT code = 0;
    for (const WCHAR* p = text; *p >= u'0' && *p <= u'9' && code < 100000; ++p) code = code * 10 + (*p - u'0');
    if (!text[0] || text[0] < u'0' || text[0] > u'9') return FALSE;
    if (code == 1 || code == 2 || (code >= 50 && code <= 59) || (code >= 500 && code <= 599)) return FALSE;
    return TRUE;
}

void CreateDefaultDM(MCB* mcb, INT model) {
    BYTE* area = mcb->pDefaults;
    const ModelData* root = mcb->pModelData;
    std::memcpy(area, root->pDocStickyInitial, root->dwDevmodeSize);
    DriverDevmode* d = DM(area);
    if (d->dm.dmPaperSize == 0) d->dm.dmPaperSize = bIsMetric() ? DMPAPER_A4 : DMPAPER_LETTER;
    std::memcpy(d->dm.dmDeviceName, DeviceNameTable[model].szName, sizeof d->dm.dmDeviceName);
    std::memcpy(d->hdr.szDeviceName, DeviceNameTable[model].szName, sizeof d->hdr.szDeviceName);
    d->hdr.iPrinterIndex = model;
    d->hdr.iPublicDevmodeSize = mcb->dwDevmodeSize;
    d->hdr.iPrivateDevmodeSize = mcb->dwUICBSize;
    d->hdr.iOffsetPS = mcb->dwDevmodeSize;
    d->hdr.iOffsetSS = mcb->dwRunTimeOffset;
    d->dm.dmDriverVersion = WORD(root->dwDriverVersion);
    d->dm.dmDriverExtra = WORD(mcb->dwDevmodeSize - kPublicDevmodeSize);

    std::memcpy(PS(mcb, area), root->pPrtStickyInitial, sizeof(PrtSettings));
    RT(mcb, area)->iPrinterClass = INT(mcb->iPDLKind);
    RT(mcb, area)->iWinVersion = INT(mcb->dwOSCode);

    const AddOnRecord* rec = MCBAddOns(mcb);
    for (DWORD i = 0; i < mcb->nAddOns; ++i) {
        const AddOnTableHead* t = static_cast<const AddOnTableHead*>(rec[i].pFuncTable);
        if (!t) continue;
        const DWORD at[3] = {rec[i].dwDocBlockOffset, rec[i].dwPrtBlockOffset, rec[i].dwRunBlockOffset};
        for (int b = 0; b < 3; ++b)
            if (t->cbBlock[b] && t->pBlockDefaults[b]) std::memcpy(area + at[b], t->pBlockDefaults[b], t->cbBlock[b]);
    }
}

INT WINAPI ModelDMtoUICB(MCB* mcb, void* uicb) {
    if (!mcb || !uicb) return 0;
    if (uicb == mcb->pDefaults) {
        // The defaults area only: the country follows the locale on the interface side, and
        // the watermark position is shown in millimetres.
        PS(mcb, uicb)->iCountry = ModelLibrarySide() == MODEL_SIDE_UI ? bIsMetric() : 0;
        if (INT* wm = GetWatermarkDS(uicb, mcb)) wm[5] = 1;
    }
    return 1;
}

INT WINAPI ModelUICBtoDM(MCB* mcb, void* uicb) { return mcb && uicb ? 1 : 0; }
INT WINAPI ModelMergeEnvironment(MCB* mcb, void* current, const void* input) { return 1; }
INT WINAPI ModelSyncOrientation(MCB* mcb, void* uicb) { return 0; }
INT WINAPI ModelSyncPaperSize(MCB* mcb, void* uicb) { return 0; }
INT WINAPI ModelSyncPaperSource(MCB* mcb, void* uicb) { return 0; }
INT WINAPI ModelSyncCopies(MCB* mcb, void* uicb) { return 0; }
INT WINAPI ModelSyncDuplex(MCB* mcb, void* uicb) { return 0; }
