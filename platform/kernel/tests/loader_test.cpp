// Modules and resources: loading, binding, reference counts, the search for bare names, and
// the resources compiled from loadtest_a.rc.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support.h"
#include "windows.h"

namespace fs = std::filesystem;
using testsupport::test_path;
using testsupport::W;
using testsupport::proc;

namespace {

// Shapes of the functions fetched from the test modules. WINAPI has to match how they were built:
// under the 32-bit convention the callee removes the arguments, and a mismatch would upset the
// stack.
typedef int(WINAPI* BinaryFn)(int, int);
typedef int(WINAPI* NullaryFn)();
// Shape of the export that loads a module from inside loadtestb.dll. The search for a bare name
// depends on the calling module, so a direct call from the test would not do the same.
typedef HMODULE(WINAPI* LoadByNameFn)(LPCWSTR);

std::u16string wide_path(const std::string& native) { return W(native); }

// The Windows spelling of a native path outside the layer's drive folders: drive Z:.
std::u16string z_path(const std::string& native) {
    // For example /tmp/a.dll becomes Z:\tmp\a.dll. No look-up is done, so the native path must
    // already have its spelling on disk.
    std::u16string z = u"Z:" + W(native);
    for (auto& c : z)
        if (c == u'/') c = u'\\';
    return z;
}

// The string is built from the returned count, not from a terminator, so a failed call yields an
// empty string.
std::u16string file_name_of(HMODULE h) {
    WCHAR buf[1024];
    DWORD n = GetModuleFileNameW(h, buf, 1024);
    return std::u16string(buf, n);
}

// The test modules are steered through the environment: one variable names a log for their entry
// point calls, the others make the attach fail or load a further module. These settings belong to
// the whole process, so both SetUp and TearDown reset them.
class KernelLoader : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = testsupport::layer_root() + "/events.log";
        // Emptied for each test, because the checks compare the complete log text.
        std::ofstream(log_, std::ios::trunc).close();
        // Has to be set before a module is loaded, since the attach call already writes to the
        // log.
        setenv("LOADTEST_LOG", log_.c_str(), 1);
        unsetenv("LOADTEST_FAIL_ATTACH");
        unsetenv("LOADTEST_ATTACH_LOAD");
        // A full path, so loading by it does not depend on the search for bare names.
        a_path_ = wide_path(test_path("LoadTestA.DLL"));
    }
    void TearDown() override {
        unsetenv("LOADTEST_LOG");
        unsetenv("LOADTEST_FAIL_ATTACH");
        unsetenv("LOADTEST_ATTACH_LOAD");
    }
    // Reads the file afresh on each call and returns what has gathered since SetUp, so expected
    // texts grow with a test: first "A attach", later that line followed by "A detach".
    std::string events() {
        std::ifstream in(log_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string log_;
    std::u16string a_path_;
};

TEST_F(KernelLoader, ProcsByNameDecoratedNameAndOrdinal) {
    HMODULE a = LoadLibraryW(a_path_.c_str());
    ASSERT_NE(a, nullptr);
    // Older callers take values below 32 for error codes, so a real handle has to lie above them.
    EXPECT_GE(reinterpret_cast<ULONG_PTR>(a), 32u);

    auto add = proc<BinaryFn>(a, "Add");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    // The decorated name states the size of the arguments in bytes, 8 for two ints, and is the
    // name the module exports. The plain "Mul" misses below.
    auto mul = proc<BinaryFn>(a, "_Mul@8");
    ASSERT_NE(mul, nullptr);
    EXPECT_EQ(mul(6, 7), 42);
    // MAKEINTRESOURCEA packs an ordinal into the name pointer. Ordinals 1 and 2 must lead to the
    // same addresses as the names, and ordinal 5 to a function that cannot be found as "Secret".
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(a, MAKEINTRESOURCEA(1))), reinterpret_cast<void*>(add));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(a, MAKEINTRESOURCEA(2))), reinterpret_cast<void*>(mul));
    auto secret = proc<NullaryFn>(a, MAKEINTRESOURCEA(5));
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(secret(), 42);

    // Misses: wrong case, undecorated name, an unused ordinal, and a dynamic symbol that is
    // not in the export table.
    for (const char* name : {"add", "Mul", "Secret", "Unlisted"}) {
        // Reset on each round, since the four misses share one error code and an old one would
        // hide a call that sets none.
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(a, name), nullptr) << name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND)) << name;
    }
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(a, MAKEINTRESOURCEA(3)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(a));
}

