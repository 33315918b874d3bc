#include "printer_dc.h"

#include <cstdio>
#include <string>

#include "fuzz_device.h"
#include "job_fixture.h"
#include "test_support.h"

namespace fuzzdc {
namespace {

std::string Port() { return testsupport::layer_root() + "/fuzz-port.prn"; }

}  // namespace

HDC PrinterDC() {
    static HDC dc = [] {
        fuzzcore::UseLayerRoot();
        std::string why;
        if (!jobtest::InstallHostPrinter(u"Vantor 9410 PS", Port(), &why)) {
            std::fprintf(stderr, "fuzz: no printer: %s\n", why.c_str());
            return HDC(nullptr);
        }
        return CreateDCW(u"winspool", u"Vantor 9410 PS", nullptr, nullptr);
    }();
    return dc;
}

void TrimPort() {
    static unsigned documents = 0;
    if (++documents % 64 == 0) std::remove(Port().c_str());
}

}  // namespace fuzzdc
