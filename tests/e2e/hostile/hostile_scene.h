// The scene, runs and trees of the hostile table, shared by every file of
// rows: tests/e2e/hostile/*_test.cpp each add rows of their own to the one
// check in hostile_table_test.cpp (nothing outside the target changes, no
// hang, no crash, then the row's own check).
#pragma once

#include <gtest/gtest.h>

#ifndef _WIN32

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../prowl/fault_runner.h"
#include "TestSupport.h"

namespace hostile {

namespace fs = std::filesystem;
namespace ts = testing_support;
using fault_runner::Outcome;
using fault_runner::RunRequest;
using fault_runner::Snapshot;
using Strings = std::vector<std::string>;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The scratch directory of one case and the sentinel beside it.
struct Scene {
  ts::TempDir root;
  std::string work = root / "work";
  std::string sentinel = root / "sentinel";

  Scene() {
    ts::WriteFile(sentinel + "/keep.sys", "outside file");
    ts::WriteFile(sentinel + "/DrvInfo.ini", "[Main]\r\nDrivers = Keep\r\n");
    ts::WriteFile(sentinel + "/sub/deep.txt", "deep");
    ts::MakeDirs(work);
  }
  // A path below work; rel uses "/".
  std::string W(const std::string& rel) const { return work + "/" + rel; }
  std::string Win(const std::string& rel) const { return ts::WinPath(W(rel)); }
  std::string Drivers(const std::string& rel = "") const {
    return W(rel.empty() ? "$OEM$/Drivers" : "$OEM$/Drivers/" + rel);
  }
  std::string Textmode(const std::string& rel = "") const {
    return W(rel.empty() ? "$OEM$/textmode" : "$OEM$/textmode/" + rel);
  }
};

inline RunRequest Request(const std::string& program, const Strings& args, const Scene& s,
             Strings env = {}) {
  RunRequest request;
  request.program = program;
  request.args = args;
  request.cwd = s.work;
  request.timeoutSeconds = 60;
  request.env = std::move(env);
  return request;
}
inline Outcome Prowl(const Scene& s, const Strings& args) {
  return fault_runner::Run(Request(ts::ProwlExe(), args, s));
}
inline Outcome Quillet(const Scene& s, const Strings& args) {
  return fault_runner::Run(Request(ts::QuilletExe(), args, s));
}
// A run of a test-only twin of a program with one fault armed.
inline Outcome WithFault(const std::string& program, const Scene& s, const Strings& args,
                  const std::string& fault, const std::string& countFile = "") {
  Strings env{"PROWL_FAULT=" + fault};
  if (!countFile.empty()) env.push_back("PROWL_FAULT_COUNT=" + countFile);
  return fault_runner::Run(Request(program, args, s, env));
}
// How many operations of kind ("read=", "alloc=") a clean run counts.
inline long CountOf(const std::string& program, const Scene& s, const Strings& args,
             const std::string& kind, const std::function<void()>& reset) {
  reset();
  const std::string countFile = s.root / "count.txt";
  fault_runner::Run(Request(program, args, s, {"PROWL_FAULT_COUNT=" + countFile}));
  std::string line = ts::ReadFile(countFile);
  fs::remove(countFile);
  size_t at = line.find(kind);
  return at == std::string::npos ? 0 : std::atol(line.c_str() + at + kind.size());
}

// --- trees -------------------------------------------------------------------

inline constexpr char kRaidOem[] =
    "[Disks]\r\nd1 = \"Raid disk\", \\raid.sys, \\\r\n\r\n[scsi]\r\nraid = \"Raid "
    "Controller\"\r\n\r\n[Files.scsi.raid]\r\ndriver = d1, raid.sys, raid\r\n\r\n"
    "[HardwareIds.scsi.raid]\r\nid = \"PCI\\VEN_1000&DEV_0001\", \"raid\"\r\n";

inline std::string TextmodeInfo(const std::string& path = "TXTSETUP.OEM") {
  return "[Driver Information]\r\nInstallation Mode = Textmode\r\nPath = " + path +
         "\r\nSupported Systems = All\r\nUnsupported Systems =\r\n";
}

// A textmode driver with its DrvInfo.ini, txtsetup.oem and driver file.
inline void RaidDriver(const Scene& s, const std::string& name = "Raid") {
  ts::WriteFile(s.Drivers(name + "/TXTSETUP.OEM"), kRaidOem);
  ts::WriteFile(s.Drivers(name + "/raid.sys"), "raid driver");
  ts::WriteFile(s.Drivers(name + "/DrvInfo.ini"), TextmodeInfo());
}

// A textmode driver whose component has key and count distinct PCI ids
// starting at vendor.
inline void ManyIdDriver(const Scene& s, const std::string& name, const std::string& key,
                  int vendor, int count) {
  std::string oem = "[Disks]\r\nd1 = \"Disk\", \\" + key + ".sys, \\\r\n[scsi]\r\n" +
                    key + " = \"" + key + "\"\r\n[Files.scsi." + key +
                    "]\r\ndriver = d1, " + key + ".sys, " + key +
                    "\r\n[HardwareIds.scsi." + key + "]\r\n";
  for (int i = 0; i < count; ++i) {
    char id[96];
    std::snprintf(id, sizeof id, "id = \"PCI\\VEN_%04X&DEV_%04X\", \"%s\"\r\n",
                  vendor + i / 0x10000, i % 0x10000, key.c_str());
    oem += id;
  }
  ts::WriteFile(s.Drivers(name + "/TXTSETUP.OEM"), oem);
  ts::WriteFile(s.Drivers(name + "/" + key + ".sys"), key + " driver");
  ts::WriteFile(s.Drivers(name + "/DrvInfo.ini"), TextmodeInfo());
}

enum class Special { kFifo, kDevice };
inline const char* SpecialName(Special k) { return k == Special::kFifo ? "Fifo" : "Device"; }

// A FIFO, or a character device as the one that reads endless zeros.
inline bool MakeSpecial(const std::string& path, Special kind) {
  fs::create_directories(fs::path(path).parent_path());
  fs::remove(path);
  if (kind == Special::kFifo) return mkfifo(path.c_str(), 0644) == 0;
  return mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0;
}
inline bool IsSpecial(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline Strings Lines(const std::string& text) {
  Strings lines;
  size_t start = 0;
  for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
    lines.push_back(text.substr(start, lf - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Names directly in a directory, sorted.
inline Strings Names(const std::string& dir) { return fault_runner::Names(dir); }

// Every DrvInfo.ini below dir, relative.
inline Strings InfoFiles(const std::string& dir) {
  Strings found;
  for (const std::string& rel : ts::ListTree(dir))
    if (fs::path(rel).filename() == "DrvInfo.ini") found.push_back(rel);
  return found;
}

inline const std::string kIni = "[Boot]\r\nTimeout = 30\r\nA = 1\r\n\r\n[Other]\r\nB = 2\r\nC = 3\r\n";


struct HostileCase {
  std::string name;
  // Builds the case in the scene; false when this machine cannot (no
  // device nodes, say), which skips the case.
  std::function<bool(Scene&)> setup;
  // One or more runs of the programs.
  std::function<std::vector<Outcome>(Scene&)> command;
  std::function<void(Scene&, const std::vector<Outcome>&)> check;
};

inline void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// The rows of the table, each file's own; the check runs every row.
class HostileTable : public ::testing::TestWithParam<HostileCase> {};

// A command of one run.
inline std::function<std::vector<Outcome>(Scene&)> One(std::function<Outcome(Scene&)> run) {
  return [run](Scene& s) { return std::vector<Outcome>{run(s)}; };
}

}  // namespace hostile

#endif  // _WIN32
