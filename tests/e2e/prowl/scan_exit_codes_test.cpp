// Exit codes 2 to 5, each from a real situation.
#include <gtest/gtest.h>

#include "scan_fixture.h"

namespace {

using namespace testing_support;
using namespace scan_fixture;

std::string Settings(const std::string& path, const std::string& mode) {
  return "\nDriver Scan Path = " + path + "\nDriver Scan Mode = " + mode +
         "\nWindows Version = Win2000Server\n";
}

TEST(ScanExitCodes, SingleDriverPathWithoutLastComponentGives2) {
  TempDir t;
  WriteFile(t / "Net/oemsetup.inf", "x");
  std::string driver = WinPath(t / "Net") + "\\";
  RunResult r = Prowl({driver, "/SS"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, kBanner + Settings(driver, "Scan Single") + kEndLine);
  EXPECT_EQ(r.err, "\n\nGeneral Program Error\n\n\n");
  EXPECT_FALSE(Exists(t / "Net/DrvInfo.ini"));
}

TEST(ScanExitCodes, DirectoryNameWithCommaGives3AndStopsTheScan) {
  TempDir t;
  MakeDirs(t / "Drivers/a,b");
  WriteFile(t / "Drivers/a,b/setup.exe", "x");
  WriteFile(t / "Drivers/zed/setup.exe", "x");
  std::string root = WinPath(t / "Drivers");
  RunResult r = Prowl({root});
  EXPECT_EQ(r.exitCode, 3);
  // "a,b" reads as the two names a and b; the missing a cannot take a file.
  EXPECT_EQ(r.out, kBanner + Settings(root, "Scan Only") +
                       "\nScanning drivers in " + root + "\n\n" +
                       "Scanning driver " + root + "\\a\n" +
                       "Creating driver information file " + root +
                       "\\a\\DrvInfo.ini\n" +
                       "Unable to create the driver information file " + root +
                       "\\a\\DrvInfo.ini\n" + "\nDriver Scan Complete\n" +
                       kEndLine);
  EXPECT_FALSE(Exists(t / "Drivers/zed/DrvInfo.ini"));
  EXPECT_FALSE(Exists(t / "Drivers/a"));
}

TEST(ScanExitCodes, InformationFileThatIsADirectoryGives3) {
  TempDir t;
  MakeDirs(t / "Net/DrvInfo.ini");
  WriteFile(t / "Net/oemsetup.inf", "x");
  std::string driver = WinPath(t / "Net");
  RunResult r = Prowl({driver, "/SS", "/V:1"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, kBanner + "Unable to create the driver information file " +
                       driver + "\\DrvInfo.ini\n" + kEndLine);
}

TEST(ScanExitCodes, PathTooLongGives4) {
  TempDir t;
  WriteFile(t / "$OEM$/Drivers/Net/netcard.inf", "[Version]\r\n");
  const std::string root = WinPath(t / "$OEM$/Drivers");
  // The driver path, or the textmode path of /T:, that cannot be made
  // absolute; in either case nothing is scanned or built.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{std::string(300, 'd')},
        std::vector<std::string>{root, "/T:" + std::string(300, 't')},
        std::vector<std::string>{root, "/T:" + std::string(260, 't')}}) {
    SCOPED_TRACE(args.size());
    RunResult r = Prowl(args, t.path());
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.out, Usage(true));
  }
  EXPECT_EQ(ListTree(t.path()), std::vector<std::string>{"$OEM$/Drivers/Net/netcard.inf"});
}

TEST(ScanExitCodes, TextmodeOnlyWithMissingDriverPathGives5) {
  TempDir t;
  WriteFile(t / "$OEM$/textmode/TxtSetup.oem", "old set");
  // A mistyped driver directory, and a driver path that is a file.
  for (const char* driverPath : {"$OEM$/Drivr", "$OEM$/textmode/TxtSetup.oem"}) {
    const std::string root = WinPath(t / driverPath);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{root, "/T", "/V:1"},
          std::vector<std::string>{root, "/T:" + WinPath(t / "$OEM$/textmode"), "/V:1"}}) {
      SCOPED_TRACE(args[1]);
      RunResult r = Prowl(args, t.path());
      EXPECT_EQ(r.exitCode, 5);
      EXPECT_EQ(r.out, kBanner + "\nNo drivers found in " + root + "\n" + kEndLine);
      EXPECT_EQ(ListTree(t.path()), std::vector<std::string>{"$OEM$/textmode/TxtSetup.oem"});
    }
  }
  EXPECT_EQ(ReadFile(t / "$OEM$/textmode/TxtSetup.oem"), "old set");
}

TEST(ScanExitCodes, NoDriversGives5) {
  TempDir t;
  WriteFile(t / "Drivers/setup.exe", "x");  // a file, not a driver
  for (const std::string& root :
       {WinPath(t / "Drivers"), WinPath(t / "Missing")}) {
    SCOPED_TRACE(root);
    RunResult r = Prowl({root});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.out, kBanner + Settings(root, "Scan Only") +
                         "\nNo drivers found in " + root + "\n" + kEndLine);
  }
  // A root that is a file is no better.
  std::string file = WinPath(t / "Drivers/setup.exe");
  EXPECT_EQ(Prowl({file, "/V:1"}).out,
            kBanner + "\nNo drivers found in " + file + "\n" + kEndLine);
}

TEST(ScanExitCodes, TreeWithoutDriversBuildsNothing) {
  TempDir t;
  WriteFile(t / "$OEM$/Drivers/setup.exe", "x");
  WriteFile(t / "$OEM$/textmode/TxtSetup.oem", "old set");
  RunResult r = Prowl({WinPath(t / "$OEM$/Drivers"), "/V:0"});
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.out, "");
  // The textmode set that was there is left as it is.
  EXPECT_EQ(ListTree(t / "$OEM$/textmode"), std::vector<std::string>{"TxtSetup.oem"});
  EXPECT_EQ(ReadFile(t / "$OEM$/textmode/TxtSetup.oem"), "old set");
}

TEST(ScanExitCodes, LeadingCommaLeavesNoEmptyNameAfterSorting) {
  TempDir t;
  // ",x" lists as the fields "" and "x"; sorting inserts an empty field
  // nowhere, so only the missing driver x is left, and it cannot be written.
  WriteFile(t / "Drivers/,x/setup.exe", "x");
  std::string root = WinPath(t / "Drivers");
  RunResult r = Prowl({root, "/V:1"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kBanner + "\nScanning drivers in " + root + "\n" +
                       "Unable to create the driver information file " + root +
                       "\\x\\DrvInfo.ini\n" + "Driver Scan Complete\n" +
                       kEndLine);
  EXPECT_FALSE(Exists(t / "Drivers/,x/DrvInfo.ini"));
}

}  // namespace
