// Hostile driver trees run through the built Prowl32: link loops, links
// out of the textmode directory, commas and letter case in names, a very
// wide tree, a huge txtsetup.oem and file names that climb out with "..\".
// None may crash, hang (a generous bound ends a hung run and fails it) or
// touch anything outside the trees it was given: a sibling directory is
// compared before and after every run.
#include <gtest/gtest.h>

// The runner below limits file sizes and watches runs through POSIX
// processes and signals.
#ifndef _WIN32

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fault_runner.h"
#include "scan_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;
using fault_runner::RunLimited;
using fault_runner::Snapshot;

class HostileTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ts::WriteFile(dir / "outside/keep.sys", "outside file");
    ts::WriteFile(dir / "outside/sub/evil.sys", "must not be copied");
    outside = Snapshot(dir / "outside");
  }
  void TearDown() override { EXPECT_EQ(Snapshot(dir / "outside"), outside); }

  std::string Drivers(const std::string& rel = "") const {
    return rel.empty() ? dir / "$OEM$/Drivers" : dir / ("$OEM$/Drivers/" + rel);
  }
  std::string Textmode(const std::string& rel = "") const {
    return rel.empty() ? dir / "$OEM$/textmode" : dir / ("$OEM$/textmode/" + rel);
  }
  // A textmode driver: DrvInfo.ini, a txtsetup.oem and its files.
  void TextmodeDriver(const std::string& name, const std::string& oem,
                      const std::vector<std::string>& files) const {
    ts::WriteFile(Drivers(name + "/TXTSETUP.OEM"), ts::Crlf(oem));
    for (const std::string& f : files) ts::WriteFile(Drivers(name + "/" + f), "bytes of " + f);
    ts::WriteFile(Drivers(name + "/DrvInfo.ini"),
                  ts::Crlf("[Driver Information]\nInstallation Mode = Textmode\n"
                           "Path = TXTSETUP.OEM\nSupported Systems = All\n"));
  }
  // A scan and build of the whole tree at the quiet level.
  fault_runner::Outcome ScanAndBuild() const {
    return RunLimited(ts::ProwlExe(), {ts::WinPath(Drivers()), "/V:0"}, dir.path());
  }

  ts::TempDir dir;
  std::map<std::string, std::string> outside;
};

std::string OneDriverOem(const std::string& key, const std::string& file,
                         const std::string& directory = "\\") {
  return "[Disks]\nd1 = \"Disk\", \\" + file + ", " + directory + "\n\n[scsi]\n" + key +
         " = \"" + key + " Controller\"\n\n[Files.scsi." + key + "]\ndriver = d1, " +
         file + ", " + key + "\n";
}

TEST_F(HostileTree, SymbolicLinkLoopsInsideADriverEnd) {
  ts::WriteFile(Drivers("Loop/a/setup.exe"), "MZ");
  fs::create_directory_symlink("..", Drivers("Loop/a/up"));
  fs::create_directory_symlink(Drivers("Loop"), Drivers("Loop/a/self"));
  fs::create_directory_symlink(Drivers(), Drivers("Loop/root"));
  fs::create_directory_symlink(dir / "outside", Drivers("Loop/out"));
  auto r = ScanAndBuild();
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(ts::Exists(Drivers("Loop/DrvInfo.ini")));
}

TEST_F(HostileTree, LinksInTheTextmodeDirectoryAreRemovedNotFollowed) {
  TextmodeDriver("Raid", OneDriverOem("raidx", "raidx.sys"), {"raidx.sys"});
  ts::MakeDirs(Textmode());
  fs::create_directory_symlink(dir / "outside", Textmode("dirlink"));
  fs::create_symlink(dir / "outside/keep.sys", Textmode("keep.sys"));
  fs::create_symlink(dir / "outside/keep.sys", Textmode("raidx.sys"));
  auto r = ScanAndBuild();
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // The links are gone; the copy landed in the textmode directory itself.
  EXPECT_FALSE(ts::Exists(Textmode("dirlink")));
  EXPECT_FALSE(ts::Exists(Textmode("keep.sys")));
  EXPECT_FALSE(fs::is_symlink(Textmode("raidx.sys")));
  EXPECT_EQ(ts::ReadFile(Textmode("raidx.sys")), "bytes of raidx.sys");
}

TEST_F(HostileTree, NamesWithCommas) {
  // A driver directory named with a comma splits into names that do not
  // exist, so the scan cannot write their information file and stops (3)
  // before the driver sorted after it.
  ts::WriteFile(Drivers("a,b/setup.exe"), "MZ");
  ts::WriteFile(Drivers("good/x,y.inf"), "[Version]\r\n");
  auto before = Snapshot(Drivers());
  auto r = ScanAndBuild();
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(Snapshot(Drivers()), before);  // nothing was created or changed
  EXPECT_FALSE(ts::Exists(Drivers("a")));
  // Without the comma-named driver the other one scans normally.
  fs::remove_all(Drivers("a,b"));
  r = ScanAndBuild();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(ts::Exists(Drivers("good/DrvInfo.ini")));
}

