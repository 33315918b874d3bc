// Printer settings in chunks of the printer data, and the registered files, on an installed
// printer of the platform layer's spooler.
#include <cstring>
#include <optional>
#include <gtest/gtest.h>
#include "modeldata/printerdata.h"
#include "modeldata/uicb.h"
#include "spooler.h"
#include "test_support.h"

namespace {

using layer::spooler::PrinterCall;

LPWSTR w(const std::u16string& s) { return const_cast<LPWSTR>(s.c_str()); }

struct Value {
    DWORD type;
    std::vector<BYTE> bytes;
};

class PrinterData : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(testsupport::install_printers(), ""); }
    void SetUp() override {
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(w(u"Vantor 9410 PS"), &h_, &all)) << GetLastError();
        Clear();
    }
    void TearDown() override {
        layer::spooler::test_set_printer_call_hook(nullptr);
        ClosePrinter(h_);
    }
    // Removes every value these tests write, so that each case starts from none.
    void Clear() {
        std::vector<std::u16string> names = {u"PrinterDataSize", u"PrinterData", u"TRVX_NumDataFiles",
                                             u"MacroDefaultDir", u"MacroData"};
        for (int k = 1; k <= 100; ++k) names.push_back(u"PrinterData_" + testsupport::W(std::to_string(k)));
        for (int k = 0; k < 4; ++k) names.push_back(u"TRVX_DataFile" + testsupport::W(std::to_string(k)));
        for (const auto& n : names) DeletePrinterDataW(h_, w(n));
    }
    HANDLE h() { return h_; }
    std::optional<Value> Stored(const std::u16string& name) {
        DWORD type = 0, needed = 0;
        if (GetPrinterDataW(h_, w(name), &type, nullptr, 0, &needed) == ERROR_FILE_NOT_FOUND) return std::nullopt;
        Value v{0, std::vector<BYTE>(needed)};
        EXPECT_EQ(GetPrinterDataW(h_, w(name), &v.type, v.bytes.data(), needed, &needed), DWORD(ERROR_SUCCESS));
        return v;
    }
    size_t ValueSize(const std::u16string& name) {
        auto v = Stored(name);
        return v ? v->bytes.size() : size_t(-1);
    }
    DWORD StoredDword(const std::u16string& name) {
        DWORD v = 0;
        auto s = Stored(name);
        EXPECT_TRUE(s && s->bytes.size() == 4) << testsupport::U8(name);
        if (s && s->bytes.size() >= 4) std::memcpy(&v, s->bytes.data(), 4);
        return v;
    }
    std::u16string StoredText(const std::u16string& name) {
        auto s = Stored(name);
        if (!s) return u"<missing>";
        return std::u16string(reinterpret_cast<const char16_t*>(s->bytes.data()), s->bytes.size() / 2 - 1);
    }
    void Put(const std::u16string& name, DWORD type, std::vector<BYTE> bytes) {
        ASSERT_EQ(SetPrinterDataW(h_, w(name), type, bytes.data(), DWORD(bytes.size())), DWORD(ERROR_SUCCESS));
    }
    // From now on every read of the value fails with the error.
    static void FailReadsOf(std::u16string value, DWORD error) {
        layer::spooler::test_set_printer_call_hook(
            [value, error](PrinterCall call, std::u16string_view, std::u16string_view name) {
                return call == PrinterCall::get_data && name == value ? error : DWORD(ERROR_SUCCESS);
            });
    }
    // Counts the printer-data writes from now on.
    void CountWrites() {
        writes_ = 0;
        layer::spooler::test_set_printer_call_hook([this](PrinterCall call, std::u16string_view, std::u16string_view) {
            writes_ += call == PrinterCall::set_data;
            return DWORD(ERROR_SUCCESS);
        });
    }
    static std::vector<BYTE> Pattern(size_t n, BYTE seed) {
        std::vector<BYTE> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = BYTE(seed + i * 7);
        return v;
    }
    HANDLE h_ = nullptr;
    int writes_ = 0;
};

TEST_F(PrinterData, SavedInChunksAndReadBack) {
    struct Case {
        DWORD size;
        std::vector<size_t> chunks;
    };
    for (const Case& c : {Case{1288, {1024, 264}}, Case{1024, {1024}}, Case{2049, {1024, 1024, 1}},
                          Case{10, {10}}}) {
        SCOPED_TRACE(c.size);
        Clear();
        auto data = Pattern(c.size, BYTE(c.size));
        ASSERT_TRUE(SavePrinterDataToRegistry(h(), data.data(), c.size));
        EXPECT_EQ(StoredDword(u"PrinterDataSize"), c.size);
        EXPECT_EQ(ValueSize(u"PrinterData"), c.chunks[0]);
        for (size_t k = 1; k < c.chunks.size(); ++k)
            EXPECT_EQ(ValueSize(u"PrinterData_" + testsupport::W(std::to_string(k))), c.chunks[k]);
        EXPECT_EQ(ValueSize(u"PrinterData_" + testsupport::W(std::to_string(c.chunks.size()))), size_t(-1));

        DWORD size = 0;
        EXPECT_TRUE(GetPrinterDataFromRegistry(h(), &size, nullptr));
        EXPECT_EQ(size, c.size);
        std::vector<BYTE> back(c.size + 16, 0xEE);
        size = c.size;
        ASSERT_TRUE(GetPrinterDataFromRegistry(h(), &size, back.data()));
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(std::memcmp(back.data(), data.data(), c.size), 0);
        EXPECT_EQ(back[c.size], 0xEE);
    }
}

