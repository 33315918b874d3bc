// DrvDocumentEvent: the document events of the printer DCs of this driver in the application's
// process: the escape pre-step, the event table, the model's and the add-ons' hooks, the
// self-load that keeps setupui loaded while a DC lives, and the job-finishing start.
#include <string>
#include <vector>

#include "hdcmap.h"
#include "modeldata/devmode.h"
#include "printui/escapes.h"
#include "setupui.h"
#include "watermark/addon.h"

namespace {

// 520 bytes are 260 UTF-16 units, the MAX_PATH buffer that GetTempFileNameW requires. The same
// figure bounds the name read back in JFEndDocEvent.
constexpr ULONG kJournalBytes = 520;           // the journal path buffer of StartDoc
constexpr size_t kCommandLineChars = 1300;     // the player's command line

#pragma pack(push, 1)
// The first 12 bytes of the 65-byte block. The cell address is 32 bits wide, so the structure must
// stay packed and its fields in this order.
struct PageMarkHead {
    DWORD cbSize;                              // 65
    WORD wKind;                                // 21
    WORD wPad;
    DWORD dwResultCell;                        // address of the sender's u32 result cell
};
#pragma pack(pop)
constexpr ULONG kPageMarkBytes = 65;
constexpr WORD kPageMarkKind = 21;

// ResidentFontEntry: one installed TrueType face (70 bytes).
#pragma pack(push, 1)
struct ResidentFontEntry {
    WCHAR szFaceName[32];
    WORD wWeight;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    BYTE bFlags;                               // 1 italic, 2 underline, 4 strike-out
    BYTE bZero;
};
#pragma pack(pop)
// 64 bytes of name, 2 of weight and 4 single bytes make 70. The array is sent as raw memory with a
// byte count, so any padding would shift each entry after the first.
static_assert(sizeof(ResidentFontEntry) == 70);

// Asks the DC whether it implements an escape, passing the escape's number as the input data. Only
// a positive answer counts as support.
bool QueryEscape(HDC dc, DWORD code) {
    return ExtEscape(dc, QUERYESCSUPPORT, sizeof code, reinterpret_cast<LPCSTR>(&code), 0, nullptr) > 0;
}

bool IsJobFinishingAvailable(HDC dc) { return QueryEscape(dc, ESCAPE_JF_AVAILABLE); }

// Sends a text as UTF-16 without its NUL (no bytes for none).
void SendText(HDC dc, int code, LPCWSTR text) {
    // The length goes out in bytes: a 6-character name gives 12. A null or empty text still issues
    // the escape, with length 0 and a null pointer.
    const int n = text ? lstrlenW(text) : 0;
    ExtEscape(dc, code, n * int(sizeof(WCHAR)), reinterpret_cast<LPCSTR>(n ? text : nullptr), 0, nullptr);
}

// A new empty temp file of prefix "TVX" in the user's temp folder, its path in buffer
// (kJournalBytes bytes).
bool CreateTempFileName(WCHAR* buffer) {
    WCHAR dir[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH, dir);
    // GetTempPathW returns 0 on failure and the needed length when the buffer is too small, so
    // both ends of the range are refused.
    if (n == 0 || n >= MAX_PATH) return false;
    // With 0 as the unique number, Windows picks a free name and also creates the file. From here
    // on a file exists on disk that somebody has to consume or delete.
    return GetTempFileNameW(dir, u"TVX", 0, buffer) != 0;
}

// Redirects the document into a journal file. Returns 1 to go on, also when there is no DOCINFOW
// or the DC has no job finishing, and -1 when the journal can't be made, which cancels the
// document.
INT JFStartDocEvent(HDC dc, MCB*, DOCINFOW* info) {
    if (!info || !IsJobFinishingAvailable(dc)) return 1;
    // Both names must go out before lpszOutput is replaced below, or the real output name would be
    // lost.
    SendText(dc, ESCAPE_JF_OUTPUT_NAME, info->lpszOutput);
    SendText(dc, ESCAPE_JF_DOCUMENT_NAME, info->lpszDocName);
    // GPTR gives zeroed, fixed memory: the full 520 bytes are sent, so what follows the path is
    // zeros, and the pointer itself can be handed to GlobalFree.
    auto* journal = static_cast<WCHAR*>(GlobalAlloc(GPTR, kJournalBytes));
    if (!journal) return -1;
    if (!CreateTempFileName(journal)) {
        GlobalFree(journal);
        return -1;
    }
    ExtEscape(dc, ESCAPE_JF_JOURNAL_FILE, kJournalBytes, reinterpret_cast<LPCSTR>(journal), 0, nullptr);
    // The caller's DOCINFOW points at this buffer after the return, so it must not be freed here.
    // The map takes it over instead.
    info->lpszOutput = journal;
    TheHDCMap().SetJournal(dc, journal);  // owned per DC until the document ends
    return 1;
}

// The player's full path: setupui's own folder and module row 13.
bool PlayerPath(const MCB* mcb, std::u16string& path) {
    const ModelData* root = mcb->pModelData;
    // Row 13 exists only when the table has at least 14 modules, so a count of 13 or less means
    // this model has no player.
    if (!root || root->nModules <= DWORD(MODROW_JOBPLAYER)) return false;
    LPCWSTR player = root->pModules[MODROW_JOBPLAYER].pwszFileName;
    if (!player || !player[0]) return false;
    WCHAR own[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(ghDriverDLL, own, MAX_PATH);
    // A result equal to the buffer size means the path was cut off. A truncated folder must not be
    // used to start a program.
    if (n == 0 || n >= MAX_PATH) return false;
    std::u16string self(own, n);
    size_t cut = self.find_last_of(u"\\/");
    if (cut == std::u16string::npos) return false;
    // The separator stays in the folder part: for C:\drv\setupui.dll the cut is at 6, and the
    // first 7 characters, C:\drv\, go before the player's name.
    path = self.substr(0, cut + 1) + player;
    return true;
}

// Starts the player hidden on the journal and returns 1 as soon as the process exists, without
// waiting for it. Any failure gives -1, which also keeps the later hooks of DrvDocumentEvent from
// running.
INT StartPlayer(const MCB* mcb, LPCWSTR journal) {
    std::u16string player;
    if (!PlayerPath(mcb, player)) return -1;
    const ModelData* root = mcb->pModelData;
    LPCWSTR langpack = root->nModules > DWORD(MODROW_LANGPACK) ? root->pModules[MODROW_LANGPACK].pwszFileName : nullptr;
    // The full path goes as the application name and, quoted, first in the line, so that no
    // blank in the folder lets another program start.
    std::u16string line = u"\"" + player + u"\" -j\"" + journal + u"\" -l" + (langpack ? langpack : u"") + u" -d";
    // The size excludes the NUL, so the longest accepted line is 1299 characters, 1300 with its
    // terminator.
    if (line.size() >= kCommandLineChars) return -1;
    // CreateProcessW may write into its command line, so it gets a private writable copy.
    std::vector<WCHAR> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = 0;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(player.c_str(), buffer.data(), nullptr, nullptr, FALSE,
                        CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &si, &pi))
        return -1;
    // Closing the handles only drops this process's references; the player keeps running.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 1;
}

// Ends the journal of a DC: reads its name back through the escape, checks it against the map,
// then deletes the file for an aborted job or passes it to the player. Both callers run it before
// ReleaseJob, because the check needs the journal still recorded for the DC.
INT JFEndDocEvent(HDC dc, MCB* mcb, bool aborted) {
    if (!IsJobFinishingAvailable(dc)) return 1;
    // A call without an output buffer asks for the name's length in bytes. 0 means that the DC has
    // no journal, which is no error.
    const int size = ExtEscape(dc, ESCAPE_JF_JOURNAL_NAME, 0, nullptr, 0, nullptr);
    if (size == 0) return 1;
    // Only a path of at most 520 bytes, and only the journal made for this DC at StartDoc.
    if (size < 0 || size % 2 || ULONG(size) > kJournalBytes) return -1;
    // One unit more than the limit: a name of the full 520 bytes fills indexes 0 to 259, and the
    // NUL below goes to index 260.
    WCHAR path[kJournalBytes / sizeof(WCHAR) + 1] = {};
    if (ExtEscape(dc, ESCAPE_JF_JOURNAL_NAME, 0, nullptr, size, reinterpret_cast<LPSTR>(path)) <= 0) return -1;
    path[size / sizeof(WCHAR)] = 0;
    if (!TheHDCMap().IsJournal(dc, path)) return -1;
    // Nobody will play the journal of an aborted job, so the temp file is removed here.
    if (aborted) {
        DeleteFileW(path);
        return 1;
    }
    return StartPlayer(mcb, path);
}

// Lets the model draw its instruction page for job-finishing type 1; the page-mark escape below
// serves type 2. Each path returns 1, so a missing callback or unreadable settings don't stop the
// page.
INT JobFinishingDrawInstructionPage(HDC dc, MCB* mcb) {
    if (!mcb->pfnModelJobFinishCallBack) return 1;
    DeviceSettings settings(dc, mcb);
    const INT* type = settings.Run<INT>(RUN_FIELD(iJobFinishType));
    if (!type || *type != 1) return 1;
    ExtEscape(dc, ESCAPE_JF_INSTRUCTION_PAGE_BEGIN, 0, nullptr, 0, nullptr);
    INT result = 0;
    mcb->pfnModelJobFinishCallBack(mcb, nullptr, settings.data(), dc, 1, &result);
    // The model's result is reported only when it is not 0. The begin escape has been sent by then
    // in either case.
    if (result) ExtEscape(dc, ESCAPE_JF_INSTRUCTION_PAGE_RESULT, sizeof result, reinterpret_cast<LPCSTR>(&result), 0, nullptr);
    return 1;
}

// jobplayer's page-mark escape: the model's answer goes into the sender's result cell. Only a
// whole 65-byte block of kind 21 with a cell, on a replay DC.
INT JFDocEventEscape(HANDLE, HDC dc, MCB* mcb, const DOCEVENT_ESCAPE& e, ULONG cbOut, PVOID pvOut) {
    // The cheap checks on the arguments come before the settings are fetched from the DC. Input
    // and output lengths must both be exactly 65.
    if (e.iEscape != ESCAPE_JF_PAGE_MARK || !pvOut || !e.pvInData || e.cjInput != int(kPageMarkBytes) ||
        cbOut != kPageMarkBytes)
        return 0;
    PageMarkHead head;
    // Copied out because the caller's data need not be aligned for DWORD access. The block's own
    // size field must then agree with the length passed in.
    std::memcpy(&head, e.pvInData, sizeof head);
    if (head.cbSize != kPageMarkBytes || head.wKind != kPageMarkKind || !head.dwResultCell) return 0;
    if (!mcb->pfnModelJobFinishCallBack) return 0;
    DeviceSettings settings(dc, mcb);
    const INT* type = settings.Run<INT>(RUN_FIELD(iJobFinishType));
    if (!type || *type != 2) return 0;
    // The callback gets the kind, 21, as its code and the sender's whole block, not just the
    // copied head. Of its answers only 1 is reported as success; the raw value goes to the cell.
    INT answer = mcb->pfnModelJobFinishCallBack(mcb, nullptr, settings.data(), dc, kPageMarkKind, e.pvInData);
    *reinterpret_cast<DWORD*>(uintptr_t(head.dwResultCell)) = DWORD(answer);
    return answer == 1 ? 1 : 0;
}

// Shared by the two enumeration callbacks through their LPARAM: FamilyProc fills families first,
// then FaceProc adds an entry for each face of those families.
struct FontList {
    HDC dc = nullptr;
    std::vector<ResidentFontEntry> entries;
    std::vector<std::u16string> families;
};

// Second pass: turns one TrueType face into a 70-byte entry. It returns 1 also for faces it skips,
// since 0 would end the enumeration.
int CALLBACK FaceProc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM lp) {
    auto* list = reinterpret_cast<FontList*>(lp);
    if (!(type & TRUETYPE_FONTTYPE)) return 1;
    // Grows by 32 entries at a time: a full list of 32 gets room for 64.
    if (list->entries.size() == list->entries.capacity()) list->entries.reserve(list->entries.size() + 32);
    ResidentFontEntry e{};
    std::memcpy(e.szFaceName, lf->lfFaceName, sizeof e.szFaceName);
    e.szFaceName[31] = 0;
    e.wWeight = WORD(lf->lfWeight & 0xFFFF);
    e.bCharSet = lf->lfCharSet;
    e.bPitchAndFamily = lf->lfPitchAndFamily;
    // The styles combine as bits: an italic, struck-out face gives 1 + 4 = 5.
    e.bFlags = BYTE((lf->lfItalic ? 1 : 0) | (lf->lfUnderline ? 2 : 0) | (lf->lfStrikeOut ? 4 : 0));
    list->entries.push_back(e);
    return 1;
}

