#include "mcb_fixture.h"
#include <cstdlib>
#include <cstring>
#include "module_folder.h"
#include "test_support.h"

ModelFixture::ModelFixture(ModelSide side, bool watermark, INT model) : folder_("modeldata-dm") {
    std::vector<std::string> files = {"modelhost.DLL", "langpack.DLL"};
    files.push_back(side == MODEL_SIDE_UI ? "panelcore.DLL" : "pagewriter.DLL");
    if (watermark) files.push_back(side == MODEL_SIDE_UI ? "stampcore.DLL" : "stampkernel.DLL");
    for (const auto& f : files)
        if (!folder_.Add(STANDIN_DIR "/" + f)) std::abort();
    host_ = folder_.Load("modelhost.DLL");
    if (!host_ || !ModelLibraryInit(side, host_, nullptr)) std::abort();
    const char16_t* names[] = {u"Vantor 9410 PS", u"Vantor 9420 PS", u"Vantor 9430 PS", u"Vantor 9435 PS"};
    // model must be 0 to 3; it indexes the names above unchecked.
    mcb_ = GetModelDataControlBlock(names[model], nullptr, nullptr);
    if (!mcb_) std::abort();
}

ModelFixture::~ModelFixture() {
    ModelLibraryTerm();
    if (host_) FreeLibrary(host_);
}

std::vector<BYTE> ModelFixture::Defaults() const {
    return std::vector<BYTE>(mcb_->pDefaults, mcb_->pDefaults + mcb_->dwUICBSize);
}
