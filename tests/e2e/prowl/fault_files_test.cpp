// Faults injected into every file Prowl32 writes: the disk fills up (a
// file-size limit), the target is read-only, the target is a directory.
// Each case checks the reported message and exit code, that what existed
// before is unchanged (or is the documented result), and that no partial
// or temporary file is left behind.
#include <gtest/gtest.h>

// The runner below limits file sizes and watches runs through POSIX
// processes and signals.
#ifndef _WIN32

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fault_runner.h"
#include "scan_fixture.h"
#include "textmode_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;
using fault_runner::Names;
using fault_runner::RunLimited;
using fault_runner::Snapshot;
using scan_fixture::kBanner;
using scan_fixture::kEndLine;

using Strings = std::vector<std::string>;

void ReadOnly(const std::string& path) { fs::permissions(path, fs::perms(0444)); }

// ---------------------------------------------------------------------------
// DrvInfo.ini written by the scan.

struct ScanFault {
  const char* name;
  bool single;       // /SS on the driver itself, else /S on the root
  long sizeLimit;    // 0: no limit
  bool infoIsDirectory;
};

class ScanFaults : public ::testing::TestWithParam<ScanFault> {};

TEST_P(ScanFaults, InformationFileThatCannotBeWrittenGives3) {
  const ScanFault& c = GetParam();
  ts::TempDir t;
  ts::WriteFile(t / "Drivers/Alpha/oemsetup.inf", "[Version]\r\n");
  ts::WriteFile(t / "Drivers/Beta/readme.txt", "text\r\n");
  if (c.infoIsDirectory) ts::WriteFile(t / "Drivers/Alpha/DrvInfo.ini/inside", "keep");
  auto before = Snapshot(t.path());

  std::string root = ts::WinPath(t / "Drivers");
  std::string info = root + "\\Alpha\\DrvInfo.ini";
  Strings args = c.single ? Strings{root + "\\Alpha", "/SS", "/V:1"}
                          : Strings{root, "/S", "/V:1"};
  auto r = RunLimited(ts::ProwlExe(), args, t.path(), c.sizeLimit);

  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 3);
  std::string failed = "Unable to create the driver information file " + info + "\n";
  if (c.single)
    EXPECT_EQ(r.out, kBanner + failed + kEndLine);
  else  // the full scan stops at the failing driver: Beta is not scanned
    EXPECT_EQ(r.out, kBanner + "\nScanning drivers in " + root + "\n" + failed +
                         "Driver Scan Complete\n" + kEndLine);
  EXPECT_EQ(r.err, "");
  // Nothing was added anywhere: no DrvInfo.ini, no partial or temporary file.
  EXPECT_EQ(Snapshot(t.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanFaults,
    ::testing::Values(ScanFault{"SingleOutOfSpace", true, 200, false},
                      ScanFault{"FullOutOfSpace", false, 200, false},
                      ScanFault{"SingleTargetIsDirectory", true, 0, true},
                      ScanFault{"FullTargetIsDirectory", false, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanFaults, ReadOnlyInformationFileIsNeverRewritten) {
  ts::TempDir t;
  ts::WriteFile(t / "Drivers/Alpha/DrvInfo.ini", "[Driver Information]\r\n");
  ReadOnly(t / "Drivers/Alpha/DrvInfo.ini");
  auto before = Snapshot(t.path());
  std::string root = ts::WinPath(t / "Drivers");
  auto r = RunLimited(ts::ProwlExe(), {root, "/S"}, t.path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("\nDriver information file already exists " + root +
                       "\\Alpha\\DrvInfo.ini\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Snapshot(t.path()), before);
}

// ---------------------------------------------------------------------------
// The combined file of /O:. It replaces the old file only when it is
// complete; a failed write is reported and gives 2.

TEST(CombineFaults, ReadOnlyAndDirectoryTargetsAreLeftAsTheyWere) {
  for (bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "directory" : "read-only file");
    ts::TempDir t;
    ts::WriteFile(t / "Drivers/Net/DrvInfo.ini",
                  scan_fixture::DrvInfo("PnP", ""));
    if (directory) {
      ts::WriteFile(t / "out.ini/inside", "keep");
    } else {
      ts::WriteFile(t / "out.ini", "[Main]\r\nDrivers = Old\r\n");
      ReadOnly(t / "out.ini");
    }
    auto before = Snapshot(t.path());
    auto r = RunLimited(ts::ProwlExe(),
                        {ts::WinPath(t / "Drivers"), "/O:out.ini", "/V:1"}, t.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, kBanner + "Error   Unable to write file: out.ini\n\n" + kEndLine);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Snapshot(t.path()), before);
  }
}

TEST(CombineFaults, OutOfSpaceLeavesNoPartialFile) {
  ts::TempDir t;
  for (const char* d : {"A", "B", "C", "D", "E", "F", "G", "H"})
    ts::WriteFile(t / (std::string("Drivers/") + d + "/DrvInfo.ini"),
                  scan_fixture::DrvInfo("PnP", ""));
  ts::WriteFile(t / "out.ini", "[Main]\r\nDrivers = Old\r\n");
  auto before = Snapshot(t.path());
  // The combined file of eight drivers is far above 1 KB.
  auto r = RunLimited(ts::ProwlExe(),
                      {ts::WinPath(t / "Drivers"), "/O:out.ini", "/V:1"}, t.path(), 1024);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, kBanner + "Error   Unable to write file: out.ini\n\n" + kEndLine);
  // The old file is still there as it was, and nothing was added.
  EXPECT_EQ(Snapshot(t.path()), before);
}

// ---------------------------------------------------------------------------
// The textmode build: copied driver files, TxtSetup.$$$, TxtSetup.oem and
// the textmode DrvInfo.ini.

using textmode_e2e::TextmodeTest;

class TextmodeFaults : public TextmodeTest {
 protected:
  // A textmode driver whose txtsetup.oem has one scsi component of key and
  // file file.sys, with idLines HardwareIds lines of vendor vendor.
  void Driver(const std::string& name, const std::string& key,
              const std::string& vendor, int idLines,
              const std::string& locales = "All") {
    std::string oem = "[Disks]\nd1 = \"" + name + " Disk\", \\" + key +
                      ".sys, \\\n\n[scsi]\n" + key + " = \"" + name +
                      " Controller\"\n\n[Files.scsi." + key + "]\ndriver = d1, " +
                      key + ".sys, " + key + "\n\n[HardwareIds.scsi." + key + "]\n";
    for (int i = 0; i < idLines; ++i) {
      char id[64];
      std::snprintf(id, sizeof id, "id = \"PCI\\VEN_%s&DEV_%04X\", \"%s\"\n",
                    vendor.c_str(), i, key.c_str());
      oem += id;
    }
    Text(name + "/TXTSETUP.OEM", oem);
    Bytes(name + "/" + key + ".sys", "driver " + name);
    Text(name + "/DrvInfo.ini",
         "[Driver Information]\nInstallation Mode = Textmode\nPath = TXTSETUP.OEM\n"
         "Supported Systems = All\nUnsupported Systems =\nSupported Locales = " +
             locales + "\nUnsupported Locales =\n");
  }
  std::string TmNative(const std::string& rel = "") const {
    return rel.empty() ? dir / "$OEM$/textmode" : dir / ("$OEM$/textmode/" + rel);
  }
  fault_runner::Outcome BuildLimited(long limit) const {
    return RunLimited(ts::ProwlExe(), {D(), "/T", "/V:1"}, dir.path(), limit);
  }
  // What a level-1 build prints when it stops on one error.
  std::string FailedBuild(const std::string& errorLine) const {
    return kBanner + "\nBuilding textmode drivers " + TM() + "\n" + errorLine +
           "\n\n" + kEndLine;
  }
  // What a level-1 build prints when what is left of the old set cannot be
  // removed: it stops before it takes any driver.
  std::string StoppedBuild() const {
    return kBanner + "Error   Unable to remove directory: " + TM() + "\n\n" + kEndLine;
  }
  std::map<std::string, std::string> Drivers() const {
    return Snapshot(dir / "$OEM$/Drivers");
  }
};

TEST_F(TextmodeFaults, CopyOutOfSpaceLeavesNoPartialFile) {
  Driver("Raid", "raidx", "1000", 1);
  Bytes("Raid/raidx.sys", std::string(64 * 1024, 'x'));  // above the limit
  auto drivers = Drivers();
  auto r = BuildLimited(16 * 1024);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, FailedBuild("Error   Unable to copy file: " + D("Raid\\raidx.sys")));
  // The driver is still merged; only its file is missing.
  EXPECT_EQ(Names(TmNative()), (Strings{"DrvInfo.ini", "TxtSetup.oem"}));
  EXPECT_EQ(Drivers(), drivers);
}

TEST_F(TextmodeFaults, CopyOntoReadOnlyOrDirectoryTargetKeepsIt) {
  for (bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "directory" : "read-only file");
    fs::remove_all(dir / "$OEM$");
    Driver("Raid", "raidx", "1000", 1);
    Bytes("Raid/raidx.sys", textmode_e2e::Versioned("new", "5.2.3790.1"));
    // A file of the old set that cannot be removed keeps the old set alive
    // and stops the build: the read-only target itself, or a read-only file
    // inside a directory that stands where the target should go.
    if (directory) {
      ts::WriteFile(TmNative("raidx.sys/keep"), "keep");
      ReadOnly(TmNative("raidx.sys/keep"));
    } else {
      ts::WriteFile(TmNative("raidx.sys"), textmode_e2e::Versioned("old", "5.2.3790.0"));
      ReadOnly(TmNative("raidx.sys"));
    }
    auto old = Snapshot(TmNative());
    auto r = BuildLimited(0);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, StoppedBuild());
    EXPECT_EQ(Snapshot(TmNative()), old);
  }
}

