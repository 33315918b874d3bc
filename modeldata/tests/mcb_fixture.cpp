#include "mcb_fixture.h"
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "test_support.h"

namespace fs = std::filesystem;

ModelFixture::ModelFixture(ModelSide side, bool watermark, INT model) {
    char tmpl[] = "/tmp/modeldata-dm-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir_ = tmpl;
    std::vector<std::string> files = {"modelhost.DLL", "langpack.DLL"};
    files.push_back(side == MODEL_SIDE_UI ? "panelcore.DLL" : "pagewriter.DLL");
    if (watermark) files.push_back(side == MODEL_SIDE_UI ? "stampcore.DLL" : "stampkernel.DLL");
    for (const auto& f : files) fs::copy_file(fs::path(STANDIN_DIR) / f, fs::path(dir_) / f);
    host_ = LoadLibraryW(testsupport::W(dir_ + "/modelhost.DLL").c_str());
    if (!host_ || !ModelLibraryInit(side, host_, nullptr)) std::abort();
    const char16_t* names[] = {u"Vantor 9410 PS", u"Vantor 9420 PS", u"Vantor 9430 PS", u"Vantor 9435 PS"};
    mcb_ = GetModelDataControlBlock(names[model], nullptr, nullptr);
    if (!mcb_) std::abort();
}

ModelFixture::~ModelFixture() {
    ModelLibraryTerm();
    if (host_) FreeLibrary(host_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::vector<BYTE> ModelFixture::Defaults() const {
    return std::vector<BYTE>(mcb_->pDefaults, mcb_->pDefaults + mcb_->dwUICBSize);
}
