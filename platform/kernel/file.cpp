// Kernel file services on the native file system.
#define _FILE_OFFSET_BITS 64
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "file_util.h"
#include "handles.h"
#include "layer.h"
#include "win/kernel.h"

namespace layer {

namespace {

// Having one bit of a mask is enough, so FILE_APPEND_DATA alone makes a handle writable and
// GENERIC_ALL, present in both masks, makes it readable and writable.
constexpr DWORD kReadAccess = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA;
constexpr DWORD kWriteAccess = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;

// Handles open in this process on one file, for the share-mode checks.
struct OpenEntry {
    // The access this opening holds; share is what it allows the other openings of the same file.
    bool read, write, del;
    DWORD share;
};
// Guards g_open. CreateFileW checks for conflicts and registers the new opening under one hold of
// this lock, so two simultaneous openings cannot both pass a check that ought to stop one of them.
std::mutex g_open_mu;
// Keyed by device and inode rather than by path, so that two spellings or hard links of one file
// meet under the same key. The values point into live FileObjects, which own the entries and take
// them out in their destructor.
std::multimap<std::pair<dev_t, ino_t>, OpenEntry*> g_open;

// Whether a new opening (access and share) conflicts with the openings of key. Lock held.
bool share_conflict(const std::pair<dev_t, ino_t>& key, bool r, bool w, bool d, DWORD share) {
    auto range = g_open.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        const OpenEntry& e = *it->second;
        // The first test sets the new access against what the existing opening shares, the second
        // the existing access against what the new one shares. An existing reader that shares only
        // reading therefore refuses a new writer, however much that writer is willing to share.
        if ((r && !(e.share & FILE_SHARE_READ)) || (w && !(e.share & FILE_SHARE_WRITE)) ||
            (d && !(e.share & FILE_SHARE_DELETE)))
            return true;
        if ((e.read && !(share & FILE_SHARE_READ)) || (e.write && !(share & FILE_SHARE_WRITE)) ||
            (e.del && !(share & FILE_SHARE_DELETE)))
            return true;
    }
    return false;
}

// Uses stat, so a symbolic link gives the key of its target, the same key that CreateFileW records
// from the descriptor. On failure key is left as it was.
bool file_key(const std::string& native, std::pair<dev_t, ino_t>& key) {
    struct stat st;
    if (stat(native.c_str(), &st) != 0) return false;
    key = {st.st_dev, st.st_ino};
    return true;
}

// Whether deleting or renaming native conflicts with an opening in this process.
bool delete_conflict(const std::string& native) {
    std::pair<dev_t, ino_t> key;
    // A file that cannot be examined counts as free of conflicts; the unlink or rename that the
    // caller goes on to do reports the real error.
    if (!file_key(native, key)) return false;
    std::lock_guard<std::mutex> lock(g_open_mu);
    // Asks for delete access while sharing everything, so the second test in share_conflict cannot
    // fire and just those openings that lack FILE_SHARE_DELETE conflict.
    return share_conflict(key, false, false, true, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

// Owns an open descriptor and, once registered, one entry in g_open. The map holds the address of
// entry, so the object must stay where it was built, which is why CreateFileW makes it in a
// shared_ptr.
class FileObject : public KernelObject {
public:
    FileObject(int fd, bool r, bool w, std::string path, bool delete_on_close)
        : fd(fd), readable(r), writable(w), path(std::move(path)), delete_on_close(delete_on_close) {}
    // The entry leaves g_open before the descriptor is closed. While the descriptor is open the
    // system cannot give the inode number to another file, so a new file cannot run into the entry
    // of a dead one.
    ~FileObject() override {
        if (registered) {
            std::lock_guard<std::mutex> lock(g_open_mu);
            auto range = g_open.equal_range(key);
            // Several openings can share the key, so the entry is recognised by its address and
            // not by its contents.
            for (auto it = range.first; it != range.second; ++it)
                if (it->second == &entry) {
                    g_open.erase(it);
                    break;
                }
        }
        if (delete_on_close) unlink(path.c_str());
        if (fd >= 0) ::close(fd);
    }
    int fd;
    bool readable, writable;
    std::string path;
    bool delete_on_close;
    // Stays false for an opening that failed the share check, so that its destructor leaves g_open
    // alone.
    bool registered = false;
    std::pair<dev_t, ino_t> key{};
    OpenEntry entry{};
};

// Owns a descriptor of its own, duplicated from the file's, so the mapping stays usable after the
// file handle is closed. Here writable reflects the page protection asked for, which can be less
// than the file handle allows.
class MappingObject : public KernelObject {
public:
    MappingObject(int fd, uint64_t size, bool writable) : fd(fd), size(size), writable(writable) {}
    ~MappingObject() override { ::close(fd); }
    int fd;
    uint64_t size;
    bool writable;
};

std::mutex g_views_mu;
// Length of each mapped view by its base address. UnmapViewOfFile is given just the base, while
// munmap needs the length too. Guarded by g_views_mu.
std::map<uintptr_t, size_t> g_views;

// The returned shared_ptr keeps the object, and with it the descriptor, alive for the length of
// the caller's operation, even if another thread closes the handle meanwhile.
std::shared_ptr<FileObject> file_of(HANDLE h) {
    auto f = lookup_handle_as<FileObject>(h);
    if (!f) set_error(ERROR_INVALID_HANDLE);
    return f;
}

// Maps a Windows path or sets the error of an unusable name.
bool map_or_fail(LPCWSTR name, std::string& native) {
    if (!name) {
        set_error(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!*name) {
        set_error(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (!map_path(name, native)) {
        set_error(ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

// Copies text with the size rules of the folder queries: the length without the terminator
// when it fits, else the size needed including it.
UINT copy_out(const std::u16string& text, LPWSTR buffer, UINT size) {
    // A size equal to the length is too small, as the terminator needs a place. For "C:\WINDOWS",
    // 10 characters, a size of 11 copies the text and returns 10, while a size of 10 returns 11
    // and leaves the buffer untouched. A caller sees success by a result below size.
    if (!buffer || size <= text.size()) return UINT(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return UINT(text.size());
}

// Copies src to dst through a temporary file beside dst, so that dst is never half written.
bool copy_contents(const std::string& src, const std::string& dst, bool replace) {
    int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        set_error(errno == ENOENT ? not_found_error(src) : error_from_errno(errno));
        return false;
    }
    struct stat st;
    fstat(in, &st);
    std::string tmp;
    // The temporary file lies in the directory of dst so that the final rename stays within one
    // file system, where it replaces the name in a single step.
    int out = make_temp_beside(dst, tmp);
    if (out < 0) {
        // The error is taken from errno before close, which could overwrite it. The temporary file
        // is new, so ENOENT here means that the directory of dst is missing.
        set_error(errno == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(errno));
        ::close(in);
        return false;
    }
    std::vector<char> buf(1 << 16);
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) { set_error(ERROR_READ_FAULT); ok = false; break; }
        if (n == 0) break;
        if (!write_all(out, buf.data(), size_t(n))) { set_error(error_from_errno(errno)); ok = false; break; }
    }
    ::close(in);
    // mkostemp creates the file with mode 0600, so the permissions of the source are put on it
    // before it gets its final name.
    fchmod(out, st.st_mode & 07777);
    // Some file systems report a failed write only at close, so this result counts as well; an
    // error already set by the loop is kept.
    if (::close(out) != 0 && ok) { set_error(error_from_errno(errno)); ok = false; }
    // With replace false this still fails with EEXIST if dst appeared after the caller looked for
    // it.
    if (ok && !rename_file(tmp, dst, replace)) {
        set_error(errno == EEXIST ? ERROR_FILE_EXISTS : error_from_errno(errno));
        ok = false;
    }
    // After a successful rename the temporary name no longer exists; on every failure past its
    // creation it is removed here.
    if (!ok) unlink(tmp.c_str());
    return ok;
}

}  // namespace

// Tells a missing file from a missing directory by looking at the parent. For "/a/b/c.txt" the
// result is ERROR_FILE_NOT_FOUND if "/a/b" is a directory, else ERROR_PATH_NOT_FOUND. For "/c.txt"
// the parent is "/", and a name without a slash counts as a missing file.
DWORD not_found_error(const std::string& native) {
    size_t slash = native.rfind('/');
    if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
    std::string parent = slash == 0 ? "/" : native.substr(0, slash);
    struct stat st;
    return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Goes on after short writes and interruptions until everything is written. A size of 0 succeeds
// without a call to write. On false, part of the data may already be in the file.
bool write_all(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Expects names made of prefix, a decimal process id, and then either the end or a '-' with more
// text. With prefix "x." the names "x.123" and "x.123-7" qualify, while "x.12a" is skipped.
void remove_dead_process_files(const std::string& dir, const std::string& prefix) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    const pid_t self = getpid();
    while (dirent* e = readdir(d)) {
        const char* name = e->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        const char* p = name + prefix.size();
        long long pid = 0;
        const char* digits = p;
        while (*p >= '0' && *p <= '9' && pid <= INT_MAX) pid = pid * 10 + (*p++ - '0');
        // The digit loop stops once pid passes INT_MAX, so a long run of digits cannot overflow
        // and is rejected here. A pid of 0 must not reach kill, where it means the caller's whole
        // process group.
        if (p == digits || (*p && *p != '-') || pid <= 0 || pid > INT_MAX || pid == self) continue;
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;  // running (or not ours to ask)
        // Removes the name relative to the directory already open, so no path has to be built.
        // With flags 0 a directory of a matching name is left in place.
        unlinkat(dirfd(d), name, 0);
    }
    closedir(d);
}

// Creates and opens a new hidden file next to target: "/a/b.txt" gives "/a/.b.txt." plus six
// random characters, and "/b.txt" gives "/.b.txt." plus six. The caller owns both the descriptor
// and the file. On failure the result is negative, errno is set and tmp is unchanged.
int make_temp_beside(const std::string& target, std::string& tmp) {
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string t = (dir == "/" ? "" : dir) + "/." + base + ".XXXXXX";
    // mkostemp writes the chosen characters into its argument, so it needs a writable buffer with
    // a terminator.
    std::vector<char> name(t.begin(), t.end());
    name.push_back(0);
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) tmp = name.data();
    return fd;
}

// Reports failure through errno, which the callers read at once; EEXIST stands for a target in the
// way when replace is false.
bool rename_file(const std::string& from, const std::string& to, bool replace) {
    if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1u /* RENAME_NOREPLACE */) == 0)
        return true;
    // These two codes mean that the kernel or the file system does not support the flag, so the
    // slower ways below are tried. Other errors, EEXIST among them, are final.
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    struct stat st;
    if (lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        // link refuses an existing target in the same step that creates the new name, so nothing
        // can be overwritten. For a moment the file has both names.
        if (::link(from.c_str(), to.c_str()) != 0) return false;
        ::unlink(from.c_str());
        return true;
    }
    // Directories cannot be hard-linked, so the target is looked up first and errno is set by hand
    // to the value callers test for. A missing source also comes this way, and rename reports it.
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool ensure_win_dir(const std::u16string& win, std::string& native) {
    if (!map_path(win, native)) return false;
    struct stat st;
    // Something that exists but is not a directory gives false, and nothing is created.
    if (stat(native.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // Create each missing level, then resolve again so that the spelling on disk is used.
    std::string cur;
    for (size_t i = 0; i <= native.size(); ++i) {
        // Stops at each slash after the first character and at the end: "/a/b" yields "/a" and
        // then "/a/b". The result of mkdir is not looked at, because another process may create
        // the same level first; the stat at the end decides.
        if (i == native.size() || (native[i] == '/' && i > 0)) {
            cur = native.substr(0, i);
            if (stat(cur.c_str(), &st) != 0) mkdir(cur.c_str(), 0755);
        }
    }
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace layer

using namespace layer;

WINBASEAPI UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
    std::string native;
    ensure_win_dir(u"C:\\WINDOWS", native);
    // The answer depends on the fixed text alone, whether or not the directory could be made.
    return copy_out(u"C:\\WINDOWS", buffer, size);
}

WINBASEAPI UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size) {
    std::string native;
    ensure_win_dir(u"C:\\WINDOWS\\system32", native);
    return copy_out(u"C:\\WINDOWS\\system32", buffer, size);
}

WINBASEAPI DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) {
    std::string native;
    ensure_win_dir(u"C:\\WINDOWS\\Temp", native);
    // Unlike the other two folder queries, the text ends in a backslash, so a caller can append a
    // file name directly.
    return copy_out(u"C:\\WINDOWS\\Temp\\", buffer, size);
}

// A nonzero unique just formats a name and leaves the file system alone. With unique 0 a free
// number is searched for and an empty file is created and left behind to hold the name.
WINBASEAPI UINT WINAPI GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR temp_file_name) {
    if (!path || !temp_file_name) {
        set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string dir(path);
    // At most 12 characters follow the directory: a separator, 3 of prefix, 4 hex digits and
    // ".TMP". With a MAX_PATH of 260, a directory of 246 gives a name of at most 258, which leaves
    // room for the terminator.
    if (dir.size() > MAX_PATH - 14) {
        set_error(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    std::u16string head = dir;
    if (!head.empty() && head.back() != u'\\' && head.back() != u'/') head += u'\\';
    if (prefix)
        for (int i = 0; i < 3 && prefix[i]; ++i) head += prefix[i];

    auto name_for = [&](UINT n) {
        static const char16_t hex[] = u"0123456789ABCDEF";
        std::u16string digits;
        // Only the low 16 bits enter the name, without leading zeros: 0x1A2F3 gives "A2F3" and
        // 0x0A gives "A". The loop runs at least once, so 0 gives "0".
        n &= 0xFFFF;
        do {
            digits.insert(digits.begin(), hex[n & 15]);
            n >>= 4;
        } while (n);
        return head + digits + u".TMP";
    };
    // The caller's buffer comes without a size and must hold MAX_PATH characters, terminator
    // included.
    auto put = [&](const std::u16string& name) {
        if (name.size() >= MAX_PATH) {
            set_error(ERROR_BUFFER_OVERFLOW);
            return false;
        }
        name.copy(temp_file_name, name.size());
        temp_file_name[name.size()] = 0;
        return true;
    };

    if (unique != 0) {
        if (!put(name_for(unique))) return 0;
        set_error(ERROR_SUCCESS);
        // Returned as it was passed in, also where the name holds just its low 16 bits.
        return unique;
    }
    // Only a name made here is checked and created.
    std::string native_dir;
    if (!map_or_fail(path, native_dir)) return 0;
    struct stat st;
    if (stat(native_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        set_error(ERROR_DIRECTORY);
        return 0;
    }
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // Time and process id spread the starting points, so that processes running together seldom
    // try the same names. Uniqueness itself comes from O_EXCL below.
    UINT n = UINT((ts.tv_nsec / 1000000) ^ (ts.tv_sec << 4) ^ getpid()) & 0xFFFF;
    for (int tries = 0; tries < 0xFFFF; ++tries, n = (n + 1) & 0xFFFF) {
        // 0 is skipped because it is the return value for failure. That leaves 65535 usable
        // numbers, and the loop makes exactly that many tries, so each is tried once before giving
        // up.
        if (n == 0) n = 1;
        std::u16string name = name_for(n);
        std::string native;
        if (!map_path(name, native)) {
            set_error(ERROR_INVALID_NAME);
            return 0;
        }
        // O_EXCL joins the test for an existing file and the creation into one step, so two
        // callers cannot both get the same name.
        int fd = open(native.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            if (!put(name)) {
                unlink(native.c_str());
                return 0;
            }
            set_error(ERROR_SUCCESS);
            return n;
        }
        // A taken name leads on to the next number; another error, such as a directory without
        // write permission, would just repeat itself.
        if (errno != EEXIST) {
            set_error(error_from_errno(errno));
            return 0;
        }
    }
    set_error(ERROR_FILE_EXISTS);
    return 0;
}

WINBASEAPI HANDLE WINAPI CreateFileW(LPCWSTR file_name, DWORD desired_access, DWORD share_mode,
                                     LPSECURITY_ATTRIBUTES security, DWORD creation_disposition,
                                     DWORD flags_and_attributes, HANDLE template_file) {
    std::string native;
    if (!map_or_fail(file_name, native)) return INVALID_HANDLE_VALUE;
    // The five dispositions are consecutive numbers, so a range check covers them.
    if (creation_disposition < CREATE_NEW || creation_disposition > TRUNCATE_EXISTING) {
        set_error(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool r = desired_access & kReadAccess;
    const bool w = desired_access & kWriteAccess;
    const bool d = desired_access & DELETE;
    if (creation_disposition == TRUNCATE_EXISTING && !w) {
        set_error(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        set_error(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // An opening without read or write access still gets a read-only descriptor, as the system has
    // no weaker kind in use here. ReadFile then refuses it by the object's readable flag.
    const int mode = w ? (r ? O_RDWR : O_WRONLY) : O_RDONLY;
    // Takes effect just when the file is created. A new file with mode 0444 can still be written
    // through the descriptor that created it.
    const mode_t perm = (flags_and_attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    bool existed = false;
    int fd = -1;
    switch (creation_disposition) {
    case CREATE_NEW:
        fd = open(native.c_str(), mode | O_CREAT | O_EXCL | O_CLOEXEC, perm);
        if (fd < 0 && errno == EEXIST) {
            set_error(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        // Tries to create first, because success or EEXIST tells for certain whether the file was
        // already there. O_TRUNC is not used for CREATE_ALWAYS: emptying the file has to wait
        // until the share check has passed.
        fd = open(native.c_str(), mode | O_CREAT | O_EXCL | O_CLOEXEC, perm);
        if (fd < 0 && errno == EEXIST) {
            existed = true;
            fd = open(native.c_str(), mode | O_CLOEXEC);
        }
        break;
    default:
        fd = open(native.c_str(), mode | O_CLOEXEC);
        existed = true;
        break;
    }
    if (fd < 0) {
        set_error(errno == ENOENT ? not_found_error(native) : error_from_errno(errno));
        return INVALID_HANDLE_VALUE;
    }
    // From here obj owns fd, so each later return closes it.
    auto obj = std::make_shared<FileObject>(fd, r, w, native, flags_and_attributes & FILE_FLAG_DELETE_ON_CLOSE);
    // The key comes from the descriptor and not the path, so it belongs to the file really opened
    // even if the name has since changed hands.
    fstat(fd, &st);
    {
        std::lock_guard<std::mutex> lock(g_open_mu);
        std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
        if (existed && share_conflict(key, r, w, d, share_mode)) {
            // A refused opening must not delete the file that others are using when obj is
            // destroyed.
            obj->delete_on_close = false;
            set_error(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
        obj->key = key;
        // Delete-on-close is recorded as delete access, so later openings must share
        // FILE_SHARE_DELETE.
        obj->entry = {r, w, d || bool(flags_and_attributes & FILE_FLAG_DELETE_ON_CLOSE), share_mode};
        g_open.emplace(key, &obj->entry);
        obj->registered = true;
    }
    // Reached only after the share check, so a refused caller leaves the contents untouched.
    if (existed && (creation_disposition == CREATE_ALWAYS || creation_disposition == TRUNCATE_EXISTING)) {
        if (ftruncate(fd, 0) != 0) {
            set_error(error_from_errno(errno));
            return INVALID_HANDLE_VALUE;
        }
    }
    HANDLE h = register_handle(obj);
    // The handle is valid in both cases; the error value tells the caller whether the file had
    // been there before.
    set_error(existed && (creation_disposition == CREATE_ALWAYS || creation_disposition == OPEN_ALWAYS)
                  ? ERROR_ALREADY_EXISTS
                  : ERROR_SUCCESS);
    return h;
}

WINBASEAPI BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytes_to_read, LPDWORD bytes_read,
                                LPOVERLAPPED overlapped) {
    if (bytes_read) *bytes_read = 0;
    auto f = file_of(file);
    if (!f) return FALSE;
    if (!f->readable) {
        set_error(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!buffer && bytes_to_read) {
        set_error(ERROR_NOACCESS);
        return FALSE;
    }
    // Without an OVERLAPPED the read is at the file pointer and moves it; with one, at its offset,
    // and the file pointer ends after what was read.
    const off_t pos = overlapped ? off_t((uint64_t(overlapped->u.s.OffsetHigh) << 32) | overlapped->u.s.Offset) : 0;
    DWORD total = 0;
    char* p = static_cast<char*>(buffer);
    // One read may return less than asked for, so the loop goes on until the count is reached or
    // the file ends.
    while (total < bytes_to_read) {
        ssize_t n = overlapped ? pread(f->fd, p + total, bytes_to_read - total, pos + total)
                               : ::read(f->fd, p + total, bytes_to_read - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            set_error(error_from_errno(errno));
            return FALSE;
        }
        // The end of the file is a success with a smaller count, which is 0 when reading starts
        // there.
        if (n == 0) break;
        total += DWORD(n);
    }
    // pread leaves the file pointer alone, so it is moved explicitly.
    if (overlapped) lseek(f->fd, pos + total, SEEK_SET);
    if (bytes_read) *bytes_read = total;
    if (overlapped) overlapped->InternalHigh = total;
    return TRUE;
}

WINBASEAPI BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes_to_write, LPDWORD bytes_written,
                                 LPOVERLAPPED overlapped) {
    if (bytes_written) *bytes_written = 0;
    auto f = file_of(file);
    if (!f) return FALSE;
    if (!f->writable) {
        set_error(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!buffer && bytes_to_write) {
        set_error(ERROR_NOACCESS);
        return FALSE;
    }
    // As ReadFile: at the file pointer, or at the OVERLAPPED's offset; the pointer ends after what
    // was written, also when a write fails part-way.
    const off_t pos = overlapped ? off_t((uint64_t(overlapped->u.s.OffsetHigh) << 32) | overlapped->u.s.Offset) : 0;
    DWORD total = 0;
    const char* p = static_cast<const char*>(buffer);
    while (total < bytes_to_write) {
        ssize_t n = overlapped ? pwrite(f->fd, p + total, bytes_to_write - total, pos + total)
                               : ::write(f->fd, p + total, bytes_to_write - total);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 is treated as a failure, as repeating the call could loop forever.
        if (n <= 0) {
            if (overlapped) lseek(f->fd, pos + total, SEEK_SET);
            if (bytes_written) *bytes_written = total;
            set_error(n < 0 ? error_from_errno(errno) : ERROR_WRITE_FAULT);
            return FALSE;
        }
        total += DWORD(n);
    }
    if (overlapped) lseek(f->fd, pos + total, SEEK_SET);
    if (bytes_written) *bytes_written = total;
    if (overlapped) overlapped->InternalHigh = total;
    return TRUE;
}

WINBASEAPI DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD method) {
    auto f = file_of(file);
    if (!f) return INVALID_SET_FILE_POINTER;
    // With distance_high the two halves form one signed 64-bit number, and the uint32_t casts keep
    // a negative low half from spreading into the high one: high 1 and low -1 give 0x1FFFFFFFF.
    // Without it, distance is signed by itself, so -1 moves back one byte.
    int64_t move = distance_high ? int64_t((uint64_t(uint32_t(*distance_high)) << 32) | uint32_t(distance))
                                 : int64_t(distance);
    int64_t base;
    switch (method) {
    case FILE_BEGIN: base = 0; break;
    case FILE_CURRENT: base = lseek(f->fd, 0, SEEK_CUR); break;
    case FILE_END: {
        struct stat st;
        fstat(f->fd, &st);
        base = st.st_size;
        break;
    }
    default:
        set_error(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    int64_t target = base + move;
    if (target < 0) {
        set_error(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // Without distance_high the result must fit 32 bits, and 0xFFFFFFFF is left out because it
    // equals INVALID_SET_FILE_POINTER.
    if (!distance_high && target > 0xFFFFFFFELL) {
        set_error(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(f->fd, off_t(target), SEEK_SET) < 0) {
        set_error(error_from_errno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (distance_high) *distance_high = LONG(uint64_t(target) >> 32);
    // With distance_high a valid low half can equal INVALID_SET_FILE_POINTER, so callers need the
    // cleared error to tell success from failure.
    set_error(ERROR_SUCCESS);
    return DWORD(uint64_t(target) & 0xFFFFFFFFu);
}

WINBASEAPI DWORD WINAPI GetFileSize(HANDLE file, LPDWORD size_high) {
    auto f = file_of(file);
    if (!f) return INVALID_FILE_SIZE;
    struct stat st;
    if (fstat(f->fd, &st) != 0) {
        set_error(error_from_errno(errno));
        return INVALID_FILE_SIZE;
    }
    uint64_t size = uint64_t(st.st_size);
    // A size of 5 GiB is 0x140000000: the high part is 1 and the low part returned is 0x40000000.
    // A low part of 0xFFFFFFFF looks like INVALID_FILE_SIZE, hence the error is cleared on
    // success.
    if (size_high) *size_high = DWORD(size >> 32);
    set_error(ERROR_SUCCESS);
    return DWORD(size & 0xFFFFFFFFu);
}

WINBASEAPI BOOL WINAPI DeleteFileW(LPCWSTR file_name) {
    std::string native;
    if (!map_or_fail(file_name, native)) return FALSE;
    struct stat st;
    if (lstat(native.c_str(), &st) != 0) {
        set_error(errno == ENOENT ? not_found_error(native) : error_from_errno(errno));
        return FALSE;
    }
    // unlink asks for write permission on the directory and not on the file, so the read-only
    // state has to be enforced here. It is the same owner-write bit that GetFileAttributesW
    // reports.
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) {
        set_error(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Comes before unlink because the name is needed to find the file's key.
    if (delete_conflict(native)) {
        set_error(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (unlink(native.c_str()) != 0) {
        set_error(error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

WINBASEAPI BOOL WINAPI CopyFileW(LPCWSTR existing, LPCWSTR new_name, BOOL fail_if_exists) {
    std::string src, dst;
    if (!map_or_fail(existing, src) || !map_or_fail(new_name, dst)) return FALSE;
    struct stat ss, ds;
    if (stat(src.c_str(), &ss) != 0) {
        set_error(errno == ENOENT ? not_found_error(src) : error_from_errno(errno));
        return FALSE;
    }
    if (S_ISDIR(ss.st_mode)) {
        set_error(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    bool dst_exists = stat(dst.c_str(), &ds) == 0;
    if (dst_exists) {
        if (fail_if_exists) {
            set_error(ERROR_FILE_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(ds.st_mode) || !(ds.st_mode & S_IWUSR)) {
            set_error(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // Both names lead to one file, by spelling or by link, so there is nothing to copy onto.
        if (ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino) {
            set_error(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    {
        std::lock_guard<std::mutex> lock(g_open_mu);
        // The source is checked as a reader that shares only reading, so a handle open for writing
        // blocks the copy. The target is checked as a writer that shares nothing, so any opening
        // with read, write or delete access blocks it.
        if (share_conflict({ss.st_dev, ss.st_ino}, true, false, false, FILE_SHARE_READ) ||
            (dst_exists && share_conflict({ds.st_dev, ds.st_ino}, false, true, false, 0))) {
            set_error(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    // copy_contents renames a new file over the target, so the target gets a new inode and other
    // hard links to the old one keep the old contents.
    return copy_contents(src, dst, !fail_if_exists) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR new_name, DWORD flags) {
    if (!new_name) {
        set_error(ERROR_INVALID_PARAMETER);  // moves at the next restart are not offered
        return FALSE;
    }
    std::string src, dst;
    if (!map_or_fail(existing, src) || !map_or_fail(new_name, dst)) return FALSE;
    struct stat ss, ds;
    if (lstat(src.c_str(), &ss) != 0) {
        set_error(errno == ENOENT ? not_found_error(src) : error_from_errno(errno));
        return FALSE;
    }
    bool dst_exists = lstat(dst.c_str(), &ds) == 0;
    if (dst_exists && ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino) {
        // The same file under another spelling: a change of case in the last component.
        std::u16string wn(new_name);
        size_t cut = wn.find_last_of(u"\\/");
        std::u16string last = cut == std::u16string::npos ? wn : wn.substr(cut + 1);
        size_t slash = dst.rfind('/');
        // Puts the last component as the caller wrote it behind the mapped directory: "/d/a.txt"
        // with the new name "A.TXT" becomes "/d/A.TXT". If dst has no slash, npos + 1 wraps to 0
        // and just the new component remains.
        dst = dst.substr(0, slash + 1) + to_utf8(last);
        if (dst == src) return TRUE;
        // The source itself is not a target in the way, so the replacement checks are skipped.
        dst_exists = false;
    }
    const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
    if (dst_exists) {
        if (!replace) {
            set_error(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(ds.st_mode) || S_ISDIR(ss.st_mode) || !(ds.st_mode & S_IWUSR)) {
            set_error(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // Replacing a file removes it, so its openings must share deletion just as for
        // DeleteFileW. The source is held to the same rule below.
        if (delete_conflict(dst)) {
            set_error(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    if (delete_conflict(src)) {
        set_error(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (rename_file(src, dst, replace)) return TRUE;
    // The target appeared between the check above and the rename.
    if (errno == EEXIST) {
        set_error(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (errno != EXDEV) {
        // The source was found above, so ENOENT is taken to mean that the directory of the target
        // is missing.
        set_error(errno == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(errno));
        return FALSE;
    }
    // EXDEV means that the two paths are on different file systems, where a move has to be a copy
    // and a delete. copy_contents handles single files, so directories stop here.
    if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(ss.st_mode)) {
        set_error(ERROR_NOT_SAME_DEVICE);
        return FALSE;
    }
    if (!copy_contents(src, dst, replace)) return FALSE;
    // The source goes only after the complete copy has its final name, so a failed copy loses
    // nothing.
    unlink(src.c_str());
    return TRUE;
}

WINBASEAPI BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
    std::string native;
    if (!map_or_fail(path, native)) return FALSE;
    if (mkdir(native.c_str(), 0777) != 0) {
        // mkdir makes one level only, so ENOENT points to a missing parent.
        set_error(errno == EEXIST ? ERROR_ALREADY_EXISTS
                  : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                    : error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

WINBASEAPI DWORD WINAPI GetFileAttributesW(LPCWSTR file_name) {
    std::string native;
    if (!map_or_fail(file_name, native)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (stat(native.c_str(), &st) != 0) {
        set_error(errno == ENOENT ? not_found_error(native)
                  : errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                     : error_from_errno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    // One of these two bits is set in every successful result, so it is not zero.
    DWORD attrs = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // Looks at the owner's write bit, not at whether this process could really write to the file.
    if (!(st.st_mode & S_IWUSR)) attrs |= FILE_ATTRIBUTE_READONLY;
    return attrs;
}

WINBASEAPI HANDLE WINAPI CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect,
                                            DWORD max_size_high, DWORD max_size_low, LPCWSTR name) {
    auto f = file_of(file);
    if (!f) return nullptr;
    // The page protection is in the low byte; the flags above it are dropped.
    const DWORD page = protect & 0xFF;
    if (page != PAGE_READONLY && page != PAGE_READWRITE && page != PAGE_WRITECOPY) {
        set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool writable = page == PAGE_READWRITE;
    // Even a writable mapping needs read access, since a shared writable mmap requires a
    // descriptor open for both. PAGE_WRITECOPY needs just reading, because its changes do not
    // reach the file.
    if (!f->readable || (writable && !f->writable)) {
        set_error(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    struct stat st;
    fstat(f->fd, &st);
    uint64_t size = (uint64_t(max_size_high) << 32) | max_size_low;
    // A size of 0 stands for the whole file, and an empty file then has nothing to map.
    if (size == 0) {
        if (st.st_size == 0) {
            set_error(ERROR_FILE_INVALID);
            return nullptr;
        }
        size = uint64_t(st.st_size);
    } else if (size > uint64_t(st.st_size)) {
        if (!writable) {
            set_error(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // The file is grown first, because touching a mapped page that lies wholly past its end
        // raises SIGBUS.
        if (ftruncate(f->fd, off_t(size)) != 0) {
            set_error(error_from_errno(errno));
            return nullptr;
        }
    }
    // 0xFFFFFFFF bytes is the largest size accepted.
    if (size > 0xFFFFFFFFull) {
        set_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    int fd = dup(f->fd);
    if (fd < 0) {
        set_error(error_from_errno(errno));
        return nullptr;
    }
    // dup does not carry over the close-on-exec flag, so it is set again to keep the descriptor
    // out of programs started later.
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    set_error(ERROR_SUCCESS);
    return register_handle(std::make_shared<MappingObject>(fd, size, writable));
}

WINBASEAPI LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD desired_access, DWORD offset_high,
                                       DWORD offset_low, SIZE_T bytes) {
    auto m = lookup_handle_as<MappingObject>(mapping);
    if (!m) {
        set_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // FILE_MAP_ALL_ACCESS contains the FILE_MAP_COPY bit, so without the comparison a request for
    // full access would get a private view whose writes never reach the file.
    const bool copy = (desired_access & FILE_MAP_COPY) && desired_access != FILE_MAP_ALL_ACCESS;
    const bool write = !copy && (desired_access & FILE_MAP_WRITE);
    if (write && !m->writable) {
        set_error(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    uint64_t offset = (uint64_t(offset_high) << 32) | offset_low;
    // Offsets go in steps of 64 KiB, which also meets mmap's demand for page-aligned offsets on
    // pages up to that size.
    if (offset % 65536 != 0) {
        set_error(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // The first test keeps the subtraction from wrapping, and subtracting avoids an overflow of
    // offset + bytes. With a size of 100000 and an offset of 65536, bytes may be up to 34464, and
    // 0 means all 34464.
    if (offset >= m->size || (bytes != 0 && bytes > m->size - offset)) {
        set_error(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    size_t len = bytes ? bytes : size_t(m->size - offset);
    // A copy view is writable even on a read-only mapping: MAP_PRIVATE gives the process its own
    // pages on the first write.
    int prot = PROT_READ | (write || copy ? PROT_WRITE : 0);
    void* p = mmap(nullptr, len, prot, copy ? MAP_PRIVATE : MAP_SHARED, m->fd, off_t(offset));
    if (p == MAP_FAILED) {
        set_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_views_mu);
    // The view does not depend on the mapping handle, as the system keeps the file mapped until
    // munmap.
    g_views[reinterpret_cast<uintptr_t>(p)] = len;
    return p;
}

WINBASEAPI BOOL WINAPI UnmapViewOfFile(LPCVOID base) {
    size_t len;
    {
        std::lock_guard<std::mutex> lock(g_views_mu);
        // Just the exact address returned by MapViewOfFile is found; one inside a view is refused.
        auto it = g_views.find(reinterpret_cast<uintptr_t>(base));
        if (it == g_views.end()) {
            set_error(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        len = it->second;
        // The entry goes before munmap. In the other order another thread could be given the freed
        // address for a new view, and this erase would remove that view's entry.
        g_views.erase(it);
    }
    munmap(const_cast<void*>(base), len);
    return TRUE;
}
