// A printer DC for the fuzz targets that go the way an application goes: the test graphics DLL
// (PSHOSTGFX.DLL, which drives pagewriter.DLL) installed as "Vantor 9410 PS" in the process's
// layer root, once, and one DC on it.
#pragma once
#include "windows.h"

namespace fuzzdc {

// The DC, or null when the printer cannot be installed (the reason on stderr).
HDC PrinterDC();
// Removes the job file of the printer's port every so many documents.
void TrimPort();

}  // namespace fuzzdc
