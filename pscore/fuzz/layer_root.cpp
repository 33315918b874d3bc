#include <cstdlib>

#include "fuzz_device.h"

namespace fuzzcore {

void UseLayerRoot() {
    if (std::getenv("WINLAYER_ROOT")) return;
    static char tmpl[] = "/tmp/vantor-fuzz-XXXXXX";
    if (const char* dir = mkdtemp(tmpl)) setenv("WINLAYER_ROOT", dir, 1);
}

}  // namespace fuzzcore
