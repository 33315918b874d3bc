// The printer DCs that setupui serves: the 10-entry HDCMap {DC, MCB, printer name} filled at
// CREATEDCPOST and cleared at DELETEDC, and the per-DC job state of the document events (the
// journal buffer and path, the print-to-file name). One lock guards both, so that two DCs never
// take the same entry and no lookup sees an entry half cleared.
#pragma once
#include <mutex>
#include <string>
#include <unordered_map>

#include "windows.h"

struct MCB;

class HDCMap {
public:
    static constexpr int kEntries = 10;

    // Puts the DC into the first free entry; false when all are used (nothing is stored).
    bool Add(HDC dc, MCB* mcb, LPCWSTR printerName);
    // The DC's MCB and a copy of its printer name; false when the DC has no entry.
    bool Find(HDC dc, MCB** mcb, std::u16string* printerName);
    // Frees the entry's name copy and clears it.
    void Remove(HDC dc);
    // The entry index of a DC, -1 when none.
    int IndexOf(HDC dc);

    // Per-DC job state, kept for every DC, mapped or not.
    // The journal buffer of StartDoc (520 bytes, the DOCINFO's output) and its path.
    void SetJournal(HDC dc, WCHAR* buffer);
    // True when path is the journal setupui made for this DC at StartDoc.
    bool IsJournal(HDC dc, LPCWSTR path);
    // The print-to-file name copy that the DOCINFO's output points at.
    void SetOutputCopy(HDC dc, WCHAR* copy);
    // Frees the DC's job state (ENDDOCPOST, ABORTDOC, DELETEDC).
    void ReleaseJob(HDC dc);
    // Frees everything (process detach).
    void Clear();

private:
    struct Entry {
        HDC dc = nullptr;
        MCB* mcb = nullptr;
        WCHAR* name = nullptr;
    };
    struct Job {
        WCHAR* journal = nullptr;
        WCHAR* output = nullptr;
    };
    std::mutex mu_;
    Entry entries_[kEntries];
    std::unordered_map<HDC, Job> jobs_;
};

HDCMap& TheHDCMap();
