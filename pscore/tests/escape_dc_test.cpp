// Escapes through a printer DC on an installed "Vantor 9410 PS" (PSHOSTGFX.DLL drives
// pagewriter.DLL): ExtEscape and DrawEscape reach the core's slots, and their effect is read
// from the printer's port.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "printui/escapes.h"
#include "job_fixture.h"
#include "modeldata/uicb.h"
#include "test_support.h"
#include "windows.h"
#include "win/wingdi.h"
#include "win/winspool.h"

using testsupport::W;

namespace {

const char16_t kPrinter[] = u"Vantor 9410 PS";

std::string ReadPort(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class EscapeDC : public ::testing::Test {
protected:
    void SetUp() override {
        port_ = testsupport::layer_root() + "/vantor-escape-port.prn";
        std::string why;
        ASSERT_TRUE(jobtest::InstallHostPrinter(kPrinter, port_, &why)) << why;
        std::remove(port_.c_str());
        dc_ = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
        ASSERT_NE(dc_, nullptr);
    }
    void TearDown() override {
        if (dc_) {
            EXPECT_TRUE(DeleteDC(dc_));
        }
    }

    int Query(DWORD code) { return ExtEscape(dc_, QUERYESCSUPPORT, sizeof code, reinterpret_cast<LPCSTR>(&code), 0, nullptr); }

    std::string port_;
    HDC dc_ = nullptr;
};

TEST_F(EscapeDC, SettingsBlockAndPassthroughThroughExtEscape) {
    EXPECT_EQ(Query(ESCAPE_GET_DEVMODE_SIZE), 1);
    EXPECT_EQ(Query(ESCAPE_JF_SHEET_NUMBER), 1);
    EXPECT_EQ(Query(ESCAPE_RESIDENT_TT_FONTS), 0);
    EXPECT_EQ(Query(SETCOPYCOUNT), 999);
    EXPECT_EQ(DrawEscape(dc_, QUERYESCSUPPORT, 4, "\x14\x10\0\0"), 1);   // ENCAPSULATED_POSTSCRIPT
    EXPECT_EQ(ExtEscape(dc_, 15003, 0, nullptr, 0, nullptr), -1);

    // The settings block: its size, a copy, a refused short read, a changed block sent back.
    int size = ExtEscape(dc_, ESCAPE_GET_DEVMODE_SIZE, 0, nullptr, 0, nullptr);
    ASSERT_EQ(size, static_cast<int>(kModelUICBSize));
    std::vector<char> block(size);
    ASSERT_EQ(ExtEscape(dc_, ESCAPE_GET_DEVMODE, 0, nullptr, size, block.data()), 1);
    EXPECT_EQ(reinterpret_cast<DriverDevmode*>(block.data())->dm.dmSize, 220);
    std::vector<char> part(size - 1, 'z');
    EXPECT_EQ(ExtEscape(dc_, ESCAPE_GET_DEVMODE, 0, nullptr, size - 1, part.data()), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(part, std::vector<char>(size - 1, 'z'));
    // Copies as the interface side changes them: the public field with its setting.
    reinterpret_cast<DriverDevmode*>(block.data())->doc.iCopies = 2;
    reinterpret_cast<DriverDevmode*>(block.data())->dm.dmCopies = 2;
    EXPECT_EQ(ExtEscape(dc_, ESCAPE_SET_DEVMODE, size - 1, block.data(), 0, nullptr), 0);
    ASSERT_EQ(ExtEscape(dc_, ESCAPE_SET_DEVMODE, size, block.data(), 0, nullptr), 1);

    DOCINFOW doc{sizeof doc, u"Escapes", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc_, &doc), 0);
    ASSERT_GT(StartPage(dc_), 0);
    const std::string mark = "0 0 moveto 72 72 lineto stroke\n";
    std::string in = std::string(1, static_cast<char>(mark.size())) + '\0' + mark;
    EXPECT_EQ(ExtEscape(dc_, PASSTHROUGH, static_cast<int>(in.size()), in.data(), 0, nullptr),
              static_cast<int>(mark.size()));
    EXPECT_EQ(ExtEscape(dc_, PASSTHROUGH, 1, in.data(), 0, nullptr), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ASSERT_GT(EndPage(dc_), 0);
    ASSERT_GT(EndDoc(dc_), 0);

    std::vector<jobtest::Record> records;
    std::string data, why;
    ASSERT_TRUE(jobtest::Unwrap(ReadPort(port_), &records, &data, &why)) << why;
    size_t page = data.find("%%Page:1 1\n");
    ASSERT_NE(page, std::string::npos);
    EXPECT_NE(data.find("2 #C\n", page), std::string::npos);
    EXPECT_NE(data.find(mark, page), std::string::npos);
    EXPECT_EQ(jobtest::GsPageCount(jobtest::PostScriptOf(data), "escape-dc.ps", &why), 1) << why;
}

}  // namespace
