// Modules: ELF shared objects named like Windows files, loaded with dlopen and bound through
// their export tables (win/module.h).
//
// Each loaded file has one record; its address is the module handle. A bare system module
// name (kSystemModules) is the layer's own module; any other bare file name is searched
// ignoring case in the calling module's directory, the executable's directory, the system
// directory and the current directory, in that order; a module already loaded under
// that file name is used wherever it lies. Data-file loads read the resources only.
#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "layer.h"
#include "loader_impl.h"
#include "win/kernel_testing.h"
#include "modules.h"
#include "path_util.h"
#include "win/kernel.h"

namespace layer::loader {

namespace {

// Records of the loaded files except the executable, which g_exe holds. Hold lock() while using
// the list or a record from it, since another thread's FreeLibrary may delete the record.
std::vector<Module*>& modules() {
    static auto* list = new std::vector<Module*>;  // never destroyed: used until the process ends
    return *list;
}

// Null until exe_module() is first called; after that the record stays for the life of the
// process.
Module* g_exe = nullptr;

HMODULE handle_of(Module* m) { return reinterpret_cast<HMODULE>(m); }

// "a.so" gives ".", "/a.so" gives "/" and "/x/a.so" gives "/x".
std::string dir_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The colon counts too, so a name such as "C:a.dll" is mapped as a path and not searched for in
// the folders.
bool has_dir_part(std::u16string_view name) {
    return name.find_first_of(u"\\/:") != std::u16string_view::npos;
}

// Follows symbolic links, and writes out only on success.
bool is_regular(const std::string& path, struct stat* out = nullptr) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (out) *out = st;
    return true;
}

// The regular file in dir named like name, ignoring case (st gets what lies there); empty when
// there is none.
std::string find_in_dir(const std::string& dir, const std::u16string& name, struct stat* st) {
    // Trying the exact spelling first saves a directory scan, and lets it win over a file whose
    // name differs only in case.
    std::string exact = dir + "/" + to_utf8(name);
    if (is_regular(exact, st)) return exact;
    DIR* d = opendir(dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        if (!equal_ci(from_utf8(e->d_name), name)) continue;
        std::string candidate = dir + "/" + e->d_name;
        // A folder or other non-regular entry of that name is passed over and the scan goes on, as
        // another spelling may still be a file.
        if (is_regular(candidate, st)) {
            found = std::move(candidate);
            break;
        }
    }
    closedir(d);
    return found;
}

// Looks a symbol up in the module's own object, not in its dependencies.
void* own_symbol(const Module& m, const char* name) {
    if (!m.dl) return nullptr;
    void* p = dlsym(m.dl, name);
    if (!p) return nullptr;
    Dl_info info;
    void* lm = nullptr;
    // dlsym also searches the module's dependencies, so the object that holds the found address
    // must be this module's own. This needs m.link_map, which bind sets first.
    if (!dladdr1(p, &info, &lm, RTLD_DL_LINKMAP) || lm != m.link_map) return nullptr;
    return p;
}

// Fills in the link map, export table and entry procedure once m.dl is open. The link map has to
// come first, because own_symbol refuses every symbol while it is null.
void bind(Module& m) {
    void* lm = nullptr;
    if (dlinfo(m.dl, RTLD_DI_LINKMAP, &lm) == 0) m.link_map = lm;
    m.exports = static_cast<const WinExportEntry*>(own_symbol(m, "win_module_exports"));
    // The symbol is a variable that holds the procedure's address, hence the extra dereference. A
    // module without it keeps its entry unset and is loaded without an attach call.
    if (auto* e = static_cast<const WinEntryProc*>(own_symbol(m, "win_module_entry"))) m.entry = *e;
}

// The number of objects loaded in the process, counted under the dynamic linker's lock.
size_t loaded_objects() {
    size_t n = 0;
    dl_iterate_phdr(
        [](dl_phdr_info*, size_t, void* count) {
            ++*static_cast<size_t*>(count);
            return 0;
        },
        &n);
    return n;
}

// Keeps loaded the system libraries (file names "lib*.so*") that loading a module pulled in:
// they hold nothing of the module's, and finding, mapping and relocating them again at every
// load of the module is much of its cost. The module itself still unloads at its last
// FreeLibrary. New objects come after the `before` that were loaded already.
void keep_new_libraries(size_t before) {
    // The names are copied during the walk and opened after it, so that dlopen doesn't run inside
    // the linker's own iteration.
    struct Walk {
        size_t before, index = 0;
        std::vector<std::string> found;
    } walk{before};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& w = *static_cast<Walk*>(data);
            const char* name = info->dlpi_name;
            // The index has to advance for skipped objects too, since it is the position in the
            // linker's list that is compared with before.
            if (w.index++ < w.before || !name || !name[0]) return 0;
            const char* slash = std::strrchr(name, '/');
            const char* file = slash ? slash + 1 : name;
            if (std::strncmp(file, "lib", 3) == 0 && std::strstr(file, ".so")) w.found.emplace_back(name);
            return 0;
        },
        &walk);
    // RTLD_NOLOAD only finds a library that is already there, and RTLD_NODELETE marks it to stay
    // when its last user closes it.
    for (const std::string& name : walk.found) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Builds the executable's record on first use. It is not put in modules(), so a search that should