// First pass: collects family names only. A family counts as TrueType by its font type or by the
// pitch flag in its metrics.
int CALLBACK FamilyProc(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM lp) {
    auto* list = reinterpret_cast<FontList*>(lp);
    if ((type & TRUETYPE_FONTTYPE) || (tm && (tm->tmPitchAndFamily & TMPF_TRUETYPE)))
        list->families.emplace_back(lf->lfFaceName);
    return 1;
}

// Sends the TrueType faces the DC can enumerate, if it supports the escape. Two passes are needed
// because an enumeration with an empty face name yields families, while the styles of a family
// come from a second call that names it.
void GetResidentTTFontList(HDC dc) {
    if (!QueryEscape(dc, ESCAPE_RESIDENT_TT_FONTS)) return;
    FontList list;
    list.dc = dc;
    list.entries.reserve(32);
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &lf, reinterpret_cast<FONTENUMPROCW>(&FamilyProc), reinterpret_cast<LPARAM>(&list), 0);
    for (const std::u16string& family : list.families) {
        LOGFONTW face{};
        face.lfCharSet = DEFAULT_CHARSET;
        // At most 31 characters are copied into the zeroed structure, so the 32nd stays NUL.
        std::memcpy(face.lfFaceName, family.c_str(), std::min<size_t>(family.size(), 31) * sizeof(WCHAR));
        EnumFontFamiliesExW(dc, &face, reinterpret_cast<FONTENUMPROCW>(&FaceProc), reinterpret_cast<LPARAM>(&list), 0);
    }
    // The length is in bytes, not entries: 40 faces are sent as 2800.
    ExtEscape(dc, ESCAPE_RESIDENT_TT_FONTS, int(list.entries.size() * sizeof(ResidentFontEntry)),
              reinterpret_cast<LPCSTR>(list.entries.data()), 0, nullptr);
}

