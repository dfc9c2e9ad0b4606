// The run modes: which label is shown, which operation runs, the exit code.
#include <gtest/gtest.h>

#include "scan_fixture.h"

namespace {

using namespace testing_support;
using namespace scan_fixture;

// A tree below Build/$OEM$/Drivers (textmode target derivable) and the same
// driver below Plain/Drivers (none derivable).
struct Trees {
  TempDir t;
  std::string oem = WinPath(t / "Build/$OEM$/Drivers");
  std::string plain = WinPath(t / "Plain/Drivers");
  Trees() {
    WriteFile(t / "Build/$OEM$/Drivers/Net/oemsetup.inf", "x");
    WriteFile(t / "Plain/Drivers/Net/oemsetup.inf", "x");
  }
};

std::string Settings(const std::string& path, const std::string& mode,
                     const std::string& extra = "") {
  return "\nDriver Scan Path = " + path + "\nDriver Scan Mode = " + mode +
         "\n" + extra + "Windows Version = Win2000Server\n";
}

std::string FullScanOfNet(const std::string& root) {
  return "\nScanning drivers in " + root + "\n\nScanning driver " + root +
         "\\Net\nCreating driver information file " + root +
         "\\Net\\DrvInfo.ini\n\nDriver Scan Complete\n";
}

TEST(ScanRunModes, NoSwitchesWithOemScansAndBuilds) {
  Trees tr;
  RunResult r = Prowl({tr.oem});
  std::string textmode = WinPath(tr.t / "Build/$OEM$/textmode");
  std::string head = kBanner +
                     Settings(tr.oem, "Scan Drivers and Build Textmode",
                              "Textmode Path = " + textmode + "\n") +
                     FullScanOfNet(tr.oem);
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  EXPECT_TRUE(r.out.size() >= kEndLine.size() &&
              r.out.substr(r.out.size() - kEndLine.size()) == kEndLine);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(Exists(tr.t / "Build/$OEM$/Drivers/Net/DrvInfo.ini"));
  EXPECT_TRUE(Exists(tr.t / "Build/$OEM$/textmode"));  // the build ran
}

TEST(ScanRunModes, ScanOnlyRows) {
  Trees tr;
  // No $OEM$; /S; /s; /T without $OEM$: all scan fully and build nothing.
  const std::vector<std::vector<std::string>> rows = {{}, {"/S"}, {"/s"}, {"/T"}};
  for (const auto& extra : rows) {
    SCOPED_TRACE(extra.empty() ? "none" : extra[0]);
    TempDir t;
    WriteFile(t / "Plain/Drivers/Net/oemsetup.inf", "x");
    std::string root = WinPath(t / "Plain/Drivers");
    std::vector<std::string> args = {root};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult r = Prowl(args);
    EXPECT_EQ(r.out, kBanner + Settings(root, "Scan Only") +
                         FullScanOfNet(root) + kEndLine);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadFile(t / "Plain/Drivers/Net/DrvInfo.ini"), DrvInfo("PnP", ""));
    EXPECT_FALSE(Exists(t / "Plain/textmode"));
  }
  // /S below $OEM$: no textmode build either.
  RunResult r = Prowl({tr.oem, "/S"});
  EXPECT_EQ(r.out, kBanner + Settings(tr.oem, "Scan Only") +
                       FullScanOfNet(tr.oem) + kEndLine);
  EXPECT_FALSE(Exists(tr.t / "Build/$OEM$/textmode"));
}

TEST(ScanRunModes, ScanSingleScansTheDriverPathItself) {
  Trees tr;
  std::string driver = tr.oem + "\\Net";
  RunResult r = Prowl({driver, "/SS"});
  EXPECT_EQ(r.out, kBanner + Settings(driver, "Scan Single") +
                       "\nScanning driver " + driver + "\n\n" +
                       "Creating driver information file " + driver +
                       "\\DrvInfo.ini\n\nDriver Scan Complete\n" + kEndLine);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFile(tr.t / "Build/$OEM$/Drivers/Net/DrvInfo.ini"),
            DrvInfo("PnP", ""));
  EXPECT_FALSE(Exists(tr.t / "Build/$OEM$/textmode"));
}

