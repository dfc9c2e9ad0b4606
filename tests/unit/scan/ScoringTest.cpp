// Scoring of candidate files and the installation mode of a driver.
#include <gtest/gtest.h>

#include "CDInfo.h"
#include "DriverScan.h"
#include "OsScore.h"

namespace {

constexpr const char* kRoot = "C:\\Root";
constexpr const char* kDriver = "C:\\Root\\D";

struct FileCase {
  const char* relative;  // below the driver directory
  int version;
  int textmode, executable, pnp;
};

TEST(ExamineFile, ScoresOfSingleFiles) {
  const FileCase cases[] = {
      {"setup.exe", 0, 0, 10, 0},
      {"Win2000\\Setup.exe", 0, 0, 7, 0},
      {"Win95\\Setup.exe", 0, 0, 4, 0},
      {"MySetup.exe", 0, 0, 8, 0},
      {"Update.exe", 0, 0, 1, 0},
      {"Install.exe", 0, 0, 9, 0},
      {"Sub\\Install.exe", 0, 0, 4, 0},
      {"Sub\\preinstall.exe", 0, 0, 2, 0},
      {"oemsetup.inf", 0, 0, 0, 5},
      {"Drivers\\NT4\\oemsetup.inf", 0, 0, 0, 4},
      {"net.INF", 0, 0, 0, 4},
      {"txtsetup.oem", 0, 5, 0, 0},
      {"readme.oem", 0, 0, 0, 0},
      {"IA64\\setup.exe", 0, 0, 3, 0},
      {"IA64\\DOS\\setup.exe", 0, 0, 1, 0},
      {"NT4\\DOS\\a.inf", 0, 0, 0, 0},
      {"setup.html", 0, 0, 0, 0},
      {"SETUP.EXE", 0, 0, 10, 0},
      {"WinXP\\Pro\\TXTSETUP.OEM", 3, 8, 0, 0},    // WIN, XP, PRO + 5
      {"WinXP\\Pro\\TXTSETUP.OEM", 1, 6, 0, 0},    // WIN + 5
      {"Server2003\\txtsetup.oem", 1, 7, 0, 0},    // SERV, 2003 + 5
      // The chain loses the first occurrence of the file's name: here the
      // directory's, so "SETUP.EXE" is left as a subdirectory.
      {"Setup.exe\\setup.exe", 0, 0, 5, 0},
      // Blanks after the name end the extension's test but stay in the
      // chain of subdirectories.
      {"setup.exe  ", 0, 0, 5, 0},
      {"Win2000\\Win2000.inf", 0, 0, 0, 6},       // WIN, 2000 + 4
      {"a.b.inf", 0, 0, 0, 4},
      {".inf", 0, 0, 0, 4},
      {"setup.exe.inf", 0, 0, 0, 4},
      {"x.in", 0, 0, 0, 0},
      {"Tools\\SETUPX.EXE", 2, 0, 3, 0},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.relative);
    ProwlOptions options;
    options.driverPath = kRoot;
    options.windowsVersion = c.version;
    const ProwlConsole console(options.verbose);
  DriverScan p(options, console);
    CDInfo info;
    info.DriverDirectory = kDriver;
    CString path = CString(kDriver) + "\\" + c.relative;
    p.ExamineFile(path, info);
    EXPECT_EQ(info.TextmodeScore, c.textmode);
    EXPECT_EQ(info.ExecutableScore, c.executable);
    EXPECT_EQ(info.PnPScore, c.pnp);
    EXPECT_EQ(info.TextmodeFile, c.textmode > 0 ? path : CString());
    EXPECT_EQ(info.ExecutableFile, c.executable > 0 ? path : CString());
    EXPECT_EQ(info.PnPFile, c.pnp > 0 ? path : CString());
  }
}

TEST(ExamineFile, FirstOfEqualScoresIsKept) {
  ProwlOptions options;
  options.driverPath = kRoot;
  const ProwlConsole console(options.verbose);
  DriverScan p(options, console);
  CDInfo info;
  info.DriverDirectory = kDriver;
  p.ExamineFile("C:\\Root\\D\\a.inf", info);
  p.ExamineFile("C:\\Root\\D\\Zeta\\b.inf", info);  // 4 as well
  EXPECT_EQ(info.PnPFile, CString("C:\\Root\\D\\a.inf"));
  p.ExamineFile("C:\\Root\\D\\oemsetup.inf", info);  // 5 beats it
  EXPECT_EQ(info.PnPFile, CString("C:\\Root\\D\\oemsetup.inf"));
  EXPECT_EQ(info.PnPScore, 5);
}

