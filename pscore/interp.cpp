// The command-program interpreter: steps, operand areas, PDL texts, built-in commands,
// typed records, settings snapshots and the injection list.
#include <cstring>

#include "heap.h"
#include "writers.h"
#include "filters.h"
#include "convert.h"
#include "device.h"
#include "events.h"
#include "interp.h"
#include "settings.h"
#include "gstate.h"
#include "images.h"
#include "modeldata/mcb.h"
#include "modeldata/programs.h"
#include "watermark/addon.h"

namespace {

// Device code that fails in the printer leaves the operand and dictionary stacks as they were.
const CHAR kWrapOpen[] = "/DSC cdd def count /DSCn exch def { ";
// Ends the procedure that kWrapOpen began and runs it under "stopped". After an error it pops the
// surplus operands (DSCn 3 and a count of 5 give two pops), then compares the dictionary depth
// with DSC: too few, and VKM_PS_97 is begun again; otherwise the surplus dictionaries are ended,
// none when the depths are equal. The loop's "pop" removes the index that "for" pushes. Both
// halves must be written as a pair, or the braces in the job don't match.
const CHAR kWrapClose[] = "}stopped { count DSCn gt {count DSCn sub {pop} repeat} if\n"
                          "cdd DSC lt { VKM_PS_97 begin }\n{1 1 cdd DSC sub {pop end } for } ifelse } if \n";

// Return ends just the list that is running, and its caller goes on with its next step. End is
// handed up through every nested list and finishes the whole program.
enum class RunResult { Return, End };

// State of one run, handed down by reference through all nested lists. The two flags are taken
// from the starting block in PSRunActList and aren't worked out again, not even while a sub-list
// runs on a snapshot's block.
struct Run {
    PDEV* pdev;
    BYTE* block;
    BOOL fWrap;     // fDSC set
    BOOL fEps;      // encapsulated or overlay-form output
};

// Tested before each step in RunList, so an abort raised by a step, at any depth, takes effect
// before the next one.
inline BOOL Aborted(const PDEV* pdev) { return (pdev->fMode & PSMODE_ABORT) != 0; }

// Address of `width` bytes at (area, offset) of the block, or null outside it.
BYTE* AreaAddress(PDEV* pdev, BYTE* block, DWORD area, DWORD offset, DWORD width) {
    // Operand offsets are checked against the real sizes because they come from program data. The
    // result may be null, and each caller has to test it before reading or writing.
    DWORD size = pdev->cbSettings;
    DWORD base = 0;
    switch (area) {
    case AREA_PDEV:
        // The width is compared with the space that is left instead of adding it to the offset, as
        // the sum could wrap: 0xFFFFFFFC + 8 is 4 in a DWORD and would pass.
        if (offset > sizeof(PDEV) || width > sizeof(PDEV) - offset)
            return nullptr;
        return reinterpret_cast<BYTE*>(pdev) + offset;
    case AREA_DOCUMENT:
        break;
    case AREA_PRINTER:
        if (size < kDocSettingsOffset)
            return nullptr;
        // The printer and job parts have no fixed place: their start is stored inside the block
        // itself. memcpy reads it without relying on the field's alignment.
        memcpy(&base, block + kOffOffsetPS, 4);
        break;
    case AREA_JOB:
        if (size < kDocSettingsOffset)
            return nullptr;
        memcpy(&base, block + kOffOffsetSS, 4);
        break;
    default:
        // A value of the model data: the offset is its address.
        return reinterpret_cast<BYTE*>(static_cast<ULONG_PTR>(offset));
    }
    // The order of the tests keeps each subtraction from wrapping. With size 1000, base 600 and
    // width 4, offset 396 is the last that fits; offset 397 leaves 3 bytes and gives null.
    if (!block || base > size || offset > size - base || width > size - base - offset)
        return nullptr;
    return block + base + offset;
}

// Bytes left from an address of the area to the end of its block (bounds of texts).
DWORD AreaRoom(PDEV* pdev, BYTE* block, DWORD area, const BYTE* at) {
    // Expects a non-null address that AreaAddress returned for the same area; otherwise the
    // subtraction is meaningless.
    if (area == AREA_PDEV)
        return static_cast<DWORD>(reinterpret_cast<const BYTE*>(pdev) + sizeof(PDEV) - at);
    // The limit is the end of the whole settings block, not of the part the address lies in. The
    // comparison relies on the areas inside the block having values up to AREA_JOB.
    if (area <= AREA_JOB)
        return static_cast<DWORD>(block + pdev->cbSettings - at);
    // Nothing gives the size of a model data value, so a fixed bound of 65536 bytes limits the
    // scan.
    return 0x10000;
}

// On FALSE the output is left unset, so callers must not use it then. IntStep and SelectTextStep
// write nothing in that case.
BOOL ReadInt(PDEV* pdev, BYTE* block, DWORD area, DWORD offset, INT* out) {
    BYTE* at = AreaAddress(pdev, block, area, offset, 4);
    if (!at)
        return FALSE;
    memcpy(out, at, 4);
    return TRUE;
}

void WriteText(Run& r, const PdlText* text) {
    if (!text)
        return;
    if ((text->dwFlags & PDL_NOT_EPS) && r.fEps)
        return;
    ULONG_PTR p = reinterpret_cast<ULONG_PTR>(text->pText);
    if (p == 0)
        return;
    // A pointer value up to 0xFFFF is a resource id in the Windows manner and must be recognised
    // before it is read through. The length and the hex and wrap flags have no effect on such a
    // text.
    if (p <= 0xFFFF) {
        PSWriteResource(r.pdev, static_cast<DWORD>(p));
        return;
    }
    const CHAR* bytes = static_cast<const CHAR*>(text->pText);
    // The low byte of the flags is the kind of text and is compared as a whole; the wrap flags are
    // tested as bits. Hex text leaves here and is therefore not wrapped.
    if ((text->dwFlags & 0xFF) == PDL_HEX) {
        if (text->dwLength)
            PSWriteHexText(r.pdev, bytes, text->dwLength);
        return;
    }
    if (text->dwLength == 0)
        return;
    // Opening and closing are separate flags, so one wrapped section can span several texts, the
    // first opening it and a later one closing it. An empty text has already returned, so a wrap
    // flag on it does nothing.
    if ((text->dwFlags & PDL_WRAP_OPEN) && r.fWrap)
        PSWrite(r.pdev, kWrapOpen, sizeof(kWrapOpen) - 1, PSWRITE_DRIVER);
    PSWrite(r.pdev, bytes, text->dwLength, PSWRITE_DRIVER);
    if ((text->dwFlags & PDL_WRAP_CLOSE) && r.fWrap)
        PSWrite(r.pdev, kWrapClose, sizeof(kWrapClose) - 1, PSWRITE_DRIVER);
}

// The operand points to a cell that holds the text's pointer, not to the text itself, hence the
// second indirection. Null comes back for a null operand and for an empty cell, and the callers
// handle both alike.
const PdlText* CellText(const void* operand) {
    return operand ? *static_cast<const PdlText* const*>(operand) : nullptr;
}

// The built-in commands.
void Command(Run& r, DWORD number);

// A record of the framed stream: UTF-16 text at (area, offset) with its terminator.
void TextRecord(Run& r, DWORD type, DWORD area, DWORD offset) {
    // Records exist just in a framed stream; without framing the step leaves no trace in the
    // output.
    PDEV* pdev = r.pdev;
    if (!pdev->channel.fFraming)
        return;
    const BYTE* at = AreaAddress(pdev, r.block, area, offset, 2);
    DWORD cb = 0;
    if (at) {
        // The room is rounded down to an even number so that reading a byte pair can't pass the
        // end: 7 bytes left count as 6.
        DWORD room = AreaRoom(pdev, r.block, area, at) & ~1u;
        // A character ends the text when both of its bytes are zero. For "AB" (41 00 42 00 00 00)
        // the loop stops at 4, and adding the terminator makes the record 6 bytes long.
        while (cb + 2 <= room && (at[cb] | at[cb + 1]))
            cb += 2;
        if (cb + 2 <= room)
            cb += 2;   // the terminator
        else
            cb = 0;    // no terminator inside the block: an empty record
    }
    PSChannelWriteRecord(pdev, type, cb, cb ? at : nullptr, cb);
    PSChannelFlush(pdev);
}

// A record without data. Its length field is free to carry a number, and record types 3 and 4 put
// the snapshot id there.
void MarkerRecord(Run& r, DWORD type, DWORD length) {
    if (!r.pdev->channel.fFraming)
        return;
    PSChannelWriteRecord(r.pdev, type, length, nullptr, 0);
    PSChannelFlush(r.pdev);
}

// Declared ahead because the calls are mutually recursive: RunList runs a step, the step calls
// Enter, and Enter calls RunList for the sub-list.
RunResult RunList(Run& r, const ActStep* list, int depth);

// Enters a sub-program; the return stack holds 16 entries and an overflow ends the run.
RunResult Enter(Run& r, const ActStep* list, int depth) {
    // A missing list counts as an empty one, so callers can pass optional lists on unchecked.
    if (!list)
        return RunResult::Return;
    // The main program runs at depth 0, and each entry adds one. Entering from depth 15 still
    // works and gives level 16; the next entry from there ends the whole program.
    if (depth >= PS_RETURN_STACK)
        return RunResult::End;
    return RunList(r, list, depth + 1);
}

RunResult Record(Run& r, const ActRecordOperand* op, int depth) {
    PDEV* pdev = r.pdev;
    // Job text still pending is flushed first, even when there is no operand, so that it stays
    // ahead of the record that follows.
    PSFlush(pdev);
    if (!op)
        return RunResult::Return;
    switch (op->dwSubOp) {
    case 0:
        TextRecord(r, 0, op->dwArea, op->dwOffset);
        break;
    case 1:
        // The current block is saved under the next snapshot number, which records 3 and 4 can
        // name later. The printer state is forgotten afterwards, so that what follows doesn't
        // build on state sent before the record.
        PSSnapshotPush(pdev, r.block);
        PSForgetPrinterState(pdev);
        MarkerRecord(r, 1, 0);
        break;
    case 2:
        PSForgetPrinterState(pdev);
        // Flushed a second time, after the state is forgotten, so that anything written in between
        // also precedes the record.
        PSFlush(pdev);
        MarkerRecord(r, 2, 0);
        break;
    case 3:
        // The result isn't tested: the record goes out with its id even when no snapshot matched.
        PSSnapshotPop(pdev, op->iId);
        MarkerRecord(r, 3, static_cast<DWORD>(op->iId));
        break;
    case 4: {
        PSSnapshot* snap = PSSnapshotGet(pdev, op->iId);
        RunResult result = RunResult::Return;
        if (snap) {
            PSForgetPrinterState(pdev);
            // The sub-list may pop this very snapshot with a type 3 record. The additional
            // reference keeps Release from freeing the block that the run is still reading.
            snap->cRefs++;   // kept while the sub-list runs on it
            Run inner = r;
            // Only the block is exchanged; operands, conditions and callbacks of the sub-list now
            // see the saved settings, while the device and the two output flags stay as they were.
            inner.block = snap->block;
            result = Enter(inner, op->pSubList, depth);
            // A plain decrement, not a Release: an entry popped meanwhile stays in the pool with
            // count 0, until a push of equal settings takes it up again or PSSnapshotFreeAll frees
            // it.
            snap->cRefs--;
            // The shadow receives the device's own settings, not the snapshot's, so later
            // comparisons start from the state in force outside the sub-list.
            if (pdev->dev.fShadowAfterCompare)
                PSCopyToShadow(pdev, pdev->pSettings);
        }
        MarkerRecord(r, 4, static_cast<DWORD>(op->iId));
        return result;
    }
    case 5:
    case 17: {
        // The sub-list comes first so that its output precedes the record. The text is read after
        // it has run and therefore shows any change the list made, and the record is written even
        // if the list ended the program.
        RunResult result = Enter(r, op->pSubList, depth);
        TextRecord(r, op->dwSubOp, op->dwArea, op->dwOffset);
        return result;
    }
    case 9:
        PSForgetPrinterState(pdev);
        break;
    case 13:
        PSFlush(pdev);
        break;
    default:
        break;
    }
    return RunResult::Return;
}

RunResult For(Run& r, const ActForOperand* op, int depth) {
    PDEV* pdev = r.pdev;
    // The loop variable lives in the settings block, never in the device record.
    if (!op || op->dwArea < AREA_DOCUMENT || op->dwArea > AREA_JOB)
        return RunResult::Return;
    BYTE* at = AreaAddress(pdev, r.block, op->dwArea, op->dwOffset, 4);
    if (!at)
        return RunResult::Return;
    // The variable borrows a real setting, so its value is kept here and put back after the loop.
    INT kept;
    memcpy(&kept, at, 4);
    // Both limits are evaluated once, before the variable is overwritten. Changes the body makes
    // to the settings don't move them.
    INT a = PSEvaluateDependencies(pdev->pMCB, op->pFrom, r.block, PSShadow(pdev),
                                   static_cast<INT>(pdev->dwSheetCounter));
    INT b = PSEvaluateDependencies(pdev->pMCB, op->pTo, r.block, PSShadow(pdev),
                                   static_cast<INT>(pdev->dwSheetCounter));
    INT step = op->iStep;
    RunResult result = RunResult::Return;
    // The upper and lower limits are inclusive. From 1 to 5 by 2 runs 1, 3, 5; from 3 to 1 by -1
    // runs 3, 2, 1; from 5 to 1 by 1 runs nothing.
    auto runs = [&](long long v) { return step <= 0 ? v >= b : v <= b; };
    if (runs(a)) {
        // A zero step is tested like a downward one, so the program ends here just when the start
        // is at or above the limit. Below it, the loop is passed over and the program goes on.
        if (step == 0)   // would never end: the program ends
            return RunResult::End;
        // The count is kept in a 64-bit local, apart from the setting: the body may overwrite the
        // setting without changing the number of passes, and adding the step near the INT limits
        // can't wrap.
        for (long long v = a; runs(v); v += step) {
            INT value = static_cast<INT>(v);
            memcpy(at, &value, 4);
            result = Enter(r, op->pBody, depth);
            if (result == RunResult::End)
                break;
            if (v + step > 0x7FFFFFFFLL || v + step < -0x80000000LL)
                break;
        }
    }
    // Reached on every way out of the loop, including a body that ended the program, so the
    // borrowed setting gets its old value back.
    memcpy(at, &kept, 4);
    return result;
}

// ---- the steps of a program ----------------------------------------------------------------------------

RunResult IfStep(Run& r, const ActIfOperand* op, int depth) {
    if (!op)
        return RunResult::Return;
    // The expression gets both the block of the run and the shadow copy, so a condition can depend
    // on how the two differ. A missing branch acts as an empty list.
    INT v = PSEvaluateDependencies(r.pdev->pMCB, op->pCondition, r.block, PSShadow(r.pdev),
                                   static_cast<INT>(r.pdev->dwSheetCounter));
    return Enter(r, v ? op->pThen : op->pElse, depth);
}

// ACT_MODEL_LIST: one of the six PSL2Data programs by number.
RunResult ModelListStep(Run& r, const PdlText* text, int depth) {
    // The text's length field holds the program number here. A number outside 0 to 5 gives a null
    // list, which Enter treats as empty.
    return text ? Enter(r, PSModelList(r.pdev, text->dwLength), depth) : RunResult::Return;
}

// ACT_INJECTION: the injected data of the point, else the default list.
RunResult InjectionStep(Run& r, const ActInjectionOperand* op, int depth) {
    // PSWriteInjection answers TRUE as soon as the point has an entry, even one meant for another
    // page that writes nothing now. The default list is then left out as well.
    if (!op || PSWriteInjection(r.pdev, static_cast<USHORT>(op->dwPoint & 0xFFFF)))
        return RunResult::Return;
    return Enter(r, op->pDefault, depth);
}

void CommandStep(Run& r, const PdlText* text) {
    if (!text || ((text->dwFlags & PDL_NOT_EPS) && r.fEps))
        return;
    // As in ModelListStep, the length field isn't a length: it holds the number of the built-in
    // command.
    Command(r, text->dwLength);
}

// ACT_SELECT_TEXT: entry v of the list, or its end entry when the list ends before it; a
// negative value selects the end entry.
void SelectTextStep(Run& r, const ActSelectOperand* op) {
    INT v;
    if (!op || !op->pList || !ReadInt(r.pdev, r.block, op->dwArea, op->dwOffset, &v))
        return;
    const PdlText* entry = op->pList;
    // With entries A, B, C and an end entry, the value 1 writes B, while 7 and -1 both stop at the
    // end entry, whose own text serves as the default. The list must have an end entry, since
    // nothing else stops the search.
    for (INT i = 0; entry->iTag != PDL_TAG_END && (v < 0 || i < v); ++i)
        ++entry;
    WriteText(r, entry);
}

void IntStep(Run& r, const ActValueOperand* op) {
    INT v;
    if (!op || !ReadInt(r.pdev, r.block, op->dwArea, op->dwOffset, &v))
        return;
    // The longest INT, "-2147483648", has 11 characters and a terminator, so 16 bytes are enough.
    CHAR buffer[16];
    PSSprintf(buffer, sizeof(buffer), "%d", v);
    PSWriteString(r.pdev, buffer, PSWRITE_DRIVER);
}

void StringStep(Run& r, const ActValueOperand* op) {
    PDEV* pdev = r.pdev;
    const BYTE* at = op ? AreaAddress(pdev, r.block, op->dwArea, op->dwOffset, 1) : nullptr;
    if (!at)
        return;
    DWORD room = AreaRoom(pdev, r.block, op->dwArea, at);
    // The search for the terminator is limited to the room left, so a text without one stops at
    // the end of its block.
    DWORD n = static_cast<DWORD>(strnlen(reinterpret_cast<const char*>(at), room));
    if (op->dwForm == STRING_PJL_VALUE) {
        // "\(" is "(" in a PJL value; the title's field holds at most 160 bytes.
        CHAR plain[160];
        DWORD m = 0;
        for (DWORD i = 0; i < n && m < sizeof(plain); ++i) {
            // A backslash is dropped and the character after it is copied as it stands: a\(b\)
            // becomes a(b), and a doubled backslash becomes a single one. One at the very end has
            // nothing to escape and is kept.
            if (at[i] == '\\' && i + 1 < n)
                ++i;
            plain[m++] = static_cast<CHAR>(at[i]);
        }
        if (m)
            PSWrite(pdev, plain, m, PSWRITE_DRIVER);
    } else if (n) {
        PSWrite(pdev, at, n, PSWRITE_DRIVER);
    }
}

void WriteCallbackStep(Run& r, const ActCallbackOperand* op) {
    MCB* mcb = r.pdev->pMCB;
    // The callback gets the block of the run, which is a snapshot's inside a type 4 record.
    // Settings it stores are accounted for when PSRunActList calls PSSettingsChanged at the end.
    if (op && mcb && mcb->pfnModelWriteCallBack)
        mcb->pfnModelWriteCallBack(mcb, r.pdev, r.block, INT(op->dwValue1), INT(op->dwValue2),
                                   r.pdev->dwSheetCounter);
}

// ACT_ADDON: the command hook of the first add-on with the id.
void AddOnStep(Run& r, const ActAddOnOperand* op) {
    MCB* mcb = r.pdev->pMCB;
    if (!op || !mcb)
        return;
    AddOnRecord* records = MCBAddOns(mcb);
    // Records without a function table are passed over. The first table with the id decides: if it
    // has no command hook the step does nothing, and a later record with the same id isn't tried.
    for (DWORD i = 0; i < mcb->nAddOns; ++i) {
        const AddOnFuncTable* table = records[i].pFuncTable;
        if (!table || table->dwAddOnId != op->dwAddOnId)
            continue;
        if (PFN_AddOnCommand hook = table->pfnCommand)
            hook(mcb, r.pdev, r.block, op->dwArg1, op->dwAddOnId, op->dwArg2, r.pdev->dwSheetCounter,
                 r.block + records[i].dwDocBlockOffset, r.block + records[i].dwPrtBlockOffset);
        return;
    }
}

// ACT_FLAGS: the three shadow-copy switches.
void FlagsStep(Run& r, ULONG_PTR n) {
    PSDeviceState& d = r.pdev->dev;
    // The operand is the number itself, not a pointer to one. Even and odd numbers up to 5 switch
    // one flag on and off, 7 switches off all three, and 6 copies at once, taking the block of the
    // run, which may be a snapshot's.
    switch (n) {
    case 0: d.fShadowAtPageBoundary = TRUE; break;
    case 1: d.fShadowAtPageBoundary = FALSE; break;
    case 2: d.fShadowAtSendPage = TRUE; break;
    case 3: d.fShadowAtSendPage = FALSE; break;
    case 4: d.fShadowAfterCompare = TRUE; break;
    case 5: d.fShadowAfterCompare = FALSE; break;
    case 6: PSCopyToShadow(r.pdev, r.block); break;
    case 7: d.fShadowAtPageBoundary = d.fShadowAtSendPage = d.fShadowAfterCompare = FALSE; break;
    default: break;
    }
}

RunResult RunList(Run& r, const ActStep* list, int depth) {
    // A list has no stored length, so it must end with ACT_RETURN or ACT_END; without one the loop
    // would run on past its last step.
    for (const ActStep* step = list;; ++step) {
        if (Aborted(r.pdev))
            return RunResult::End;
        const void* operand = step->pOperand;
        RunResult entered = RunResult::Return;   // what a step that enters a list ended with
        switch (step->dwOpcode) {
        case ACT_RETURN: return RunResult::Return;
        case ACT_END: return RunResult::End;
        case ACT_IF: entered = IfStep(r, static_cast<const ActIfOperand*>(operand), depth); break;
        case ACT_CALL: entered = Enter(r, static_cast<const ActStep*>(operand), depth); break;
        case ACT_MODEL_LIST: entered = ModelListStep(r, CellText(operand), depth); break;
        case ACT_INJECTION:
            entered = InjectionStep(r, static_cast<const ActInjectionOperand*>(operand), depth);
            break;
        case ACT_RECORD: entered = Record(r, static_cast<const ActRecordOperand*>(operand), depth); break;
        case ACT_FOR: entered = For(r, static_cast<const ActForOperand*>(operand), depth); break;
        case ACT_TEXT: WriteText(r, CellText(operand)); break;
        case ACT_COMMAND: CommandStep(r, CellText(operand)); break;
        case ACT_SELECT_TEXT: SelectTextStep(r, static_cast<const ActSelectOperand*>(operand)); break;
        case ACT_INT: IntStep(r, static_cast<const ActValueOperand*>(operand)); break;
        case ACT_STRING: StringStep(r, static_cast<const ActValueOperand*>(operand)); break;
        case ACT_WRITE_CALLBACK: WriteCallbackStep(r, static_cast<const ActCallbackOperand*>(operand)); break;
        case ACT_ADDON: AddOnStep(r, static_cast<const ActAddOnOperand*>(operand)); break;
        case ACT_FLAGS: FlagsStep(r, reinterpret_cast<ULONG_PTR>(operand)); break;
        default: break;   // 9, 10, 11, 14-16, 21-24 and others: nothing
        }
        // Steps that enter no list leave the result at Return, so just an End from a nested list
        // leaves the loop here and travels on to the caller.
        if (entered == RunResult::End)
            return RunResult::End;
    }
}

// ---- built-in commands ------------------------------------------------------------------------------

}  // namespace

