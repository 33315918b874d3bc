// Loading and enabling printer graphics DLLs.
#include <map>
#include <mutex>

#include "dc.h"
#include "layer.h"

namespace gdi {
namespace {

// Shares one loaded and enabled graphics DLL between its users. acquire_driver looks the path up,
// under one mutex, in a table of weak references; when no live entry is there, load brings the DLL
// in, checks it and copies its function table. The last shared_ptr to go runs a deleter that
// removes the table entry and calls unload. The mutex and the table are allocated and never
// destroyed, so a driver released during exit can still use them.
std::mutex& drivers_mu() {
    static auto* m = new std::mutex;
    return *m;
}
std::map<std::u16string, std::weak_ptr<Driver>>& drivers() {
    static auto* d = new std::map<std::u16string, std::weak_ptr<Driver>>;
    return *d;
}

std::u16string key_of(const std::u16string& path) {
    std::u16string k = path;
    // Folds a to z alone: paths that differ in the case of other letters get separate entries.
    for (auto& c : k)
        if (c >= u'a' && c <= u'z') c = c - u'a' + u'A';
    return k;
}

void unload(Driver* d) {
    if (auto disable = d->hook<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver)) disable();
    DWORD saved = layer::get_error();
    FreeLibrary(d->module);
    layer::set_error(saved);
    delete d;
}

// Loads and enables the DLL: DrvQueryDriverInfo (when exported) must not call it a kernel-mode
// driver, DrvEnableDriver must succeed with a DDI version the engine knows, and the DLL must
// offer DrvEnablePDEV.
Driver* load(const std::u16string& path) {
    HMODULE m = LoadLibraryW(path.c_str());
    if (!m) return nullptr;
    auto fail = [&](DWORD err) -> Driver* {
        // FreeLibrary comes first because it may change the last error, which must end up as err.
        FreeLibrary(m);
        layer::set_error(err);
        return nullptr;
    };
    if (auto query = fn_cast<PFN_DrvQueryDriverInfo>(GetProcAddress(m, "DrvQueryDriverInfo"))) {
        DWORD user_mode = 0, needed = 0;
        if (query(DRVQUERY_USERMODE, &user_mode, sizeof user_mode, &needed) && user_mode == 0)
            return fail(ERROR_BAD_DRIVER);
    }
    auto enable = fn_cast<PFN_DrvEnableDriver>(GetProcAddress(m, "DrvEnableDriver"));
    if (!enable) return fail(ERROR_BAD_DRIVER);
    DRVENABLEDATA ded{};
    // Cleared so that zero after a failed enable means the DLL gave no reason, and
    // ERROR_BAD_DRIVER stands in.
    layer::set_error(0);
    if (!enable(DDI_DRIVER_VERSION_NT5_01, sizeof ded, &ded)) {
        DWORD err = layer::get_error();
        return fail(err ? err : ERROR_BAD_DRIVER);
    }
    if (ded.c && !ded.pdrvfn) return fail(ERROR_BAD_DRIVER);
    if (ded.iDriverVersion < DDI_DRIVER_VERSION_NT4) {
        // The DLL is enabled by now, but there is no Driver for unload yet, so its disable
        // function is taken from the raw table.
        for (ULONG i = 0; i < ded.c && i < 1024; ++i)
            if (ded.pdrvfn[i].iFunc == INDEX_DrvDisableDriver && ded.pdrvfn[i].pfn)
                fn_cast<PFN_DrvDisableDriver>(ded.pdrvfn[i].pfn)();
        return fail(ERROR_BAD_DRIVER_LEVEL);
    }
    auto* d = new Driver;
    d->path = path;
    d->module = m;
    d->version = ded.iDriverVersion;
    for (ULONG i = 0; i < ded.c && i < 1024; ++i) {
        const DRVFN& f = ded.pdrvfn[i];
        if (f.iFunc < kDdiSlots && f.pfn) d->fn[f.iFunc] = f.pfn;
    }
    if (!d->fn[INDEX_DrvEnablePDEV]) {
        unload(d);
        layer::set_error(ERROR_BAD_DRIVER);
        return nullptr;
    }
    return d;
}

}  // namespace

std::shared_ptr<Driver> acquire_driver(const std::u16string& path) {
    std::lock_guard<std::mutex> g(drivers_mu());
    auto& slot = drivers()[key_of(path)];
    if (auto d = slot.lock()) return d;
    Driver* d = load(path);
    if (!d) return nullptr;
    std::shared_ptr<Driver> sp(d, [](Driver* p) {
        {
            std::lock_guard<std::mutex> g(drivers_mu());
            auto it = drivers().find(key_of(p->path));
            // Another thread may have stored a new driver here since the count fell to zero; that
            // entry has not expired and stays.
            if (it != drivers().end() && it->second.expired()) drivers().erase(it);
        }
        unload(p);
    });
    slot = sp;
    return sp;
}

}  // namespace gdi
