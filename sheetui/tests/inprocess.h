// panelcore's parts linked into the test process, with the MCB that the model library builds
// for the installed "Vantor 9410 PS" (its interface table is the installed panelcore.DLL's; the
// tests call the parts of this process with it).
#pragma once
#include "installed.h"
#include "modeldata/mcb.h"
#include "panelcore.h"

namespace pctest {

// The installed setupui.DLL, whose module the model library of this process takes as its own, as
// setupui's does: the model's modules are loaded from the driver directory beside it.
inline HMODULE g_inProcessHost = nullptr;

inline MCB* StartInProcess() {
    InstallPrinters();
    g_inProcessHost = testsupport::load_driver_module("setupui.DLL");
    if (!g_inProcessHost) return nullptr;
    PanelcoreAttach(nullptr);
    ModelLibraryInit(MODEL_SIDE_UI, g_inProcessHost, nullptr);
    return GetModelDataControlBlock(kPrinter.c_str(), nullptr, nullptr);
}

inline void StopInProcess() {
    ModelLibraryTerm();
    PanelcoreDetach();
    if (g_inProcessHost) FreeLibrary(g_inProcessHost);
    g_inProcessHost = nullptr;
}

}  // namespace pctest
