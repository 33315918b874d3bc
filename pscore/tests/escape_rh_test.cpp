// Escapes through the installed driver: renderhost.DLL answers its own escapes and forwards
// the others to pagewriter's slots; the job is read from the output file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "printui/escapes.h"
#include "job_fixture.h"
#include "modeldata/uicb.h"
#include "test_support.h"
#include "windows.h"
#include "win/wingdi.h"

using testsupport::W;

namespace {

std::string ReadPort(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The installed driver: renderhost forwards the escapes it does not answer
// itself to pagewriter's slots.
TEST(EscapeRenderhost, EscapesReachTheCoreThroughRenderhost) {
    ASSERT_EQ(testsupport::install_printers(), "");
    HDC dc = CreateDCW(u"winspool", u"Vantor 9420 PS", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DWORD code = ESCAPE_FAX_DATA;
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&code), 0, nullptr), 1);
    code = ESCAPE_JF_AVAILABLE;
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&code), 0, nullptr), 0);
    int size = ExtEscape(dc, ESCAPE_GET_DEVMODE_SIZE, 0, nullptr, 0, nullptr);
    ASSERT_GT(size, 0);
    std::vector<char> block(size);
    EXPECT_EQ(ExtEscape(dc, ESCAPE_GET_DEVMODE, 0, nullptr, size, block.data()), 1);
    EXPECT_EQ(reinterpret_cast<DriverDevmode*>(block.data())->dm.dmSize, 220);

    const std::string out = testsupport::layer_root() + "/renderhost-escape.prn";
    std::u16string target = W(out);
    DOCINFOW doc{sizeof doc, u"Escapes", target.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    const std::string mark = "0 0 moveto 72 72 lineto stroke\n";
    std::string in = std::string(1, static_cast<char>(mark.size())) + '\0' + mark;
    EXPECT_EQ(ExtEscape(dc, PASSTHROUGH, static_cast<int>(in.size()), in.data(), 0, nullptr),
              static_cast<int>(mark.size()));
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));

    // The port gets the printer's stream as it is.
    std::string data = ReadPort(out), why;
    EXPECT_EQ(data.rfind("\x1B%-12345X@PJL JOB\n", 0), 0u);
    EXPECT_NE(data.find("%%Page:1 1\n"), std::string::npos);
    EXPECT_NE(data.find(mark), std::string::npos);
    EXPECT_EQ(jobtest::GsPageCount(jobtest::PostScriptOf(data), "renderhost-escape.ps", &why), 1) << why;
}

}  // namespace
