#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "fixture.h"
#include "jobstream.h"
#include "win/winddi.h"

using pstest::Bytes;
using pstest::Device;
using pstest::Printer;

namespace {

TEST(Formatter, TextDirectives) {
    Device dev;
    PSPrintf(dev.get(), "%x %x %X %x|", 0, 0x5, 0x123, 0xFFFFFFFFu);
    PSPrintf(dev.get(), "%f %f %f %f %f %f|", 0x80, 0x1A0, -0x80, 0x100, 1, 0xFF);
    PSPrintf(dev.get(), "%d %l %u %d|", -42, 7, 0xFFFFFFFFu, (int)0x80000000);
    PSPrintf(dev.get(), "%b %b %c %s %% %q %", 1, 0, 'A', "txt");
    EXPECT_EQ(dev.Output(),
              "00 05 123 FFFFFFFF|"
              "0.5 1.625 -0.5 1 0.004 0.996|"
              "-42 7 4294967295 -2147483648|"
              "T F A txt % q ");
}

TEST(Formatter, SprintfWritesTrueFalseAndTruncates) {
    char buf[32];
    EXPECT_EQ(PSSprintf(buf, sizeof(buf), "%b/%b %d", 1, 0, 12), 13);
    EXPECT_STREQ(buf, "true/false 12");
    char small[6];
    memset(small, 'x', sizeof(small));
    EXPECT_EQ(PSSprintf(small, sizeof(small), "%s!", "abcdefgh"), 9);
    EXPECT_STREQ(small, "abcde");
}

TEST(Formatter, LongFormatsAndArgumentsAreWrittenWhole) {
    Device dev;
    std::string big(100000, 'y');
    std::string format(3000, 'f');   // longer than any fixed buffer of the formatter
    format += "%s%d";
    int n = PSPrintf(dev.get(), format.c_str(), big.c_str(), 5);
    EXPECT_EQ(n, 3000 + 100000 + 1);
    EXPECT_EQ(dev.Output(), std::string(3000, 'f') + big + "5");
    // Just around the 512-byte buffer.
    for (size_t len : {510u, 511u, 512u, 513u}) {
        std::string s(len, 'k');
        EXPECT_EQ(PSPrintf(dev.get(), "%s", s.c_str()), static_cast<int>(len));
        EXPECT_EQ(dev.Output(), s);
    }
}

TEST(Formatter, BinaryTokens) {
    Device dev;
    dev->fBinaryTokens = TRUE;
    dev->fInPage = TRUE;
    struct {
        int value;
        size_t size;
    } cases[] = {{127, 2}, {-127, 2}, {128, 3}, {-128, 3}, {32767, 3}, {-32768, 5}, {32768, 5}};
    for (auto c : cases) {
        EXPECT_EQ(PSPrintf(dev.get(), "%d", c.value), static_cast<int>(c.size)) << c.value;
        dev.Output();
    }
    PSPrintf(dev.get(), "%d %d m %x", 5, -300, 0x1F);
    EXPECT_EQ(dev.Output(), Bytes({136, 5, 135, 0xD4, 0xFE}) + "m 1F");
    PSPrintf(dev.get(), "%d ", 70000);
    EXPECT_EQ(dev.Output(), Bytes({133, 0x70, 0x11, 0x01, 0x00}));
    // "%%" at the start keeps text; so does output outside a page.
    PSPrintf(dev.get(), "%%Page: %d %d\n", 1, 1);
    EXPECT_EQ(dev.Output(), "%Page: 1 1\n");
    dev->fInPage = FALSE;
    PSPrintf(dev.get(), "%d %d", 5, 6);
    EXPECT_EQ(dev.Output(), "5 6");
    dev->fInPage = TRUE;
    PSWriteIntList(dev.get(), 3, 1, 200, -1);
    EXPECT_EQ(dev.Output(), Bytes({136, 1, ' ', 135, 200, 0, ' ', 136, 0xFF}));
    dev->fBinaryTokens = FALSE;
    PSWriteIntList(dev.get(), 3, 1, 200, -1);
    EXPECT_EQ(dev.Output(), "1 200 -1");
    LONG values[] = {4, -5, 6};
    PSWriteIntArray(dev.get(), values, 3);
    EXPECT_EQ(dev.Output(), "4 -5 6 ");
}

// A line built in place gives the bytes of the formatter and the list writers, numbers as text
// and as binary tokens, however long it grows.
TEST(Formatter, LineGivesTheFormattersBytes) {
    const LONG numbers[] = {0,     7,     -7,     99,    100,   -128,  127,        999,
                            1000,  -1000, 9999,   10000, 32767, -32768, 70000, 0x7FFFFFFF, LONG(0x80000000u)};
    const LONG fixed[] = {0, 1, 0x80, 0x1A0, -0x80, 0xFF, 0x7FFFFFFF, LONG(0x80000001u)};
    const std::string big(1000, 'q');
    for (BOOL tokens : {FALSE, TRUE}) {
        Device dev;
        dev->fBinaryTokens = tokens;
        dev->fInPage = TRUE;
        PSLine line(dev.get());
        for (int round = 0; round < 40; ++round) {   // far past the line's own buffer
            for (LONG v : numbers)
                line.Int(v).Put("M ").Item(v);
            for (LONG v : fixed)
                line.Fixed(v).Put(" g\n");
        }
        line.Str(big.c_str()).Char(')');
        EXPECT_TRUE(line.Write());
        std::string built = dev.Output();
        for (int round = 0; round < 40; ++round) {
            for (LONG v : numbers) {
                PSPrintf(dev.get(), "%d M ", v);
                PSWriteIntArray(dev.get(), &v, 1);
            }
            for (LONG v : fixed)
                PSPrintf(dev.get(), "%f g\n", v);
        }
        PSWriteString(dev.get(), (big + ")").c_str(), PSWRITE_DRIVER);
        EXPECT_EQ(built, dev.Output()) << "tokens " << tokens;
    }
}

TEST(Writers, HexAndHexText) {
    Device dev;
    BYTE bytes[65];
    for (int i = 0; i < 65; ++i)
        bytes[i] = static_cast<BYTE>(i * 7);
    PSWriteHex(dev.get(), 65, bytes, 0);
    std::string out = dev.Output();
    ASSERT_EQ(out.size(), 131u);
    EXPECT_EQ(out.substr(0, 6), "00070E");
    EXPECT_EQ(out[128], '\n');
    EXPECT_EQ(out.substr(129), "C0");
    PSWriteHex(dev.get(), 64, bytes, 0);
    EXPECT_EQ(dev.Output().size(), 128u);   // a full last line has no newline either

    PSWriteHexText(dev.get(), "a<4142>b", 0);
    EXPECT_EQ(dev.Output(), "aABb");
    PSWriteHexText(dev.get(), "<4G>", 0);
    EXPECT_EQ(dev.Output(), Bytes({0x40}));
    PSWriteHexText(dev.get(), "<1b>%-12345X<0d0A>", 0);
    EXPECT_EQ(dev.Output(), "\x1b%-12345X\r\n");
    std::string longText(3000, 'z');
    longText += "<2021>";
    PSWriteHexText(dev.get(), longText.c_str(), 0);
    EXPECT_EQ(dev.Output(), std::string(3000, 'z') + " !");
}

TEST(Writers, PassthroughBracketsAndPageStart) {
    Device dev;
    PSWriteString(dev.get(), "drv ", 0);
    EXPECT_EQ(pstest::g_pageStarts, 1);   // the first byte of the page starts the page
    PSWriteString(dev.get(), "app1 ", 1);
    PSWriteString(dev.get(), "app2 ", 1);
    PSWriteString(dev.get(), "keep ", -1);
    PSWriteString(dev.get(), "drv2", 0);
    EXPECT_EQ(dev.Output(), "drv %%BeginDocument: Postscript_Data\napp1 app2 keep %%EndDocument\ndrv2");
    // A suspended mode switch writes nothing.
    dev->dwPassthroughSuspend = 1;
    PSWriteString(dev.get(), "x", 1);
    EXPECT_EQ(dev->dwPassthroughMode, 0u);
    EXPECT_EQ(dev.Output(), "x");
    dev->dwPassthroughSuspend = 0;
    // A failed page start drops the bytes.
    dev->fPageState = 0;
    pstest::g_pageStartFails = true;
    EXPECT_FALSE(PSWriteString(dev.get(), "lost", 0));
    EXPECT_EQ(dev.Output(), "");
    pstest::g_pageStartFails = false;
    // The document's end needs no page.
    dev->fPageState = PSPAGE_DOC_ENDING;
    int starts = pstest::g_pageStarts;
    PSWriteString(dev.get(), "end", 0);
    EXPECT_EQ(pstest::g_pageStarts, starts);
    EXPECT_EQ(dev.Output(), "end");
    // After the abort bit nothing is written.
    dev->fMode |= PSMODE_ABORT;
    EXPECT_FALSE(PSWriteString(dev.get(), "gone", 0));
    EXPECT_EQ(PSPrintf(dev.get(), "%d", 1), -1);
    EXPECT_FALSE(PSFlush(dev.get()));
    dev->fMode &= ~PSMODE_ABORT;
    EXPECT_EQ(dev.Output(), "");
    // pdlWriteDev appends driver output.
    EXPECT_TRUE(pdlWriteDev(dev.get(), 0, reinterpret_cast<const BYTE*>("@PJL\n"), 5));
    EXPECT_EQ(dev.Output(), "@PJL\n");
}

TEST(Writers, PrinterFailures) {
    Device dev;
    std::string block(5000, 'q');
    Printer().fail = true;
    Printer().failError = ERROR_WRITE_FAULT;
    EXPECT_FALSE(PSWrite(dev.get(), block.data(), 5000, 0));
    EXPECT_EQ(PSPrintf(dev.get(), "%s", block.c_str()), -1);
    // A failed call with no error set counts as written.
    Printer().failError = 0;
    EXPECT_TRUE(PSWrite(dev.get(), block.data(), 5000, 0));
    // The device stays usable.
    Printer().fail = false;
    EXPECT_TRUE(PSWriteString(dev.get(), "ok", 0));
    EXPECT_TRUE(PSWritePrinter(dev.get(), nullptr, 0));
}

std::string Record(DWORD type, DWORD length) {
    SpoolRecordHeader h = {type, length, SPOOL_RECORD_MAGIC};
    return std::string(reinterpret_cast<const char*>(&h), sizeof(h));
}

TEST(Channel, FramedRecords) {
    Device dev(true);
    // An empty flush writes one empty data record.
    EXPECT_TRUE(PSFlush(dev.get()));
    ASSERT_EQ(Printer().calls.size(), 1u);
    EXPECT_EQ(Printer().calls[0], Bytes({14, 0, 0, 0, 0, 0, 0, 0, 0xD1, 0xAD, 0, 0}));
    Printer().clear();

    PSWriteString(dev.get(), "hello", 0);
    PSChannelWriteData(dev.get(), nullptr, 0);
    EXPECT_EQ(dev.Output(), Record(14, 5) + "hello");

    // Data, then a text record, then data again: a new data record follows the text.
    PSWriteString(dev.get(), "ab", 0);
    PSFlush(dev.get());
    Printer().clear();
    PSWriteString(dev.get(), "cd", 0);
    dev->pTopFilter->pfnFlush(dev.get(), dev->pTopFilter);   // spool buffer into the channel
    const char16_t text[] = u"A4";
    PSChannelWriteRecord(dev.get(), 5, sizeof(text), text, sizeof(text));
    PSChannelWriteRecord(dev.get(), 3, 7, nullptr, 0);
    PSWriteString(dev.get(), "ef", 0);
    std::string expect = Record(14, 2) + "cd" + Record(5, 6) + std::string(reinterpret_cast<const char*>(text), 6) +
                         Record(3, 7) + Record(14, 2) + "ef";
    EXPECT_EQ(dev.Output(), expect);
}

TEST(Channel, FullChannelAndLargeBlocks) {
    Device dev(true);
    // Blocks of 4096 from the spool buffer fill the channel; it is written before it would
    // reach 32 KB.
    std::string data(100000, 'd');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>('a' + i % 26);
    PSWrite(dev.get(), data.data(), static_cast<DWORD>(data.size()), 0);
    PSFlush(dev.get());
    std::string out;
    for (const auto& call : Printer().calls) {
        EXPECT_LT(call.size(), 32768u);
        out += call;
    }
    // Every record carries job data; together they give the bytes written.
    std::vector<jobstream::Record> records;
    std::string why, payload;
    ASSERT_TRUE(jobstream::ReadRecords(out, records, why)) << why;
    for (const auto& r : records) {
        EXPECT_EQ(r.type, 14u);
        payload += r.data;
    }
    EXPECT_EQ(payload, data);
    Printer().clear();

    // A block larger than 32,756 bytes goes out as a record of its own.
    std::string big(32757, 'B');
    // The channel (one empty record after the last flush) is flushed first.
    PSChannelWriteData(dev.get(), reinterpret_cast<const BYTE*>(big.data()), 32757);
    ASSERT_EQ(Printer().calls.size(), 3u);
    EXPECT_EQ(Printer().calls[0], Record(14, 0));
    EXPECT_EQ(Printer().calls[1], Record(14, 32757));
    EXPECT_TRUE(Printer().calls[2] == big);
    Printer().clear();
    std::string fits(32768 - 12 - 12 - 1, 'F');   // just below a full channel: appended
    PSChannelWriteData(dev.get(), reinterpret_cast<const BYTE*>(fits.data()), static_cast<DWORD>(fits.size()));
    EXPECT_EQ(Printer().calls.size(), 0u);
    PSChannelFlush(dev.get());
    EXPECT_TRUE(Printer().all() == Record(14, static_cast<DWORD>(fits.size())) + fits);
}

TEST(Channel, FramingOffWritesPlainBlocks) {
    Device dev(false);
    std::string data(9000, 'p');
    PSWrite(dev.get(), data.data(), 9000, 0);
    ASSERT_EQ(Printer().calls.size(), 2u);   // two whole 4096-byte blocks so far
    EXPECT_EQ(Printer().calls[0].size(), 4096u);
    EXPECT_FALSE(PSChannelWriteRecord(dev.get(), 5, 0, nullptr, 0));
    Printer().clear();
    EXPECT_TRUE(dev.Output() == std::string(9000 - 8192, 'p'));
}

}  // namespace
