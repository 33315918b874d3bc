// The devices renderhost created, checked at every hook, and the fax files each keeps.
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "modeldata/uicb.h"
#include "renderhost.h"

namespace {

struct DeviceRecord {
    BYTE* blobs[2] = {};
};

struct DeviceTable {
    std::mutex mu;
    std::unordered_map<const void*, DeviceRecord> map;
};
// Destroyed when the module is unloaded.
DeviceTable& Devices() {
    static DeviceTable t;
    return t;
}

void FreeBlob(BYTE*& blob) {
    if (blob) GlobalFree(blob);
    blob = nullptr;
}

}  // namespace

void RegisterDevice(PDEVHeader* pdev) {
    if (!pdev) return;
    std::lock_guard<std::mutex> g(Devices().mu);
    Devices().map.emplace(pdev, DeviceRecord{});
}

void UnregisterDevice(PDEVHeader* pdev) {
    DeviceRecord rec;
    {
        std::lock_guard<std::mutex> g(Devices().mu);
        auto it = Devices().map.find(pdev);
        if (it == Devices().map.end()) return;
        rec = it->second;
        Devices().map.erase(it);
    }
    for (BYTE*& b : rec.blobs) FreeBlob(b);
}

void ReleaseDevices() {
    std::unordered_map<const void*, DeviceRecord> map;
    {
        std::lock_guard<std::mutex> g(Devices().mu);
        map.swap(Devices().map);
    }
    for (auto& entry : map)
        for (BYTE*& b : entry.second.blobs) FreeBlob(b);
}

BOOL IsRegisteredDevice(const void* pdev) {
    if (!pdev) return FALSE;
    std::lock_guard<std::mutex> g(Devices().mu);
    return Devices().map.count(pdev) ? TRUE : FALSE;
}

BOOL bValidatePDEV(const void* pdev) {
    if (!IsRegisteredDevice(pdev) || static_cast<const PDEVHeader*>(pdev)->dwSignature != PDEV_SIGNATURE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL bCancelledJob(const PDEVHeader* pdev) {
    if (pdev->dwCancel) {
        SetLastError(ERROR_CANCELLED);
        return TRUE;
    }
    return FALSE;
}

MCB* FindMCB(const PDEVHeader* pdev) { return pdev->pMCB; }

BYTE* SettingsCopy(PDEVHeader* pdev, DWORD* size) {
    if (size) *size = 0;
    if (!pdev || !pdev->offSettings || pdev->cbSettings < kDocSettingsOffset) return nullptr;
    if (size) *size = pdev->cbSettings;
    return reinterpret_cast<BYTE*>(pdev) + pdev->offSettings;
}

BYTE* DeviceFaxBlob(const PDEVHeader* pdev, FaxBlobKind kind) {
    std::lock_guard<std::mutex> g(Devices().mu);
    auto it = Devices().map.find(pdev);
    return it == Devices().map.end() ? nullptr : it->second.blobs[kind];
}

BOOL SetDeviceFaxBlob(PDEVHeader* pdev, FaxBlobKind kind, BYTE* blob) {
    BYTE* old;
    {
        std::lock_guard<std::mutex> g(Devices().mu);
        auto it = Devices().map.find(pdev);
        if (it == Devices().map.end()) return FALSE;
        old = it->second.blobs[kind];
        it->second.blobs[kind] = blob;
    }
    if (old != blob) FreeBlob(old);
    return TRUE;
}

void FreeDeviceFaxBlobs(PDEVHeader* pdev) {
    SetDeviceFaxBlob(pdev, FAXBLOB_NUMBERS, nullptr);
    SetDeviceFaxBlob(pdev, FAXBLOB_RECIPIENTS, nullptr);
}

void MoveDeviceFaxBlobs(PDEVHeader* from, PDEVHeader* to) {
    if (from == to) return;
    BYTE* freed[2] = {};
    {
        std::lock_guard<std::mutex> g(Devices().mu);
        auto src = Devices().map.find(from);
        auto dst = Devices().map.find(to);
        if (src == Devices().map.end() || dst == Devices().map.end()) return;
        for (int i = 0; i < 2; ++i) {
            if (!src->second.blobs[i]) continue;
            freed[i] = dst->second.blobs[i];
            dst->second.blobs[i] = src->second.blobs[i];
            src->second.blobs[i] = nullptr;
        }
    }
    for (BYTE*& b : freed) FreeBlob(b);
}

void StoreFaxWords(BYTE* settings, DWORD size, const BYTE* numbers, const BYTE* recipients) {
    if (!settings || size < kModelDevmodeSize) return;
    DWORD n = DWORD(reinterpret_cast<uintptr_t>(numbers)), r = DWORD(reinterpret_cast<uintptr_t>(recipients));
    std::memcpy(settings + offsetof(DriverDevmode, doc.NumbersFax), &n, 4);
    std::memcpy(settings + offsetof(DriverDevmode, doc.QkuiIni), &r, 4);
}
