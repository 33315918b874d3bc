#include "psoption.h"
INT PSGetOption(PDEV*, DWORD) { return 0; }
INT PSGetFlateLevel(PDEV*) { return -1; }
