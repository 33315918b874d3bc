#include "job_fixture.h"

#include <cstring>
#include <string>

#include "ghostscript.h"
#include "modeldata/modeldata.h"
#include "modeldata/uicb.h"
#include "module_folder.h"
#include "test_support.h"
#include "win/winspool.h"

namespace jobtest {

Printer& ThePrinter() {
    static Printer p;
    return p;
}

bool Unwrap(const std::string& stream, std::vector<Record>* records, std::string* data, std::string* why) {
    std::vector<Record> read;
    if (!jobstream::ReadRecords(stream, read, *why)) return false;
    for (Record& r : read) {
        if (r.type == 14) *data += r.data;
        records->push_back(std::move(r));
    }
    return true;
}

std::string PostScriptOf(const std::string& data) {
    size_t begin = data.find("%!PS");
    if (begin == std::string::npos)
        return {};
    size_t end = data.find("%%EOF\n", begin);
    if (end == std::string::npos)
        return data.substr(begin);
    return data.substr(begin, end + 6 - begin);
}

namespace {

BOOL WINAPI PrinterDataHook(HANDLE, LPDWORD size, void* buffer) {
    const std::vector<BYTE>& data = Host::PrinterData();
    if (!size || data.empty())
        return FALSE;
    if (buffer) {
        if (*size < data.size())
            return FALSE;
        memcpy(buffer, data.data(), data.size());
    }
    *size = static_cast<DWORD>(data.size());
    return TRUE;
}
}  // namespace

std::vector<BYTE>& Host::PrinterData() {
    static std::vector<BYTE> data;
    return data;
}

Host::Host() {
    dll_ = LoadLibraryW(testsupport::W(testsupport::module_path("pagewriter.DLL")).c_str());
    langpack_ = LoadLibraryW(testsupport::W(testsupport::module_path("langpack.DLL")).c_str());
    if (!dll_)
        return;
    auto get = reinterpret_cast<PFN_GetCoreFuncTable>(reinterpret_cast<void*>(GetProcAddress(dll_, "GetFuncTable")));
    if (!get)
        return;
    table_ = get(dll_);
    MCB& m = mcb_.header;
    m.dwTypeId = 105;
    m.dwSize = 220;
    m.dwOSCode = 0x500;
    m.hPSCore = dll_;
    m.hLangPack = langpack_;
    m.iModelIndex = 0;
    m.dwRunTimeOffset = kModelRunTimeOffset;
    m.dwUICBSize = kModelUICBSize;
    m.dwDevmodeSize = kModelDevmodeSize;
    m.pModelData = &ModelData0;
    m.pwszModelName = u"Vantor 9410 PS";
    m.pDefaults = mcb_.defaults;
    m.pCoreFuncTable = table_;
    m.pfnGetModelDataTable = &GetModelDataTable;
    m.pfnModelGetOffsetUICB = &ModelGetOffsetUICB;
    m.pfnGetPrinterDataFromRegistry = &PrinterDataHook;
    PrinterData().assign(reinterpret_cast<const BYTE*>(&PrtStickyInitial),
                         reinterpret_cast<const BYTE*>(&PrtStickyInitial) + sizeof(PrtStickyInitial));
    static_assert(sizeof(ModelUICB) <= sizeof(mcb_.defaults));
    memcpy(mcb_.defaults, &DocStickyInitial, sizeof(DocStickyInitial));
    // A4, as the MCB builder chooses by the locale.
    reinterpret_cast<DriverDevmode*>(mcb_.defaults)->dm.dmPaperSize = 9;
    reinterpret_cast<DriverDevmode*>(mcb_.defaults)->doc.iPaperSize = 1;
    memcpy(mcb_.defaults + kModelDevmodeSize, &PrtStickyInitial, sizeof(PrtStickyInitial));
}

Host::~Host() {
    if (langpack_)
        FreeLibrary(langpack_);
    if (dll_)
        FreeLibrary(dll_);
}

std::vector<BYTE> Host::DefaultDevmode() const {
    std::vector<BYTE> dm(kModelDevmodeSize);
    memcpy(dm.data(), mcb_.defaults, kModelDevmodeSize);
    return dm;
}

DHPDEV Host::Enable(const DEVMODEW* devmode, GDIINFO* gdi, DEVINFO* devInfo) {
    GDIINFO g{};
    DEVINFO d{};
    HSURF patterns[4] = {};
    char16_t name[] = u"Vantor 9410 PS";
    return table_->pfnEnablePDEV(mcb(), const_cast<DEVMODEW*>(devmode), nullptr, 4, patterns, sizeof(GDIINFO),
                                 reinterpret_cast<ULONG*>(gdi ? gdi : &g), sizeof(DEVINFO), devInfo ? devInfo : &d,
                                 reinterpret_cast<HDEV>(1), name, reinterpret_cast<HANDLE>(0x4711));
}

void Host::Disable(DHPDEV pdev) { table_->pfnDisablePDEV(pdev); }

BOOL Host::StartDoc(DHPDEV pdev, const char16_t* name) {
    surface_.dhpdev = pdev;
    std::u16string copy = name ? name : u"";
    return table_->pfnStartDoc(&surface_, name ? copy.data() : nullptr, 1);
}
BOOL Host::StartPage(DHPDEV pdev) {
    surface_.dhpdev = pdev;
    return table_->pfnStartPage(&surface_);
}
BOOL Host::SendPage(DHPDEV pdev) {
    surface_.dhpdev = pdev;
    return table_->pfnSendPage(&surface_);
}
BOOL Host::EndDoc(DHPDEV pdev) {
    surface_.dhpdev = pdev;
    return table_->pfnEndDoc(&surface_, 0);
}

std::string Host::PrintDocument(DHPDEV pdev, int pages, const char16_t* name) {
    ThePrinter().bytes.clear();
    ThePrinter().calls = 0;
    StartDoc(pdev, name);
    for (int i = 0; i < pages; ++i) {
        StartPage(pdev);
        SendPage(pdev);
    }
    EndDoc(pdev);
    return ThePrinter().bytes;
}

int GsPageCount(const std::string& postscript, const std::string& name, std::string* why) {
    gstest::GsOptions options;
    options.device = "bbox";
    gstest::GsResult r = gstest::RunProgram(testsupport::layer_root(), name, postscript, options);
    if (!r.ok()) {
        *why = r.describe();
        return -1;
    }
    return int(testsupport::Count(r.err, "%%HiResBoundingBox"));
}

bool InstallHostPrinter(const char16_t* printer, const std::string& port, std::string* why) {
    // The test graphics DLL with the driver's core and resources beside it.
    testsupport::ModuleFolder drivers(testsupport::driver_directory());
    for (const std::string& from : {testsupport::test_path("PSHOSTGFX.DLL"), testsupport::module_path("pagewriter.DLL"),
                                    testsupport::module_path("langpack.DLL")})
        if (!drivers.Add(from)) {
            *why = "cannot copy " + from;
            return false;
        }
    DRIVER_INFO_3W di{};
    di.cVersion = 3;
    di.pName = const_cast<LPWSTR>(u"Vantor PS Test Driver");
    di.pDriverPath = const_cast<LPWSTR>(u"PSHOSTGFX.DLL");
    di.pConfigFile = const_cast<LPWSTR>(u"PSHOSTGFX.DLL");
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di))) {
        *why = "AddPrinterDriverW failed: " + std::to_string(GetLastError());
        return false;
    }
    std::u16string portW = testsupport::W(port);
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = const_cast<LPWSTR>(printer);
    pi.pDriverName = di.pName;
    pi.pPortName = portW.data();
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    if (h) {
        ClosePrinter(h);
    } else if (GetLastError() != ERROR_PRINTER_ALREADY_EXISTS) {
        *why = "AddPrinterW failed: " + std::to_string(GetLastError());
        return false;
    }
    return true;
}

}  // namespace jobtest
