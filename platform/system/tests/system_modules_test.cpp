// System modules by name: always the layer's own, whatever files lie in the caller's folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <unistd.h>

#include "test_support.h"
#include "windows.h"

namespace {

using testsupport::read_file;
using testsupport::write_file;

std::string module_file(HMODULE m) {
    WCHAR buf[MAX_PATH];
    DWORD n = GetModuleFileNameW(m, buf, MAX_PATH);
    return testsupport::U8(std::u16string(buf, n));
}

// The length test must come first: with a tail longer than s the subtraction would wrap round and
// compare would throw.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(SystemModules, LoadByNameWithTheirExports) {
    struct Case {
        const char16_t* name;
        const char* file;
        const char* proc;
    } cases[] = {
        {u"KERNEL32.DLL", "KERNEL32.DLL", "LoadLibraryW"}, {u"kernel32.dll", "KERNEL32.DLL", "SetErrorMode"},
        {u"USER32.DLL", "USER32.DLL", "DialogBoxParamW"},  {u"GDI32.DLL", "GDI32.DLL", "CreateDCW"},
        {u"WINSPOOL.DRV", "WINSPOOL.DRV", "DocumentPropertiesW"}, {u"SPOOLSS.DLL", "spoolss.dll", "RevertToPrinterSelf"},
        {u"comdlg32.dll", "COMDLG32.DLL", "GetSaveFileNameW"},  {u"SHELL32.DLL", "SHELL32.DLL", "ShellExecuteW"},
        {u"hhctrl.ocx", "HHCTRL.OCX", "HtmlHelpW"},              {u"WINMM.DLL", "WINMM.DLL", "mciSendCommandW"},
        {u"VERSION.DLL", "VERSION.DLL", "VerQueryValueW"},
    };
    for (const Case& c : cases) {
        // The loop shares its assertions between the cases, so the trace tells which module
        // failed.
        SCOPED_TRACE(c.file);
        HMODULE m = LoadLibraryW(c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(ends_with(module_file(m), std::string("\\system\\") + c.file)) << module_file(m);
        EXPECT_NE(GetProcAddress(m, c.proc), nullptr);
        // In Win32 GetModuleHandleW takes no reference, so the one FreeLibrary below balances the
        // load.
        EXPECT_EQ(GetModuleHandleW(c.name), m);
        FreeLibrary(m);
    }
    HMODULE k32 = LoadLibraryW(u"KERNEL32.DLL");
    // The lookup must give the very function the test is linked with, not a copy or a thunk.
    EXPECT_EQ(GetProcAddress(k32, "LoadLibraryW"), reinterpret_cast<FARPROC>(&LoadLibraryW));
    EXPECT_EQ(GetProcAddress(k32, "CreateActCtx"), nullptr) << "Windows has only the A and W forms";
    // The error code has to be read right after the failed lookup, before another call can replace
    // it.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    FreeLibrary(k32);
}

// KERNEL32 and USER32 count as loaded from the start, while the other two have a handle only
// between a load and its release. A load leaked by an earlier test in the same process would break
// the last two checks.
TEST(SystemModules, AlwaysPresentOnesHaveAHandleWithoutLoading) {
    EXPECT_NE(GetModuleHandleW(u"KERNEL32.DLL"), nullptr);
    EXPECT_NE(GetModuleHandleW(u"USER32.DLL"), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"spoolss.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"COMPSTUI.DLL"), nullptr);
}

// Files named like system modules in the caller's folder and the current folder are never taken.
TEST(SystemModules, PlantedFilesAreNotLoadedInTheirPlace) {
    const std::string bare = read_file(testsupport::test_path("loadtestb.dll"));
    const std::string dir = testsupport::layer_root() + "/c/WINDOWS/system32/spool/drivers/w32x86/3/";
    // The same small DLL is written under all these names, so a planted file taken by mistake
    // would show a path outside \system\. The copy called loader.dll is the calling module.
    for (const char* f : {"loader.dll", "spoolss.dll", "COMPSTUI.DLL", "KERNEL32.DLL", "WINMM.DLL", "HHCTRL.OCX", "comdlg32.dll"}) write_file(dir + f, bare);
    // This makes the planted folder the current one as well, so both places a name search might
    // look in hold the wrong files.
    ASSERT_EQ(chdir(dir.c_str()), 0);

    // Loading by full path puts the caller itself into the folder with the planted files.
    HMODULE loader = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\loader.dll");
    ASSERT_NE(loader, nullptr);
    auto by_name = testsupport::proc<HMODULE(WINAPI*)(LPCWSTR)>(loader, "LoadByName");
    ASSERT_NE(by_name, nullptr);

    HMODULE spoolss = by_name(u"spoolss.dll");
    ASSERT_NE(spoolss, nullptr);
    EXPECT_TRUE(ends_with(module_file(spoolss), "\\system\\spoolss.dll")) << module_file(spoolss);
    EXPECT_NE(GetProcAddress(spoolss, "ImpersonatePrinterClient"), nullptr);
    HMODULE k32 = by_name(u"KERNEL32.DLL");
    EXPECT_TRUE(ends_with(module_file(k32), "\\system\\KERNEL32.DLL"));

    // A planted file loaded by its path stays apart from the name.
    HMODULE planted = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\spoolss.dll");
    // A full path must give the planted file as a module of its own. The bare name must still give
    // the first handle afterwards, although two modules called spoolss.dll are now loaded.
    ASSERT_NE(planted, nullptr);
    EXPECT_NE(planted, spoolss);
    HMODULE again = LoadLibraryW(u"spoolss.dll");
    EXPECT_EQ(again, spoolss);

    HMODULE compstui = by_name(u"COMPSTUI.DLL");
    ASSERT_NE(compstui, nullptr);
    EXPECT_TRUE(ends_with(module_file(compstui), "\\system\\COMPSTUI.DLL")) << module_file(compstui);
    EXPECT_NE(GetProcAddress(compstui, "CommonPropertySheetUIW"), nullptr);
    for (const char16_t* name : {u"WINMM.DLL", u"HHCTRL.OCX", u"COMDLG32.DLL"}) {
        HMODULE m = by_name(name);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(module_file(m).find("\\system\\") != std::string::npos) << module_file(m);
        FreeLibrary(m);
    }
    // The handles again and spoolss are equal and are released once for each of their two loads.
    // The loader goes last because by_name points into it.
    for (HMODULE m : {compstui, again, planted, k32, spoolss, loader}) FreeLibrary(m);
}

// Looks up names that callers resolve at run time; a failure prints the missing name through the
// streamed p.
TEST(SystemModules, ExportTablesNameWhatCallersLookUp) {
    const struct {
        const char16_t* module;
        std::vector<const char*> procs;
    } tables[] = {
        {u"COMDLG32.DLL", {"GetOpenFileNameW", "GetSaveFileNameW", "CommDlgExtendedError"}},
        {u"WINMM.DLL",
         {"mciSendCommandW", "mciSendStringW", "mciGetDeviceIDW", "midiOutGetDevCapsW", "midiOutSetVolume",
          "waveOutGetDevCapsW", "waveOutSetVolume", "waveOutGetVolume", "sndPlaySoundW", "auxGetDevCapsW",
          "auxSetVolume", "mciSetYieldProc", "mciGetYieldProc", "mciGetErrorStringW"}},
        {u"VERSION.DLL", {"GetFileVersionInfoSizeW", "GetFileVersionInfoW", "VerQueryValueW"}},
        {u"USER32.DLL", {"WinHelpW"}},
        {u"COMCTL32.DLL",
         {"InitCommonControlsEx", "ImageList_Create", "ImageList_Destroy", "ImageList_AddMasked",
          "ImageList_ReplaceIcon", "ImageList_Draw", "ImageList_SetBkColor", "ImageList_GetImageCount"}},
    };
    for (const auto& t : tables) {
        HMODULE m = LoadLibraryW(t.module);
        ASSERT_NE(m, nullptr);
        for (const char* p : t.procs) EXPECT_NE(GetProcAddress(m, p), nullptr) << p;
        FreeLibrary(m);
    }
    HMODULE winmm = LoadLibraryW(u"WINMM.DLL");
    // A name outside the module's table must fail and not be found through some other module.
    EXPECT_EQ(GetProcAddress(winmm, "WinExec"), nullptr);
    FreeLibrary(winmm);
}

// The ids are the first, the printer and the last of the range that compstui_icons writes. The 16
// x 16 load asks for the second image of the icon file, and 64100 is one past the end.
TEST(SystemModules, CompstuiCarriesItsIcons) {
    HMODULE m = LoadLibraryW(u"COMPSTUI.DLL");
    ASSERT_NE(m, nullptr);
    for (int id : {64000, 64082, 64099}) {
        HICON big = LoadIconW(m, MAKEINTRESOURCEW(id));
        EXPECT_NE(big, nullptr) << id;
        EXPECT_NE(LoadImageW(m, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR), nullptr) << id;
    }
    EXPECT_EQ(LoadIconW(m, MAKEINTRESOURCEW(64100)), nullptr);
    // The header icon draws.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 32, 32);
    HGDIOBJ old = SelectObject(dc, bm);
    RECT r{0, 0, 32, 32};
    // The white ground makes transparent pixels tell: what the icon leaves out stays white.
    FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(DrawIconEx(dc, 0, 0, LoadIconW(m, MAKEINTRESOURCEW(64082)), 32, 32, 0, nullptr, DI_NORMAL));
    // In the 32 x 32 printer the scale is 2, so the top line of the body covers x 2 to 28 at y 12,
    // and (16, 12) lies on it. No fill reaches (0, 0), which stays transparent.
    EXPECT_EQ(GetPixel(dc, 16, 12), RGB(0, 0, 0)) << "the printer's outline";
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255)) << "a transparent corner";
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    FreeLibrary(m);
}

// The token from reverting must be accepted back, and a made-up handle such as 0x1234 refused.
TEST(SystemModules, SpoolerIdentityAndErrorMode) {
    HMODULE m = LoadLibraryW(u"spoolss.dll");
    ASSERT_NE(m, nullptr);
    auto revert = testsupport::proc<HANDLE(WINAPI*)()>(m, "RevertToPrinterSelf");
    auto impersonate = testsupport::proc<BOOL(WINAPI*)(HANDLE)>(m, "ImpersonatePrinterClient");
    ASSERT_TRUE(revert && impersonate);
    HANDLE token = revert();
    EXPECT_NE(token, nullptr);
    EXPECT_TRUE(impersonate(token));
    EXPECT_FALSE(impersonate(reinterpret_cast<HANDLE>(0x1234)));
    FreeLibrary(m);

    UINT first = SetErrorMode(SEM_FAILCRITICALERRORS);
    // SetErrorMode returns the mode it replaces, so this call both restores the first mode and
    // shows that the one set before took effect.
    EXPECT_EQ(SetErrorMode(first), UINT(SEM_FAILCRITICALERRORS));
}

}  // namespace
