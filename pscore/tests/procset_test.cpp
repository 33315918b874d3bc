// The PostScript resources of pagewriter.DLL as another module reads them (LoadLibraryExW,
// FindResourceW): their layout, first lines, and each one run through Ghostscript after the
// resources it builds on.
#include <gtest/gtest.h>

#include <map>

#include "ghostscript.h"
#include "writers.h"
#include "test_support.h"
#include "windows.h"

namespace {

// Fixture that loads the DLL once for the whole suite, unpacks resources by id and builds
// PostScript programs from them. Text reads a raw resource, Format expands one that is a format
// string, Main and InMain supply the dictionary the others rely on, and Render hands the finished
// program to Ghostscript.
class Procsets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Loading as a data file maps the DLL for resource lookups without running its entry
        // point. A failed load leaves null here, which each test asserts on before it reads
        // anything.
        module = LoadLibraryExW(testsupport::W(testsupport::module_path("pagewriter.DLL")).c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE);
    }
    static void TearDownTestSuite() {
        if (module)
            FreeLibrary(module);
        module = nullptr;
    }
    // The text of a resource: the u16 length, the text, a NUL.
    static std::string Text(int id) {
        // Each failure below returns a marker in angle brackets instead of throwing, so a
        // comparison or a Ghostscript run shows which step failed.
        HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(259));
        if (!info)
            return "<missing>";
        HGLOBAL data = LoadResource(module, info);
        DWORD size = SizeofResource(module, info);
        const BYTE* bytes = static_cast<const BYTE*>(LockResource(data));
        // At least three bytes are needed for the length and the NUL; without this test the
        // unsigned size - 3 below would wrap round.
        if (!bytes || size < 3)
            return "<empty>";
        // The low byte comes first: 34 12 in hex reads as 0x1234.
        WORD length = static_cast<WORD>(bytes[0] | bytes[1] << 8);
        // The stored length must account for the whole resource. For the text "end" the bytes are
        // 03 00 e n d 00, so size is 6 and 6 - 3 matches the length 3.
        if (length != size - 3 || bytes[size - 1] != 0)
            return "<bad layout>";
        return std::string(reinterpret_cast<const char*>(bytes + 2), length);
    }
    // The resource text is itself the format string, so its directives must take a string, a
    // number and two strings in this order. The expanded text has to fit the buffer with its NUL.
    static std::string Format(int id, const char* a, int b, const char* c, const char* d) {
        char buffer[8192];
        PSSprintf(buffer, sizeof buffer, Text(id).c_str(), a, b, c, d);
        return buffer;
    }
    // The all-number variant: resource 9 is given four values and resource 13 six, hence the
    // defaults for the last two.
    static std::string Format(int id, int a, int b, int c, int d, int e = 0, int f = 0) {
        char buffer[8192];
        PSSprintf(buffer, sizeof buffer, Text(id).c_str(), a, b, c, d, e, f);
        return buffer;
    }
    // Resource 1 ends with its dictionary still open, so the added end closes it and leaves the
    // dictionary stack balanced for whatever follows.
    static std::string Main() { return Text(1) + "end\n"; }
    // Reopens the main dictionary around a fragment, which therefore must come after Main in the
    // program.
    static std::string InMain(const std::string& s) { return "VKM_PS_97 begin\n" + s + "\nend\n"; }

    // The page output is discarded, so only the outcome of the run counts. At 72 dpi one pixel is
    // one PostScript unit, which keeps the rendered bitmap small.
    static gstest::GsResult Render(const std::string& name, const std::string& program) {
        gstest::GsOptions options;
        options.device = "pbmraw";
        options.outputFile = "/dev/null";
        options.extraArgs = {"-r72"};
        return gstest::RunProgram(testsupport::layer_root(), name, "%!PS\n" + program, options);
    }

    // Static because the suite hooks are static and gtest creates a new fixture object for each
    // test.
    static HMODULE module;
};
HMODULE Procsets::module = nullptr;

