// Directory names holding commas, which Windows allows: each is a name of
// its own, never a list of names. In the textmode directory such an entry
// is removed as itself; in the driver root a piece that is empty or ".."
// names no driver. Nothing else in $OEM$ is touched. (Runs on POSIX and,
// through the Win32 build, under Wine.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace ts = testing_support;
using Strings = std::vector<std::string>;

// A textmode driver Raid and, beside the driver tree, a file of $OEM$.
void RaidTree(const ts::TempDir& t) {
  ts::WriteFile(t / "$OEM$/Drivers/Raid/TXTSETUP.OEM",
                "[Disks]\r\nd1 = \"Disk\", \\raid.sys, \\\r\n[scsi]\r\nraid = \"Raid\"\r\n"
                "[Files.scsi.raid]\r\ndriver = d1, raid.sys, raid\r\n");
  ts::WriteFile(t / "$OEM$/Drivers/Raid/raid.sys", "raid driver");
  ts::WriteFile(t / "$OEM$/Drivers/Raid/DrvInfo.ini",
                "[Driver Information]\r\nInstallation Mode = Textmode\r\n"
                "Path = TXTSETUP.OEM\r\nSupported Systems = All\r\n");
  ts::WriteFile(t / "$OEM$/cmdlines.txt", "[Commands]\r\n");
}

const Strings kTree{"$OEM$/Drivers/Raid/DrvInfo.ini", "$OEM$/Drivers/Raid/TXTSETUP.OEM",
                    "$OEM$/Drivers/Raid/raid.sys", "$OEM$/cmdlines.txt",
                    "$OEM$/textmode/DrvInfo.ini", "$OEM$/textmode/TxtSetup.oem",
                    "$OEM$/textmode/raid.sys"};

TEST(CommaNames, EntriesOfTheTextmodeDirectoryAreRemovedAsThemselves) {
  for (const char* name : {"..,x", ",x", "x,", "a,,b"}) {
    SCOPED_TRACE(name);
    ts::TempDir t;
    RaidTree(t);
    ts::WriteFile(t / (std::string("$OEM$/textmode/") + name + "/old.sys"), "old");
    ts::WriteFile(t / (std::string("$OEM$/textmode/") + name + ".sys"), "old");
    ts::RunResult r =
        ts::Run(ts::ProwlExe(), {ts::WinPath(t / "$OEM$/Drivers"), "/V:0"}, t.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ts::ListTree(t.path()), kTree);
    EXPECT_EQ(ts::ReadFile(t / "$OEM$/cmdlines.txt"), "[Commands]\r\n");
  }
}

TEST(CommaNames, PiecesOfDriverNamesThatNameNoDriver) {
  // "..,a" gives ".." (no driver) and "a" (a driver that is not there:
  // its DrvInfo.ini cannot be written, 3); ",x," gives only "x" (the same).
  for (const char* name : {"..,a", ",a,"}) {
    SCOPED_TRACE(name);
    ts::TempDir t;
    RaidTree(t);
    ts::MakeDirs(t / (std::string("$OEM$/Drivers/") + name));
    const std::string root = ts::WinPath(t / "$OEM$/Drivers");
    ts::RunResult r = ts::Run(ts::ProwlExe(), {root, "/S", "/V:1"}, t.path());
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.out.find("\nScanning drivers in " + root + "\n"
                         "Unable to create the driver information file " + root +
                         "\\a\\DrvInfo.ini\nDriver Scan Complete\n"),
              std::string::npos)
        << r.out;
    // No DrvInfo.ini was written anywhere, $OEM$ itself included.
    EXPECT_EQ(ts::ListTree(t.path()),
              (Strings{"$OEM$/Drivers/Raid/DrvInfo.ini", "$OEM$/Drivers/Raid/TXTSETUP.OEM",
                       "$OEM$/Drivers/Raid/raid.sys", "$OEM$/cmdlines.txt"}));
  }
}

TEST(CommaNames, CombineAndBuildPassOverDotDotPieces) {
  ts::TempDir t;
  RaidTree(t);
  ts::MakeDirs(t / "$OEM$/Drivers/..,Raid");
  const std::string root = ts::WinPath(t / "$OEM$/Drivers");
  // The pieces are "..", "Raid" and "Raid": the one driver twice.
  ts::RunResult r = ts::Run(ts::ProwlExe(), {root, "/O:all.ini", "/V:0"}, t.path());
  EXPECT_EQ(r.exitCode, 0);
  const std::string all = ts::Lf(ts::ReadFile(t / "all.ini"));
  EXPECT_NE(all.find("\n[Main]\nPath = " + root + "\nDrivers = Raid,Raid\n"), std::string::npos)
      << all;
  r = ts::Run(ts::ProwlExe(), {root, "/T", "/V:0"}, t.path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ts::ListTree(t / "$OEM$/textmode"),
            (Strings{"DrvInfo.ini", "TxtSetup.oem", "raid.sys"}));
}

}  // namespace
