// Stand-in for a module that the MCB only loads (langpack, fontpack, a core without its
// table export, the host library itself).
#include "windows.h"

namespace {
LONG WINAPI StandInCalls() { return 0; }
}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("StandInCalls", 1, StandInCalls)
WIN_EXPORTS_END
