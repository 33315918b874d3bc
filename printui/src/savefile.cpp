// The print-to-file name: a save-file dialog with langpack's texts or the built-in ones.
#include <string>
#include <vector>

#include "setupui.h"
#include "win/commdlg.h"

// 1 with the chosen path in buffer (256 characters), 0 on cancel or error.
BOOL GetCreateFileName(MCB* mcb, LPWSTR buffer) {
    constexpr DWORD kChars = 256;
    const std::u16string title = LoadModelText(mcb, 806, u"Print To File");
    const std::u16string ext = LoadModelText(mcb, 807, u"prn");
    std::u16string filter = LoadModelText(mcb, 808, u"Prn Files|*.prn|All Files|*.*|");
    // The dialog wants NUL-separated pairs ended by an empty string: "Prn Files|*.prn|" becomes
    // two NUL-ended strings. The NUL pushed below closes the list even when a translated text
    // lacks the last '|'.
    for (char16_t& c : filter)
        if (c == u'|') c = 0;
    filter.push_back(0);
    std::vector<WCHAR> file(kChars, 0);
    const std::u16string initial = LoadModelText(mcb, 809, u"");
    // Copies at most 255 characters into the zeroed buffer, so the suggested name keeps its NUL.
    std::memcpy(file.data(), initial.c_str(), std::min<size_t>(initial.size(), kChars - 1) * sizeof(WCHAR));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = kChars;
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = ext.c_str();
    // OFN_NOCHANGEDIR matters because the dialog runs inside the printing application, whose
    // current directory must stay as it was.
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN |
                OFN_EXPLORER | OFN_LONGNAMES;
    if (GetSaveFileNameW(&ofn)) {
        file[kChars - 1] = 0;
        // Copies all 256 characters whatever the path's length, so the caller's buffer must hold
        // that many.
        std::memcpy(buffer, file.data(), kChars * sizeof(WCHAR));
        return TRUE;
    }
    // Zero here means that the user cancelled, which needs no message.
    if (CommDlgExtendedError() != 0) {
        const std::u16string text = LoadModelText(mcb, 810, u""), caption = LoadModelText(mcb, 811, u"");
        MessageBoxW(ofn.hwndOwner, text.c_str(), caption.c_str(), MB_ICONERROR);
    }
    return FALSE;
}
