// Option access of the core: settings of a settings block by setting id (remapped through the
// model's MapUItoValues), the model's tables, and the values derived from the model data.
#pragma once
#include "device.h"
#include "filters.h"
#include "modeldata/mcb.h"
#include "modeldata/programs.h"

const PSL2DataBlock* PSModelPSL2Data(const MCB* mcb);
const void* PSModelTable(const MCB* mcb, INT index);
// The value of a setting id in a block of the device (remapped through MapUItoValues).
INT PSSettingOf(PDEV* pdev, const BYTE* block, DWORD id);
INT PSSetting(PDEV* pdev, DWORD id);
BOOL PSSetSetting(PDEV* pdev, DWORD id, INT value);
// The int at a setting word (UICBOffset) of a block, 0 outside the block.
INT PSSettingWordOf(PDEV* pdev, const BYTE* block, DWORD word);
// Page geometry of the settings copy (both the table's and the oriented one).
void PSUpdatePageGeometry(PDEV* pdev);
// Encapsulated (iOutputDestination 2) or overlay-form (iMacroMode 1) output.
BOOL PSEncapsulatedOrForm(PDEV* pdev, const BYTE* block);
// 1/72-inch units in force (the mode bit without private passthrough).
BOOL PSPointUnits(PDEV* pdev);

// Setting ids the core reads.
enum PSSettingId : DWORD {
    SET_iOrientation = 1001, SET_iPaperSize = 1002, SET_iPaperWidth = 1003, SET_iPaperHeight = 1004,
    SET_iCopies = 1005, SET_iPaperSource = 1006, SET_iColour = 1007, SET_iDuplex = 1008,
    SET_iResolution = 1015, SET_fEdge2Edge = 1016, SET_iScale = 1017, SET_iScalePosition = 1018,
    SET_fMirror = 1019, SET_fNegative = 1020, SET_wRotation = 1021, SET_iMultiImage = 1023,
    SET_fMultiSeparatorLines = 1027, SET_iMacroMode = 1029, SET_fDownloadingFont = 1033,
    SET_iOutputDestination = 1036, SET_fSendHeader = 1100, SET_fErrHandler = 1101,
    SET_fPassThrough = 1102, SET_fDSC = 1103, SET_fPerPage = 1107, SET_fLZW = 1109,
    SET_fOutputProtocol = 1111, SET_iRedLevel = 1114, SET_iGreenLevel = 1115, SET_iBlueLevel = 1116,
    SET_fBitmapSmoothing = 1113, SET_iBright = 1117, SET_iContrast = 1118, SET_iColourAtDriver = 1119, SET_iColourModel = 1120,
    SET_fAllColoursToBlack = 1121,
    SET_fRotatedLandscape = 1122, SET_iMacroFileSize = 1123, SET_iPrinterMemory = 2003,
    SET_DevHTInfo = 2006, SET_iScreenFrequency = 2060, SET_iScreenAngle = 2061,
    SET_iSpotFunction = 2062, SET_fJobControl = 2065,
    SET_iJobFinishType = 3106, SET_iInstructionMode = 3107, SET_iRepeatNumber = 3108,
    SET_iPhysicalPageNumber = 3109, SET_iTotalSheets = 3110, SET_iSheetNumber = 3111,
    SET_iPlannedSheets = 3112, SET_hPrinter = 3113, SET_iCopyNumber = 3114, SET_iBlankSheet = 3115,
    SET_fFormsSent = 3204,
};


#define OPTION_iOrientation 1001
#define OPTION_iPaperSize 1002
#define OPTION_iPaperSource 1006
#define OPTION_iPaperWidth 1003
#define OPTION_iPaperHeight 1004
#define OPTION_iResolution 1015
#define OPTION_fEdge2Edge 1016
#define OPTION_fDownloadingFont 1033
#define OPTION_fPassThrough 1102
#define OPTION_fLZW 1109
#define OPTION_fCompressBitmaps 1110
#define OPTION_fOutputProtocol 1111
#define OPTION_iPrinterMemory 2003

// The int at a setting word (UICBOffset) of a block of cbBlock bytes; 0 outside the block.
INT PSGetSettingWord(const MCB* mcb, const BYTE* block, DWORD cbBlock, DWORD word);
// A setting of a block by id, remapped when the model lists it.
INT PSGetOptionOf(const MCB* mcb, const BYTE* block, DWORD cbBlock, DWORD id);
// A setting of the device's settings copy.
INT PSGetOption(PDEV* pdev, DWORD id);
// Stores a (not remapped) value; FALSE when the id has no place in the copy.
BOOL PSSetOption(PDEV* pdev, DWORD id, INT value);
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
