// What the window manager reports to the test support (testing.cpp).
#pragma once
#include <string>

#include "win/types.h"
#include "win/user_testing.h"

namespace user {

// A failure of the running test (nothing waits for ever): reported to the test's handler.
void testing_fail(const std::string& what);
// The call log (MessageBeep, WinHelpW ...) and the debug output kept for tests.
void testing_log_call(const std::string& line);
void testing_log_debug(const std::string& line);
// Whether tests drive the layer (modal loops run steps instead of waiting).
bool testing_active();
// Runs the test's next step for an idle modal loop of dlg; false (after reporting the failure
// with the window tree) when no step is left.
bool testing_run_step(HWND dlg);
// A message box just created: its scripted answer (or -1 after reporting an unexpected box);
// false when tests are not running.
bool testing_box(HWND box, const std::u16string& caption, const std::u16string& text, UINT flags, int& answer);

// A file dialog just created: true with the scripted answer (a cancel after reporting an
// unexpected dialog); false when tests are not running.
bool testing_file_dialog(HWND dlg, const std::u16string& title, bool save, winlayer::FileDialogAnswer& answer);
// A font or colour dialog just created: as testing_file_dialog.
bool testing_font_dialog(HWND dlg, winlayer::FontDialogAnswer& answer);
bool testing_color_dialog(HWND dlg, winlayer::ColorDialogAnswer& answer);
// ShellExecuteW's scripted answer.
int testing_shell_answer();
// The next scripted MCI answer; false when none is queued.
bool testing_mci_answer(winlayer::MciAnswer& answer);

}  // namespace user
