// Help and the shell: WinHelpW, HtmlHelpW and ShellExecuteW are recorded in the call log and
// open nothing, start no program and touch no file.
#include <cstdio>

#include "layer.h"
#include "testing_impl.h"
#include "win/shellapi.h"
#include "win/winuser.h"

namespace {

std::string text(LPCWSTR s) { return s ? layer::to_utf8(std::u16string(s)) : std::string(); }

// A help call's data: a HelpMap (pairs of control id and context id ending in 0) for the
// context-menu and WM_HELP commands, else the number.
std::string help_data(bool help_map, ULONG_PTR data) {
    char b[32];
    if (!help_map) {
        std::snprintf(b, sizeof b, "%u", unsigned(data));
        return b;
    }
    const DWORD* map = reinterpret_cast<const DWORD*>(data);
    std::string out = "[";
    for (int i = 0; map && i < 512 && map[0]; ++i, map += 2) {
        std::snprintf(b, sizeof b, "%s%u:%u", i ? " " : "", map[0], map[1]);
        out += b;
    }
    return out + "]";
}

void log_help(const char* fn, LPCWSTR file, UINT command, bool help_map, ULONG_PTR data) {
    char b[32];
    std::snprintf(b, sizeof b, ", %u, ", command);
    user::testing_log_call(std::string(fn) + "(" + text(file) + b + help_data(help_map, data) + ")");
}

}  // namespace

WINBASEAPI BOOL WINAPI WinHelpW(HWND, LPCWSTR file, UINT command, ULONG_PTR data) {
    log_help("WinHelpW", file, command, command == HELP_WM_HELP || command == HELP_CONTEXTMENU, data);
    return TRUE;
}

WINBASEAPI HWND WINAPI HtmlHelpW(HWND, LPCWSTR file, UINT command, DWORD_PTR data) {
    log_help("HtmlHelpW", file, command, command == HH_TP_HELP_CONTEXTMENU || command == HH_TP_HELP_WM_HELP, data);
    return nullptr;
}

WINBASEAPI HINSTANCE WINAPI ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                                          LPCWSTR directory, INT show) {
    char b[32];
    std::snprintf(b, sizeof b, ", %d)", show);
    user::testing_log_call("ShellExecuteW(" + text(operation) + ", " + text(file) + ", " + text(parameters) + ", " +
                           text(directory) + b);
    return reinterpret_cast<HINSTANCE>(uintptr_t(user::testing_shell_answer()));
}
