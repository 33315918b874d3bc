// Profile (.ini) files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_support.h"
#include "windows.h"

namespace fs = std::filesystem;
using testsupport::layer_root;
using testsupport::U8;
using testsupport::W;
using testsupport::read_file;
using testsupport::write_file;

namespace {

// A list of NUL-terminated strings as "a|b|" (the final terminator not shown).
std::string list_text(const WCHAR* buf, DWORD n) {
    // Walks exactly n units instead of stopping at the first NUL, because a NUL here only ends one
    // string of the list. The units a, NUL, b, NUL with n = 4 come out as "a|b|". Each unit is
    // converted by itself, which suits characters that take a single UTF-16 unit.
    std::string out;
    for (DWORD i = 0; i < n; ++i) out += buf[i] ? U8(std::u16string(1, buf[i])) : "|";
    return out;
}

// The lists below expect these keys in this order, and WritesAndDeletes searches for the text
// "Plus=+1", so a change here must be carried into those tests. The last section repeats the first
// in lower case: names match without regard to case, and a lookup stops at the first match, so
// "dup" is never found.
const char kSample[] =
    "; settings\r\n"
    "[General]\r\n"
    "Name = Value One \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "; a comment inside\r\n"
    "Plus=+1\r\n"
    "Num42A=42A\r\n"
    "Neg=-5\r\n"
    "Hex=0x1F\r\n"
    "Big=4294967297\r\n"
    "Lead=   17\r\n"
    "Junk=abc\r\n"
    "\r\n"
    "[Second]\r\n"
    "a=1\r\n"
    "[general]\r\n"
    "dup=only the first section counts\r\n";

// Gives each test a fresh Windows folder that holds only test.ini. Tests may therefore create
// further files there by bare name and compare their whole contents.
class Profiles : public ::testing::Test {
protected:
    void SetUp() override {
        windir = layer_root() + "/c/WINDOWS";
        // Takes away files written by earlier tests. WinIniAndFullPaths depends on this: it
        // expects defaults at first, which a win.ini left from another run would spoil.
        fs::remove_all(windir);
        write_file(windir + "/test.ini", kSample);
    }
    std::string windir;
    const std::u16string file = u"test.ini";  // a bare name: the Windows folder
};

}  // namespace

// Each row makes one lookup and checks the text, the returned length and the last error. The error
// is not reset between rows, so the final row, which follows several failing ones, passes only if
// a successful lookup sets ERROR_SUCCESS itself.
TEST_F(Profiles, StringLookups) {
    struct Case {
        const char* app;
        const char* key;
        // A null default acts as an empty one: the result is "" with length 0, and the error still
        // says that the key was not found.
        const char16_t* def;
        const char* expected;
        // This is what tells a found but empty value from a missing key. "Empty" and a missing key
        // with a null default both give "", but only the second gives ERROR_FILE_NOT_FOUND.
        DWORD error;
    } cases[] = {
        {"General", "Name", u"d", "Value One", ERROR_SUCCESS},
        {"GENERAL", "name", u"d", "Value One", ERROR_SUCCESS},  // case-insensitive
        {"General", "Quoted", u"d", "  spaced  ", ERROR_SUCCESS},
        {"General", "Single", u"d", "x", ERROR_SUCCESS},
        {"General", "Empty", u"d", "", ERROR_SUCCESS},
        {"General", "NoEquals", u"d", "", ERROR_SUCCESS},
        {"General", "Missing", u"dflt  ", "dflt", ERROR_FILE_NOT_FOUND},  // default loses trailing blanks
        {"General", "Missing", nullptr, "", ERROR_FILE_NOT_FOUND},
        {"Nowhere", "Name", u"d", "d", ERROR_FILE_NOT_FOUND},
        {"General", "dup", u"d", "d", ERROR_FILE_NOT_FOUND},
        {"General", "; a comment inside", u"d", "d", ERROR_FILE_NOT_FOUND},
        {"Second", "A", u"d", "1", ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.app) + "/" + c.key);
        WCHAR buf[64];
        DWORD n = GetPrivateProfileStringW(W(c.app).c_str(), W(c.key).c_str(), c.def, buf, 64, file.c_str());
        EXPECT_EQ(U8(buf), c.expected);
        // The length leaves out the terminator and is taken after the outer quotes are gone. The
        // value "  spaced  " counts 2 + 6 + 2 = 10, its inner blanks included.
        EXPECT_EQ(n, std::string(c.expected).size());
        EXPECT_EQ(GetLastError(), c.error);
    }
}

