// The device font table: fontpack's resident fonts (type 258, the model's enable mask), the
// printer's font database, the installed Type 1 fonts; the TrueType substitution table; the
// soft-font download and slot 7.
#include <cstring>

#include "modeldata/mcb.h"
#include "heap.h"
#include "device.h"
#include "settings.h"
#include "psdevfont.h"
#include "pssoftfont.h"
#include "pstype1set.h"

namespace {

constexpr int kDeviceFontType = 258;
constexpr ULONG kMaxPrinterData = 1u << 20;

// The reference goes straight into the device record, so a change made through it is seen by the
// other functions here. The table's pointers are owned by the PDEV until PSFreeDeviceFonts gives
// them back.
PSDeviceFontTable& Table(PDEV* pdev) { return pdev->devFonts; }

// Reads printer data of the device's printer into a heap block (with two NUL bytes after it).
BYTE* ReadPrinterData(PDEV* pdev, const char16_t* name, ULONG* size) {
    *size = 0;
    if (!pdev->hPrinter)
        return nullptr;
    // The name is widened unit by unit, since char16_t and WCHAR are distinct types. Room is 39
    // characters and the closing NUL; a longer name would be cut.
    WCHAR value[40];
    ULONG i = 0;
    for (; name[i] && i + 1 < 40; ++i)
        value[i] = name[i];
    value[i] = 0;
    DWORD type = 0, needed = 0;
    // The first call passes no buffer and is there for the size. More than one return code is
    // taken as an answer; what counts is a size above zero and at most 1 MB.
    DWORD rc = EngGetPrinterData(pdev->hPrinter, value, &type, nullptr, 0, &needed);
    if ((rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS && rc != ERROR_INSUFFICIENT_BUFFER) || !needed ||
        needed > kMaxPrinterData)
        return nullptr;
    // The two spare bytes let the data be read as wide text even when the stored value has no
    // terminator. As `got` is held to `needed`, index `got + 1` stays inside the block. The caller
    // owns the block and frees it.
    BYTE* data = static_cast<BYTE*>(PSMemAlloc(needed + 2));
    if (!data)
        return nullptr;
    DWORD got = 0;
    if (EngGetPrinterData(pdev->hPrinter, value, &type, data, needed, &got) != ERROR_SUCCESS || got > needed) {
        PSMemFree(data);
        return nullptr;
    }
    data[got] = data[got + 1] = 0;
    *size = got;
    return data;
}

// The substitution table: the printer data's (read within the smaller of its stated and its
// real size), else a copy of the model's.
void LoadSubstitutionTable(PDEV* pdev) {
    PSDeviceFontTable& t = Table(pdev);
    ULONG sizeBytes = 0;
    BYTE* stated = ReadPrinterData(pdev, u"TTFontSubTableSize", &sizeBytes);
    ULONG bytes = 0;
    BYTE* table = stated && sizeBytes >= 4 ? ReadPrinterData(pdev, u"TTFontSubTable", &bytes) : nullptr;
    if (table) {
        DWORD want = 0;
        memcpy(&want, stated, 4);
        t.pSubstTable = reinterpret_cast<WCHAR*>(table);
        // The smaller size wins, rounded down to whole WCHARs: a stated 7 with 10 bytes read gives
        // 6, and a stated 200 with 90 read gives 90.
        t.cbSubstTable = (want < bytes ? want : bytes) & ~1u;
    }
    PSMemFree(stated);
    if (t.pSubstTable)
        return;
    const PSL2DataBlock* psl2 = PSModelPSL2Data(pdev->pMCB);
    const WCHAR* model = psl2 ? static_cast<const WCHAR*>(psl2->pTTFontTable) : nullptr;
    if (!model)
        return;
    // Pairs until the empty text.
    ULONG units = 0;
    // Each turn passes one text and its NUL, so the loop stops on the empty text that ends the
    // list. For "A", "B" and the end mark it stops at unit 4, and the increment below makes 5
    // units, end mark included.
    while (model[units]) {
        while (model[units])
            ++units;
        ++units;
    }
    ++units;
    t.pSubstTable = static_cast<WCHAR*>(PSMemAlloc(units * sizeof(WCHAR)));
    if (t.pSubstTable) {
        memcpy(t.pSubstTable, model, units * sizeof(WCHAR));
        t.cbSubstTable = units * sizeof(WCHAR);
    }
}

// Room for FontPackFonts's entries: two for each record (a font and its vertical form), so that
// the records are checked once.
ULONG FontPackRoom(PDEV* pdev) {
    MCB* mcb = pdev->pMCB;
    HANDLE pack = mcb ? mcb->hFontPack : nullptr;
    ULONG records = 0;
    // Resource ids run from 1 and the first missing id ends the count. FontPackFonts stops at the
    // same place, so it cannot need more entries than this room: 3 records give 6.
    for (ULONG size = 0; pack && EngFindResource(pack, int(records + 1), kDeviceFontType, &size);)
        ++records;
    return 2 * records;
}

// The fontpack records of the model's mask, in resource order, into `add` (room as
// FontPackRoom gives).
ULONG FontPackFonts(PDEV* pdev, PSDeviceFontEntry* add) {
    MCB* mcb = pdev->pMCB;
    HANDLE pack = mcb ? mcb->hFontPack : nullptr;
    if (!pack)
        return 0;
    // Without the model's answer every font is enabled; a 32-bit mask reaches fonts 1-32.
    BOOL all = TRUE;
    DWORD mask = 0;
    if (mcb->pfnModelGenericCallBack) {
        DWORD answer = 0;
        if (mcb->pfnModelGenericCallBack(mcb, pdev, 0, GENERICCB_DEVICE_FONT_MASK, pdev->pSettings, &answer) == 1) {
            mask = answer;
            all = FALSE;
        }
    }
    ULONG n = 0;
    for (int id = 1;; ++id) {
        ULONG size = 0;
        const BYTE* rec = static_cast<const BYTE*>(EngFindResource(pack, id, kDeviceFontType, &size));
        if (!rec)
            break;
        // A record that fails the check is passed over without ending the walk, so later ids are
        // still reached. Its two reserved entries simply stay unused.
        if (!PSCheckDeviceFont(rec, size))
            continue;
        const DeviceFont* f = reinterpret_cast<const DeviceFont*>(rec);
        ULONG number = f->dwFontNumber;
        // Font number 1 is bit 0, so a mask of 5 enables fonts 1 and 3. The test against 32 must
        // come before the shift, because shifting a 32-bit value by 32 or more is undefined.
        if (!number || (!all && (number > 32 || !(mask & (1u << (number - 1))))))
            continue;
        // The entry points into the fontpack resource and copies nothing, so the pack has to stay
        // loaded as long as the table is used. A vertical form is read `cjSize` bytes after its
        // base record and gets the next number.
        add[n++] = PSDeviceFontEntry{f, nullptr, 1000};
        if (f->flFlags & DEVFONT_HAS_VERTICAL)
            add[n++] = PSDeviceFontEntry{reinterpret_cast<const DeviceFont*>(rec + f->cjSize), nullptr, 1000};
    }
    return n;
}

// Serves two passes over the data base: with `out` null the callback just counts, and with `out`
// set it writes entry `n` before counting it. Both passes must see the same records, or the space
// allocated between them would not fit.
struct DataBaseFill {
    PSDeviceFontEntry* out;
    ULONG n;
};

void AddDataBaseFont(PDEV*, const DeviceFont* font, ULONG, void* context) {
    auto* fill = static_cast<DataBaseFill*>(context);
    if (fill->out)
        fill->out[fill->n] = PSDeviceFontEntry{font, nullptr, 2048};
    ++fill->n;
}

// Like the data base callback, this counts when `add` is null and fills when it is not. The
// entries keep pointers into the set, which must therefore outlive the table.
ULONG SetFonts(const PSType1Set* set, PSDeviceFontEntry* add) {
    if (!set)
        return 0;
    if (add)
        for (ULONG i = 0; i < set->count; ++i)
            add[i] = PSDeviceFontEntry{set->entries[i].font, &set->entries[i], 1000};
    return set->count;
}

}  // namespace

