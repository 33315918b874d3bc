// The graphics side's model hooks in the MCB (filled by renderhost, called by the PostScript
// core) and the records they exchange.
#pragma once
#include "windows.h"
#include "win/winddi.h"

struct MCB;
struct PDEV;

// Request numbers of ModelWriteCallBack.
#define WRITECB_USER_NAME 5001      // szUser as stored, no line end
#define WRITECB_HOLD_KEY 5006       // "@PJL SET HOLDKEY=" line
#define WRITECB_USER_ID 5007        // "@PJL SET USERID=" line
#define WRITECB_SEND_TIME 5008      // the delayed-send time between double quotes
#define WRITECB_SEND_ID 5009        // SendIDEdit, no line end
#define WRITECB_SUB_ADDRESS 5010    // SubAddEdit, no line end
#define WRITECB_FAX_NUMBERS 5020    // one "@PJL SET PCFAXNUM=" line per fax number

// Kinds of ModelGenericCallBack.
#define GENERICCB_PAPER_GEOMETRY 2
#define GENERICCB_DEVICE_FONT_MASK 25
#define GENERICCB_FAX_DATA 37

// Sub-kinds of a FaxDataPacket (ESCAPE_FAX_DATA).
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

// The last argument of ModelGenericCallBack for kind 37: the escape's buffers. The PostScript
// core passes the escape's input and output with their sizes; the packet is read and the
// answer written only within them.
struct GenericCallBackBuffers {
    const void* pvIn;
    void* pvOut;
    ULONG cjIn;
    ULONG cjOut;
};
static_assert(sizeof(GenericCallBackBuffers) == 16);

// ModelWriteCallBack (MCB, PDEV, settings block, request, argument, sheet counter).
typedef VOID(WINAPI* PFN_ModelWriteCallBack)(MCB* mcb, PDEV* pdev, BYTE* settings, INT request, INT argument,
                                              DWORD context);
// ModelGenericCallBack (MCB, PDEV, 0, kind, settings block, data); 1 when it handled the request.
typedef INT(WINAPI* PFN_ModelGenericCallBack)(MCB* mcb, PDEV* pdev, DWORD reserved, INT kind, BYTE* settings,
                                               void* data);
// ModelOutputBitmap (MCB, then the arguments of a stretch); non-zero when the model wrote the bits.
typedef INT(WINAPI* PFN_ModelOutputBitmap)(MCB* mcb, SURFOBJ* dest, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip,
                                            XLATEOBJ* xlate, COLORADJUSTMENT* ca, POINTL* htOrigin,
                                            RECTL* destRect, RECTL* srcRect, POINTL* maskOrigin, ULONG mode);
// ModelJobFinishCallBack (MCB, PDEV or 0, settings block, DC or 0, query code, answer buffer).
typedef INT(WINAPI* PFN_ModelJobFinishCallBack)(MCB* mcb, PDEV* pdev, BYTE* settings, HDC dc, INT code,
                                                 void* answer);
