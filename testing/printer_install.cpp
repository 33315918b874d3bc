#include "printer_install.h"

#include <cstring>
#include <string>
#include <vector>

#include "windows.h"

namespace printerinstall {

namespace {

const char* const kModels[] = {"Vantor 9410 PS", "Vantor 9420 PS", "Vantor 9430 PS", "Vantor 9435 PS"};
const char kGraphicsDll[] = "renderhost.DLL";
const char kInterfaceDll[] = "setupui.DLL";
const char kHelpFile[] = "guidebook.HLP";
// Files that the driver loads by name from its own directory (copied when present).
const char* const kDependentFiles[] = {"pagewriter.DLL", "panelcore.DLL", "stampcore.DLL",   "faxbook.DLL",
                                       "langpack.DLL",   "jobplayer.EXE", "finishcore.DLL",  "fontpack.DLL",
                                       "stampkernel.DLL", "spoolhost.DLL", "guidebook.HLP"};
const char kPortFolder[] = "C:\\Jobs";

std::u16string wide(const std::string& s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::u16string out(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n);
    return out;
}

bool exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string failed(const char* what, DWORD error) { return std::string(what) + " failed (error " + std::to_string(error) + ")"; }

bool ensure_folder(const std::u16string& path) {
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace

std::vector<std::string> DriverFiles() {
    std::vector<std::string> files = {kGraphicsDll, kInterfaceDll};
    files.insert(files.end(), std::begin(kDependentFiles), std::end(kDependentFiles));
    return files;
}

std::u16string DriverDirectory() {
    DWORD needed = 0;
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed);
    std::vector<BYTE> dirbuf(needed ? needed : 2);
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, dirbuf.data(), DWORD(dirbuf.size()), &needed)) return u"";
    return std::u16string(reinterpret_cast<WCHAR*>(dirbuf.data())) + u"\\3";
}

std::string InstallModelPrinters(const std::string& source, const std::function<void(const std::string&)>& say) {
    const std::u16string src = wide(source) + (source.find('\\') != std::string::npos ? u"\\" : u"/");

    // The driver directory and the files in it.
    const std::u16string dest = DriverDirectory();
    if (dest.empty()) return failed("GetPrinterDriverDirectoryW", GetLastError());
    if (!ensure_folder(dest)) return failed("creating the driver directory", GetLastError());

    std::u16string dependents;  // NUL-separated, as DRIVER_INFO_3W wants them
    for (const std::string& f : DriverFiles()) {
        std::u16string name = wide(f);
        if (!exists(src + name)) continue;
        if (!CopyFileW((src + name).c_str(), (dest + u"\\" + name).c_str(), FALSE))
            return failed(f.c_str(), GetLastError());
        say("copied " + f);
        if (f != kGraphicsDll && f != kInterfaceDll) dependents += name + u'\0';
    }
    dependents.push_back(u'\0');

    // The user-mode driver module that delivers the printer's stream, written as the interface
    // side writes it at the printer event.
    const bool spoolhost = exists(src + u"spoolhost.DLL");
    auto name_module = [&](HANDLE printer) {
        static const char16_t kModule[] = u"spoolhost.DLL";
        return !spoolhost || SetPrinterDataW(printer, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), REG_SZ,
                                             reinterpret_cast<LPBYTE>(const_cast<char16_t*>(kModule)),
                                             sizeof kModule) == ERROR_SUCCESS;
    };

    std::u16string graphics = wide(kGraphicsDll), ui = wide(kInterfaceDll), help = wide(kHelpFile);
    std::u16string environment = u"Windows NT x86", processor = u"WinPrint", datatype = u"RAW";
    if (!ensure_folder(wide(kPortFolder))) return failed("creating the port folder", GetLastError());

    for (const char* model : kModels) {
        std::u16string name = wide(model);
        std::u16string port = wide(std::string(kPortFolder) + "\\" + model + ".prn");

        DRIVER_INFO_3W di{};
        di.cVersion = 3;
        di.pName = name.data();
        di.pEnvironment = environment.data();
        di.pDriverPath = graphics.data();
        di.pConfigFile = ui.data();
        di.pHelpFile = help.data();
        di.pDependentFiles = dependents.data();
        di.pDefaultDataType = datatype.data();
        if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di)))
            return failed("AddPrinterDriverW", GetLastError());

        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        if (OpenPrinterW(name.data(), &printer, &defaults)) {
            // Already installed: keep its settings, set driver and port again.
            DWORD size = 0;
            GetPrinterW(printer, 2, nullptr, 0, &size);
            std::vector<BYTE> buf(size);
            bool ok = GetPrinterW(printer, 2, buf.data(), size, &size);
            if (ok) {
                auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
                info->pDriverName = name.data();
                info->pPortName = port.data();
                ok = SetPrinterW(printer, 2, buf.data(), 0);
            }
            ok = ok && name_module(printer);
            DWORD error = GetLastError();
            ClosePrinter(printer);
            if (!ok) return failed("updating the printer", error);
        } else if (GetLastError() == ERROR_INVALID_PRINTER_NAME) {
            PRINTER_INFO_2W pi{};
            pi.pPrinterName = name.data();
            pi.pDriverName = name.data();
            pi.pPortName = port.data();
            pi.pPrintProcessor = processor.data();
            pi.pDatatype = datatype.data();
            pi.Attributes = PRINTER_ATTRIBUTE_LOCAL;
            printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
            if (!printer) return failed("AddPrinterW", GetLastError());
            bool named = name_module(printer);
            DWORD error = GetLastError();
            ClosePrinter(printer);
            if (!named) return failed("naming the user-mode driver module", error);
        } else {
            return failed("OpenPrinterW", GetLastError());
        }
        say(std::string("installed ") + model + " on " + kPortFolder + "\\" + model + ".prn");
    }
    return "";
}

}  // namespace printerinstall
