// Escapes through pagewriter's slots 18 and 19: support answers, buffer sizes, and each escape's
// effect on the job stream, read back and run through Ghostscript.
#include <gtest/gtest.h>

#include <cstring>

#include "escapes.h"
#include "gfxhost/modelhooks.h"
#include "job_fixture.h"
#include "modeldata/uicb.h"
#include "pdev.h"
#include "psdevice.h"
#include "modeldata/programs.h"
#include "win/wingdi.h"

using jobtest::Host;

namespace {

constexpr ULONG kFail = static_cast<ULONG>(-1);
const std::string kUEL = "\x1B%-12345X";

size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += what.size())
        ++n;
    return n;
}

// The plain data of a framed stream.
std::string DataOf(const std::string& raw) {
    std::vector<jobtest::Record> records;
    std::string data, why;
    EXPECT_TRUE(jobtest::Unwrap(raw, &records, &data, &why)) << why;
    return data;
}

std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

template <typename T>
std::string Pod(const T& v) {
    return Bytes(&v, sizeof v);
}

std::string U16(USHORT v) { return Pod(v); }
std::string U32(DWORD v) { return Pod(v); }

// Passthrough data: u16 count, then the bytes.
std::string Counted(const std::string& bytes) { return U16(static_cast<USHORT>(bytes.size())) + bytes; }

int Pages(const std::string& data, const std::string& name) {
    std::string why;
    int pages = jobtest::GsPageCount(data, name, &why);
    EXPECT_GE(pages, 0) << why;
    return pages;
}

class CoreEscape : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        jobtest::ThePrinter().bytes.clear();
    }
    void TearDown() override {
        if (pdev)
            host.Disable(pdev);
    }

    // A device of the model's defaults with passthrough escapes allowed (or not).
    void Enable(bool passThrough = true, void (*change)(DriverDevmode*) = nullptr) {
        std::vector<BYTE> dm = host.DefaultDevmode();
        auto* d = reinterpret_cast<DriverDevmode*>(dm.data());
        d->doc.fPassThrough = passThrough ? 1 : 0;
        if (change)
            change(d);
        pdev = host.Enable(reinterpret_cast<DEVMODEW*>(dm.data()), &gdi);
        ASSERT_NE(pdev, nullptr);
        so.dhpdev = pdev;
        so.hdev = reinterpret_cast<HDEV>(1);
    }
    PDEV* dev() { return reinterpret_cast<PDEV*>(pdev); }

    ULONG Esc(ULONG code, const std::string& in = {}, void* out = nullptr, ULONG cjOut = 0) {
        EngSetLastError(0);
        auto fn = reinterpret_cast<PFN_DrvEscape>(host.table()[18]);
        return fn(&so, code, static_cast<ULONG>(in.size()), in.empty() ? nullptr : const_cast<char*>(in.data()),
                  cjOut, out);
    }
    ULONG Draw(ULONG code, const std::string& in, RECTL* rect = nullptr) {
        EngSetLastError(0);
        auto fn = reinterpret_cast<PFN_DrvDrawEscape>(host.table()[19]);
        return fn(&so, code, nullptr, rect, static_cast<ULONG>(in.size()),
                  in.empty() ? nullptr : const_cast<char*>(in.data()));
    }
    ULONG Query(ULONG code) { return Esc(QUERYESCSUPPORT, U32(code)); }

    // Stream written since the last call.
    std::string Take() {
        std::string raw = jobtest::ThePrinter().bytes;
        jobtest::ThePrinter().bytes.clear();
        return raw;
    }
    // Flushes the device and returns the plain data written since the last Take.
    std::string Flushed() {
        Esc(ESCAPE_JF_FLUSH);
        std::string data = DataOf(Take());
        // The flush comment itself.
        std::string comment = "\r\n%" + std::string(123, ' ') + "\n\n";
        size_t at = data.rfind(comment);
        return at == std::string::npos ? data : data.substr(0, at);
    }

    Host host;
    GDIINFO gdi{};
    DHPDEV pdev = nullptr;
    SURFOBJ so{};
};

