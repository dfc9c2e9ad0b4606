// One driver tree scanned at each verbose level, compared line by line.
#include <gtest/gtest.h>

#include "scan_fixture.h"

namespace {

using namespace testing_support;
using namespace scan_fixture;

// DrvUtils is skipped; Net has an information file and a text file; Raid a
// setup program at the top and a textmode set in Win2k.
void WriteTree(const TempDir& t) {
  WriteFile(t / "Drivers/DrvUtils/tool.exe", "x");
  WriteFile(t / "Drivers/Net/readme.txt", "x");
  WriteFile(t / "Drivers/Net/oemsetup.inf", "x");
  WriteFile(t / "Drivers/Raid/setup.exe", "x");
  WriteFile(t / "Drivers/Raid/Win2k/txtsetup.oem", TxtSetup(false));
}

struct LevelCase {
  const char* level;
  const char* expected;  // "@" stands for the root as the program spells it
};

std::string Expand(const std::string& text, const std::string& root) {
  std::string r;
  for (char c : text) {
    if (c == '@')
      r += root;
    else
      r += c;
  }
  return r;
}

const std::string kSettings =
    "\nDriver Scan Path = @\n"
    "Driver Scan Mode = Scan Only\n"
    "Windows Version = Win2000Server\n";

const LevelCase kLevels[] = {
    {"0", ""},
    {"1",
     "\nScanning drivers in @\n"
     "Driver Scan Complete\n"},
    {"2",
     "\nScanning drivers in @\n"
     "\n"
     "Scanning driver @\\Net\n"
     "Scanning driver @\\Raid\n"
     "\n"
     "Driver Scan Complete\n"},
    {"3",
     "S"
     "\nScanning drivers in @\n"
     "\n"
     "Scanning driver @\\Net\n"
     "Creating driver information file @\\Net\\DrvInfo.ini\n"
     "Scanning driver @\\Raid\n"
     "Creating driver information file @\\Raid\\DrvInfo.ini\n"
     "\n"
     "Driver Scan Complete\n"},
    {"4",
     "S"
     "\nScanning drivers in @\n"
     "\n\n"                        // around DrvUtils
     "\nScanning driver @\\Net\n\n"
     "Examining @\\Net\\oemsetup.inf\n"
     "Examining @\\Net\\readme.txt\n"
     "\n"
     "Creating driver information file @\\Net\\DrvInfo.ini\n"
     "\nScanning driver @\\Raid\n\n"
     "Examining @\\Raid\\setup.exe\n"
     "Examining @\\Raid\\Win2k\\txtsetup.oem\n"
     "\n"
     "Creating driver information file @\\Raid\\DrvInfo.ini\n"
     "\n"
     "Driver Scan Complete\n"},
    {"5",
     "S"
     "\nScanning drivers in @\n"
     "\nSkipping \n\n"
     "\nScanning driver @\\Net\n\n"
     "Examining @\\Net\\oemsetup.inf\n"
     "Examining @\\Net\\readme.txt\n"
     "\n"
     "Creating driver information file @\\Net\\DrvInfo.ini\n"
     "\nScanning driver @\\Raid\n\n"
     "Examining @\\Raid\\setup.exe\n"
     "Examining @\\Raid\\Win2k\\txtsetup.oem\n"
     "\n"
     "Creating driver information file @\\Raid\\DrvInfo.ini\n"
     "\n"
     "Driver Scan Complete\n"},
    // Level 8: the txtsetup.oem read for the Raid information file lists
    // its model (the disk now names the driver file as its tag file).
    {"Debug3",
     "S"
     "\nScanning drivers in @\n"
     "\nSkipping \n\n"
     "\nScanning driver @\\Net\n\n"
     "Examining @\\Net\\oemsetup.inf  PnP Score = 5\n"
     "Examining @\\Net\\readme.txt\n"
     "\n"
     "Creating driver information file @\\Net\\DrvInfo.ini\n"
     "\nScanning driver @\\Raid\n\n"
     "Examining @\\Raid\\setup.exe  Executable Score = 10\n"
     "Examining @\\Raid\\Win2k\\txtsetup.oem  Textmode Score = 7\n"
     "\n"
     "Creating driver information file @\\Raid\\DrvInfo.ini\n"
     "Txtsetup.oem information.\n"
     "\n"
     "sDisk[0] = 'd1 = \"Raid Disk\", \\raidx.sys, \\'\n"
     "sScsi[0] = 'RAIDX = \"Raid Controller\"'\n"
     "sFile[0].RAIDX = 'driver = d1, raidx.sys, raidx'\n"
     "\n"
     "\n"
     "Driver Scan Complete\n"},
    {"debug",
     "S"
     "\nScanning drivers in @\n"
     "\nSkipping \n\n"
     "\nScanning driver @\\Net\n\n"
     "Examining @\\Net\\oemsetup.inf  PnP Score = 5\n"
     "Examining @\\Net\\readme.txt\n"
     "\n"
     "Creating driver information file @\\Net\\DrvInfo.ini\n"
     "\nScanning driver @\\Raid\n\n"
     "Examining @\\Raid\\setup.exe  Executable Score = 10\n"
     "Examining @\\Raid\\Win2k\\txtsetup.oem  Textmode Score = 7\n"
     "\n"
     "Creating driver information file @\\Raid\\DrvInfo.ini\n"
     "\n"
     "Driver Scan Complete\n"},
};

TEST(ScanVerbose, EachLevelLineByLine) {
  for (const LevelCase& c : kLevels) {
    SCOPED_TRACE(c.level);
    TempDir t;
    WriteTree(t);
    std::string root = WinPath(t / "Drivers");
    RunResult r = Prowl({root, std::string("/V:") + c.level});
    EXPECT_EQ(r.exitCode, 0);
    std::string body = c.expected;
    std::string expected;
    if (std::string(c.level) != "0") {
      expected = kBanner;
      if (!body.empty() && body[0] == 'S') {
        expected += kSettings;
        body.erase(0, 1);
      }
      expected += body + kEndLine;
    }
    EXPECT_EQ(r.out, Expand(expected, root));
    EXPECT_EQ(r.err, "");
    // Whatever is shown, the same files are written.
    EXPECT_EQ(ReadFile(t / "Drivers/Net/DrvInfo.ini"), DrvInfo("PnP", ""));
    EXPECT_EQ(ReadFile(t / "Drivers/Raid/DrvInfo.ini"),
              DrvInfo("Textmode", "Win2k\\txtsetup.oem"));
    EXPECT_FALSE(Exists(t / "Drivers/DrvUtils/DrvInfo.ini"));
  }
}

}  // namespace
