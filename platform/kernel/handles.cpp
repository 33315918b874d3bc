// The kernel handle table, CloseHandle and WaitForSingleObject.
#include "handles.h"

#include <chrono>

#include "handle_table.h"
#include "layer.h"
#include "win/kernel.h"

namespace layer {

namespace {

HandleTable<KernelObject, HANDLE>& table() {
    static auto* t = new HandleTable<KernelObject, HANDLE>(0x100);  // lives until exit: handles may be closed from atexit code
    return *t;
}

}  // namespace

// Both waits test signalled_ through a predicate, so a wakeup without a signal goes back to sleep.
// A signal set before the call returns at once, and a zero timeout only tests the state.
bool SignalObject::wait(DWORD timeout_ms) {
    std::unique_lock<std::mutex> lock(mu_);
    if (timeout_ms == INFINITE) {
        cv_.wait(lock, [&] { return signalled_; });
    } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return signalled_; })) {
        return false;
    }
    // The flag is cleared under the same lock that saw it set, so one set() lets one waiter
    // through. A manual object stays signalled until reset().
    if (!manual_) signalled_ = false;
    return true;
}

void SignalObject::set() {
    std::lock_guard<std::mutex> lock(mu_);
    signalled_ = true;
    // With a manual object every waiter may pass, so all are woken; otherwise the first to wake
    // takes the signal and the rest would only go back to sleep.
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

HANDLE register_handle(std::shared_ptr<KernelObject> obj) { return table().add(std::move(obj)); }

std::shared_ptr<KernelObject> lookup_handle(HANDLE h) { return table().find(h); }

bool close_handle(HANDLE h) { return table().remove(h) != nullptr; }  // the object goes outside the lock

}  // namespace layer

WINBASEAPI BOOL WINAPI CloseHandle(HANDLE object) {
    if (!layer::close_handle(object)) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD timeout_ms) {
    // This reference keeps the object alive during the wait, even when another thread closes the
    // handle meanwhile.
    auto obj = layer::lookup_handle(object);
    if (!obj || !obj->waitable()) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return obj->wait(timeout_ms) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