void PSCloseSetupSection(PDEV* pdev) {
    if (!pdev->dev.fSetupOpen)
        return;
    // Cleared before anything is written, so a further call, including one made while the lines
    // below are being written, finds the section closed and does nothing.
    pdev->dev.fSetupOpen = FALSE;
    // fPP tells the CORESHOWPAGE text to leave out its grestore. The condition is the one in
    // PerPageSave, and the two have to stay the same.
    if (PSGetOption(pdev, sid::fPerPage) || PSGetOption(pdev, sid::fDSC) > 1)
        PSWriteString(pdev, "/fPP true def\n", PSWRITE_DRIVER);
    // The document's pages run inside the font save level; the end of the document closes it
    // before the trailer. A header download keeps what it sends, and encapsulated and form
    // output stay without one.
    if (!(pdev->fPageState & PSPAGE_HEADER_JOB) && !PSEncapsulatedOrForm(pdev, pdev->pSettings) &&
        !PSPointUnits(pdev))
        PSFontSave(pdev);
    PSWriteString(pdev, "%%EndSetup\n", PSWRITE_DRIVER);
}

namespace {

// SAVE and RESTORE both ask this, which is what pairs each "PageSV restore" with an earlier
// "/PageSV save def".
BOOL PerPageSave(PDEV* pdev) { return PSGetOption(pdev, sid::fPerPage) || PSGetOption(pdev, sid::fDSC) > 1; }

// The setup closes as the first page starts.  Where every page runs in a save level of its own,
// the image procedures are defined in the setup, once, instead of in every page that needs them.
void CloseSetupSection(PDEV* pdev) {
    // This has to come before the section is closed: the procedures must precede "%%EndSetup", and
    // closing clears the flag tested here.
    if (pdev->dev.fSetupOpen && PerPageSave(pdev) && !(pdev->fPageState & PSPAGE_HEADER_JOB) &&
        !PSEncapsulatedOrForm(pdev, pdev->pSettings))
        PSSendImageResourcesInSetup(pdev);
    PSCloseSetupSection(pdev);
}

void ColourTables(PDEV* pdev, const BYTE* block) {
    if (PSEncapsulatedOrForm(pdev, block) || PSGetOptionOf(pdev, block, sid::iColourAtDriver))
        return;
    // Moves a level up by 50, so 0 becomes 50 and -50 becomes 0. PSSum holds the result in the
    // 32-bit range for extreme settings.
    auto shifted = [&](DWORD id) { return PSSum(PSGetOptionOf(pdev, block, id), 50); };
    INT red = shifted(sid::iRedLevel), green = shifted(sid::iGreenLevel), blue = shifted(sid::iBlueLevel);
    INT contrast = shifted(sid::iContrast), bright = shifted(sid::iBright);
    const DEVMODEW* dm = reinterpret_cast<const DEVMODEW*>(block);
    // 1 is DMCOLOR_MONOCHROME. Other values get four transfer functions, monochrome a single one
    // made from contrast and brightness alone.
    if (dm->dmColor != 1) {
        // Builds a procedure that runs the new adjustment and then the printer's present transfer
        // function. currentcolortransfer leaves red, green, blue, grey on the stack, so three pops
        // leave red. The later lines first roll their component to the bottom of the four: "4 -1
        // roll" gives green, blue, grey, red, and three pops leave green. The finished procedures
        // lie in the order that setcolortransfer takes.
        PSPrintf(pdev, "[{%d lvsh %d cont %d lvsh} /exec load currentcolortransfer pop pop pop /exec load] cvx\n", red,
                 contrast, bright);
        PSPrintf(pdev, "[{%d lvsh %d cont %d lvsh} /exec load currentcolortransfer 4 -1 roll pop pop pop /exec load] cvx\n",
                 green, contrast, bright);
        PSPrintf(pdev, "[{%d lvsh %d cont %d lvsh} /exec load currentcolortransfer 4 -2 roll pop pop pop /exec load] cvx\n",
                 blue, contrast, bright);
        PSPrintf(pdev, "[{%d cont %d lvsh} /exec load currentcolortransfer 4 1 roll pop pop pop /exec load] cvx\n",
                 contrast, bright);
        PSWriteString(pdev, "setcolortransfer\n", PSWRITE_DRIVER);
    } else {
        PSPrintf(pdev, "[{%d cont %d lvsh} /exec load currenttransfer /exec load] cvx settransfer\n", contrast, bright);
    }
}

void Screening(Run& r) {
    PDEV* pdev = r.pdev;
    const PSL2DataBlock* psl2 = PSModelPSL2Data(pdev->pMCB);
    INT frequency = PSGetOptionOf(pdev, r.block, sid::iScreenFrequency);
    INT angle = PSGetOptionOf(pdev, r.block, sid::iScreenAngle);
    INT spot = PSGetOptionOf(pdev, r.block, sid::iSpotFunction);
    // These kinds of output keep the screen that is already set.
    if (PSGetOptionOf(pdev, r.block, sid::iOutputDestination) == 2 || PSGetOptionOf(pdev, r.block, sid::iMacroMode) != 0 ||
        PSPointUnits(pdev) || PSGetOptionOf(pdev, r.block, sid::fDSC) == 2)
        return;
    // The settings are in tenths and the model's defaults in whole units: a default frequency of
    // 60 matches a setting of 600. If all three values are the defaults nothing is sent; without
    // model data there is nothing to compare with, and the screen is sent.
    if (psl2 && frequency == static_cast<INT>(10 * psl2->dwDefaultScreenFrequency) &&
        angle == static_cast<INT>(10 * psl2->dwDefaultScreenAngle) && spot == 0)
        return;
    // The spot function, setscreen and the resource text are wrapped one by one, so an error in
    // one doesn't stop the others. The wrapping is written here whatever the fDSC setting, unlike
    // in WriteText.
    PSWriteString(pdev, kWrapOpen, PSWRITE_DRIVER);
    // Spot functions 0 to 13 are stored as resources 50 to 63, so function 3 is resource 53. Other
    // values send none.
    if (spot >= 0 && spot <= 13)
        PSWriteResource(pdev, 50 + spot);
    PSWriteString(pdev, kWrapClose, PSWRITE_DRIVER);
    PSWriteString(pdev, kWrapOpen, PSWRITE_DRIVER);
    PSPrintf(pdev, "%d 10 div %d 10 div _VkmSpot setscreen\n", frequency, angle);
    PSWriteString(pdev, kWrapClose, PSWRITE_DRIVER);
    DWORD length = 0;
    const CHAR* format = PSFindResource(pdev, 9, &length);
    if (format) {
        PSWriteString(pdev, kWrapOpen, PSWRITE_DRIVER);
        // The resource text is itself the format and gets exactly these four integers, so its
        // placeholders must match them in number and type.
        PSPrintf(pdev, format, frequency, angle, frequency, angle);
        PSWriteString(pdev, kWrapClose, PSWRITE_DRIVER);
    }
}

void StartPage0(PDEV* pdev) {
    if ((pdev->fMode & PSMODE_RESET_CONTINUES) && (pdev->fPageState & (PSPAGE_NEW_SHEET | PSPAGE_SIDE_CHECK))) {
        // A count other than 0 means that the sheet already carries pages or was marked to be
        // forced out, so it is ejected before the new one starts.
        if (pdev->dev.counters.iCell != 0)
            PSWriteString(pdev, "showpage\r\n", PSWRITE_DRIVER);
        if (pdev->fPageState & PSPAGE_SIDE_CHECK) {
            // A sheet side after a duplex change starts on a front side again.
            if ((pdev->dev.counters.iSideCounter & 1) != (pdev->dev.counters.iRememberedSide & 1))
                PSWriteString(pdev, "showpage\r\n", PSWRITE_DRIVER);
            pdev->dev.counters.iRememberedSide = pdev->dev.counters.iSideCounter;
        }
    }
    // Comes after the showpage lines, and runs whether or not a reset took place.
    CloseSetupSection(pdev);
}

void Forms(PDEV* pdev) {
    // The form set-up belongs ahead of the first sheet, so nothing is done once the counter has
    // moved on.
    if (pdev->dwSheetCounter != 0)
        return;
    INT size = PSGetOption(pdev, sid::iMacroFileSize);
    DWORD length = 0;
    const CHAR* format = PSFindResource(pdev, 13, &length);
    if (size <= 0 || !format)
        return;
    const PSPageGeometry& g = pdev->geometryJob;
    // The size is divided into strings of 16000 bytes, rounded up, plus two: 40000 bytes need 3
    // and give 5. The 64-bit sum keeps a size near the INT limit from overflowing.
    INT strings = static_cast<INT>((static_cast<long long>(size) + 15999) / 16000 + 2);
    PSPrintf(pdev, format, 16000, strings, 0, 0, (g.cxPaper - g.xImageable) >> 8, (g.cyPaper - g.yImageable) >> 8);
    // The option and the page flag are set after the text was sent; the early returns above leave
    // both as they were.
    PSSetOption(pdev, sid::fOverlayAsForm, 1);
    pdev->fPageState |= PSPAGE_FORMS_SENT;
}

void SetMatrix(PDEV* pdev, const BYTE* block) {
    if (PSGetOptionOf(pdev, block, sid::iMacroMode) != 1) {
        // Page units are 72 to the inch in point mode, else device pixels. This and the page's
        // place on the sheet are defined before "startpage" is written, so they are in force when
        // it runs.
        PSPrintf(pdev, "/iRes %d def\n", PSPointUnits(pdev) ? 72 : pdev->iResolution);
        PSPrintf(pdev, "/NupPage %d def\n", pdev->dev.counters.iCell);
        // The sheet's orientation is taken from its first page, and later pages on the same sheet
        // don't alter it.
        if (pdev->dev.counters.iCell == 0)
            pdev->dev.counters.iSheetOrientation = PSGetOptionOf(pdev, block, sid::iOrientation);
        PSWriteString(pdev, "startpage\n", PSWRITE_DRIVER);
    }
    PSPrintf(pdev, "%d select_cspace\n", PSGetOptionOf(pdev, block, sid::iColourModel));
    // Done just for the first page of a sheet, because the fill covers the whole clip area and
    // would paint over pages already placed there. The gs/gr pair keeps the grey level from
    // leaking into the page.
    if (PSGetOptionOf(pdev, block, sid::fNegative) && pdev->dev.counters.iCell == 0)
        PSWriteString(pdev, "gs clippath 1 g fill gr\n", PSWRITE_DRIVER);
    PSWritePageSetup(pdev, TRUE, TRUE);
    if (pdev->dev.pTransfer) {
        // The three tables of 256 entries follow one another, so the last entry of each is at 255,
        // 511 and 767. That end value, divided by 255, is the background: three components when
        // byte 2 of the colour block is 2, else the first table's alone.
        const BYTE* t = pdev->dev.pTransfer;
        PSWriteString(pdev, "gs clippath ", PSWRITE_DRIVER);
        if (pdev->dev.pColourBlock && pdev->dev.pColourBlock[2] == 2)
            PSPrintf(pdev, "%d 255 div %d 255 div %d 255 div r ", t[255], t[256 + 255], t[512 + 255]);
        else
            PSPrintf(pdev, "%d 255 div g ", t[255]);
        PSWriteString(pdev, "fill gr\n", PSWRITE_DRIVER);
    }
}

void Command(Run& r, DWORD number) {
    PDEV* pdev = r.pdev;
    const PSPageGeometry& g = pdev->geometryJob;
    switch (number) {
    case CORE_CREATOR:
        PSWriteString(pdev, "%%Creator: VKM PS NT\r\n", PSWRITE_DRIVER);
        break;
    case CORE_BBOX: {
        LONG left = g.xImageable >> 8;
        // The geometry measures down from the top of the paper, PostScript up from the bottom. A
        // height of 792, a top margin of 18 and an imageable height of 756 give a bottom of 18.
        // The subtraction is done in 1/256 units, before the shift drops the fraction.
        LONG bottom = (g.cyPaper - g.yImageable - g.cyImageable) >> 8;
        PSPrintf(pdev, "%d %d %d %d", left, bottom, left + (g.cxImageable >> 8), bottom + (g.cyImageable >> 8));
        break;
    }
    case DICT_PROLOG:
        // The procset is named as a resource to be supplied just when the job doesn't bring its
        // own header.
        if (PSGetOptionOf(pdev, r.block, sid::fSendHeader) == 0)
            PSWriteString(pdev, r.fEps ? "%%IncludeResource: procset VKM_EPS_97\n" : "%%IncludeResource: procset VKM_PS_97\n",
                          PSWRITE_DRIVER);
        break;
    case DICT_BEGIN:
        PSWriteString(pdev, r.fEps ? "VKM_EPS_97 begin\n" : "VKM_PS_97 begin\n", PSWRITE_DRIVER);
        // userdict goes on top of the procset dictionary, so later definitions land in userdict
        // while the procset's names are still found beneath it.
        PSWriteString(pdev, "userdict begin\n", PSWRITE_DRIVER);
        if (PSGetOptionOf(pdev, r.block, sid::fErrHandler))
            PSWriteString(pdev, "/ErrHandler where {pop ErrHandler} if\n", PSWRITE_DRIVER);
        break;
    case SCREENING:
        Screening(r);
        break;
    case COLOUR_TABLES:
        ColourTables(pdev, r.block);
        break;
    case START_PAGE0:
        StartPage0(pdev);
        break;
    case PAGECOUNT: {
        // The ordinal of this "%%Page:" comment; "%%Pages:" at the end gives their number.
        LONG n = ++pdev->dev.counters.iPageComments;
        // Counted up before printing, so the comments read "1 1", "2 2" and so on. The command
        // must run once for each "%%Page:", as NUMBER_OF_PAGES prints this same counter.
        PSPrintf(pdev, "%d %d", n, n);
        break;
    }
    case SETMATRIX:
        SetMatrix(pdev, r.block);
        break;
    case FORMS:
        Forms(pdev);
        break;
    case RESTORE:
        if (PerPageSave(pdev)) {
            // Going back to the page's save level discards fonts loaded since, so the driver's
            // records of them are dropped too; otherwise later pages would count on fonts the
            // printer no longer has. A header job wrote no save and so gets no restore.
            PSWriteString(pdev, "flushfonts\n", PSWRITE_DRIVER);
            PSForgetFonts(pdev);
            if (!(pdev->fPageState & PSPAGE_HEADER_JOB))
                PSWriteString(pdev, "PageSV restore\n", PSWRITE_DRIVER);
        }
        break;
    case SAVE:
        // The setup is closed before the save, so that what it defined lies outside the page's
        // save level and survives the restore at the end of each page.
        CloseSetupSection(pdev);
        if (PerPageSave(pdev) && !(pdev->fPageState & PSPAGE_HEADER_JOB))
            PSWriteString(pdev, "/PageSV save def\n", PSWRITE_DRIVER);
        break;
    case NUMBER_OF_PAGES:
        PSPrintf(pdev, "%d\n", pdev->dev.counters.iPageComments);
        break;
    case RESOURCE_COMMENTS:
        if (PSGetOptionOf(pdev, r.block, sid::fDSC) != 0)
            PSWriteFontResourceComments(pdev);
        break;
    case FLUSH_CHANNEL:
        PSFlush(pdev);
        break;
    case LZW_START:
        // The section is armed before the call that begins it, so PSBeginCompressedSection finds
        // the flag set.
        pdev->fSectionArmed = TRUE;
        PSBeginCompressedSection(pdev);
        break;
    case LZW_END:
        PSEndCompressedSection(pdev);
        break;
    case CORESHOWPAGE:
        // Where pages have their own save level fPP is true and nothing is done; otherwise the
        // grestore ends the page's graphics state. The sheet is ejected just when the cell count
        // is 0, so pages that share a sheet don't each eject it.
        PSWriteString(pdev, " fPP{}{grestore}ifelse\n", PSWRITE_DRIVER);
        if (pdev->dev.counters.iCell == 0)
            PSWriteString(pdev, " showpage\n", PSWRITE_DRIVER);
        break;
    default:
        break;
    }
}

}  // namespace