TEST_F(TextmodeFaults, TemporaryTxtSetupThatCannotBeWritten) {
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant == 0 ? "out of space" : "directory");
    fs::remove_all(dir / "$OEM$");
    // 400 HardwareIds lines make the driver's txtsetup file about 20 KB.
    Driver("Raid", "raidx", "1000", variant == 0 ? 400 : 1);
    if (variant == 1) {
      ts::WriteFile(TmNative("TxtSetup.$$$/keep"), "keep");
      ReadOnly(TmNative("TxtSetup.$$$/keep"));
    }
    auto r = BuildLimited(variant == 0 ? 8 * 1024 : 0);
    EXPECT_EQ(r.exitCode, 2);
    // Not merged and not recorded: no combined file, no information file.
    // A directory of the old set in the way stops the build before it.
    if (variant == 0) {
      EXPECT_EQ(r.out, FailedBuild("Error   Unable to write file: " + TM("TxtSetup.$$$")));
      EXPECT_EQ(Names(TmNative()), Strings{"raidx.sys"});
    } else {
      EXPECT_EQ(r.out, StoppedBuild());
      EXPECT_EQ(Names(TmNative()), (Strings{"TxtSetup.$$$"}));
      EXPECT_EQ(Names(TmNative("TxtSetup.$$$")), Strings{"keep"});
    }
  }
}

