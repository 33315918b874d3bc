// Private settings out of their sets, through the installed driver: a DEVMODE given at CreateDC
// or ResetDC, and a settings block sent with ESCAPE_SET_DEVMODE.  Every job either runs in
// Ghostscript or its EndDoc fails; never success with a broken stream.
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>
#include <gtest/gtest.h>

#include "printui/escapes.h"
#include "ghostscript.h"
#include "jobstream.h"
#include "modeldata/devmode.h"
#include "modeldata/uicb.h"
#include "test_support.h"
#include "windows.h"

namespace {

constexpr char16_t kPrinter[] = u"Vantor 9410 PS";

struct Result {
    bool printed = false;       // EndDoc succeeded
    std::string postscript;     // the job's PostScript
    int pages = 0;              // "%%Page:" comments
    bool ended = false;         // the job ends with the universal exit
};

class SettingsRepair : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string cmd = "'" + testsupport::module_path("prnctl") + "' install >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        int size = ExtEscape(dc, ESCAPE_GET_DEVMODE_SIZE, 0, nullptr, 0, nullptr);
        ASSERT_EQ(size, int(kModelUICBSize));   // no graphics-side add-on is installed
        Block().resize(size_t(size));
        ASSERT_EQ(ExtEscape(dc, ESCAPE_GET_DEVMODE, 0, nullptr, size, reinterpret_cast<LPSTR>(Block().data())), 1);
        DeleteDC(dc);
    }
    // The device's settings block as the driver builds it by default.
    static std::vector<BYTE>& Block() {
        static std::vector<BYTE> b;
        return b;
    }
    static DWORD DevmodeSize() {
        const DEVMODEW* dm = reinterpret_cast<const DEVMODEW*>(Block().data());
        return DWORD(dm->dmSize) + dm->dmDriverExtra;
    }
    static DWORD PrinterOffset() { return DevmodeSize(); }

    // A job of `pages` pages, each with a filled rectangle and a small image, on a DC created
    // with `devmode`; `setup` runs before StartDoc, `between` between the pages.
    Result Print(const std::vector<BYTE>* devmode, int pages = 1, const std::function<void(HDC&)>& setup = nullptr,
                 const std::function<void(HDC&)>& between = nullptr) {
        Result res;
        HDC dc = CreateDCW(u"winspool", kPrinter, nullptr,
                           devmode ? reinterpret_cast<const DEVMODEW*>(devmode->data()) : nullptr);
        EXPECT_NE(dc, nullptr);
        if (!dc) return res;
        if (setup) setup(dc);
        const std::string& file = JobFile();
        std::remove(file.c_str());
        std::u16string out = testsupport::W(file);
        DOCINFOW di{sizeof di, u"Repair", out.c_str(), nullptr, 0};
        bool ok = StartDocW(dc, &di) > 0;
        BYTE pixels[16] = {0x00, 0x40, 0x80, 0xFF, 0x10, 0x20, 0x30, 0x40, 0xFF, 0x80, 0x40, 0x00, 1, 2, 3, 4};
        BITMAPINFOHEADER bih{sizeof bih, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        for (int p = 0; ok && p < pages; ++p) {
            if (p && between) between(dc);
            ok = StartPage(dc) > 0;
            PatBlt(dc, 100, 100, 200, 100, BLACKNESS);
            StretchDIBits(dc, 300, 300, 40, 40, 0, 0, 2, 2, pixels, reinterpret_cast<BITMAPINFO*>(&bih),
                          DIB_RGB_COLORS, SRCCOPY);
            ok = ok && EndPage(dc) > 0;
        }
        res.printed = ok && EndDoc(dc) > 0;
        if (!ok) AbortDoc(dc);
        DeleteDC(dc);
        if (!res.printed) return res;
        std::string bytes, error;
        jobstream::Job job;
        EXPECT_TRUE(jobstream::ReadFile(file, bytes));
        EXPECT_TRUE(jobstream::Parse(bytes, job, error)) << error;
        res.postscript = job.postscript;
        for (size_t at = 0; (at = job.postscript.find("\n%%Page:", at)) != std::string::npos; ++at)
            if (job.postscript.compare(at, 9, "\n%%Pages:") != 0) ++res.pages;
        res.ended = job.data.size() >= 9 && job.data.compare(job.data.size() - 9, 9, "\x1b%-12345X") == 0;
        return res;
    }

    // A job that printed runs in Ghostscript (once for each distinct stream).
    void ExpectRuns(const Result& r, const std::string& what) {
        if (!r.printed) return;   // a failed EndDoc is an answer
        if (!seen_.insert(r.postscript).second) return;
        gstest::GsResult gs = gstest::RunProgram(testsupport::layer_root(), "repair.ps", r.postscript);
        EXPECT_TRUE(gs.ok()) << what << ": " << gs.describe();
    }

    static void PutInt(std::vector<BYTE>& b, DWORD at, INT v) { std::memcpy(b.data() + at, &v, sizeof v); }

    // The job file: in memory when the machine has /dev/shm (thousands of jobs are written).
    static const std::string& JobFile() {
        static const std::string file = access("/dev/shm", W_OK) == 0
                                            ? "/dev/shm/vantor-repair-" + std::to_string(getpid()) + ".prn"
                                            : testsupport::layer_root() + "/repair.prn";
        return file;
    }
    static void TearDownTestSuite() { std::remove(JobFile().c_str()); }

    std::set<std::string> seen_;
};