// ---- entry points --------------------------------------------------------------------------------------

void PSRunActList(PDEV* pdev, const ActStep* program, BYTE* block) {
    // The common way into the interpreter. Null arguments and an aborted job are turned away here,
    // so the steps can rely on a device and a block.
    if (!pdev || !program || !block || (pdev->fMode & PSMODE_ABORT))
        return;
    Run r{pdev, block, PSGetOptionOf(pdev, block, sid::fDSC) != 0, PSEncapsulatedOrForm(pdev, block)};
    RunList(r, program, 0);
    // Called after any run, also one that was ended early, since settings may have been stored
    // before that point.
    PSSettingsChanged(pdev);   // the model's steps may store settings
}

void PSRunProgram(PDEV* pdev, const ActStep* program) {
    if (pdev && program)
        PSRunActList(pdev, program, pdev->pSettings);
}

const ActStep* PSModelList(PDEV* pdev, ULONG n) {
    const PSL2DataBlock* psl2 = PSModelPSL2Data(pdev->pMCB);
    if (!psl2 || n >= 6)
        return nullptr;
    // The order is the numbering that ACT_MODEL_LIST operands use: 0 is the prolog, 2 the start of
    // a page, 5 the abort. Reordering the array would make existing programs run the wrong list.
    const ActStep* programs[6] = {psl2->ActPrologPPD,  psl2->ActStartDocPPD, psl2->ActStartPagePPD,
                                  psl2->ActEndPagePPD, psl2->ActEndDocPPD,   psl2->ActAbortDocPPD};
    return programs[n];
}