TEST(ScanRunModes, TextmodeOnlyBuildsWithoutScanning) {
  Trees tr;
  std::string textmode = WinPath(tr.t / "Build/$OEM$/textmode");
  RunResult r = Prowl({tr.oem, "/T"});
  std::string head =
      kBanner + Settings(tr.oem, "Textmode Only",
                         "Textmode Path = " + textmode + "\n");
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  EXPECT_EQ(r.out.find("Scanning drivers in"), std::string::npos);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(Exists(tr.t / "Build/$OEM$/Drivers/Net/DrvInfo.ini"));
  EXPECT_TRUE(Exists(tr.t / "Build/$OEM$/textmode"));
}

TEST(ScanRunModes, NamedTextmodeTargetIsMadeAbsoluteAndKeepsItsCase) {
  Trees tr;
  // Relative to the working directory t; typed in mixed case.
  RunResult r = Prowl({tr.plain, "/t:Out\\TextMode"}, tr.t.path());
  std::string target = WinPath(tr.t / "Out/TextMode");
  std::string head = kBanner + Settings(tr.plain, "Textmode Only",
                                        "Textmode Path = " + target + "\n");
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  EXPECT_EQ(r.out.find("Scanning drivers in"), std::string::npos);
  EXPECT_FALSE(Exists(tr.t / "Plain/Drivers/Net/DrvInfo.ini"));
}

TEST(ScanRunModes, MachineTypeIsShownWhenGiven) {
  Trees tr;
  RunResult r = Prowl({tr.plain, "/M:ACPI Multiprocessor"});
  EXPECT_EQ(r.out, kBanner +
                       Settings(tr.plain, "Scan Only",
                                "Machine Type = ACPI Multiprocessor\n") +
                       FullScanOfNet(tr.plain) + kEndLine);
}

TEST(ScanRunModes, CombineOnlyBelowOemNeitherScansNorBuilds) {
  Trees tr;
  WriteFile(tr.t / "Build/$OEM$/Drivers/Raid/DrvInfo.ini",
            DrvInfo("Textmode", "TXTSETUP.OEM"));
  RunResult r = Prowl({tr.oem, "/O:All.ini"}, tr.t.path());
  std::string expected =
      kBanner +
      Settings(tr.oem, "Combine DrvInfo.ini files Only",
               "Output File = All.ini\n") +
      "\nScanning drivers in " + tr.oem + "\n\nScanning driver " + tr.oem +
      "\\Net\nScanning driver " + tr.oem + "\\Raid\n" +
      "Reading driver information file " + tr.oem +
      "\\Raid\\DrvInfo.ini\n\nDriver Scan Complete\n" + kEndLine;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(Exists(tr.t / "All.ini"));
  EXPECT_FALSE(Exists(tr.t / "Build/$OEM$/Drivers/Net/DrvInfo.ini"));
  EXPECT_FALSE(Exists(tr.t / "Build/$OEM$/textmode"));
}

TEST(ScanRunModes, UsageDisplays) {
  Trees tr;
  const std::vector<std::vector<std::string>> rows = {
      {},
      {tr.oem, "/?"},
      {tr.oem, "/T", "/S"},
      {tr.oem, "/T:x", "/S"},
      {tr.oem, "/T", "/SS"},
      {tr.oem, "/SS", "/T:x"},
      {tr.oem, "/O:x.ini", "/T"},
      {tr.oem, "/O:x.ini", "/T:y"},
      {tr.oem, "/O:x.ini", "/S"},
      {tr.oem, "/O:x.ini", "/SS"},
      {tr.oem, "/X"},
      {tr.oem, tr.plain},          // a second positional word
      {"/V:3", tr.oem},            // the path becomes part of the value
      {"/W:0", tr.oem},
      {"/M:ACPI", tr.oem},
      {tr.oem, "/W:4"},
      {tr.oem, "/W:Win98"},
      {tr.oem, "/V:0", "/W:9"},    // usage is shown even when asked quiet
  };
  for (const auto& args : rows) {
    SCOPED_TRACE(args.empty() ? "" : args.back());
    RunResult r = Prowl(args);
    EXPECT_EQ(r.out, Usage());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "");
  }
  EXPECT_FALSE(Exists(tr.t / "Build/$OEM$/Drivers/Net/DrvInfo.ini"));
  EXPECT_FALSE(Exists(tr.t / "Build/$OEM$/textmode"));
}

}  // namespace
