// The common controls' window classes (registered once, for every module).
#pragma once

namespace user {

void register_common_controls();
void register_updown();
void register_trackbar();
void register_treeview();

}  // namespace user

#include "win/commctrl.h"

namespace user {

// A common control keeps its state in its first extra word: made at WM_NCCREATE, freed by
// free_control_state at WM_NCDESTROY. Null outside that span.
template <class T>
T* control_state(HWND h, UINT msg) {
    if (msg == WM_NCCREATE) SetWindowLongW(h, 0, LONG(reinterpret_cast<uintptr_t>(new T)));
    return reinterpret_cast<T*>(GetWindowLongW(h, 0));
}
template <class T>
void free_control_state(HWND h) {
    delete reinterpret_cast<T*>(GetWindowLongW(h, 0));
    SetWindowLongW(h, 0, 0);
}
// Registers a common control's global class with the word for its state.
void register_control_class(LPCWSTR name, WNDPROC proc, UINT style);

// The size of an image list's images; false for a handle that is not an image list.
bool imagelist_size(HIMAGELIST list, int& cx, int& cy);

}  // namespace user