TEST_F(KernelLoader, ModuleWithoutExportTableUsesDynamicSymbols) {
    HMODULE b = LoadLibraryW(wide_path(test_path("loadtestb.dll")).c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_NE(GetProcAddress(b, "LoadByName"), nullptr);
    SetLastError(0);
    // A plain dlsym on the module's handle would also search its dependencies and find this
    // function, so the layer has to check that a symbol belongs to the module itself.
    EXPECT_EQ(GetProcAddress(b, "LoadLibraryW"), nullptr);  // lives in a dependency
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    // Numbers come from an export table, and this module has none; the fallback works for names
    // only.
    EXPECT_EQ(GetProcAddress(b, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_TRUE(FreeLibrary(b));
}

TEST_F(KernelLoader, ReferenceCountsAndEntryPointCalls) {
    HMODULE a = LoadLibraryW(a_path_.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(events(), "A attach\n");
    // A second load by another spelling of the same file gives the same handle, no attach.
    EXPECT_EQ(LoadLibraryW(u"loadtesta.dll"), a);
    EXPECT_EQ(LoadLibraryA("LOADTESTA.DLL"), a);
    // Looking up a handle adds no reference. Three loads are open at this point, so the third
    // FreeLibrary below has to be the one that unloads.
    EXPECT_EQ(GetModuleHandleW(u"LoadTESTa.dll"), a);
    EXPECT_EQ(GetModuleHandleW(a_path_.c_str()), a);
    EXPECT_EQ(events(), "A attach\n");

    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_TRUE(FreeLibrary(a));
    // Two of three references are gone and the module must still be usable.
    EXPECT_NE(GetProcAddress(a, "Add"), nullptr);
    EXPECT_EQ(events(), "A attach\n");
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(events(), "A attach\nA detach\n");

    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(u"LoadTestA.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    SetLastError(0);
    // The handle is stale by now. It must be recognised as unknown and refused, not followed.
    EXPECT_FALSE(FreeLibrary(a));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));

    // Loaded again: a fresh attach.
    a = LoadLibraryW(a_path_.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(events(), "A attach\nA detach\nA attach\n");
    EXPECT_TRUE(FreeLibrary(a));
}

TEST_F(KernelLoader, FailedAttachUnloadsTheModule) {
    setenv("LOADTEST_FAIL_ATTACH", "1", 1);
    SetLastError(0);
    // The entry point runs, reports failure and is then called once more to detach, as the log
    // shows. Afterwards the module may not be found by name.
    EXPECT_EQ(LoadLibraryW(a_path_.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(events(), "A attach\nA detach\n");
    EXPECT_EQ(GetModuleHandleW(u"LoadTestA.DLL"), nullptr);
}

TEST_F(KernelLoader, EntryPointLoadsAndFreesAnotherModule) {
    // Makes the entry point of the first module call back into the loader while its own load is
    // still under way, so the loader has to cope with nested calls.
    setenv("LOADTEST_ATTACH_LOAD", "LOADTESTB.DLL", 1);
    HMODULE a = LoadLibraryW(a_path_.c_str());
    ASSERT_NE(a, nullptr);
    // The test takes no reference of its own here and so must not free b. It disappears when the
    // first module is freed.
    HMODULE b = GetModuleHandleW(u"loadtestb.dll");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(file_name_of(b), z_path(test_path("loadtestb.dll")));
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(GetModuleHandleW(u"loadtestb.dll"), nullptr);
    EXPECT_EQ(events(), "A attach\nA detach\n");
}

TEST_F(KernelLoader, LoadErrors) {
    const std::string dir = testsupport::layer_root() + "/bad";
    fs::create_directories(dir);
    // The temporary stream closes at the end of its statement, so the bytes are on disk before the
    // load. The ELF file below gets 7 identification bytes and 57 zeros, 64 in all, the length of
    // a 64-bit ELF header.
    std::ofstream(dir + "/text.dll") << "not a module";
    // An ELF file of the wrong class (64-bit).
    std::ofstream(dir + "/elf64.dll") << std::string("\x7f" "ELF\x02\x01\x01", 7) << std::string(57, '\0');
    struct Case {
        std::u16string name;
        DWORD flags;
        DWORD error;
    } cases[] = {
        {u"NoSuchModule.DLL", 0, ERROR_MOD_NOT_FOUND},
        {W(dir + "/missing.dll"), 0, ERROR_MOD_NOT_FOUND},
        {u"C:\\WINDOWS\\system32\\nothing.dll", 0, ERROR_MOD_NOT_FOUND},
        {u"", 0, ERROR_MOD_NOT_FOUND},
        {W(dir + "/text.dll"), 0, ERROR_BAD_EXE_FORMAT},
        {W(dir + "/text.dll"), LOAD_LIBRARY_AS_DATAFILE, ERROR_BAD_EXE_FORMAT},
        {W(dir + "/elf64.dll"), 0, ERROR_BAD_EXE_FORMAT},
        {a_path_, 0x100, ERROR_INVALID_PARAMETER},
    };
    // A file that cannot be found and a file that is no usable module give different errors, and a
    // data-file load is as strict about the format as a code load. The last case has a good path,
    // so its flags alone cause the refusal.
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryExW(c.name.c_str(), nullptr, c.flags), nullptr) << testsupport::U8(c.name);
        EXPECT_EQ(GetLastError(), c.error) << testsupport::U8(c.name);
    }
    // No attempt may have run an entry point, not even the one that named a real module.
    EXPECT_EQ(events(), "");
}

TEST_F(KernelLoader, DamagedModuleFiles) {
    std::string image;
    {
        std::ifstream in(test_path("LoadTestA.DLL"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        image = ss.str();
    }
    // The empty record that starts the resource data, then the first real record.
    const std::string empty_record("\0\0\0\0\x20\0\0\0\xff\xff\0\0\xff\xff\0\0", 16);
    // The resource data is located by its content: the first record is empty and its header is
    // 0x20, that is 32, bytes long. The next record thus starts at res + 32 with its data size,
    // followed at res + 36 by its header size.
    const size_t res = image.find(empty_record);
    ASSERT_NE(res, std::string::npos);
    const std::string dir = testsupport::layer_root() + "/damaged";
    fs::create_directories(dir);
    // Returns the path in wide form for direct use in a load call. The stream is a temporary, so
    // the file is closed before the path is handed back.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
        return W(dir + "/" + name);
    };
    // Both variants start from the intact image, so each holds one kind of damage. Here the bytes
    // form 0xFFFFFFF0 in little-endian order, and adding that to an offset could wrap in 32 bits.
    std::string huge = image;
    std::memcpy(&huge[res + 32], "\xf0\xff\xff\xff", 4);  // data size beyond the section
    std::string header = image;
    // A header of 8 bytes would hold just the two size fields, with no room for type and name.
    std::memcpy(&header[res + 36], "\x08\0\0\0", 4);  // header size too small

    SetLastError(0);
    // The file is cut 8 bytes into the first real record, and the load itself fails. The two
    // variants below still load, and the damage shows when a resource is looked up.
    EXPECT_EQ(LoadLibraryExW(write("short.dll", image.substr(0, res + 40)).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE),
              nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_EXE_FORMAT));
    for (const auto& bytes : {huge, header}) {
        // Both rounds use the same file name, so the FreeLibrary at the end has to release the
        // first image before the second is written and loaded.
        HMODULE d = LoadLibraryExW(write("bad.dll", bytes).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(d, nullptr);
        SetLastError(0);
        EXPECT_EQ(FindResourceW(d, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(259)), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
        EXPECT_TRUE(FreeLibrary(d));
    }
}

TEST_F(KernelLoader, BareNameSearchOrder) {
    // loadtestb.dll, copied into a folder of its own with a peer module, loads by bare name
    // from its own folder first; the system directory and the current directory come after
    // the executable's folder.
    const std::string root = testsupport::layer_root();
    // Three places that may hold the same name. The copies come from the same two files, so the
    // reported path is what tells which one was taken.
    const std::string own = root + "/own", sys = root + "/c/windows/system32", cwd = root + "/cwd";
    for (const auto& d : {own, sys, cwd}) fs::create_directories(d);
    fs::copy_file(test_path("loadtestb.dll"), own + "/Loader.DLL");
    fs::copy_file(test_path("LoadTestA.DLL"), own + "/Peer.DLL");
    fs::copy_file(test_path("LoadTestA.DLL"), sys + "/Peer.DLL");
    fs::copy_file(test_path("LoadTestA.DLL"), sys + "/SysOnly.Dll");
    fs::copy_file(test_path("LoadTestA.DLL"), cwd + "/CwdOnly.dll");
    // The second SysOnly.Dll is a decoy: the system directory must win over the current directory.
    fs::copy_file(test_path("LoadTestA.DLL"), cwd + "/SysOnly.Dll");

    HMODULE loader = LoadLibraryW(W(own + "/Loader.DLL").c_str());
    ASSERT_NE(loader, nullptr);
    // Calls made through this pointer come from Loader.DLL, whose folder then counts as the
    // caller's own.
    auto load_by_name = proc<LoadByNameFn>(loader, "LoadByName");
    ASSERT_NE(load_by_name, nullptr);

    const std::string old_cwd = fs::current_path();
    // The current directory takes part in the search, so it is changed for just these three loads
    // and restored before any ASSERT can leave the test.
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    HMODULE peer = load_by_name(u"PEER.dll");
    HMODULE sys_only = load_by_name(u"sysonly.DLL");
    HMODULE cwd_only = LoadLibraryW(u"cwdonly.DLL");
    ASSERT_EQ(chdir(old_cwd.c_str()), 0);

    ASSERT_NE(peer, nullptr);
    ASSERT_NE(sys_only, nullptr);
    ASSERT_NE(cwd_only, nullptr);
    EXPECT_EQ(file_name_of(peer), z_path(own + "/Peer.DLL"));
    EXPECT_EQ(file_name_of(sys_only), u"C:\\windows\\system32\\SysOnly.Dll");
    EXPECT_EQ(file_name_of(cwd_only), z_path(cwd + "/CwdOnly.dll"));
    // Already loaded under that file name: found wherever it lies, as the same module.
    EXPECT_EQ(LoadLibraryW(u"peer.dll"), peer);
    // The executable's folder comes before the system directory.
    HMODULE a = load_by_name(u"LoadTestA.DLL");
    EXPECT_EQ(file_name_of(a), z_path(test_path("LoadTestA.DLL")));

    // Peer.DLL appears twice because the second load by bare name added a reference. The check
    // below then shows that the counts came out even.
    for (HMODULE h : {peer, peer, sys_only, cwd_only, a, loader}) EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(GetModuleHandleW(u"Peer.DLL"), nullptr);
}

TEST_F(KernelLoader, AnsiNameInTheSystemCodePage) {
    const std::string dir = testsupport::layer_root() + "/ansi";
    fs::create_directories(dir);
    // The accented letter is stored on disk as two UTF-8 bytes in lower case, while the request
    // has the single byte 0xC9, its capital in code page 1252. The load works only if the name is
    // converted by the code page and case is ignored beyond ASCII.
    fs::copy_file(test_path("LoadTestA.DLL"), dir + "/Caf\xc3\xa9.DLL");
    setenv("WINLAYER_ACP", "1252", 1);
    const std::string old_cwd = fs::current_path();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    HMODULE h = LoadLibraryA("CAF\xc9.dll");
    ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    // Both process-wide settings are undone before the result is checked, so a failure does not
    // carry them into other tests.
    unsetenv("WINLAYER_ACP");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(file_name_of(h), z_path(dir + "/Caf\xc3\xa9.DLL"));
    EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(KernelLoader, ModuleFileNameTruncatesAsWindowsXP) {
    HMODULE a = LoadLibraryW(a_path_.c_str());
    ASSERT_NE(a, nullptr);
    const std::u16string full = file_name_of(a);
    ASSERT_EQ(full.substr(0, 2), u"Z:");
    const DWORD len = DWORD(full.size());
    // With room for len + 1 the name is terminated. With exactly len the characters fit but no
    // terminator is written, and the result is len again, so the count alone does not reveal the
    // cut. Size 3 leaves just "Z:\".
    struct Case {
        DWORD size;
        DWORD result;
        bool terminated;
    } cases[] = {{len + 5, len, true}, {len + 1, len, true}, {len, len, false}, {3, 3, false}, {1, 1, false}};
    for (const auto& c : cases) {
        // The filler shows which places were written. With 8 extra characters buf[n] stays inside
        // the string, as n is at most len.
        std::u16string buf(len + 8, u'#');
        // A truncated name is expected to set ERROR_SUCCESS, which the marker makes
        // distinguishable from leaving the last error alone.
        SetLastError(1234);
        DWORD n = GetModuleFileNameW(a, buf.data(), c.size);
        EXPECT_EQ(n, c.result) << c.size;
        EXPECT_EQ(buf.substr(0, n), full.substr(0, n)) << c.size;
        EXPECT_EQ(buf[n], c.terminated ? u'\0' : u'#') << c.size;
        if (!c.terminated) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS)) << c.size;
        }
    }
    SetLastError(1234);
    EXPECT_EQ(GetModuleFileNameW(a, nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));

    // NULL is the executable; a module under the layer root has its Windows spelling.
    EXPECT_EQ(file_name_of(nullptr), z_path(fs::read_symlink("/proc/self/exe").string()));
    // Asking for no name and asking for the executable's own path have to give the same handle.
    EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleHandleW(W(fs::read_symlink("/proc/self/exe").string()).c_str()));
    const std::string sys = testsupport::layer_root() + "/c/windows/system32";
    fs::create_directories(sys);
    fs::copy_file(test_path("LoadTestA.DLL"), sys + "/Spelled.DLL");
    HMODULE s = LoadLibraryW(u"c:\\WINDOWS\\SYSTEM32\\SPELLED.dll");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(file_name_of(s), u"C:\\windows\\system32\\Spelled.DLL");
    EXPECT_EQ(GetModuleHandleW(u"C:\\Windows\\System32\\spelled.dll"), s);
    EXPECT_TRUE(FreeLibrary(s));
    EXPECT_TRUE(FreeLibrary(a));
}

TEST_F(KernelLoader, DataFileServesResourcesOnly) {
    HMODULE d = LoadLibraryExW(a_path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(events(), "");  // no code ran
    WCHAR buf[32];
    // Nine is the length of "seventeen" without its terminator.
    EXPECT_EQ(LoadStringW(d, 17, buf, 32), 9);
    EXPECT_EQ(std::u16string(buf), u"seventeen");
    EXPECT_NE(FindResourceW(d, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(259)), nullptr);
    SetLastError(0);
    // The handle works for resources, but there is no loaded code behind it. The test asks for a
    // failure and leaves the exact code open.
    EXPECT_EQ(GetProcAddress(d, "Add"), nullptr);
    EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(GetModuleFileNameW(d, buf, 32), 0u);
    // A data file is not listed among the modules, and the call above finds no file name for it
    // either.
    EXPECT_EQ(GetModuleHandleW(u"LoadTestA.DLL"), nullptr);
    // The same file gives the same handle and one more reference, hence the two FreeLibrary calls
    // on d at the end.
    EXPECT_EQ(LoadLibraryExW(a_path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), d);

    // A code load is a module of its own; a data-file load of a loaded module shares it.
    HMODULE a = LoadLibraryW(a_path_.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, d);
    // With the code loaded, the data-file request returns that module and counts as a reference to
    // it. The detach therefore comes after the second FreeLibrary only.
    EXPECT_EQ(LoadLibraryExW(u"loadtesta.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), a);
    EXPECT_EQ(events(), "A attach\n");
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(events(), "A attach\nA detach\n");
    EXPECT_TRUE(FreeLibrary(d));
    EXPECT_EQ(LoadStringW(d, 17, buf, 32), 9);  // still held once
    EXPECT_TRUE(FreeLibrary(d));
    EXPECT_EQ(LoadStringW(d, 17, buf, 32), 0);
}

// A code load's resources are where its image maps them: the same bytes as a data-file load's,
// inside the module's own image, and found again at the new image after a reload.
TEST_F(KernelLoader, CodeLoadServesResourcesFromItsImage) {
    // The data-file load stays open over both rounds as the standard to compare with.
    HMODULE d = LoadLibraryExW(a_path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(d, nullptr);
    // A miss yields a text of its own, so it cannot be taken for an empty resource.
    auto bytes = [](HMODULE m, HRSRC r) {
        const void* p = r ? LockResource(LoadResource(m, r)) : nullptr;
        return p ? std::string(static_cast<const char*>(p), SizeofResource(m, r)) : std::string("<none>");
    };
    for (int round = 0; round < 2; ++round) {
        HMODULE a = LoadLibraryW(a_path_.c_str());
        ASSERT_NE(a, nullptr);
        HRSRC r = FindResourceW(a, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(259));
        // The length is given because the data has a zero byte in fourth place, where a string
        // built from the literal alone would stop.
        EXPECT_EQ(bytes(a, r), std::string("\x0D\x0A\x25\x00\x11\x22\x33\x44", 8));
        EXPECT_EQ(bytes(a, r), bytes(d, FindResourceW(d, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(259))));
        EXPECT_EQ(bytes(a, FindResourceW(a, MAKEINTRESOURCEW(100), RT_DIALOG)),
                  bytes(d, FindResourceW(d, MAKEINTRESOURCEW(100), RT_DIALOG)));
        EXPECT_EQ(GetModuleHandleW(u"LoadTestA.DLL"), a);
        Dl_info info{};
        // dladdr succeeds only for addresses inside a loaded image. A copy of the resource on the
        // heap would fail here, even with the right bytes.
        ASSERT_NE(dladdr(LockResource(LoadResource(a, r)), &info), 0);
        EXPECT_EQ(fs::path(info.dli_fname).filename(), "LoadTestA.DLL");
        WCHAR buf[32];
        EXPECT_EQ(LoadStringW(a, 17, buf, 32), 9);
        EXPECT_EQ(std::u16string(buf), u"seventeen");
        EXPECT_TRUE(FreeLibrary(a));
    }
    EXPECT_TRUE(FreeLibrary(d));
}

// A system library that a module pulled in stays loaded when the module goes; the module itself
// is unloaded, and loads again with the library in place.
TEST_F(KernelLoader, ModuleUnloadsButKeepsTheSystemLibraryItPulledIn) {
    const std::string c_path = test_path("LoadTestC.DLL");
    // The second round repeats the load with the system library already in memory.
    for (int round = 0; round < 2; ++round) {
        HMODULE c = LoadLibraryW(W(c_path).c_str());
        ASSERT_NE(c, nullptr);
        using VersionFn = int(WINAPI*)();
        auto version = proc<VersionFn>(c, "JpegVersion");
        ASSERT_NE(version, nullptr);
        EXPECT_GE(version(), 62);
        EXPECT_TRUE(FreeLibrary(c));
        EXPECT_EQ(GetModuleHandleW(u"LoadTestC.DLL"), nullptr);
        // RTLD_NOLOAD loads nothing and returns a handle only for an image that is still present,
        // so null proves that the module was really unmapped.
        EXPECT_EQ(dlopen(c_path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module's image is gone";
        void* jpeg = dlopen("libjpeg.so.62", RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(jpeg, nullptr);
        // A successful dlopen takes a reference even with RTLD_NOLOAD, so it is given back.
        if (jpeg) dlclose(jpeg);
    }
}

class KernelResources : public ::testing::Test {
protected:
    // A data-file load is enough for resources and runs no entry point. If it fails, the ASSERT
    // keeps the test body from running.
    void SetUp() override {
        a_ = LoadLibraryExW(W(test_path("LoadTestA.DLL")).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(a_, nullptr);
    }
    void TearDown() override { FreeLibrary(a_); }
    // Copies the data while the module is loaded, as the pointer leads into the module's own
    // resources. A failed look-up gives an empty string.
    std::string bytes(HRSRC r) {
        const void* p = LockResource(LoadResource(a_, r));
        return p ? std::string(static_cast<const char*>(p), SizeofResource(a_, r)) : std::string();
    }
    HMODULE a_ = nullptr;
};

TEST_F(KernelResources, StringTableBlocksOf16) {
    struct Case {
        UINT id;
        const char* text;
    } cases[] = {
        {1, "one"},         {15, "fifteen"},    {16, "sixteen"}, {17, "seventeen"},
        {40, "Grüße, 日本語"}, {4000, "four thousand"}, {6003, "7005"},
        {0, ""},            {2, ""},            {18, ""},        {3999, ""}, {4001, ""}, {9000, ""},
    };
    // Strings lie in blocks of 16, numbered id / 16 + 1: id 15 is the last entry of block 1, 16
    // the first of block 2, and 17 the one after it. An unused entry such as 2 and an id far from
    // any text such as 9000 must look alike to the caller: length 0 and an empty string.
    for (const auto& c : cases) {
        WCHAR buf[64];
        // Overwritten first, so that the terminator check proves something even when the string is
        // empty.
        buf[0] = u'#';
        int n = LoadStringW(a_, c.id, buf, 64);
        EXPECT_EQ(std::u16string(buf, size_t(n)), W(c.text)) << c.id;
        EXPECT_EQ(buf[n], u'\0') << c.id;
    }
}

TEST_F(KernelResources, StringBufferSizes) {
    WCHAR buf[16];
    std::fill(std::begin(buf), std::end(buf), u'#');
    // Four places hold three characters and the terminator. The fifth must keep its filler.
    EXPECT_EQ(LoadStringW(a_, 17, buf, 4), 3);
    EXPECT_EQ(std::u16string(buf), u"sev");
    EXPECT_EQ(buf[4], u'#');
    EXPECT_EQ(LoadStringW(a_, 17, buf, 10), 9);
    EXPECT_EQ(std::u16string(buf), u"seventeen");
    // One place is enough for the terminator only, so the length is 0 although the string exists.
    EXPECT_EQ(LoadStringW(a_, 17, buf, 1), 0);
    EXPECT_EQ(buf[0], u'\0');

    // Size 0: a read-only pointer to the text itself.
    const WCHAR* text = nullptr;
    // The buffer argument is then the address of a pointer that receives the location of the text.
    // Stored strings are counted and not terminated, so the returned 10 is needed to read it: 5
    // letters, a comma, a blank and 3 characters.
    EXPECT_EQ(LoadStringW(a_, 40, reinterpret_cast<LPWSTR>(&text), 0), 10);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, 10), W("Grüße, 日本語"));
    SetLastError(0);
    EXPECT_EQ(LoadStringW(a_, 17, nullptr, 10), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(KernelResources, DialogTemplateHeader) {
    HRSRC r = FindResourceW(a_, MAKEINTRESOURCEW(100), RT_DIALOG);
    ASSERT_NE(r, nullptr);
    const std::string d = bytes(r);
    // dlgVer 1, signature 0xFFFF, helpID 0, exStyle WS_EX_TOOLWINDOW, style
    // DS_SETFONT|WS_POPUP|WS_CAPTION, 1 item, x 10, y 20, cx 200, cy 100, no menu, no class,
    // "Test", 8 pt, weight 400, not italic, charset 1, "MS Shell Dlg".
    static const unsigned char head[] = {
        0x01, 0x00, 0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0, 0, 0, 0x40, 0x00, 0xC0, 0x80, 0x01, 0x00,
        0x0A, 0x00, 0x14, 0x00, 0xC8, 0x00, 0x64, 0x00, 0, 0, 0, 0, 'T', 0, 'e', 0, 's', 0, 't', 0, 0, 0,
        0x08, 0x00, 0x90, 0x01, 0x00, 0x01, 'M', 0, 'S', 0};
    // The size is checked first so that the comparison covers the whole expected head. Values are
    // little-endian, 0xC8 0x00 being 200, and the bytes stop after the first two letters of the
    // font name.
    ASSERT_GE(d.size(), sizeof head);
    EXPECT_EQ(d.substr(0, sizeof head), std::string(reinterpret_cast<const char*>(head), sizeof head));
}

TEST_F(KernelResources, IntegerAndNamedIdsAndTypes) {
    HRSRC ps = FindResourceW(a_, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(259));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(SizeofResource(a_, ps), 8u);
    EXPECT_EQ(bytes(ps), std::string("\x0D\x0A\x25\x00\x11\x22\x33\x44", 8));
    // The loaded handle already is the address of the data. Locking returns it unchanged, and
    // there is nothing for FreeResource to free, so it reports FALSE.
    EXPECT_EQ(LockResource(LoadResource(a_, ps)), LoadResource(a_, ps));
    EXPECT_FALSE(FreeResource(LoadResource(a_, ps)));

    for (const char16_t* name : {u"hello", u"HELLO", u"Hello"}) {
        HRSRC r = FindResourceW(a_, name, RT_RCDATA);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(bytes(r), std::string("abc\0", 4));
    }
    // FindResourceExW takes the type before the name, the reverse of FindResourceW. The type name
    // is matched without regard to case, like the resource names above.
    HRSRC t = FindResourceExW(a_, u"pstext", MAKEINTRESOURCEW(1), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(bytes(t), "xyz");

    struct Miss {
        HMODULE module;
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    } misses[] = {
        {a_, MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(259), ERROR_RESOURCE_NAME_NOT_FOUND},
        {a_, u"HELLOX", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {a_, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(260), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {a_, MAKEINTRESOURCEW(1), u"PSTEX", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {a_, u"1", u"PSTEXT", ERROR_RESOURCE_NAME_NOT_FOUND},
        {reinterpret_cast<HMODULE>(0x1000), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(259), ERROR_MOD_NOT_FOUND},
    };
    // The error tells how far the look-up came: an unknown module, then an unknown type, then a
    // type that exists but lacks the name. The text "1" is a name of its own and does not match
    // the integer 1.
    for (const auto& m : misses) {
        SetLastError(0);
        EXPECT_EQ(FindResourceW(m.module, m.name, m.type), nullptr);
        EXPECT_EQ(GetLastError(), m.error);
    }
    // A module without resources.
    HMODULE b = LoadLibraryW(W(test_path("loadtestb.dll")).c_str());
    ASSERT_NE(b, nullptr);
    SetLastError(0);
    EXPECT_EQ(FindResourceW(b, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(259)), nullptr);
    // Having no resources at all is its own error, distinct from the missing types and names
    // above.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
    WCHAR buf[8];
    EXPECT_EQ(LoadStringW(b, 1, buf, 8), 0);
    // A resource handle of one module is not one of another.
    SetLastError(0);
    // ps was found in the other module, so the layer has to check which module a resource handle
    // belongs to before using it.
    EXPECT_EQ(LoadResource(b, ps), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(FreeLibrary(b));
}

TEST_F(KernelResources, LanguageChoice) {
    struct Case {
        const char* user_lcid;
        WORD id;
        WORD language;  // 0: FindResourceW
        const char* text;
    } cases[] = {
        {"0x0409", 7, 0, "en"},      {"0x0409", 7, 0x0409, "en"},      {"0x0409", 7, 0x0411, "ja"},
        {"0x0409", 7, 0x0809, "en"}, {"0x0409", 7, 0x0407, "en"},      {"0x0409", 8, 0, "ja"},
        {"0x0409", 8, 0x0407, "ja"}, {"0x0409", 9, 0, "neutral"},      {"0x0409", 9, 0x0409, "en"},
        {"0x0409", 9, 0x0407, "neutral"},
        // The user's language comes before English.
        {"0x0411", 7, 0, "ja"},      {"0x0411", 9, 0, "neutral"},      {"0x0407", 7, 0, "en"},
    };
    // The cases fix an order of preference. An exact language wins. Otherwise neutral text comes
    // first, as id 9 asked for in 0x0407 shows, then the user's language, then English: id 7 gives
    // "ja" to user 0x0411 but "en" to 0x0407. Id 8 yields "ja" even to user 0x0409, so some text
    // is returned when none of these match.
    for (const auto& c : cases) {
        // The module is already loaded when the setting changes, so the layer has to read the
        // user's language at look-up and not once at load.
        setenv("WINLAYER_LCID", c.user_lcid, 1);
        // The two calls take name and type in opposite order, which is easy to miss when changing
        // one of them.
        HRSRC r = c.language ? FindResourceExW(a_, RT_RCDATA, MAKEINTRESOURCEW(c.id), c.language)
                             : FindResourceW(a_, MAKEINTRESOURCEW(c.id), RT_RCDATA);
        ASSERT_NE(r, nullptr) << c.id << " " << c.language;
        EXPECT_EQ(bytes(r), c.text) << c.user_lcid << " " << c.id << " " << c.language;
    }
    unsetenv("WINLAYER_LCID");
}

}  // namespace