TEST_F(HostileTree, NamesThatDifferOnlyInCase) {
  // Two drivers with the same ids: the one sorted first is merged, the
  // other is cancelled as a PCI conflict.
  std::string oem = OneDriverOem("raidx", "raidx.sys") +
                    "\n[HardwareIds.scsi.raidx]\nid = \"PCI\\VEN_1000&DEV_0001\", \"raidx\"\n";
  TextmodeDriver("RAID", oem, {"raidx.sys", "RAIDX.SYS"});
  TextmodeDriver("raid", oem, {"raidx.sys"});
  auto r = ScanAndBuild();
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::string info = ts::Lf(ts::ReadFile(Textmode("DrvInfo.ini")));
  EXPECT_NE(info.find("\nDrivers = RAID\n"), std::string::npos) << info;
  // One copy of the driver file, whatever case the tree used.
  int copies = 0;
  for (const auto& e : fs::directory_iterator(Textmode()))
    if (e.path().filename() == "raidx.sys" || e.path().filename() == "RAIDX.SYS") ++copies;
  EXPECT_EQ(copies, 1);
}

TEST_F(HostileTree, TenThousandDriversInOneDirectory) {
  const int n = 10000;
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Drv%05d", i);
    ts::WriteFile(Drivers(std::string(name) + "/readme.txt"), "text");
  }
  auto r = RunLimited(ts::ProwlExe(), {ts::WinPath(Drivers()), "/S", "/V:0"}, dir.path());
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  for (const char* probe : {"Drv00000", "Drv04999", "Drv09999"})
    EXPECT_EQ(ts::ReadFile(Drivers(std::string(probe) + "/DrvInfo.ini")),
              scan_fixture::DrvInfo("Manual", ""))
        << probe;
  // The combined file lists all of them.
  r = RunLimited(ts::ProwlExe(), {ts::WinPath(Drivers()), "/O:all.ini", "/V:0"}, dir.path());
  EXPECT_EQ(r.exitCode, 0);
  std::string all = ts::Lf(ts::ReadFile(dir / "all.ini"));
  EXPECT_NE(all.find("Drv00000,Drv00001,"), std::string::npos);
  EXPECT_NE(all.find(",Drv09998,Drv09999\n"), std::string::npos);
  EXPECT_NE(all.find("\n[Drv09999]\nInstallation Mode = Manual\n"), std::string::npos);
}

TEST_F(HostileTree, FiftyMegabyteTxtSetupOem) {
  // One real component, then 50 MB of lines the reader passes over: data
  // lines of an unknown section and one very long line.
  std::string head = ts::Crlf(OneDriverOem("raidx", "raidx.sys") + "\n[Unknown]\n");
  ts::WriteFile(Drivers("Big/raidx.sys"), "driver");
  std::ofstream f(Drivers("Big/TXTSETUP.OEM"), std::ios::binary);
  f << head;
  std::string line = "filler = d1, some.sys, value ; padding padding padding\r\n";
  const size_t target = 50u * 1024 * 1024;
  size_t written = head.size();
  while (written < target - 2 * 1024 * 1024) {
    f << line;
    written += line.size();
  }
  f << std::string(2 * 1024 * 1024 - 2, 'x') << "\r\n";
  f.close();
  ASSERT_GE(fs::file_size(Drivers("Big/TXTSETUP.OEM")), 50u * 1024 * 1024 - 64);
  auto r = ScanAndBuild();
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ts::ReadFile(Textmode("raidx.sys")), "driver");
  std::string info = ts::Lf(ts::ReadFile(Textmode("DrvInfo.ini")));
  EXPECT_NE(info.find("\nDrivers = Big\n"), std::string::npos);
}

TEST_F(HostileTree, TxtSetupNamingFilesOutsideTheDriver) {
  // File names and disk directories that climb out of the driver; each
  // such component is dropped, and nothing outside is read or written.
  std::string climbing =
      "[Disks]\nd1 = \"Disk\", \\x.sys, \\\nd2 = \"Up\", \\evil.sys, \\..\\..\\..\\outside\\sub\n\n"
      "[scsi]\nname = \"By name\"\ndisk = \"By disk\"\n\n"
      "[Files.scsi.name]\ndriver = d1, ..\\..\\..\\outside\\keep.sys, name\n\n"
      "[Files.scsi.disk]\ndriver = d2, evil.sys, disk\n";
  TextmodeDriver("Climb", climbing, {});
  auto r = ScanAndBuild();
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // The driver had nothing left, so the set is empty apart from its index.
  for (const auto& e : fs::directory_iterator(Textmode())) {
    EXPECT_NE(e.path().filename(), "evil.sys");
    EXPECT_NE(e.path().filename(), "keep.sys");
  }
  EXPECT_FALSE(ts::Exists(Textmode("TxtSetup.oem")));
}

}  // namespace

#else

TEST(HostileTree, NeedsPosixProcessControl) {
  GTEST_SKIP() << "needs POSIX resource limits and signals";
}

#endif  // _WIN32
