// Paths, folders, temp files, files and file mapping.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "test_support.h"
#include "windows.h"

namespace fs = std::filesystem;
using testsupport::layer_root;
using testsupport::U8;
using testsupport::W;
using testsupport::read_file;
using testsupport::write_file;

namespace {

// The caller owns the returned handle and must close it. Failure is INVALID_HANDLE_VALUE, not
// null, and the reason is in GetLastError until another call changes it. W(win) is a temporary
// that lives until the call has returned, so its c_str() pointer holds just long enough.
HANDLE open_file(const std::string& win, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileW(W(win).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A scratch folder C:\work under the root, emptied for every test.
class Files : public ::testing::Test {
protected:
    // The folder is removed first because tests rely on names being free: with a leftover rw.bin,
    // for instance, the CREATE_NEW in ReadWriteSeekAndSize would fail.
    void SetUp() override {
        dir = layer_root() + "/c/work";
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Native spelling of C:\work, without a trailing slash. Tests prepare and check files through
    // it with plain file system calls, so what the layer did is judged from outside the layer.
    std::string dir;
};

}  // namespace

TEST(PathMapping, WindowsPathsLandUnderTheRoot) {
    const std::string root = layer_root();
    // These spellings must exist before the cases run, because an existing folder's own case wins
    // over the case in the request: C:\windows\system32\a.txt has to land in WINDOWS/System32. The
    // drive letter maps to the folder c, and a UNC path to unc/server/share.
    fs::create_directories(root + "/c/WINDOWS/System32");
    fs::create_directories(root + "/unc/server/share");
    struct Case {
        const char* win;
        std::string native;  // relative to the root
    } cases[] = {
        {"C:\\windows\\system32\\a.txt", "/c/WINDOWS/System32/a.txt"},         // case of existing folders
        {"c:/Windows/SYSTEM32\\B.txt", "/c/WINDOWS/System32/B.txt"},           // forward slashes, mixed
        {"C:\\WINDOWS\\\\system32\\.\\c.txt", "/c/WINDOWS/System32/c.txt"},     // doubled separator, "."
        {"\\windows\\rooted.txt", "/c/WINDOWS/rooted.txt"},                     // rooted, current drive C
        {"C:\\WINDOWS\\trail.txt. ", "/c/WINDOWS/trail.txt"},                   // trailing dot and blank
        {"\\\\SERVER\\Share\\unc.txt", "/unc/server/share/unc.txt"},             // UNC
        {"C:\\WINDOWS\\System32\\MixedCase.TXT", "/c/WINDOWS/System32/MixedCase.TXT"},  // new name keeps spelling
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.win);
        // CREATE_ALWAYS opens whether or not the file is there, so a case does not depend on what
        // an earlier one left in these folders, which this test does not empty.
        HANDLE h = open_file(c.win, GENERIC_WRITE, 0, CREATE_ALWAYS);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
        CloseHandle(h);
        EXPECT_TRUE(fs::exists(root + c.native));
        // Found again under any case.
        std::string upper = c.win;
        // The table holds ASCII only, so no char is negative, which toupper would not accept.
        // Separators, dots and blanks stay as they are, and the look-up has to clean the path
        // again as the creation did.
        for (auto& ch : upper) ch = char(toupper(ch));
        EXPECT_NE(GetFileAttributesW(W(upper).c_str()), INVALID_FILE_ATTRIBUTES);
    }
    // A native absolute path passes through.
    std::string native = root + "/native.txt";
    // The leading character decides: a forward slash starts a native path, while the rooted case
    // in the table starts with a backslash and goes to the current drive. CREATE_NEW needs the
    // name to be free.
    HANDLE h = open_file(native, GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(fs::exists(native));
    // A backslash joined to a native folder still separates.
    h = open_file(root + "\\native2.txt", GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(fs::exists(root + "/native2.txt"));
}

TEST(PathMapping, NativePathsUnderTheRootReadBackAsWindowsPaths) {
    // A module's file name is the Windows spelling of where it was found.
    const std::string dir = layer_root() + "/c/Drv/Sub Dir";
    fs::create_directories(dir);
    // The copy gives the module a place on drive C, while the original stays outside the root for
    // the second half of the test. Overwriting keeps copy_file from throwing if the target is
    // already there.
    fs::copy_file(testsupport::test_path("loadtestb.dll"), dir + "/loadtestb.dll",
                  fs::copy_options::overwrite_existing);
    HMODULE m = LoadLibraryW(u"C:\\drv\\SUB DIR\\LOADTESTB.DLL");
    ASSERT_NE(m, nullptr) << GetLastError();
    WCHAR name[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(m, name, MAX_PATH), 0u);
    // The name follows the spelling on disk, Drv and Sub Dir, not the one passed to LoadLibraryW.
    // The drive letter is upper case although its folder is named c.
    EXPECT_EQ(U8(name), "C:\\Drv\\Sub Dir\\loadtestb.dll");
    FreeLibrary(m);
    // Outside the root the path is spelled on drive Z:, the native root, and maps back.
    m = LoadLibraryW(W(testsupport::test_path("loadtestb.dll")).c_str());
    ASSERT_NE(m, nullptr);
    ASSERT_GT(GetModuleFileNameW(m, name, MAX_PATH), 0u);
    std::string z = "Z:" + testsupport::test_path("loadtestb.dll");
    for (auto& ch : z)
        if (ch == '/') ch = '\\';
    EXPECT_EQ(U8(name), z);
    // The reported name has to lead back to the module that is still loaded. This load adds a
    // second reference to the same handle, which is why two FreeLibrary calls follow.
    HMODULE again = LoadLibraryW(name);
    EXPECT_EQ(again, m);
    FreeLibrary(again);
    FreeLibrary(m);
    // Drive Z ignores case as well: this resolves to /tmp, which the test expects to exist on the
    // machine.
    EXPECT_NE(GetFileAttributesW(W("z:\\TMP").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(PathMapping, MissingTailKeepsItsSpelling) {
    const std::string root = layer_root();
    fs::create_directories(root + "/c/Data");
    ASSERT_TRUE(CreateDirectoryW(W("C:\\DATA\\NewFolder").c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(root + "/c/Data/NewFolder"));
    // The parent is written newfolder but must be found as NewFolder, created just above. Only
    // Inner, which does not exist yet, takes its spelling from the request.
    ASSERT_TRUE(CreateDirectoryW(W("c:\\data\\newfolder\\Inner").c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(root + "/c/Data/NewFolder/Inner"));
}

TEST(PathMapping, RelativePathsFollowTheCurrentDirectory) {
    const std::string root = layer_root();
    // The layer derives the current drive and folder from the process's working directory. Inside
    // d/Cur under the root, rel.txt means D:\Cur\rel.txt and \top.txt means D:\top.txt.
    fs::create_directories(root + "/d/Cur");
    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir((root + "/d/Cur").c_str()), 0);
    HANDLE a = open_file("rel.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
    HANDLE b = open_file("\\top.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);  // root of the current drive D
    // The old directory comes back before the handles are checked, because a failing ASSERT leaves
    // the test at once and would strand later tests in d/Cur.
    ASSERT_EQ(chdir(old), 0);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    CloseHandle(a);
    CloseHandle(b);
    EXPECT_TRUE(fs::exists(root + "/d/Cur/rel.txt"));
    EXPECT_TRUE(fs::exists(root + "/d/top.txt"));
}

// Two kinds of refusal are kept apart. A path that is malformed, with "..", a wildcard, angle
// brackets, a digit as drive or a server without a share, gives ERROR_INVALID_NAME. A path whose
// drive or folder is missing gives ERROR_PATH_NOT_FOUND, and so does the empty name.
TEST(PathMapping, BadNamesAreRefused) {
    struct Case {
        const char* win;
        DWORD error;
    } cases[] = {
        {"C:\\WINDOWS\\..\\x.txt", ERROR_INVALID_NAME},
        {"..\\x.txt", ERROR_INVALID_NAME},
        {"1:\\x.txt", ERROR_INVALID_NAME},
        {"C:\\a*b.txt", ERROR_INVALID_NAME},
        {"C:\\a?b.txt", ERROR_INVALID_NAME},
        {"C:\\a<b>.txt", ERROR_INVALID_NAME},
        {"\\\\server", ERROR_INVALID_NAME},
        {"", ERROR_PATH_NOT_FOUND},
        {"Q:\\nodrive\\x.txt", ERROR_PATH_NOT_FOUND},
        {"C:\\no such folder\\x.txt", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.win);
        // Cleared so that the same code left over from the case before cannot satisfy the check
        // below.
        SetLastError(0);
        // CREATE_ALWAYS would create a missing file, so a failure here has to come from the path
        // itself.
        EXPECT_EQ(open_file(c.win, GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // A null name is a bad argument, unlike the empty name in the table, which counts as a path
    // that is not found.
    EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(Folders, WellKnownFoldersAndSizeQueries) {
    WCHAR buf[MAX_PATH];
    // On success the count leaves out the terminator: C:\WINDOWS is 10 characters, and \system32
    // adds 9 to make the 19 below.
    EXPECT_EQ(GetWindowsDirectoryW(buf, MAX_PATH), 10u);
    EXPECT_EQ(U8(buf), "C:\\WINDOWS");
    EXPECT_EQ(GetSystemDirectoryW(buf, MAX_PATH), 19u);
    EXPECT_EQ(U8(buf), "C:\\WINDOWS\\system32");
    EXPECT_EQ(GetFileAttributesW(buf), DWORD(FILE_ATTRIBUTE_DIRECTORY));

    const std::string temp = "C:\\WINDOWS\\Temp\\";
    // The path is 16 characters long. A size of 0, 4 or 16 therefore returns 17, the size needed,
    // and a size of 17 returns 16, the length written. A caller knows that the text fitted when
    // the result is smaller than the size it passed.
    const DWORD len = DWORD(temp.size());
    EXPECT_EQ(GetTempPathW(0, nullptr), len + 1);  // size query: with the terminator
    WCHAR small[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(GetTempPathW(4, small), len + 1);
    EXPECT_EQ(GetTempPathW(len, buf), len + 1);   // no room for the terminator
    EXPECT_EQ(GetTempPathW(len + 1, buf), len);   // exact fit: length without it
    EXPECT_EQ(U8(buf), temp);
    EXPECT_EQ(GetFileAttributesW(buf), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(fs::is_directory(layer_root() + "/c/WINDOWS/Temp"));
    // Ten characters fill the buffer and leave no room for the terminator, so the needed size, 11,
    // comes back instead of the length.
    EXPECT_EQ(GetWindowsDirectoryW(buf, 10), 11u);
}

TEST(TempFileName, NamesAndCreation) {
    WCHAR temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::string tdir = U8(temp);
    const std::string ndir = layer_root() + "/c/WINDOWS/Temp/";

    struct Case {
        std::string path;
        const char* prefix;
        UINT unique;
        std::string name;  // expected full name
    } cases[] = {
        {tdir, "ABCDEF", 0x1234, tdir + "ABC1234.TMP"},         // prefix cut to three characters
        {tdir, "", 0xA, tdir + "A.TMP"},                       // hex without leading zeros
        {"C:\\WINDOWS\\Temp", "x", 0x1F, tdir + "x1F.TMP"},     // separator added
        {tdir, "TVX", 0x12345, tdir + "TVX2345.TMP"},           // low 16 bits only
        {"C:\\nowhere\\", "TVX", 7, "C:\\nowhere\\TVX7.TMP"},   // a given number checks nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WCHAR out[MAX_PATH] = {};
        // The return value is the number as given, even where the name holds less of it: 0x12345
        // is returned whole while the name ends in 2345.
        EXPECT_EQ(GetTempFileNameW(W(c.path).c_str(), W(c.prefix).c_str(), c.unique, out), c.unique);
        EXPECT_EQ(U8(out), c.name);
        EXPECT_EQ(GetFileAttributesW(out), INVALID_FILE_ATTRIBUTES);  // not created
    }

    // Unique number 0: a new empty file each time.
    std::set<std::string> names;
    // The files are left in place on purpose: each call then meets the names of the earlier ones
    // and has to pick another.
    for (int i = 0; i < 40; ++i) {
        WCHAR out[MAX_PATH] = {};
        UINT n = GetTempFileNameW(temp, W("TVX").c_str(), 0, out);
        ASSERT_NE(n, 0u);
        std::string name = U8(out);
        // Searching backwards from position 0 can match at the start only, so this tests for a
        // prefix.
        EXPECT_EQ(name.rfind(tdir + "TVX", 0), 0u) << name;
        char hex[8];
        // The returned number must be the one in the name, in upper-case hex without padding: 0x1F
        // would give TVX1F.TMP.
        snprintf(hex, sizeof hex, "%X", n);
        EXPECT_EQ(name, tdir + "TVX" + hex + ".TMP");
        EXPECT_TRUE(names.insert(name).second);
        // The Windows folder part is cut off and the native one put in its place. Both end in a
        // separator, so the bare file name joins directly.
        std::string native = ndir + name.substr(tdir.size());
        ASSERT_TRUE(fs::exists(native));
        EXPECT_EQ(fs::file_size(native), 0u);
    }

    WCHAR out[MAX_PATH];
    // With number 0 a file has to be created, so the folder must exist. The same missing folder
    // was accepted in the table above, where the number was given.
    EXPECT_EQ(GetTempFileNameW(W("C:\\nowhere").c_str(), W("TVX").c_str(), 0, out), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
    // The path is 3 + 244 = 247 characters long and its folder does not exist either. The length
    // is judged first, as the error is ERROR_BUFFER_OVERFLOW and not ERROR_DIRECTORY.
    std::string long_path = "C:\\" + std::string(MAX_PATH - 16, 'a');
    EXPECT_EQ(GetTempFileNameW(W(long_path).c_str(), W("TVX").c_str(), 0, out), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(GetTempFileNameW(nullptr, W("TVX").c_str(), 0, out), 0u);
}

TEST_F(Files, CreationDispositions) {
    // Success and last error are separate here: CREATE_ALWAYS and OPEN_ALWAYS return a good handle
    // for an existing file and still set ERROR_ALREADY_EXISTS. Callers use that to tell whether
    // the file was there before.
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        // An empty string means that the file exists and is empty; null means that there must be
        // no file afterwards.
        const char* content_after;  // of a file that held "old"
    } cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " exists " << c.exists);
        fs::remove(dir + "/f.txt");
        if (c.exists) write_file(dir + "/f.txt", "old");
        // Successful opens are expected to report ERROR_SUCCESS, so the marker shows that the call
        // sets the last error itself and does not just leave the old value.
        SetLastError(12345);
        // An existing file is found under any case; a new one takes the given spelling.
        HANDLE h = open_file(c.exists ? "C:\\work\\F.TXT" : "C:\\work\\f.txt", GENERIC_READ | GENERIC_WRITE, 0,
                             c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        // Read before CloseHandle and the file helpers run, since any of them may change the last
        // error.
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE) {
            // The handle shares nothing, so while it stayed open the next case could not open the
            // file.
            EXPECT_TRUE(CloseHandle(h));
        }
        if (c.content_after) {
            EXPECT_EQ(read_file(dir + "/f.txt"), c.content_after);
        } else {
            EXPECT_FALSE(fs::exists(dir + "/f.txt"));
        }
    }
    // Bad arguments.
    EXPECT_EQ(open_file("C:\\work\\g.txt", GENERIC_WRITE, 0, 0), INVALID_HANDLE_VALUE);
    // Disposition 0 is none of the five defined values, and is refused as a bad argument.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(open_file("C:\\work", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    // A folder exists under that name but cannot be opened as a file this way, so the answer is
    // access denied and not "not found".
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    write_file(dir + "/ro.txt", "r");
    chmod((dir + "/ro.txt").c_str(), 0444);
    // Root may write in spite of the mode bits, so the refusal can be checked for other users
    // only.
    if (geteuid() != 0) {
        EXPECT_EQ(open_file("C:\\work\\ro.txt", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    }
    // The read-only attribute comes from the 0444 mode and not from what this user may do, so it
    // is expected for root too.
    EXPECT_EQ(GetFileAttributesW(W("C:\\work\\ro.txt").c_str()), DWORD(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
}

// Sharing is checked in both directions: the second open's access must be covered by the first
// handle's share mode, and the first handle's access by the second one's share mode. RW with SRW
// followed by R with SR fails on the second half, because the first handle writes and SR does not
// permit that.
TEST_F(Files, ShareModes) {
    const DWORD R = GENERIC_READ, RW = GENERIC_READ | GENERIC_WRITE;
    const DWORD SR = FILE_SHARE_READ, SRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
    struct Case {
        DWORD access1, share1, access2, share2;
        bool second_opens;
    } cases[] = {
        {R, SR, R, SR, true},
        {R, 0, R, SR, false},     // first shares nothing
        {R, SR, RW, SRW, false},  // first does not share writing
        {RW, SRW, R, SR, false},  // second does not let the first write
        {RW, SRW, RW, SRW, true},
        {R, SRW, RW, SRW, true},
    };
    write_file(dir + "/s.txt", "data");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2);
        HANDLE a = open_file("C:\\work\\s.txt", c.access1, c.share1, OPEN_EXISTING);
        ASSERT_NE(a, INVALID_HANDLE_VALUE);
        // The other spelling shows that share modes belong to the file and not to the name it was
        // opened by.
        HANDLE b = open_file("C:\\work\\S.txt", c.access2, c.share2, OPEN_EXISTING);
        EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.second_opens);
        if (b == INVALID_HANDLE_VALUE) EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        else CloseHandle(b);
        // Released in every round, or the next case's first open would itself run into a sharing
        // violation.
        CloseHandle(a);
    }
    // A failed CREATE_ALWAYS on a file in use leaves its content alone.
    HANDLE a = open_file("C:\\work\\s.txt", R, 0, OPEN_EXISTING);
    // The share check has to come before the truncation; the other way round, a refused open would
    // still have wiped the file.
    EXPECT_EQ(open_file("C:\\work\\s.txt", RW, SRW, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(read_file(dir + "/s.txt"), "data");
    // Deleting needs FILE_SHARE_DELETE from every open handle.
    EXPECT_FALSE(DeleteFileW(W("C:\\work\\s.txt").c_str()));
    // The handle a is still open with share mode 0, which does not permit deleting.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    CloseHandle(a);
    a = open_file("C:\\work\\s.txt", R, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
    EXPECT_TRUE(DeleteFileW(W("C:\\work\\s.txt").c_str()));
    CloseHandle(a);
}

TEST_F(Files, ReadWriteSeekAndSize) {
    HANDLE h = open_file("C:\\work\\rw.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    // Starts at a value other than 0, so that the check below proves that the high half was
    // written.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(h, &high), 11u);
    EXPECT_EQ(high, 0u);

    char buf[32] = {};
    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    // The buffer asks for 32 bytes where 5 remain from position 6. A short read is a success, and
    // n tells how much arrived.
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "world");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // at the end: success, nothing read
    EXPECT_EQ(n, 0u);
    // Positions can be traced by hand: 11 - 5 = 6 from the end, then 6 - 2 = 4, and the three
    // bytes read from there, "o w", leave the position at 7.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_CURRENT), 4u);
    ASSERT_TRUE(ReadFile(h, buf, 3, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "o w");
    // 7 - 20 would lie before the start of the file. The seek is refused, and the position has to
    // stay at 7 for the next check.
    EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 7u);  // unmoved
    LONG hi = 0;
    // With a high part the offset is 64 bits wide, and the high half of the new position comes
    // back through the same variable.
    EXPECT_EQ(SetFilePointer(h, 2, &hi, FILE_BEGIN), 2u);
    EXPECT_EQ(hi, 0);

    OVERLAPPED ov = {};
    // The handle was opened without overlapped access, so the read is finished on return and also
    // moves the file position: four bytes from offset 1 end at 5, where the next plain read
    // starts.
    ov.u.s.Offset = 1;
    ASSERT_TRUE(ReadFile(h, buf, 4, &n, &ov));
    EXPECT_EQ(std::string(buf, n), "ello");
    ASSERT_TRUE(ReadFile(h, buf, 3, &n, nullptr));  // on from where the offset read ended
    EXPECT_EQ(std::string(buf, n), " wo");
    ASSERT_TRUE(CloseHandle(h));
    // Nothing was opened since the first close, so the number cannot have passed to another object
    // and must be unknown.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    HANDLE r = open_file("C:\\work\\rw.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // The rights belong to the handle: a read-only one refuses to write, and the write-only one
    // further down refuses to read, whatever the file itself permits.
    EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    CloseHandle(r);
    HANDLE w = open_file("C:\\work\\rw.bin", GENERIC_WRITE, 0, OPEN_EXISTING);
    EXPECT_FALSE(ReadFile(w, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    CloseHandle(w);
    EXPECT_EQ(read_file(dir + "/rw.bin"), "hello world");
}

// The steps build on one another: b.txt first takes over the text of a.txt, is later replaced by
// the moved a.txt and then renamed B.txt, and sub becomes sub2. Changing one step alters what the
// later ones find.
TEST_F(Files, DeleteCopyMoveAndAttributes) {
    write_file(dir + "/a.txt", "alpha");
    write_file(dir + "/b.txt", "beta");
    fs::create_directories(dir + "/sub");

    // Attributes and their errors.
    EXPECT_EQ(GetFileAttributesW(W("C:\\work\\SUB").c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW(W("C:\\work\\a.txt").c_str()), DWORD(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesW(W("C:\\work\\none.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    // A missing last part gives ERROR_FILE_NOT_FOUND, a missing folder before it
    // ERROR_PATH_NOT_FOUND. Copy and delete below keep the same distinction.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(W("C:\\work\\nodir\\none.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // Sub matches the existing sub despite its case, so no second folder may appear beside it.
    EXPECT_FALSE(CreateDirectoryW(W("C:\\work\\Sub").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // One call creates one level only; x is missing, so y cannot be made.
    EXPECT_FALSE(CreateDirectoryW(W("C:\\work\\x\\y").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    // Copy.
    EXPECT_FALSE(CopyFileW(W("C:\\work\\a.txt").c_str(), W("C:\\work\\B.TXT").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(read_file(dir + "/b.txt"), "beta");
    // The target B.TXT has to resolve to the existing b.txt, which is then overwritten under its
    // old name.
    EXPECT_TRUE(CopyFileW(W("C:\\work\\a.txt").c_str(), W("C:\\work\\B.TXT").c_str(), FALSE));
    EXPECT_EQ(read_file(dir + "/b.txt"), "alpha");
    EXPECT_TRUE(CopyFileW(W("C:\\work\\a.txt").c_str(), W("C:\\work\\sub\\c.txt").c_str(), TRUE));
    EXPECT_EQ(read_file(dir + "/sub/c.txt"), "alpha");
    EXPECT_FALSE(CopyFileW(W("C:\\work\\none.txt").c_str(), W("C:\\work\\d.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CopyFileW(W("C:\\work\\a.txt").c_str(), W("C:\\work\\nodir\\d.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    // Move.
    EXPECT_FALSE(MoveFileExW(W("C:\\work\\a.txt").c_str(), W("C:\\work\\b.txt").c_str(), 0));
    // An occupied target is ERROR_ALREADY_EXISTS for a move, but ERROR_FILE_EXISTS for the copy
    // above.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // After the copy both files hold "alpha". New text makes it visible that the move really
    // replaced the target.
    write_file(dir + "/a.txt", "new alpha");
    EXPECT_TRUE(MoveFileExW(W("C:\\work\\a.txt").c_str(), W("C:\\work\\b.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(read_file(dir + "/b.txt"), "new alpha");
    EXPECT_FALSE(fs::exists(dir + "/a.txt"));
    // Looked up without regard to case, the target name finds the source itself. That must not
    // count as an occupied target, as no replace flag is given.
    EXPECT_TRUE(MoveFileExW(W("C:\\work\\b.txt").c_str(), W("C:\\work\\B.txt").c_str(), 0));  // change of case
    EXPECT_TRUE(fs::exists(dir + "/B.txt"));
    EXPECT_FALSE(fs::exists(dir + "/b.txt"));
    EXPECT_TRUE(MoveFileExW(W("C:\\work\\sub").c_str(), W("C:\\work\\sub2").c_str(), 0));  // folders too
    EXPECT_TRUE(fs::exists(dir + "/sub2/c.txt"));
    EXPECT_FALSE(MoveFileExW(W("C:\\work\\none").c_str(), W("C:\\work\\x").c_str(), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    // Across file systems only with MOVEFILE_COPY_ALLOWED.
    struct stat here, shm;
    // The part below needs a second, writable file system. Where /dev/shm is missing, not writable
    // or on the same device, it is skipped without a failure.
    if (stat("/dev/shm", &shm) == 0 && stat(dir.c_str(), &here) == 0 && shm.st_dev != here.st_dev &&
        access("/dev/shm", W_OK) == 0) {
        // The process id keeps runs at the same time apart. The path is native and lies outside
        // the scratch folder, so SetUp would not clear it and the test removes it itself.
        std::string other = "/dev/shm/winlayer-move-" + std::to_string(getpid());
        EXPECT_FALSE(MoveFileExW(W("C:\\work\\B.txt").c_str(), W(other).c_str(), 0));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SAME_DEVICE));
        EXPECT_TRUE(MoveFileExW(W("C:\\work\\B.txt").c_str(), W(other).c_str(), MOVEFILE_COPY_ALLOWED));
        EXPECT_EQ(read_file(other), "new alpha");
        EXPECT_FALSE(fs::exists(dir + "/B.txt"));
        fs::remove(other);
    }

    // Delete.
    EXPECT_FALSE(DeleteFileW(W("C:\\work\\none.txt").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DeleteFileW(W("C:\\work\\nodir\\none.txt").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(DeleteFileW(W("C:\\work\\sub2").c_str()));
    // DeleteFileW works on files only; an existing folder gives access denied.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DeleteFileW(W("C:\\WORK\\SUB2\\C.TXT").c_str()));
    EXPECT_FALSE(fs::exists(dir + "/sub2/c.txt"));

    // Nothing half-written or temporary is left behind.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST_F(Files, FileMapping) {
    // 70000 bytes reach past 65536, the 64 KB step at which views may start, so a view can begin
    // at the marker text there and still has 4464 bytes to show.
    std::string text(70000, 'a');
    text.replace(65536, 5, "HELLO");
    write_file(dir + "/m.bin", text);

    HANDLE r = open_file("C:\\work\\m.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(r, INVALID_HANDLE_VALUE);
    // The mapping may not permit more than the file handle does, and this handle can only read.
    EXPECT_EQ(CreateFileMappingW(r, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // A maximum size of 0 takes the file's current size, here 70000 bytes.
    HANDLE m = CreateFileMappingW(r, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(m, nullptr);
    CloseHandle(r);  // the mapping keeps the file
    // The same rule one level down: a view may not ask for more access than the mapping was
    // created with.
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 100, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MAPPED_ALIGNMENT));
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 80000), nullptr);  // beyond the mapping
    // Length 0 maps from the offset to the end of the mapping. The view at 65536 below overlaps
    // this one, and each has to be unmapped by its own address.
    const char* all = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(std::string(all + 65536, 5), "HELLO");
    const char* tail = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 65536, 0));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(std::string(tail, 5), "HELLO");
    EXPECT_TRUE(UnmapViewOfFile(all));
    EXPECT_TRUE(UnmapViewOfFile(tail));
    // The address was given up one line earlier and no longer belongs to a view.
    EXPECT_FALSE(UnmapViewOfFile(tail));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
    CloseHandle(m);

    // A read-write view changes the file; a larger mapping grows it.
    HANDLE w = open_file("C:\\work\\m.bin", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    // Ten bytes more than the file holds. The file grows to 70010 when it is mapped, which makes
    // the write at 70005, past the old end, land in the file.
    m = CreateFileMappingW(w, nullptr, PAGE_READWRITE, 0, 70010, nullptr);
    ASSERT_NE(m, nullptr);
    char* p = static_cast<char*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "WRITE", 5);
    std::memcpy(p + 70005, "END", 3);
    EXPECT_TRUE(UnmapViewOfFile(p));
    CloseHandle(m);
    CloseHandle(w);
    std::string after = read_file(dir + "/m.bin");
    ASSERT_EQ(after.size(), 70010u);
    EXPECT_EQ(after.substr(0, 5), "WRITE");
    EXPECT_EQ(after.substr(70005, 3), "END");

    // An empty file cannot be mapped whole.
    HANDLE e = open_file("C:\\work\\empty.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    // Size 0 means the size of the file, which is 0 as well, so nothing would be left to map.
    EXPECT_EQ(CreateFileMappingW(e, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_INVALID));
    CloseHandle(e);
    // Without a file handle Windows itself would back the mapping with the paging file; the layer
    // is expected to return null here.
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 16, nullptr), nullptr);
}
