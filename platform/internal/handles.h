// The layer's one table of kernel handles (files, file mappings, processes, threads, events).
// Every area registers its own object kinds here, so that CloseHandle and WaitForSingleObject
// work on all of them.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>

#include "win/types.h"

namespace layer {

// A kernel object. The object lives while a handle or a user (an operation in progress, a
// running thread) holds it; CloseHandle drops the table's reference.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Whether WaitForSingleObject accepts the object.
    virtual bool waitable() const { return false; }
    // Waits at most timeout_ms (INFINITE: no limit); true when the object was signalled, in
    // which case an auto-reset object has been reset.
    virtual bool wait(DWORD timeout_ms) { return false; }
};

// A signal state with manual or automatic reset: the base of events, threads and processes.
class SignalObject : public KernelObject {
public:
    SignalObject(bool manual_reset, bool initial) : manual_(manual_reset), signalled_(initial) {}
    bool waitable() const override { return true; }
    bool wait(DWORD timeout_ms) override;
    void set();
    void reset();
    bool is_set();

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool manual_;
    bool signalled_;
};

// Enters obj into the table and returns its new handle (never NULL or INVALID_HANDLE_VALUE).
HANDLE register_handle(std::shared_ptr<KernelObject> obj);
// The object of a handle, or null (the caller sets ERROR_INVALID_HANDLE).
std::shared_ptr<KernelObject> lookup_handle(HANDLE h);
template <class T>
std::shared_ptr<T> lookup_handle_as(HANDLE h) {
    return std::dynamic_pointer_cast<T>(lookup_handle(h));
}
// Removes a handle from the table; false when it was not there.
bool close_handle(HANDLE h);

}  // namespace layer
