// Hand-over of a finished job to the user-mode driver module that the printer's data
// "SPLUserModePrinterDriver" names: the module turns the spool file into what goes to the port.
#include <cstring>
#include <string>
#include <unistd.h>

#include "layer.h"
#include "spooler.h"
#include "spooler_impl.h"
#include "win/kernel.h"
#include "win/kernel_loader.h"
#include "win/registry.h"
#include "win/winspool.h"

namespace layer::spooler {

namespace {

typedef BOOL(WINAPI* DeliverFn)(LPCWSTR spoolFile, LPCWSTR portFile);

// The module's file name from the printer data; empty when none is named.
std::u16string module_of(HANDLE printer) {
    WCHAR name[MAX_PATH];
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), &type,
                        reinterpret_cast<LPBYTE>(name), sizeof name - sizeof(WCHAR), &needed) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    name[needed / sizeof(WCHAR)] = 0;
    return std::u16string(name);
}

}  // namespace

DWORD hand_over_to_module(HANDLE printer, Job& job, std::string& delivered) {
    delivered = job.temp_path;
    const std::u16string name = module_of(printer);
    if (name.empty())
        return ERROR_SUCCESS;
    // A file of the driver directory, named by its file name only.
    if (name.find_first_of(u"\\/:") != std::u16string::npos || name == u"." || name == u"..")
        return ERROR_INVALID_NAME;
    HMODULE module = LoadLibraryW((driver_directory() + u"\\3\\" + name).c_str());
    if (!module)
        return ERROR_MOD_NOT_FOUND;
    auto deliver = reinterpret_cast<DeliverFn>(reinterpret_cast<void (*)()>(GetProcAddress(module, "SpoolHostDeliver")));
    DWORD error = ERROR_PROC_NOT_FOUND;
    const std::string raw = job.temp_path + ".raw";
    if (deliver) {
        SetLastError(0);
        if (deliver(layer::from_utf8(job.temp_path).c_str(), layer::from_utf8(raw).c_str()))
            error = ERROR_SUCCESS;
        else if ((error = GetLastError()) == ERROR_SUCCESS)
            error = ERROR_INVALID_DATA;  // a failure that names no error is still a failure
    }
    if (error == ERROR_SUCCESS)
        delivered = raw;
    else
        unlink(raw.c_str());
    FreeLibrary(module);
    return error;
}

}  // namespace layer::spooler
