// Corner cases of the scan tool's options, its walk order and its verbose
// output, run through the built program and compared whole.
#include <gtest/gtest.h>

#include "scan_fixture.h"

namespace {

using namespace testing_support;
using namespace scan_fixture;

std::string Settings(const std::string& path, const std::string& mode,
                     const std::string& version = "Win2000Server",
                     const std::string& extra = "") {
  return "\nDriver Scan Path = " + path + "\nDriver Scan Mode = " + mode +
         "\n" + extra + "Windows Version = " + version + "\n";
}

std::string FullScanOfNet(const std::string& root) {
  return "\nScanning drivers in " + root + "\n\nScanning driver " + root +
         "\\Net\nCreating driver information file " + root +
         "\\Net\\DrvInfo.ini\n\nDriver Scan Complete\n";
}

// Switch names in any case, and the values that choose the Windows version.
TEST(EdgeScanOptions, SwitchCaseAndWindowsVersionValues) {
  struct Case {
    std::vector<std::string> switches;
    const char* mode;
    const char* version;
  };
  const Case cases[] = {
      {{"/w:winxp"}, "Scan Only", "WinXP"},
      {{"/W:WinXP"}, "Scan Only", "WinXP"},
      {{"/W:3"}, "Scan Only", "WinXP"},
      {{"/W:x"}, "Scan Only", "Win2000Server"},
      {{"/W:2"}, "Scan Only", "Win2000Pro"},
      {{"/w:WIN2003SERVER"}, "Scan Only", "Win2003Server"},
      {{"/s", "/W:1"}, "Scan Only", "Win2003Server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches[0]);
    TempDir t;
    WriteFile(t / "Drivers/Net/oemsetup.inf", "x");
    std::string root = WinPath(t / "Drivers");
    std::vector<std::string> args{root};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    RunResult r = Prowl(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kBanner + Settings(root, c.mode, c.version) +
                         FullScanOfNet(root) + kEndLine);
    EXPECT_EQ(ReadFile(t / "Drivers/Net/DrvInfo.ini"), DrvInfo("PnP", ""));
  }
}

TEST(EdgeScanOptions, LowerCaseScanSingle) {
  TempDir t;
  WriteFile(t / "Net/oemsetup.inf", "x");
  std::string driver = WinPath(t / "Net");
  RunResult r = Prowl({driver, "/ss"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, kBanner + Settings(driver, "Scan Single") +
                       "\nScanning driver " + driver + "\n\n" +
                       "Creating driver information file " + driver +
                       "\\DrvInfo.ini\n\nDriver Scan Complete\n" + kEndLine);
  EXPECT_EQ(ReadFile(t / "Net/DrvInfo.ini"), DrvInfo("PnP", ""));
}

// "$OEM$" is found ignoring case; the derived target keeps the path's case.
TEST(EdgeScanOptions, LowerCaseOemDerivesTheTextmodeTarget) {
  TempDir t;
  WriteFile(t / "Build/$oem$/Drivers/Net/oemsetup.inf", "x");
  std::string root = WinPath(t / "Build/$oem$/Drivers");
  RunResult r = Prowl({root});
  std::string head =
      kBanner +
      Settings(root, "Scan Drivers and Build Textmode", "Win2000Server",
               "Textmode Path = " + WinPath(t / "Build/$oem$/textmode") + "\n") +
      FullScanOfNet(root);
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(Exists(t / "Build/$oem$/textmode"));
}

// A negative level makes the run quiet, end line included.
TEST(EdgeScanOptions, NegativeVerboseLevelIsQuiet) {
  TempDir t;
  WriteFile(t / "Drivers/Net/oemsetup.inf", "x");
  RunResult r = Prowl({WinPath(t / "Drivers"), "/V:-1"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(t / "Drivers/Net/DrvInfo.ini"), DrvInfo("PnP", ""));
}

// Drivers are taken in byte order (upper case first); the utilities
// directory is passed over in any letter case. /V:9 is level 5.
TEST(EdgeScanOptions, DriverOrderAndUtilitiesDirectory) {
  struct Case {
    const char* utils;
    const char* level;
  };
  const Case cases[] = {{"DrvUtils", "/V:9"}, {"drvutils", "/V:5"}, {"DRVUTILS", "/v:5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utils);
    TempDir t;
    WriteFile(t / "Drivers/Zeta/setup.exe", "x");
    WriteFile(t / "Drivers/alpha/oemsetup.inf", "x");
    WriteFile(t / ("Drivers/" + std::string(c.utils) + "/tool.exe"), "x");
    std::string root = WinPath(t / "Drivers");
    RunResult r = Prowl({root, c.level});
    const std::string skip = "\nSkipping \n\n";
    const std::string zeta = "\nScanning driver " + root + "\\Zeta\n\n" +
                             "Examining " + root + "\\Zeta\\setup.exe\n\n" +
                             "Creating driver information file " + root +
                             "\\Zeta\\DrvInfo.ini\n";
    const std::string alpha = "\nScanning driver " + root + "\\alpha\n\n" +
                              "Examining " + root + "\\alpha\\oemsetup.inf\n\n" +
                              "Creating driver information file " + root +
                              "\\alpha\\DrvInfo.ini\n";
    // "DrvUtils" sorts before "Zeta"; "drvutils" after "alpha".
    std::string drivers = std::string(c.utils) == "drvutils"
                              ? zeta + alpha + skip
                              : skip + zeta + alpha;
    EXPECT_EQ(r.out, kBanner + Settings(root, "Scan Only") +
                         "\nScanning drivers in " + root + "\n" + drivers +
                         "\nDriver Scan Complete\n" + kEndLine);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadFile(t / "Drivers/Zeta/DrvInfo.ini"),
              DrvInfo("Executable", "setup.exe"));
    EXPECT_EQ(ReadFile(t / "Drivers/alpha/DrvInfo.ini"), DrvInfo("PnP", ""));
    EXPECT_FALSE(Exists(t / ("Drivers/" + std::string(c.utils) + "/DrvInfo.ini")));
  }
}

// A root holding only plain files has no drivers; nothing is examined.
TEST(EdgeScanOptions, RootWithOnlyFilesExaminesNothing) {
  TempDir t;
  WriteFile(t / "Drivers/setup.exe", "x");
  WriteFile(t / "Drivers/oemsetup.inf", "x");
  std::string root = WinPath(t / "Drivers");
  RunResult r = Prowl({root, "/V:4"});
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.out, kBanner + Settings(root, "Scan Only") +
                       "\nNo drivers found in " + root + "\n" + kEndLine);
  EXPECT_FALSE(Exists(t / "Drivers/DrvInfo.ini"));
}

// In the full scan a trailing backslash on the root does no harm: the
// driver directories are joined with exactly one backslash.
TEST(EdgeScanOptions, TrailingBackslashInFullScan) {
  TempDir t;
  WriteFile(t / "Drivers/Net/oemsetup.inf", "x");
  WriteFile(t / "Drivers/Raid/Win2k/setup.exe", "x");
  std::string root = WinPath(t / "Drivers") + "\\";
  RunResult r = Prowl({root});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, kBanner + Settings(root, "Scan Only") +
                       "\nScanning drivers in " + root + "\n\n" +
                       "Scanning driver " + root + "Net\n" +
                       "Creating driver information file " + root +
                       "Net\\DrvInfo.ini\n" + "Scanning driver " + root +
                       "Raid\n" + "Creating driver information file " + root +
                       "Raid\\DrvInfo.ini\n" + "\nDriver Scan Complete\n" +
                       kEndLine);
  EXPECT_EQ(ReadFile(t / "Drivers/Net/DrvInfo.ini"), DrvInfo("PnP", ""));
  EXPECT_EQ(ReadFile(t / "Drivers/Raid/DrvInfo.ini"),
            DrvInfo("Executable", "Win2k\\setup.exe"));
}

// From level 6 on an "Examining " line carries only the scores that the
// file improved: a tie, a worse candidate and a non-candidate show none.
TEST(EdgeScanOptions, DebugLinesShowOnlyImprovedScores) {
  TempDir t;
  // Enumeration order: a.inf, b.inf, oemsetup.inf, readme.txt, then the
  // subdirectory Old.
  WriteFile(t / "D/a.inf", "x");            // PnP 4: improves
  WriteFile(t / "D/b.inf", "x");            // PnP 4: a tie
  WriteFile(t / "D/oemsetup.inf", "x");     // PnP 5: improves
  WriteFile(t / "D/readme.txt", "x");       // not a candidate
  WriteFile(t / "D/Old/setup.exe", "x");    // executable 5: improves
  WriteFile(t / "D/Old/Win95/setup.exe", "x");  // 5 + (1 - 2) = 4: worse
  std::string d = WinPath(t / "D");
  RunResult r = Prowl({d, "/SS", "/V:debug"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, kBanner + Settings(d, "Scan Single") + "\nScanning driver " +
                       d + "\n\n" +
                       "Examining " + d + "\\a.inf  PnP Score = 4\n" +
                       "Examining " + d + "\\b.inf\n" +
                       "Examining " + d + "\\oemsetup.inf  PnP Score = 5\n" +
                       "Examining " + d + "\\readme.txt\n" +
                       "Examining " + d + "\\Old\\setup.exe  Executable Score = 5\n" +
                       "Examining " + d + "\\Old\\Win95\\setup.exe\n" +
                       "Creating driver information file " + d +
                       "\\DrvInfo.ini\n\nDriver Scan Complete\n" + kEndLine);
  // Executable 5 is at least PnP 5.
  EXPECT_EQ(ReadFile(t / "D/DrvInfo.ini"), DrvInfo("Executable", "Old\\setup.exe"));
}

}  // namespace