void PSRunModelList(PDEV* pdev, ULONG n) {
    if (pdev)
        PSRunProgram(pdev, PSModelList(pdev, n));
}

void PSRunEvent(PDEV* pdev, DWORD event) {
    if (!pdev || (pdev->fMode & PSMODE_ABORT))
        return;
    const ActStep* program = nullptr;
    if (event <= PSEVENT_ABORTDOC) {
        // Indexed by the event number, so the order must follow PSEvent from STARTDOC (0) to
        // ABORTDOC (4).
        static const INT kIndex[5] = {mdt::ActStartDocWithMacro, mdt::ActEndDocWithMacro, mdt::ActStartPageWithMacro,
                                       mdt::ActEndPageWithMacro, mdt::ActAbortDocWithMacro};
        const void* field = PSModelTable(pdev->pMCB, kIndex[event]);
        // The model table gives the address of a field, and the field holds the program's pointer.
        // A model without the field leaves the program null, and PSRunProgram then does nothing.
        program = field ? *static_cast<const ActStep* const*>(field) : nullptr;
    } else if (event >= PSEVENT_JCL_PROLOG && event <= PSEVENT_END_LOGICAL_PAGE) {
        const PSL2DataBlock* psl2 = PSModelPSL2Data(pdev->pMCB);
        if (!psl2)
            return;
        // The range test above admits 0x8001 to 0x8005, so the default case can only be the end of
        // a logical page. Event numbers outside both ranges leave the program null.
        switch (event) {
        case PSEVENT_JCL_PROLOG: program = psl2->ActJCLProlog; break;
        case PSEVENT_STARTDOC_SPOOL: program = psl2->ActStartDocSpool; break;
        case PSEVENT_ENDDOC_SPOOL: program = psl2->ActEndDocSpool; break;
        case PSEVENT_START_LOGICAL_PAGE: program = psl2->ActStartLogicalPage; break;
        default: program = psl2->ActEndLogicalPage; break;
        }
    }
    PSRunProgram(pdev, program);
}