TEST_F(Procsets, FirstLines) {
    ASSERT_NE(module, nullptr);
    std::map<int, std::string> first = {
        {1, "%%BeginResource: procset VKM_PS_97"},
        {2, "%%BeginResource: procset VKM_EPS_97"},
        {3, "%%BeginResource: file VKM_WinNT_Utils 2.0 0"},
        {22, "%%BeginResource: file VKM_WinNT_Utils 2.0 0"},
        {4, "%%BeginResource: file VKM_WinNT_Pattern 2.0 0"},
        {5, "%%BeginResource: file VKM_WinNT_BW_Images 2.0 0"},
        {8, "%%BeginResource: procset WinNT_Hatch_Patterns"},
        {10, "%%BeginResource: file PSNT_Type42 2.0 0"},
    };
    // rfind with position 0 can match only at the start, making this a prefix test. The appended
    // CR LF makes the first line match in full, so a longer line with the same beginning fails.
    for (const auto& [id, line] : first)
        EXPECT_EQ(Text(id).rfind(line + "\r\n", 0), 0u) << id << ": " << Text(id).substr(0, 60);
    // Lines end in CR LF; the main procsets leave their dictionary open.
    for (int id : {1, 2}) {
        std::string t = Text(id);
        EXPECT_EQ(t.find("%%EndResource"), std::string::npos) << id;
        EXPECT_EQ(t.find("\r\n") == std::string::npos, false);
    }
    for (int id : {3, 22, 4, 5, 8, 10})
        EXPECT_NE(Text(id).find("%%EndResource"), std::string::npos) << id;
    // Format resources use only the directives the core's formatter fills.
    for (int id : {9, 11, 13})
        EXPECT_EQ(Text(id).find("%%"), std::string::npos) << id;
}

TEST_F(Procsets, EachRunsInGhostscript) {
    ASSERT_NE(module, nullptr);
    const std::string main = Main();
    // The name serves as both the program's file name and the label of a failure; Render adds the
    // %!PS header to the program.
    struct Case {
        const char* name;
        std::string program;
    };
    // Order within a program matters: resource 3 follows the main procset, and 4 and 5 follow 3.
    // The EPS cases start from resource 2 instead, closed by the same added end, and pair it with
    // 22.
    std::vector<Case> cases = {
        {"main", main + "VKM_PS_97 begin 1 select_cspace 0 0 1 r 1 2 3 4 B fill showpage end\n"},
        {"eps", Text(2) + "end\nVKM_EPS_97 begin startpage rsej doForm end showpage\n"},
        {"utils", main + Text(3) + InMain("0 0 1 1 rp fill")},
        {"utils_eps", Text(2) + "end\n" + Text(22) + "VKM_EPS_97 begin 0 0 1 1 rp fill end\n"},
        {"pattern", main + Text(3) + InMain(Text(4))},
        {"images", main + Text(3) + InMain(Text(5))},
        {"reencode", main + InMain(Text(7) + "\n/LATENC load /Courier-Latin /Courier reencode "
                                               "/Courier-Latin findfont 12 scalefont setfont 10 10 moveto (Hi) show")},
        {"hatch", main + InMain(Text(8) + "\n10 100 0 0 5 htxh 10 100 0 0 5 htxv 10 0 0 5 htxbd 10 0 0 5 htxfd")},
        {"halftone", main + Text(50) + "\n" + Format(9, 750, 450, 750, 450) + "\n0.5 setgray 0 0 72 72 rectfill showpage\n"},
        {"type42", main + InMain(Text(10))},
        {"type0", main + InMain(Format(11, "VkmComposite", 2, "VkmComposite", "Courier") +
                                "\n/VkmComposite findfont 12 scalefont setfont")},
        {"forms", main + "VKM_PS_97 begin userdict begin\n" + Format(13, 16000, 3, 0, 0, 595, 842) +
                      "\nnewpath 0 0 moveto 100 100 lineto stroke\nEndDoc\n% EOD_Marker_vkm_nt_ps_1997\n"
                      "/in_form true def\ndoForm showpage\nend end\n"},
        {"watermark", main + InMain(Text(21) + "\n[/Pattern /DeviceGray] setcolorspace 0 mypattern setcolor "
                                               "0 0 100 100 rectfill")},
    };
    // Both ends are included, giving 14 more programs. Each one loads its resource and then uses
    // _VkmSpot as the spot function of a 75 line screen at 45 degrees; the half grey fill makes
    // the screen do some work.
    for (int spot = 50; spot <= 63; ++spot)
        cases.push_back({"spot", main + Text(spot) + "\n75 45 _VkmSpot setscreen 0.5 setgray 0 0 72 72 rectfill showpage\n"});
    // EXPECT rather than ASSERT lets the remaining programs run after one fails.
    for (const Case& c : cases) {
        gstest::GsResult r = Render(std::string(c.name) + ".ps", c.program);
        EXPECT_TRUE(r.ok()) << c.name << ": " << r.describe();
    }
}

}  // namespace