// setup.exe in 2K3Server scores 5 + 1 ("SERV") for Windows 2000 Server, in
// Win2K 5 + 2 ("WIN", "2K"): the later file wins, no tie.
TEST(ExamineFile, Win2KBeats2K3ServerForWindows2000) {
  ProwlOptions options;
  options.driverPath = kRoot;
  options.windowsVersion = 0;
  const ProwlConsole console(options.verbose);
  DriverScan p(options, console);
  CDInfo info;
  info.DriverDirectory = kDriver;
  p.ExamineFile("C:\\Root\\D\\2K3Server\\setup.exe", info);
  EXPECT_EQ(info.ExecutableScore, 6);
  p.ExamineFile("C:\\Root\\D\\Win2K\\setup.exe", info);
  EXPECT_EQ(info.ExecutableScore, 7);
  EXPECT_EQ(info.ExecutableFile, CString("C:\\Root\\D\\Win2K\\setup.exe"));
}

TEST(GetOsScore, KeywordsOverlap) {
  const std::tuple<const char*, int, int> cases[] = {
      {"", 0, 0},
      {"WIN95", 0, -1},         // WIN +1, WIN95 -2
      {"WINNT", 2, -1},
      {"2K3", 0, 0},            // its 2K does not count for 2K
      {"2K3", 1, 1},            // counts for 2K3 only
      {"win2k", 0, 2},          // case does not matter
      {"WIN2000SERVER", 2, 2},  // SERV counts 0 for Pro
      {"WIN2000SERVER", 0, 3},
      {"WINXP", 3, 2},
      {"DRIVERS\\DRIVER", 0, 2},
      {"WIN2000 DRIVER", 7, 2},  // unknown version: only the last seven rows
      {"IA64\\DOS\\NT4", 3, -6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetOsScore(std::get<0>(c), std::get<1>(c)), std::get<2>(c))
        << std::get<0>(c) << " " << std::get<1>(c);
  }
}

// A "2K" that begins a "2K3" names Windows 2003 and counts for "2K3"
// alone; every other "2K" counts for "2K" as before.
TEST(GetOsScore, TwoKThatBeginsTwoK3IsNotCounted) {
  const std::tuple<const char*, int, int> cases[] = {
      // text, WindowsVersion, score
      {"\\W2K", 0, 1},       {"\\W2K3", 0, 0},   // 2K +1 / nothing
      {"\\W2K", 1, 0},       {"\\W2K3", 1, 1},   // nothing / 2K3 +1
      {"\\W2K", 2, 1},       {"\\W2K3", 2, 0},
      {"\\W2K", 3, 1},       {"\\W2K3", 3, 0},
      {"2K3SERVER", 0, 1},     // SERV +1 only
      {"2K3SERVER", 1, 2},     // 2K3 +1, SERV +1
      {"WIN2K", 0, 2},         // WIN +1, 2K +1
      {"W2K32", 0, 0},         // the 2K still begins a 2K3
      {"2K2K3", 0, 1},         // the first 2K counts, the second does not
      {"2K2K3", 1, 1},         // 2K3 +1
      {"2K3\\2K", 0, 1},     // the 2K at the end counts
      {"2K 3", 0, 1},          // a blank between: no 2K3
      {"w2k3", 0, 0},          // case does not matter
      {"WIN2K3 2000", 3, 2},   // WIN +1, 2000 +1
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetOsScore(std::get<0>(c), std::get<1>(c)), std::get<2>(c))
        << std::get<0>(c) << " " << std::get<1>(c);
  }
}

TEST(CDInfo, InstallMode) {
  const std::tuple<int, int, int, int> cases[] = {
      // textmode, executable, pnp, mode
      {1, 9, 9, CDInfo::kTextmode},  {0, 5, 5, CDInfo::kExecutable},
      {0, 5, 6, CDInfo::kPnP},       {0, 0, 0, CDInfo::kManual},
      {0, 1, 0, CDInfo::kExecutable}, {0, 0, 4, CDInfo::kPnP},
  };
  for (const auto& c : cases) {
    CDInfo info;
    info.TextmodeScore = std::get<0>(c);
    info.ExecutableScore = std::get<1>(c);
    info.PnPScore = std::get<2>(c);
    info.TextmodeFile = "t";
    info.ExecutableFile = "e";
    info.PnPFile = "p";
    EXPECT_EQ(info.GetInstallMode(), std::get<3>(c));
    const char* files[] = {"", "t", "p", "e"};
    EXPECT_EQ(info.GetInstallFile(), CString(files[std::get<3>(c)]));
  }
}

}  // namespace
