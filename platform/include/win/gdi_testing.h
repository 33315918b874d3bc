// Test hooks of the graphics engine (not part of the Windows interface; tests only).
#pragma once
#include "types.h"

// From now on, after `successful_calls` more successful calls, every EngWritePrinter fails:
// it writes nothing, returns FALSE and sets the last error to `error` (which may be 0).
// WinLayerEngWritePrinterFailureOff() ends it.
WINBASEAPI void WINAPI WinLayerFailEngWritePrinter(DWORD error, DWORD successful_calls);
WINBASEAPI void WINAPI WinLayerEngWritePrinterFailureOff(void);