TEST_F(TextmodeFaults, CombinedTxtSetupOutOfSpaceKeepsTheFirstDriversFile) {
  // Alone, driver A's combined file fits; A and B together do not.
  Driver("A", "keya", "1000", 150);
  auto alone = BuildLimited(0);
  ASSERT_EQ(alone.exitCode, 0) << alone.out;
  std::string combinedOfA = ts::ReadFile(TmNative("TxtSetup.oem"));
  // B's part is as large as A's, so a limit just above A's file stops it.
  const long limit = long(combinedOfA.size()) + 1000;

  Driver("B", "keyb", "2000", 150);
  auto r = BuildLimited(limit);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, FailedBuild("Error   Unable to write file: " + TM("TxtSetup.oem")));
  // The combined file is the one of A alone; B was neither merged nor
  // recorded; the temporary file is gone.
  EXPECT_TRUE(ts::ReadFile(TmNative("TxtSetup.oem")) == combinedOfA);
  EXPECT_EQ(ts::Lf(ts::ReadFile(TmNative("DrvInfo.ini"))),
            textmode_e2e::InfoBanner() + "\n[Main]\n" +
                textmode_e2e::InfoDriver("A", "keya"));
  EXPECT_EQ(Names(TmNative()), (Strings{"DrvInfo.ini", "TxtSetup.oem", "keya.sys", "keyb.sys"}));
}