// The MCB and printer name of a DC that is not in the map, from its printer handle.
MCB* FindByPrinter(HANDLE printer, std::u16string& name) {
    // The strings of PRINTER_INFO_2W lie inside this buffer, so it must outlive each use of p2.
    std::vector<BYTE> info = GetPrinterInfo2(printer);
    if (info.empty()) return nullptr;
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    name = p2->pPrinterName ? p2->pPrinterName : u"";
    return GetModelDataControlBlock(p2->pPrinterName, nullptr, printer);
}

// The model's StartDoc condition of CREATEDCPRE.
INT CreateDCPreResult(MCB* mcb, const DEVMODEW* dm) {
    const ModelData* root = mcb->pModelData;
    // A result of 1 leads DrvDocumentEvent on to the self-load, unless a hook changes it; 0 skips
    // it. The conditions are alternatives, and the first that holds decides.
    if (mcb->dwStartDocSwitch) return 1;
    if (IsDriverDevmode(dm, mcb)) {
        const BYTE* p = reinterpret_cast<const BYTE*>(dm);
        INT destination;
        std::memcpy(&destination, p + DOC_FIELD(iOutputDestination), sizeof destination);
        // A destination other than 0 with an empty file name is enough for 1. The private fields
        // are read only after IsDriverDevmode has accepted the block.
        if (destination && !*reinterpret_cast<const WCHAR*>(p + DOC_FIELD(szFileName))) return 1;
    }
    if (root && root->nModules > DWORD(MODROW_JFCORE) && root->pModules[MODROW_JFCORE].pwszFileName) return 1;
    return mcb->iPDLKind == 5 ? 1 : 0;
}