TEST_F(PrinterData, NothingStored) {
    DWORD size = 77;
    EXPECT_FALSE(GetPrinterDataFromRegistry(h(), &size, nullptr));
    EXPECT_EQ(size, 0u);
    BYTE buf[8] = {1, 2, 3};
    size = sizeof buf;
    EXPECT_FALSE(GetPrinterDataFromRegistry(h(), &size, buf));
    EXPECT_EQ(buf[0], 1);
}

// Whatever the stored size and chunks say, and whichever read fails, nothing is written past
// the caller's buffer, and missing, short or unreadable chunks are a failure that leaves the
// buffer as it was.
TEST_F(PrinterData, DamagedStoreIsAFailureAndTouchesNothing) {
    auto data = Pattern(1288, 3);
    struct Case {
        const char* what;
        DWORD forgedSize;            // 0: keep
        const char16_t* dropChunk;   // null: keep all
        size_t shortenChunk1;        // 0: keep
        const char16_t* failRead;    // a value whose reads fail with ERROR_ACCESS_DENIED
        DWORD capacity;
        DWORD error;
    };
    for (const Case& c : {
             Case{"size larger than the buffer", 0, nullptr, 0, nullptr, 1000, ERROR_INSUFFICIENT_BUFFER},
             Case{"forged size beyond the chunks", 5000, nullptr, 0, nullptr, 8192, ERROR_INVALID_DATA},
             Case{"forged size beyond every chunk name", 0x7FFFFFFF, nullptr, 0, nullptr, 0xFFFFFFFF,
                  ERROR_INVALID_DATA},
             Case{"second chunk missing", 0, u"PrinterData_1", 0, nullptr, 1288, ERROR_INVALID_DATA},
             Case{"first chunk missing", 0, u"PrinterData", 0, nullptr, 1288, ERROR_INVALID_DATA},
             Case{"second chunk short", 0, nullptr, 200, nullptr, 1288, ERROR_INVALID_DATA},
             Case{"second chunk unreadable", 0, nullptr, 0, u"PrinterData_1", 1288, ERROR_INVALID_DATA},
         }) {
        SCOPED_TRACE(c.what);
        Clear();
        ASSERT_TRUE(SavePrinterDataToRegistry(h(), data.data(), 1288));
        if (c.forgedSize) {
            const BYTE* forged = reinterpret_cast<const BYTE*>(&c.forgedSize);
            Put(u"PrinterDataSize", REG_DWORD, std::vector<BYTE>(forged, forged + 4));
        }
        if (c.dropChunk) {
            ASSERT_EQ(DeletePrinterDataW(h(), w(c.dropChunk)), DWORD(ERROR_SUCCESS));
        }
        if (c.shortenChunk1) {
            auto chunk1 = data.begin() + 1024;
            Put(u"PrinterData_1", REG_BINARY, std::vector<BYTE>(chunk1, chunk1 + std::ptrdiff_t(c.shortenChunk1)));
        }
        if (c.failRead) FailReadsOf(c.failRead, ERROR_ACCESS_DENIED);
        std::vector<BYTE> buf(8192 + 64, 0x5A);
        DWORD size = c.capacity;
        SetLastError(0);
        EXPECT_FALSE(GetPrinterDataFromRegistry(h(), &size, buf.data()));
        EXPECT_EQ(GetLastError(), c.error);
        for (BYTE b : buf) {
            ASSERT_EQ(b, 0x5A);
        }
        layer::spooler::test_set_printer_call_hook(nullptr);
    }
}

// A save that fails part-way never reads back as a mix of two saves.
TEST_F(PrinterData, SaveFailingPartWay) {
    auto before = Pattern(1288, 1), after = Pattern(1288, 2);
    struct Case {
        int writesBeforeFailure;   // size reset, chunk 0, chunk 1, final size
        bool oldDataStays;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{3, false}}) {
        SCOPED_TRACE(c.writesBeforeFailure);
        Clear();
        ASSERT_TRUE(SavePrinterDataToRegistry(h(), before.data(), 1288));
        int left = c.writesBeforeFailure;
        layer::spooler::test_set_printer_call_hook([&left](PrinterCall call, std::u16string_view, std::u16string_view) {
            if (call != PrinterCall::set_data) return DWORD(ERROR_SUCCESS);
            return left-- > 0 ? DWORD(ERROR_SUCCESS) : DWORD(ERROR_WRITE_FAULT);
        });
        SetLastError(0);
        EXPECT_FALSE(SavePrinterDataToRegistry(h(), after.data(), 1288));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_FAULT));
        layer::spooler::test_set_printer_call_hook(nullptr);
        std::vector<BYTE> buf(1288);
        DWORD size = 1288;
        BOOL ok = GetPrinterDataFromRegistry(h(), &size, buf.data());
        EXPECT_EQ(bool(ok), c.oldDataStays);
        if (ok) {
            EXPECT_EQ(buf, before);
        }
        // A later save puts everything right.
        ASSERT_TRUE(SavePrinterDataToRegistry(h(), after.data(), 1288));
        size = 1288;
        ASSERT_TRUE(GetPrinterDataFromRegistry(h(), &size, buf.data()));
        EXPECT_EQ(buf, after);
    }
}

