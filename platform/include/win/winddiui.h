// The printer interface DLL contract: what the spooler and the common property-sheet host
// (COMPSTUI) hand a printer interface DLL, and the DocumentProperties and DeviceCapabilities
// numbers.
#pragma once
#include "types.h"
#include "devmode.h"

// DocumentProperties modes.
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
// The DM_IN_ and DM_OUT_ names below are aliases for the four bits above, so either spelling
// combines: DM_IN_BUFFER | DM_OUT_BUFFER is 8 | 2 = 10. Two aliases of one bit cannot both be case
// labels in a switch.
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE
#define DM_ADVANCED 0x10
#define DM_NOPERMISSION 0x20
#define DM_USER_DEFAULT 0x40

// DeviceCapabilities numbers.
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_BINADJUST 19
#define DC_EMF_COMPLIANT 20
#define DC_DATATYPE_PRODUCED 21
#define DC_COLLATE 22
#define DC_MANUFACTURER 23
#define DC_MODEL 24
#define DC_PERSONALITY 25
#define DC_PRINTRATE 26
#define DC_PRINTRATEUNIT 27
#define DC_PRINTERMEM 28
#define DC_MEDIAREADY 29
#define DC_STAPLE 30
#define DC_PRINTRATEPPM 31
#define DC_COLORDEVICE 32
#define DC_NUP 33

// DrvConvertDevMode modes.
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04

// DrvPrinterEvent events.
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
#define PRINTER_EVENT_CACHE_DELETE 6
#define PRINTER_EVENT_ATTRIBUTES_CHANGED 7

// Two WORDs followed by six 4-byte members give the 28 bytes asserted below, so pointers and
// handles must be 32 bits wide here.
typedef struct _DOCUMENTPROPERTYHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    PDEVMODEW pdmIn;
    PDEVMODEW pdmOut;
    // Counts bytes available at pdmOut, private driver data included, not just sizeof(DEVMODEW).
    DWORD cbOut;
    DWORD fMode;
} DOCUMENTPROPERTYHEADER, *PDOCUMENTPROPERTYHEADER;

// Goes in DEVICEPROPERTYHEADER.Flags. The document sheet's counterpart is DM_NOPERMISSION, which
// is 0x20 and not 1, so the two are not interchangeable.
#define DPS_NOPERMISSION 0x0001
typedef struct _DEVICEPROPERTYHEADER {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
} DEVICEPROPERTYHEADER, *PDEVICEPROPERTYHEADER;

typedef struct _DEVQUERYPRINT_INFO {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    PDEVMODEW pDevMode;
    LPWSTR pszErrorStr;
    // This and cchNeeded count characters, while cbSize counts bytes. A 64-WCHAR buffer is passed
    // as 64, not 128.
    DWORD cchErrorStr;
    DWORD cchNeeded;
} DEVQUERYPRINT_INFO, *PDEVQUERYPRINT_INFO;

typedef struct _DRIVER_UPGRADE_INFO_1W {
    LPWSTR pPrinterName;
    LPWSTR pOldDriverDirectory;
} DRIVER_UPGRADE_INFO_1W, *PDRIVER_UPGRADE_INFO_1W;

// COMPSTUI's side of a property sheet.
typedef LONG_PTR(WINAPI* PFNCOMPROPSHEET)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3

typedef struct _PROPSHEETUI_INFO {
    WORD cbSize;
    WORD Version;
    WORD Flags;
    // Holds one of the PROPSHEETUI_REASON_ values, which decides how the sheet function treats the
    // rest of the call.
    WORD Reason;
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParamInit;
    // Left to the sheet function, which can store a pointer to its state at INIT and pick it up
    // again under later reasons, freeing it at DESTROY.
    ULONG_PTR UserData;
    ULONG_PTR Result;
} PROPSHEETUI_INFO, *PPROPSHEETUI_INFO;

// These are separate bits for PROPSHEETUI_INFO_HEADER.Flags. PSUIHDRF_USEHICON changes how IconID
// is read, so flag and field must be set together.
#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE 0x0004
#define PSUIHDRF_USEHICON 0x0008
typedef struct _PROPSHEETUI_INFO_HEADER {
    WORD cbSize;
    WORD Flags;
    LPWSTR pTitle;
    HWND hWndParent;
    HINSTANCE hInst;
    ULONG_PTR IconID;   // or an HICON with PSUIHDRF_USEHICON
} PROPSHEETUI_INFO_HEADER, *PPROPSHEETUI_INFO_HEADER;

typedef struct _SETRESULT_INFO {
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult;
    LRESULT Result;
} SETRESULT_INFO, *PSETRESULT_INFO;

// These asserts pin the binary layout shared with the caller. Adding, widening or reordering a
// member breaks callers, and a reordering that keeps the size would not be caught.
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 28 && sizeof(DEVICEPROPERTYHEADER) == 12, "interface DLL records");
static_assert(sizeof(DEVQUERYPRINT_INFO) == 24 && sizeof(DRIVER_UPGRADE_INFO_1W) == 8, "interface DLL records");
static_assert(sizeof(PROPSHEETUI_INFO) == 28 && sizeof(PROPSHEETUI_INFO_HEADER) == 20, "COMPSTUI records");
static_assert(sizeof(SETRESULT_INFO) == 12, "COMPSTUI records");

// The driver's sheet function that CommonPropertySheetUIW calls with each reason.
typedef LONG(WINAPI* PFNPROPSHEETUI)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);

// Cancel is zero, so a zeroed result already reads as cancelled and an accepted sheet has to store
// CPSUI_OK explicitly.
#define CPSUI_CANCEL 0
#define CPSUI_OK 1
