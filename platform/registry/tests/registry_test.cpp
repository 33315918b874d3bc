/*
 * Exercises the registry calls against a store kept as text files, checking both what the calls
 * return and what ends up on disk. Tests work through a handle that the fixture opens before the
 * test body and whose tree it deletes afterwards, so one test's keys do not reach the next.
 * Cross-process tests build a command line of hexadecimal names, run the peer and compare its exit
 * code and printed output with the bytes written here. Those tests and the ones that damage or
 * inspect the hive file share one file per hive, so a test that breaks it must restore it before
 * teardown.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "peer.h"
#include "registry_store.h"
#include "test_support.h"
#include "windows.h"

using testsupport::W;
using testsupport::read_file;

namespace {

using Bytes = std::vector<unsigned char>;

// Turns UTF-16 units into the little-endian bytes the registry calls take, low byte first: u"A"
// becomes 41 00. No terminator is added, so a caller that wants one must include it in the string.
Bytes units(const std::u16string& s) {
    Bytes b;
    for (char16_t c : s) {
        b.push_back(c & 0xFF);
        b.push_back(c >> 8);
    }
    return b;
}

// The path of a hive's text file under the test's layer root; tests read, damage and restore it
// directly, without going through the registry calls.
std::string hive_file(const char* name) { return testsupport::layer_root() + "/registry/" + name; }

// Gives each test an empty Software\Vantor\Test key in the user's hive. Keys made in another hive
// are outside its cleanup and must be deleted by the test that made them.
class RegistryTest : public ::testing::Test {
protected:
    // Open with full access from SetUp to TearDown; tests pass it as the parent for relative paths
    // and must not close it.
    HKEY key = nullptr;
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vantor\\Test", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(key);
        // Starts at Vantor, one level above the test key, so that siblings a test created go too;
        // Software itself stays.
        delete_tree(HKEY_CURRENT_USER, u"Software\\Vantor");
    }
    // Deletes a key and everything below it.
    static void delete_tree(HKEY parent, const std::u16string& name) {
        HKEY k;
        // A key that cannot be opened, for instance because it was never created, ends the call
        // quietly.
        if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
        // Room for a key name of 255 characters, the registry's limit, and its NUL.
        WCHAR sub[256];
        DWORD cch = 256;
        // Names are gathered before anything is deleted: deleting during the enumeration would
        // shift the later subkeys to lower indexes, and some would be skipped.
        std::vector<std::u16string> subs;
        for (DWORD i = 0; RegEnumKeyExW(k, i, sub, &cch, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i) {
            subs.push_back(sub);
            // On return cch holds the length of the name just read, so the capacity must be set
            // again or a longer next name would fail and end the loop early.
            cch = 256;
        }
        // Children go first because RegDeleteKeyW refuses a key that still has subkeys.
        for (auto& s : subs) delete_tree(k, s);
        RegCloseKey(k);
        ASSERT_EQ(RegDeleteKeyW(parent, name.c_str()), ERROR_SUCCESS);
    }
};

// One value to store and the exact bytes expected back; the type is only a label, and the data
// need not be well formed for it.
struct TypedValue {
    const char16_t* name;
    DWORD type;
    Bytes data;
};

// Strings with embedded NULs are built with an explicit length, since a plain literal would stop
// at the first NUL: "one\0two\0\0" is 9 units, so 18 bytes. The later entries do not fit their
// type (a string without NUL, 3 bytes of UTF-16, a 2-byte DWORD) and must come back unpadded and
// untrimmed.
std::vector<TypedValue> typed_values() {
    return {
        {u"Text", REG_SZ, units(std::u16string(u"Vantor 9410 PS\0", 15))},
        {u"Expand", REG_EXPAND_SZ, units(std::u16string(u"%TEMP%\\x\0", 9))},
        {u"Number", REG_DWORD, {0x08, 0x05, 0x00, 0x00}},
        {u"Blob", REG_BINARY, {0x00, 0xFF, 0x10, 0x0A, 0x22}},
        {u"Empty", REG_BINARY, {}},
        {u"List", REG_MULTI_SZ, units(std::u16string(u"one\0two\0\0", 9))},
        {u"Unterminated", REG_SZ, units(u"abc")},
        {u"OddLength", REG_SZ, {'a', 0, 'b'}},
        {u"ShortDword", REG_DWORD, {1, 2}},
        {u"Other", 0x1234, {1, 2, 3}},
    };
}

// Takes each value through the ways to query it: size only, type only, a buffer with room to spare
// and one that is a byte short.
TEST_F(RegistryTest, ValueTypesAndSizeQueries) {
    for (auto& tv : typed_values()) {
        SCOPED_TRACE(testsupport::U8(tv.name));
        ASSERT_EQ(RegSetValueExW(key, tv.name, 0, tv.type, tv.data.data(), DWORD(tv.data.size())), ERROR_SUCCESS);

        // A null data pointer with a size pointer asks for the byte count, which must succeed
        // rather than report ERROR_MORE_DATA.
        DWORD type = 0, size = 0;
        ASSERT_EQ(RegQueryValueExW(key, tv.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, tv.type);
        EXPECT_EQ(size, tv.data.size());

        // Cleared so that the check below proves this call wrote the type, not the one before.
        type = 0;
        EXPECT_EQ(RegQueryValueExW(key, tv.name, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(type, tv.type);

        // Four spare bytes filled with 0xCC show an overrun; they also keep buf[size] a valid
        // element when the value has no data.
        Bytes buf(tv.data.size() + 4, 0xCC);
        size = DWORD(buf.size());
        ASSERT_EQ(RegQueryValueExW(key, tv.name, nullptr, &type, buf.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(size, tv.data.size());
        EXPECT_EQ(Bytes(buf.begin(), buf.begin() + size), tv.data);
        EXPECT_EQ(buf[size], 0xCC) << "nothing written past the data";

        // A value without data has no shorter buffer to try, and size() - 1 would wrap around.
        if (!tv.data.empty()) {
            size = DWORD(tv.data.size() - 1);
            // The buffer really has the full length, but the call is told one byte less. For the
            // 4-byte Number, size goes in as 3 and comes back as 4, and small[3] must still be
            // 0xCC.
            Bytes small(size + 1, 0xCC);
            EXPECT_EQ(RegQueryValueExW(key, tv.name, nullptr, &type, small.data(), &size), ERROR_MORE_DATA);
            EXPECT_EQ(size, tv.data.size());
            EXPECT_EQ(small.back(), 0xCC);
        }
    }
    DWORD size = 4;
    BYTE b[4];
    EXPECT_EQ(RegQueryValueExW(key, u"number", nullptr, nullptr, b, &size), ERROR_SUCCESS) << "names ignore case";
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A data buffer without a size is refused, as the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExW(key, u"Number", nullptr, nullptr, b, nullptr), ERROR_INVALID_PARAMETER);

    // Overwriting keeps one value and changes its type.
    DWORD v = 7;
    // Text held 30 bytes until now. The query below offers only 4, so it would fail with
    // ERROR_MORE_DATA if the old data were still there under either spelling.
    ASSERT_EQ(RegSetValueExW(key, u"TEXT", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    DWORD type = 0;
    size = 4;
    ASSERT_EQ(RegQueryValueExW(key, u"Text", nullptr, &type, b, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
}

TEST_F(RegistryTest, OpenCreateAndAccess) {
    HKEY k;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vantor\\Nope", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    // A path is relative to its parent key, so a leading backslash is an error of its own and not
    // a missing key.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"\\Software", 0, KEY_READ, &k), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(0x4444), u"x", 0, KEY_READ, &k), ERROR_INVALID_HANDLE);

    DWORD disp = 0;
    // Creates A and B in one call; the disposition tells whether the last key of the path was new.
    ASSERT_EQ(RegCreateKeyExW(key, u"A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp), ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
    RegCloseKey(k);
    // The same path in lower case must find the existing key, not add a second one.
    ASSERT_EQ(RegCreateKeyExW(key, u"a\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp), ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(k);

    // Reaches the same key from the hive root in yet another mix of case, this time with read
    // access only.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\vantor\\test\\A\\B", 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD v = 1;
    // The handle's own access decides: the key is writable through the fixture's handle, but not
    // through this one.
    EXPECT_EQ(RegSetValueExW(k, u"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    // A closed handle must be recognised as invalid, not closed twice.
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
}

// A non-administrator reads HKEY_LOCAL_MACHINE but opens nothing there for writing; the layer's
// own writes inside a SystemScope and the user's own hive stay writable.
TEST_F(RegistryTest, NonAdministratorCannotWriteTheMachineHive) {
    // Set up while the process still counts as administrator, because the key has to exist before
    // the refusals can be tested.
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vantor\\Machine", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    DWORD v = 7;
    ASSERT_EQ(RegSetValueExW(k, u"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    // Kept open across the switch below, to show later that rights are settled when a key is
    // opened.
    HKEY opened_as_admin = k;

    // Takes effect in the running process: the calls that follow see the new setting without a
    // restart.
    setenv("WINLAYER_NOT_ADMIN", "1", 1);
    const char16_t* kPath = u"Software\\Vantor\\Machine";
    // The access asked for and the result expected from both opening and creating the existing
    // key.
    struct Case {
        REGSAM access;
        LONG open;
    } cases[] = {
        {KEY_READ, ERROR_SUCCESS},         {KEY_QUERY_VALUE, ERROR_SUCCESS},  {GENERIC_READ, ERROR_SUCCESS},
        {MAXIMUM_ALLOWED, ERROR_SUCCESS},  {KEY_SET_VALUE, ERROR_ACCESS_DENIED}, {KEY_WRITE, ERROR_ACCESS_DENIED},
        {KEY_ALL_ACCESS, ERROR_ACCESS_DENIED}, {GENERIC_WRITE, ERROR_ACCESS_DENIED},
        {GENERIC_ALL, ERROR_ACCESS_DENIED}, {KEY_CREATE_SUB_KEY, ERROR_ACCESS_DENIED}, {DELETE, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        // Starts as a non-null dummy, so that finding nullptr after a refusal proves the call
        // cleared it.
        HKEY h = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPath, 0, c.access, &h), c.open);
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPath, 0, nullptr, 0, c.access, nullptr, &h, nullptr), c.open);
        if (c.open == ERROR_SUCCESS) {
            // MAXIMUM_ALLOWED gives what a user has: reading only.
            EXPECT_EQ(RegSetValueExW(h, u"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_ACCESS_DENIED);
            RegCloseKey(h);
        } else {
            EXPECT_EQ(h, nullptr);
        }
    }
    HKEY h;
    // Asks only for KEY_READ, but the key does not exist: adding it changes the hive, so it is
    // refused all the same.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vantor\\New", 0, nullptr, 0, KEY_READ, nullptr, &h,
                              nullptr),
              ERROR_ACCESS_DENIED);
    // The predefined hive handle was never opened with any access, so the refusal has to cover it
    // as well.
    EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, u"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPath), ERROR_ACCESS_DENIED);
    // A handle keeps the rights it was opened with.
    EXPECT_EQ(RegSetValueExW(opened_as_admin, u"w", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    // The user's own hive is not the machine's.
    EXPECT_EQ(RegCreateKeyExW(key, u"Mine", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
    RegCloseKey(h);
    {
        // Lifts the restriction until the end of this block; the open after the block shows that
        // it applies again.
        layer::reg::SystemScope system;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPath, 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
        RegCloseKey(h);
    }
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPath, 0, KEY_ALL_ACCESS, &h), ERROR_ACCESS_DENIED);
    // The value counts, not just the variable's presence: "0" means administrator.
    setenv("WINLAYER_NOT_ADMIN", "0", 1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPath, 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    RegCloseKey(h);
    // The variable must be gone before the cleanup, which needs write access, and before later
    // tests. The fixture deletes only the user's tree, so this test removes its machine keys
    // itself.
    unsetenv("WINLAYER_NOT_ADMIN");
    RegCloseKey(opened_as_admin);
    delete_tree(HKEY_LOCAL_MACHINE, u"Software\\Vantor");
}

TEST_F(RegistryTest, Enumeration) {
    // Created out of order, so that the expected Alpha, beta, zeta shows sorting rather than
    // creation order.
    for (const char16_t* n : {u"zeta", u"Alpha", u"beta"}) {
        HKEY k;
        ASSERT_EQ(RegCreateKeyExW(key, n, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
        RegCloseKey(k);
    }
    std::vector<std::u16string> keys;
    WCHAR name[64];
    DWORD cch;
    for (DWORD i = 0;; ++i) {
        cch = 64;
        LONG rc = RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        // The length returned leaves out the NUL, although the capacity passed in counts it.
        EXPECT_EQ(cch, std::u16string(name).size());
        keys.push_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"Alpha", u"beta", u"zeta"}));
    cch = 5;  // "Alpha" needs 6 with its NUL
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    DWORD one = 1, two = 2;
    // "second" is written first as 2 and rewritten as 1 after "first". Both therefore read 1 in
    // the loop below, and the order second, first shows that a rewrite keeps the value's place.
    RegSetValueExW(key, u"second", 0, REG_DWORD, reinterpret_cast<BYTE*>(&two), 4);
    RegSetValueExW(key, u"first", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
    RegSetValueExW(key, u"second", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
    std::vector<std::u16string> values;
    for (DWORD i = 0;; ++i) {
        // Name capacity and data size are both overwritten by each call, so both are set anew on
        // every pass.
        cch = 64;
        DWORD type = 0, data = 0, size = 4;
        LONG rc = RegEnumValueW(key, i, name, &cch, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        EXPECT_EQ(type, DWORD(REG_DWORD));
        EXPECT_EQ(data, 1u);
        values.push_back(name);
    }
    EXPECT_EQ(values, (std::vector<std::u16string>{u"second", u"first"})) << "values keep their creation order";
    cch = 64;
    // The name fits but the 4-byte data does not; the size returned is what a retry needs.
    DWORD size = 2;
    BYTE small[2];
    EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    // Now the name is too long: "second" needs 7 units with its NUL.
    cch = 3;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
}

TEST_F(RegistryTest, Deletion) {
    HKEY child, grandchild;
    ASSERT_EQ(RegCreateKeyExW(key, u"Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExW(child, u"Grandchild", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &grandchild, nullptr),
              ERROR_SUCCESS);
    DWORD v = 5;
    ASSERT_EQ(RegSetValueExW(child, u"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);

    // Deletes by another case; the second delete then finds nothing under the original spelling.
    EXPECT_EQ(RegDeleteValueW(child, u"V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(child, u"v"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(child, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegDeleteKeyW(key, u"Child"), ERROR_ACCESS_DENIED) << "a key with subkeys stays";
    // A path below the parent works for deletion too, even while a handle to the deleted key is
    // open.
    EXPECT_EQ(RegDeleteKeyW(key, u"Child\\Grandchild"), ERROR_SUCCESS);
    // The handle outlives its key, but a write through it must fail and not bring the key back.
    EXPECT_EQ(RegSetValueExW(grandchild, u"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyW(key, u"Child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(key, u"Child"), ERROR_FILE_NOT_FOUND);
    HKEY k;
    EXPECT_EQ(RegOpenKeyExW(key, u"Child", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    // Handles to deleted keys still have to be closed.
    RegCloseKey(child);
    RegCloseKey(grandchild);
}

// Names and data that the text store must escape, read back by a second process.
TEST_F(RegistryTest, AnyNameAndDataRoundTripsThroughTheStore) {
    // Brackets, quotes, a percent sign and a tab could clash with the file's syntax. \xD800 is
    // half of a surrogate pair and has no valid UTF-8 form, while the last character is a proper
    // pair.
    const std::u16string key_name = std::u16string(u"Odd [%] \"key\" \t\u00e9\xD800x") + u"\U0001F600";
    struct Case {
        std::u16string name;
        DWORD type;
        Bytes data;
    };
    // The multi-string cases cover lists that splitting at NULs could damage: an empty part
    // between x and y, and a lone NUL. Either would lose bytes if it were stored simply as its
    // non-empty parts.
    std::vector<Case> cases = {
        {u"", REG_SZ, units(std::u16string(u"default\0", 8))},
        {u"quote\" back\\ =", REG_SZ, units(std::u16string(u"a\"b\\c\nd\r\te\0", 12))},
        {u"nul inside", REG_SZ, units(std::u16string(u"a\0b\0", 4))},
        {std::u16string(u"lone \xDC00 surrogate"), REG_EXPAND_SZ, units(std::u16string(u"\xD801\0", 2))},
        {u"multi", REG_MULTI_SZ, units(std::u16string(u"x\0\U0001F600\0\0", 6))},
        {u"multi empty part", REG_MULTI_SZ, units(std::u16string(u"x\0\0y\0\0", 6))},
        {u"multi none", REG_MULTI_SZ, units(std::u16string(u"\0", 1))},
        {u"dword", REG_DWORD, {0xEF, 0xBE, 0xAD, 0xDE}},
        {u"binary", REG_BINARY, {0, 1, 2, 0xFE, 0xFF}},
        {u"big-endian", REG_DWORD_BIG_ENDIAN, {1, 2, 3, 4}},
        {u"\U0001F600\uFFFF\n", REG_NONE, {}},
    };
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(key, key_name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    for (auto& c : cases)
        ASSERT_EQ(RegSetValueExW(k, c.name.c_str(), 0, c.type, c.data.data(), DWORD(c.data.size())), ERROR_SUCCESS);
    RegCloseKey(k);

    for (auto& c : cases) {
        SCOPED_TRACE(testsupport::U8(c.name));
        std::string out;
        // The single quotes keep the argument in place when a name has no characters and so no hex
        // digits; without them the shell would drop it and the peer would see too few arguments.
        ASSERT_EQ(peer::run("get HKCU " + peer::hex_units(u"Software\\Vantor\\Test\\" + key_name) + " '" +
                                peer::hex_units(c.name) + "'",
                            &out),
                  0)
            << out;
        // The peer prints the type in decimal and then the data bytes in stored order, so "dword"
        // gives "4 efbeadde".
        EXPECT_EQ(out, std::to_string(c.type) + " " + peer::hex_bytes(c.data) + "\n");
    }

    // The file is plain text a person can read.
    std::string text = read_file(hive_file("HKEY_CURRENT_USER.txt"));
    EXPECT_NE(text.find("\n[Software\\Vantor\\Test]\n"), std::string::npos) << text;
    // The file shows the number, not its bytes: EF BE AD DE is little-endian for deadbeef.
    EXPECT_NE(text.find("\n\"dword\"=dword:deadbeef\n"), std::string::npos) << text;
    // The emoji stands in the file as its four UTF-8 bytes, not as an escape.
    EXPECT_NE(text.find("\n\"multi\"=multi_sz:\"x\",\"\xF0\x9F\x98\x80\"\n"), std::string::npos) << text;
}

TEST_F(RegistryTest, ValueWrittenByAnotherProcessIsSeen) {
    DWORD v = 1;
    ASSERT_EQ(RegSetValueExW(key, u"Shared", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    const std::string path = peer::hex_units(u"Software\\Vantor\\Test");
    // Type 4 is REG_DWORD and 02000000 is 2 in little-endian order.
    ASSERT_EQ(peer::run("set HKCU " + path + " " + peer::hex_units(u"Shared") + " 4 02000000"), 0);
    ASSERT_EQ(peer::run("set HKCU " + path + " " + peer::hex_units(u"Other") + " 1 41000000"), 0);
    DWORD size = 4;
    // The handle was opened before the peer wrote, so a copy of the hive held since then would
    // still give 1.
    ASSERT_EQ(RegQueryValueExW(key, u"Shared", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 2u);
    // This process's next write keeps the other's value.
    v = 3;
    ASSERT_EQ(RegSetValueExW(key, u"Mine", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    std::string out;
    // Had the write above saved an outdated copy of the hive, the peer's value would be gone from
    // the file.
    ASSERT_EQ(peer::run("get HKCU " + path + " " + peer::hex_units(u"Other"), &out), 0);
    EXPECT_EQ(out, "1 41000000\n");
}

// Reads while another process writes, one save after another: every read finds a whole state,
// none goes back to an older one, and the last write is seen once it is done.
TEST_F(RegistryTest, ReadsDuringAnotherProcesssWritesSeeEachStateInOrder) {
    const DWORD kWrites = 40;
    // Returns at once with the peer still running, so the loop below reads while it writes.
    peer::Running writer =
        peer::start("count HKCU " + peer::hex_units(u"Software\\Vantor\\Test") + " " + peer::hex_units(u"Counter") + " " +
                    std::to_string(kWrites));
    DWORD last = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a writer that died
    // Polls without a pause and ends when the last value is seen or the time runs out. Values may
    // repeat or be skipped, so 1, 1, 2, 5 is fine, but a 4 after the 5 fails.
    while (last < kWrites && std::chrono::steady_clock::now() < give_up) {
        DWORD v = 0, size = 4;
        LONG rc = RegQueryValueExW(key, u"Counter", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
        // A missing value is accepted only before the first one is seen; later it would mean that
        // a read met a half-written state.
        if (rc == ERROR_FILE_NOT_FOUND && last == 0) continue;  // not written yet
        ASSERT_EQ(rc, ERROR_SUCCESS);
        ASSERT_GE(v, last);
        ASSERT_LE(v, kWrites);
        last = v;
    }
    // Waits for the writer and checks that its own calls succeeded too.
    EXPECT_EQ(peer::finish(writer), 0);
    // Tells a complete run from a loop that ended at the time limit.
    EXPECT_EQ(last, kWrites);
}

TEST_F(RegistryTest, CrashInTheMiddleOfASaveKeepsThePreviousState) {
    DWORD v = 11;
    ASSERT_EQ(RegSetValueExW(key, u"Before", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    // The whole file is kept, so the comparison after the crash covers every byte and not just one
    // value.
    const std::string before = read_file(hive_file("HKEY_CURRENT_USER.txt"));

    const std::string path = peer::hex_units(u"Software\\Vantor\\Test");
    // Writes 2000 bytes of REG_BINARY data. An exit code of 70 shows that the peer ended inside
    // the save: a finished set returns 0, a refused one 1, and death by a signal would give -1.
    EXPECT_EQ(peer::run("crash-set HKCU " + path + " " + peer::hex_units(u"Lost") + " 3 " + std::string(4000, 'a')),
              70);
    EXPECT_EQ(read_file(hive_file("HKEY_CURRENT_USER.txt")), before);

    DWORD size = 4;
    // Cleared so that the 11 checked below can only come from the query.
    v = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"Before", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 11u);
    EXPECT_EQ(RegQueryValueExW(key, u"Lost", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    std::string out;
    // A new process has nothing in memory, so its answer comes from the file; 0b000000 is 11.
    EXPECT_EQ(peer::run("get HKCU " + path + " " + peer::hex_units(u"Before"), &out), 0);
    EXPECT_EQ(out, "4 0b000000\n");
    // The store stays writable.
    EXPECT_EQ(RegSetValueExW(key, u"After", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
}

// A save's temporary file left by a process that died is removed by the next save; a live
// process's is kept.
TEST_F(RegistryTest, StaleSaveFilesOfDeadProcessesAreRemoved) {
    // A child that exits at once supplies a process id known to be dead. _exit skips the test
    // program's exit handlers, and waitpid reaps the child, which would otherwise linger as a
    // zombie and still count as existing.
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const std::string dead = hive_file("HKEY_CURRENT_USER.txt.tmp.") + std::to_string(child);
    // The parent process stands in for a live writer; the number at the end of the file name is
    // what ties a temporary file to its process.
    const std::string live = hive_file("HKEY_CURRENT_USER.txt.tmp.") + std::to_string(getppid());
    testsupport::write_file(dead, "half a save");
    testsupport::write_file(live, "a save in progress");
    DWORD v = 1;
    ASSERT_EQ(RegSetValueExW(key, u"Saved", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    // read_file gives "<missing>" for a file that is not there.
    EXPECT_EQ(read_file(dead), "<missing>");
    EXPECT_EQ(read_file(live), "a save in progress");
    // Saves leave this file alone while its process lives, so the test has to remove it.
    unlink(live.c_str());
}

// Damages the file in several ways and expects reads, writes and opens to report it, with the file
// left as it was.
TEST_F(RegistryTest, MalformedStoreIsReportedAndLeftAlone) {
    DWORD v = 11;
    ASSERT_EQ(RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    const std::string file = hive_file("HKEY_CURRENT_USER.txt");
    // A good copy, used to build the first three damaged versions and to repair the store at the
    // end.
    std::string text = read_file(file);
    std::vector<std::string> damaged = {
        text.substr(0, text.size() / 2),                            // cut off
        text.substr(0, text.rfind("end\n")),                        // no end line
        text + "garbage\n",                                         // text after the end
        std::string("WINLAYER REGISTRY 1\ngeneration 1\n[A]\n\"v\"=dword:123\nend\n"),  // short dword
        std::string("WINLAYER REGISTRY 1\ngeneration 1\n[A]\n\"v\"=sz:\"\\q\"\nend\n"),  // bad escape
        std::string("WINLAYER REGISTRY 1\ngeneration 1\n\"v\"=hex:00\nend\n"),            // value outside a key
    };
    for (auto& bad : damaged) {
        SCOPED_TRACE(bad);
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << bad; }
        DWORD size = 4;
        // The key was opened while the file was good, yet the damage must show here: an open
        // handle does not hide it.
        EXPECT_EQ(RegQueryValueExW(key, u"Value", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
                  ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(RegSetValueExW(key, u"New", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_REGISTRY_CORRUPT);
        HKEY k;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &k), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(read_file(file), bad) << "a malformed store is never rewritten";
    }
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
    DWORD size = 4;
    // With the good text back, the same handle works again, so the error does not stick. The
    // fixture's cleanup relies on this too.
    EXPECT_EQ(RegQueryValueExW(key, u"Value", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
}

}  // namespace