void PSClearResourceSent(PDEV* pdev) {
    // The mode bits and the record of sent resources are cleared together, so that neither still
    // claims something the other has forgotten.
    pdev->fMode &= ~(0x200u | 0x400u | 0x800u | 0x1000000u | 0x2000000u | 0x4000000u);
    PSForgetSentResources(pdev);
}

void PSForgetPrinterState(PDEV* pdev) {
    // Graphics state, fonts and resources are dropped together, because the snapshot records call
    // this where nothing sent earlier may be taken for granted.
    PSResetGState(pdev);
    PSForgetFonts(pdev);
    PSClearResourceSent(pdev);
}

// ---- injection list ---------------------------------------------------------------------------------------

BOOL PSAddInjection(PDEV* pdev, USHORT point, USHORT page, const BYTE* bytes, DWORD cb) {
    // The upper bound is formed by subtraction, so the allocation size below can't overflow. No
    // bytes at all are accepted, and the resulting empty node still makes PSWriteInjection answer
    // TRUE, which suppresses the default list.
    if (!pdev || (cb && !bytes) || cb > 0x7FFFFFF0u - sizeof(PSInjection))
        return FALSE;
    // The bytes are copied into the node behind its header, so the caller keeps its buffer. The
    // list owns the node until PSFreeInjections.
    PSInjection* node = static_cast<PSInjection*>(PSMemAlloc(sizeof(PSInjection) + cb));
    if (!node)
        return FALSE;
    node->pNext = nullptr;
    node->wPoint = point;
    node->wPage = page;
    node->cb = cb;
    if (cb)
        memcpy(node->data, bytes, cb);
    // Appending at the tail keeps several entries for one point in the order they were added. An
    // empty list has no tail, and the node then becomes the head too.
    if (pdev->dev.pInjectionTail)
        pdev->dev.pInjectionTail->pNext = node;
    else
        pdev->dev.pInjectionHead = node;
    pdev->dev.pInjectionTail = node;
    return TRUE;
}

