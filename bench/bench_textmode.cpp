// Textmode build benchmark: generates trees of 100, 200 and 300 textmode
// drivers, each with a two-variant txtsetup.oem and five files, builds the
// textmode set in-process and prints the cost per driver beside the time a
// plain recursive copy of the same driver files takes.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TextmodeBuild.h"

#include "BenchSupport.h"

namespace fs = std::filesystem;

namespace {

using bench::Write;
using bench::WinPath;
using bench::Seconds;

// Driver i: disks \W2K and \W2K3, one component each, five files in all
// (driver, inf and catalog of the 2000 variant; driver and inf of 2003).
void MakeDriver(const fs::path& drivers, int i) {
  const std::string n = std::to_string(i);
  const fs::path dir = drivers / ("Drv" + n);
  Write(dir / "DrvInfo.ini",
        "[Driver Information]\r\nInstallation Mode = Textmode\r\n"
        "Path = txtsetup.oem\r\nSupported Systems = All\r\n"
        "Unsupported Systems =\r\nSupported Locales = All\r\n");
  Write(dir / "txtsetup.oem",
        "[Disks]\r\nd1 = \"Disk " + n + " 2000\", \\t, \\W2K\r\n"
        "d2 = \"Disk " + n + " 2003\", \\t, \\W2K3\r\n[scsi]\r\n"
        "A" + n + " = \"Adapter " + n + " 2000\"\r\nB" + n +
        " = \"Adapter " + n + " 2003\"\r\n[Files.scsi.A" + n +
        "]\r\ndriver = d1, a" + n + ".sys, a" + n + "\r\ninf = d1, a" + n +
        ".inf\r\ncatalog = d1, a" + n + ".cat\r\n[Files.scsi.B" + n +
        "]\r\ndriver = d2, b" + n + ".sys, b" + n + "\r\ninf = d2, b" + n +
        ".inf\r\n[HardwareIds.scsi.A" + n + "]\r\nid = \"PCI\\VEN_1234&DEV_" +
        std::to_string(1000 + i) + "\", \"a" + n + "\"\r\n[HardwareIds.scsi.B" +
        n + "]\r\nid = \"PCI\\VEN_1234&DEV_" + std::to_string(1000 + i) +
        "\", \"b" + n + "\"\r\n");
  const std::string payload(4096, 'x');
  for (const char* f : {"W2K/a%.sys", "W2K/a%.inf", "W2K/a%.cat", "W2K3/b%.sys",
                        "W2K3/b%.inf"}) {
    std::string rel(f);
    rel.replace(rel.find('%'), 1, n);
    Write(dir / rel, payload);
  }
}

}  // namespace

int main() {
  const fs::path root = fs::temp_directory_path() /
                        ("bench_textmode_" + std::to_string(::getpid()));
  std::printf("%8s %12s %16s %14s %14s\n", "drivers", "build s",
              "build ms/driver", "cp -r s", "combined bytes");
  for (int count : {100, 200, 300}) {
    const fs::path oem = root / std::to_string(count) / "$OEM$";
    const fs::path drivers = oem / "Drivers";
    for (int i = 0; i < count; ++i) MakeDriver(drivers, i);

    ProwlOptions options;
    options.driverPath = CString(std::string_view(WinPath(drivers)));
    options.textmodePath = CString(std::string_view(WinPath(oem / "textmode")));
    options.programName = "Bench";
    options.verbose = 0;
    options.windowsVersion = 0;  // both variants stay
    const ProwlConsole console(options.verbose);
    TextmodeBuild textmode(options, console);
    auto start = std::chrono::steady_clock::now();
    int result = textmode.BuildTextmodeDrivers();
    const double build = Seconds(start);

    const std::string copyCommand = "cp -r '" + drivers.string() + "' '" +
                                    (oem / "copy").string() + "'";
    start = std::chrono::steady_clock::now();
    int copyStatus = std::system(copyCommand.c_str());
    const double copy = Seconds(start);

    std::uintmax_t combined = fs::file_size(oem / "textmode" / "TxtSetup.oem");
    std::printf("%8d %12.3f %16.3f %14.3f %14ju%s\n", count, build,
                1000.0 * build / count, copy, combined,
                result == 0 && copyStatus == 0 ? "" : "  (errors)");
  }
  fs::remove_all(root);
  return 0;
}