// also find the executable has to check it separately. Call it with lock() held, as g_exe has no
// guard of its own.
Module* exe_module() {
    if (g_exe) return g_exe;
    auto* m = new Module;
    m->executable = true;
    m->refs = 1;
    char buf[PATH_MAX];
    // readlink writes no terminating null, so one byte is kept free for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = 0;
        m->path = buf;
    }
    m->file_name = from_utf8(base_of(m->path));
    struct stat st;
    if (stat(m->path.c_str(), &st) == 0) {
        m->dev = st.st_dev;
        m->ino = st.st_ino;
    }
    // A null name opens the main program itself. Symbols found through this handle may come from
    // other libraries, which own_symbol filters out.
    m->dl = dlopen(nullptr, RTLD_NOW);
    if (m->dl) bind(*m);
    // No ImageSpan is passed, so the executable's resources are read as a copy into res_bytes. A
    // failure here leaves a usable record without resources.
    if (read_module_file(m->path, false, m->res_bytes) == 0) {
        m->res_data = m->res_bytes.data();
        m->res_size = m->res_bytes.size();
        parse_resources(*m);
    }
    g_exe = m;
    return m;
}

// Directory of the module whose code is at addr (a module record's path when it has one).
std::string caller_dir(const void* addr) {
    if (!addr) return {};
    Dl_info info;
    link_map* lm = nullptr;
    if (!dladdr1(addr, &info, reinterpret_cast<void**>(&lm), RTLD_DL_LINKMAP) || !lm) return {};
    for (Module* m : modules())
        if (m->link_map == lm) return dir_of(m->path);
    // The linker gives the main program an empty name, so its folder comes from the executable's
    // record.
    if (!lm->l_name || !lm->l_name[0]) return dir_of(exe_module()->path);
    std::string file = lm->l_name;
    // A relative name is resolved against the current directory as it is now.
    if (file[0] != '/') {
        char rp[PATH_MAX];
        if (!realpath(file.c_str(), rp)) return {};
        file = rp;
    }
    return dir_of(file);
}

// Empty when getcwd fails; resolve then skips this folder.
std::string current_dir() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// The layer's system modules. A bare name among these always stands for the layer's own
// module in the "system" folder beside the layer's library, never for a file of that name
// anywhere else.
const char16_t* const kSystemModules[] = {
    u"COMCTL32.DLL", u"COMDLG32.DLL", u"COMPSTUI.DLL", u"SHELL32.DLL", u"HHCTRL.OCX",   u"WINMM.DLL",
    u"spoolss.dll",  u"VERSION.DLL",  u"KERNEL32.DLL", u"USER32.DLL",  u"GDI32.DLL", u"WINSPOOL.DRV",
    u"HTUI.DLL",
};

