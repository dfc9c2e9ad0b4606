// Answer file benchmark: one textmode driver with 4,000, 8,000 and 16,000
// components (one driver file each), built in-process, then the /A: update
// of an answer file that still names every component of the last build.
// Prints the build and the update (the fastest of three) apart; the update
// should grow linearly with the components, so its doubling ratio should
// stay near 2.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "AnswerFile.h"
#include "TextmodeBuild.h"

#include "BenchSupport.h"

namespace fs = std::filesystem;

namespace {

using bench::Write;
using bench::WinPath;
using bench::Seconds;

// The driver Big: components C0 .. C(n-1), each with its own driver file
// and a description in the "description", service form; a PnP driver Net
// beside it.
void MakeTree(const fs::path& drivers, int n) {
  const fs::path dir = drivers / "Big";
  Write(dir / "DrvInfo.ini",
        "[Driver Information]\r\nInstallation Mode = Textmode\r\n"
        "Path = txtsetup.oem\r\nSupported Systems = All\r\n"
        "Unsupported Systems =\r\nSupported Locales = All\r\n");
  std::string oem = "[Disks]\r\nd1 = \"Big Disk\", \\c0.sys, \\\r\n[scsi]\r\n";
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    oem += "C" + k + " = \"Big Controller " + k + ", Port 1\", c" + k + "\r\n";
  }
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    oem += "[Files.scsi.C" + k + "]\r\ndriver = d1, c" + k + ".sys, c" + k +
           "\r\n";
    Write(dir / ("c" + k + ".sys"), "driver " + k);
  }
  Write(dir / "txtsetup.oem", oem);
  Write(drivers / "Net" / "DrvInfo.ini",
        "[Driver Information]\r\nInstallation Mode = PnP\r\nPath =\r\n"
        "Supported Systems = All\r\nUnsupported Systems =\r\n");
}

}  // namespace

int main() {
  const fs::path root = fs::temp_directory_path() /
                        ("bench_answerfile_" + std::to_string(::getpid()));
  std::printf("%11s %10s %10s %14s %10s\n", "components", "build s",
              "update s", "update us/comp", "doubling");
  double previous = 0;
  for (int count : {4000, 8000, 16000}) {
    const fs::path oem = root / std::to_string(count) / "$OEM$";
    const fs::path drivers = oem / "$1" / "Drivers";
    MakeTree(drivers, count);

    ProwlOptions options;
    options.driverPath = CString(std::string_view(WinPath(drivers)));
    options.textmodePath = CString(std::string_view(WinPath(oem / "textmode")));
    options.answerFile = CString(
        std::string_view(WinPath(root / std::to_string(count) / "WINNT.SIF")));
    options.programName = "Bench";
    options.verbose = 0;
    const ProwlConsole console(options.verbose);
    TextmodeBuild textmode(options, console);
    auto start = std::chrono::steady_clock::now();
    int result = textmode.BuildTextmodeDrivers();
    const double build = Seconds(start);
    // The first update writes every line; each timed one replaces them all.
    // The fastest of three is shown, as the others carry the noise of the
    // machine.
    result |= AnswerFileUpdate(options, console, textmode.PnPDrivers())
                  .UpdateAnswerFile();
    double update = 0;
    for (int run = 0; run < 3; ++run) {
      start = std::chrono::steady_clock::now();
      result |= AnswerFileUpdate(options, console, textmode.PnPDrivers())
                    .UpdateAnswerFile();
      const double seconds = Seconds(start);
      if (run == 0 || seconds < update) update = seconds;
    }

    std::printf("%11d %10.3f %10.3f %14.2f %10s%s\n", count, build, update,
                1e6 * update / count,
                previous > 0 ? std::to_string(update / previous).substr(0, 4).c_str()
                             : "-",
                result == 0 ? "" : "  (errors)");
    previous = update;
    fs::remove_all(root / std::to_string(count));
  }
  fs::remove_all(root);
  return 0;
}
