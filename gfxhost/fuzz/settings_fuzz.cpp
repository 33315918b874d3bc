// Fuzz target: random private words of the settings block through the installed driver
// (renderhost and pagewriter): the model library's merge of the DEVMODE at CreateDC, a DEVMODE
// given to ResetDC between two pages, and the block sent with ESCAPE_SET_DEVMODE.  A job whose
// EndDoc succeeds has both pages (encapsulated output its first), closes with the universal exit
// when it opens with one, and runs
// in Ghostscript (which stands for the printer, with the printer's own procsets).
//
// Input: one byte choosing the way, then {u16 word index, i32 value} records, each storing the
// value into a 32-bit word of the private part (document, printer and run-time settings).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "ghostscript.h"
#include "modeldata/uicb.h"
#include "settings_job.h"
#include "test_support.h"

namespace {

struct Setup {
    bool ok = false;
    std::vector<BYTE> block;
    std::string file;
    std::string procset;            // the driver's procsets, for jobs that expect them resident:
    std::string epsProcset;         // of ordinary output, and of encapsulated and form output
    std::set<std::string> passed;   // streams that ran in Ghostscript already
};

constexpr char kProcSetBegin[] = "%%BeginResource: procset VKM_PS_97";
constexpr char kEpsProcSetBegin[] = "%%BeginResource: procset VKM_EPS_97";

// The resource section that begins with `begin` in a job; empty when there is none.
std::string Resource(const std::string& ps, const char* begin) {
    const size_t at = ps.find(begin), end = ps.find("%%EndResource\n", at);
    return at == std::string::npos || end == std::string::npos ? std::string() : ps.substr(at, end + 14 - at);
}

// Set in the environment of the child that installs the printers.
constexpr char kInstallOnly[] = "SETTINGS_FUZZ_INSTALL_ONLY";

Setup& Prepare() {
    static Setup s = [] {
        Setup r;
        // A layer root of the process's own (within the given one), so that the processes of
        // libFuzzer's -fork mode do not share a registry or job files.
        const char* given = std::getenv("WINLAYER_ROOT");
        std::string tmpl = std::string(given ? given : "/tmp") + "/vantor-fuzz-XXXXXX";
        if (const char* dir = mkdtemp(tmpl.data())) setenv("WINLAYER_ROOT", dir, 1);
        // The printers are installed by a child process: installing loads and unloads the
        // driver's modules, and an instrumented module must not be unmapped under the fuzzer.
        // The child runs this program again (LLVMFuzzerInitialize installs and exits): a child
        // that only forks would inherit the locks other threads of the fuzzer hold.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.emplace_back(std::string(kInstallOnly) + "=1");
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char self[] = "/proc/self/exe";
        char* argv[] = {self, nullptr};
        if (pid_t child = fork(); child == 0) {
            execve(self, argv, envp.data());
            _exit(127);
        } else if (int status = 0; child < 0 || waitpid(child, &status, 0) != child || status != 0) {
            std::fprintf(stderr, "fuzz: installing the printers failed\n");
            return r;
        }
        // A DC for the life of the process keeps the driver's modules loaded, and one more load
        // the spooler's user-mode module: the coverage counters of an instrumented module must
        // not be unmapped between inputs.
        static HDC keep = CreateDCW(u"winspool", settingsjob::kPrinter, nullptr, nullptr);
        static HMODULE spoolhost = LoadLibraryW(testsupport::W(testsupport::layer_root() +
                                                                "/c/WINDOWS/system32/spool/drivers/w32x86/3/spoolhost.DLL")
                                                    .c_str());
        if (!keep || !spoolhost) return r;
        r.block = settingsjob::DefaultBlock();
        r.file = testsupport::layer_root() + "/settings-fuzz.prn";
        r.procset = Resource(settingsjob::Print(r.file, nullptr, settingsjob::AT_CREATEDC, 1).postscript, kProcSetBegin);
        std::vector<BYTE> eps = r.block;
        if (eps.size() >= sizeof(DriverDevmode)) {
            settingsjob::PutInt(eps, kDocSettingsOffset + offsetof(DocSettings, iOutputDestination), 1);
            r.epsProcset = Resource(settingsjob::Print(r.file, &eps, settingsjob::AT_CREATEDC, 1).postscript,
                                    kEpsProcSetBegin);
        }
        if (r.procset.empty() || r.epsProcset.empty()) {
            std::fprintf(stderr, "fuzz: the default jobs have no procset\n");
            return r;
        }
        r.ok = r.block.size() > kDocSettingsOffset + 4;
        return r;
    }();
    return s;
}

[[noreturn]] void Finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::getenv(kInstallOnly)) {
        std::string error = testsupport::install_printers();
        if (!error.empty()) std::fprintf(stderr, "fuzz: installing the printers failed: %s\n", error.c_str());
        std::fflush(stderr);
        _exit(error.empty() ? 0 : 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup& s = Prepare();
    if (!s.ok || size < 1) return 0;
    std::vector<BYTE> block = s.block;
    const auto way = settingsjob::Way(data[0] % 3);
    const size_t words = (block.size() - kDocSettingsOffset) / 4;
    for (size_t i = 1; i + 6 <= size; i += 6) {
        uint16_t index;
        int32_t value;
        std::memcpy(&index, data + i, 2);
        std::memcpy(&value, data + i + 2, 4);
        settingsjob::PutInt(block, kDocSettingsOffset + size_t(index) % words * 4, value);
    }
    settingsjob::Result r = settingsjob::Print(s.file, &block, way, 2);
    if (!r.printed) return 0;   // a failed EndDoc is an answer
    if (!r.error.empty()) Finding("the job file cannot be read", r.error);
    // Without its PJL header (the PJL commands switched off) a job has no universal exit to close;
    // encapsulated output ends after its first sheet.
    const bool encapsulated = r.postscript.compare(0, 24, "%!PS-Adobe-3.0 EPSF-3.0\n") == 0;
    if (r.pages != (encapsulated ? 1 : 2) || r.opened != r.ended ||
        r.postscript.find("%%Trailer") == std::string::npos)
        Finding("a printed job lost pages, its trailer or its closing universal exit",
                "pages " + std::to_string(r.pages) + ", opened " + std::to_string(r.opened) + ", ended " +
                    std::to_string(r.ended) + ", reset " + std::to_string(r.reset) + "\n" + r.postscript);
    if (s.passed.count(r.postscript)) return 0;
    // Without the procset sent the job names the one the printer holds (that of encapsulated
    // and form output in such a job).
    const bool sent = r.postscript.find(kProcSetBegin) != std::string::npos ||
                      r.postscript.find(kEpsProcSetBegin) != std::string::npos;
    const bool eps = r.postscript.find("%%IncludeResource: procset VKM_EPS_97\n") != std::string::npos;
    const std::string resident = sent ? std::string() : eps ? s.epsProcset : s.procset;
    gstest::GsResult gs = gstest::RunProgram(testsupport::layer_root(), "settings-fuzz.ps",
                                             gstest::AsPrinter(r.postscript, resident));
    if (!gs.ok()) Finding("a printed job does not run in Ghostscript", gs.describe());
    if (s.passed.size() < 4096) s.passed.insert(r.postscript);
    return 0;
}