// Returns the table's own spelling, so that "kernel32.dll" leads to the file KERNEL32.DLL on a
// file system that minds case. The extension is required: "kernel32" is not matched.
const char16_t* system_module_name(std::u16string_view name) {
    if (has_dir_part(name)) return nullptr;
    for (const char16_t* s : kSystemModules)
        if (equal_ci(s, name)) return s;
    return nullptr;
}

std::string system_module_dir() {
    Dl_info info;
    // The address of any function in this library would do: dladdr names the file it was loaded
    // from, and realpath makes that absolute.
    if (!dladdr(reinterpret_cast<void*>(&system_module_name), &info) || !info.dli_fname) return {};
    char rp[PATH_MAX];
    if (!realpath(info.dli_fname, rp)) return {};
    return dir_of(rp) + "/system";
}

// Finds the file a module name stands for; st gets what lies there.
DWORD resolve(std::u16string_view name, const void* caller, std::string& out, struct stat& st) {
    // A name with a folder part stands for that one file; there is no search when it is missing.
    if (has_dir_part(name)) {
        if (!map_path(name, out) || !is_regular(out, &st)) return ERROR_MOD_NOT_FOUND;
        return 0;
    }
    // A missing system module is an error at once. Going on to the folders below could pick up
    // another file of the same name.
    if (const char16_t* system = system_module_name(name)) {
        out = system_module_dir() + "/" + to_utf8(system);
        return is_regular(out, &st) ? 0 : ERROR_MOD_NOT_FOUND;
    }
    std::u16string file(name);
    std::string system_dir;
    map_path(u"C:\\WINDOWS\\system32", system_dir);
    const std::string dirs[] = {caller_dir(caller), dir_of(exe_module()->path), system_dir, current_dir()};
    for (const std::string& dir : dirs) {
        // An unknown caller or a failed getcwd leaves an empty folder. Searching it would look in
        // "/", since find_in_dir puts a slash after the folder.
        if (dir.empty()) continue;
        out = find_in_dir(dir, file, &st);
        if (!out.empty()) return 0;
    }
    return ERROR_MOD_NOT_FOUND;
}

// Device and inode identify the file, so two paths that reach it through links share one record.
// Code and data-file records are kept apart by data_file.
Module* loaded_by_file(const struct stat& st, bool data_file) {
    for (Module* m : modules())
        if (m->data_file == data_file && m->dev == st.st_dev && m->ino == st.st_ino) return m;
    return nullptr;
}

// Only takes the record off the list; closing the library and deleting the record are left to the
// caller.
void forget(Module* m) {
    auto& list = modules();
    list.erase(std::remove(list.begin(), list.end(), m), list.end());
}

HMODULE fail(DWORD code) {
    set_error(code);
    return nullptr;
}

}  // namespace

// Recursive because a module's entry procedure runs with the lock held and may itself load, free
// or look up modules on the same thread. module_handle also calls load while holding it.
std::recursive_mutex& lock() {
    static auto* m = new std::recursive_mutex;
    return *m;
}

// Null stands for the executable. Any other handle is only compared with known records, not
// dereferenced, so a handle that isn't in the list gives null. The caller holds lock().
Module* find(HMODULE h) {
    if (!h) return exe_module();
    auto* m = reinterpret_cast<Module*>(h);
    if (m == g_exe) return m;
    for (Module* x : modules())
        if (x == m) return m;
    return nullptr;
}

