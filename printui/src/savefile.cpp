// The print-to-file name: a save-file dialog with langpack's texts or the built-in ones.
#include <string>
#include <vector>

#include "setupui.h"
#include "win/commdlg.h"

namespace {
std::u16string Text(const MCB* mcb, UINT id, const char16_t* fallback) {
    WCHAR buf[512] = {};
    int n = mcb->hLangPack ? LoadStringW(mcb->hLangPack, id, buf, 512) : 0;
    return n > 0 ? std::u16string(buf, size_t(n)) : std::u16string(fallback);
}
}  // namespace

// 1 with the chosen path in buffer (256 characters), 0 on cancel or error.
BOOL GetCreateFileName(MCB* mcb, LPWSTR buffer) {
    constexpr DWORD kChars = 256;
    const std::u16string title = Text(mcb, 806, u"Print To File");
    const std::u16string ext = Text(mcb, 807, u"prn");
    std::u16string filter = Text(mcb, 808, u"Prn Files|*.prn|All Files|*.*|");
    for (char16_t& c : filter)
        if (c == u'|') c = 0;
    filter.push_back(0);
    std::vector<WCHAR> file(kChars, 0);
    const std::u16string initial = Text(mcb, 809, u"");
    std::memcpy(file.data(), initial.c_str(), std::min<size_t>(initial.size(), kChars - 1) * sizeof(WCHAR));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = kChars;
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = ext.c_str();
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN |
                OFN_EXPLORER | OFN_LONGNAMES;
    if (GetSaveFileNameW(&ofn)) {
        file[kChars - 1] = 0;
        std::memcpy(buffer, file.data(), kChars * sizeof(WCHAR));
        return TRUE;
    }
    if (CommDlgExtendedError() != 0) {
        const std::u16string text = Text(mcb, 810, u""), caption = Text(mcb, 811, u"");
        MessageBoxW(ofn.hwndOwner, text.c_str(), caption.c_str(), MB_ICONERROR);
    }
    return FALSE;
}
