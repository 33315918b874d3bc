// The layer's virtual clock for tests: while it is on, GetTickCount, GetMessageTime and the
// window timers move only when the test advances it.
#pragma once
#include "win/types.h"

namespace layer {

// True, with the clock's time in ms, while the virtual clock is on.
bool virtual_clock(DWORD& now_ms);
void set_virtual_clock(bool on, DWORD start_ms);
// Moves the virtual clock to t (never backwards).
void set_virtual_time(DWORD t);

}  // namespace layer
