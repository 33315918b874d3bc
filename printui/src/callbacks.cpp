// The model's UI callback: MiniLibDriverCallBack offers each control event to the overlay
// handler, then to ModelDriverCallBack, the model's own behaviour of its controls.
#include <string>
#include <vector>

#include "setupui.h"
#include "sheetui/controltypes.h"
#include "watermark/addon.h"

namespace {

// Model callback ids of the controls.
enum : LONG {
    // ModelDriverCallBack matches these values against the record's lCallbackId, so a changed
    // number no longer reaches its case.
    CBID_DOWNLOAD_PS_HEADER = 17,
    CBID_JF_OPTION_CHECK = 900,
    CBID_DOC_HALFTONE = 1000,
    CBID_DEVICE_HALFTONE = 1001,
    CBID_SIZE_UNITS = 2050,
    CBID_PAPER_SIZE = 2053,
    CBID_OUTPUT_SIZE = 2054,
    CBID_SUMMARY_TEXT = 2055,
    CBID_JF_OPTION = 2056,
    CBID_OUTPUT_SIZE_DEFAULT = 2057,
    CBID_PRESS_OK = 2063,
    CBID_PRESS_OK2 = 4005,
    CBID_CUSTOM_SIZE_CHECK = 2064,
    CBID_ID_PASSWORD = 4006,
};
constexpr LONG kDialogOK = 7;           // the sub-dialog's confirm event
constexpr int kOutputSizeList = 1012, kOverlayList = 8002;
constexpr int kWidthField = 7502, kLengthField = 7505, kIdField = 1502, kPasswordField = 1504;
// Window property in which a sub-dialog keeps its counter's opening value between events.
constexpr LPCWSTR kValProp = u"VAL";
constexpr DWORD kWatermarkAddOn = 6969;

// Fields of the sheet's current block.
struct Block {
    const MCB* mcb;
    BYTE* uicb;
    // The three accessors return references into the settings block itself, so an assignment
    // changes the live settings. Document offsets count from the start of the block.
    INT& Doc(size_t offset) const { return *reinterpret_cast<INT*>(uicb + offset); }
    // Printer settings lie directly behind the dwDevmodeSize bytes of the DEVMODE, so their
    // offsets count from there.
    INT& Prt(size_t offset) const { return *reinterpret_cast<INT*>(uicb + mcb->dwDevmodeSize + offset); }
    INT& Run(size_t offset) const { return *reinterpret_cast<INT*>(uicb + mcb->dwRunTimeOffset + offset); }
};
#define PRT_FIELD(name) offsetof(PrtSettings, name)


// List boxes and combo boxes use different message numbers for the same request, so the helpers
// below choose by window class. A null window has no class name and counts as a combo box.
bool IsListBox(HWND w) {
    WCHAR cls[32] = {};
    GetClassNameW(w, cls, 32);
    return lstrcmpiW(cls, u"ListBox") == 0;
}

// The selected item's data of a combo or list box, -1 when none.
LONG SelectedData(HWND w) {
    const bool list = IsListBox(w);
    LRESULT sel = SendMessageW(w, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
    // LB_ERR and CB_ERR are both negative, so one test covers either class.
    if (sel < 0) return -1;
    return LONG(SendMessageW(w, list ? LB_GETITEMDATA : CB_GETITEMDATA, WPARAM(sel), 0));
}

void SelectIndex(HWND w, INT index) {
    if (w) SendMessageW(w, IsListBox(w) ? LB_SETCURSEL : CB_SETCURSEL, WPARAM(index), 0);
}

// Selects the item whose data equals value, searching from the last item down.
void SelectData(HWND w, LONG value) {
    if (!w) return;
    const bool list = IsListBox(w);
    LRESULT n = SendMessageW(w, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    // An error count of -1 skips the loop. Where two items share the data the lower one in the
    // list wins, and without a match the selection stays as it was.
    for (LRESULT i = n - 1; i >= 0; --i)
        if (LONG(SendMessageW(w, list ? LB_GETITEMDATA : CB_GETITEMDATA, WPARAM(i), 0)) == value) {
            SendMessageW(w, list ? LB_SETCURSEL : CB_SETCURSEL, WPARAM(i), 0);
            return;
        }
}

HWND Sibling(const UICallbackRecord* r, int id) { return r->hWindow ? GetDlgItem(GetParent(r->hWindow), id) : nullptr; }

// The dialog of a sub-dialog event: the record's window when it holds the field, else its parent.
HWND DialogOf(const UICallbackRecord* r, int field) {
    if (!r->hWindow) return nullptr;
    return GetDlgItem(r->hWindow, field) ? r->hWindow : GetParent(r->hWindow);
}

LONG Default(UICallbackRecord* r, MCB* mcb) { return DefUICallbackHandler(r, mcb); }

}  // namespace

// The fallback is used without a language pack and for a missing or empty string; without a
// fallback the result is empty. Text beyond 511 characters is cut.
std::u16string LoadModelText(const MCB* mcb, UINT id, const char16_t* fallback) {
    WCHAR buf[512] = {};
    int n = mcb && mcb->hLangPack ? LoadStringW(mcb->hLangPack, id, buf, 512) : 0;
    return n > 0 ? std::u16string(buf, size_t(n)) : std::u16string(fallback ? fallback : u"");
}

// The first call only asks for the size, the second fills the buffer. The strings of the
// PRINTER_INFO_2W lie in the same buffer and are reached by pointers into it, so the vector may be
// moved but a copy would still point into the original. Empty means failure.
std::vector<BYTE> GetPrinterInfo2(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed >= sizeof(PRINTER_INFO_2W) ? needed : 0);
    if (info.empty() || !GetPrinterW(printer, 2, info.data(), needed, &needed)) info.clear();
    return info;
}

// 0 when both papers are equal, 2 when the output paper is narrower or shorter, else 1.
INT TestSize(const MCB* mcb, const BYTE* uicb) {
    const ModelData* root = mcb->pModelData;
    const INT paper = *reinterpret_cast<const INT*>(uicb + DOC_FIELD(iPaperSize));
    const INT output = *reinterpret_cast<const INT*>(uicb + DOC_FIELD(iMultiPaperInd));
    auto size = [&](INT i, LONG& w, LONG& h) {
        // Fails for an index outside the paper table or an entry without portrait data, so the
        // sizes are read only where they exist.
        if (!root || i < 0 || DWORD(i) >= root->nPapers || !root->pPapers[i].pPortrait) return false;
        w = root->pPapers[i].pPortrait->lWidth;
        h = root->pPapers[i].pPortrait->lLength;
        return true;
    };
    LONG pw = 0, ph = 0, ow = 0, oh = 0;
    // Without both sizes only the indexes can be compared, so different papers give 1 here and
    // never 2.
    if (!size(paper, pw, ph) || !size(output, ow, oh)) return paper == output ? 0 : 1;
    // Sizes decide, not indexes: two entries with the same dimensions count as equal.
    if (pw == ow && ph == oh) return 0;
    // One smaller side is enough: paper 100 x 150 with output 120 x 140 gives 2, with output 120 x
    // 160 gives 1.
    return (ow < pw || oh < ph) ? 2 : 1;
}

// The add-on's DocSticky block in a settings block: the first record with the id, else the last;
// null when the model has no add-on or that record has no block inside the DEVMODE.
BYTE* GetAddOnDocSticky(BYTE* uicb, const MCB* mcb, DWORD addOnId) {
    if (!mcb->nAddOns) return nullptr;
    const AddOnRecord* rec = MCBAddOns(mcb);
    // The search stops at the last record at the latest, so i stays a valid index. With three
    // records and no match it ends at 2, and that record is used.
    DWORD i = 0;
    while (i + 1 < mcb->nAddOns && !(rec[i].pFuncTable && rec[i].pFuncTable->dwAddOnId == addOnId)) ++i;
    const AddOnFuncTable* t = rec[i].pFuncTable;
    // The block must be non-empty, begin no earlier than the document settings and end within the
    // DEVMODE; otherwise the returned pointer would reach into other data.
    if (!t || !t->cbBlock[0] || rec[i].dwDocBlockOffset < kDocSettingsOffset ||
        rec[i].dwDocBlockOffset + t->cbBlock[0] > mcb->dwDevmodeSize)
        return nullptr;
    return uicb + rec[i].dwDocBlockOffset;
}

// Keeps a window's size and puts its top-left corner at half the screen less half the window.
void CenterDialog(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    const int cx = r.right - r.left, cy = r.bottom - r.top;
    // SWP_NOSIZE makes the two zero sizes ignored. On a screen 1920 wide, a dialog 400 wide starts
    // at 960 - 200 = 760.
    SetWindowPos(w, HWND_NOTOPMOST, GetSystemMetrics(SM_CXSCREEN) / 2 - cx / 2, GetSystemMetrics(SM_CYSCREEN) / 2 - cy / 2,
                 0, 0, SWP_NOSIZE);
}

BOOL ModelTerminateCallBack(HMODULE) { return TRUE; }

namespace {

// The watermark text of the summary: everything after the value's eleventh comma.
std::u16string WatermarkText(const MCB* mcb, BYTE* uicb) {
    const BYTE* block = GetAddOnDocSticky(uicb, mcb, kWatermarkAddOn);
    // The first INT of the add-on's block is the selection, counted from 1. Zero, like a missing
    // block, shows text 7289.
    INT selected = 0;
    if (block) std::memcpy(&selected, block, sizeof selected);
    if (!block || selected == 0) return LoadModelText(mcb, 7289);
    const AddOnRecord* rec = MCBAddOns(mcb);
    // The same search as in GetAddOnDocSticky, repeated because the record's function table is
    // needed here, not its block.
    DWORD i = 0;
    while (i + 1 < mcb->nAddOns && !(rec[i].pFuncTable && rec[i].pFuncTable->dwAddOnId == kWatermarkAddOn)) ++i;
    const AddOnFuncTable* t = rec[i].pFuncTable;
    const WatermarkSubTable* sub = t ? t->pSubTable : nullptr;
    WCHAR ini[MAX_PATH + 1] = {};
    if (!sub || !sub->pfnGetIniFile || sub->pfnGetIniFile(mcb->hLangPack, ini, MAX_PATH) <= 0) return u"";
    // Terminates the path whatever the add-on wrote into the buffer.
    ini[MAX_PATH] = 0;
    std::vector<WCHAR> keys(32768);
    // A null key name returns all key names of the model's section, each ended by a NUL, with an
    // empty name closing the list.
    DWORD n = GetPrivateProfileStringW(mcb->pwszModelName, nullptr, u"", keys.data(), DWORD(keys.size()), ini);
    const WCHAR* key = keys.data();
    // Moves on selected - 1 names: selection 3 skips two and stops at the third. A selection
    // beyond the last key runs into the end of the list and gives an empty text.
    for (INT k = 1; k < selected && *key && key < keys.data() + n; ++k) key += lstrlenW(key) + 1;
    if (!*key || key >= keys.data() + n) return u"";
    WCHAR value[256] = {};
    GetPrivateProfileStringW(mcb->pwszModelName, key, u"", value, 256, ini);
    // Counting ends at the eleventh comma, so later commas remain part of the watermark text. A
    // value with only ten gives an empty string.
    int commas = 0;
    const WCHAR* p = value;
    while (*p && commas < 11)
        if (*p++ == u',') ++commas;
    return commas == 11 ? std::u16string(p) : std::u16string();
}

// A list box cannot change an item's text in place, so the row is deleted and inserted again. Its
// item data goes with the old row and must be set anew, which is skipped when the insertion
// failed.
void ReplaceRow(HWND list, INT index, const std::u16string& text, LONG data) {
    SendMessageW(list, LB_DELETESTRING, WPARAM(index), 0);
    LRESULT at = SendMessageW(list, LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendMessageW(list, LB_SETITEMDATA, WPARAM(at), LPARAM(data));
}

void FillSummary(UICallbackRecord* r, MCB* mcb, const Block& b) {
    HWND list = r->hWindow;
    if (!list) return;
    const INT option = b.Doc(DOC_FIELD(iJFOption));
    if (option == 4) {
        WCHAR text[32];
        // The number is padded to five places, so 75 becomes three spaces and 75%.
        wsprintfW(text, u"%5d%%", b.Doc(DOC_FIELD(iScaledPageFactor)));
        ReplaceRow(list, 5, text, 35);
    }
    const std::u16string watermark = u"  " + WatermarkText(mcb, b.uicb);

    // The overlay: the selected row of the overlay list up to its first tab.
    WCHAR* name = reinterpret_cast<WCHAR*>(&b.Doc(DOC_FIELD(MacroName)));
    // Counts WCHARs, not bytes, including the terminating NUL.
    constexpr size_t kNameChars = sizeof(DocSettings::MacroName) / (sizeof(WCHAR));
    HWND overlays = Sibling(r, kOverlayList);
    // An overlay list on the same dialog takes precedence over the stored name. Without it the
    // stored name counts only while MacroDummyCheckBox is 1. A list without a selection leaves the
    // name as it was.
    if (overlays || b.Doc(DOC_FIELD(MacroDummyCheckBox)) == 1) {
        if (overlays) {
            LRESULT sel = SendMessageW(overlays, LB_GETCURSEL, 0, 0);
            LRESULT len = sel >= 0 ? SendMessageW(overlays, LB_GETTEXTLEN, WPARAM(sel), 0) : -1;
            if (len >= 0) {
                std::vector<WCHAR> row(size_t(len) + 1);
                SendMessageW(overlays, LB_GETTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(row.data()));
                std::u16string text(row.data());
                // A row without a tab is taken whole, since find then returns npos. The second cut
                // leaves room for the NUL that is copied along.
                text = text.substr(0, text.find(u'\t')).substr(0, kNameChars - 1);
                std::memcpy(name, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
            }
        }
        b.Doc(DOC_FIELD(MacroDummyCheckBox)) = 1;
    } else {
        b.Doc(DOC_FIELD(MacroDummyCheckBox)) = 0;
    }
    // The name may come from the stored settings rather than the list, so it is terminated before
    // being read as a string.
    name[kNameChars - 1] = 0;
    std::u16string overlay;
    // A name equal to text 7292 is treated like no name at all, and text 7291 is shown instead.
    if (name[0] && b.Doc(DOC_FIELD(MacroDummyCheckBox)) && LoadModelText(mcb, 7292) != name)
        overlay = std::u16string(name) + u".eps";
    else
        overlay = LoadModelText(mcb, 7291);
    overlay = u"  " + overlay;

    // For options 3 to 6 both rows sit two places lower and carry other item data. The watermark
    // goes first; each replacement keeps the row count, so the overlay's index stays right.
    if (option >= 3 && option <= 6) {
        ReplaceRow(list, 9, watermark, 64);
        ReplaceRow(list, 11, overlay, 68);
    } else {
        ReplaceRow(list, 7, watermark, 62);
        ReplaceRow(list, 9, overlay, 66);
    }
}

// Output size back to the paper size when they differ (the list follows).
void ResetOutputSize(UICallbackRecord* r, const MCB* mcb, const Block& b) {
    // Papers of equal size are left alone even when their indexes differ. Sibling may return null
    // when the list is not on this dialog; SelectData then does nothing.
    if (TestSize(mcb, b.uicb) != 0) {
        b.Doc(DOC_FIELD(iMultiPaperInd)) = b.Doc(DOC_FIELD(iPaperSize));
        SelectData(Sibling(r, kOutputSizeList), b.Doc(DOC_FIELD(iPaperSize)));
    }
}

// The outcome goes into the record's lResult; the return value is always 0 and the callers ignore
// it.
LONG PaperSize(UICallbackRecord* r, MCB* mcb, const Block& b) {
    if (r->lEvent == UIEVENT_CHANGE && r->lValue == 1) {
        const LONG data = SelectedData(r->hWindow);
        b.Doc(DOC_FIELD(iPaperSize)) = data;
        // The output size follows a newly chosen paper. The item data serves directly as the row
        // number here, so this relies on the output list standing in paper order.
        if (data != b.Doc(DOC_FIELD(iMultiPaperInd))) {
            b.Doc(DOC_FIELD(iMultiPaperInd)) = data;
            SelectIndex(Sibling(r, kOutputSizeList), data);
        }
        b.Doc(DOC_FIELD(iFTPFlag)) = 0;
        INT& option = b.Doc(DOC_FIELD(iJFOption));
        // Options 3 and 6 go with an output size that differs from the paper. Both are equal now,
        // so neither can stay.
        if (option == 3 || option == 6) option = 0;
        r->lResult = 1;
    } else if (r->lEvent == UIEVENT_DEFAULT) {
        b.Doc(DOC_FIELD(iFTPFlag)) = 0;
        r->lResult = 0;
    } else {
        Default(r, mcb);
    }
    return 0;
}

// The custom size and ID and password sub-dialogs: CREATE, DESTROY and the confirm event.
LONG CustomSizeCheck(UICallbackRecord* r, MCB* mcb, const Block& b) {
    HWND dlg = DialogOf(r, kWidthField);
    // The counter lives in the run-time part of the block and rises with each accepted
    // confirmation.
    INT& counter = b.Run(RUN_FIELD(CustomPaperOK));
    if (r->lEvent == UIEVENT_CREATE) {
        // Keeps the counter's opening value on the window, because nothing else here survives from
        // one event to the next.
        SetPropW(dlg, kValProp, reinterpret_cast<HANDLE>(intptr_t(counter)));
        r->lResult = 1;
    } else if (r->lEvent == UIEVENT_DESTROY) {
        RemovePropW(dlg, kValProp);
        r->lResult = 1;
    } else if (r->lEvent == kDialogOK && r->lValue == 1) {
        INT& width = b.Doc(DOC_FIELD(iPaperWidth));
        INT& height = b.Doc(DOC_FIELD(iPaperHeight));
        // A sheet wider than high is accepted only after a question. Width 300 and height 200
        // become 200 and 300 on OK; any other answer changes neither.
        if (height < width) {
            const std::u16string text = LoadModelText(mcb, 7241), caption = LoadModelText(mcb, 7000);
            if (MessageBoxW(dlg, text.c_str(), caption.c_str(), MB_OKCANCEL) != IDOK) {
                // Puts the counter back to its opening value, which also takes back an earlier
                // confirmation in this dialog. Result 0 reports the refusal.
                counter = INT(intptr_t(GetPropW(dlg, kValProp)));
                r->lResult = 0;
                return 1;
            }
            std::swap(width, height);
            WCHAR w[64] = {}, h[64] = {};
            // The settings are already exchanged; both texts are read before either is written, so
            // the fields show the same exchange.
            GetDlgItemTextW(dlg, kWidthField, w, 64);
            GetDlgItemTextW(dlg, kLengthField, h, 64);
            SetDlgItemTextW(dlg, kWidthField, h);
            SetDlgItemTextW(dlg, kLengthField, w);
        }
        ++counter;
        r->lResult = 1;
    } else if (r->lEvent == kDialogOK) {
        r->lResult = 1;
    } else {
        // Anything but 1 makes ModelDriverCallBack pass the event on to the fallback callback.
        return -1;  // not handled here
    }
    return 1;
}

LONG IdPassword(UICallbackRecord* r, MCB* mcb, const Block& b) {
    HWND dlg = DialogOf(r, kIdField);
    INT& counter = b.Run(RUN_FIELD(PassOk));
    if (r->lEvent == UIEVENT_CREATE) {
        CenterDialog(dlg);
        b.Doc(DOC_FIELD(PasswordOK)) = 0;
        SetPropW(dlg, kValProp, reinterpret_cast<HANDLE>(intptr_t(counter)));
        r->lResult = 1;
    } else if (r->lEvent == UIEVENT_DESTROY) {
        // RemovePropW returns the stored value while deleting it, so reading and cleaning up are
        // one step.
        const INT kept = INT(intptr_t(RemovePropW(dlg, kValProp)));
        // An unchanged counter means that no confirmation was accepted, so the password option is
        // switched off. Opened at 4 and confirmed, the counter is 5 and the settings stay;
        // cancelled, it is still 4 and both are cleared.
        if (counter == kept) b.Doc(DOC_FIELD(PasswordChkBox)) = b.Doc(DOC_FIELD(PasswordOK)) = 0;
        r->lResult = 1;
    } else if (r->lEvent == kDialogOK && r->lValue == 1) {
        WCHAR id[161] = {}, password[161] = {};
        GetDlgItemTextW(dlg, kIdField, id, 161);
        GetDlgItemTextW(dlg, kPasswordField, password, 161);
        // An empty password is refused only while the password box is checked; the ID alone never
        // blocks the confirmation.
        if (!password[0] && b.Doc(DOC_FIELD(PasswordChkBox)) == 1) {
            const std::u16string text = LoadModelText(mcb, 7233), caption = LoadModelText(mcb, 7232);
            MessageBoxW(dlg, text.c_str(), caption.c_str(), MB_OK);
            ++b.Doc(DOC_FIELD(PasswordOK));
            if (!id[0]) SetFocus(GetDlgItem(dlg, kIdField));
            // Back to the opening value, so that closing the dialog after this refusal counts as
            // not confirmed.
            counter = INT(intptr_t(GetPropW(dlg, kValProp)));
            r->lResult = 0;
        } else {
            b.Doc(DOC_FIELD(PasswordOK)) = 0;
            ++counter;
            r->lResult = 1;
        }
    } else if (r->lEvent == kDialogOK) {
        r->lResult = 1;
    } else {
        return -1;
    }
    return 1;
}

}  // namespace

LONG DocumentHalftoningUI(UICallbackRecord* r, MCB* mcb, BYTE* uicb);
LONG DeviceHalftoningUI(UICallbackRecord* r, MCB* mcb, BYTE* uicb);
LONG DownloadPSHeader(UICallbackRecord* r, MCB* mcb, BYTE* uicb);

// Returns 0, or the result of a request that returns at once; what is not handled here goes to
// the MCB's fallback callback when one is set.
INT ModelDriverCallBack(UICallbackRecord* r, MCB* mcb, BYTE* uicb) {
    const Block b{mcb, uicb};
    // Hands the same record on unchanged. Without a callback the answer is 0.
    auto fallback = [&]() -> INT { return mcb->pfnFallbackCallBack ? mcb->pfnFallbackCallBack(0, r, mcb, uicb) : 0; };
    switch (r->lCallbackId) {
        case CBID_DOWNLOAD_PS_HEADER: return DownloadPSHeader(r, mcb, uicb);
        case CBID_DOC_HALFTONE:
            // A non-zero result ends the event here; zero lets the fallback callback see it as
            // well.
            if (LONG v = DocumentHalftoningUI(r, mcb, uicb)) return v;
            return fallback();
        case CBID_DEVICE_HALFTONE:
            if (LONG v = DeviceHalftoningUI(r, mcb, uicb)) return v;
            return fallback();
        case CBID_JF_OPTION_CHECK:
            // On apply, option 2 cannot stay while iADU is 0, so it and duplex are reset together.
            // Returning 1 keeps the default handler and the fallback from running.
            if (r->lEvent == UIEVENT_APPLY && b.Prt(PRT_FIELD(iADU)) == 0 && b.Doc(DOC_FIELD(iJFOption)) == 2) {
                b.Doc(DOC_FIELD(iJFOption)) = 0;
                b.Doc(DOC_FIELD(iDuplex)) = 0;
                r->lResult = 1;
                return 1;
            }
            Default(r, mcb);
            break;
        case CBID_SIZE_UNITS:
            if (r->lEvent == UIEVENT_CHANGE) {
                if (r->lValue != 1) return 1;
                const LONG d = SelectedData(r->hWindow);
                // Only a real change is stored and reported with -1. Item data 1 gives 300 units,
                // 2 gives 600 and everything else 0.
                if (d != b.Doc(DOC_FIELD(iSizeUnitsCombo))) {
                    b.Doc(DOC_FIELD(iSizeUnits)) = d == 1 ? 300 : d == 2 ? 600 : 0;
                    b.Doc(DOC_FIELD(iSizeUnitsCombo)) = d;
                    r->lResult = -1;
                }
                break;
            }
            // Changes were dealt with above, so PaperSize gets only the other events here: it
            // clears iFTPFlag on a default event and leaves the rest to the default handler.
            PaperSize(r, mcb, b);
            break;
        case CBID_PAPER_SIZE: PaperSize(r, mcb, b); break;
        case CBID_OUTPUT_SIZE:
            if (r->lEvent == UIEVENT_CHANGE) {
                // The default handler goes first so that the values set below have the last word.
                Default(r, mcb);
                if (r->lValue == 1) {
                    // Must be stored before TestSize, which reads the output paper from the block.
                    b.Doc(DOC_FIELD(iMultiPaperInd)) = SelectedData(r->hWindow);
                    const INT flag = TestSize(mcb, uicb);
                    b.Doc(DOC_FIELD(iFTPFlag)) = flag;
                    INT& option = b.Doc(DOC_FIELD(iJFOption));
                    // Keeps option and flag in step: a differing output size needs option 3 or 6,
                    // an equal one neither. From option 0, a smaller output gives flag 2 and
                    // option 3; going back to the paper's size gives flag 0 and option 0.
                    if (flag != 0) {
                        if (option != 6) option = 3;
                    } else if (option == 3 || option == 6) {
                        option = 0;
                    }
                    r->lResult = -1;
                }
            } else if (r->lEvent == UIEVENT_QUERYFILL) {
                const INT option = b.Doc(DOC_FIELD(iJFOption));
                // Under any other option a differing output size has no meaning, so it is put back
                // to the paper size.
                if (option != 3 && option != 6) {
                    b.Doc(DOC_FIELD(iFTPFlag)) = 0;
                    ResetOutputSize(r, mcb, b);
                }
            } else if (r->lEvent == UIEVENT_DEFAULT) {
                ResetOutputSize(r, mcb, b);
                r->lResult = 1;
            } else {
                Default(r, mcb);
            }
            break;
        case CBID_SUMMARY_TEXT:
            // Has to run before FillSummary, which replaces rows of the list by their index.
            Default(r, mcb);
            if (r->lEvent == UIEVENT_FILL) FillSummary(r, mcb, b);
            else if (r->lEvent == UIEVENT_QUERYFILL) r->lResult = 1;
            else Default(r, mcb);
            break;
        case CBID_JF_OPTION:
            if (r->lEvent == UIEVENT_CHANGE && r->lValue == 1) {
                // Only the low 16 bits of the item data carry the option.
                const INT n = INT(WORD(SelectedData(r->hWindow)));
                if (n == b.Doc(DOC_FIELD(iJFOption))) {
                    Default(r, mcb);
                    break;
                }
                b.Doc(DOC_FIELD(iJFOption)) = n;
                // Leaving options 3 and 6 gives up the separate output size. The index is replaced
                // only when the sizes differ, so an equal-sized paper keeps its own entry.
                if (n != 3 && n != 6) {
                    b.Doc(DOC_FIELD(iFTPFlag)) = 0;
                    if (TestSize(mcb, uicb) != 0) b.Doc(DOC_FIELD(iMultiPaperInd)) = b.Doc(DOC_FIELD(iPaperSize));
                }
                r->lResult = 1;
            } else {
                Default(r, mcb);
            }
            break;
        case CBID_OUTPUT_SIZE_DEFAULT:
            if (r->lEvent == UIEVENT_CHANGE) {
                Default(r, mcb);
                // Computed after the default handler, so that a size it stores is already taken
                // into account.
                b.Doc(DOC_FIELD(iFTPFlag)) = TestSize(mcb, uicb);
                r->lResult = 1;
            } else if (r->lEvent == UIEVENT_DEFAULT) {
                // The value is both the stored paper index and the row selected in the next line:
                // 1 when iCountry is set, otherwise 8.
                b.Doc(DOC_FIELD(iMultiPaperInd)) = b.Prt(PRT_FIELD(iCountry)) ? 1 : 8;
                SelectIndex(r->hWindow, b.Doc(DOC_FIELD(iMultiPaperInd)));
                r->lResult = 1;
            } else {
                Default(r, mcb);
            }
            break;
        case CBID_PRESS_OK:
        case CBID_PRESS_OK2:
            // Sends the parent dialog the message that a click on its OK button would cause.
            // SendMessageW returns only after the dialog has handled it.
            if (r->lEvent == UIEVENT_CHANGE && r->hWindow)
                SendMessageW(GetParent(r->hWindow), WM_COMMAND, WPARAM(IDOK | (BN_CLICKED << 16)),
                             reinterpret_cast<LPARAM>(GetDlgItem(GetParent(r->hWindow), IDOK)));
            break;
        case CBID_CUSTOM_SIZE_CHECK:
            // Result 1 ends the event; -1 goes on to the fallback callback below.
            if (CustomSizeCheck(r, mcb, b) == 1) return 1;
            break;
        case CBID_ID_PASSWORD:
            if (IdPassword(r, mcb, b) == 1) return 1;
            break;
        // 18, 33, 34, 1002: the font substitution table; 801-807, 808, 810, 820, 830: the fax
        // pages. Their entries come with those features.
        default: break;
    }
    // Reached by every case that only broke out of the switch, so the fallback callback also sees
    // events already handled above and can change their result.
    return fallback();
}

// The overlay handler sees every event first; it takes none until overlays are described.
INT MacroDriverCallBack(UICallbackRecord*, MCB*, BYTE*) { return 0; }

INT WINAPI MiniLibDriverCallBack(DWORD, UICallbackRecord* record, MCB* mcb, BYTE* uicb) {
    // Checked once for all handlers below, which use the three pointers without testing them.
    if (!record || !mcb || !uicb) return 0;
    // A non-zero answer from the overlay handler would keep the event from the model's own
    // handling.
    if (INT r = MacroDriverCallBack(record, mcb, uicb)) return r;
    return ModelDriverCallBack(record, mcb, uicb);
}
