// Installed Type 1 fonts: pairs added with AddFontResourceW are kept in the layer's registry,
// listed by EngGetType1FontList with a time stamp of the last change, and mapped through their
// font file handles.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "test_support.h"
#include "windows.h"
#include "win/winddi.h"

namespace {

using testsupport::W;

std::string TempDir() {
    char dir[] = "/tmp/type1listXXXXXX";
    return mkdtemp(dir) ? dir : "";
}

void Write(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::vector<TYPE1_FONT> List(ULONGLONG* stamp = nullptr) {
    ULONG local = 99, remote = 99;
    LARGE_INTEGER when{};
    EXPECT_TRUE(EngGetType1FontList(nullptr, nullptr, 0, &local, &remote, &when));
    EXPECT_EQ(remote, 0u);
    std::vector<TYPE1_FONT> fonts(local);
    if (local)
        EXPECT_TRUE(EngGetType1FontList(nullptr, fonts.data(), ULONG(local * sizeof(TYPE1_FONT)), &local, &remote,
                                        &when));
    if (stamp)
        *stamp = ULONGLONG(when.QuadPart);
    return fonts;
}

TEST(Type1FontList, PairsInstallListMapAndRemove) {
    std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    std::string pfm = dir + "/a.pfm", pfb = dir + "/a.pfb";
    Write(pfm, std::string(200, 'm'));
    Write(pfb, std::string("\x80\x01\x02\x00\x00\x00%!\x80\x03", 10));
    ULONGLONG before = 0;
    EXPECT_TRUE(List(&before).empty());
    std::u16string pair = W(pfm + "|" + pfb);
    ASSERT_EQ(AddFontResourceW(pair.c_str()), 1);
    EXPECT_EQ(AddFontResourceW(pair.c_str()), 1);   // once only
    ULONGLONG after = 0;
    std::vector<TYPE1_FONT> fonts = List(&after);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_GT(after, before);
    // A buffer too small for the list.
    TYPE1_FONT one[1];
    ULONG local = 0;
    EXPECT_FALSE(EngGetType1FontList(nullptr, one, sizeof(one) - 1, &local, nullptr, nullptr));
    EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INSUFFICIENT_BUFFER));
    // The handles map the files, counted.
    PULONG view = nullptr, again = nullptr;
    ULONG size = 0;
    ASSERT_TRUE(EngMapFontFileFD(ULONG_PTR(fonts[0].hPFB), &view, &size));
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(view)[0], 0x80);
    ASSERT_TRUE(EngMapFontFileFD(ULONG_PTR(fonts[0].hPFB), &again, &size));
    EXPECT_EQ(again, view);
    EngUnmapFontFileFD(ULONG_PTR(fonts[0].hPFB));
    EngUnmapFontFileFD(ULONG_PTR(fonts[0].hPFB));
    ASSERT_TRUE(EngMapFontFileFD(ULONG_PTR(fonts[0].hPFM), &view, &size));
    EXPECT_EQ(size, 200u);
    EngUnmapFontFileFD(ULONG_PTR(fonts[0].hPFM));
    EXPECT_FALSE(EngMapFontFileFD(0x1234, &view, &size));
    // The pair outlives the process: a child process lists it.
    pid_t child = fork();
    if (child == 0)
        _exit(List().size() == 1 ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Refused pairs: a missing file, a PFB that is not one, a PFM too short, three names.
    Write(dir + "/bad.pfb", "not a pfb");
    Write(dir + "/short.pfm", "tiny");
    for (std::string bad : {pfm + "|" + dir + "/none.pfb", pfm + "|" + dir + "/bad.pfb", dir + "/short.pfm|" + pfb,
                            pfm + "|" + pfb + "|" + pfb})
        EXPECT_EQ(AddFontResourceW(W(bad).c_str()), 0) << bad;
    EXPECT_EQ(List().size(), 1u);
    // Removal changes the stamp; a font whose file went away is not listed.
    ASSERT_TRUE(RemoveFontResourceW(pair.c_str()));
    ULONGLONG removed = 0;
    EXPECT_TRUE(List(&removed).empty());
    EXPECT_GT(removed, after);
    EXPECT_FALSE(RemoveFontResourceW(pair.c_str()));
    ASSERT_EQ(AddFontResourceW(pair.c_str()), 1);
    unlink(pfb.c_str());
    EXPECT_TRUE(List().empty());
    RemoveFontResourceW(pair.c_str());
    unlink(pfm.c_str());
    unlink((dir + "/bad.pfb").c_str());
    unlink((dir + "/short.pfm").c_str());
    rmdir(dir.c_str());
}

}  // namespace