// A null key asks for the key names of a section, and a null section asks for the section names.
// Comment lines and blank lines do not appear in the lists, and the repeated [general] adds
// neither a name nor its key.
TEST_F(Profiles, ListsOfKeysSectionsAndEntries) {
    WCHAR buf[512];
    DWORD n = GetPrivateProfileStringW(u"general", nullptr, u"d", buf, 512, file.c_str());
    EXPECT_EQ(list_text(buf, n), "Name|Quoted|Single|Empty|NoEquals|Plus|Num42A|Neg|Hex|Big|Lead|Junk|");
    // The count covers the terminator of each string but not the extra one that closes the list,
    // so that last one sits at index n.
    EXPECT_EQ(buf[n], 0);
    n = GetPrivateProfileStringW(nullptr, nullptr, u"d", buf, 512, file.c_str());
    EXPECT_EQ(list_text(buf, n), "General|Second|");
    n = GetPrivateProfileSectionNamesW(buf, 512, file.c_str());
    EXPECT_EQ(list_text(buf, n), "General|Second|");
    n = GetPrivateProfileSectionW(u"second", buf, 512, file.c_str());
    EXPECT_EQ(list_text(buf, n), "a=1|");
    // The section form returns whole lines rather than values. Quotes therefore stay, unlike in a
    // lookup, while blanks around the equals sign and at the line end are dropped: "Name = Value
    // One " becomes "Name=Value One" and "Lead=   17" becomes "Lead=17".
    n = GetPrivateProfileSectionW(u"General", buf, 512, file.c_str());
    EXPECT_EQ(list_text(buf, n),
              "Name=Value One|Quoted=\"  spaced  \"|Single='x'|Empty=|NoEquals|Plus=+1|Num42A=42A|Neg=-5|"
              "Hex=0x1F|Big=4294967297|Lead=17|Junk=abc|");
    // The default "d" plays no part when a list is asked for. A missing section gives length 0 and
    // an empty list, which still has both terminators.
    n = GetPrivateProfileStringW(u"Nowhere", nullptr, u"d", buf, 512, file.c_str());
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 0);
}

