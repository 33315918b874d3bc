// The user and computer names and the process token's account.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "test_support.h"
#include "windows.h"

using testsupport::U8;

namespace {

// Fixes both names through the environment, so the expected texts and sizes don't depend on the
// machine, and removes them after each test.
class Account : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("WINLAYER_USER", "alice", 1);
        setenv("WINLAYER_COMPUTER", "HOST1", 1);
    }
    void TearDown() override {
        unsetenv("WINLAYER_USER");
        unsetenv("WINLAYER_COMPUTER");
    }
};

TEST_F(Account, NamesAndTheirBufferSizes) {
    WCHAR buf[64] = {};
    DWORD n = 64;
    ASSERT_TRUE(GetUserNameW(buf, &n));
    EXPECT_EQ(U8(buf), "alice");
    EXPECT_EQ(n, 6u);  // with the NUL
    // One short: "alice" needs 6 with its NUL. The failed call still reports the needed size in n.
    n = 5;
    EXPECT_FALSE(GetUserNameW(buf, &n));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(n, 6u);

    n = 64;
    ASSERT_TRUE(GetComputerNameW(buf, &n));
    EXPECT_EQ(U8(buf), "HOST1");
    EXPECT_EQ(n, 5u);  // without the NUL
    // The five letters of HOST1 would fit but not the NUL. The count excludes the NUL on success
    // and includes it on failure, and the error code differs from that of GetUserNameW.
    n = 5;
    EXPECT_FALSE(GetComputerNameW(buf, &n));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(n, 6u);

    // Without the settings: the Linux account.
    unsetenv("WINLAYER_USER");
    n = 64;
    ASSERT_TRUE(GetUserNameW(buf, &n));
    // The account name varies by machine, so only its presence is checked.
    EXPECT_FALSE(U8(buf).empty());
}

TEST_F(Account, ProcessTokenGivesTheAccountAndMachine) {
    HANDLE token = nullptr;
    // A thread without a token of its own gives ERROR_NO_TOKEN, and the process token is used
    // instead.
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_TOKEN));
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD needed = 0;
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::string info(needed, '\0');
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, info.data(), needed, &needed));
    // The SID lies inside info, so info must outlive every use of sid.
    PSID sid = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;

    WCHAR name[64], domain[64];
    // Too small for either name. The failed lookup replaces both counts with the needed sizes, 5
    // letters and a NUL each, and the second call passes them back as buffer sizes.
    DWORD nameChars = 2, domainChars = 2;
    SID_NAME_USE use;
    EXPECT_FALSE(LookupAccountSidW(nullptr, sid, name, &nameChars, domain, &domainChars, &use));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(nameChars, 6u);
    EXPECT_EQ(domainChars, 6u);
    ASSERT_TRUE(LookupAccountSidW(nullptr, sid, name, &nameChars, domain, &domainChars, &use));
    EXPECT_EQ(U8(name), "alice");
    EXPECT_EQ(U8(domain), "HOST1");
    EXPECT_EQ(use, SidTypeUser);
    EXPECT_TRUE(CloseHandle(token));
    // The arguments worked before CloseHandle, so the failure comes from the closed handle alone.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, info.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    // A SID of no account here.
    BYTE other[16] = {1, 2, 0, 0, 0, 0, 0, 5};
    EXPECT_FALSE(LookupAccountSidW(nullptr, other, name, &nameChars, domain, &domainChars, &use));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NONE_MAPPED));
}

}  // namespace