BOOL PSWriteInjection(PDEV* pdev, USHORT point) {
    BOOL any = FALSE;
    for (PSInjection* node = pdev->dev.pInjectionHead; node; node = node->pNext) {
        if (node->wPoint != point)
            continue;
        // Set before the page is looked at: a node for page 3 at point 101 writes nothing on page
        // 2, yet the answer is TRUE.
        any = TRUE;
        // Page numbers count just for points 100 to 107, where 0 stands for every page; at other
        // points the page is ignored. Nodes stay in the list after writing, so they can be written
        // again on later pages.
        if (point >= 100 && point <= 107 && node->wPage != 0 &&
            node->wPage != static_cast<USHORT>(pdev->dev.counters.iPageNumber))
            continue;
        PSWrite(pdev, node->data, node->cb, PSWRITE_DRIVER);
    }
    return any;
}

void PSFreeInjections(PDEV* pdev) {
    PSInjection* node = pdev->dev.pInjectionHead;
    while (node) {
        // The link is read before the node that holds it is freed.
        PSInjection* next = node->pNext;
        PSMemFree(node);
        node = next;
    }
    pdev->dev.pInjectionHead = pdev->dev.pInjectionTail = nullptr;
}

// ---- snapshots --------------------------------------------------------------------------------------------

BOOL PSSnapshotPush(PDEV* pdev, const BYTE* block) {
    DWORD n = pdev->cbSettings;
    PSDeviceState& d = pdev->dev;
    if (d.cSnapshots == d.cSnapshotCapacity) {
        if (d.cSnapshotCapacity > 0x3FFFFFF)
            return FALSE;
        // The table grows by 25 places. The new one is filled before the old one is freed, so a
        // failed allocation leaves the stack as it was.
        ULONG capacity = d.cSnapshotCapacity + 25;
        PSSnapshot** grown = static_cast<PSSnapshot**>(PSMemAlloc(capacity * sizeof(PSSnapshot*)));
        if (!grown)
            return FALSE;
        if (d.cSnapshots)
            memcpy(grown, d.ppSnapshots, d.cSnapshots * sizeof(PSSnapshot*));
        PSMemFree(d.ppSnapshots);
        d.ppSnapshots = grown;
        d.cSnapshotCapacity = capacity;
    }
    // Looks for a stored block with the same bytes. Pushing equal settings twice gives one pool
    // entry with two references and two stack places.
    PSSnapshot* entry = d.pSnapshotPool;
    while (entry && memcmp(entry->block, block, n) != 0)
        entry = entry->pNext;
    if (entry) {
        // Stack places that share an entry also share its block, so a change made through one of
        // them shows in all.
        entry->cRefs++;
    } else {
        entry = static_cast<PSSnapshot*>(PSMemAlloc(sizeof(PSSnapshot) + n));
        if (!entry)
            return FALSE;
        // The first reference belongs to the stack place filled below. A failed allocation has
        // already returned, with the number of snapshots unchanged.
        entry->cRefs = 1;
        memcpy(entry->block, block, n);
        entry->pNext = d.pSnapshotPool;
        d.pSnapshotPool = entry;
    }
    d.ppSnapshots[d.cSnapshots++] = entry;
    return TRUE;
}