// A result that does not fit is cut, but a single string and a list are cut by different rules. A
// string gives up one unit for its terminator and a list gives up two.
TEST_F(Profiles, BufferTooSmall) {
    WCHAR buf[16];
    // One string: cut to size - 1.
    struct Case {
        DWORD size;
        DWORD ret;
        // "Value One" has 9 characters, so size 10 is the first that holds all of it. Size 9
        // returns 8 and loses the last letter, and size 1 has room for the terminator alone.
        const char* text;
    } one[] = {{4, 3, "Val"}, {9, 8, "Value On"}, {10, 9, "Value One"}, {1, 0, ""}};
    for (const auto& c : one) {
        SCOPED_TRACE(c.size);
        // Refilling the buffer keeps text left by the previous row from passing as the result of
        // this one.
        std::fill(std::begin(buf), std::end(buf), u'#');
        EXPECT_EQ(GetPrivateProfileStringW(u"General", u"Name", u"", buf, c.size, file.c_str()), c.ret);
        EXPECT_EQ(U8(buf), c.text);
    }
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(GetPrivateProfileStringW(u"General", u"Name", u"", buf, 0, file.c_str()), 0u);
    EXPECT_EQ(buf[0], u'#');  // nothing written
    // Missing key: the default follows the same rule.
    EXPECT_EQ(GetPrivateProfileStringW(u"General", u"Missing", u"default", buf, 4, file.c_str()), 3u);
    EXPECT_EQ(U8(buf), "def");

    // Lists: cut to size - 2, ended by two terminators.
    struct ListCase {
        const char16_t* app;  // null: section names
        DWORD size;
        DWORD ret;
        const char* text;
    } lists[] = {
        {u"General", 10, 8, "Name|Quo||"},
        {u"General", 6, 4, "Name||"},
        {u"General", 2, 0, "||"},
        {nullptr, 9, 7, "General||"},
        {nullptr, 15, 13, "General|Secon||"},
        {nullptr, 16, 15, "General|Second||"},  // exact fit
    };
    for (const auto& c : lists) {
        SCOPED_TRACE(c.size);
        std::fill(std::begin(buf), std::end(buf), u'#');
        DWORD n = GetPrivateProfileStringW(c.app, nullptr, u"", buf, c.size, file.c_str());
        EXPECT_EQ(n, c.ret);
        // Passes the buffer size and not n, since n stops short of the closing terminators that
        // are to be checked.
        EXPECT_EQ(list_text(buf, c.size), c.text);
        // A return of size - 2 is the sign of a cut list, while an exact fit returns size - 1 and
        // skips this check. Both values are unsigned, so the table must keep to sizes of at least
        // 2 or the subtraction would wrap.
        if (c.ret == c.size - 2) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_MORE_DATA));
        }
    }
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buf, 9, file.c_str()), 7u);
    EXPECT_EQ(list_text(buf, 9), "General||");
    // The line "a=1" needs 5 units with its two terminators. Size 4 leaves room for 2 characters,
    // so "a=" remains.
    EXPECT_EQ(GetPrivateProfileSectionW(u"Second", buf, 4, file.c_str()), 2u);
    EXPECT_EQ(list_text(buf, 4), "a=||");
}

