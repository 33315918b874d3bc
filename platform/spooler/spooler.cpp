// The spooler: printers and drivers kept in the registry, printer handles, printer data.
//
// A printer lives under HKLM "System\CurrentControlSet\Control\Print\Printers\<name>" (a
// backslash of the name becomes a comma) with its settings as values and its printer data in
// the subkey "PrinterDriverData"; a driver under
// "...\Environments\Windows NT x86\Drivers\Version-3\<name>". Every call reads the registry anew, so several processes share printers.
#include "spooler_impl.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "handle_table.h"
#include "registry_store.h"
#include "layer.h"
#include "spooler.h"
#include "win/registry.h"
#include "win/winspool.h"

namespace layer::spooler {

using reg::Key;
using reg::Path;

namespace {

// This one string is both a component of the driver registry path and the environment name callers
// may pass. GetPrinterDriverDirectoryW and AddPrinterDriverW compare against it without regard to
// case, and a null or empty environment means this one. Changing it would hide the drivers already
// recorded.
const char16_t kEnvironment[] = u"Windows NT x86";
const char16_t kDriverDir[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86";
// AddPrinterW creates this subkey empty with the printer, and SetPrinterDataW creates it again if
// it is absent. Readers therefore have to cope with a record that lacks it.
const char16_t kDataKey[] = u"PrinterDriverData";

Path printers_path() { return {u"System", u"CurrentControlSet", u"Control", u"Print", u"Printers"}; }

Path drivers_path() {
    return {u"System", u"CurrentControlSet", u"Control", u"Print", u"Environments", kEnvironment, u"Drivers",
            u"Version-3"};
}

// The result is one component of a registry path, where a backslash would act as a separator:
// "\\srv\lj" becomes ",,srv,lj". The mapping cannot be reversed, so the real name is kept in the
// value "Name". AddPrinterW refuses names with a comma or a backslash, so two different new names
// cannot meet in one key through this replacement.
std::u16string key_name(std::u16string_view printer) {
    std::u16string k(printer);
    for (auto& c : k)
        if (c == u'\\') c = u',';
    return k;
}

Path printer_path(std::u16string_view printer) {
    Path p = printers_path();
    p.push_back(key_name(printer));
    return p;
}

// Value readers of a record key.
std::u16string get_sz(const Key& k, std::u16string_view name) {
    // A missing value, a value of another type and an empty string all come back as empty text, so
    // callers cannot tell them apart.
    const reg::Value* v = k.value(name);
    if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ)) return {};
    // Registry data is raw bytes, so it is copied into UTF-16 units and an odd last byte is
    // dropped. The text then ends at the first NUL: "LPT1" as set_sz stores it is 10 bytes, which
    // gives 5 units and is cut to 4. Data without a terminator is used whole.
    std::u16string s(v->data.size() / 2, u'\0');
    std::memcpy(s.data(), v->data.data(), s.size() * 2);
    size_t nul = s.find(u'\0');
    if (nul != std::u16string::npos) s.resize(nul);
    return s;
}

DWORD get_dword(const Key& k, std::u16string_view name) {
    const reg::Value* v = k.value(name);
    // Only the length is tested, not the type. A value that is absent or not exactly four bytes
    // reads as 0, the same as a stored zero.
    if (!v || v->data.size() != 4) return 0;
    DWORD d;
    std::memcpy(&d, v->data.data(), 4);
    return d;
}

void set_sz(Key& k, std::u16string_view name, std::u16string_view text) {
    std::u16string s(text);
    // The size is in bytes and includes the terminating NUL, so even an empty string stores two
    // bytes.
    k.set_value(name, REG_SZ, s.c_str(), (s.size() + 1) * 2);
}

void set_dword(Key& k, std::u16string_view name, DWORD d) { k.set_value(name, REG_DWORD, &d, 4); }

std::u16string text_of(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

// A null or empty datatype counts as RAW, because callers leave it out when they have no
// preference.
bool is_raw(LPCWSTR datatype) { return !datatype || !*datatype || reg::equal_nocase(datatype, u"RAW"); }

// A DEVMODE must at least hold its own header fields and stay within the sizes that WORD
// fields can describe.
bool valid_devmode(const DEVMODEW* dm) {
    // The lower bound covers every field up to and including dmFields, among them dmSize and
    // dmDriverExtra, which the size arithmetic elsewhere depends on. The check itself reads
    // dmSize, so a caller holding a counted buffer must first know that the header is there, as
    // user_devmode does.
    return dm->dmSize >= offsetof(DEVMODEW, dmFields) + sizeof(DWORD) && dm->dmSize <= sizeof(DEVMODEW) + 1024;
}

// The driver's private data follows directly after the public part, so the length is the sum of
// both: a dmSize of 220 with a dmDriverExtra of 100 copies 320 bytes. Call valid_devmode first;
// the memory behind the pointer must really extend that far.
std::vector<uint8_t> devmode_bytes(const DEVMODEW* dm) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(dm);
    return std::vector<uint8_t>(p, p + dm->dmSize + dm->dmDriverExtra);
}

// The file name part of a Windows or native path.
std::u16string file_part(std::u16string_view path) {
    // Both separators count, so the last one of either kind decides. A path without a separator is
    // returned whole, and one that ends in a separator gives an empty name.
    size_t cut = path.find_last_of(u"\\/");
    return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

// Handles -------------------------------------------------------------------------------------

std::mutex g_mutex;
// Guarded by g_mutex. The counts live in this process only and are not written to the registry.
std::map<std::u16string, DWORD> g_ds_updates;  // by folded printer name

// The test hook: set only while a test wants it, so the calls pay one load when it is not.
std::atomic<bool> g_hook_set{false};
// Read only after g_hook_set has been seen true. The release store in test_set_printer_call_hook
// and the acquire load in hooked make the assigned function visible to the thread that calls it.
PrinterCallHook g_hook;

// ERROR_SUCCESS, or the error the test hook makes the call fail with.
DWORD hooked(PrinterCall call, std::u16string_view printer, std::u16string_view value = {}) {
    if (!g_hook_set.load(std::memory_order_acquire)) return ERROR_SUCCESS;
    return g_hook(call, printer, value);
}

// The table is allocated once and never destroyed, so handles can still be looked up while static
// objects are being torn down at process exit.
layer::HandleTable<PrinterHandle, HANDLE>& handles() {
    static auto* t = new layer::HandleTable<PrinterHandle, HANDLE>(0x5000);
    return *t;
}

HANDLE add_handle(std::shared_ptr<PrinterHandle> h) { return handles().add(std::move(h)); }

// Reads the record of a printer; ERROR_INVALID_PRINTER_NAME when there is none.
DWORD read_printer(std::u16string_view name, const std::function<void(const Key&)>& fn) {
    // An empty name is refused before any path is built from it. The same error is returned for a
    // record that does not exist.
    if (name.empty()) return ERROR_INVALID_PRINTER_NAME;
    LONG rc = reg::read(reg::HIVE_LOCAL_MACHINE, [&](const Key& root) -> LONG {
        // The key is handed to fn inside the registry callback, so fn should copy out what it
        // needs and keep no reference. On failure fn is not run and the caller's variables keep
        // their values. Callers that only ask whether the printer still exists pass an empty
        // function.
        const Key* k = reg::find(root, printer_path(name));
        if (!k) return ERROR_INVALID_PRINTER_NAME;
        fn(*k);
        return ERROR_SUCCESS;
    });
    return DWORD(rc);
}

// For the printer data calls, which return the error code itself rather than a BOOL. The code is
// also made the last error, so both ways of asking agree.
DWORD fail(DWORD code) {
    layer::set_error(code);
    return code;
}

BOOL fail_bool(DWORD code) {
    layer::set_error(code);
    return FALSE;
}

// The open handle, or null with ERROR_INVALID_HANDLE set.
std::shared_ptr<PrinterHandle> get_handle(HANDLE h) {
    auto p = lookup_handle(h);
    if (!p) layer::set_error(ERROR_INVALID_HANDLE);
    return p;
}

// Buffer packing for GetPrinterW: records first, then the variable parts.
class Packer {
public:
    // Counting starts behind the fixed record, whose space the caller fills itself. With a null
    // buffer nothing is written and the object only measures.
    Packer(LPBYTE buf, DWORD cb, DWORD fixed) : buf_(buf), cb_(cb), used_(fixed) {}
    LPWSTR string(const std::u16string& s) {
        DWORD size = DWORD((s.size() + 1) * 2);
        DWORD at = used_;
        // The size is added even when the piece does not fit, which is what lets a measuring pass
        // reach the full total. As used_ only grows, once one piece has failed to fit all later
        // ones return null too.
        used_ += size;
        if (!fits()) return nullptr;
        std::memcpy(buf_ + at, s.c_str(), size);
        return reinterpret_cast<LPWSTR>(buf_ + at);
    }
    void* bytes(const std::vector<uint8_t>& d) {
        // Rounds the offset up to a multiple of four, as a DEVMODE holds DWORD fields: 85 becomes
        // 88, while 84 stays 84. The alignment is relative to the start of the buffer. Any padding
        // is counted in used_, so measuring and writing agree.
        used_ = (used_ + 3) & ~3u;
        DWORD at = used_;
        used_ += DWORD(d.size());
        if (!fits()) return nullptr;
        std::memcpy(buf_ + at, d.data(), d.size());
        return buf_ + at;
    }
    bool fits() const { return buf_ && used_ <= cb_; }
    DWORD used() const { return used_; }

private:
    LPBYTE buf_;
    DWORD cb_;
    DWORD used_;
};

// The installed names of the printers that use a driver.
std::vector<std::u16string> printers_using(std::u16string_view driver) {
    std::vector<std::u16string> names;
    reg::read(reg::HIVE_LOCAL_MACHINE, [&](const Key& root) -> LONG {
        // The name comes from the value "Name" and not from the key, in which backslashes were
        // replaced. The list is complete before the function returns, so callers can run driver
        // code for each printer outside the registry callback. Without a Printers key the list is
        // empty.
        if (const Key* printers = reg::find(root, printers_path()))
            for (const auto& [folded, k] : printers->subkeys)
                if (reg::equal_nocase(get_sz(*k, u"Printer Driver"), driver)) names.push_back(get_sz(*k, u"Name"));
        return ERROR_SUCCESS;
    });
    return names;
}

}  // namespace

std::shared_ptr<PrinterHandle> lookup_handle(HANDLE h) { return handles().find(h); }

namespace {
// Relative to HKEY_CURRENT_USER. Each printer is a value here rather than a key, so its name is
// used unchanged, without key_name.
Path user_devmode_path() { return {u"Printers", u"DevModePerUser"}; }
}  // namespace

bool user_devmode(std::u16string_view printer, std::vector<uint8_t>& out) {
    LONG rc = reg::read(reg::HIVE_CURRENT_USER, [&](const Key& root) -> LONG {
        const Key* k = reg::find(root, user_devmode_path());
        const reg::Value* v = k ? k->value(printer) : nullptr;
        // The length is tested before the cast, because valid_devmode already reads header fields
        // that a shorter value would not contain.
        if (!v || v->type != REG_BINARY || v->data.size() < offsetof(DEVMODEW, dmFields) + sizeof(DWORD))
            return ERROR_FILE_NOT_FOUND;
        const auto* dm = reinterpret_cast<const DEVMODEW*>(v->data.data());
        // The stored length must be exactly what the header declares; a truncated or padded value
        // is treated as absent. In every such case out is left alone, and GetPrinterW relies on
        // that to keep the printer's default it has already loaded.
        if (!valid_devmode(dm) || size_t(dm->dmSize) + dm->dmDriverExtra != v->data.size()) return ERROR_FILE_NOT_FOUND;
        out = v->data;
        return ERROR_SUCCESS;
    });
    return rc == ERROR_SUCCESS;
}

void store_user_devmode(std::u16string_view printer, const std::vector<uint8_t>& devmode) {
    reg::write(reg::HIVE_CURRENT_USER, [&](Key& root, bool& changed) -> LONG {
        reg::create(root, user_devmode_path(), nullptr).set_value(printer, REG_BINARY, devmode.data(), devmode.size());
        changed = true;
        return ERROR_SUCCESS;
    });
}

void drop_user_devmode(std::u16string_view printer) {
    reg::write(reg::HIVE_CURRENT_USER, [&](Key& root, bool& changed) -> LONG {
        Key* k = reg::find(root, user_devmode_path());
        // Having no stored value is not an error. The hive is reported as changed only when
        // something was really deleted, and the key is looked up rather than created.
        changed = k && k->delete_value(printer);
        return ERROR_SUCCESS;
    });
}

// The caller receives the table's reference to the object. A call that looked the handle up
// earlier holds its own shared pointer, so the object outlives the removal until that call is
// done.
std::shared_ptr<PrinterHandle> remove_handle(HANDLE h) { return handles().remove(h); }

// StartDocPrinterW asks for this at each document that names no output file, so a port changed by
// SetPrinterW applies from the next document, even on handles already open.
DWORD printer_port(std::u16string_view name, std::u16string& port) {
    return read_printer(name, [&](const Key& k) { port = get_sz(k, u"Port"); });
}

DWORD find_printer(std::u16string_view name, PrinterRecord& out) {
    return read_printer(name, [&](const Key& k) {
        out.name = get_sz(k, u"Name");
        out.driver_name = get_sz(k, u"Printer Driver");
        out.port = get_sz(k, u"Port");
        const reg::Value* dm = k.value(u"Default DevMode");
        // An absent default clears the vector, so a reused record does not keep the previous
        // printer's bytes.
        out.devmode = dm ? dm->data : std::vector<uint8_t>();
    });
}

DWORD find_driver(std::u16string_view name, DriverRecord& out) {
    if (name.empty()) return ERROR_UNKNOWN_PRINTER_DRIVER;
    const std::u16string dir = driver_directory() + u"\\3\\";
    LONG rc = reg::read(reg::HIVE_LOCAL_MACHINE, [&](const Key& root) -> LONG {
        Path p = drivers_path();
        p.emplace_back(name);
        const Key* k = reg::find(root, p);
        if (!k) return ERROR_UNKNOWN_PRINTER_DRIVER;
        auto full = [&](std::u16string_view value) {
            std::u16string f = get_sz(*k, value);
            // An optional file that was not given stays empty instead of turning into the path of
            // the folder, so callers can test for it.
            return f.empty() ? f : dir + f;
        };
        // The name as the key records it, not as the caller spelled it. SetPrinterW and
        // AddPrinterW store this form in the printer record.
        out.name = k->name;
        out.driver_path = full(u"Driver");
        out.config_file = full(u"Configuration File");
        out.data_file = full(u"Data File");
        out.help_file = full(u"Help File");
        out.dependent_files.clear();
        if (const reg::Value* v = k->value(u"Dependent Files"); v && v->type == REG_MULTI_SZ) {
            std::u16string all(v->data.size() / 2, u'\0');
            std::memcpy(all.data(), v->data.data(), all.size() * 2);
            size_t start = 0;
            // Splits the list at its NULs. For "a", NUL, "b", NUL, NUL the starts are 0, 2 and 4;
            // at 4 the end equals the start, which is the empty name that closes the list. A list
            // without its last terminator ends at the end of the data.
            while (start < all.size()) {
                size_t end = all.find(u'\0', start);
                if (end == std::u16string::npos) end = all.size();
                if (end == start) break;
                out.dependent_files.push_back(dir + all.substr(start, end - start));
                start = end + 1;
            }
        }
        return ERROR_SUCCESS;
    });
    return DWORD(rc);
}

bool handle_info(HANDLE printer, std::u16string& name, std::vector<uint8_t>* open_devmode) {
    auto h = lookup_handle(printer);
    if (!h) {
        layer::set_error(ERROR_INVALID_HANDLE);
        return false;
    }
    name = h->name;
    // Empty when the printer was opened without a DEVMODE. Pass null for open_devmode when only
    // the name is wanted.
    if (open_devmode) *open_devmode = h->devmode;
    return true;
}

std::u16string driver_directory() {
    std::string native;
    struct stat st;
    // The folder is made on demand. Failures are not reported: the Windows path is returned in any
    // case, and a later file operation on it will show the problem.
    if (layer::map_path(kDriverDir, native) && (stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        std::string cur;
        // Creates each level in turn, at every slash and once more at the end. For "/a/b" the
        // empty prefix before the first slash is skipped, then "/a" and "/a/b" are made. Levels
        // that already exist simply make mkdir fail, which is ignored.
        for (size_t i = 0; i <= native.size(); ++i) {
            if (i == native.size() || native[i] == '/') {
                if (!cur.empty()) mkdir(cur.c_str(), 0755);
            }
            if (i < native.size()) cur.push_back(native[i]);
        }
    }
    return kDriverDir;
}

// The error is used once: the next WritePrinter that reaches a healthy open job takes it, writes
// nothing and fails. The job itself is not marked as failed, so later writes and EndDocPrinter go
// on normally.
void test_fail_next_write(DWORD error) { set_next_write_failure(error); }

void test_set_printer_call_hook(PrinterCallHook hook) {
    // The flag goes down before the function is replaced and up again only after the new one is in
    // place. An empty hook leaves it down, so hooked never calls an empty function through this
    // path.
    g_hook_set.store(false, std::memory_order_release);
    g_hook = std::move(hook);
    if (g_hook) g_hook_set.store(true, std::memory_order_release);
}

DWORD test_ds_update_count(std::u16string_view printer) {
    std::lock_guard<std::mutex> guard(g_mutex);
    auto it = g_ds_updates.find(reg::fold(printer));
    return it == g_ds_updates.end() ? 0 : it->second;
}

}  // namespace layer::spooler

using namespace layer::spooler;
using layer::reg::Key;
using layer::reg::Path;

WINBASEAPI BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
    if (!phPrinter) return fail_bool(ERROR_INVALID_PARAMETER);
    *phPrinter = nullptr;
    if (!pPrinterName || !*pPrinterName) return fail_bool(ERROR_INVALID_PRINTER_NAME);
    // Runs before the registry is looked at, so a test can make even an existing printer fail to
    // open.
    if (DWORD rc = hooked(PrinterCall::open, pPrinterName)) return fail_bool(rc);

