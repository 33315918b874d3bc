// Private settings out of their sets, through the installed driver: a DEVMODE given at CreateDC
// or ResetDC, and a settings block sent with ESCAPE_SET_DEVMODE.  Every job either runs in
// Ghostscript or its EndDoc fails; never success with a broken stream.
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>
#include <gtest/gtest.h>

#include "ghostscript.h"
#include "modeldata/devmode.h"
#include "modeldata/uicb.h"
#include "settings_job.h"
#include "test_support.h"

namespace {

using settingsjob::PutInt;
using settingsjob::Result;

class SettingsRepair : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(testsupport::install_printers(), "");
        Block() = settingsjob::DefaultBlock();
        ASSERT_EQ(Block().size(), size_t(kModelUICBSize));   // no graphics-side add-on is installed
    }
    static void TearDownTestSuite() { std::remove(JobFile().c_str()); }

    // The device's settings block as the driver builds it by default.
    static std::vector<BYTE>& Block() {
        static std::vector<BYTE> b;
        return b;
    }
    // The job file: in memory when the machine has /dev/shm (thousands of jobs are written).
    static const std::string& JobFile() {
        static const std::string file = access("/dev/shm", W_OK) == 0
                                            ? "/dev/shm/vantor-repair-" + std::to_string(getpid()) + ".prn"
                                            : testsupport::layer_root() + "/repair.prn";
        return file;
    }
    Result Print(const std::vector<BYTE>* block, settingsjob::Way way, int pages = 1) {
        Result r = settingsjob::Print(JobFile(), block, way, pages);
        EXPECT_EQ(r.error, "");
        return r;
    }

    // A job that printed runs in Ghostscript (once for each distinct stream).
    void ExpectRuns(const Result& r, const std::string& what) {
        if (!r.printed) return;   // a failed EndDoc is an answer
        if (!seen_.insert(r.postscript).second) return;
        gstest::GsResult gs = gstest::RunProgram(testsupport::layer_root(), "repair.ps", r.postscript);
        EXPECT_TRUE(gs.ok()) << what << ": " << gs.describe();
    }

    std::set<std::string> seen_;
};

// Each private field of the settings block set to values outside its set: negative, huge and
// one past its list (the document fields in the DEVMODE at CreateDC, the printer fields in
// the block sent with ESCAPE_SET_DEVMODE).
TEST_F(SettingsRepair, EveryFieldOutOfItsSet) {
    const Result reference = Print(nullptr, settingsjob::AT_CREATEDC);
    ASSERT_TRUE(reference.printed);
    ExpectRuns(reference, "defaults");
    const DWORD printerOffset = DWORD(settingsjob::DevmodeOf(Block()).size());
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
            const DWORD at = (printer ? printerOffset : 0) + row->dwOffset;
            if (type == WINI_WORD) {
                SHORT s = SHORT(v < -0x8000 ? -0x8000 : v > 0x7FFF ? 0x7FFF : v);
                std::memcpy(block.data() + at, &s, sizeof s);
            } else {
                PutInt(block, at, v);
            }
            ExpectRuns(Print(&block, printer ? settingsjob::AT_SET_DEVMODE : settingsjob::AT_CREATEDC), what);
            ++cases;
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(cases, 1000);
}

// The run-time state of a font-download DC, a negative forms size, a gamma below its range and
// random private words, given at CreateDC, by ResetDC between two pages and by
// ESCAPE_SET_DEVMODE: two pages, the trailer and the universal exit that closes a job opened with
// one, or a failed EndDoc. A job begun with the PJL header keeps it to its end when a reset
// switches the PJL commands off, and a job begun as ordinary output stays one when a reset asks
// for encapsulated output (whose first sheet ends it).
TEST_F(SettingsRepair, ResetDcAndSetDevmodeKeepTheJobWhole) {
    const DWORD doc = kDocSettingsOffset;
    std::vector<std::function<void(std::vector<BYTE>&)>> edits = {
        [&](std::vector<BYTE>& b) { PutInt(b, doc + offsetof(DocSettings, fDownloadingFont), 1); },
        [&](std::vector<BYTE>& b) { PutInt(b, doc + offsetof(DocSettings, iMacroFileSize), -5); },
        [&](std::vector<BYTE>& b) { PutInt(b, doc + offsetof(DocSettings, iGammaLevel), -1); },
        [&](std::vector<BYTE>& b) { PutInt(b, doc + offsetof(DocSettings, iPJLCommand), 0); },
        [&](std::vector<BYTE>& b) { PutInt(b, doc + offsetof(DocSettings, iOutputDestination), 1); },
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
        for (settingsjob::Way way : {settingsjob::AT_CREATEDC, settingsjob::AT_RESETDC, settingsjob::AT_SET_DEVMODE}) {
            SCOPED_TRACE(way);
            Result r = Print(&block, way, 2);
            EXPECT_TRUE(r.reset);
            if (!r.printed) continue;
            const bool encapsulated = r.postscript.compare(0, 24, "%!PS-Adobe-3.0 EPSF-3.0\n") == 0;
            EXPECT_EQ(r.pages, encapsulated ? 1 : 2);
            EXPECT_NE(r.postscript.find("%%Trailer"), std::string::npos);
            EXPECT_EQ(r.ended, r.opened);
            // A reset comes after the job began with the printer's own settings.
            if (way == settingsjob::AT_RESETDC) {
                EXPECT_TRUE(r.ended);
                EXPECT_FALSE(encapsulated);
            }
            ExpectRuns(r, "edit " + std::to_string(i));
        }
    }
}

}  // namespace
