// A printer DC for the fuzz targets that go the way an application goes: the test graphics DLL
// (PSHOSTGFX.DLL, which drives pagewriter.DLL) installed as "Vantor 9410 PS" in the process's
// layer root, once, and one DC on it.
#pragma once
#include "windows.h"

namespace fuzzdc {

// The DC, or null when the printer cannot be installed (the reason on stderr).
HDC PrinterDC();
// A document open on the DC: a new one every so many inputs (the job file of the port removed
// now and then), so that most inputs cost a page, not a job.
bool InDocument(HDC dc);
// Ends the document at once (an input that may have left it in a state of its own).
void EndDocument(HDC dc);

}  // namespace fuzzdc
