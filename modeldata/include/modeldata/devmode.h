// Default, validated and merged DEVMODEs, and the moves between the public DEVMODE fields
// and the settings. A "DEVMODE" here is a whole UICB whose first part is the DEVMODE.
#pragma once
#include "modeldata/mcb.h"

// Fills the defaults area of the MCB.
void CreateDefaultDM(MCB* mcb, INT model);
// The user's locale measures in metric units (country code test).
BOOL bIsMetric();

extern "C" {
INT WINAPI ModelMergeEnvironment(MCB* mcb, void* current, const void* input);
INT WINAPI ModelDMtoUICB(MCB* mcb, void* uicb);
INT WINAPI ModelUICBtoDM(MCB* mcb, void* uicb);
INT WINAPI ModelSyncOrientation(MCB* mcb, void* uicb);
INT WINAPI ModelSyncPaperSize(MCB* mcb, void* uicb);
INT WINAPI ModelSyncPaperSource(MCB* mcb, void* uicb);
INT WINAPI ModelSyncCopies(MCB* mcb, void* uicb);
INT WINAPI ModelSyncDuplex(MCB* mcb, void* uicb);
}
