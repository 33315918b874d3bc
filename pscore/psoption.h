// Option access of the core: settings of the device's settings copy by setting id.
#pragma once
#include "pscore.h"

#define OPTION_fLZW 1109
#define OPTION_fOutputProtocol 1111

INT PSGetOption(PDEV* pdev, DWORD id);
INT PSGetFlateLevel(PDEV* pdev);
