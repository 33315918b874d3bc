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

// The size of an image list's images; false for a handle that is not an image list.
bool imagelist_size(HIMAGELIST list, int& cx, int& cy);

}  // namespace user
