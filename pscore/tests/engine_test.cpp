// Jobs through the engine layer: a printer DC on an installed "Vantor 9410 PS" whose graphics
// DLL (PSHOSTGFX.DLL) drives pagewriter.DLL; the job stream is read from the printer's port.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "job_fixture.h"
#include "test_support.h"
#include "windows.h"
#include "win/wingdi.h"
#include "win/winspool.h"

using testsupport::W;

namespace {

const char16_t kPrinter[] = u"Vantor 9410 PS";
const std::string kUEL = "\x1B%-12345X";

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

using testsupport::Count;

class EngineJob : public ::testing::Test {
protected:
    void SetUp() override {
        port_ = testsupport::layer_root() + "/vantor-port.prn";
        std::string why;
        ASSERT_TRUE(jobtest::InstallHostPrinter(kPrinter, port_, &why)) << why;
    }

    // Prints documents of the given page counts on one DC; returns the port file after each.
    std::vector<std::string> Print(const std::vector<int>& documents) {
        std::vector<std::string> jobs;
        HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
        EXPECT_NE(dc, nullptr);
        if (!dc)
            return jobs;
        for (int pages : documents) {
            std::remove(port_.c_str());
            DOCINFOW doc{sizeof doc, u"Report", nullptr, nullptr, 0};
            EXPECT_GT(StartDocW(dc, &doc), 0);
            for (int i = 0; i < pages; ++i) {
                EXPECT_GT(StartPage(dc), 0);
                EXPECT_GT(EndPage(dc), 0);
            }
            EXPECT_GT(EndDoc(dc), 0);
            jobs.push_back(ReadFile(port_));
        }
        EXPECT_TRUE(DeleteDC(dc));
        return jobs;
    }

    std::string port_;
};

TEST_F(EngineJob, ThreePagesThenNoneThenTwoOnOneDC) {
    std::vector<std::string> jobs = Print({3, 0, 2});
    ASSERT_EQ(jobs.size(), 3u);
    std::vector<std::string> data(3);
    for (int i = 0; i < 3; ++i) {
        std::vector<jobtest::Record> records;
        std::string why;
        ASSERT_TRUE(jobtest::Unwrap(jobs[i], &records, &data[i], &why)) << i << ": " << why;
        ASSERT_FALSE(records.empty()) << i;
    }
    for (int i : {0, 2}) {
        const std::string& d = data[i];
        EXPECT_EQ(d.rfind(kUEL + "@PJL JOB\n", 0), 0u) << i;
        EXPECT_NE(d.find("@PJL ENTER LANGUAGE = POSTSCRIPT \n%!PS-Adobe-3.0\n%%Creator: VKM PS NT\r\n"), std::string::npos);
        EXPECT_NE(d.find("%%BeginResource: procset VKM_PS_97"), std::string::npos);
        EXPECT_NE(d.find("%%Trailer\nend end \n%%Pages: " + std::to_string(i == 0 ? 3 : 2) + "\n%%EOF\n"),
                  std::string::npos);
        EXPECT_EQ(d.substr(d.size() - kUEL.size()), kUEL);
    }
    EXPECT_EQ(Count(data[0], "%%Page:"), 3u);
    EXPECT_EQ(Count(data[2], "%%Page:"), 2u);
    EXPECT_EQ(data[1], "");
    std::string why;
    EXPECT_EQ(jobtest::GsPageCount(jobtest::PostScriptOf(data[0]), "engine3.ps", &why), 3) << why;
    EXPECT_EQ(jobtest::GsPageCount(jobtest::PostScriptOf(data[2]), "engine2.ps", &why), 2) << why;
}

// A graphics DLL whose table has no drawing entries: GDI's drawing calls fail and write nothing.
TEST_F(EngineJob, DrawingWithoutTheDriversEntriesFails) {
    HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::remove(port_.c_str());
    DOCINFOW doc{sizeof doc, u"Report", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    SetLastError(0);
    EXPECT_TRUE(MoveToEx(dc, 10, 10, nullptr));
    EXPECT_FALSE(LineTo(dc, 123, 456));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_FALSE(Rectangle(dc, 10, 10, 100, 100));
    EXPECT_FALSE(PatBlt(dc, 10, 10, 100, 100, PATCOPY));
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    std::string job = ReadFile(port_);
    EXPECT_NE(job.find("%%EOF"), std::string::npos);
    EXPECT_EQ(job.find("123 456 L"), std::string::npos);
    EXPECT_EQ(job.find(" B\n"), std::string::npos);
}
}  // namespace
