// panelcore's parts linked into the test process, with the MCB that the model library builds
// for the installed "Vantor 9410 PS" (its interface table is the built panelcore.DLL's; the
// tests call the parts of this process with it).
#pragma once
#include "installed.h"
#include "modeldata/mcb.h"
#include "panelcore.h"

namespace pctest {

inline MCB* StartInProcess() {
    InstallPrinters();
    PanelcoreAttach(nullptr);
    ModelLibraryInit(MODEL_SIDE_UI, nullptr, nullptr);
    return GetModelDataControlBlock(kPrinter.c_str(), nullptr, nullptr);
}

inline void StopInProcess() {
    ModelLibraryTerm();
    PanelcoreDetach();
}

}  // namespace pctest
