// Option access of the core: settings of a settings block by setting id (remapped through the
// model's MapUItoValues), the model's tables, and the values derived from the model data.
#pragma once
#include "device.h"
#include "filters.h"
#include "modeldata/mcb.h"
#include "modeldata/programs.h"
#include "modeldata/uicb.h"

const PSL2DataBlock* PSModelPSL2Data(const MCB* mcb);
const void* PSModelTable(const MCB* mcb, INT index);
// The value of a setting id in a block of the device's size (remapped through MapUItoValues).
INT PSGetOptionOf(PDEV* pdev, const BYTE* block, DWORD id);
// The int at a setting word (UICBOffset) of a block of the device's size, 0 outside the block.
INT PSGetSettingWord(PDEV* pdev, const BYTE* block, DWORD word);
// Page geometry of the settings copy (both the table's and the oriented one).
void PSUpdatePageGeometry(PDEV* pdev);
// Encapsulated (iOutputDestination 2) or overlay-form (iMacroMode 1) output.
BOOL PSEncapsulatedOrForm(PDEV* pdev, const BYTE* block);
// 1/72-inch units in force (the mode bit without private passthrough).
BOOL PSPointUnits(PDEV* pdev);

// The int at a setting word (UICBOffset) of a block of cbBlock bytes; 0 outside the block.
INT PSGetSettingWord(const MCB* mcb, const BYTE* block, DWORD cbBlock, DWORD word);
// A setting of a block by id, remapped when the model lists it.
INT PSGetOptionOf(const MCB* mcb, const BYTE* block, DWORD cbBlock, DWORD id);
// A setting of the device's settings copy.
INT PSGetOption(PDEV* pdev, DWORD id);
// Stores a (not remapped) value; FALSE when the id has no place in the copy.
BOOL PSSetOption(PDEV* pdev, DWORD id, INT value);
// The settings the drawing calls read on every call, as the copy holds them.
const PSDrawSettings& PSGetDrawSettings(PDEV* pdev);
// The settings copy may have changed (a setting stored, a block taken in, the model's programs
// run): the drawing settings are read again.
void PSSettingsChanged(PDEV* pdev);
// fDownloadingFont of any settings block of the model.
INT PSGetDownloadingFont(const MCB* mcb, const BYTE* block);

// Paper geometry of a block, in 1/256 point: imageable x, y, width, height, paper width and
// length (landscape values when iOrientation is set).  *unitsPerInch receives the model unit.
BOOL PSGetPaperGeometry(PDEV* pdev, const BYTE* block, LONG geometry[6], LONG* unitsPerInch);

// Derived values.
DWORD PSGetPrinterMemory(PDEV* pdev);
INT PSGetFlateLevel(PDEV* pdev);
void PSGetJPEGParams(PDEV* pdev, PSDCTParams* params);
// Compression for an image of bpp bits per pixel, rowBytes bytes per row and rows rows:
// 1 DCT, 2 LZW, 3 Flate, 4 none, other RunLength.
INT PSChooseBitmapCompression(PDEV* pdev, INT bpp, DWORD rowBytes, DWORD rows);
DWORD PSGetGreyWeights(PDEV* pdev);
// Font download thresholds: A and B in points, the count C and the font memory figure.
struct PSFontThresholds {
    LONG lThresholdA;
    LONG lThresholdB;
    LONG lCount;
    LONG lMemory;
};
void PSGetFontThresholds(PDEV* pdev, PSFontThresholds* out);
// Maximum copies: the first MaxCopiesDeps entry whose condition holds (through the core's
// evaluator, slot 29 of the MCB's core table), lowered to the paper source's BinCopiesMap
// limit; 1 when no entry holds.
LONG PSGetMaxCopies(PDEV* pdev);
BOOL PSPassThroughAllowed(PDEV* pdev);