// Checks the ELF file and finds its .winres section. On success it returns 0 with the bytes copied
// into res, or with res empty and in_image set when the loaded image maps them. Both empty means
// the module has no resources, which is no error.
DWORD read_module_file(const std::string& path, bool want_shared, std::vector<uint8_t>& res, ImageSpan* in_image) {
    res.clear();
    if (in_image) *in_image = ImageSpan{};
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ERROR_MOD_NOT_FOUND : error_from_errno(errno);
    // Closes the descriptor on every return below.
    std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { close(*f); });
    struct stat st;
    if (fstat(fd, &st) != 0) return error_from_errno(errno);
    if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
    const uint64_t file_size = uint64_t(st.st_size);

    auto read_at = [&](uint64_t off, void* buf, size_t n) {
        // Comparing by subtraction keeps off + n from being formed, so a large value can't wrap
        // and pass.
        if (off > file_size || n > file_size - off) return false;
        size_t done = 0;
        while (done < n) {
            ssize_t r = pread(fd, static_cast<char*>(buf) + done, n - done, off_t(off + done));
            // pread may return less than asked, so the loop goes on from done; zero means the file
            // ended early, which counts as a failure.
            if (r <= 0) return false;
            done += size_t(r);
        }
        return true;
    };

    Elf32_Ehdr eh;
    if (!read_at(0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS32 || eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_machine != EM_386)
        return ERROR_BAD_EXE_FORMAT;
    // A loadable module must be ET_DYN. The executable may be ET_EXEC or, when position
    // independent, ET_DYN as well.
    if (eh.e_type != ET_DYN && (want_shared || eh.e_type != ET_EXEC)) return ERROR_BAD_EXE_FORMAT;
    if (eh.e_shoff == 0 || eh.e_shnum == 0 || eh.e_shstrndx == SHN_UNDEF || eh.e_shstrndx >= eh.e_shnum)
        return 0;  // no section table: no resources
    // Larger entries are accepted: the table is stepped through by e_shentsize, and section copies
    // out only the part it knows. The copy also avoids reading a header at a misaligned address.
    if (eh.e_shentsize < sizeof(Elf32_Shdr)) return ERROR_BAD_EXE_FORMAT;

    std::vector<uint8_t> table(size_t(eh.e_shnum) * eh.e_shentsize);
    if (!read_at(eh.e_shoff, table.data(), table.size())) return ERROR_BAD_EXE_FORMAT;
    auto section = [&](size_t i) {
        Elf32_Shdr sh;
        std::memcpy(&sh, table.data() + i * eh.e_shentsize, sizeof sh);
        return sh;
    };
    Elf32_Shdr strtab = section(eh.e_shstrndx);
    // The limit of 16 MiB keeps a corrupt size from asking for a huge buffer.
    if (strtab.sh_type == SHT_NOBITS || strtab.sh_size > (1u << 24)) return ERROR_BAD_EXE_FORMAT;
    // The extra zero byte ends the last name even when the table doesn't, so strcmp stays inside
    // the buffer.
    std::vector<char> names(strtab.sh_size + 1, 0);
    if (!read_at(strtab.sh_offset, names.data(), strtab.sh_size)) return ERROR_BAD_EXE_FORMAT;

    static const char kName[] = ".winres";
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        Elf32_Shdr sh = section(i);
        if (sh.sh_name >= strtab.sh_size || std::strcmp(names.data() + sh.sh_name, kName) != 0) continue;
        if (sh.sh_type == SHT_NOBITS || sh.sh_size == 0) return 0;
        if (sh.sh_offset > file_size || sh.sh_size > file_size - sh.sh_offset) return ERROR_BAD_EXE_FORMAT;
        // Only a section with SHF_ALLOC is part of the loaded image. When no segment fits, the
        // code falls through to the copy below.
        if (in_image && (sh.sh_flags & SHF_ALLOC) && eh.e_phoff && eh.e_phentsize >= sizeof(Elf32_Phdr) &&
            eh.e_phnum > 0) {
            std::vector<uint8_t> phdrs(size_t(eh.e_phnum) * eh.e_phentsize);
            if (read_at(eh.e_phoff, phdrs.data(), phdrs.size())) {
                // Example: a segment with p_vaddr 0x2000, p_offset 0x1000 and p_filesz 0x800 maps
                // a section at address 0x2100 of size 0x200 if its file offset is 0x1100: it ends
                // at 0x2300, before 0x2800.
                for (size_t k = 0; k < eh.e_phnum; ++k) {
                    Elf32_Phdr ph;
                    std::memcpy(&ph, phdrs.data() + k * eh.e_phentsize, sizeof ph);
                    // A segment that maps the section's bytes from the file as they are.
                    if (ph.p_type == PT_LOAD && sh.sh_addr >= ph.p_vaddr &&
                        uint64_t(sh.sh_addr) + sh.sh_size <= uint64_t(ph.p_vaddr) + ph.p_filesz &&
                        uint64_t(sh.sh_offset) == uint64_t(ph.p_offset) + (sh.sh_addr - ph.p_vaddr)) {
                        *in_image = ImageSpan{sh.sh_addr, sh.sh_size};
                        return 0;
                    }
                }
            }
        }
        res.resize(sh.sh_size);
        if (!read_at(sh.sh_offset, res.data(), res.size())) {
            res.clear();
            return ERROR_BAD_EXE_FORMAT;
        }
        return 0;
    }
    return 0;
}

