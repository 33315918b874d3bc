// What the common dialogs share: the extended error and the modal run of a dialog of the
// layer's own template.
#pragma once
#include <functional>
#include <string>

#include "dlg_template.h"
#include "win/winuser.h"

namespace user {

// CommDlgExtendedError's code for this thread.
void comdlg_set_error(DWORD code);

// Runs a modal dialog from a template with its owner disabled meanwhile; scripted (when set)
// runs once the window exists. Returns the dialog's result, -1 when it could not be made.
INT_PTR run_common_dialog(const dlgtpl::Writer& t, HWND owner, DLGPROC proc, LPARAM init, const std::u16string& label,
                          const std::function<void(HWND)>& scripted);

}  // namespace user