// The three list forms (key names, section names, a section's lines) at the buffer sizes that
// matter: none, 1, 2, an exact fit and one short of it; a missing section or file gives an empty
// list. Nothing is written past the size given.
TEST_F(Profiles, ListsAtEveryBufferSize) {
    enum Form { Keys, Names, Section };
    // Sends a row to the function for its form, so that one table can cover all three. The Names
    // form ignores app, and the Keys form passes a default that must never show up in a list.
    auto call = [&](Form f, const char16_t* app, WCHAR* buf, DWORD size, const std::u16string& name) {
        switch (f) {
        case Keys: return GetPrivateProfileStringW(app, nullptr, u"dflt", buf, size, name.c_str());
        case Names: return GetPrivateProfileSectionNamesW(buf, size, name.c_str());
        default: return GetPrivateProfileSectionW(app, buf, size, name.c_str());
        }
    };
    // The sizes in the table follow from this text. The key list "ab", "cd" takes 3 + 3 + 1 = 7
    // units, the section names take 4 + 4 + 1 = 9, and the lines of [One] take 5 + 3 + 1 = 9.
    // [Two] exists but is empty, and it must give the same result as a missing section.
    write_file(windir + "/small.ini", "[One]\r\nab=1\r\ncd\r\n[Two]\r\n");
    const std::u16string small = u"small.ini", missing = u"missing.ini";
    struct Case {
        Form form;
        const char16_t* app;
        const std::u16string* file;
        DWORD size;
        // An exact fit returns size - 1 and a cut list size - 2. Once the list fits, more room
        // does not change the count: the keys of [One] return 6 at size 7 and at size 8.
        DWORD ret;
        const char* text;  // the first `size` characters ('#' untouched)
    } cases[] = {
        {Keys, u"One", &small, 0, 0, ""},             {Keys, u"One", &small, 1, 0, "|"},
        {Keys, u"One", &small, 2, 0, "||"},           {Keys, u"One", &small, 5, 3, "ab|||"},
        {Keys, u"One", &small, 6, 4, "ab|c||"},       {Keys, u"One", &small, 7, 6, "ab|cd||"},
        {Keys, u"One", &small, 8, 6, "ab|cd||#"},     {Keys, u"Two", &small, 4, 0, "||##"},
        {Keys, u"None", &small, 4, 0, "||##"},        {Keys, u"One", &missing, 4, 0, "||##"},
        {Names, nullptr, &small, 0, 0, ""},           {Names, nullptr, &small, 1, 0, "|"},
        {Names, nullptr, &small, 2, 0, "||"},         {Names, nullptr, &small, 8, 6, "One|Tw||"},
        {Names, nullptr, &small, 9, 8, "One|Two||"},  {Names, nullptr, &missing, 4, 0, "||##"},
        {Section, u"one", &small, 0, 0, ""},          {Section, u"one", &small, 1, 0, "|"},
        {Section, u"one", &small, 2, 0, "||"},        {Section, u"one", &small, 8, 6, "ab=1|c||"},
        {Section, u"one", &small, 9, 8, "ab=1|cd||"}, {Section, u"one", &small, 10, 8, "ab=1|cd||#"},
        {Section, u"Two", &small, 4, 0, "||##"},      {Section, u"one", &missing, 4, 0, "||##"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.form)) + " size " + std::to_string(c.size) + " " + U8(*c.file));
        WCHAR buf[16];
        // The '#' marks units that the call did not touch. It works as a marker because small.ini
        // contains no such character.
        std::fill(std::begin(buf), std::end(buf), u'#');
        EXPECT_EQ(call(c.form, c.app, buf, c.size, *c.file), c.ret);
        std::string text;
        // Goes through the full size given, not the returned count, so terminators and untouched
        // units beyond the list are compared too.
        for (size_t i = 0; i < c.size; ++i)
            text += buf[i] == 0 ? "|" : buf[i] == u'#' ? "#" : U8(std::u16string(1, buf[i]));
        EXPECT_EQ(text, c.text);
        // The unit just after the given size must still hold its marker. The largest size in the
        // table is 10, so this index stays inside the 16 units; a row of size 16 would need a
        // larger buffer.
        EXPECT_EQ(buf[c.size], u'#') << "written past the size";
    }
    // No buffer at all.
    EXPECT_EQ(GetPrivateProfileSectionNamesW(nullptr, 8, small.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileSectionW(u"One", nullptr, 8, small.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileStringW(u"One", nullptr, u"", nullptr, 8, small.c_str()), 0u);
}

// The default 77 differs from every number that the sample yields. A result of 0 for "Junk"
// therefore shows that text without digits is read as 0 and does not fall back to the default, as
// an empty value does.
TEST_F(Profiles, Numbers) {
    struct Case {
        const char* key;
        // Unsigned, like the return type, so -5 is expected as 4294967291. "0x1F" is read as
        // hexadecimal: 16 + 15 = 31.
        UINT expected;
    } cases[] = {
        {"Plus", 1},           // "+1"
        {"Num42A", 42},        // digits up to the first other character
        {"Neg", UINT(-5)},     // negative values come back as their 32-bit pattern
        {"Hex", 31},           // "0x1F"
        {"Big", 1},            // 4294967297 wraps at 32 bits
        {"Lead", 17},          // leading blanks
        {"Junk", 0},           // no digits
        {"Name", 0},           // "Value One"
        {"Empty", 77},         // empty value: the default
        {"NoEquals", 77},
        {"Missing", 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetPrivateProfileIntW(u"General", W(c.key).c_str(), 77, file.c_str()), c.expected);
    }
    // The default goes in as a signed number and comes back as the same 32 bits, so -3 returns as
    // 4294967293.
    EXPECT_EQ(GetPrivateProfileIntW(u"Nowhere", u"Plus", -3, file.c_str()), UINT(-3));
}

// Reading from a file that does not exist behaves like a missing key: a value lookup gives the
// default and a list is empty. Only a write that has to create a file can fail because of the
// path.
TEST_F(Profiles, MissingFiles) {
    WCHAR buf[32];
    const WCHAR* none = u"C:\\WINDOWS\\absent.ini";
    EXPECT_EQ(GetPrivateProfileStringW(u"A", u"k", u"def", buf, 32, none), 3u);
    EXPECT_EQ(U8(buf), "def");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetPrivateProfileIntW(u"A", u"k", 5, none), 5u);
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buf, 32, none), 0u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 0);
    // As with a missing section, the list form does not fall back to "def".
    EXPECT_EQ(GetPrivateProfileStringW(u"A", nullptr, u"def", buf, 32, none), 0u);
    EXPECT_EQ(GetPrivateProfileSectionW(u"A", buf, 32, none), 0u);
    EXPECT_EQ(GetPrivateProfileStringW(u"A", u"k", u"def", buf, 32, u""), 3u);  // no name at all
    // Deleting from a missing file creates nothing.
    EXPECT_TRUE(WritePrivateProfileStringW(u"A", nullptr, nullptr, none));
    // Deleting a key or a section that is not there counts as success, since the wanted state
    // already holds.
    EXPECT_TRUE(WritePrivateProfileStringW(u"A", u"k", nullptr, none));
    EXPECT_FALSE(fs::exists(windir + "/absent.ini"));
    // A missing folder cannot take a new file.
    EXPECT_FALSE(WritePrivateProfileStringW(u"A", u"k", u"v", u"C:\\nodir\\x.ini"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // An empty file name is refused for a write, though the read with the same name above simply
    // returned the default.
    EXPECT_FALSE(WritePrivateProfileStringW(u"A", u"k", u"v", u""));
}

// The steps share one file and each starts from what the previous one left, so rows cannot be
// reordered or removed without changing the expected texts after them.
TEST_F(Profiles, WritesAndDeletes) {
    const std::string path = windir + "/w.ini";
    const WCHAR* f = u"w.ini";
    // A new key goes to the end of its own section, not of the file: "Three" lands before [Beta].
    // A new section goes to the end of the file. Deleting the unknown key "none" succeeds and
    // leaves the text as it was, and an empty value is written as "k=", which differs from a null
    // one.
    struct Step {
        const char16_t* app;
        const char16_t* key;
        const char16_t* value;
        const char* file_after;
    } steps[] = {
        {u"Alpha", u"one", u"1", "[Alpha]\r\none=1\r\n"},
        {u"Alpha", u"two", u"2", "[Alpha]\r\none=1\r\ntwo=2\r\n"},
        {u"Beta", u"x", u"y", "[Alpha]\r\none=1\r\ntwo=2\r\n[Beta]\r\nx=y\r\n"},
        {u"ALPHA", u"ONE", u"uno", "[Alpha]\r\none=uno\r\ntwo=2\r\n[Beta]\r\nx=y\r\n"},   // keeps its spelling
        {u"alpha", u"Three", u"3", "[Alpha]\r\none=uno\r\ntwo=2\r\nThree=3\r\n[Beta]\r\nx=y\r\n"},
        {u"Alpha", u"TWO", nullptr, "[Alpha]\r\none=uno\r\nThree=3\r\n[Beta]\r\nx=y\r\n"},  // NULL value: key goes
        {u"Alpha", u"none", nullptr, "[Alpha]\r\none=uno\r\nThree=3\r\n[Beta]\r\nx=y\r\n"},
        {u"beta", nullptr, nullptr, "[Alpha]\r\none=uno\r\nThree=3\r\n"},                  // NULL key: section goes
        {u"Gamma", u"k", u"", "[Alpha]\r\none=uno\r\nThree=3\r\n[Gamma]\r\nk=\r\n"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.file_after);
        // Stops the test on failure, because the later steps would only compare against a file
        // that is already wrong.
        ASSERT_TRUE(WritePrivateProfileStringW(s.app, s.key, s.value, f));
        EXPECT_EQ(read_file(path), s.file_after);
    }
    // A null section has no meaning for a write, unlike a null key or value, so the call is
    // refused.
    EXPECT_FALSE(WritePrivateProfileStringW(nullptr, u"k", u"v", f));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // Whole sections.
    ASSERT_TRUE(WritePrivateProfileSectionW(u"alpha", u"a=1\0b=2\0", f));
    EXPECT_EQ(read_file(path), "[Alpha]\r\na=1\r\nb=2\r\n[Gamma]\r\nk=\r\n");
    ASSERT_TRUE(WritePrivateProfileSectionW(u"Delta", u"z=26\0", f));
    EXPECT_EQ(read_file(path), "[Alpha]\r\na=1\r\nb=2\r\n[Gamma]\r\nk=\r\n[Delta]\r\nz=26\r\n");
    // A null list removes the section together with its header.
    ASSERT_TRUE(WritePrivateProfileSectionW(u"GAMMA", nullptr, f));
    EXPECT_EQ(read_file(path), "[Alpha]\r\na=1\r\nb=2\r\n[Delta]\r\nz=26\r\n");
    WCHAR buf[64];
    // The file was written as w.ini and is found as W.INI, so file names are matched without
    // regard to case as well.
    EXPECT_EQ(GetPrivateProfileStringW(u"delta", u"Z", u"", buf, 64, u"W.INI"), 2u);
    EXPECT_EQ(U8(buf), "26");

    // Comments and unrelated lines survive a change.
    ASSERT_TRUE(WritePrivateProfileStringW(u"General", u"Plus", u"2", file.c_str()));
    std::string changed = read_file(windir + "/test.ini");
    std::string expected = kSample;
    // Replaces the 7 characters of "Plus=+1" in a copy of the sample. Everything else must match
    // byte for byte, including the blanks in "Name = Value One " and the second [general].
    expected.replace(expected.find("Plus=+1"), 7, "Plus=2");
    EXPECT_EQ(changed, expected);

    // A write must leave no file whose name begins with a dot beside the real one.
    for (const auto& e : fs::directory_iterator(windir)) EXPECT_NE(e.path().filename().string()[0], '.');
}

TEST_F(Profiles, FileEncodings) {
    // UTF-16LE with a byte-order mark stays UTF-16LE.
    std::u16string text = u"[S]\r\nk=caf\u00E9 \u65E5\u672C\r\n";
    std::string bytes = "\xFF\xFE";
    // Writes each unit with its low byte first, as UTF-16LE requires: U+65E5 becomes the bytes E5
    // 65.
    for (char16_t c : text) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    write_file(windir + "/u.ini", bytes);
    WCHAR buf[64];
    // The count is in UTF-16 units and not in bytes: four for the word, one blank and two for the
    // Japanese characters.
    EXPECT_EQ(GetPrivateProfileStringW(u"s", u"K", u"", buf, 64, u"u.ini"), 7u);
    EXPECT_EQ(std::u16string(buf), u"caf\u00E9 \u65E5\u672C");
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"n", u"\u00FC", u"u.ini"));
    std::string after = read_file(windir + "/u.ini");
    ASSERT_GE(after.size(), 2u);
    // The old bytes must stay untouched at the front, mark included. The new line follows as plain
    // UTF-16LE, without a second mark.
    EXPECT_EQ(after.substr(0, bytes.size()), bytes);
    std::u16string tail = u"n=\u00FC\r\n";
    std::string tail_bytes;
    for (char16_t c : tail) {
        tail_bytes.push_back(char(c & 0xFF));
        tail_bytes.push_back(char(c >> 8));
    }
    EXPECT_EQ(after.substr(bytes.size()), tail_bytes);

    // A new file is written in the system code page (1252 by default).
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"caf\u00E9", u"a.ini"));
    EXPECT_EQ(read_file(windir + "/a.ini"), "[S]\r\nk=caf\xE9\r\n");
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", buf, 64, u"a.ini"), 4u);
    EXPECT_EQ(std::u16string(buf), u"caf\u00E9");

    // With code page 932 a Shift-JIS file reads and writes in Shift-JIS.
    setenv("WINLAYER_ACP", "932", 1);
    write_file(windir + "/j.ini", "[S]\r\nk=\x93\xFA\x96\x7B\r\n");  // 日本
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", buf, 64, u"j.ini"), 2u);
    EXPECT_EQ(std::u16string(buf), u"\u65E5\u672C");
    // U+FF5E is the character that Windows code page 932 pairs with the bytes 81 60; other
    // Shift-JIS tables pair them with U+301C. The check is an EXPECT, so a failure still reaches
    // the unsetenv below and later tests do not run in code page 932.
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"n", u"\uFF5E", u"j.ini"));
    unsetenv("WINLAYER_ACP");
    EXPECT_EQ(read_file(windir + "/j.ini"), "[S]\r\nk=\x93\xFA\x96\x7B\r\nn=\x81\x60\r\n");
}