// Looks for a loaded module by name, then by file, and only then makes a new record. Every
// successful call adds one reference, which takes one free_module call to give back.
HMODULE load(LPCWSTR name, DWORD flags, const void* caller) {
    if (!name) return fail(ERROR_INVALID_PARAMETER);
    if (flags & ~DWORD(LOAD_LIBRARY_AS_DATAFILE)) return fail(ERROR_INVALID_PARAMETER);
    const bool data_file = flags & LOAD_LIBRARY_AS_DATAFILE;
    std::u16string_view n(name);
    if (n.empty()) return fail(ERROR_MOD_NOT_FOUND);

    std::lock_guard<std::recursive_mutex> guard(lock());
    // System names skip this shortcut, since another file of that name could be loaded from an
    // explicit path; they have to be resolved to the layer's own file.
    if (!has_dir_part(n) && !system_module_name(n)) {
        for (Module* m : modules()) {
            // A record with no references is one whose entry procedure is just being told to
            // detach, so it must not be handed out again.
            if (!m->data_file && m->refs > 0 && equal_ci(m->file_name, n)) {
                ++m->refs;
                return handle_of(m);
            }
        }
    }
    std::string path;
    struct stat st;
    if (DWORD err = resolve(n, caller, path, st)) return fail(err);
    Module* same = loaded_by_file(st, false);
    // A code module has its resources too, so it also serves a data-file load. The reverse doesn't
    // hold: a data-file record has no library open, so loading the file as code makes a second
    // record.
    if (!same && data_file) same = loaded_by_file(st, true);
    if (same && same->refs > 0) {
        ++same->refs;
        return handle_of(same);
    }

    auto m = std::make_unique<Module>();
    m->path = path;
    m->file_name = from_utf8(base_of(path));
    m->dev = st.st_dev;
    m->ino = st.st_ino;
    m->data_file = data_file;
    // A code module's resources are read where its image maps them.
    ImageSpan span;
    // Checking before dlopen refuses a file of the wrong kind with its own error code, before any
    // of its code can run.
    if (DWORD err = read_module_file(path, true, m->res_bytes, data_file ? nullptr : &span)) return fail(err);
    m->res_data = m->res_bytes.data();
    m->res_size = m->res_bytes.size();
    if (!data_file) {
        // Has to be counted before dlopen, or the libraries it brings in would look as if they had
        // been there already.
        const size_t before = loaded_objects();
        // RTLD_NOW makes a missing symbol fail here and not at some later call; RTLD_LOCAL keeps
        // the module's symbols from satisfying other modules' references.
        m->dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m->dl) return fail(ERROR_MOD_NOT_FOUND);
        bind(*m);
        keep_new_libraries(before);
        if (span.size) {
            if (!m->link_map) {
                dlclose(m->dl);
                return fail(ERROR_BAD_EXE_FORMAT);
            }
            // Section addresses are relative to the load base: base 0xF7000000 and address 0x2100
            // give 0xF7002100. These bytes belong to the image and are gone after dlclose.
            m->res_data = reinterpret_cast<const uint8_t*>(static_cast<const link_map*>(m->link_map)->l_addr) + span.addr;
            m->res_size = span.size;
        }
    }
    parse_resources(*m);
    m->refs = 1;
    Module* rec = m.release();
    // Listed before the entry procedure runs, so that calls it makes with its own handle find the
    // module.
    modules().push_back(rec);
    if (rec->entry) {
        HMODULE h = handle_of(rec);
        if (!rec->entry(h, DLL_PROCESS_ATTACH, nullptr)) {
            // Zero references make a FreeLibrary call from the detach code do nothing, so the
            // record isn't deleted twice.
            rec->refs = 0;
            rec->entry(h, DLL_PROCESS_DETACH, nullptr);
            forget(rec);
            // dl can't be null here: entry is set only by bind, after dlopen succeeded.
            dlclose(rec->dl);
            delete rec;
            return fail(ERROR_DLL_INIT_FAILED);
        }
    }
    return handle_of(rec);
}

