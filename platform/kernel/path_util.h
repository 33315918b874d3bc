// Helpers of the kernel's file and profile services.
#pragma once
#include <string>
#include <string_view>

#include "layer.h"

namespace layer {

}  // namespace layer
