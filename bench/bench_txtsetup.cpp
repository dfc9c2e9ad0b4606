// Benchmark of the textmode build's merge loop: for each of 500 generated
// drivers, read the combined txtsetup.oem, merge the driver's file into it
// and write the combined file back. Prints the cost of a step against the
// size of the combined file, which should grow linearly.
//
// Usage: bench_txtsetup [work directory parent]   (default: current dir)
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "CMyFileIO.h"
#include "CTxtSetup.h"
#include "Platform.h"

namespace {

const int kDrivers = 500;

// Builds a driver with two variants: key sits on disk1 and key + "xp" on disk2, each with its own
// Files and HardwareIds sections. For i = 51 the key is raid1, the same as for driver 1, while the
// descriptions and .sys names carry 51 and stay distinct.
CString DriverText(int i) {
  std::string n = std::to_string(i);
  // Keys repeat every 50 drivers, so later merges rename colliding keys.
  std::string key = "raid" + std::to_string(i % 50);
  std::string t;
  t += "[Disks]\n";
  t += "disk1 = \"Driver " + n + " disk\", \\drv" + n + ".sys, \\win2k\n";
  t += "disk2 = \"Driver " + n + " XP disk\", \\xp" + n + ".sys, \\winxp\n";
  t += "[Defaults]\nscsi = " + key + "\n";
  t += "[scsi]\n" + key + " = \"Generated Controller " + n + ", Windows 2000\"\n";
  t += key + "xp = \"Generated Controller " + n + ", Windows XP\"\n";
  t += "[Files.scsi." + key + "]\n";
  t += "driver = disk1, drv" + n + ".sys, drv" + n + "\n";
  t += "inf = disk1, oemsetup.inf\n";
  t += "catalog = disk1, drv" + n + ".cat\n";
  t += "dll = disk1, util" + n + ".dll\n";
  t += "[Files.scsi." + key + "xp]\n";
  t += "driver = disk2, xp" + n + ".sys, xp" + n + "\n";
  t += "inf = disk2, oemsetup.inf\n";
  t += "[Config.drv" + n + "]\n";
  t += "value = \"\", Tag, REG_DWORD, 1\n";
  t += "value = Parameters\\PnpInterface, 5, REG_DWORD, 1\n";
  t += "[Config.xp" + n + "]\nvalue = \"\", Tag, REG_DWORD, 1\n";
  t += "[HardwareIds.scsi." + key + "]\n";
  for (int d = 0; d < 4; ++d) {
    char id[64];
    // Four ids under one vendor: driver 1 gets VEN_1001 with DEV_0000 to DEV_0003.
    std::snprintf(id, sizeof id, "PCI\\VEN_%04X&DEV_%04X", 0x1000 + i, d);
    t += std::string("id = \"") + id + "\", \"drv" + n + "\"\n";
  }
  t += "[HardwareIds.scsi." + key + "xp]\n";
  // Here the vendor is written in decimal digits, VEN_2001 to VEN_2500, so it cannot meet the
  // hexadecimal VEN_1001 to VEN_11F4 above.
  t += "id = \"PCI\\VEN_" + std::to_string(2000 + i) + "&DEV_0001\", \"xp" + n + "\"\n";
  return CString(t.c_str());
}

bool WriteText(const CString& path, const CString& text) {
  CMyFileIO file;
  if (!file.Open(path, "w+")) return false;
  bool ok = file.Write(text);
  // Close comes first so that && cannot skip it after a failed write.
  return file.Close() && ok;
}

// Adds up the lengths of the lines as ReadLine delivers them; a file that cannot be opened counts
// as 0.
long FileSize(const CString& path) {
  CMyFileIO file;
  if (!file.Open(path, "rb")) return 0;
  long size = 0;
  CString line;
  while (file.ReadLine(line)) size += line.GetLength();
  file.Close();
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  CString work(argc > 1 ? argv[1] : platform::GetCurrentDirectory().c_str());
  work.AppendPath("bench_txtsetup.work");
  platform::CreateDirectory(work.Str());
  std::vector<CString> drivers;
  for (int i = 1; i <= kDrivers; ++i) {
    // AppendPath changes its own string, so each path starts from a fresh copy of work.
    CString path = work;
    path.AppendPath(CString(("driver" + std::to_string(i) + ".oem").c_str()));
    if (!WriteText(path, DriverText(i))) {
      std::fprintf(stderr, "cannot write %s\n", static_cast<const char*>(path));
      return 1;
    }
    drivers.push_back(path);
  }
  CString combined = work;
  combined.AppendPath("TxtSetup.oem");
  // A combined file left in the directory would add its content to every step, so the first merge
  // has to start without one.
  platform::DeleteFile(combined.Str());

  std::printf("%8s %12s %10s %12s %12s\n", "drivers", "file bytes", "files",
              "step ms", "us per KB");
  using Clock = std::chrono::steady_clock;
  // Must not exceed 100, the first step printed, or the averaging loop would index below 0.
  const int kWindow = 10;  // steps averaged for each printed figure
  std::vector<double> stepMs;
  for (int i = 1; i <= kDrivers; ++i) {
    auto start = Clock::now();
    // A new model each pass: the merged drivers reach the next step only through the combined
    // file, so its reading and writing belong to the timed step.
    CTxtSetup model(combined, "1.07", 0);
    model.Merge(drivers[static_cast<size_t>(i - 1)]);
    if (!model.Write()) {
      std::fprintf(stderr, "write failed at driver %d\n", i);
      return 1;
    }
    stepMs.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (i % 100 != 0) continue;
    double mean = 0;
    // At i = 100 this takes indexes 90 to 99, which are steps 91 to 100.
    for (int k = i - kWindow; k < i; ++k) mean += stepMs[static_cast<size_t>(k)];
    mean /= kWindow;
    // Measured after the step's time is stored, so this extra read does not count.
    long bytes = FileSize(combined);
    // The last column turns ms into us and bytes into KB: a mean of 2 ms at 102400 bytes gives
    // 2000 / 100 = 20.
    std::printf("%8d %12ld %10d %12.3f %12.2f\n", i, bytes, model.GetFileCount(),
                mean, mean * 1000.0 / (static_cast<double>(bytes) / 1024.0));
  }

  for (const CString& path : drivers) platform::DeleteFile(path.Str());
  platform::DeleteFile(combined.Str());
  platform::RemoveDirectory(work.Str());
  return 0;
}
