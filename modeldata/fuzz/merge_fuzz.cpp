// Fuzz entry for the DEVMODE merge: the input is the incoming DEVMODE; the result must be a
// valid driver DEVMODE. The MCB is put together by hand (no modules are loaded), so the
// library's own graphics-side evaluator answers the conditions. Built by CMake when the
// compiler is clang; by hand, from the source root:
//   clang++ -m32 -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -Imodeldata/include
//     -Iplatform/include -Iprintui/include modeldata/fuzz/merge_fuzz.cpp modeldata/src/*.cpp
//     -L<build>/bin -lwinplat -Wl,-rpath,<build>/bin -o merge_fuzz
#include <cstdlib>
#include <cstring>
#include <vector>
#include "modeldata/devmode.h"

namespace {

MCB* BuildMCB() {
    static std::vector<BYTE> block;
    const DWORD uicb = kModelUICBSize;
    block.assign(sizeof(MCB) + uicb, 0);
    MCB* m = reinterpret_cast<MCB*>(block.data());
    m->dwTypeId = 105;
    m->dwSize = sizeof(MCB);
    m->dwOSCode = 0x500;
    m->iModelIndex = 0;
    m->iPDLKind = ModelData0.iPDLKind;
    m->dwDevmodeSize = ModelData0.dwDevmodeSize;
    m->dwRunTimeOffset = ModelData0.dwRunTimeOffset;
    m->dwUICBSize = uicb;
    m->pModelData = &ModelData0;
    m->pwszModelName = DeviceNameTable[0].szName;
    m->pDefaults = block.data() + sizeof(MCB);
    CreateDefaultDM(m, 0);
    ModelDMtoUICB(m, m->pDefaults);
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MCB* m = BuildMCB();
    if (size < 72) return 0;
    // The DEVMODE contract: dmSize + dmDriverExtra bytes are readable.
    DEVMODEW head;
    std::memcpy(&head, data, 72);
    size_t total = std::max<size_t>(72, size_t(head.dmSize) + head.dmDriverExtra);
    std::vector<BYTE> q(std::max(total, size), 0);
    std::memcpy(q.data(), data, size);
    std::vector<BYTE> r(m->pDefaults, m->pDefaults + m->dwUICBSize);
    ModelMergeEnvironment(m, r.data(), q.data());
    const DriverDevmode* d = reinterpret_cast<const DriverDevmode*>(r.data());
    if (!IsOurDevmode(m, d) || d->doc.iPaperSize < 0 || d->doc.iPaperSize >= INT(ModelData0.nPapers) ||
        ModelData0.pPapers[d->doc.iPaperSize].dmPaper != d->dm.dmPaperSize || d->dm.dmCopies < 1 ||
        d->dm.dmCopies > 999 || d->hdr.iPrinterIndex != 0)
        std::abort();
    ModelValidateEnvironment(m, r.data());
    return 0;
}
