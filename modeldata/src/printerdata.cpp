// Printer settings in chunks of the printer's data, and the list of files registered with
// the printer.
#include <cstring>
#include <string>
#include <vector>
#include "modeldata/printerdata.h"
#include "modeldata/uicb.h"

namespace {

const WCHAR kSizeName[] = u"PrinterDataSize";
const WCHAR kCountName[] = u"TRVX_NumDataFiles";

// "PrinterData" for chunk 0, "PrinterData_<k>" after it.
void ChunkName(DWORD k, WCHAR (&out)[32]) {
    const char16_t base[] = u"PrinterData";
    size_t n = std::size(base) - 1;
    std::memcpy(out, base, n * sizeof(WCHAR));
    if (k > 0) {
        out[n++] = u'_';
        char16_t digits[8];
        int d = 0;
        for (DWORD v = k; v > 0; v /= 10) digits[d++] = char16_t(u'0' + v % 10);
        while (d > 0) out[n++] = digits[--d];
    }
    out[n] = 0;
}

void FileValueName(DWORD n, WCHAR (&out)[32]) {
    const char16_t base[] = u"TRVX_DataFile";
    size_t len = std::size(base) - 1;
    std::memcpy(out, base, len * sizeof(WCHAR));
    char16_t digits[12];
    int d = 0;
    do {
        digits[d++] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (d > 0) out[len++] = digits[--d];
    out[len] = 0;
}

DWORD SetValue(HANDLE printer, const WCHAR* name, DWORD type, const void* data, DWORD size) {
    return SetPrinterDataW(printer, const_cast<LPWSTR>(name), type,
                           static_cast<LPBYTE>(const_cast<void*>(data)), size);
}

// The stored settings size; 0 when the value is missing or not a DWORD.
DWORD StoredSize(HANDLE printer) {
    DWORD type = 0, value = 0, needed = 0;
    DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(kSizeName), &type, reinterpret_cast<LPBYTE>(&value),
                               sizeof value, &needed);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || needed != sizeof value) return 0;
    return value;
}

}  // namespace

