// setupui.DLL loaded from a folder of its own with the recording stand-in panelcore beside it,
// on the installed printers.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "modeldata/mcb.h"
#include "module_folder.h"
#include "test_support.h"
#include "windows.h"

namespace sutest {

// Sets up the shared ground for tests that watch what setupui passes to panelcore. The suite
// copies setupui and a recording module under panelcore's name into this folder; each test then
// loads setupui from there and finds the recorder's functions in the loaded module. Export calls
// into setupui, and Calls reads back what arrived. Since panelcore may not be loaded until setupui
// is first used, SetUp makes one capabilities call when it has to, then clears the record.
constexpr char16_t kFolder[] = u"C:\\RecordedUI";

class RecordedPanel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(testsupport::install_printers(), "");
        testsupport::ModuleFolder folder(kFolder);
        for (const char16_t* file : {u"setupui.DLL", u"langpack.DLL"})
            ASSERT_TRUE(folder.Add(testsupport::driver_directory() + u"\\" + file));
        // The recorder takes the name panelcore.DLL, which is the one setupui loads.
        ASSERT_TRUE(folder.Add(RECPANEL, "panelcore.DLL"));
    }
    void SetUp() override {
        // The full path keeps a copy of setupui in the driver directory from being loaded instead.
        setupui_ = LoadLibraryW((std::u16string(kFolder) + u"\\setupui.DLL").c_str());
        ASSERT_NE(setupui_, nullptr);
        // GetModuleHandleW adds no reference, so this handle must not be freed and is valid only
        // while setupui keeps the module loaded.
        panel_ = GetModuleHandleW((std::u16string(kFolder) + u"\\panelcore.DLL").c_str());
        recCall_ = testsupport::proc<decltype(recCall_)>(panel_, "RecCall");
        recClear_ = testsupport::proc<decltype(recClear_)>(panel_, "RecClear");
        recResult_ = testsupport::proc<decltype(recResult_)>(panel_, "RecSetResult");
        // The first call builds the MCB of a model and loads the stand-in.
        if (!panel_) {
            Capabilities(u"Vantor 9410 PS");
            panel_ = GetModuleHandleW((std::u16string(kFolder) + u"\\panelcore.DLL").c_str());
            recCall_ = testsupport::proc<decltype(recCall_)>(panel_, "RecCall");
            recClear_ = testsupport::proc<decltype(recClear_)>(panel_, "RecClear");
            recResult_ = testsupport::proc<decltype(recResult_)>(panel_, "RecSetResult");
        }
        ASSERT_TRUE(recCall_ && recClear_ && recResult_);
        // Drops the slot call made by the capabilities request above, so tests begin with an empty
        // record.
        recClear_();
    }
    void TearDown() override {
        if (setupui_) FreeLibrary(setupui_);
    }
    template <class F>
    F Export(const char* name) {
        return testsupport::proc<F>(setupui_, name);
    }
    DWORD Capabilities(const char16_t* printer) {
        auto caps = Export<DWORD(WINAPI*)(HANDLE, LPWSTR, WORD, PVOID, PDEVMODEW)>("DrvDeviceCapabilities");
        return caps(nullptr, const_cast<LPWSTR>(printer), DC_COPIES, nullptr, nullptr);
    }
    // The calls recorded since the last clear: {slot, first argument}.
    std::vector<std::pair<int, DWORD>> Calls() {
        std::vector<std::pair<int, DWORD>> out;
        for (int i = 0;; ++i) {
            DWORD first = 0;
            // A negative slot marks the end of the record.
            int slot = recCall_(i, &first);
            if (slot < 0) break;
            out.emplace_back(slot, first);
        }
        return out;
    }
    // The MCB of a model, as its slot 4 call received it.
    MCB* ModelMCB(const char16_t* printer) {
        // Wipes earlier calls so that index 0 belongs to this model; read Calls before using this
        // if they still matter.
        recClear_();
        Capabilities(printer);
        auto calls = Calls();
        return calls.empty() ? nullptr : reinterpret_cast<MCB*>(uintptr_t(calls[0].second));
    }

    HMODULE setupui_ = nullptr;
    HMODULE panel_ = nullptr;
    INT(WINAPI* recCall_)(INT, DWORD*) = nullptr;
    void(WINAPI* recClear_)() = nullptr;
    void(WINAPI* recResult_)(INT, LONG) = nullptr;
};

}  // namespace sutest