BOOL free_module(HMODULE h) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    // Null is an error here, although find would take it for the executable.
    Module* m = h ? find(h) : nullptr;
    if (!m) {
        set_error(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (m->executable || m->refs <= 0) return TRUE;  // the executable, or a module being unloaded
    if (--m->refs > 0) return TRUE;
    // The entry procedure runs while the module is still listed and mapped, so it can use its own
    // handle. Only then may the record leave the list and the library be closed.
    if (m->entry) m->entry(h, DLL_PROCESS_DETACH, nullptr);
    forget(m);
    if (m->dl) dlclose(m->dl);
    delete m;
    return TRUE;
}

// Looks in the export table by ordinal or by name, or among the ELF symbols when the module has no
// table. A null handle searches the executable; a data-file module has no code to search.
FARPROC proc_address(HMODULE h, LPCSTR proc) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    Module* m = find(h);
    if (!m || m->data_file) {
        set_error(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* found = nullptr;
    // proc is either a string or, when its value fits in 16 bits, an ordinal that must not be read
    // as a pointer. Ordinals need an export table, and 0 is never found.
    if (IS_INTRESOURCE(proc)) {
        WORD ordinal = LOWORD(proc);
        if (m->exports && ordinal != 0) {
            for (const WinExportEntry* e = m->exports; e->proc; ++e)
                if (e->ordinal == ordinal) {
                    found = e->proc;
                    break;
                }
        }
    } else if (m->exports) {
        // The table ends at an entry with a null proc. Names are compared with case, and entries
        // without a name are passed over.
        for (const WinExportEntry* e = m->exports; e->proc; ++e)
            if (e->name && std::strcmp(e->name, proc) == 0) {
                found = e->proc;
                break;
            }
    } else {
        // own_symbol is used so that a function of a dependency isn't reported as the module's.
        found = own_symbol(*m, proc);
    }
    if (!found) {
        set_error(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(found);
}

DWORD file_name(HMODULE h, LPWSTR buf, DWORD size) {
    std::u16string path;
    {
        std::lock_guard<std::recursive_mutex> guard(lock());
        Module* m = find(h);
        if (!m || m->data_file) {
            set_error(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        // The path is copied under the lock; the rest works on the copy, as the record may be
        // deleted once the lock is released.
        path = native_to_win(m->path);
    }
    // Tested before buf, so a null buffer with size 0 returns 0 without an error code.
    if (size == 0) {
        set_error(ERROR_SUCCESS);
        return 0;
    }
    if (!buf) {
        set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Strictly less leaves room for the null: a path of 10 characters needs a size of 11, and with
    // 10 it takes the truncating branch and returns 10.
    if (path.size() < size) {
        std::copy(path.begin(), path.end(), buf);
        buf[path.size()] = 0;
        return DWORD(path.size());
    }
    // As on Windows XP: truncated to size characters, without a terminating null.
    std::copy(path.begin(), path.begin() + size, buf);
    set_error(ERROR_SUCCESS);
    return size;
}

// Adds no reference to a module that is already loaded, so the handle lasts only as long as
// someone else's reference. Data-file loads are not found.
HMODULE module_handle(LPCWSTR name) {
    std::lock_guard<std::recursive_mutex> guard(lock());
    if (!name) return handle_of(exe_module());
    std::u16string_view n(name);
    Module* exe = exe_module();
    if (has_dir_part(n)) {
        std::string path;
        struct stat st;
        if (map_path(n, path) && stat(path.c_str(), &st) == 0) {
            if (Module* m = loaded_by_file(st, false)) return handle_of(m);
            if (exe->dev == st.st_dev && exe->ino == st.st_ino) return handle_of(exe);
        }
    } else if (const char16_t* system = system_module_name(n)) {
        const std::string path = system_module_dir() + "/" + to_utf8(system);
        struct stat st;
        if (stat(path.c_str(), &st) == 0) {
            if (Module* m = loaded_by_file(st, false)) return handle_of(m);
            // The process always has these three; the first ask loads them for good.
            if (equal_ci(n, u"KERNEL32.DLL") || equal_ci(n, u"USER32.DLL") || equal_ci(n, u"GDI32.DLL"))
                return load(system, 0, nullptr);
        }
    } else {
        for (Module* m : modules())
            if (!m->data_file && equal_ci(m->file_name, n)) return handle_of(m);
        // The executable isn't in modules(), so its name is compared separately, after the loaded
        // modules.
        if (equal_ci(exe->file_name, n)) return handle_of(exe);
    }
    return fail(ERROR_MOD_NOT_FOUND);
}

}  // namespace layer::loader

namespace layer {

// Finds the linker's object around addr and then the record with the same link map. An address in
// a library that has no record gives null. The last error is left alone.
HMODULE module_from_address(const void* addr) {
    Dl_info info;
    void* lm = nullptr;
    if (!addr || !dladdr1(addr, &info, &lm, RTLD_DL_LINKMAP) || !lm) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(loader::lock());
    for (loader::Module* m : loader::modules())
        if (!m->data_file && m->link_map == lm) return loader::handle_of(m);
    loader::Module* exe = loader::exe_module();
    return exe->link_map == lm ? loader::handle_of(exe) : nullptr;
}

HMODULE load_library(LPCWSTR name, DWORD flags, const void* caller) { return loader::load(name, flags, caller); }

// Returns a copy, so it stays valid after the module is freed. Null gives the executable's path
// and an unknown handle an empty string.
std::string module_native_path(HMODULE module) {
    std::lock_guard<std::recursive_mutex> guard(loader::lock());
    loader::Module* m = loader::find(module);
    return m ? m->path : std::string();
}

}  // namespace layer

WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
    // The return address has to be taken in the exported function itself, where it lies in the
    // calling module, whose folder is searched first. Inside load it would point into the layer.
    return layer::loader::load(lpLibFileName, 0, __builtin_return_address(0));
}

WINBASEAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
    if (hFile) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return layer::loader::load(lpLibFileName, dwFlags, __builtin_return_address(0));
}

WINBASEAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    if (!lpLibFileName) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The name is in the system code page.
    int n = MultiByteToWideChar(CP_ACP, 0, lpLibFileName, -1, nullptr, 0);
    if (n <= 0) return nullptr;
    // With a length of -1 the count n includes the terminating null, so wide has room for it.
    std::u16string wide(size_t(n), u'\0');
    if (MultiByteToWideChar(CP_ACP, 0, lpLibFileName, -1, wide.data(), n) != n) return nullptr;
    // Calls load and not LoadLibraryW, so that the return address is still the program's.
    return layer::loader::load(wide.c_str(), 0, __builtin_return_address(0));
}

WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule) { return layer::loader::free_module(hLibModule); }

WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    return layer::loader::proc_address(hModule, lpProcName);
}

WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    return layer::loader::file_name(hModule, lpFilename, nSize);
}

WINBASEAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) { return layer::loader::module_handle(lpModuleName); }

WINBASEAPI UINT WINAPI SetErrorMode(UINT uMode) {
    static std::atomic<UINT> mode{0};
    // Swaps in one step, so each of two threads calling at once gets back the mode it really
    // replaced.
    return mode.exchange(uMode);
}

namespace winlayer {

WINLAYER_TEST_API int module_references(HMODULE module) {
    std::lock_guard<std::recursive_mutex> guard(layer::loader::lock());
    // Null and unknown handles both count as 0, so null does not stand for the executable here.
    const layer::loader::Module* m = module ? layer::loader::find(module) : nullptr;
    return m ? m->refs : 0;
}

}  // namespace winlayer
