// The kernel handle table, CloseHandle and WaitForSingleObject.
#include "handles.h"

#include <chrono>
#include <unordered_map>

#include "layer.h"
#include "win/kernel.h"

namespace layer {

namespace {

struct Table {
    std::mutex mu;
    std::unordered_map<uint32_t, std::shared_ptr<KernelObject>> objects;
    uint32_t next = 0x100;
};

Table& table() {
    static Table* t = new Table;  // lives until exit: handles may be closed from atexit code
    return *t;
}

}  // namespace

bool SignalObject::wait(DWORD timeout_ms) {
    std::unique_lock<std::mutex> lock(mu_);
    if (timeout_ms == INFINITE) {
        cv_.wait(lock, [&] { return signalled_; });
    } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return signalled_; })) {
        return false;
    }
    if (!manual_) signalled_ = false;
    return true;
}

void SignalObject::set() {
    std::lock_guard<std::mutex> lock(mu_);
    signalled_ = true;
    if (manual_) cv_.notify_all();
    else cv_.notify_one();
}

void SignalObject::reset() {
    std::lock_guard<std::mutex> lock(mu_);
    signalled_ = false;
}

bool SignalObject::is_set() {
    std::lock_guard<std::mutex> lock(mu_);
    return signalled_;
}

HANDLE register_handle(std::shared_ptr<KernelObject> obj) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mu);
    for (;;) {
        uint32_t h = t.next;
        t.next = t.next >= 0x3FFFFFF0u ? 0x100 : t.next + 4;
        if (t.objects.emplace(h, obj).second) return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(h));
    }
}

std::shared_ptr<KernelObject> lookup_handle(HANDLE h) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.objects.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)));
    return it == t.objects.end() ? nullptr : it->second;
}

bool close_handle(HANDLE h) {
    std::shared_ptr<KernelObject> obj;  // released outside the lock
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.objects.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)));
    if (it == t.objects.end()) return false;
    obj = std::move(it->second);
    t.objects.erase(it);
    return true;
}

}  // namespace layer

WINBASEAPI BOOL WINAPI CloseHandle(HANDLE object) {
    if (!layer::close_handle(object)) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD timeout_ms) {
    auto obj = layer::lookup_handle(object);
    if (!obj || !obj->waitable()) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return obj->wait(timeout_ms) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
