// Set-up of the filters that live in their own files.
#pragma once
#include "device.h"
#include "filters.h"

void PSSetupDCTFilter(PDEV* pdev, PSFilter* node, const PSDCTParams* params);
void PSSetupFlateFilter(PDEV* pdev, PSFilter* node, INT level);