bool IsPassThroughEscape(int code) {
    // Bit 0x8000 is ignored, so 0x8013 is treated like 19.
    const int c = code & ~0x8000;
    return c == 19 || c == 33 || c == 37 || (c >= 4115 && c <= 4118);
}

// Every DC's load is of the same file, so the MCB's word names the module for each of them.
void ReleaseSelfLoad(MCB* mcb) {
    // Drops one load count, so the module stays mapped while other loads remain. A null handle
    // means no load has succeeded for this MCB.
    if (mcb->hDriver) FreeLibrary(mcb->hDriver);
}

}  // namespace

// Tells whether the private fields may be read at their fixed offsets. Versions must match, and
// public plus extra size must equal the model's size exactly: with a 220-byte DEVMODEW and a model
// size of 1220, dmDriverExtra must be 1000.
bool IsDriverDevmode(const DEVMODEW* dm, const MCB* mcb) {
    return dm && mcb && dm->dmSpecVersion == 0x401 && dm->dmSize == sizeof(DEVMODEW) &&
           dm->dmDriverVersion == kDriverVersion && DWORD(dm->dmDriverExtra) + sizeof(DEVMODEW) == mcb->dwDevmodeSize;
}

INT MacroDocumentEventCallBack(MCB*, HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID) { return 0; }

