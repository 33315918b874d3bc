// setupui's own parts: the entry points' wrappers, the settings block of a DC, the document
// events, the model's callbacks and the halftone, print-to-file and header steps.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "windows.h"
#include "modeldata/depexpr.h"
#include "modeldata/mcb.h"
#include "modeldata/uicb.h"

struct UICallbackRecord;

extern HMODULE ghDriverDLL;
extern HMODULE hHTUIModule;

// Wrappers by which setupui's own code reaches panelcore (EvaluateDependencies, slot 13, is the
// model library's).
LONG EnumPageWindowHandles(HWND page, void* out, MCB* mcb);
LONG DefUICallbackHandler(UICallbackRecord* record, MCB* mcb);

// The settings block of a DC, read with ESCAPE_GET_DEVMODE_SIZE and ESCAPE_GET_DEVMODE; its size
// is capped at the MCB's settings-block size. Freed by its destructor.
class DeviceSettings {
public:
    DeviceSettings(HDC dc, const MCB* mcb);
    ~DeviceSettings();
    DeviceSettings(const DeviceSettings&) = delete;
    DeviceSettings& operator=(const DeviceSettings&) = delete;

    BYTE* data() const { return block_; }
    DWORD size() const { return size_; }
    explicit operator bool() const { return block_ != nullptr; }
    // A document field at its fixed offset in the DEVMODE, or null when the block is too short.
    template <class T>
    T* Doc(size_t offset) const {
        return block_ && offset + sizeof(T) <= size_ ? reinterpret_cast<T*>(block_ + offset) : nullptr;
    }
    // A run-time field: the private header's RunTimeArea offset checked against the block.
    template <class T>
    T* Run(size_t offset) const {
        DWORD run = RunTimeOffset();
        return run && size_t(run) + offset + sizeof(T) <= size_ ? reinterpret_cast<T*>(block_ + run + offset) : nullptr;
    }
    // Sends the block back with ESCAPE_SET_DEVMODE; false when the device refused it.
    bool Store(HDC dc) const;

private:
    DWORD RunTimeOffset() const;
    BYTE* block_ = nullptr;
    DWORD size_ = 0;
};

// A text of the language library, or fallback when it lacks the string.
std::u16string LoadModelText(const MCB* mcb, UINT id, const char16_t* fallback = u"");
// The printer's PRINTER_INFO_2 (level 2) in a buffer of its own; empty when it cannot be read.
std::vector<BYTE> GetPrinterInfo2(HANDLE printer);

// The same as GetDevmodeFromHDC: a global block the caller frees, null when unreadable.
BYTE* GetDevmodeFromHDC(HDC dc, const MCB* mcb, DWORD* size);

#define DOC_FIELD(name) offsetof(DriverDevmode, doc.name)
#define RUN_FIELD(name) offsetof(RunTimeSettings, name)

// A DEVMODE recognised as this driver's (spec version, size, driver version and extra size).
bool IsDriverDevmode(const DEVMODEW* dm, const MCB* mcb);

// Model hooks of the document events.
INT MiniDocumentEvent(MCB* mcb, HANDLE printer, HDC dc, INT event, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);
INT ModelStartDocCallBack(HDC dc, MCB* mcb, HANDLE printer, ULONG cbIn, PVOID pvIn);
INT MacroDocumentEventCallBack(MCB* mcb, HANDLE printer, HDC dc, INT event, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                               PVOID pvOut);
INT WINAPI ModelJobFinishCallBack(MCB* mcb, PDEVHeader* pdev, BYTE* settings, HDC dc, INT code, void* answer);
BOOL GetUserAndDomainName(LPWSTR user, LPWSTR domain);

// The model's UI callback.
INT WINAPI MiniLibDriverCallBack(DWORD reserved, UICallbackRecord* record, MCB* mcb, BYTE* uicb);

// Print to file at StartDoc: 1, or -1 when the user cancels. The DOCINFO's output may be
// pointed at a copy of the settings' file name that lives until the document ends (output).
INT CheckForOutputToFile(HANDLE printer, HDC dc, MCB* mcb, DOCINFOW* info, WCHAR** output);
BOOL GetCreateFileName(MCB* mcb, LPWSTR buffer);
void ReleaseHalftoneUI();
// The halftone pattern size for the lower of two resolutions; 2 less for the smaller size.
INT PickDefaultHTPatSize(DWORD xdpi, DWORD ydpi, BOOL smaller);