    ACCESS_MASK want = pDefault ? pDefault->DesiredAccess : 0;
    const bool admin = layer::current_user_is_admin();
    // The generic bits are removed here and replaced below by the printer rights they stand for;
    // specific rights pass through unchanged. The handle thus stores only concrete rights, which
    // later calls test directly.
    ACCESS_MASK access = want & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
    if (want & GENERIC_READ) access |= PRINTER_READ;
    if (want & GENERIC_WRITE) access |= PRINTER_WRITE;
    if (want & GENERIC_EXECUTE) access |= PRINTER_EXECUTE;
    if (want & GENERIC_ALL) access |= PRINTER_ALL_ACCESS;
    // Asks for whatever the user may have, so it adapts to the user and is not refused.
    // GENERIC_ALL is different: it demands full access and fails below for a user who is not an
    // administrator.
    if (want & MAXIMUM_ALLOWED) access |= admin ? PRINTER_ALL_ACCESS : PRINTER_READ;
    if (!access) access = PRINTER_ACCESS_USE;

    auto h = std::make_shared<PrinterHandle>();
    // The handle takes the name as recorded, not as typed. Later registry lookups, the update
    // counter and the per-user DEVMODE all use this form.
    DWORD rc = read_printer(pPrinterName, [&](const Key& k) { h->name = get_sz(k, u"Name"); });
    if (rc != ERROR_SUCCESS) return fail_bool(rc);
    // Checked after the lookup, so a printer that does not exist is reported as such even to a
    // user without the rights.
    if (!admin && (access & (PRINTER_ACCESS_ADMINISTER | DELETE | WRITE_DAC | WRITE_OWNER)))
        return fail_bool(ERROR_ACCESS_DENIED);
    if (pDefault && !is_raw(pDefault->pDatatype)) return fail_bool(ERROR_INVALID_DATATYPE);
    if (pDefault && pDefault->pDevMode) {
        if (!valid_devmode(pDefault->pDevMode)) return fail_bool(ERROR_INVALID_PARAMETER);
        // A private copy, so the caller may free its DEVMODE as soon as the call returns.
        h->devmode = devmode_bytes(pDefault->pDevMode);
    }
    h->access = access;
    *phPrinter = add_handle(h);
    return TRUE;
}