// ---- the font database ---------------------------------------------------------------------------

void PSLoadFontDataBase(PDEV* pdev) {
    PSDeviceFontTable& t = Table(pdev);
    if (t.fDataBaseLoaded)
        return;
    // A non-zero option leaves without marking the data base as loaded, so a later call looks
    // again. Value 2 turns fUsePrinterFonts off and other non-zero values turn it on.
    if (INT downloading = PSGetOption(pdev, sid::fDownloadingFont)) {
        PSSetOption(pdev, sid::fUsePrinterFonts, downloading != 2);
        return;
    }
    // Marked before the work starts, so a missing path or a module that does not load is not tried
    // again until PSFreeFontDataBase clears the mark.
    t.fDataBaseLoaded = TRUE;
    ULONG bytes = 0;
    BYTE* path = ReadPrinterData(pdev, u"FontDataBase", &bytes);
    if (!path)
        return;
    // Loaded as data only; the engine maps regular files alone.
    HANDLE module = EngLoadModule(reinterpret_cast<LPWSTR>(path));
    PSMemFree(path);
    if (!module)
        return;
    ULONG size = 0;
    const BYTE* view = static_cast<const BYTE*>(EngMapModule(module, &size));
    if (view && size) {
        // The bytes are copied because the module is released below, while table entries go on
        // pointing at the records. If memory runs out, the data base stays empty and loading
        // carries on.
        t.pDataBase = static_cast<BYTE*>(PSMemAlloc(size));
        if (t.pDataBase) {
            memcpy(t.pDataBase, view, size);
            t.cbDataBase = size;
        }
    }
    EngFreeModule(module);
}