TEST_F(TextmodeFaults, ReadOnlyOrDirectoryCombinedTxtSetup) {
  for (bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "directory" : "read-only file");
    fs::remove_all(dir / "$OEM$");
    Driver("Raid", "raidx", "1000", 1);
    const std::string old = "[Disks]\r\nd1 = \"Old\", \\old.sys, \\\r\n";
    if (directory) {
      ts::WriteFile(TmNative("TxtSetup.oem/keep"), "keep");
      ReadOnly(TmNative("TxtSetup.oem/keep"));
    } else {
      ts::WriteFile(TmNative("TxtSetup.oem"), old);
      ReadOnly(TmNative("TxtSetup.oem"));
    }
    auto before = Snapshot(TmNative("TxtSetup.oem"));
    auto r = BuildLimited(0);
    // What cannot be removed stops the build: the set is not rebuilt
    // around it.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, StoppedBuild());
    if (directory) {
      EXPECT_EQ(Snapshot(TmNative("TxtSetup.oem")), before);
    } else {
      EXPECT_EQ(ts::ReadFile(TmNative("TxtSetup.oem")), old);
    }
    EXPECT_EQ(Names(TmNative()), (Strings{"TxtSetup.oem"}));
  }
}

TEST_F(TextmodeFaults, TextmodeInformationFileThatCannotBeSaved) {
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant == 0 ? "out of space" : variant == 1 ? "read-only" : "directory");
    fs::remove_all(dir / "$OEM$");
    // A 20 KB locale list is copied into the information file only.
    Driver("Raid", "raidx", "1000", 1, variant == 0 ? std::string(20000, 'L') : "All");
    const std::string old = "[Main]\r\nDrivers = Old\r\n";
    if (variant == 1) {
      ts::WriteFile(TmNative("DrvInfo.ini"), old);
      ReadOnly(TmNative("DrvInfo.ini"));
    } else if (variant == 2) {
      ts::WriteFile(TmNative("DrvInfo.ini/keep"), "keep");
      ReadOnly(TmNative("DrvInfo.ini/keep"));
    }
    auto r = BuildLimited(variant == 0 ? 8 * 1024 : 0);
    EXPECT_EQ(r.exitCode, 2);
    // An old information file that cannot be removed stops the build.
    if (variant == 0) {
      EXPECT_EQ(r.out, FailedBuild("Error   Unable to write file: " + TM("DrvInfo.ini")));
      EXPECT_EQ(Names(TmNative()), (Strings{"TxtSetup.oem", "raidx.sys"}));
    } else {
      EXPECT_EQ(r.out, StoppedBuild());
      EXPECT_EQ(Names(TmNative()), (Strings{"DrvInfo.ini"}));
    }
    if (variant == 1) {
      EXPECT_EQ(ts::ReadFile(TmNative("DrvInfo.ini")), old);
    }
    if (variant == 2) {
      EXPECT_EQ(Names(TmNative("DrvInfo.ini")), Strings{"keep"});
    }
  }
}

// A build that already failed on a copy still saves what it recorded; when
// that save fails too, both errors are reported.
TEST_F(TextmodeFaults, FailedBuildReportsAnInformationFileThatCannotBeSaved) {
  // Under an 8 KB limit on every file written, the 64 KB driver file is not
  // copied and the information file, with its 20 KB locale list, is not
  // saved; the combined file fits.
  Driver("Raid", "raidx", "1000", 1, std::string(20000, 'L'));
  Bytes("Raid/raidx.sys", std::string(64 * 1024, 'x'));
  auto r = BuildLimited(8 * 1024);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, FailedBuild("Error   Unable to copy file: " + D("Raid\\raidx.sys") +
                               "\n\nError   Unable to write file: " + TM("DrvInfo.ini")));
  EXPECT_EQ(Names(TmNative()), Strings{"TxtSetup.oem"});
}

}  // namespace

#else

TEST(FaultFiles, NeedsPosixProcessControl) {
  GTEST_SKIP() << "needs POSIX resource limits and signals";
}

#endif  // _WIN32
