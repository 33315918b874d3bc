// Installed Type 1 fonts as device soft fonts: the engine's list converted into sets of
// records, the public set shared by the devices under the Type 1 list semaphore.
#include "pstype1set.h"
#include "psdevfont.h"
#include "device.h"
#include "pssoftfont.h"
#include "heap.h"
#include "writers.h"
#include <cstring>

namespace {

// Gives a device its installed Type 1 fonts as two sets: a public one for the local part of the
// engine's list, linked in g_sets and reference counted, and a private one for the remote part.
// Loading fetches the list, rebuilds the public set when the engine's stamp differs from that of
// the current set, and takes a reference; releasing drops it. A replaced set is marked superseded
// and stays linked until its last device lets go.
PSType1Set* g_sets = nullptr;      // every set still referenced, newest first
PSType1Set* g_current = nullptr;   // the set of the engine's current list (none when empty)

void FreeSet(PSType1Set* set) {
    if (!set)
        return;
    for (ULONG i = 0; i < set->count; ++i)
        PSMemFree(set->entries[i].font);
    PSMemFree(set);
}

// Converts one entry: the PFM into a record, the PFB classified (missing drops the font).
DeviceFont* Convert(const TYPE1_FONT& t) {
    PULONG view = nullptr;
    ULONG size = 0;
    if (!t.hPFB || !EngMapFontFileFD(ULONG_PTR(t.hPFM), &view, &size))
        return nullptr;
    DeviceFont* font = PSConvertPfm(reinterpret_cast<const BYTE*>(view), size, TRUE);
    EngUnmapFontFileFD(ULONG_PTR(t.hPFM));
    if (!font)
        return nullptr;
    // Stays PFB_MISSING when the mapping fails, so a PFB that cannot be mapped drops the font like
    // one classified as missing.
    PSPfbEncoding kind = PFB_MISSING;
    if (EngMapFontFileFD(ULONG_PTR(t.hPFB), &view, &size)) {
        kind = PSPfbClassify(reinterpret_cast<const BYTE*>(view), size);
        EngUnmapFontFileFD(ULONG_PTR(t.hPFB));
    }
    if (kind == PFB_MISSING) {
        PSMemFree(font);
        return nullptr;
    }
    if (kind == PFB_OWN)
        font->flFlags |= DEVFONT_OWN_ENCODING;
    // The metrics lie dpIfi bytes into the record and the extra block directly behind them;
    // cjIfiExtra tells whether that block can hold the identifier.
    IFIMETRICS* ifi = reinterpret_cast<IFIMETRICS*>(reinterpret_cast<BYTE*>(font) + font->dpIfi);
    if (ifi->cjIfiExtra >= sizeof(IFIEXTRA))
        reinterpret_cast<IFIEXTRA*>(ifi + 1)->ulIdentifier = t.ulIdentifier;
    return font;
}

PSType1Set* Build(const TYPE1_FONT* fonts, ULONG count, LONGLONG stamp) {
    if (!count)
        return nullptr;
    // The structure already includes one entry, hence count - 1, which needs the test for zero
    // above.
    ULONG bytes = sizeof(PSType1Set) + (count - 1) * sizeof(PSType1Entry);
    PSType1Set* set = static_cast<PSType1Set*>(PSMemAlloc(bytes));
    if (!set)
        return nullptr;
    memset(set, 0, bytes);
    set->stamp = stamp;
    for (ULONG i = 0; i < count; ++i) {
        DeviceFont* font = Convert(fonts[i]);
        if (!font)
            continue;
        // Indexed by set->count rather than i, so dropped fonts leave no gaps: if the first of
        // three fails, the others take slots 0 and 1.
        set->entries[set->count].hPFB = fonts[i].hPFB;
        set->entries[set->count].font = font;
        ++set->count;
    }
    if (!set->count) {
        PSMemFree(set);
        return nullptr;
    }
    return set;
}

// Frees the superseded sets that nobody references (under the semaphore).
void Purge() {
    // link addresses the pointer leading to the set, so removing the head needs no special case.
    for (PSType1Set** link = &g_sets; *link;) {
        PSType1Set* set = *link;
        if (set->superseded && set->refs == 0) {
            *link = set->next;
            FreeSet(set);
        } else {
            link = &set->next;
        }
    }
}

}  // namespace

void PSLoadType1Fonts(PDEV* pdev, HDEV hdev) {
    if (!pdev || pdev->soft.pPublic || pdev->soft.pPrivate)
        return;
    ULONG local = 0, remote = 0;
    LARGE_INTEGER stamp{};
    if (!EngGetType1FontList(hdev, nullptr, 0, &local, &remote, &stamp))
        return;
    ULONG total = local + remote;
    TYPE1_FONT* list = nullptr;
    if (total) {
        // A sum below local has wrapped; the upper bound keeps the byte count within a ULONG.
        if (total < local || total > 0x10000)
            return;
        list = static_cast<TYPE1_FONT*>(PSMemAlloc(total * sizeof(TYPE1_FONT)));
        // The list can change between the two calls, so the counts and stamp are read again and a
        // list that outgrew the buffer is given up.
        if (!list || !EngGetType1FontList(hdev, list, total * sizeof(TYPE1_FONT), &local, &remote, &stamp) ||
            local + remote > total) {
            PSMemFree(list);
            return;
        }
    }
    HSEMAPHORE lock = PSType1ListLock();
    if (lock)
        EngAcquireSemaphore(lock);
    if (!g_current || g_current->stamp != stamp.QuadPart) {
        PSType1Set* fresh = Build(list, local, stamp.QuadPart);
        if (g_current)
            g_current->superseded = TRUE;
        g_current = fresh;
        if (fresh) {
            fresh->next = g_sets;
            g_sets = fresh;
        }
        // The fresh set has no references yet, but its superseded flag is clear, so it survives
        // this.
        Purge();
    }
    // Counted before the semaphore is released, so that a Purge for another device cannot free the
    // set.
    if (g_current) {
        ++g_current->refs;
        pdev->soft.pPublic = g_current;
    }
    if (lock)
        EngReleaseSemaphore(lock);
    // Remote fonts follow the local ones in the list. This set is not linked into g_sets, so it
    // needs no semaphore and is freed directly on release.
    if (remote)
        pdev->soft.pPrivate = Build(list + local, remote, stamp.QuadPart);
    PSMemFree(list);
}

void PSReleaseType1Fonts(PDEV* pdev) {
    if (!pdev)
        return;
    FreeSet(pdev->soft.pPrivate);
    pdev->soft.pPrivate = nullptr;
    PSType1Set* set = pdev->soft.pPublic;
    pdev->soft.pPublic = nullptr;
    if (!set)
        return;
    HSEMAPHORE lock = PSType1ListLock();
    if (lock)
        EngAcquireSemaphore(lock);
    --set->refs;
    Purge();
    if (lock)
        EngReleaseSemaphore(lock);
}

// Frees the sets without looking at refs, so no device may still hold a public set when this is
// called.
void PSFreeType1Sets() {
    while (g_sets) {
        PSType1Set* set = g_sets;
        g_sets = set->next;
        FreeSet(set);
    }
    g_current = nullptr;
}