WINBASEAPI BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
    // The handle leaves the table first, so new calls no longer find it. Taking the mutex then
    // waits for a call that is using the job on another thread, before the job is closed and its
    // temporary file removed.
    auto h = remove_handle(hPrinter);
    if (!h) return fail_bool(ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> guard(h->mutex);
    abort_job(*h);  // a document that was never ended is not delivered
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
    auto h = get_handle(hPrinter);
    if (!h) return FALSE;
    if (!pcbNeeded) return fail_bool(ERROR_INVALID_PARAMETER);
    // Level 7 has a fixed size and no variable parts, so it needs no packing.
    if (Level == 7) {
        *pcbNeeded = sizeof(PRINTER_INFO_7W);
        if (!pPrinter || cbBuf < sizeof(PRINTER_INFO_7W)) return fail_bool(ERROR_INSUFFICIENT_BUFFER);
        DWORD rc = read_printer(h->name, [](const Key&) {});
        // The handle proves that the printer existed when it was opened, so a missing record now
        // means it was deleted meanwhile. The lookup error is translated to say that.
        if (rc != ERROR_SUCCESS) return fail_bool(rc == ERROR_INVALID_PRINTER_NAME ? ERROR_PRINTER_DELETED : rc);
        auto* info = reinterpret_cast<PRINTER_INFO_7W*>(pPrinter);
        info->pszObjectGUID = nullptr;
        info->dwAction = DSPRINT_UNPUBLISH;  // no directory service: never published
        return TRUE;
    }
    if (Level != 2) return fail_bool(ERROR_INVALID_LEVEL);

    PRINTER_INFO_2W info{};
    std::u16string name, share, port, driver, comment, location, sepfile, processor, datatype, params;
    std::vector<uint8_t> devmode;
    // Everything is copied into local variables, since the packing below goes over the same
    // strings twice after the registry callback has ended.
    DWORD rc = read_printer(h->name, [&](const Key& k) {
        name = get_sz(k, u"Name");
        share = get_sz(k, u"Share Name");
        port = get_sz(k, u"Port");
        driver = get_sz(k, u"Printer Driver");
        comment = get_sz(k, u"Description");
        location = get_sz(k, u"Location");
        sepfile = get_sz(k, u"Separator File");
        processor = get_sz(k, u"Print Processor");
        datatype = get_sz(k, u"Datatype");
        params = get_sz(k, u"Parameters");
        // This is the middle choice of three. The user's own DEVMODE replaces it if there is one,
        // and the driver is asked only if both are missing. That last step may run driver code, so
        // it stays outside this callback.
        if (const layer::reg::Value* v = k.value(u"Default DevMode")) devmode = v->data;
        info.Attributes = get_dword(k, u"Attributes");
        info.Priority = get_dword(k, u"Priority");
        info.DefaultPriority = get_dword(k, u"Default Priority");
        info.StartTime = get_dword(k, u"StartTime");
        info.UntilTime = get_dword(k, u"UntilTime");
    });
    if (rc != ERROR_SUCCESS) return fail_bool(rc == ERROR_INVALID_PRINTER_NAME ? ERROR_PRINTER_DELETED : rc);
    // The user's own default comes before the printer's.
    if (!user_devmode(name, devmode) && devmode.empty()) driver_default_devmode(name, devmode);

    // Measure first, so that a buffer that is too small is left untouched.
    auto pack_all = [&](Packer& pack) {
        // Without a DEVMODE the pointer stays null, because info was zeroed at its declaration.
        if (!devmode.empty()) info.pDevMode = static_cast<LPDEVMODEW>(pack.bytes(devmode));
        info.pPrinterName = pack.string(name);
        info.pShareName = pack.string(share);
        info.pPortName = pack.string(port);
        info.pDriverName = pack.string(driver);
        info.pComment = pack.string(comment);
        info.pLocation = pack.string(location);
        info.pSepFile = pack.string(sepfile);
        info.pPrintProcessor = pack.string(processor);
        info.pDatatype = pack.string(datatype);
        info.pParameters = pack.string(params);
    };
    // The same lambda serves both passes, so measuring and writing cannot drift apart. This first
    // pass leaves null pointers in info, which the second overwrites with addresses in the
    // caller's buffer.
    Packer measure(nullptr, 0, sizeof(PRINTER_INFO_2W));
    pack_all(measure);
    *pcbNeeded = measure.used();
    // The needed size has already been stored, so the usual first call with a null buffer fails
    // here but tells the caller how much to allocate.
    if (!pPrinter || cbBuf < measure.used()) return fail_bool(ERROR_INSUFFICIENT_BUFFER);
    Packer pack(pPrinter, cbBuf, sizeof(PRINTER_INFO_2W));
    pack_all(pack);
    // Copied last, because the pointers inside info are only right after the second pass has
    // packed the strings.
    std::memcpy(pPrinter, &info, sizeof info);
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
    auto h = get_handle(hPrinter);
    if (!h) return FALSE;
    if (Level != 2 && Level != 7) return fail_bool(ERROR_INVALID_LEVEL);
    // Control commands such as pausing or purging are refused; only a Command of 0, which sets the
    // information, is accepted.
    if (!pPrinter || Command != 0) return fail_bool(ERROR_INVALID_PARAMETER);
    // The rights granted at opening decide. The user is not checked again here.
    if (!(h->access & PRINTER_ACCESS_ADMINISTER)) return fail_bool(ERROR_ACCESS_DENIED);

    if (Level == 7) {
        auto* info = reinterpret_cast<PRINTER_INFO_7W*>(pPrinter);
        switch (info->dwAction) {
        case DSPRINT_PUBLISH: case DSPRINT_UPDATE: case DSPRINT_UNPUBLISH: case DSPRINT_REPUBLISH: break;
        default: return fail_bool(ERROR_INVALID_PARAMETER);
        }
        DWORD rc = read_printer(h->name, [](const Key&) {});
        if (rc != ERROR_SUCCESS) return fail_bool(rc == ERROR_INVALID_PRINTER_NAME ? ERROR_PRINTER_DELETED : rc);
        std::lock_guard<std::mutex> guard(g_mutex);
        // The only effect of an accepted action is this count; nothing in the printer's record
        // changes. The folded name makes different spellings share one counter.
        ++g_ds_updates[layer::reg::fold(h->name)];
        return TRUE;
    }

    // From here on a null pointer means "leave this setting alone", while an empty string clears
    // it. The port and the driver cannot be cleared: an empty one is an error.
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(pPrinter);
    if (info->pPrinterName && !layer::reg::equal_nocase(info->pPrinterName, h->name))
        return fail_bool(ERROR_INVALID_PARAMETER);  // renaming is not offered
    if (info->pDevMode && !valid_devmode(info->pDevMode)) return fail_bool(ERROR_INVALID_PARAMETER);
    if (info->pDatatype && !is_raw(info->pDatatype)) return fail_bool(ERROR_INVALID_DATATYPE);
    if (info->pPortName && !*info->pPortName) return fail_bool(ERROR_UNKNOWN_PORT);
    // The driver is looked up before the write begins. An unknown one therefore leaves the whole
    // record untouched, and no registry read is nested in the write.
    DriverRecord driver;
    if (info->pDriverName) {
        DWORD rc = find_driver(info->pDriverName, driver);
        if (rc != ERROR_SUCCESS) return fail_bool(rc);
    }
    LONG rc = layer::reg::write(layer::reg::HIVE_LOCAL_MACHINE, [&](Key& root, bool& changed) -> LONG {
        // Looked up again inside the write, as another process may have deleted the printer since
        // the handle was opened.
        Key* k = layer::reg::find(root, printer_path(h->name));
        if (!k) return ERROR_PRINTER_DELETED;
        if (info->pDriverName) set_sz(*k, u"Printer Driver", driver.name);
        if (info->pPortName) set_sz(*k, u"Port", info->pPortName);
        if (info->pShareName) set_sz(*k, u"Share Name", info->pShareName);
        if (info->pComment) set_sz(*k, u"Description", info->pComment);
        if (info->pLocation) set_sz(*k, u"Location", info->pLocation);
        if (info->pSepFile) set_sz(*k, u"Separator File", info->pSepFile);
        if (info->pPrintProcessor) set_sz(*k, u"Print Processor", info->pPrintProcessor);
        if (info->pDatatype) set_sz(*k, u"Datatype", u"RAW");
        if (info->pParameters) set_sz(*k, u"Parameters", info->pParameters);
        if (info->pDevMode) {
            auto bytes = devmode_bytes(info->pDevMode);
            k->set_value(u"Default DevMode", REG_BINARY, bytes.data(), bytes.size());
        }
        // These numbers have no value that means "not given", so all five are overwritten each
        // time. A caller that changes one setting should first read level 2 with GetPrinterW and
        // pass the rest back. The local attribute is added whatever the caller sends.
        set_dword(*k, u"Attributes", info->Attributes | PRINTER_ATTRIBUTE_LOCAL);
        set_dword(*k, u"Priority", info->Priority);
        set_dword(*k, u"Default Priority", info->DefaultPriority);
        set_dword(*k, u"StartTime", info->StartTime);
        set_dword(*k, u"UntilTime", info->UntilTime);
        changed = true;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return fail_bool(DWORD(rc));
    return TRUE;
}

WINBASEAPI DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData,
                                        DWORD nSize, LPDWORD pcbNeeded) {
    auto h = get_handle(hPrinter);
    // get_handle has already set the last error, so the code is returned without going through
    // fail.
    if (!h) return ERROR_INVALID_HANDLE;
    if (!pValueName || !pcbNeeded) return fail(ERROR_INVALID_PARAMETER);
    if (DWORD rc = hooked(PrinterCall::get_data, h->name, pValueName)) return fail(rc);
    LONG rc = layer::reg::read(layer::reg::HIVE_LOCAL_MACHINE, [&](const Key& root) -> LONG {
        const Key* k = layer::reg::find(root, printer_path(h->name));
        if (!k) return ERROR_PRINTER_DELETED;
        const Key* data = k->child(kDataKey);
        const layer::reg::Value* v = data ? data->value(pValueName) : nullptr;
        if (!v) return ERROR_FILE_NOT_FOUND;
        // Size and type are reported before the buffer is judged. With 10 bytes stored and nSize
        // 4, the caller gets 10 in pcbNeeded and ERROR_MORE_DATA, and its buffer is untouched. If
        // the value does not exist, neither is written.
        DWORD size = DWORD(v->data.size());
        *pcbNeeded = size;
        if (pType) *pType = v->type;
        if (size > nSize) return ERROR_MORE_DATA;
        // A null buffer is accepted only for a value of zero length, for which there is nothing to
        // copy.
        if (size && !pData) return ERROR_INVALID_PARAMETER;
        if (size) std::memcpy(pData, v->data.data(), size);
        return ERROR_SUCCESS;
    });
    return rc == ERROR_SUCCESS ? ERROR_SUCCESS : fail(DWORD(rc));
}

WINBASEAPI DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData,
                                        DWORD cbData) {
    auto h = get_handle(hPrinter);
    if (!h) return ERROR_INVALID_HANDLE;
    if (!pValueName || (!pData && cbData)) return fail(ERROR_INVALID_PARAMETER);
    if (!(h->access & PRINTER_ACCESS_ADMINISTER)) return fail(ERROR_ACCESS_DENIED);
    // Comes after the access check, so a test hook is not asked about calls that lack the rights.
    if (DWORD rc = hooked(PrinterCall::set_data, h->name, pValueName)) return fail(rc);
    LONG rc = layer::reg::write(layer::reg::HIVE_LOCAL_MACHINE, [&](Key& root, bool& changed) -> LONG {
        Key* k = layer::reg::find(root, printer_path(h->name));
        if (!k) return ERROR_PRINTER_DELETED;
        Key& data = layer::reg::create(*k, Path{kDataKey}, nullptr);
        // The type and bytes are stored as given, without checking that they fit each other. An
        // existing value of the same name is replaced.
        data.set_value(pValueName, Type, pData, cbData);
        changed = true;
        return ERROR_SUCCESS;
    });
    return rc == ERROR_SUCCESS ? ERROR_SUCCESS : fail(DWORD(rc));
}

