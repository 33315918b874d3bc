// Installed Type 1 fonts: AddFontResourceW of a "file.pfm|file.pfb" pair records the pair in
// the layer's registry, so that it outlives the process as an installed font does; the engine
// lists them to printer drivers (EngGetType1FontList) with font file handles that the driver
// maps (EngMapFontFileFD).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <mutex>
#include <string>
#include <vector>

#include "layer.h"
#include "registry_store.h"
#include "type1_fonts.h"
#include "win/registry.h"
#include "win/winddi.h"

namespace {

const WCHAR kKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Type 1 Installer\\Type 1 Fonts";
const WCHAR kStampKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Type 1 Installer";
const WCHAR kStamp[] = u"LastModified";

// A font file handed out by EngGetType1FontList: its native path and its mapping.
struct FontFile {
    std::string path;
    void* view = nullptr;
    size_t size = 0;
    int maps = 0;
};
std::mutex g_lock;
std::vector<FontFile> g_files;   // handle = index + kHandleBase
constexpr ULONG_PTR kHandleBase = 0x71000001u;

ULONG_PTR HandleOf(const std::string& path) {
    for (size_t i = 0; i < g_files.size(); ++i)
        if (g_files[i].path == path)
            return kHandleBase + i;
    g_files.push_back({path});
    return kHandleBase + g_files.size() - 1;
}

FontFile* FileOf(ULONG_PTR handle) {
    if (handle < kHandleBase || handle - kHandleBase >= g_files.size())
        return nullptr;
    return &g_files[handle - kHandleBase];
}

bool RegularFile(const std::string& path, off_t* size) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *size = st.st_size;
    return true;
}

// Splits "a.pfm|b.pfb" into its two native paths.
bool SplitPair(const std::u16string& pair, std::string* pfm, std::string* pfb) {
    size_t bar = pair.find(u'|');
    if (bar == std::u16string::npos || pair.find(u'|', bar + 1) != std::u16string::npos)
        return false;
    return layer::map_path(std::u16string_view(pair).substr(0, bar), *pfm) &&
           layer::map_path(std::u16string_view(pair).substr(bar + 1), *pfb);
}

// The installed pairs: {value name (the pair as given), native pfm, native pfb}.
struct Installed {
    std::u16string name;
    std::string pfm, pfb;
};
std::vector<Installed> ReadInstalled() {
    std::vector<Installed> out;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return out;
    for (DWORD i = 0;; ++i) {
        WCHAR name[1024];
        DWORD n = 1024;
        if (RegEnumValueW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        Installed f;
        f.name.assign(name, n);
        if (SplitPair(f.name, &f.pfm, &f.pfb))
            out.push_back(f);
    }
    RegCloseKey(key);
    return out;
}

void Touch() {
    layer::reg::SystemScope system;  // the engine's own list, not the user's write
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kStampKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    ULONGLONG previous = 0;
    DWORD size = sizeof(previous);
    RegQueryValueExW(key, kStamp, nullptr, nullptr, reinterpret_cast<BYTE*>(&previous), &size);
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    ULONGLONG now = (ULONGLONG(ts.tv_sec) + 11644473600ull) * 10000000ull + ULONGLONG(ts.tv_nsec) / 100;
    if (now <= previous)
        now = previous + 1;
    RegSetValueExW(key, kStamp, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&now), sizeof(now));
    RegCloseKey(key);
}

ULONGLONG Stamp() {
    HKEY key;
    ULONGLONG stamp = 0;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStampKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD size = sizeof(stamp);
        RegQueryValueExW(key, kStamp, nullptr, nullptr, reinterpret_cast<BYTE*>(&stamp), &size);
        RegCloseKey(key);
    }
    return stamp;
}

}  // namespace