ULONG PSForEachFontDataBaseRecord(PDEV* pdev, PSFontDataBaseCallback callback, void* context) {
    PSDeviceFontTable& t = Table(pdev);
    return PSWalkFontDataBase(t.pDataBase, t.cbDataBase, [&](const DeviceFont* font, ULONG size) {
        if (callback)
            callback(pdev, font, size, context);
    });
}

void PSFreeFontDataBase(PDEV* pdev) {
    PSDeviceFontTable& t = Table(pdev);
    PSMemFree(t.pDataBase);
    t.pDataBase = nullptr;
    t.cbDataBase = 0;
    t.fDataBaseLoaded = FALSE;
}

// ---- the table -----------------------------------------------------------------------------------

void PSLoadDeviceFonts(PDEV* pdev, HDEV hdev) {
    // The data base and the Type 1 sets are loaded first, since both passes below read them. The
    // first pass counts to size one array, the second fills it.
    PSDeviceFontTable& t = Table(pdev);
    PSLoadFontDataBase(pdev);
    PSLoadType1Fonts(pdev, hdev);
    ULONG pack = FontPackRoom(pdev);
    DataBaseFill db{nullptr, 0};
    PSForEachFontDataBaseRecord(pdev, AddDataBaseFont, &db);
    ULONG soft = SetFonts(pdev->soft.pPublic, nullptr) + SetFonts(pdev->soft.pPrivate, nullptr);
    ULONG total = pack + db.n + soft;
    if (total) {
        t.entries = static_cast<PSDeviceFontEntry*>(PSMemAlloc(total * sizeof(PSDeviceFontEntry)));
        // Without memory every part count drops to zero, so the table is consistently empty
        // instead of claiming entries it does not have.
        if (!t.entries)
            total = pack = db.n = soft = 0;
    }
    if (total) {
        // The pack may fill less than its room, so each later part starts right behind what was
        // really written. With room for 6 and 4 used, the data base begins at index 4.
        pack = FontPackFonts(pdev, t.entries);
        db = DataBaseFill{t.entries + pack, 0};
        PSForEachFontDataBaseRecord(pdev, AddDataBaseFont, &db);
        ULONG s = SetFonts(pdev->soft.pPublic, t.entries + pack + db.n);
        s += SetFonts(pdev->soft.pPrivate, t.entries + pack + db.n + s);
        soft = s;
    }
    // The order pack, data base, public soft fonts, private soft fonts is part of the numbering: a
    // font's number is its index plus one. Name searches stop at `cResident`, so soft fonts must
    // stay behind the resident ones.
    t.cFontPack = pack;
    t.cDataBase = db.n;
    t.cResident = pack + db.n;
    t.cSoft = soft;
    t.count = t.cResident + soft;
    t.iPassThrough = -1;
    pdev->dev.cDeviceFonts = t.count;
    LoadSubstitutionTable(pdev);
}

void PSFreeDeviceFonts(PDEV* pdev) {
    PSDeviceFontTable& t = Table(pdev);
    PSMemFree(t.entries);
    PSMemFree(t.pSubstTable);
    PSMemFree(t.pFaceBlock);
    PSFreeFontDataBase(pdev);
    PSReleaseType1Fonts(pdev);
    // Clearing the whole table drops the freed pointers and the counts together, so number lookups
    // answer null and the fonts can be loaded afresh.
    memset(&t, 0, sizeof t);
    pdev->dev.cDeviceFonts = 0;
}

const PSDeviceFontEntry* PSDeviceFontOf(PDEV* pdev, ULONG number) {
    PSDeviceFontTable& t = Table(pdev);
    // Numbers start at 1: with 5 fonts, number 5 is `entries[4]`, while 0 and 6 give null.
    return number >= 1 && number <= t.count && t.entries ? &t.entries[number - 1] : nullptr;
}