// Runs one event through a fixed chain: the table below, the model's hook, the add-ons in order,
// then the macro hook. A hook's 0 keeps the result so far, any other value replaces it, and -1
// stops the rest of the chain. The self-load and the map clean-up come last.
INT WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) {
    DOCEVENT_ESCAPE escape{};
    if (event == DOCUMENTEVENT_ESCAPE) {
        if (!pvIn || cbIn < sizeof escape) return 0;
        // The local copy serves again in the ESCAPE case further down, so the size check here
        // covers that use too.
        std::memcpy(&escape, pvIn, sizeof escape);
        if (escape.iEscape == EPSPRINTING)
            ExtEscape(dc, ESCAPE_EPS_PRINTING, escape.cjInput, static_cast<LPCSTR>(escape.pvInData), int(cbOut),
                      static_cast<LPSTR>(pvOut));
        // These escapes return before the MCB lookup, so no hook sees them and no printer query
        // delays them.
        if (IsPassThroughEscape(escape.iEscape)) return 1;
    }

    MCB* mcb = nullptr;
    std::u16string name;
    // The name is kept only at CREATEDCPOST; no other event copies it.
    if (!TheHDCMap().Find(dc, &mcb, event == DOCUMENTEVENT_CREATEDCPOST ? &name : nullptr))
        mcb = FindByPrinter(printer, name);
    if (!mcb) return 0;

    INT result = 0;
    const DEVMODEW* createDevmode = nullptr;
    switch (event) {
        case DOCUMENTEVENT_CREATEDCPRE: {
            if (pvIn && cbIn >= 12) {
                createDevmode = static_cast<const DOCEVENT_CREATEDCPRE*>(pvIn)->pdm;
                if (pvOut && cbOut >= sizeof(PDEVMODEW)) *static_cast<const DEVMODEW**>(pvOut) = createDevmode;
            }
            result = CreateDCPreResult(mcb, createDevmode);
            break;
        }
        case DOCUMENTEVENT_CREATEDCPOST:
            // A null DC means that creation failed and no DELETEDC will follow, so the load is
            // released here. Otherwise the DC is recorded, and later events find its MCB without
            // asking the spooler.
            if (!dc) ReleaseSelfLoad(mcb);
            else TheHDCMap().Add(dc, mcb, name.c_str());
            result = 1;
            break;
        case DOCUMENTEVENT_RESETDCPRE:
            if (pvIn && pvOut && cbIn >= sizeof(PVOID) && cbOut >= sizeof(PVOID))
                std::memcpy(pvOut, pvIn, sizeof(PVOID));
            result = 1;
            break;
        case DOCUMENTEVENT_STARTDOCPRE: {
            // The input is a pointer to the DOCINFOW pointer. If it is too short, info stays null,
            // which JFStartDocEvent accepts.
            DOCINFOW* info = pvIn && cbIn >= sizeof(PVOID) ? *static_cast<DOCINFOW**>(pvIn) : nullptr;
            result = 1;
            if (mcb->dwStartDocSwitch) {
                DeviceSettings settings(dc, mcb);
                const DEVMODEW* dm = settings && settings.size() >= sizeof(DEVMODEW)
                                         ? reinterpret_cast<const DEVMODEW*>(settings.data())
                                         : nullptr;
                // The model's callback is left out for a document that carries the replay mark,
                // and when the settings can't be read or are shorter than a DEVMODEW.
                if (dm && !HasJFReplayMark(dm)) result = ModelStartDocCallBack(dc, mcb, printer, cbIn, pvIn);
            }
            if (result != -1) {
                WCHAR* copy = nullptr;
                // Must come before JFStartDocEvent, which sends lpszOutput on and then replaces it
                // with the journal path. The map keeps the returned copy for the DC.
                result = CheckForOutputToFile(printer, dc, mcb, info, &copy);
                if (copy) TheHDCMap().SetOutputCopy(dc, copy);
            }
            if (result != -1) result = JFStartDocEvent(dc, mcb, info);
            // StartDoc fails on -1; the error code lets the application tell a cancelled job from
            // a broken one.
            if (result == -1) SetLastError(ERROR_PRINT_CANCELLED);
            break;
        }
        case DOCUMENTEVENT_STARTPAGE:
            result = 1;
            if (ExtEscape(dc, ESCAPE_QUERY_INSTRUCTION_PAGE, 0, nullptr, 0, nullptr) == 1)
                result = JobFinishingDrawInstructionPage(dc, mcb);
            break;
        case DOCUMENTEVENT_ABORTDOC:
            result = JFEndDocEvent(dc, mcb, true);
            TheHDCMap().ReleaseJob(dc);
            break;
        case DOCUMENTEVENT_DELETEDC:
            ReleaseSelfLoad(mcb);
            result = 1;
            break;
        case DOCUMENTEVENT_ESCAPE:
            result = JFDocEventEscape(printer, dc, mcb, escape, cbOut, pvOut);
            break;
        case DOCUMENTEVENT_ENDDOCPOST:
            result = JFEndDocEvent(dc, mcb, false);
            TheHDCMap().ReleaseJob(dc);
            break;
        case DOCUMENTEVENT_STARTDOCPOST:
            GetResidentTTFontList(dc);
            result = 1;
            break;
        // Events outside the table start with 0 and still pass through the hooks.
        default: break;
    }

    if (result != -1) {
        if (INT r = MiniDocumentEvent(mcb, printer, dc, event, cbIn, pvIn, cbOut, pvOut)) result = r;
    }
    if (result != -1) {
        // Each add-on's hook, while its dependency holds on the DC's settings block (read once).
        BYTE* block = nullptr;
        DWORD blockSize = 0;
        bool read = false;
        AddOnRecord* rec = MCBAddOns(mcb);
        // The settings are fetched only when the first add-on with both a hook and a dependency
        // turns up, then reused. If the fetch fails, block stays null and the hook runs without
        // the check. With answers 0, 1 and -1 the result is kept, becomes 1, then -1, and a fourth
        // add-on is not called.
        for (DWORD i = 0; i < mcb->nAddOns && result != -1; ++i) {
            const AddOnFuncTable* t = rec[i].pFuncTable;
            if (!t || !t->pfnDocumentEvent) continue;
            if (rec[i].pDependency) {
                if (!read) {
                    block = GetDevmodeFromHDC(dc, mcb, &blockSize);
                    read = true;
                }
                if (block && !EvaluateDependencies(mcb, rec[i].pDependency, block, block, 0)) continue;
            }
            if (INT r = t->pfnDocumentEvent(mcb, printer, dc, event, cbIn, pvIn, cbOut, pvOut)) result = r;
        }
        if (block) GlobalFree(block);
    }
    if (result != -1) {
        if (INT r = MacroDocumentEventCallBack(mcb, printer, dc, event, cbIn, pvIn, cbOut, pvOut)) result = r;
    }

    // Decided after the hooks, as they may have changed the result. A devmode with
    // fDownloadingFont set turns 1 into 0 and gets no self-load; a devmode of another driver is
    // not read and counts as not downloading.
    if (event == DOCUMENTEVENT_CREATEDCPRE && result == 1) {
        INT downloading = 0;
        if (IsDriverDevmode(createDevmode, mcb))
            std::memcpy(&downloading, reinterpret_cast<const BYTE*>(createDevmode) + DOC_FIELD(fDownloadingFont),
                        sizeof downloading);
        if (downloading) {
            result = 0;
        } else {
            WCHAR own[MAX_PATH + 1] = {};
            DWORD n = GetModuleFileNameW(ghDriverDLL, own, MAX_PATH);
            if (n && n < MAX_PATH)
                if (HMODULE self = LoadLibraryW(own)) mcb->hDriver = self;
        }
    }
    // The map entry goes only after the hooks, so that a lookup of this DC still works while they
    // run.
    if (event == DOCUMENTEVENT_DELETEDC) {
        TheHDCMap().ReleaseJob(dc);
        TheHDCMap().Remove(dc);
    }
    return result;
}

