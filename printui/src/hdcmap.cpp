/*
 * Keeps two tables under one mutex: a fixed array that ties a printer DC to its MCB and printer
 * name, and a hash map of the job buffers of each DC. Add, Find, IndexOf and Remove work on the
 * array, the journal and output methods on the map. ReleaseJob leaves the array entry alone and
 * Remove leaves the job buffers, so a DC that goes away needs both. The map owns its strings and
 * frees them with GlobalFree, so buffers handed in must come from GlobalAlloc.
 */
#include "hdcmap.h"

#include <cstring>

namespace {
void FreeText(WCHAR*& p) {
    if (p) GlobalFree(p);
    p = nullptr;
}
}  // namespace

bool HDCMap::Add(HDC dc, MCB* mcb, LPCWSTR printerName) {
    if (!dc) return false;
    const size_t n = printerName ? size_t(lstrlenW(printerName)) : 0;
    // Allocated before the lock is taken, to keep the locked part short; if no entry is free the
    // copy is released again. A null name is stored as an empty string.
    auto* copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, (n + 1) * sizeof(WCHAR)));
    if (!copy) return false;
    if (n) std::memcpy(copy, printerName, n * sizeof(WCHAR));
    std::lock_guard<std::mutex> lock(mu_);
    for (Entry& e : entries_) {
        if (e.dc) continue;
        e.dc = dc;
        e.mcb = mcb;
        e.name = copy;
        return true;
    }
    GlobalFree(copy);
    return false;
}

bool HDCMap::Find(HDC dc, MCB** mcb, std::u16string* printerName) {
    if (!dc) return false;
    std::lock_guard<std::mutex> lock(mu_);
    for (const Entry& e : entries_) {
        if (e.dc != dc) continue;
        if (mcb) *mcb = e.mcb;
        // Copies the text under the lock, since Remove may free the entry's buffer as soon as the
        // lock is released.
        if (printerName) *printerName = e.name ? e.name : u"";
        return true;
    }
    return false;
}

void HDCMap::Remove(HDC dc) {
    // A null DC marks a free entry, so it must not take part in the search.
    if (!dc) return;
    std::lock_guard<std::mutex> lock(mu_);
    for (Entry& e : entries_) {
        if (e.dc != dc) continue;
        FreeText(e.name);
        e = Entry{};
    }
}

int HDCMap::IndexOf(HDC dc) {
    std::lock_guard<std::mutex> lock(mu_);
    for (int i = 0; i < kEntries; ++i)
        if (dc && entries_[i].dc == dc) return i;
    return -1;
}

void HDCMap::SetJournal(HDC dc, WCHAR* buffer) {
    std::lock_guard<std::mutex> lock(mu_);
    Job& job = jobs_[dc];
    // Takes ownership of the new buffer and frees the one it replaces.
    FreeText(job.journal);
    job.journal = buffer;
}

bool HDCMap::IsJournal(HDC dc, LPCWSTR path) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = jobs_.find(dc);
    return it != jobs_.end() && it->second.journal && path && path[0] && lstrcmpiW(it->second.journal, path) == 0;
}

void HDCMap::SetOutputCopy(HDC dc, WCHAR* copy) {
    std::lock_guard<std::mutex> lock(mu_);
    Job& job = jobs_[dc];
    FreeText(job.output);
    job.output = copy;
}

void HDCMap::ReleaseJob(HDC dc) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = jobs_.find(dc);
    if (it == jobs_.end()) return;
    FreeText(it->second.journal);
    FreeText(it->second.output);
    jobs_.erase(it);
}

void HDCMap::Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    for (Entry& e : entries_) {
        FreeText(e.name);
        e = Entry{};
    }
    for (auto& [dc, job] : jobs_) {
        FreeText(job.journal);
        FreeText(job.output);
    }
    jobs_.clear();
}

HDCMap& TheHDCMap() {
    static HDCMap map;
    return map;
}