namespace type1 {

bool is_pair(LPCWSTR name) {
    for (; name && *name; ++name)
        if (*name == u'|')
            return true;
    return false;
}

int add_pair(LPCWSTR name) {
    std::u16string pair(name);
    std::string pfm, pfb;
    off_t pfmSize = 0, pfbSize = 0;
    if (!SplitPair(pair, &pfm, &pfb)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A PFM holds at least its header and extension; a PFB starts with a segment.
    unsigned char first = 0;
    int fd = RegularFile(pfm, &pfmSize) && RegularFile(pfb, &pfbSize) ? open(pfb.c_str(), O_RDONLY) : -1;
    bool ok = fd >= 0 && read(fd, &first, 1) == 1 && first == 0x80 && pfmSize >= 147;
    if (fd >= 0)
        close(fd);
    if (!ok) {
        layer::set_error(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    for (const Installed& f : ReadInstalled())
        if (f.pfm == pfm && f.pfb == pfb)
            return 1;
    layer::reg::SystemScope system;
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return 0;
    LONG rc = RegSetValueExW(key, pair.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(pair.c_str()),
                             DWORD((pair.size() + 1) * 2));
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return 0;
    Touch();
    return 1;
}

bool remove_pair(LPCWSTR name) {
    std::string pfm, pfb;
    if (!SplitPair(name, &pfm, &pfb))
        return false;
    layer::reg::SystemScope system;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    bool removed = false;
    for (const Installed& f : ReadInstalled())
        if (f.pfm == pfm && f.pfb == pfb)
            removed = RegDeleteValueW(key, f.name.c_str()) == ERROR_SUCCESS || removed;
    RegCloseKey(key);
    if (removed)
        Touch();
    return removed;
}

}  // namespace type1

WINBASEAPI BOOL APIENTRY EngGetType1FontList(HDEV, PVOID pType1Buffer, ULONG cjType1Buffer, PULONG pulLocalFonts,
                                             PULONG pulRemoteFonts, LARGE_INTEGER* pLastModified) {
    std::vector<Installed> fonts = ReadInstalled();
    std::vector<Installed> usable;
    off_t size;
    for (const Installed& f : fonts)
        if (RegularFile(f.pfm, &size) && RegularFile(f.pfb, &size))
            usable.push_back(f);
    if (pulLocalFonts)
        *pulLocalFonts = ULONG(usable.size());
    if (pulRemoteFonts)
        *pulRemoteFonts = 0;
    if (pLastModified)
        pLastModified->QuadPart = LONGLONG(Stamp());
    if (!pType1Buffer)
        return TRUE;
    if (cjType1Buffer / sizeof(TYPE1_FONT) < usable.size()) {
        EngSetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::lock_guard<std::mutex> hold(g_lock);
    TYPE1_FONT* out = static_cast<TYPE1_FONT*>(pType1Buffer);
    for (size_t i = 0; i < usable.size(); ++i) {
        out[i].hPFM = reinterpret_cast<HANDLE>(HandleOf(usable[i].pfm));
        out[i].hPFB = reinterpret_cast<HANDLE>(HandleOf(usable[i].pfb));
        out[i].ulIdentifier = ULONG(reinterpret_cast<ULONG_PTR>(out[i].hPFM) - kHandleBase + 1);
    }
    return TRUE;
}

WINBASEAPI BOOL APIENTRY EngMapFontFileFD(ULONG_PTR iFile, PULONG* ppjBuf, ULONG* pcjBuf) {
    std::lock_guard<std::mutex> hold(g_lock);
    FontFile* f = FileOf(iFile);
    if (!f || !ppjBuf || !pcjBuf) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!f->maps) {
        int fd = open(f->path.c_str(), O_RDONLY);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0 || st.st_size > 0x40000000) {
            if (fd >= 0)
                close(fd);
            EngSetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        void* view = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (view == MAP_FAILED) {
            EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        f->view = view;
        f->size = size_t(st.st_size);
    }
    ++f->maps;
    *ppjBuf = static_cast<PULONG>(f->view);
    *pcjBuf = ULONG(f->size);
    return TRUE;
}

WINBASEAPI VOID APIENTRY EngUnmapFontFileFD(ULONG_PTR iFile) {
    std::lock_guard<std::mutex> hold(g_lock);
    FontFile* f = FileOf(iFile);
    if (!f || !f->maps || --f->maps)
        return;
    munmap(f->view, f->size);
    f->view = nullptr;
    f->size = 0;
}