// An exact, case-sensitive match on the resident fonts. The first match wins, and 0 is free to
// mean "not found" because numbers start at 1.
ULONG PSFindDeviceFont(PDEV* pdev, const CHAR* name) {
    PSDeviceFontTable& t = Table(pdev);
    for (ULONG i = 0; i < t.cResident; ++i)
        if (strcmp(PSDeviceFontName(t.entries[i].font), name) == 0)
            return i + 1;
    return 0;
}

const WCHAR* PSDeviceSubstitute(PDEV* pdev, const WCHAR* faceName) {
    PSDeviceFontTable& t = Table(pdev);
    return t.pSubstTable ? PSLookupSubstitute(t.pSubstTable, t.cbSubstTable, faceName) : nullptr;
}

// ---- soft fonts ----------------------------------------------------------------------------------

ULONG PSSoftFontSize(PDEV*, const PSDeviceFontEntry* font) {
    if (!font || !font->soft || !font->soft->hPFB)
        return 0;
    PULONG view = nullptr;
    ULONG size = 0;
    // The file is mapped just to learn its size, and the view is given back at once. Without a
    // font file, or when mapping fails, the size is 0.
    if (!EngMapFontFileFD(ULONG_PTR(font->soft->hPFB), &view, &size))
        return 0;
    EngUnmapFontFileFD(ULONG_PTR(font->soft->hPFB));
    return size;
}

BOOL PSDownloadSoftFont(PDEV* pdev, const PSDeviceFontEntry* font) {
    if (!font || !font->soft || !font->soft->hPFB)
        return PSRefuse(ERROR_INVALID_PARAMETER);
    PULONG view = nullptr;
    ULONG size = 0;
    if (!EngMapFontFileFD(ULONG_PTR(font->soft->hPFB), &view, &size))
        return PSRefuse(ERROR_INVALID_DATA);
    // The view is valid until the unmapping below, so the font is written in between. The
    // unmapping also runs when writing fails, and the write's result is kept for the caller.
    BOOL ok = PSWritePfb(pdev, reinterpret_cast<const BYTE*>(view), size);
    EngUnmapFontFileFD(ULONG_PTR(font->soft->hPFB));
    return ok;
}

// ---- slot 7 --------------------------------------------------------------------------------------

PIFIMETRICS WINAPI PSQueryFont(DHPDEV device, ULONG_PTR, ULONG face, ULONG_PTR* id) {
    PDEV* pdev = reinterpret_cast<PDEV*>(device);
    if (id)
        *id = 0;
    const PSDeviceFontEntry* f = pdev && pdev->dwSignature == PDEV_SIGNATURE ? PSDeviceFontOf(pdev, face) : nullptr;
    if (!f) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The metrics stay the property of the font table. The id was set to 0 above, so it names
    // nothing for the engine to hand back.
    return const_cast<IFIMETRICS*>(PSDeviceFontIfi(f->font));
}

ULONG PSFindDeviceFontStyle(PDEV* pdev, const CHAR* name, BOOL bold, BOOL italic) {
    PSDeviceFontTable& t = Table(pdev);
    ULONG best = 0;
    int bestScore = -1;
    for (ULONG i = 0; i < t.cResident; ++i) {
        const DeviceFont* f = t.entries[i].font;
        const IFIMETRICS* ifi = PSDeviceFontIfi(f);
        const WCHAR* face = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
        ULONG k = 0;
        // The BYTE cast stops sign extension: character 0xE9 is compared as 0x00E9 and not as
        // 0xFFE9. Both texts must end together, so a mere prefix is no match.
        while (name[k] && face[k] == WCHAR(BYTE(name[k])))
            ++k;
        bool faceMatch = !name[k] && !face[k];
        bool psMatch = strcmp(PSDeviceFontName(f), name) == 0;
        if (!faceMatch && !psMatch)
            continue;
        bool b = ifi->usWinWeight > FW_NORMAL, it = (ifi->fsSelection & 0x01) != 0;
        // Weight counts double. When bold italic is asked for, a bold upright font scores 2 and
        // beats a regular italic with 1. A font matching by name alone scores 0, which still beats
        // the starting -1.
        int score = (b == bool(bold) ? 2 : 0) + (it == bool(italic) ? 1 : 0);
        // Strictly greater, so of equal scores the font with the lowest number stays.
        if (score > bestScore) {
            best = i + 1;
            bestScore = score;
        }
    }
    return best;
}