// QUERYESCSUPPORT: the core's list, the copy maximum for SETCOPYCOUNT, the escapes that need
// passthrough or an identify mode; the escape number counts modulo 0x10000.
TEST_F(CoreEscape, SupportAnswers) {
    Enable();
    struct Case {
        ULONG code;
        ULONG answer;
    } cases[] = {
        {QUERYESCSUPPORT, 1}, {SETCOPYCOUNT, 999}, {PASSTHROUGH, 1}, {GETTECHNOLOGY, 1}, {EPSPRINTING, 1},
        {POSTSCRIPT_DATA, 1}, {POSTSCRIPT_IGNORE, 1}, {42, 1}, {520, 1}, {4096, 1}, {4097, 1}, {4098, 1},
        {DOWNLOADHEADER, 1}, {POSTSCRIPT_PASSTHROUGH, 1}, {4117, 1}, {4118, 1}, {4565, 1}, {4568, 1},
        {ESCAPE_GET_DEVMODE, 1}, {ESCAPE_SET_DEVMODE, 1}, {ESCAPE_GET_DEVMODE_SIZE, 1},
        {ESCAPE_QUERY_INSTRUCTION_PAGE, 1}, {ESCAPE_WATERMARK_MODE, 1}, {ESCAPE_PS_SHIFT_ORIGIN, 1},
        {ESCAPE_PS_START_PAGE, 1}, {ESCAPE_PS_SEND_PAGE, 1}, {ESCAPE_JF_SHEET_TOTAL, 1}, {ESCAPE_JF_FLUSH, 1},
        {ESCAPE_JF_SHEET_NUMBER, 1}, {ESCAPE_JF_SHEET_STATE, 1}, {ESCAPE_JF_BOUNDING_BOX, 1},
        {ESCAPE_DOWNLOAD_HEADER, 1}, {ESCAPE_FAX_DATA, 1}, {ESCAPE_EPS_PRINTING, 1},
        // Not the core's: renderhost's, the job-finishing core's, GDI's, or nobody's.
        {ESCAPE_RESIDENT_TT_FONTS, 0}, {ESCAPE_JF_QUERY, 0}, {ESCAPE_JF_PAGE_MARK, 0}, {ESCAPE_JF_JOURNAL_NAME, 0},
        {ESCAPE_JF_AVAILABLE, 0}, {ESCAPE_MACRO_DOC_STARTED, 0}, {GETPHYSPAGESIZE, 0}, {15003, 0}, {15205, 0},
        {ENCAPSULATED_POSTSCRIPT, 0}, {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Query(c.code), c.answer) << c.code;
    // A 16-bit query and a 32-bit escape number above 0xFFFF.
    EXPECT_EQ(Esc(QUERYESCSUPPORT, U16(ESCAPE_FAX_DATA)), 1u);
    EXPECT_EQ(Esc(0x10000 + QUERYESCSUPPORT, U32(SETCOPYCOUNT)), 999u);
    EXPECT_EQ(Esc(0x10000 + ESCAPE_GET_DEVMODE_SIZE), kModelUICBSize);
    EXPECT_EQ(Esc(0x10013, Counted("% x\n")), 4u);   // PASSTHROUGH
    EXPECT_EQ(Esc(QUERYESCSUPPORT, ""), 0u);
    EXPECT_EQ(EngGetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Unsupported escapes answer -1 and change nothing; so do the reserved passthrough ones.
    for (ULONG code : {15003u, 0x7FFFFFFDu, 0x7FFFFFFFu, 12u, 520u, 4565u, 4566u, 4567u})
        EXPECT_EQ(Esc(code, U32(1)), kFail) << code;

    // Identify mode 1 takes PASSTHROUGH away, identify mode 0 POSTSCRIPT_PASSTHROUGH.
    EXPECT_EQ(Esc(4117, U32(1)), 1u);
    EXPECT_EQ(Query(PASSTHROUGH), 0u);
    EXPECT_EQ(Esc(PASSTHROUGH, Counted("x")), kFail);
    EXPECT_EQ(Query(POSTSCRIPT_PASSTHROUGH), 1u);
    EXPECT_EQ(Esc(4117, U32(0)), 1u);
    EXPECT_EQ(Query(PASSTHROUGH), 1u);
    EXPECT_EQ(Query(POSTSCRIPT_PASSTHROUGH), 0u);
    EXPECT_EQ(Esc(4117, U32(2)), 0u);   // another value: not set
    EXPECT_EQ(dev()->dev.iIdentifyMode, -1);
    EXPECT_EQ(Query(POSTSCRIPT_PASSTHROUGH), 1u);

    // DrvDrawEscape: its own two.
    EXPECT_EQ(Draw(QUERYESCSUPPORT, U32(ENCAPSULATED_POSTSCRIPT)), 1u);
    EXPECT_EQ(Draw(QUERYESCSUPPORT, U32(QUERYESCSUPPORT)), 1u);
    EXPECT_EQ(Draw(QUERYESCSUPPORT, U32(PASSTHROUGH)), 0u);
    EXPECT_EQ(Draw(PASSTHROUGH, Counted("x")), kFail);
}

TEST_F(CoreEscape, PassthroughEscapesNeedTheSetting) {
    Enable(false);
    for (ULONG code : std::initializer_list<ULONG>{GETTECHNOLOGY, EPSPRINTING, POSTSCRIPT_DATA, POSTSCRIPT_IGNORE,
                                                   DOWNLOADHEADER, POSTSCRIPT_PASSTHROUGH, 4117, 4118, 4568,
                                                   ESCAPE_EPS_PRINTING}) {
        EXPECT_EQ(Query(code), 0u) << code;
        EXPECT_EQ(Esc(code, U32(1)), kFail) << code;
    }
    // PASSTHROUGH and the private escapes do not depend on it.
    EXPECT_EQ(Query(PASSTHROUGH), 1u);
    EXPECT_EQ(Query(ESCAPE_WATERMARK_MODE), 1u);
    EXPECT_EQ(Draw(ENCAPSULATED_POSTSCRIPT, std::string(40, '\0')), kFail);
    EXPECT_EQ(dev()->fMode & PSMODE_POINT_UNITS, 0u);
}

// Every buffer size is checked before anything is copied or written.
TEST_F(CoreEscape, BadSizesAreRefused) {
    Enable();
    const DWORD P = ERROR_INVALID_PARAMETER;
    struct Case {
        const char* what;
        ULONG code;
        std::string in;
        ULONG cjOut;
        ULONG result;
        DWORD error;
    } cases[] = {
        {"copy count without input", SETCOPYCOUNT, "", 4, kFail, 0},
        {"passthrough without count", PASSTHROUGH, "x", 0, kFail, P},
        {"passthrough count past the input", PASSTHROUGH, U16(5) + "abcd", 0, kFail, P},
        {"data count past the input", POSTSCRIPT_DATA, U16(2) + "a", 0, kFail, P},
        {"ps passthrough count past the input", POSTSCRIPT_PASSTHROUGH, U16(100), 0, kFail, P},
        {"technology output of 10", GETTECHNOLOGY, "", 10, 0, P},
        {"ignore without input", POSTSCRIPT_IGNORE, "", 0, 0, P},
        {"device units output of 15", 42, "", 15, 0, P},
        {"clip without mode", 4097, "", 0, 0, P},
        {"clip mode 3", 4097, U16(3), 0, 0, 0},
        {"identify without input", 4117, "", 0, 0, P},
        {"injection header short", 4118, U32(0) + U16(15), 0, 0, P},
        {"injection count past the input", 4118, U32(5) + U16(15) + U16(0) + "abcd", 0, 0, P},
        {"private passthrough count past the input", 4568, U32(0) + U16(3) + "ab", 0, kFail, P},
        {"procset name output of 10", DOWNLOADHEADER, "", 10, 0, P},
        {"settings output of size - 1", ESCAPE_GET_DEVMODE, "", kModelUICBSize - 1, 0, ERROR_INSUFFICIENT_BUFFER},
        {"settings without output", ESCAPE_GET_DEVMODE, "", 0, 0, P},
        {"settings input of size - 1", ESCAPE_SET_DEVMODE, std::string(kModelUICBSize - 1, 'x'), 0, 0, P},
        {"settings without input", ESCAPE_SET_DEVMODE, "", 0, 0, P},
        {"watermark of 11 bytes", ESCAPE_WATERMARK_MODE, std::string(11, '\1'), 0, 0, P},
        {"watermark of 13 bytes", ESCAPE_WATERMARK_MODE, std::string(13, '\1'), 0, 0, P},
        {"origin shift of 7 bytes", ESCAPE_PS_SHIFT_ORIGIN, std::string(7, '\1'), 0, 0, P},
        {"origin shift of 9 bytes", ESCAPE_PS_SHIFT_ORIGIN, std::string(9, '\1'), 0, 0, P},
        {"sheet total without value", ESCAPE_JF_SHEET_TOTAL, "ab", 0, 0, P},
        {"sheet number of 4 bytes", ESCAPE_JF_SHEET_NUMBER, U32(1), 0, 0, P},
        {"sheet state of 4 bytes", ESCAPE_JF_SHEET_STATE, U32(0), 0, 0, P},
        {"sheet state kind 2", ESCAPE_JF_SHEET_STATE, U32(2) + U32(1), 0, 0, 0},
        {"bounding box of 8 bytes", ESCAPE_JF_BOUNDING_BOX, U32(0) + U32(0), 0, 0, P},
    };
    PSDeviceState before = dev()->dev;
    std::vector<BYTE> settings(dev()->pSettings, dev()->pSettings + dev()->cbSettings);
    for (const Case& c : cases) {
        std::vector<char> out(c.cjOut + 1, '\x5A');
        ULONG r = Esc(c.code, c.in, c.cjOut ? out.data() : nullptr, c.cjOut);
        EXPECT_EQ(r, c.result) << c.what;
        if (c.error) {
            EXPECT_EQ(EngGetLastError(), c.error) << c.what;
        }
        EXPECT_EQ(std::string(out.begin(), out.end()), std::string(c.cjOut + 1, '\x5A')) << c.what;
    }
    EXPECT_EQ(memcmp(dev()->pSettings, settings.data(), settings.size()), 0);
    EXPECT_EQ(dev()->dev.pInjectionHead, nullptr);
    EXPECT_EQ(dev()->dev.fPrivatePassthrough, FALSE);
    EXPECT_EQ(dev()->dev.iIdentifyMode, before.iIdentifyMode);
    EXPECT_EQ(memcmp(&dev()->dev.jf, &before.jf, sizeof before.jf), 0);
    EXPECT_EQ(DataOf(Take()), "");
}

TEST_F(CoreEscape, SmallAnswers) {
    Enable();
    DWORD copies = 0;
    EXPECT_EQ(Esc(SETCOPYCOUNT, U32(0), &copies, 4), 1u);
    EXPECT_EQ(copies, 1u);
    EXPECT_EQ(Esc(SETCOPYCOUNT, U32(5000), &copies, 4), 1u);
    EXPECT_EQ(copies, 999u);
    EXPECT_EQ(Esc(SETCOPYCOUNT, U32(999), &copies, 4), 1u);
    EXPECT_EQ(copies, 999u);
    EXPECT_EQ(Esc(SETCOPYCOUNT, U32(7)), 1u);
    EXPECT_EQ(dev()->esc.iCopies, 7);

    char tech[11] = {};
    EXPECT_EQ(Esc(GETTECHNOLOGY, "", tech, sizeof tech), 1u);
    EXPECT_EQ(Bytes(tech, 11), std::string("PostScript\0", 11));

    EXPECT_EQ(Esc(EPSPRINTING, U16(1)), 1u);
    EXPECT_NE(dev()->fMode & PSMODE_POINT_UNITS, 0u);
    EXPECT_EQ(Esc(EPSPRINTING, U16(0)), 1u);
    EXPECT_EQ(dev()->fMode & PSMODE_POINT_UNITS, 0u);
    EXPECT_EQ(Esc(ESCAPE_EPS_PRINTING, U16(1)), 1u);
    EXPECT_NE(dev()->fMode & PSMODE_POINT_UNITS, 0u);
    EXPECT_EQ(Esc(ESCAPE_EPS_PRINTING), 1u);
    EXPECT_EQ(dev()->fMode & PSMODE_POINT_UNITS, 0u);

    EXPECT_EQ(Esc(POSTSCRIPT_IGNORE, U16(1)), 1u);
    EXPECT_NE(dev()->fMode & PSMODE_POSTSCRIPT_IGNORE, 0u);
    EXPECT_EQ(Esc(POSTSCRIPT_IGNORE, U16(0)), 1u);
    EXPECT_EQ(dev()->fMode & PSMODE_POSTSCRIPT_IGNORE, 0u);

    // Path escapes: the nesting count, never below 0.
    EXPECT_EQ(Esc(4096), 1u);
    EXPECT_NE(dev()->fPageState & PSPAGE_PATH_ESCAPE, 0u);
    EXPECT_EQ(Esc(4096), 2u);
    EXPECT_EQ(Esc(4098), 1u);
    EXPECT_NE(dev()->fPageState & PSPAGE_PATH_ESCAPE, 0u);
    EXPECT_EQ(Esc(4098), 0u);
    EXPECT_EQ(dev()->fPageState & PSPAGE_PATH_ESCAPE, 0u);
    EXPECT_EQ(Esc(4098), 0u);

    // Device units: the imageable area in pixels; the origin once the page's output started.
    float units[4] = {-1, -1, -1, -1};
    EXPECT_EQ(Esc(42, "", units, sizeof units), 1u);
    EXPECT_EQ(units[0], static_cast<float>(gdi.ulHorzRes));
    EXPECT_EQ(units[1], static_cast<float>(gdi.ulVertRes));
    EXPECT_GT(gdi.ptlPhysOffset.x, 0);
    EXPECT_EQ(units[2], 0.0f);
    EXPECT_EQ(units[3], 0.0f);
    host.StartDoc(pdev, u"Units");
    host.StartPage(pdev);
    EXPECT_EQ(Esc(42, "", units, sizeof units), 1u);
    EXPECT_EQ(units[2], static_cast<float>(gdi.ptlPhysOffset.x));
    EXPECT_EQ(units[3], static_cast<float>(gdi.ptlPhysOffset.y));
    host.SendPage(pdev);
    host.EndDoc(pdev);

    EXPECT_EQ(Esc(ESCAPE_GET_DEVMODE_SIZE), kModelUICBSize);
}

}  // namespace
