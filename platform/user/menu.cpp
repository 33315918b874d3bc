// Menus and the system menu popup.
#include "layer.h"
#include "user_impl.h"

namespace user {

void track_system_menu(HWND top, POINT at) {}

LRESULT WINAPI menu_class_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

}  // namespace user

WINBASEAPI HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    layer::set_error(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}
