// Printer handles and jobs, shared by the spooler's sources.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/types.h"
#include "win/winddiui.h"
#include "spooler.h"

namespace layer::spooler {

struct Job {
    DWORD id = 0;
    std::string final_path;  // native path the document is delivered to
    std::string temp_path;   // where its bytes go until EndDocPrinter
    int fd = -1;
    bool direct = false;     // a device or FIFO: written to in order at the end, never replaced
    DWORD error = 0;         // first write error; the document is then never delivered
};

struct PrinterHandle {
    std::mutex mutex;                // guards the job
    std::u16string name;             // the printer's installed name
    DWORD access = 0;
    std::vector<uint8_t> devmode;    // given at OpenPrinterW
    std::unique_ptr<Job> job;
};

std::shared_ptr<PrinterHandle> lookup_handle(HANDLE h);
std::shared_ptr<PrinterHandle> remove_handle(HANDLE h);

// The printer's port (ERROR_INVALID_PRINTER_NAME when it no longer exists).
DWORD printer_port(std::u16string_view name, std::u16string& port);

// Drops the handle's job, if any, leaving no file behind (caller holds the handle's mutex).
void abort_job(PrinterHandle& h);

void set_next_write_failure(DWORD error);

// Hands a finished job's spool file (closed, at job.temp_path) to the user-mode driver module the
// printer names, which writes the printer's stream to a file beside it; delivered is what is to
// go to the port: that file, or the spool file itself when the printer names no module. The
// spool file is left as it was; on the module's error no file of its is left.
DWORD hand_over_to_module(HANDLE printer, Job& job, std::string& delivered);

// The printer's interface DLL: a printer event, DrvUpgradePrinter(1) for each printer of a
// driver installed again, and the driver's default DEVMODE (false when the DLL gives none).
// None of them fails the spooler call that sends it.
void printer_event(std::u16string_view printer, INT event);
void upgrade_printers(const DriverRecord& driver, const std::vector<std::u16string>& printers);
bool driver_default_devmode(std::u16string_view printer, std::vector<uint8_t>& out);

// The current user's own default DEVMODE of a printer (HKEY_CURRENT_USER
// "Printers\\DevModePerUser", a value by printer name), which GetPrinterW answers in place of
// the printer's; DocumentPropertiesW with DM_OUT_DEFAULT stores it, DeletePrinter drops it.
bool user_devmode(std::u16string_view printer, std::vector<uint8_t>& out);
void store_user_devmode(std::u16string_view printer, const std::vector<uint8_t>& devmode);
void drop_user_devmode(std::u16string_view printer);

}  // namespace layer::spooler
