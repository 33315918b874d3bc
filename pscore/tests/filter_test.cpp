/*
 * Checks the output filters by the bytes that come out at the printer end. Encode pushes a stack
 * of filters on a fresh device, writes the data and pops back to the old top. Its result is held
 * against hand-written bytes, a reference LZW encoder, stored CRC-32 digests and what Ghostscript
 * decodes. Tests of failures, callbacks and aborts drive a Device themselves and look at return
 * values too. The data generators use fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include "fixture.h"
#include "ghostscript.h"
#include "lzw_reference.h"
#include "test_support.h"
#include <zlib.h>

using pstest::Bytes;
using pstest::Device;

namespace {

// Pushes the filters (lowest first), writes the data in chunks of `chunk` bytes (0: one write),
// pops them again and returns what reached the printer.
std::string Encode(const std::vector<USHORT>& stack, const std::string& data, size_t chunk = 0,
                   const void* parameter = nullptr) {
    Device dev;
    PSFilter* base = dev->pTopFilter;
    // The last type pushed is on top and gets the data first: {FILTER_ASCII85, FILTER_LZW}
    // compresses and then turns the codes into ASCII85. The same parameter goes to each filter of
    // the stack.
    for (USHORT type : stack)
        PSPushFilter(dev.get(), type, parameter);
    size_t step = chunk ? chunk : (data.empty() ? 1 : data.size());
    for (size_t at = 0; at < data.size(); at += step) {
        size_t n = std::min(step, data.size() - at);
        EXPECT_TRUE(PSWrite(dev.get(), data.data() + at, static_cast<DWORD>(n), 0));
    }
    // Must come before Output: the pop makes the filters write their remainder and end mark, which
    // is the whole output when the data is empty.
    EXPECT_TRUE(PSPopFiltersTo(dev.get(), base));
    return dev.Output();
}

// The C++ standard fixes the sequence of mt19937, so a seed gives the same bytes on other
// platforms too; the stored digests rely on that.
std::string Random(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, 0);
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

std::string Text(size_t n) {
    static const char* words[] = {"moveto ", "lineto ", "stroke\n", "0 0 1 setrgbcolor ", "gsave ", "grestore\n"};
    std::string s;
    std::mt19937 rng(7);
    while (s.size() < n)
        s += words[rng() % 6];
    s.resize(n);
    return s;
}

// ---- exact bytes -------------------------------------------------------------------------------

TEST(Filters, Ascii85ExactBytes) {
    EXPECT_EQ(Encode({FILTER_ASCII85}, std::string(4, '\0')), "z~>");
    EXPECT_EQ(Encode({FILTER_ASCII85}, std::string(4, '\xFF')), "s8W-!~>");
    // A last group of k bytes gives k + 1 digits and is not shortened to z: one zero byte gives
    // two digits of value 0.
    EXPECT_EQ(Encode({FILTER_ASCII85}, std::string(1, '\0')), "!!~>");
    EXPECT_EQ(Encode({FILTER_ASCII85}, ""), "~>");
    // Writes of 3 bytes do not line up with the groups of 4, so the filter has to carry bytes
    // over. 11 zeros are two full groups and 3 bytes, which give 4 digits.
    EXPECT_EQ(Encode({FILTER_ASCII85}, std::string(11, '\0'), 3), "zz!!!!~>");
    // 250 characters make a line.
    std::string out = Encode({FILTER_ASCII85}, std::string(200, '\x01'));
    ASSERT_EQ(out.size(), 253u);
    EXPECT_EQ(out[250], '\n');
    EXPECT_EQ(out.substr(251), "~>");
}

// A string encoded whole gives what a new filter node writes up to its close, within the bound:
// partial groups, zero groups, the 250-character lines of ASCII85 and the continued lines of a
// PostScript string.
TEST(Filters, WholeStringEncodersMatchTheFilters) {
    std::vector<std::string> inputs;
    for (size_t n = 0; n <= 12; ++n)
        inputs.push_back(Random(n, unsigned(n)));
    for (size_t n : {196u, 199u, 200u, 201u, 250u, 1000u, 5000u})
        inputs.push_back(Random(n, unsigned(n)));
    inputs.push_back(std::string(9, '\0'));
    inputs.push_back(std::string(203, '\0') + "\x01\x02");
    inputs.push_back(std::string(300, '('));
    inputs.push_back(std::string(120, 'a') + std::string(120, '\n'));
    for (const std::string& in : inputs) {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(in.data());
        DWORD n = DWORD(in.size());
        // The byte after the bound is a guard: it must still be 0xEE after both encoders have run,
        // so a write one past the bound shows up.
        std::vector<BYTE> out(PSEncodedBound(n) + 1, 0xEE);
        DWORD a85 = PSEncodeASCII85(bytes, n, out.data());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), a85), Encode({FILTER_ASCII85}, in)) << n;
        EXPECT_EQ(out[PSEncodedBound(n)], 0xEE);
        DWORD str = PSEncodePSString(bytes, n, out.data());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), str), Encode({FILTER_PSSTRING}, in)) << n;
        EXPECT_LE(str, PSEncodedBound(n));
        EXPECT_EQ(out[PSEncodedBound(n)], 0xEE);
    }
}

TEST(Filters, RunLengthExactBytes) {
    // A length byte above 128 repeats the next byte 257 - length times: 129 gives 128, the longest
    // run, and 185 gives the other 72. 128 itself ends the data.
    EXPECT_EQ(Encode({FILTER_RUNLENGTH}, std::string(200, 'a')), Bytes({129, 'a', 185, 'a', 128}));
    // A length byte below 128 copies length + 1 bytes. The pair bb stays inside the literal of
    // three, while ccc becomes a run: 257 - 254 = 3.
    EXPECT_EQ(Encode({FILTER_RUNLENGTH}, "abbcccd"), Bytes({2, 'a', 'b', 'b', 254, 'c', 0, 'd', 128}));
    EXPECT_EQ(Encode({FILTER_RUNLENGTH}, ""), Bytes({128}));
    // A literal holds at most 128 bytes, so 130 bytes without runs give 127, 128 bytes, then 1 and
    // the last 2. The second length byte is thus at 129.
    std::string literal = Random(130, 3);
    std::string out = Encode({FILTER_RUNLENGTH}, literal);
    EXPECT_EQ(static_cast<BYTE>(out[0]), 127);
    EXPECT_EQ(static_cast<BYTE>(out[129]), 1);
}

TEST(Filters, TbcpPSStringAndHexExactBytes) {
    EXPECT_EQ(Encode({FILTER_TBCP}, "\x04"), Bytes({0x01, 0x44}));
    EXPECT_EQ(Encode({FILTER_TBCP}, std::string("\x01\x03\x05\x11\x13\x14\x1b\x1c\x02 ", 10)),
              Bytes({1, 0x41, 1, 0x43, 1, 0x45, 1, 0x51, 1, 0x53, 1, 0x54, 1, 0x5B, 1, 0x5C, 2, ' '}));
    EXPECT_EQ(Encode({FILTER_PSSTRING}, "(a)\\\x07\n\t\xFF~"), "\\(a\\)\\\\\\007\\n\\t\\377~");
    EXPECT_EQ(Encode({FILTER_ASCIIHEX}, "\x01\xAB"), "01AB>");
    std::string out = Encode({FILTER_ASCIIHEX}, std::string(126, 'Z'));
    ASSERT_EQ(out.size(), 254u);
    EXPECT_EQ(out[250], '\n');
}

TEST(Filters, LzwExactBytes) {
    // The code 257 in 9 bits is 100000001; filled up with zeros to two bytes it is 80 80. No clear
    // code comes before it.
    EXPECT_EQ(Encode({FILTER_LZW}, ""), Bytes({0x80, 0x80}));   // end-of-data only
    // clear, 'A', end-of-data: 9 bits each.
    EXPECT_EQ(Encode({FILTER_LZW}, "A"), Bytes({0x80, 0x10, 0x60, 0x20}));
}

// The filter writes the bytes of a plain encoder, whatever the data and however it is split into
// writes: every length of random data across the code-width changes and the first full table,
// and long inputs of every kind across many tables.
TEST(Filters, LzwMatchesAPlainEncoder) {
    std::string random = Random(4600, 31);
    for (size_t n = 0; n <= random.size(); ++n) {
        std::string data = random.substr(0, n);
        ASSERT_EQ(Encode({FILTER_LZW}, data), lzwref::Encode(data)) << "random, " << n << " bytes";
    }
    std::string image, runs, mixed, cycle;
    std::mt19937 rng(5);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 2048 * 3; ++x)
            image += static_cast<char>((x / 12 + y / 8 + (x % 3) * 40 + (rng() & 7)) & 0xFF);
    // The compiler may choose the order of the rng() calls within one expression, so these bytes
    // can differ between builds. That does no harm while the expected codes come from the same
    // data.
    while (runs.size() < 200000)
        runs += std::string(rng() % 400, (rng() & 3) ? '\xFF' : '\0') + Random(rng() % 4, rng());
    while (mixed.size() < 200000)
        mixed += (rng() & 1) ? Text(rng() % 3000) : (rng() & 1) ? Random(rng() % 3000, rng())
                                                                : std::string(rng() % 3000, 'q');
    for (int i = 0; i < 100000; ++i)
        cycle += static_cast<char>(i % 251);
    const struct {
        const char* name;
        std::string data;
    } sets[] = {{"random", Random(300000, 32)}, {"image", image}, {"runs", runs}, {"mixed", mixed},
                {"text", Text(200000)},        {"cycle", cycle}, {"zeros", std::string(150000, '\0')}};
    for (const auto& d : sets) {
        std::string want = lzwref::Encode(d.data);
        for (size_t chunk : {0, 1, 2, 3, 7, 4097})
            EXPECT_EQ(Encode({FILTER_LZW}, d.data, chunk), want) << d.name << " in writes of " << chunk;
        // writes of every size from 1 to 300 bytes
        Device dev;
        PSFilter* base = dev->pTopFilter;
        PSPushFilter(dev.get(), FILTER_LZW, nullptr);
        // The order in the step matters: at moves on by the size just written before n takes the
        // next one. The last write is cut to what is left.
        for (size_t at = 0, n = 1; at < d.data.size(); at += n, n = n % 300 + 1)
            PSWrite(dev.get(), d.data.data() + at, static_cast<DWORD>(std::min(n, d.data.size() - at)), 0);
        EXPECT_TRUE(PSPopFiltersTo(dev.get(), base));
        EXPECT_EQ(dev.Output(), want) << d.name << " in writes of varying sizes";
    }
}

// The encoders' bytes stay what they were when these digests were taken: every encoder and the
// stacks the core uses, over data with and without runs and zero groups, written in one piece,
// byte by byte and in chunks that straddle the encoders' groups, lines and blocks.
TEST(Filters, BytesArePinned) {
    std::string image;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 1500; ++x)
            image += static_cast<char>((x / 3 + y + (x % 3) * 40 + (((x * 7 + y * 13) % 11) == 0 ? 5 : 0)) & 0xFF);
    std::string zeros = std::string(9000, '\0') + Random(7, 11) + std::string(13, '\0');
    const struct {
        const char* name;
        std::string data;
    } sets[] = {{"random", Random(300000, 21)}, {"text", Text(100000)}, {"image", image}, {"zeros", zeros}};
    const struct {
        const char* name;
        std::vector<USHORT> stack;
    } chains[] = {
        {"a85", {FILTER_ASCII85}},       {"ahx", {FILTER_ASCIIHEX}},
        {"pss", {FILTER_PSSTRING}},      {"tbcp", {FILTER_TBCP}},
        {"lzw", {FILTER_LZW}},           {"rl", {FILTER_RUNLENGTH}},
        {"a85lzw", {FILTER_ASCII85, FILTER_LZW}}, {"a85rl", {FILTER_ASCII85, FILTER_RUNLENGTH}},
        {"tbcplzw", {FILTER_TBCP, FILTER_LZW}},
    };
    const size_t chunks[] = {0, 1, 3, 1001, 4097};
    std::map<std::string, unsigned long> pinned = {
#include "filter_digests.inc"
    };
    std::string table;
    for (const auto& c : chains)
        for (const auto& d : sets)
            for (size_t chunk : chunks) {
                // Writing byte by byte is left out for the larger sets: text with exactly 100000
                // bytes still runs, while random with 300000 and image with 144000 do not and need
                // no digest for chunk 1.
                if (chunk == 1 && d.data.size() > 100000)
                    continue;
                std::string out = Encode(c.stack, d.data, chunk);
                unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(out.data()), out.size());
                std::string key = std::string(c.name) + "/" + d.name + "/" + std::to_string(chunk);
                char line[96];
                // Each line is an initializer for the map above, so after an intended change of
                // the output the printed table can take the place of the stored one.
                snprintf(line, sizeof line, "{\"%s\", 0x%08lXul},\n", key.c_str(), crc);
                table += line;
                auto it = pinned.find(key);
                if (it == pinned.end())
                    ADD_FAILURE() << "no digest for " << key;
                else
                    EXPECT_EQ(it->second, crc) << key;
            }
    if (HasFailure())
        std::printf("digests now:\n%s", table.c_str());
}

TEST(Filters, CallbackAndUnknownTypes) {
    Device dev;
    std::string captured;
    PSCallbackParams params = {[](PDEV*, ULONG_PTR user, const BYTE* bytes, DWORD length) -> BOOL {
                                   reinterpret_cast<std::string*>(user)->append(reinterpret_cast<const char*>(bytes),
                                                                                length);
                                   return TRUE;
                               },
                               reinterpret_cast<ULONG_PTR>(&captured)};
    // The push returns the node that was on top before, which is the one to pop back to.
    PSFilter* base = PSPushFilter(dev.get(), FILTER_CALLBACK, &params);
    PSWriteString(dev.get(), "font data", 0);
    PSPopFiltersTo(dev.get(), base);
    EXPECT_EQ(captured, "font data");
    EXPECT_EQ(dev.Output(), "");
    // A type without entries takes no writes; popping it restores the stack.
    PSPushFilter(dev.get(), 512, nullptr);
    EXPECT_FALSE(PSWriteString(dev.get(), "x", 0));
    EXPECT_TRUE(PSPopFilter(dev.get()));
    EXPECT_EQ(dev->pTopFilter, base);
    // A node not on the stack stops nothing.
    PSFilter stray{};
    EXPECT_FALSE(PSPopFiltersTo(dev.get(), &stray));
    EXPECT_EQ(dev->pTopFilter, base);
}

TEST(Filters, FailingPrinterFailsTheFilters) {
    Device dev;
    PSFilter* base = dev->pTopFilter;
    PSPushFilter(dev.get(), FILTER_FLATE, nullptr);
    // Has to follow the constructor of Device, which switches the failure off.
    pstest::Printer().fail = true;
    pstest::Printer().failError = ERROR_WRITE_FAULT;
    std::string data = Random(200000, 5);
    EXPECT_FALSE(PSWrite(dev.get(), data.data(), static_cast<DWORD>(data.size()), 0));
    // The pop reports the failure but still takes the filter off, otherwise the later write would
    // go into it again.
    EXPECT_FALSE(PSPopFiltersTo(dev.get(), base));
    pstest::Printer().fail = false;
    EXPECT_TRUE(PSWriteString(dev.get(), "later", 0));
}

TEST(Filters, AbortDropsFinalOutput) {
    Device dev(true);
    PSPushFilter(dev.get(), FILTER_ASCII85, nullptr);
    PSPushFilter(dev.get(), FILTER_LZW, nullptr);
    std::string data = Random(10000, 9);
    PSWrite(dev.get(), data.data(), static_cast<DWORD>(data.size()), 0);
    pstest::Printer().clear();
    dev->fMode |= PSMODE_ABORT;   // the device is being disabled
    EXPECT_TRUE(PSPopAllFilters(dev.get()));
    EXPECT_EQ(dev->pTopFilter, nullptr);
    // Brings out bytes that the channel might still hold, so that the empty log below covers them
    // as well as what the pops wrote.
    PSChannelFlush(dev.get());
    EXPECT_TRUE(pstest::Printer().calls.empty());
}

// ---- DCT ------------------------------------------------------------------------------------------

std::string Image(int w, int h, int components) {
    std::string s;
    // Rows from the top with interleaved components. For three components a sample stays below 180
    // + 60 + 10 = 250, so it fits a byte and there are no jumps that JPEG would blur.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c)
                s += static_cast<char>(x * 180 / w + y * 60 / h + c * 5);   // smooth, no wrap
    return s;
}

TEST(Filters, DctSizeMismatchFailsWithoutJpegEnd) {
    PSDCTParams p = {16, 8, TRUE, 80, FALSE, 0};
    std::string rows = Image(16, 8, 3);
    {
        Device dev;
        PSFilter* base = dev->pTopFilter;
        PSPushFilter(dev.get(), FILTER_DCT, &p);
        EXPECT_FALSE(PSWrite(dev.get(), rows.data(), 16 * 3 * 2 + 5, 0));   // a partial row
        EXPECT_TRUE(PSFilterDCTFailed(dev->pTopFilter));
        EXPECT_FALSE(PSPopFiltersTo(dev.get(), base));
        std::string out = dev.Output();
        // FF D9 is the JPEG end-of-image marker. Without it a reader can tell that the image was
        // cut off.
        EXPECT_EQ(out.find("\xFF\xD9"), std::string::npos);
    }
    {
        Device dev;
        PSFilter* base = dev->pTopFilter;
        PSPushFilter(dev.get(), FILTER_DCT, &p);
        // The seven rows are fine by themselves, so the write succeeds; the missing eighth can be
        // noticed only at the pop.
        EXPECT_TRUE(PSWrite(dev.get(), rows.data(), 16 * 3 * 7, 0));   // one row short
        EXPECT_FALSE(PSPopFiltersTo(dev.get(), base));
    }
    {
        // A library error (an impossible image) is caught and fails the filter.
        PSDCTParams bad = {0, 8, TRUE, 80, FALSE, 0};
        Device dev;
        PSFilter* base = dev->pTopFilter;
        PSPushFilter(dev.get(), FILTER_DCT, &bad);
        // The error comes up at the push already, but the node stays on the stack, so its state
        // can be asked for and it still has to be popped.
        EXPECT_TRUE(PSFilterDCTFailed(dev->pTopFilter));
        EXPECT_FALSE(PSWrite(dev.get(), rows.data(), 48, 0));
        EXPECT_FALSE(PSPopFiltersTo(dev.get(), base));
        PSDCTParams huge = {70000, 70000, TRUE, 80, FALSE, 0};
        PSPushFilter(dev.get(), FILTER_DCT, &huge);
        EXPECT_TRUE(PSFilterDCTFailed(dev->pTopFilter));
        EXPECT_FALSE(PSPopFiltersTo(dev.get(), base));
    }
    {
        Device dev;
        PSFilter* base = dev->pTopFilter;
        PSPushFilter(dev.get(), FILTER_DCT, &p);
        EXPECT_TRUE(PSWrite(dev.get(), rows.data(), static_cast<DWORD>(rows.size()), 0));
        EXPECT_FALSE(PSWrite(dev.get(), rows.data(), 48, 0));   // beyond the image
        EXPECT_FALSE(PSPopFiltersTo(dev.get(), base));
    }
}

// ---- through Ghostscript ----------------------------------------------------------------------------

TEST(FiltersThroughGhostscript, RunnerReportsPostScriptErrors) {
    const std::string dir = testsupport::layer_root();
    auto good = gstest::RunProgram(dir, "good.ps", "(fine) print\n");
    EXPECT_TRUE(good.ok()) << good.describe();
    EXPECT_EQ(good.out, "fine");
    auto bad = gstest::RunProgram(dir, "bad.ps", "(before) print nosuchoperator\n");
    EXPECT_FALSE(bad.ok());
    EXPECT_TRUE(bad.psError) << bad.describe();
    EXPECT_EQ(bad.errorName, "/undefined");
}

// One encoded file for Ghostscript to decode. With dct null the result must equal data byte for
// byte; otherwise it is compared with a tolerance, as JPEG loses detail. dct is not owned.
struct GsCase {
    std::string name;
    std::vector<USHORT> stack;   // lowest first
    std::string data;
    size_t chunk;
    const PSDCTParams* dct = nullptr;
};

// The PostScript that decodes a case's bytes: a readable file from `enc` (a file name).
std::string DecodeChain(const std::vector<USHORT>& stack, const std::string& enc) {
    std::string src = gstest::PsString(enc) + " (r) file ";
    // The lowest filter wrote last, so its decoder has to come first: {FILTER_ASCII85, FILTER_LZW}
    // gives the file, then /ASCII85Decode, then /LZWDecode.
    for (USHORT t : stack) {
        switch (t) {
        case FILTER_ASCII85: src += "/ASCII85Decode filter "; break;
        case FILTER_ASCIIHEX: src += "/ASCIIHexDecode filter "; break;
        case FILTER_RUNLENGTH: src += "/RunLengthDecode filter "; break;
        case FILTER_LZW: src += "/LZWDecode filter "; break;
        case FILTER_FLATE: src += "/FlateDecode filter "; break;
        case FILTER_DCT: src += "/DCTDecode filter "; break;
        // PostScript has no decoder for TBCP. The source so far is stored as tf, and SubFileDecode
        // makes a file of the procedure tbcpsrc that reads it. As tf is one global name, a case
        // must be finished before the next begins.
        case FILTER_TBCP: src = "/tf " + src + "def /tbcpsrc load 0 () /SubFileDecode filter "; break;
        // token reads the parenthesized string and so lets the interpreter undo the escapes; pop
        // drops the true it leaves on top.
        case FILTER_PSSTRING: src = src + "token pop 0 () /SubFileDecode filter "; break;
        default: break;
        }
    }
    return src;
}

// tbcpsrc returns up to 4096 bytes a call, in a new string so that earlier data is not
// overwritten, and turns 1 followed by 0x44 back into 4. cmp reads both files in blocks of 8192
// and compares the end flags as well as the blocks, so a file that is merely longer gives BAD.
// cmpimg adds up the absolute differences of the samples instead. Both expect the name on top of
// the stack, then the original, then the decoded file.
const char kPrologue[] = R"PS(
/b1 8192 string def /b2 8192 string def
/tbcpsrc {
  /tb 4096 string def /k 0 def
  { k 4096 ge { exit } if
    tf read not { exit } if
    dup 1 eq { pop tf read pop 64 xor } if
    tb exch k exch put /k k 1 add def } loop
  tb 0 k getinterval } def
% decoded original name -> prints "name OK count" or "name BAD count"
/cmp {
  /nm exch def /o exch def /d exch def /n 0 def /bad false def
  { d b1 readstring /m1 exch def /s1 exch def
    o b2 readstring /m2 exch def /s2 exch def
    s1 s2 ne { /bad true def exit } if
    /n n s1 length add def
    m1 m2 ne { /bad true def exit } if
    m1 not { exit } if } loop
  nm print bad { ( BAD ) } { ( OK ) } ifelse print n =
} def
% decoded original name -> prints "name IMG count sum-of-differences"
/cmpimg {
  /nm exch def /o exch def /d exch def /n 0 def /sum 0 def
  { d b1 readstring /m1 exch def /s1 exch def
    o s1 length string readstring pop /s2 exch def
    0 1 s1 length 1 sub { /i exch def s1 i get s2 i get sub abs sum add /sum exch def } for
    /n n s1 length add def
    m1 not { exit } if } loop
  nm print ( IMG ) print n =only ( ) print sum =
} def
)PS";

TEST(FiltersThroughGhostscript, EveryFilterAloneAndStacked) {
    const std::string dir = testsupport::layer_root();
    static const PSDCTParams colour = {64, 48, TRUE, 90, FALSE, 0};
    static const PSDCTParams grey = {33, 17, FALSE, 90, TRUE, 20};
    std::vector<GsCase> cases;
    struct Chain {
        std::string name;
        std::vector<USHORT> stack;
        size_t limit;   // largest data size for the chain
    } chains[] = {
        {"rl", {FILTER_RUNLENGTH}, 1u << 20},
        {"a85", {FILTER_ASCII85}, 1u << 20},
        {"ahx", {FILTER_ASCIIHEX}, 1u << 20},
        {"lzw", {FILTER_LZW}, 1u << 20},
        {"flate", {FILTER_FLATE}, 1u << 20},
        {"tbcp", {FILTER_TBCP}, 70000},
        {"pss", {FILTER_PSSTRING}, 60000},
        // as the core stacks them: compressed sections and images
        {"a85lzw", {FILTER_ASCII85, FILTER_LZW}, 1u << 20},
        {"a85flate", {FILTER_ASCII85, FILTER_FLATE}, 1u << 20},
        {"a85rl", {FILTER_ASCII85, FILTER_RUNLENGTH}, 1u << 20},
        {"tbcprl", {FILTER_TBCP, FILTER_RUNLENGTH}, 70000},
        {"tbcplzw", {FILTER_TBCP, FILTER_LZW}, 70000},
        {"ahxflate", {FILTER_ASCIIHEX, FILTER_FLATE}, 1u << 20},
    };
    struct Data {
        std::string name;
        std::string bytes;
    } sets[] = {
        {"empty", ""},
        {"one", "x"},
        {"three", "abc"},
        {"four", "abcd"},
        {"five", "abcde"},
        {"eq2047", std::string(2047, '\x55')},
        {"eq2048", std::string(2048, '\0')},
        {"eq4096", std::string(4096, '\xFF')},
        {"eq200000", std::string(200000, 'e')},
        {"rnd200", Random(200, 1)},
        {"rnd4095", Random(4095, 2)},
        {"rnd4097", Random(4097, 3)},
        {"rnd8192", Random(8192, 4)},
        {"rnd8193", Random(8193, 5)},
        {"rnd65536", Random(65536, 6)},
        {"rnd300000", Random(300000, 7)},
        {"text100000", Text(100000)},
        {"runs", [] {
             // Run lengths from 0 to 130 lie on both sides of the 128 bytes a run can hold, each
             // followed by 0 to 6 random bytes that start a literal.
             std::string s;
             for (int n = 1; n < 300; ++n)
                 s += std::string(n % 131, static_cast<char>(n)) + Random(n % 7, n);
             return s;
         }()},
    };
    size_t chunks[] = {0, 1, 1000, 4096, 2049};
    int k = 0;
    for (const auto& c : chains)
        for (const auto& d : sets) {
            // The TBCP chains still take rnd65536 but not text100000; the string filter takes
            // neither, as a PostScript string is classically limited to 65535 bytes.
            if (d.bytes.size() > c.limit)
                continue;
            // The five sizes rotate over the cases that are kept, so a case runs with one size,
            // and a new chain or data set shifts the sizes of those after it.
            size_t chunk = chunks[k++ % 5];
            if (chunk == 1 && d.bytes.size() > 70000)
                chunk = 777;
            cases.push_back({c.name + "_" + d.name, c.stack, d.bytes, chunk});
        }
    // A write to the DCT filter must hold whole rows: 64 * 3 is one row, 0 writes the image at
    // once, and five rows a write end with a last write of three, since 48 = 9 * 5 + 3.
    cases.push_back({"dct_rgb", {FILTER_ASCII85, FILTER_DCT}, Image(64, 48, 3), 64 * 3, &colour});
    cases.push_back({"dct_grey", {FILTER_DCT}, Image(33, 17, 1), 0, &grey});
    cases.push_back({"dct_rgb_tbcp", {FILTER_TBCP, FILTER_DCT}, Image(64, 48, 3), 64 * 3 * 5, &colour});

    std::string program = kPrologue;
    for (size_t i = 0; i < cases.size(); ++i) {
        const GsCase& c = cases[i];
        std::string enc = dir + "/enc" + std::to_string(i);
        std::string org = dir + "/org" + std::to_string(i);
        std::string bytes = Encode(c.stack, c.data, c.chunk, c.dct);
        // The filter writes the inside of the string, while token needs the parentheses around it.
        if (c.stack.back() == FILTER_PSSTRING || (c.stack.size() == 1 && c.stack[0] == FILTER_PSSTRING))
            bytes = "(" + bytes + ")";
        ASSERT_TRUE(gstest::WriteFile(enc, bytes.data(), bytes.size()));
        ASSERT_TRUE(gstest::WriteFile(org, c.data.data(), c.data.size()));
        // Pushes the operands in the order that cmp and cmpimg take them. Names must be free of
        // spaces, as the answers are split at the first one.
        program += DecodeChain(c.stack, enc) + gstest::PsString(org) + " (r) file (" + c.name + ") " +
                   (c.dct ? "cmpimg\n" : "cmp\n");
    }
    gstest::GsResult r = gstest::RunProgram(dir, "filters.ps", program);
    ASSERT_TRUE(r.ok()) << r.describe();
    std::map<std::string, std::string> lines;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        size_t sp = line.find(' ');
        if (sp != std::string::npos)
            lines[line.substr(0, sp)] = line.substr(sp + 1);
    }
    for (const auto& c : cases) {
        auto it = lines.find(c.name);
        ASSERT_NE(it, lines.end()) << c.name << " gave no answer\n" << r.describe();
        if (!c.dct) {
            EXPECT_EQ(it->second, "OK " + std::to_string(c.data.size())) << c.name;
            continue;
        }
        unsigned long n = 0, sum = 0;
        ASSERT_EQ(sscanf(it->second.c_str(), "IMG %lu %lu", &n, &sum), 2) << it->second;
        EXPECT_EQ(n, c.data.size()) << c.name;
        // The mean difference per sample must stay under 4. If no samples came, 0 / 0 is not a
        // number and the check fails too.
        EXPECT_LT(static_cast<double>(sum) / n, 4.0) << c.name;
    }
}

}  // namespace