namespace {
LONG SnapshotIndex(PDEV* pdev, INT id) {
    // Ids count from 1 at the oldest snapshot, and 0 or a negative id means the newest. With three
    // on the stack, id 1 gives index 0, ids 0 and 3 give index 2, and id 4 gives -1.
    ULONG count = pdev->dev.cSnapshots;
    if (count == 0)
        return -1;
    if (id <= 0)
        return static_cast<LONG>(count - 1);
    if (static_cast<ULONG>(id) > count)
        return -1;
    return id - 1;
}

void Release(PDEV* pdev, PSSnapshot* entry) {
    // Frees the entry when the last reference goes. Until then it stays in the pool for the other
    // stack places.
    if (--entry->cRefs)
        return;
    // Walks the links rather than the entries, so taking out the first entry needs no case of its
    // own.
    PSSnapshot** link = &pdev->dev.pSnapshotPool;
    while (*link && *link != entry)
        link = &(*link)->pNext;
    if (*link)
        *link = entry->pNext;
    PSMemFree(entry);
}
}  // namespace

PSSnapshot* PSSnapshotGet(PDEV* pdev, INT id) {
    LONG i = SnapshotIndex(pdev, id);
    // The caller gets no reference of its own. To keep using the entry across a possible pop it
    // must raise the count, as record type 4 does.
    return i < 0 ? nullptr : pdev->dev.ppSnapshots[i];
}

