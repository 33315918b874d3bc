// The platform layer's Windows interface: everything the driver's modules call.
#pragma once
#include "win/types.h"
#include "win/errors.h"
#include "win/devmode.h"
#if __has_include("win/kernel.h")
#include "win/kernel.h"
#endif
#if __has_include("win/module.h")
#include "win/module.h"
#endif
#if __has_include("win/registry.h")
#include "win/registry.h"
#endif
#if __has_include("win/winspool.h")
#include "win/winspool.h"
#endif
#if __has_include("win/wingdi.h")
#include "win/wingdi.h"
#endif
#if __has_include("win/winddiui.h")
#include "win/winddiui.h"
#endif
#if __has_include("win/winuser.h")
#include "win/winuser.h"
#endif
#if __has_include("win/commdlg.h")
#include "win/commdlg.h"
#endif
#if __has_include("win/shellapi.h")
#include "win/shellapi.h"
#endif
#if __has_include("win/mmsystem.h")
#include "win/mmsystem.h"
#endif
#if __has_include("win/winver.h")
#include "win/winver.h"
#endif