WINBASEAPI DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
    auto h = get_handle(hPrinter);
    if (!h) return ERROR_INVALID_HANDLE;
    if (!pValueName) return fail(ERROR_INVALID_PARAMETER);
    if (!(h->access & PRINTER_ACCESS_ADMINISTER)) return fail(ERROR_ACCESS_DENIED);
    LONG rc = layer::reg::write(layer::reg::HIVE_LOCAL_MACHINE, [&](Key& root, bool& changed) -> LONG {
        Key* k = layer::reg::find(root, printer_path(h->name));
        if (!k) return ERROR_PRINTER_DELETED;
        Key* data = k->child(kDataKey);
        // Deleting what is not there is an error for the caller, and changed stays unset because
        // nothing was modified.
        if (!data || !data->delete_value(pValueName)) return ERROR_FILE_NOT_FOUND;
        changed = true;
        return ERROR_SUCCESS;
    });
    return rc == ERROR_SUCCESS ? ERROR_SUCCESS : fail(DWORD(rc));
}

WINBASEAPI BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                  LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded) {
    if (pName && *pName) return fail_bool(ERROR_INVALID_NAME);  // only the local machine
    if (pEnvironment && *pEnvironment && !layer::reg::equal_nocase(pEnvironment, kEnvironment))
        return fail_bool(ERROR_INVALID_ENVIRONMENT);
    if (Level != 1) return fail_bool(ERROR_INVALID_LEVEL);
    if (!pcbNeeded) return fail_bool(ERROR_INVALID_PARAMETER);
    std::u16string dir = driver_directory();
    // Sizes are in bytes and include the terminator: the folder has 40 characters, so 82 bytes are
    // needed. A cbBuf counted in characters would be too small.
    DWORD size = DWORD((dir.size() + 1) * 2);
    *pcbNeeded = size;
    if (!pDriverDirectory || cbBuf < size) return fail_bool(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(pDriverDirectory, dir.c_str(), size);
    return TRUE;
}

WINBASEAPI BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
    if (pName && *pName) return fail_bool(ERROR_INVALID_NAME);
    if (Level != 2 && Level != 3) return fail_bool(ERROR_INVALID_LEVEL);
    if (!pDriverInfo) return fail_bool(ERROR_INVALID_PARAMETER);
    if (!layer::current_user_is_admin()) return fail_bool(ERROR_ACCESS_DENIED);
    DRIVER_INFO_3W info{};
    // The level 2 structure is the beginning of level 3, so only its size is read from the caller.
    // The fields it lacks stay null from the initialisation and are treated below as not given.
    std::memcpy(&info, pDriverInfo, Level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W));
    // The name becomes a single component of the registry path, so a backslash in it is refused.
    // Version, driver file and configuration file are mandatory; the remaining files are optional.
    if (info.cVersion != 3 || !info.pName || !*info.pName || !info.pDriverPath || !*info.pDriverPath ||
        !info.pConfigFile || !*info.pConfigFile || std::u16string_view(info.pName).find(u'\\') != std::u16string_view::npos)
        return fail_bool(ERROR_INVALID_PARAMETER);
    if (info.pEnvironment && *info.pEnvironment && !layer::reg::equal_nocase(info.pEnvironment, kEnvironment))
        return fail_bool(ERROR_INVALID_ENVIRONMENT);
    if (info.pDefaultDataType && !is_raw(info.pDefaultDataType)) return fail_bool(ERROR_INVALID_DATATYPE);

    // Dependent files: a list of NUL-terminated names ended by an empty one.
    std::u16string deps;
    // Each step skips one name and its NUL; a null list or an empty name ends the loop. Only the
    // file parts are kept, as find_driver puts the driver folder in front of them again.
    for (const WCHAR* p = info.pDependentFiles; p && *p; p += std::u16string_view(p).size() + 1) {
        deps += file_part(p);
        deps.push_back(u'\0');
    }
    // The closing empty name. One dependency "x.dll" gives 5 + 1 + 1 = 7 units, stored as 14
    // bytes; with no dependencies the list is this single NUL.
    deps.push_back(u'\0');
    bool created = false;
    LONG rc = layer::reg::write(layer::reg::HIVE_LOCAL_MACHINE, [&](Key& root, bool& changed) -> LONG {
        Path p = drivers_path();
        p.emplace_back(info.pName);
        Key& k = layer::reg::create(root, p, &created);
        // On a repeated installation the old values go first, so none that this version does not
        // write can survive from the earlier one.
        k.values.clear();
        set_dword(k, u"Version", 3);
        set_sz(k, u"Driver", file_part(info.pDriverPath));
        set_sz(k, u"Configuration File", file_part(info.pConfigFile));
        set_sz(k, u"Data File", info.pDataFile ? file_part(info.pDataFile) : std::u16string());
        set_sz(k, u"Help File", info.pHelpFile ? file_part(info.pHelpFile) : std::u16string());
        k.set_value(u"Dependent Files", REG_MULTI_SZ, deps.data(), deps.size() * 2);
        set_sz(k, u"Monitor", text_of(info.pMonitorName));
        set_sz(k, u"Datatype", u"RAW");
        changed = true;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return fail_bool(DWORD(rc));
    if (!created) {
        // Installed again: each printer of the driver is upgraded by its new interface DLL.
        DriverRecord driver;
        // Runs after the write has finished, so the upgrade sees the new record. The driver is
        // read back because the upgrade takes full paths, not the bare names just stored. The
        // installation already stands, so the result remains TRUE either way.
        if (find_driver(info.pName, driver) == ERROR_SUCCESS) upgrade_printers(driver, printers_using(driver.name));
    }
    return TRUE;
}

WINBASEAPI HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
    if (pName && *pName) {
        layer::set_error(ERROR_INVALID_NAME);
        return nullptr;
    }
    // This call returns a handle, so failure is a null handle with the last error set.
    auto failed = [](DWORD code) -> HANDLE {
        layer::set_error(code);
        return nullptr;
    };
    if (Level != 2) return failed(ERROR_INVALID_LEVEL);
    if (!pPrinter) return failed(ERROR_INVALID_PARAMETER);
    if (!layer::current_user_is_admin()) return failed(ERROR_ACCESS_DENIED);
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(pPrinter);
    std::u16string name = text_of(info->pPrinterName);
    // Backslash and comma are excluded because key_name maps one to the other: "a\b" and "a,b"
    // would share a key.
    if (name.empty() || name.find_first_of(u"\\,!") != std::u16string::npos) return failed(ERROR_INVALID_PRINTER_NAME);
    if (!info->pPortName || !*info->pPortName) return failed(ERROR_UNKNOWN_PORT);
    if (!is_raw(info->pDatatype)) return failed(ERROR_INVALID_DATATYPE);
    if (info->pDevMode && !valid_devmode(info->pDevMode)) return failed(ERROR_INVALID_PARAMETER);
    DriverRecord driver;
    // A null driver name turns into empty text, which find_driver answers with
    // ERROR_UNKNOWN_PRINTER_DRIVER, so it needs no test of its own.
    if (DWORD rc = find_driver(text_of(info->pDriverName), driver); rc != ERROR_SUCCESS) return failed(rc);

    std::vector<uint8_t> devmode;
    if (info->pDevMode) {
        devmode = devmode_bytes(info->pDevMode);
    } else {
        // The spooler's own default: the public part only, with no fields claimed, so that the
        // driver's defaults decide every setting.
        DEVMODEW dm{};
        // Copies at most CCHDEVICENAME - 1 characters; the zeroed structure supplies the
        // terminator. With the usual limit of 32, a name of 40 characters is cut to 31 here, while
        // the record keeps it whole.
        std::memcpy(dm.dmDeviceName, name.data(), std::min<size_t>(name.size(), CCHDEVICENAME - 1) * 2);
        dm.dmSpecVersion = DM_SPECVERSION;
        dm.dmSize = sizeof(DEVMODEW);
        devmode = devmode_bytes(&dm);
    }
    LONG rc = layer::reg::write(layer::reg::HIVE_LOCAL_MACHINE, [&](Key& root, bool& changed) -> LONG {
        bool created = false;
        Key& k = layer::reg::create(root, printer_path(name), &created);
        // Creation and the test for an existing printer happen in one write, so two callers adding
        // the same name cannot both succeed. For an existing record nothing is modified and
        // changed stays unset.
        if (!created) return ERROR_PRINTER_ALREADY_EXISTS;
        changed = true;
        set_sz(k, u"Name", name);
        set_sz(k, u"Printer Driver", driver.name);
        set_sz(k, u"Port", info->pPortName);
        set_sz(k, u"Share Name", text_of(info->pShareName));
        set_sz(k, u"Description", text_of(info->pComment));
        set_sz(k, u"Location", text_of(info->pLocation));
        set_sz(k, u"Separator File", text_of(info->pSepFile));
        set_sz(k, u"Print Processor", info->pPrintProcessor && *info->pPrintProcessor ? info->pPrintProcessor : u"WinPrint");
        set_sz(k, u"Datatype", u"RAW");
        set_sz(k, u"Parameters", text_of(info->pParameters));
        set_dword(k, u"Attributes", info->Attributes | PRINTER_ATTRIBUTE_LOCAL);
        // A priority of 0 is taken as not given and stored as 1, the lowest real priority.
        // SetPrinterW makes no such replacement.
        set_dword(k, u"Priority", info->Priority ? info->Priority : 1);
        set_dword(k, u"Default Priority", info->DefaultPriority);
        set_dword(k, u"StartTime", info->StartTime);
        set_dword(k, u"UntilTime", info->UntilTime);
        k.set_value(u"Default DevMode", REG_BINARY, devmode.data(), devmode.size());
        layer::reg::create(k, Path{kDataKey}, nullptr);
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return failed(DWORD(rc));
    // Sent only once the record is written, so code that handles the event can already open the
    // printer and store data for it. It also runs before the caller gets the handle.
    printer_event(name, PRINTER_EVENT_INITIALIZE);
    auto h = std::make_shared<PrinterHandle>();
    h->name = name;
    // The creator passed the administrator check above, so the handle gets full access without
    // asking for it.
    h->access = PRINTER_ALL_ACCESS;
    return add_handle(h);
}

WINBASEAPI BOOL WINAPI DeletePrinter(HANDLE hPrinter) {
    auto h = get_handle(hPrinter);
    if (!h) return FALSE;
    if (!(h->access & DELETE)) return fail_bool(ERROR_ACCESS_DENIED);
    // The event goes out while the record and its data still exist, so the handler can read them.
    // It is also outside the write below, and is skipped if the printer is already gone.
    if (read_printer(h->name, [](const Key&) {}) == ERROR_SUCCESS) printer_event(h->name, PRINTER_EVENT_DELETE);
    LONG rc = layer::reg::write(layer::reg::HIVE_LOCAL_MACHINE, [&](Key& root, bool& changed) -> LONG {
        Key* printers = layer::reg::find(root, printers_path());
        // Subkeys are indexed by folded name, so the key name has to be folded the same way before
        // erasing. The printer data goes with the record. Erasing nothing means another caller was
        // first. The handle itself stays open until ClosePrinter.
        if (!printers || !printers->subkeys.erase(layer::reg::fold(key_name(h->name)))) return ERROR_PRINTER_DELETED;
        changed = true;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return fail_bool(DWORD(rc));
    // Removes the stored DEVMODE of the current user only, so a later printer of the same name
    // does not start with this user's old settings.
    drop_user_devmode(h->name);
    return TRUE;
}
