// Call counters of a test module: one for each entry, slot or event it counts, raised from any
// thread. The module exports a function that reads them for its test.
#pragma once
#include "windows.h"

namespace testsupport {

template <int N>
class CallCounts {
public:
    void Hit(int slot = 0) {
        if (slot >= 0 && slot < N) InterlockedIncrement(&calls_[slot]);
    }
    // The calls of a slot; -1 for a slot the module does not count.
    LONG Of(int slot = 0) const { return slot >= 0 && slot < N ? calls_[slot] : -1; }
    void Reset() {
        for (LONG& c : calls_) InterlockedExchange(&c, 0);
    }

private:
    LONG calls_[N] = {};
};

}  // namespace testsupport