BOOL WINAPI SavePrinterDataToRegistry(HANDLE printer, const void* data, DWORD size) {
    if (size > kPrinterDataChunk * kPrinterDataMaxChunks || (size && !data)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The size is cleared first and written last: a save that stops part-way leaves no size,
    // so its chunks are never read together with those of an earlier save.
    DWORD zero = 0;
    DWORD rc = SetValue(printer, kSizeName, REG_DWORD, &zero, sizeof zero);
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    const BYTE* p = static_cast<const BYTE*>(data);
    for (DWORD k = 0, done = 0; done < size; ++k) {
        DWORD len = size - done < kPrinterDataChunk ? size - done : kPrinterDataChunk;
        WCHAR name[32];
        ChunkName(k, name);
        rc = SetValue(printer, name, REG_BINARY, p + done, len);
        if (rc != ERROR_SUCCESS) {
            SetLastError(rc);
            return FALSE;
        }
        done += len;
    }
    rc = SetValue(printer, kSizeName, REG_DWORD, &size, sizeof size);
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI GetPrinterDataFromRegistry(HANDLE printer, LPDWORD size, void* buffer) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD capacity = *size;
    DWORD stored = StoredSize(printer);
    *size = stored;
    if (!buffer) return stored != 0;
    if (stored == 0) return FALSE;
    if (stored > kPrinterDataChunk * kPrinterDataMaxChunks) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    if (stored > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Read into a copy: the caller's buffer changes only when every chunk is there whole.
    std::vector<BYTE> copy(stored);
    for (DWORD k = 0, done = 0; done < stored; ++k) {
        DWORD len = stored - done < kPrinterDataChunk ? stored - done : kPrinterDataChunk;
        WCHAR name[32];
        ChunkName(k, name);
        DWORD type = 0, needed = 0;
        DWORD rc = GetPrinterDataW(printer, name, &type, copy.data() + done, len, &needed);
        if (rc != ERROR_SUCCESS || needed != len || type != REG_BINARY) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        done += len;
    }
    std::memcpy(buffer, copy.data(), stored);
    return TRUE;
}

BOOL WINAPI RegisterPrinterDataFile(HANDLE printer, LPCWSTR path, DWORD) {
    if (!path || !path[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD type = 0, count = 0, needed = 0;
    DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(kCountName), &type, reinterpret_cast<LPBYTE>(&count),
                               sizeof count, &needed);
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_CANTREAD) {
        count = 0;
    } else if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    for (DWORD i = 0; i < count; ++i) {
        WCHAR name[32];
        FileValueName(i, name);
        DWORD size = 0;
        WCHAR* stored = static_cast<WCHAR*>(GetDataFromRegistry(printer, name, &size));
        if (!stored) return FALSE;
        // The stored text may lack its terminator: compare within its size only.
        std::u16string text(stored, size / sizeof(WCHAR));
        GlobalFree(stored);
        while (!text.empty() && text.back() == 0) text.pop_back();
        if (lstrcmpiW(text.c_str(), path) == 0) {
            SetLastError(ERROR_ALREADY_REGISTERED);
            return FALSE;
        }
    }
    WCHAR name[32];
    FileValueName(count, name);
    DWORD bytes = DWORD((lstrlenW(path) + 1) * sizeof(WCHAR));
    rc = SetValue(printer, name, REG_SZ, path, bytes);
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    DWORD next = count + 1;
    rc = SetValue(printer, kCountName, REG_DWORD, &next, sizeof next);
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI RegisterPrinterIniFile(void* uicb, LPCWSTR file) {
    if (!uicb || !file || !file[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WCHAR path[MAX_PATH + 1] = {};
    bool bare = true;
    for (LPCWSTR p = file; *p; ++p)
        if (*p == u'\\' || *p == u'/' || *p == u':') bare = false;
    size_t n = 0;
    if (bare) {
        UINT len = GetWindowsDirectoryW(path, MAX_PATH);
        if (len == 0 || len >= MAX_PATH) return FALSE;
        n = len;
        if (path[n - 1] != u'\\' && n < MAX_PATH) path[n++] = u'\\';
    }
    for (LPCWSTR p = file; *p && n < MAX_PATH; ++p) path[n++] = *p;
    path[n] = 0;

    DWORD hPrinter = 0;
    DWORD offset = 0;
    UICBBounds bounds;
    if (!UICBBoundsFromHeader(uicb, &bounds) ||
        !ResolveSettingWord(bounds, sw_run::hPrinter, sizeof hPrinter, &offset)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memcpy(&hPrinter, static_cast<BYTE*>(uicb) + offset, sizeof hPrinter);
    return RegisterPrinterDataFile(reinterpret_cast<HANDLE>(hPrinter), path, 0);
}

void* GetDataFromRegistry(HANDLE printer, LPCWSTR name, LPDWORD size) {
    if (size) *size = 0;
    DWORD type = 0, needed = 0;
    DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, nullptr, 0, &needed);
    if ((rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) || needed == 0) {
        if (rc != ERROR_SUCCESS) SetLastError(rc);
        return nullptr;
    }
    void* block = GlobalAlloc(GPTR, needed);
    if (!block) return nullptr;
    DWORD got = 0;
    rc = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, static_cast<LPBYTE>(block), needed, &got);
    if (rc != ERROR_SUCCESS) {
        GlobalFree(block);
        SetLastError(rc);
        return nullptr;
    }
    if (size) *size = got;
    return block;
}

BOOL MySetDataToRegistry(HANDLE printer, LPCWSTR name, DWORD type, const void* data, DWORD size) {
    DWORD storedSize = 0;
    void* stored = GetDataFromRegistry(printer, name, &storedSize);
    bool same = stored && storedSize == size && std::memcmp(stored, data, size) == 0;
    if (stored) GlobalFree(stored);
    if (same) return FALSE;
    DWORD rc = SetValue(printer, name, type, data, size);
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    return TRUE;
}

BOOL SetDataToRegistry(HANDLE printer, LPCWSTR name, const void* data, DWORD size) {
    return MySetDataToRegistry(printer, name, REG_BINARY, data, size);
}

BOOL SetStringToRegistry(HANDLE printer, LPCWSTR name, LPCWSTR text) {
    if (!text) return FALSE;
    return MySetDataToRegistry(printer, name, REG_SZ, text, DWORD((lstrlenW(text) + 1) * sizeof(WCHAR)));
}
