// A printer DC on the installed "Vantor 9410 PS" (renderhost and pagewriter): one page drawn by a
// function becomes a job file whose PostScript must run in Ghostscript.
#pragma once
#include <cstdlib>
#include <functional>
#include <string>
#include <gtest/gtest.h>

#include "ghostscript.h"
#include "jobstream.h"
#include "test_support.h"
#include "windows.h"
#include "modeldata/modeldata.h"
#include "modeldata/printerdata.h"

class PrintedPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(testsupport::install_printers(), ""); }
    void SetUp() override {
        dc = CreateDCW(u"winspool", u"Vantor 9410 PS", nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override {
        if (dc) {
            DeleteDC(dc);
        }
    }

    static HANDLE OpenThePrinter() {
        HANDLE h = nullptr;
        PRINTER_DEFAULTSW pd{nullptr, nullptr, PRINTER_ALL_ACCESS};
        EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Vantor 9410 PS"), &h, &pd));
        return h;
    }
    // The printer's stored settings: the model's defaults with the printer-font substitution
    // (fSubstituteFonts) on or off; DCs made afterwards use them.
    static void SetSubstitution(int substitute) {
        PrtSettings prt = PrtStickyInitial;
        prt.fSubstituteFonts = substitute;
        HANDLE h = OpenThePrinter();
        EXPECT_TRUE(SavePrinterDataToRegistry(h, &prt, sizeof prt));
        ClosePrinter(h);
    }

    // The whole PostScript of a one-page job drawn by `draw`; the job is named `name`.
    std::string PrintPage(const char* name, const std::function<void()>& draw) {
        const std::string base = name + std::to_string(++jobs);
        const std::string file = testsupport::layer_root() + "/" + base + ".prn";
        std::u16string out = testsupport::W(file);
        std::u16string title = testsupport::W(name);
        DOCINFOW di{sizeof di, title.c_str(), out.c_str(), nullptr, 0};
        EXPECT_GT(StartDocW(dc, &di), 0);
        EXPECT_GT(StartPage(dc), 0);
        draw();
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        std::string bytes, error;
        EXPECT_TRUE(jobstream::ReadFile(file, bytes));
        jobstream::Job job;
        EXPECT_TRUE(jobstream::Parse(bytes, job, error)) << error;
        gstest::GsResult r = gstest::RunProgram(testsupport::layer_root(), base + ".ps", job.postscript);
        EXPECT_TRUE(r.ok()) << r.describe();
        return job.postscript;
    }

    HDC dc = nullptr;
    int jobs = 0;
};
