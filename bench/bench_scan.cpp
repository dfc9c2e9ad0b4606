// Scan benchmark: generates driver trees of 5,000 drivers / 100,000 files
// and twice that, then times a full scan, a second full scan (every
// DrvInfo.ini present), a combine of all information files, and, for
// comparison, `find <tree> | wc -l` over the same tree.
//
// Usage: bench_scan [drivers [filesPerDriver]]   (default: both sizes)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CProwl.h"

#include "BenchSupport.h"

namespace fs = std::filesystem;

namespace {

using bench::Seconds;

void Touch(const fs::path& p, const std::string& bytes = "") {
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

// One driver of filesPerDriver files spread over three directory levels;
// every tenth driver carries a small textmode set.
void MakeDriver(const fs::path& dir, int index, int filesPerDriver) {
  fs::path sub = dir / "Win2k";
  fs::path deep = dir / "WinXP" / "Disk1";
  fs::create_directories(sub);
  fs::create_directories(deep);
  int written = 0;
  auto add = [&](const fs::path& where, const std::string& name,
                 const std::string& bytes = "") {
    if (written < filesPerDriver) Touch(where / name, bytes);
    ++written;
  };
  add(dir, "setup.exe");
  add(sub, "oemsetup.inf");
  if (index % 10 == 0)
    add(deep, "txtsetup.oem",
        "[Disks]\nd1 = \"Disk\",\\d.tag,\\\n[scsi]\nX = \"X\"\n"
        "[Files.scsi.X]\ndriver = d1,x.sys,x\n");
  // add() counts what it writes, so the loop ends once the driver is full.
  for (int i = 0;; ++i) {
    if (written >= filesPerDriver) break;
    const fs::path& where = i % 3 == 0 ? dir : i % 3 == 1 ? sub : deep;
    add(where, "file" + std::to_string(i) + ".sys");
  }
}

double RunProwl(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"Prowl32"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  auto start = std::chrono::steady_clock::now();
  CProwl prowl;
  int rc = prowl.Run(int(argv.size()), argv.data());
  double s = Seconds(start);
  if (rc != 0) std::printf("  (exit code %d)\n", rc);
  return s;
}

void Bench(int drivers, int filesPerDriver) {
  fs::path base = fs::temp_directory_path() /
                  ("prowl-bench-" + std::to_string(drivers));
  fs::remove_all(base);
  fs::path root = base / "Drivers";
  auto start = std::chrono::steady_clock::now();
  for (int d = 0; d < drivers; ++d)
    MakeDriver(root / ("Drv" + std::to_string(d)), d, filesPerDriver);
  std::printf("tree: %d drivers, %d files (generated in %.2f s)\n", drivers,
              drivers * filesPerDriver, Seconds(start));

  start = std::chrono::steady_clock::now();
  std::string find = "find '" + root.string() + "' | wc -l > /dev/null";
  if (std::system(find.c_str()) != 0) std::printf("  find failed\n");
  double findTime = Seconds(start);

  double first = RunProwl({root.string(), "/S", "/V:0"});
  double second = RunProwl({root.string(), "/S", "/V:0"});
  double combine =
      RunProwl({root.string(), "/O:" + (base / "All.ini").string(), "/V:0"});
  std::printf("  find | wc -l      %8.3f s\n", findTime);
  std::printf("  full scan         %8.3f s\n", first);
  std::printf("  second full scan  %8.3f s\n", second);
  std::printf("  combine           %8.3f s\n", combine);
  fs::remove_all(base);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    Bench(std::atoi(argv[1]), argc > 2 ? std::atoi(argv[2]) : 20);
    return 0;
  }
  Bench(5000, 20);
  Bench(10000, 20);
  return 0;
}
