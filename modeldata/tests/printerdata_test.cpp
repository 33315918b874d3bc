// Printer settings in chunks of the printer data, and the registered files.
#include <cstring>
#include <gtest/gtest.h>
#include "fake_spooler.h"
#include "modeldata/printerdata.h"
#include "modeldata/uicb.h"
#include "test_support.h"

namespace {

class PrinterData : public ::testing::Test {
protected:
    void SetUp() override {
        fakespool::Reset();
        printer_ = &fakespool::Add(u"P", u"Vantor 9410 PS");
    }
    void TearDown() override { fakespool::Reset(); }
    HANDLE h() { return printer_; }
    size_t ValueSize(const std::u16string& name) {
        auto it = printer_->data.find(name);
        return it == printer_->data.end() ? size_t(-1) : it->second.bytes.size();
    }
    DWORD StoredDword(const std::u16string& name) {
        DWORD v = 0;
        std::memcpy(&v, printer_->data.at(name).bytes.data(), 4);
        return v;
    }
    static std::vector<BYTE> Pattern(size_t n, BYTE seed) {
        std::vector<BYTE> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = BYTE(seed + i * 7);
        return v;
    }
    fakespool::Printer* printer_ = nullptr;
};

TEST_F(PrinterData, SavedInChunksAndReadBack) {
    struct Case {
        DWORD size;
        std::vector<size_t> chunks;
    };
    for (const Case& c : {Case{1288, {1024, 264}}, Case{1024, {1024}}, Case{2049, {1024, 1024, 1}},
                          Case{10, {10}}}) {
        SCOPED_TRACE(c.size);
        SetUp();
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

// Whatever the stored size and chunks say, nothing is written past the caller's buffer, and
// missing or short chunks are a failure that leaves the buffer as it was.
TEST_F(PrinterData, DamagedStoreIsAFailureAndTouchesNothing) {
    auto data = Pattern(1288, 3);
    struct Case {
        const char* what;
        DWORD forgedSize;            // 0: keep
        const char16_t* dropChunk;   // null: keep all
        size_t shortenChunk1;        // 0: keep
        DWORD capacity;
        DWORD error;
    };
    for (const Case& c : {
             Case{"size larger than the buffer", 0, nullptr, 0, 1000, ERROR_INSUFFICIENT_BUFFER},
             Case{"forged size beyond the chunks", 5000, nullptr, 0, 8192, ERROR_INVALID_DATA},
             Case{"forged size beyond every chunk name", 0x7FFFFFFF, nullptr, 0, 0xFFFFFFFF, ERROR_INVALID_DATA},
             Case{"second chunk missing", 0, u"PrinterData_1", 0, 1288, ERROR_INVALID_DATA},
             Case{"first chunk missing", 0, u"PrinterData", 0, 1288, ERROR_INVALID_DATA},
             Case{"second chunk short", 0, nullptr, 200, 1288, ERROR_INVALID_DATA},
         }) {
        SCOPED_TRACE(c.what);
        SetUp();
        ASSERT_TRUE(SavePrinterDataToRegistry(h(), data.data(), 1288));
        if (c.forgedSize) std::memcpy(printer_->data[u"PrinterDataSize"].bytes.data(), &c.forgedSize, 4);
        if (c.dropChunk) printer_->data.erase(c.dropChunk);
        if (c.shortenChunk1) printer_->data[u"PrinterData_1"].bytes.resize(c.shortenChunk1);
        std::vector<BYTE> buf(8192 + 64, 0x5A);
        DWORD size = c.capacity;
        SetLastError(0);
        EXPECT_FALSE(GetPrinterDataFromRegistry(h(), &size, buf.data()));
        EXPECT_EQ(GetLastError(), c.error);
        for (BYTE b : buf) ASSERT_EQ(b, 0x5A);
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
        SetUp();
        ASSERT_TRUE(SavePrinterDataToRegistry(h(), before.data(), 1288));
        fakespool::FailWritesAfter(c.writesBeforeFailure);
        SetLastError(0);
        EXPECT_FALSE(SavePrinterDataToRegistry(h(), after.data(), 1288));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_FAULT));
        fakespool::FailWritesAfter(-1);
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
    EXPECT_FALSE(SavePrinterDataToRegistry(h(), big.data(), DWORD(big.size())));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(printer_->data.empty());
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
    const auto& v = printer_->data.at(u"TRVX_DataFile1");
    EXPECT_EQ(v.type, DWORD(REG_SZ));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(v.bytes.data())), u"C:\\Data\\Two.ini");
    EXPECT_EQ(v.bytes.size(), sizeof(u"C:\\Data\\Two.ini"));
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
    const auto& v = printer_->data.at(u"TRVX_DataFile0");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(v.bytes.data())), expected);
    EXPECT_EQ(StoredDword(u"TRVX_NumDataFiles"), 1u);
    // A path is taken as given.
    ASSERT_TRUE(RegisterPrinterIniFile(&uicb, u"D:\\x\\my.ini"));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(printer_->data.at(u"TRVX_DataFile1").bytes.data())),
              u"D:\\x\\my.ini");
    // A block whose header gives no valid bounds is refused.
    static ModelUICB bad;
    EXPECT_FALSE(RegisterPrinterIniFile(&bad, u"WATER611.INI"));
}

TEST_F(PrinterData, ValueHelpers) {
    EXPECT_FALSE(SetStringToRegistry(h(), u"MacroDefaultDir", nullptr));
    EXPECT_TRUE(SetStringToRegistry(h(), u"MacroDefaultDir", u"C:\\x"));
    EXPECT_FALSE(SetStringToRegistry(h(), u"MacroDefaultDir", u"C:\\x"));  // unchanged: not written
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