// The calls without a file name work on win.ini in the Windows folder. The file does not exist at
// the start, so the first two reads return their defaults and the first write creates it.
TEST_F(Profiles, WinIniAndFullPaths) {
    WCHAR buf[16];
    EXPECT_EQ(GetProfileIntW(u"Intl", u"iMeasure", 0), 0u);
    EXPECT_EQ(GetProfileStringW(u"Intl", u"sDecimal", u".", buf, 16), 1u);
    EXPECT_EQ(U8(buf), ".");
    ASSERT_TRUE(WriteProfileStringW(u"Intl", u"sDecimal", u","));
    ASSERT_TRUE(WriteProfileStringW(u"intl", u"iMeasure", u"1"));
    EXPECT_EQ(read_file(windir + "/win.ini"), "[Intl]\r\nsDecimal=,\r\niMeasure=1\r\n");
    EXPECT_EQ(GetProfileStringW(u"INTL", u"SDECIMAL", u".", buf, 16), 1u);
    EXPECT_EQ(U8(buf), ",");
    EXPECT_EQ(GetProfileIntW(u"Intl", u"iMeasure", 0), 1u);
    // The full path in capitals leads to the same file that the calls without a name have just
    // written.
    EXPECT_EQ(GetPrivateProfileIntW(u"Intl", u"iMeasure", 0, u"C:\\WINDOWS\\WIN.INI"), 1u);

    // The folder is created as "Data" but addressed as "data" below, so folder names in a path are
    // also matched without regard to case.
    fs::create_directories(layer_root() + "/c/Data");
    ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"b", u"c", u"C:\\data\\full.ini"));
    EXPECT_EQ(read_file(layer_root() + "/c/Data/full.ini"), "[A]\r\nb=c\r\n");
    // A full path is taken as it stands; only a bare name is placed in the Windows folder.
    EXPECT_FALSE(fs::exists(windir + "/full.ini"));
}

