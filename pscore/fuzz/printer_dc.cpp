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

namespace {
bool g_open = false;
unsigned g_inputs = 0;
}  // namespace

bool InDocument(HDC dc) {
    if (g_open && ++g_inputs % 128 == 0) EndDocument(dc);
    if (!g_open) {
        DOCINFOW doc{sizeof(DOCINFOW), u"Fuzz", nullptr, nullptr, 0};
        g_open = StartDocW(dc, &doc) > 0;
    }
    return g_open;
}

void EndDocument(HDC dc) {
    if (g_open) EndDoc(dc);
    g_open = false;
    static unsigned documents = 0;
    if (++documents % 16 == 0) std::remove(Port().c_str());
}

}  // namespace fuzzdc