// Each private field of the settings block set to values outside its set: negative, huge and
// one past its list (the document fields in the DEVMODE at CreateDC, the printer fields in
// the block sent with ESCAPE_SET_DEVMODE).
TEST_F(SettingsRepair, EveryFieldOutOfItsSet) {
    const Result reference = Print(nullptr);
    ASSERT_TRUE(reference.printed);
    ExpectRuns(reference, "defaults");
    int cases = 0;
    for (const WinIniRow* row = WinIniTable; row->dwType != WINI_END; ++row) {
        const bool printer = (row->dwType & WINI_PRTSTICKY) != 0;
        const DWORD type = row->dwType & ~WINI_PRTSTICKY;
        if (type != WINI_INT && type != WINI_FLAG && type != WINI_WORD) continue;
        if (!printer && row->dwOffset < kDocSettingsOffset) continue;   // the private header
        std::vector<INT> values = {-1, 0x7FFFFFFF, INT(0x80000000)};
        LONG lo, hi;
        const DWORD areaOffset = printer ? row->dwOffset : row->dwOffset - kDocSettingsOffset;
        if (ModelSettingRange(printer, areaOffset, &lo, &hi) && hi < 0x7FFFFFFF) values.push_back(hi + 1);
        else if (type == WINI_FLAG) values.push_back(2);
        for (INT v : values) {
            const std::string what = std::string(row->pszName) + " = " + std::to_string(v);
            SCOPED_TRACE(what);
            std::vector<BYTE> block = Block();
            const DWORD at = (printer ? PrinterOffset() : 0) + row->dwOffset;
            if (type == WINI_WORD) {
                SHORT s = SHORT(v < -0x8000 ? -0x8000 : v > 0x7FFF ? 0x7FFF : v);
                std::memcpy(block.data() + at, &s, sizeof s);
            } else {
                PutInt(block, at, v);
            }
            Result r;
            if (printer) {
                r = Print(nullptr, 1, [&](HDC& dc) {
                    ASSERT_EQ(ExtEscape(dc, ESCAPE_SET_DEVMODE, int(block.size()),
                                        reinterpret_cast<LPCSTR>(block.data()), 0, nullptr),
                              1);
                });
            } else {
                std::vector<BYTE> dm(block.begin(), block.begin() + DevmodeSize());
                r = Print(&dm);
            }
            ExpectRuns(r, what);
            ++cases;
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(cases, 1000);
    std::printf("%d cases, %zu distinct streams\n", cases, seen_.size());
}

// The run-time state of a font-download DC, a negative forms size, a gamma below its range and
// random private words, given at CreateDC, by ResetDC between two pages and by
// ESCAPE_SET_DEVMODE: two pages, the trailer and the universal exit, or a failed EndDoc.
TEST_F(SettingsRepair, ResetDcAndSetDevmodeKeepTheJobWhole) {
    const DWORD doc = kDocSettingsOffset;
    std::vector<std::function<void(std::vector<BYTE>&)>> edits = {
        [&](std::vector<BYTE>& b) { PutInt(b, doc + offsetof(DocSettings, fDownloadingFont), 1); },
        [&](std::vector<BYTE>& b) { PutInt(b, doc + offsetof(DocSettings, iMacroFileSize), -5); },
        [&](std::vector<BYTE>& b) { PutInt(b, doc + offsetof(DocSettings, iGammaLevel), -1); },
    };
    std::mt19937 random(15);
    for (int i = 0; i < 12; ++i) {
        edits.push_back([&random](std::vector<BYTE>& b) {
            const DWORD size = DWORD(b.size());
            for (int n = 0; n < 64; ++n) {
                DWORD at = kDocSettingsOffset + random() % (size - kDocSettingsOffset - 4);
                PutInt(b, at & ~3u, INT(random()));
            }
        });
    }
    for (size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<BYTE> block = Block();
        edits[i](block);
        std::vector<BYTE> dm(block.begin(), block.begin() + DevmodeSize());
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(way == 0 ? "CreateDC" : way == 1 ? "ResetDC" : "ESCAPE_SET_DEVMODE");
            Result r;
            if (way == 0) {
                r = Print(&dm, 2);
            } else if (way == 1) {
                r = Print(nullptr, 2, nullptr, [&](HDC& dc) {
                    HDC same = ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(dm.data()));
                    EXPECT_EQ(same, dc);
                });
            } else {
                r = Print(nullptr, 2, [&](HDC& dc) {
                    ExtEscape(dc, ESCAPE_SET_DEVMODE, int(block.size()), reinterpret_cast<LPCSTR>(block.data()), 0,
                              nullptr);
                });
            }
            if (!r.printed) continue;
            EXPECT_EQ(r.pages, 2);
            EXPECT_NE(r.postscript.find("%%Trailer"), std::string::npos);
            EXPECT_TRUE(r.ended);
            ExpectRuns(r, "edit " + std::to_string(i));
        }
    }
}

}  // namespace