// ---- the settings block of a DC ------------------------------------------------------------

BYTE* GetDevmodeFromHDC(HDC dc, const MCB* mcb, DWORD* size) {
    // Cleared first, so that each failure path reports size 0 together with the null pointer.
    if (size) *size = 0;
    int n = ExtEscape(dc, ESCAPE_GET_DEVMODE_SIZE, 0, nullptr, 0, nullptr);
    if (n <= 0 || !mcb) return nullptr;
    // Never more than the model's block size: if the DC reports 5000 and dwUICBSize is 4096, 4096
    // bytes are allocated and requested. The caller owns the block and frees it with GlobalFree.
    if (DWORD(n) > mcb->dwUICBSize) n = int(mcb->dwUICBSize);
    auto* block = static_cast<BYTE*>(GlobalAlloc(GPTR, DWORD(n)));
    if (!block) return nullptr;
    if (ExtEscape(dc, ESCAPE_GET_DEVMODE, 0, nullptr, n, reinterpret_cast<LPSTR>(block)) <= 0) {
        GlobalFree(block);
        return nullptr;
    }
    if (size) *size = DWORD(n);
    return block;
}

// A failed read leaves block_ null and size_ 0; users must test for that before touching the data.
DeviceSettings::DeviceSettings(HDC dc, const MCB* mcb) { block_ = GetDevmodeFromHDC(dc, mcb, &size_); }
DeviceSettings::~DeviceSettings() {
    if (block_) GlobalFree(block_);
}

// Returns the offset stored in the block only if it lies from kDocSettingsOffset up to, but not
// including, size_. For a 3000-byte block 2999 can pass and 3000 gives 0, which means no usable
// run-time part.
DWORD DeviceSettings::RunTimeOffset() const {
    if (!block_ || size_ < kDocSettingsOffset) return 0;
    DWORD run;
    std::memcpy(&run, block_ + kOffOffsetSS, sizeof run);
    return run >= kDocSettingsOffset && run < size_ ? run : 0;
}

// Writes the whole block back to the DC, not single fields. False if nothing was read or the
// escape is refused.
bool DeviceSettings::Store(HDC dc) const {
    return block_ && ExtEscape(dc, ESCAPE_SET_DEVMODE, int(size_), reinterpret_cast<LPCSTR>(block_), 0, nullptr) > 0;
}
