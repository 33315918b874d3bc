// Default, validated and merged DEVMODEs, and the moves between the public DEVMODE fields
// and the settings. A "DEVMODE" here is a whole UICB of the MCB's size whose first part is
// the DEVMODE; an input DEVMODE of ModelMergeEnvironment may be anything whose dmSize +
// dmDriverExtra bytes are readable.
#pragma once
#include "modeldata/depexpr.h"

// Fills the defaults area of the MCB.
void CreateDefaultDM(MCB* mcb, INT model);
// The user's locale measures in metric units (country code test).
BOOL bIsMetric();

extern "C" {
INT WINAPI ModelMergeEnvironment(MCB* mcb, void* current, const void* input);
INT WINAPI ModelDMtoUICB(MCB* mcb, void* uicb);
INT WINAPI ModelUICBtoDM(MCB* mcb, void* uicb);
INT WINAPI ModelSyncOrientation(MCB* mcb, void* uicb);
INT WINAPI ModelSyncPaperSize(MCB* mcb, void* uicb);
INT WINAPI ModelSyncPaperSource(MCB* mcb, void* uicb);
INT WINAPI ModelSyncCopies(MCB* mcb, void* uicb);
INT WINAPI ModelSyncDuplex(MCB* mcb, void* uicb);
}

// Repairs every field of a DEVMODE (the public fields against the model's tables, the
// private header, the private settings, the settings that follow the public fields) and runs the DEVMODE
// dependency step; returns its result.
INT ModelValidateEnvironment(MCB* mcb, void* devmode);
// Brings every private document setting of a DEVMODE into its valid set (the positions of its
// list, the range of its spinner, 0 or 1 for a check box; texts end inside their buffers) and
// resets the run-time states kept there; a value outside its set takes the default.
void ModelRepairDocSettings(const MCB* mcb, void* devmode);
// The same for the printer settings (PrtSticky); 0 stays, as a printer without stored
// settings has every printer setting 0.
void ModelRepairPrinterSettings(const MCB* mcb, void* printerSettings);
// The range of a list, spinner or scroll-bar setting at an offset of DocSettings or (printer)
// PrtSettings; FALSE for a field without one.
BOOL ModelSettingRange(BOOL printer, DWORD offset, LONG* min, LONG* max);
// The driver's DEVMODE: dmSize 220 and dmSize + dmDriverExtra = the MCB's DEVMODE size.
BOOL IsOurDevmode(const MCB* mcb, const void* devmode);

// Value maps and tables.
LONG MapValue(LONG value, INT direction, const ValueMapRow* map, LONG def, BOOL* notFound);
LONG MapBinValue(MCB* mcb, void* uicb, LONG value, INT direction, LONG def, BOOL* notFound);
LONG MapPaperValue(MCB* mcb, void* uicb, LONG value, INT direction, LONG def, BOOL* notFound);
LONG MapRange(LONG value, LONG minimum, LONG maximum, BOOL* clamped);
// Paper conversion with the tray fix-up; returns the destination's iPaperSize (directions 1
// and 3) or dmPaperSize (0 and 2).
LONG ModelGetPaperSize(MCB* mcb, void* dst, const void* src, INT direction, LONG def, BOOL* flag);
// Tray fix-up: the tray (a DMBIN value) that takes the paper (a DMPAPER value).
LONG ModelFixTray(MCB* mcb, LONG tray, LONG paper, BOOL* notFound);
// Page size and margins of the current paper and orientation, in 1/300 inch.
void GetPaperSizeAndMargins(MCB* mcb, const void* uicb, SIZE* size, POINT* margins);
LONG GetDMPaperSize(MCB* mcb, const void* uicb);
INT ModelGetPaperName(MCB* mcb, INT row, LPWSTR buffer);   // buffer of 33 characters

// Limits and defaults.
LONG ModelGetMaxCopies(MCB* mcb, const void* devmode);
LONG ModelGetMaxDeviceCopies(MCB* mcb, const void* devmode);
BOOL ModelHasDuplex(MCB* mcb, const void* devmode);
BOOL ModelHasCollator(MCB* mcb, const void* devmode);
LONG ModelGetDefaultDuplex(MCB* mcb);
LONG ModelGetDefaultCollate(MCB* mcb);
LONG ModelGetDefaultTTOption(MCB* mcb);
LONG ModelGetDefaultOrientation(MCB* mcb);
LONG ModelGetDefaultSource(MCB* mcb);
LONG ModelGetDefaultResolution(MCB* mcb);
LONG ModelGetDefaultColour(MCB* mcb);
LONG ModelGetMaxPaperWidth(MCB* mcb);
LONG ModelGetMinPaperWidth(MCB* mcb);
LONG ModelGetMaxPaperLength(MCB* mcb);
LONG ModelGetMinPaperLength(MCB* mcb);
// The DEVMODE dependency step (paper-bound job finishing, poster scale, scale factor, the
// model's DEVMODE program); returns the program's result (1 without one).
INT ModelRunDevmodeDeps(MCB* mcb, void* uicb, INT param);

// The DEVMODE of a job that jobplayer replays (JFReplayMark: dmFields 0x600000, "VKM " and
// "DSPL" in dmDisplayFlags and dmDisplayFrequency).
BOOL HasJFReplayMark(const DEVMODEW* devmode);
