// Installs the driver and the four model printers with the spooler, as `prnctl install` does
// and as the tests' installed-printer fixture does in the test's own process.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace printerinstall {

// The driver files found in `source_dir` (a native or Windows folder) are copied into the
// version-3 printer driver directory; each model gets a driver record of its own name and a
// printer on a file port under C:\Jobs. Running it again leaves the same state: existing
// printers keep their settings and printer data and only get their driver and port set again.
// `say` receives a line for each file copied and each printer installed. Returns "" on success,
// else what failed with its error code.
std::string InstallModelPrinters(const std::string& source_dir, const std::function<void(const std::string&)>& say);

// The driver's files, as install copies them from the source folder: the graphics DLL, the
// interface DLL, then the dependent files.
std::vector<std::string> DriverFiles();

// The spooler's version-3 printer driver directory (a Windows path), "" when it has none.
std::u16string DriverDirectory();

}  // namespace printerinstall
