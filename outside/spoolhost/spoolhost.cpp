// spoolhost: the user-mode driver module of the framed job stream. The spooler hands it a
// finished job's spool file and the file to deliver to the port; the port gets exactly what the
// printer reads, the bytes of the data records in order. Setting texts and settings-snapshot
// markers stay out of the printer's stream. A damaged frame fails the job and writes nothing.
#include <cstdint>
#include <cstring>
#include <string>

#include "windows.h"

namespace {

constexpr uint32_t kMagic = 0xADD1;
constexpr uint32_t kData = 14;
constexpr size_t kHeader = 12;

uint32_t U32(const std::string& s, size_t at) {
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

bool ReadAll(LPCWSTR path, std::string& bytes) {
    HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    char buf[65536];
    DWORD n = 0;
    bool ok = true;
    while ((ok = ReadFile(f, buf, sizeof buf, &n, nullptr) != 0) && n)
        bytes.append(buf, n);
    DWORD error = GetLastError();
    CloseHandle(f);
    SetLastError(error);
    return ok;
}

// The printer's stream of a framed spool file; false for a damaged frame.
bool Unframe(const std::string& in, std::string& out) {
    for (size_t at = 0; at < in.size();) {
        if (in.size() - at < kHeader || U32(in, at + 8) != kMagic)
            return false;
        const uint32_t type = U32(in, at), length = U32(in, at + 4);
        at += kHeader;
        const bool carriesData = type == kData || type == 0 || type == 5 || type == 17;
        if (!carriesData) {
            // Snapshot markers: types 1 and 2 carry nothing, 3 and 4 a snapshot id in the length.
            if (type < 1 || type > 4 || (type <= 2 && length != 0))
                return false;
            continue;
        }
        if (length > in.size() - at)
            return false;
        // A setting text is UTF-16 with its terminator, or empty.
        if (type != kData && length != 0 &&
            (length % 2 != 0 || in[at + length - 1] != 0 || in[at + length - 2] != 0))
            return false;
        if (type == kData)
            out.append(in, at, length);
        at += length;
    }
    return true;
}

}  // namespace

extern "C" BOOL WINAPI SpoolHostDeliver(LPCWSTR spoolFile, LPCWSTR portFile) {
    if (!spoolFile || !portFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string framed, raw;
    if (!ReadAll(spoolFile, framed))
        return FALSE;
    if (!Unframe(framed, raw)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    HANDLE f = CreateFileW(portFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    BOOL ok = raw.empty() || (WriteFile(f, raw.data(), DWORD(raw.size()), &written, nullptr) && written == raw.size());
    DWORD error = ok ? 0 : GetLastError();
    if (!CloseHandle(f) && ok) {
        ok = FALSE;
        error = GetLastError();
    }
    if (!ok) {
        DeleteFileW(portFile);
        SetLastError(error ? error : ERROR_WRITE_FAULT);
    }
    return ok;
}

WIN_EXPORTS_BEGIN
WIN_EXPORT("SpoolHostDeliver", 1, SpoolHostDeliver)
WIN_EXPORTS_END
