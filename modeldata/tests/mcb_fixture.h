// An MCB built from the stand-in modules in a folder of their own, for the tests of the
// functions that take one.
#pragma once
#include <string>
#include <vector>
#include "modeldata/devmode.h"
#include "module_folder.h"

class ModelFixture {
public:
    // Builds model `model`'s MCB on `side` with panelcore or pagewriter, langpack (with the
    // paper names) and, when asked, the side's watermark add-on.
    explicit ModelFixture(ModelSide side = MODEL_SIDE_UI, bool watermark = true, INT model = 0);
    ~ModelFixture();
    MCB* mcb() const { return mcb_; }
    // A fresh settings block of the MCB's size holding the defaults.
    std::vector<BYTE> Defaults() const;

private:
    testsupport::ModuleFolder folder_;
    HMODULE host_ = nullptr;
    MCB* mcb_ = nullptr;
};

inline DriverDevmode* AsDM(std::vector<BYTE>& b) { return reinterpret_cast<DriverDevmode*>(b.data()); }