TEST_F(PrinterData, TooLargeIsRefused) {
    std::vector<BYTE> big(102400 + 1);
    CountWrites();
    EXPECT_FALSE(SavePrinterDataToRegistry(h(), big.data(), DWORD(big.size())));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(writes_, 0);
    EXPECT_TRUE(SavePrinterDataToRegistry(h(), big.data(), 102400));
    EXPECT_EQ(ValueSize(u"PrinterData_99"), 1024u);
}

TEST_F(PrinterData, RegisteredFiles) {
    EXPECT_TRUE(RegisterPrinterDataFile(h(), u"C:\\Data\\One.ini", 0));
    SetLastError(0);
    EXPECT_FALSE(RegisterPrinterDataFile(h(), u"c:\\data\\ONE.INI", 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_REGISTERED));
    EXPECT_EQ(StoredDword(u"TRVX_NumDataFiles"), 1u);
    EXPECT_TRUE(RegisterPrinterDataFile(h(), u"C:\\Data\\Two.ini", 0));
    EXPECT_EQ(StoredDword(u"TRVX_NumDataFiles"), 2u);
    auto v = Stored(u"TRVX_DataFile1");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, DWORD(REG_SZ));
    EXPECT_EQ(StoredText(u"TRVX_DataFile1"), u"C:\\Data\\Two.ini");
    EXPECT_EQ(v->bytes.size(), sizeof(u"C:\\Data\\Two.ini"));

    // A count that cannot be read is a failure, not an empty list: the first entry stays.
    FailReadsOf(u"TRVX_NumDataFiles", ERROR_NOT_ENOUGH_MEMORY);
    SetLastError(0);
    EXPECT_FALSE(RegisterPrinterDataFile(h(), u"C:\\Data\\Three.ini", 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    layer::spooler::test_set_printer_call_hook(nullptr);
    EXPECT_EQ(StoredText(u"TRVX_DataFile0"), u"C:\\Data\\One.ini");
    EXPECT_EQ(StoredDword(u"TRVX_NumDataFiles"), 2u);
}

TEST_F(PrinterData, IniFileOfTheSheetsPrinter) {
    static ModelUICB uicb;
    uicb.ds.hdr.iPrivateDevmodeSize = kModelUICBSize;
    uicb.ds.hdr.iOffsetPS = kModelDevmodeSize;
    uicb.ds.hdr.iOffsetSS = kModelRunTimeOffset;
    uicb.rt.hPrinter = DWORD(reinterpret_cast<UINT_PTR>(h()));
    ASSERT_TRUE(RegisterPrinterIniFile(&uicb, u"WATER611.INI"));
    WCHAR windir[MAX_PATH];
    UINT n = GetWindowsDirectoryW(windir, MAX_PATH);
    ASSERT_GT(n, 0u);
    std::u16string expected(windir, n);
    if (expected.back() != u'\\') expected += u'\\';
    expected += u"WATER611.INI";
    EXPECT_EQ(StoredText(u"TRVX_DataFile0"), expected);
    EXPECT_EQ(StoredDword(u"TRVX_NumDataFiles"), 1u);
    // A path is taken as given.
    ASSERT_TRUE(RegisterPrinterIniFile(&uicb, u"D:\\x\\my.ini"));
    EXPECT_EQ(StoredText(u"TRVX_DataFile1"), u"D:\\x\\my.ini");
    // A block whose header gives no valid bounds is refused.
    static ModelUICB bad;
    EXPECT_FALSE(RegisterPrinterIniFile(&bad, u"WATER611.INI"));
}

TEST_F(PrinterData, ValueHelpers) {
    CountWrites();
    EXPECT_FALSE(SetStringToRegistry(h(), u"MacroDefaultDir", nullptr));
    EXPECT_TRUE(SetStringToRegistry(h(), u"MacroDefaultDir", u"C:\\x"));
    EXPECT_EQ(writes_, 1);
    EXPECT_FALSE(SetStringToRegistry(h(), u"MacroDefaultDir", u"C:\\x"));  // unchanged: not written
    EXPECT_EQ(writes_, 1);
    BYTE bin[3] = {1, 2, 3};
    EXPECT_TRUE(SetDataToRegistry(h(), u"MacroData", bin, 3));
    DWORD size = 0;
    void* p = GetDataFromRegistry(h(), u"MacroData", &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(p, bin, 3), 0);
    GlobalFree(p);
    EXPECT_EQ(GetDataFromRegistry(h(), u"Missing", &size), nullptr);
    EXPECT_EQ(size, 0u);
}

}  // namespace
