// A device of the core with one page open whose drawing is bracketed by two comments, so that a
// test reads back exactly what its drawing calls wrote.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "job_fixture.h"
#include "modeldata/uicb.h"
#include "device.h"

namespace jobtest {

class DrawingPageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.ok()); }
    void TearDown() override {
        if (pdev)
            host.Disable(pdev);
    }

    // Enables a device on the model's default DEVMODE as `edit` changes it, then starts the
    // document `title` and a page.
    void OpenPage(const char16_t* title, const std::function<void(DriverDevmode&)>& edit) {
        std::vector<BYTE> dm = host.DefaultDevmode();
        if (edit)
            edit(*reinterpret_cast<DriverDevmode*>(dm.data()));
        pdev = host.Enable(reinterpret_cast<DEVMODEW*>(dm.data()));
        ASSERT_NE(pdev, nullptr);
        so.dhpdev = pdev;
        ThePrinter().bytes.clear();
        ASSERT_TRUE(host.StartDoc(pdev, title));
        ASSERT_TRUE(host.StartPage(pdev));
        Mark();
    }
    // Ends the page and document; the PostScript written since the page opened (`job` gets the
    // whole job's PostScript).
    std::string FinishPage() {
        Mark();
        EXPECT_TRUE(host.SendPage(pdev));
        EXPECT_TRUE(host.EndDoc(pdev));
        std::vector<Record> records;
        std::string data, why;
        EXPECT_TRUE(Unwrap(ThePrinter().bytes, &records, &data, &why)) << why;
        job = PostScriptOf(data);
        size_t a = data.find(kMark[0]), b = data.find(kMark[1]);
        if (a == std::string::npos || b == std::string::npos)
            return {};
        return data.substr(a + strlen(kMark[0]), b - a - strlen(kMark[0]));
    }
    PDEV* Dev() { return reinterpret_cast<PDEV*>(pdev); }

    Host host;
    DHPDEV pdev = nullptr;
    SURFOBJ so{};
    std::string job;

private:
    // Through the header's write callback, as outside bytes enter the stream.
    void Mark() {
        const char* text = kMark[marks++ % 2];
        Dev()->pfnWrite(Dev(), 0, reinterpret_cast<const BYTE*>(text), DWORD(strlen(text)));
    }
    static constexpr const char* kMark[2] = {"%drawing-begins\n", "%drawing-ends\n"};
    int marks = 0;
};

}  // namespace jobtest