// Each write changes one key of a file that both processes are updating. If one process wrote back
// a text it had read before the other's change, that key would be lost, so all 80 keys must be
// present at the end.
TEST_F(Profiles, ConcurrentWritersInTwoProcessesLoseNothing) {
    const WCHAR* f = u"shared.ini";
    // Both processes run the loop below and differ only in their key prefix, so no key is written
    // twice. Even and odd numbers go to different sections, which makes the writers meet in both.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    const char16_t* who = child == 0 ? u"child" : u"parent";
    for (int i = 0; i < 40; ++i) {
        std::u16string key = std::u16string(who) + W(std::to_string(i));
        // The child reports a failed write through its exit code, as its test results would not
        // reach the parent. A failed write in the parent shows up as a missing key in the final
        // loop.
        if (!WritePrivateProfileStringW(i % 2 ? u"Odd" : u"Even", key.c_str(), u"v", f) && child == 0) _exit(1);
    }
    // Leaves with _exit so that the child does not return into the test runner and go on with the
    // remaining tests.
    if (child == 0) _exit(0);
    int status = 0;
    // The child must have ended before the file is read, or some of its keys might not be written
    // yet.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    for (const char* w : {"child", "parent"})
        for (int i = 0; i < 40; ++i) {
            SCOPED_TRACE(std::string(w) + std::to_string(i));
            WCHAR buf[8];
            // The length of "v" is 1, while a lost key would return the empty default with length
            // 0.
            EXPECT_EQ(GetPrivateProfileStringW(i % 2 ? u"Odd" : u"Even", W(w + std::to_string(i)).c_str(), u"",
                                               buf, 8, f),
                      1u);
        }
}
