// Document and page events (slots 12-15): the document setup, page setup, the document title,
// the shadow copy and what the events ask of the other parts of the core.
#pragma once
#include "device.h"

// ---- document and page events (slots 12-15) ---------------------------------------------------
BOOL WINAPI PSStartDoc(SURFOBJ* surface, LPWSTR docName, DWORD jobId);
BOOL WINAPI PSStartPage(SURFOBJ* surface);
BOOL WINAPI PSSendPage(SURFOBJ* surface);
BOOL WINAPI PSEndDoc(SURFOBJ* surface, FLONG flags);
BOOL PSDocumentSetup(PDEV* pdev);
BOOL PSStartPageOf(PDEV* pdev);
BOOL PSSendPageOf(PDEV* pdev);
// Page setup ("set_sm" line and the pixel scale).
void PSWritePageSetup(PDEV* pdev, BOOL usePrivatePassthrough, BOOL usePointUnits);
// Stores a document name as the escaped 8-bit title (at most 159 bytes, NUL-terminated).
void PSSetDocumentTitle(PDEV* pdev, LPCWSTR name);
// Fills the shadow copy with 0xFF: every setting counts as changed.
void PSInvalidateShadow(PDEV* pdev);
void PSCopyToShadow(PDEV* pdev, const BYTE* block);
inline BYTE* PSShadow(PDEV* pdev) { return reinterpret_cast<BYTE*>(pdev) + pdev->offShadow; }

// ---- work of other parts of the core that the events call ------------------------------------------
// Release of the downloaded-font records.
void PSForgetFonts(PDEV* pdev);
// Finishes a pending font download (EndDoc).
void PSFinishFontDownload(PDEV* pdev);
// The document resource comments of the downloaded fonts.
void PSWriteFontResourceComments(PDEV* pdev);
// Ends an open document setup section ("%%EndSetup").
void PSCloseSetupSection(PDEV* pdev);
// Forgets what the printer holds (graphics state, fonts, sent resources).
void PSForgetPrinterState(PDEV* pdev);
void PSClearResourceSent(PDEV* pdev);
