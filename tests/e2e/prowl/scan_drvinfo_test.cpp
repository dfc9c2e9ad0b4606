// The DrvInfo.ini files that a scan writes, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "scan_fixture.h"

namespace {

using namespace testing_support;
using namespace scan_fixture;

struct ModeCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // path, bytes
  std::string expected;
};

TEST(ScanDrvInfo, EachInstallationMode) {
  const std::vector<ModeCase> cases = {
      {"pnp-top", {{"oemsetup.inf", "x"}}, DrvInfo("PnP", "")},
      {"pnp-sub",
       {{"Disk1/Win2000/net.inf", "x"}, {"readme.txt", "x"}},
       DrvInfo("PnP", "Disk1\\Win2000")},
      {"exe", {{"Win2k/Setup.exe", "x"}}, DrvInfo("Executable", "Win2k\\Setup.exe")},
      {"exe-beats-equal-pnp",
       // Install.exe at the top scores 4 + 5 = 9; oemsetup.inf below
       // Win2000ServerDriver scores 5 + 4 ("2000", "SERV", "WIN", "DRIVER").
       {{"Install.exe", "x"}, {"Win2000ServerDriver/oemsetup.inf", "x"}},
       DrvInfo("Executable", "Install.exe")},
      {"pnp-one-higher",
       // setup.exe in Disk scores 5; oemsetup.inf in Win scores 5 + 1 = 6.
       {{"Disk/setup.exe", "x"}, {"Win/oemsetup.inf", "x"}},
       DrvInfo("PnP", "Win")},
      {"textmode-beats-all",
       {{"setup.exe", "x"}, {"oemsetup.inf", "x"},
        {"Win2k/txtsetup.oem", TxtSetup(false)}},
       DrvInfo("Textmode", "Win2k\\txtsetup.oem")},
      {"textmode-top", {{"TXTSETUP.OEM", TxtSetup(false)}},
       DrvInfo("Textmode", "TXTSETUP.OEM")},
      {"textmode-computer", {{"Hal/TxtSetup.oem", TxtSetup(true)}},
       DrvInfo("Textmode", "Hal\\TxtSetup.oem", "None")},
      {"textmode-not-a-txtsetup",
       // Binary bytes, a NUL and a Ctrl-Z: the model reads as empty.
       {{"txtsetup.oem", std::string("\x7f" "ELF\0\x01[Computer\x1a\nHALX = y\n", 26)}},
       DrvInfo("Textmode", "txtsetup.oem")},
      {"manual", {{"readme.oem", "x"}, {"setup.html", "x"}, {"a.sys", "x"}},
       DrvInfo("Manual", "")},
      {"empty", {}, DrvInfo("Manual", "")},
      {"negative-inf-never-kept",
       // NT4 (-2) and DOS (-2) bring 4 down to 0.
       {{"NT4/DOS/driver.inf", "x"}},
       DrvInfo("Manual", "")},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    MakeDirs(t / "Drivers/D");
    for (const auto& f : c.files) WriteFile(t / ("Drivers/D/" + f.first), f.second);
    RunResult r = Prowl({WinPath(t / "Drivers"), "/V:0"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadFile(t / "Drivers/D/DrvInfo.ini"), c.expected);
  }
}

TEST(ScanDrvInfo, TopDirectoryWinsATieWithASubdirectory) {
  TempDir t;
  // Both score 4: the file of the driver directory is examined first.
  WriteFile(t / "D/Zeta/b.inf", "x");
  WriteFile(t / "D/a.inf", "x");
  Prowl({WinPath(t / "D"), "/SS", "/V:0"});
  EXPECT_EQ(ReadFile(t / "D/DrvInfo.ini"), DrvInfo("PnP", ""));
}

TEST(ScanDrvInfo, ExistingFileIsLeftUntouchedAndNotWalked) {
  TempDir t;
  const std::string old = "[Driver Information]\nInstallation Mode = PnP\n";
  WriteFile(t / "Drivers/Net/DrvInfo.ini", old);
  WriteFile(t / "Drivers/Net/setup.exe", "x");
  std::string root = WinPath(t / "Drivers");
  for (int run = 0; run < 2; ++run) {
    RunResult r = Prowl({root, "/V:4"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("\nScanning driver " + root + "\\Net\n\n" +
                         "Driver information file already exists " + root +
                         "\\Net\\DrvInfo.ini\n"),
              std::string::npos);
    EXPECT_EQ(r.out.find("Examining"), std::string::npos);
    EXPECT_EQ(ReadFile(t / "Drivers/Net/DrvInfo.ini"), old);
  }
}

TEST(ScanDrvInfo, SecondScanWritesNothing) {
  TempDir t;
  WriteFile(t / "Drivers/Net/oemsetup.inf", "x");
  WriteFile(t / "Drivers/Raid/setup.exe", "x");
  std::string root = WinPath(t / "Drivers");
  Prowl({root, "/V:0"});
  std::string net = ReadFile(t / "Drivers/Net/DrvInfo.ini");
  RunResult r = Prowl({root});
  EXPECT_EQ(r.out.substr(r.out.find("\nScanning drivers in")),
            "\nScanning drivers in " + root + "\n\n" + "Scanning driver " +
                root + "\\Net\n" + "Driver information file already exists " +
                root + "\\Net\\DrvInfo.ini\n" + "Scanning driver " + root +
                "\\Raid\n" + "Driver information file already exists " + root +
                "\\Raid\\DrvInfo.ini\n" + "\nDriver Scan Complete\n" + kEndLine);
  EXPECT_EQ(ReadFile(t / "Drivers/Net/DrvInfo.ini"), net);
}

// The same tree written twice, with the letter case of the names changed
// where it does not reach the information files. Files enumerate ignoring
// case, so ties and lookups fall out the same way.
TEST(ScanDrvInfo, TreesDifferingOnlyInLetterCaseGiveTheSameFiles) {
  struct Spelling {
    std::string raid, docs, loser, old, info;
  };
  const Spelling spellings[2] = {{"Raid", "Docs", "Bsetup.exe", "Old", "DrvInfo.ini"},
                                 {"RAID", "dOCS", "bsetup.EXE", "old", "DRVINFO.INI"}};
  std::string results[2][2];
  for (int i = 0; i < 2; ++i) {
    const Spelling& s = spellings[i];
    TempDir t;
    std::string raid = "Drivers/" + s.raid + "/";
    // asetup.exe and Bsetup.exe both score 3 + 5; asetup comes first when
    // case is ignored, whatever the byte order of the spelling says.
    WriteFile(t / (raid + s.loser), "x");
    WriteFile(t / (raid + "asetup.exe"), "x");
    WriteFile(t / (raid + s.docs + "/setup.exe"), "x");
    WriteFile(t / ("Drivers/" + s.old + "/" + s.info), "kept\r\n");
    RunResult r = Prowl({WinPath(t / "Drivers"), "/V:0"});
    EXPECT_EQ(r.exitCode, 0);
    results[i][0] = ReadFile(t / (raid + "DrvInfo.ini"));
    results[i][1] = ReadFile(t / ("Drivers/" + s.old + "/" + s.info));
#ifndef _WIN32
    // A file system that ignores case finds the other spelling too.
    if (i == 1) {
      EXPECT_FALSE(Exists(t / "Drivers/old/DrvInfo.ini"));
    }
#endif
  }
  EXPECT_EQ(results[0][0], DrvInfo("Executable", "asetup.exe"));
  EXPECT_EQ(results[1][0], results[0][0]);
  EXPECT_EQ(results[0][1], "kept\r\n");
  EXPECT_EQ(results[1][1], "kept\r\n");
}

TEST(ScanDrvInfo, SymbolicLinkLoopInsideADriverEnds) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX symbolic links";
#else
  TempDir t;
  WriteFile(t / "Drivers/Loop/sub/oemsetup.inf", "x");
  std::filesystem::create_directory_symlink(t / "Drivers/Loop",
                                            t / "Drivers/Loop/sub/back");
  std::string root = WinPath(t / "Drivers");
  RunResult r = Prowl({root, "/V:4"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.substr(r.out.find("\nScanning driver " + root + "\\Loop")),
            "\nScanning driver " + root + "\\Loop\n\n" + "Examining " + root +
                "\\Loop\\sub\\oemsetup.inf\n" + "\n" +
                "Creating driver information file " + root +
                "\\Loop\\DrvInfo.ini\n" + "\nDriver Scan Complete\n" + kEndLine);
  EXPECT_EQ(ReadFile(t / "Drivers/Loop/DrvInfo.ini"), DrvInfo("PnP", "sub"));
#endif
}

}  // namespace
