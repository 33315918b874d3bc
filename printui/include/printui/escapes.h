// The private ExtEscape codes of the driver: one numbering for every side (the interface
// DLL, the watermark add-on, jobplayer, renderhost, the PostScript core and the
// job-finishing core).
#pragma once
#include "windows.h"

// Settings block of the device.
#define ESCAPE_GET_DEVMODE 15000                // out: output-size bytes of the UICB
#define ESCAPE_SET_DEVMODE 15001                // in: a whole UICB of the device's size
#define ESCAPE_GET_DEVMODE_SIZE 15002           // result: byte size of the UICB

// Pages, watermarks, fonts and overlays.
#define ESCAPE_QUERY_INSTRUCTION_PAGE 15004     // result 1: the page being started is one
#define ESCAPE_WATERMARK_MODE 15005             // in: {mode 10/11/12/0, pen width, rop 9/13}
#define ESCAPE_RESIDENT_TT_FONTS 15010          // in: 70-byte entries, one per TrueType face
#define ESCAPE_MACRO_DOC_STARTED 15030          // in: the UICB (ignored); result 1

// Answered by the PostScript core alone.
#define ESCAPE_PS_SHIFT_ORIGIN 15020            // in: {i32 x, i32 y}
#define ESCAPE_PS_START_PAGE 15021
#define ESCAPE_PS_SEND_PAGE 15022

// Sent by jobplayer.
#define ESCAPE_JF_SHEET_TOTAL 15200             // in: u32 sheets after copies and instruction pages
#define ESCAPE_JF_PLAN_SHEETS 15201             // in: u32 sheets of the plan before copies
#define ESCAPE_JF_FLUSH 15202
#define ESCAPE_JF_INSTRUCTION_SHEETS 15203      // in: u32 1 begin, 0 resume
#define ESCAPE_JF_SHEET_NUMBER 15204            // in: {u32 repeat index + 1, u32 sheet number}
#define ESCAPE_JF_QUERY 15206                   // in/out: u16 sub-function 8 or 13 first
#define ESCAPE_JF_SHEET_STATE 15208             // in: {u32 kind 0 copy number / 1 blank, u32 value}
#define ESCAPE_JF_BOUNDING_BOX 15209            // in: RECT or nothing; result 0 stops the sends
#define ESCAPE_JF_SPLIT_POLYDRAW 15210
#define ESCAPE_JF_PAGE_MARK 15212               // in/out: the 65-byte PageMarkBlock

// Sent to the job-finishing core.
#define ESCAPE_JF_JOURNAL_NAME 15220            // no out: result byte size; out: UTF-16 path
#define ESCAPE_JF_JOURNAL_FILE 15221            // in: 520 bytes, UTF-16 path
#define ESCAPE_JF_OUTPUT_NAME 15223             // in: UTF-16 without NUL
#define ESCAPE_JF_DOCUMENT_NAME 15225           // in: UTF-16 without NUL
#define ESCAPE_JF_AVAILABLE 15226               // asked through QUERYESCSUPPORT only
#define ESCAPE_JF_INSTRUCTION_PAGE_BEGIN 15230
#define ESCAPE_JF_INSTRUCTION_PAGE_RESULT 15231 // in: 4 bytes, the non-zero drawing result

// Header, fax data and EPS.
#define ESCAPE_DOWNLOAD_HEADER 25089
#define ESCAPE_FAX_DATA 30001                   // in: FaxDataPacket (below)
#define ESCAPE_EPS_PRINTING 32801               // the application's escape 33 with bit 0x8000

// Kinds of a FaxDataPacket (ESCAPE_FAX_DATA).
#define FAXDATA_NUMBERS 1           // the numbers file follows the header
#define FAXDATA_RECIPIENTS 2        // the recipients ini follows the header
#define FAXDATA_INI_SIZE 3          // out: u32 size of the kept recipients ini
#define FAXDATA_INI_COPY 4          // out: the kept recipients ini
#define FAXDATA_FREE 5              // frees both

struct FaxDataPacketHeader {
    DWORD cbTotal;                  // data size + 8 for kinds 1 and 2, else 0
    DWORD dwKind;
};
static_assert(sizeof(FaxDataPacketHeader) == 8);

// Standard escapes that the PostScript core answers beyond those of the platform's GDI header
// (QUERYESCSUPPORT, SETCOPYCOUNT, PASSTHROUGH, GETTECHNOLOGY, EPSPRINTING, POSTSCRIPT_DATA,
// POSTSCRIPT_IGNORE, DOWNLOADHEADER, POSTSCRIPT_PASSTHROUGH, ENCAPSULATED_POSTSCRIPT).
#define GETDEVICEUNITS 42                       // out: 4 floats
#define BEGIN_PATH 4096
#define CLIP_TO_PATH 4097                       // in: u16 mode 0 save, 1 restore, 2 clip
#define END_PATH 4098
#define POSTSCRIPT_IDENTIFY 4117                // in: u32 0 GDI-centric, 1 PostScript-centric
#define POSTSCRIPT_INJECTION 4118               // in: u32 count, u16 point, u16 page, bytes
#define SPCLPASSTHROUGH2 4568                   // in: u32 reserved, u16 n, n bytes