BOOL PSSnapshotPop(PDEV* pdev, INT id) {
    LONG i = SnapshotIndex(pdev, id);
    if (i < 0)
        return FALSE;
    PSDeviceState& d = pdev->dev;
    PSSnapshot* entry = d.ppSnapshots[i];
    // Closes the gap, so newer snapshots move down by one: after popping id 2, the former id 3
    // answers to id 2. The ranges overlap, hence memmove.
    memmove(d.ppSnapshots + i, d.ppSnapshots + i + 1, (d.cSnapshots - i - 1) * sizeof(PSSnapshot*));
    d.cSnapshots--;
    // The entry is released once the stack no longer refers to it; other places may still hold the
    // same entry.
    Release(pdev, entry);
    return TRUE;
}

BOOL PSSnapshotCopyStack(PDEV* to, PDEV* from) {
    // PSSnapshotPush compares and copies as many bytes as the target's settings have, so blocks of
    // another size can't be taken over.
    if (to->cbSettings != from->cbSettings)
        return FALSE;
    BOOL ok = TRUE;
    // Goes from oldest to newest, so on an empty target the ids stay the same. The push stands
    // before "&& ok" so that it still runs after an earlier failure; the answer is then FALSE,
    // with the remaining snapshots copied.
    for (ULONG i = 0; i < from->dev.cSnapshots; ++i)
        ok = PSSnapshotPush(to, from->dev.ppSnapshots[i]->block) && ok;
    return ok;
}

void PSSnapshotFreeAll(PDEV* pdev) {
    PSDeviceState& d = pdev->dev;
    // Frees through the pool, where each entry is linked once. Going through the stack would free
    // a shared entry more than once. Reference counts are ignored, so no snapshot pointer may be
    // used after this.
    PSSnapshot* entry = d.pSnapshotPool;
    while (entry) {
        PSSnapshot* next = entry->pNext;
        PSMemFree(entry);
        entry = next;
    }
    d.pSnapshotPool = nullptr;
    PSMemFree(d.ppSnapshots);
    d.ppSnapshots = nullptr;
    // Count and capacity return to 0 with the table gone, so the next push allocates a new one.
    d.cSnapshots = d.cSnapshotCapacity = 0;
}

