// Settings of a device by setting id, the model's PSL2Data block, the page geometry of the
// settings copy and the graphics-side dependency-expression evaluator.
#include <cstring>

#include "device.h"
#include "interp.h"
#include "settings.h"
#include "modeldata/depexpr.h"
#include "modeldata/mcb.h"
#include "modeldata/programs.h"

const void* PSModelTable(const MCB* mcb, INT index) {
    if (!mcb || !mcb->pfnGetModelDataTable)
        return nullptr;
    return mcb->pfnGetModelDataTable(mcb->pModelData, index, nullptr);
}

const PSL2DataBlock* PSModelPSL2Data(const MCB* mcb) {
    const void* field = PSModelTable(mcb, 59);
    return field ? *static_cast<const PSL2DataBlock* const*>(field) : nullptr;
}

INT PSSettingWordOf(PDEV* pdev, const BYTE* block, DWORD word) {
    return PSGetSettingWord(pdev->pMCB, block, pdev->cbSettings, word);
}

INT PSSettingOf(PDEV* pdev, const BYTE* block, DWORD id) {
    return PSGetOptionOf(pdev->pMCB, block, pdev->cbSettings, id);
}

INT PSSetting(PDEV* pdev, DWORD id) { return PSGetOption(pdev, id); }

BOOL PSSetSetting(PDEV* pdev, DWORD id, INT value) { return PSSetOption(pdev, id, value); }

BOOL PSEncapsulatedOrForm(PDEV* pdev, const BYTE* block) {
    return PSSettingOf(pdev, block, SET_iOutputDestination) == 2 || PSSettingOf(pdev, block, SET_iMacroMode) == 1;
}

BOOL PSPointUnits(PDEV* pdev) { return (pdev->fMode & PSMODE_POINT_UNITS) && !pdev->dev.fPrivatePassthrough; }

// The table's geometry (landscape values in landscape) and the one oriented for the job, whose
// pairs are exchanged again in landscape (the sheet as it lies in the printer).
void PSUpdatePageGeometry(PDEV* pdev) {
    LONG v[6] = {0, 0, 0, 0, 0, 0};
    LONG units = 300;
    PSGetPaperGeometry(pdev, pdev->pSettings, v, &units);
    PSPageGeometry& g = pdev->geometry;
    g.xImageable = v[0];
    g.yImageable = v[1];
    g.cxImageable = v[2];
    g.cyImageable = v[3];
    g.cxPaper = v[4];
    g.cyPaper = v[5];
    PSPageGeometry& o = pdev->geometryJob;
    o = g;
    if (PSSetting(pdev, SET_iOrientation) != 0) {
        o.xImageable = g.yImageable;
        o.yImageable = g.xImageable;
        o.cxImageable = g.cyImageable;
        o.cyImageable = g.cxImageable;
        o.cxPaper = g.cyPaper;
        o.cyPaper = g.cxPaper;
    }
}

// ---- dependency expressions --------------------------------------------------------------------------


// The model library's evaluator with the graphics side's operators: what an expression
// cannot compute (a division by 0, an address outside the block, a pop of an empty stack)
// makes it false, and a push onto a full stack is dropped.
INT WINAPI PSEvaluateDependencies(const MCB* mcb, DependencyExpression expression, void* block1, void* block2,
                                  INT parameter) {
    return EvaluateExpression(DEP_SIDE_GRAPHICS, mcb, expression, block1, block2, parameter, 0);
}
