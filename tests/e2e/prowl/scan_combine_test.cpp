// The combined information file of /O:.
#include <gtest/gtest.h>

#include "scan_fixture.h"

namespace {

using namespace testing_support;
using namespace scan_fixture;

// The eleven combined items of one driver, in their order.
std::string Section(const std::string& name, const std::string& mode,
                    const std::string& path, const std::string& systems,
                    const std::string& locales) {
  auto item = [](const std::string& key, const std::string& value) {
    return value.empty() ? key + " =\n" : key + " = " + value + "\n";
  };
  return "\n[" + name + "]\n" + item("Installation Mode", mode) +
         item("Path", path) + item("Parameters", "") +
         item("Automatically Reboots", "") + item("Reboot Required", "") +
         item("Time Delay After", "") + item("Order Before", "") +
         item("Supported Systems", systems) + item("Unsupported Systems", "") +
         item("Supported Locales", locales) + item("Unsupported Locales", "");
}

TEST(ScanCombine, GathersEveryDriverFileIntoOne) {
  TempDir t;
  // Net: as the scanner writes it, but with Path changed afterwards and
  // PCIVenDevId filled in.
  std::string net = DrvInfo("PnP", "");
  net.replace(net.find("Path ="), 6, "Path = Disk1");
  net.replace(net.find("PCIVenDevId ="), 13, "PCIVenDevId = PCI\\VEN_1234&DEV_5678");
  WriteFile(t / "Drivers/Net/DrvInfo.ini", net);
  // Raid: hand-edited, keys reordered and re-cased, one missing, one extra.
  WriteFile(t / "Drivers/Raid/DrvInfo.ini",
            "[driver information]\n"
            "supported systems=None\n"
            "INSTALLATION MODE =   Textmode  \n"
            "Path = Win2k\\TXTSETUP.OEM\n"
            "Vendor = Someone\n");
  WriteFile(t / "Drivers/DrvUtils/tool.exe", "x");
  MakeDirs(t / "Drivers/Video");  // no information file
  // An older combined file with a driver that is gone.
  WriteFile(t / "All.ini", "[Main]\nPath = x\n\n[Gone]\nPath = y\n");
  std::string root = WinPath(t / "Drivers");

  RunResult r = Prowl({root, "/o:All.ini"}, t.path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            kBanner + "\nDriver Scan Path = " + root +
                "\nDriver Scan Mode = Combine DrvInfo.ini files Only\n"
                "Output File = All.ini\nWindows Version = Win2000Server\n" +
                "\nScanning drivers in " + root + "\n\n" + "Scanning driver " +
                root + "\\DrvUtils\n" + "Scanning driver " + root + "\\Net\n" +
                "Reading driver information file " + root + "\\Net\\DrvInfo.ini\n" +
                "Scanning driver " + root + "\\Raid\n" +
                "Reading driver information file " + root +
                "\\Raid\\DrvInfo.ini\n" + "Scanning driver " + root +
                "\\Video\n" + "\nDriver Scan Complete\n" + kEndLine);
  std::string expected = kHeader + "[Main]\nPath = " + root +
                         "\nDrivers = DrvUtils,Net,Raid,Video\n" +
                         Section("Net", "PnP", "Disk1", "All", "All") +
                         Section("Raid", "Textmode", "Win2k\\TXTSETUP.OEM", "None", "");
  EXPECT_EQ(ReadFile(t / "All.ini"), Crlf(expected));
  // The driver files are only read.
  EXPECT_EQ(ReadFile(t / "Drivers/Net/DrvInfo.ini"), net);
  EXPECT_FALSE(Exists(t / "Drivers/Video/DrvInfo.ini"));
  EXPECT_FALSE(Exists(t / "Drivers/DrvUtils/DrvInfo.ini"));
}

TEST(ScanCombine, MissingRootGivesHeaderAndEmptyDriverList) {
  TempDir t;
  std::string root = WinPath(t / "Missing");
  RunResult r = Prowl({root, "/O:" + WinPath(t / "out.ini"), "/V:0"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(t / "out.ini"),
            Crlf(kHeader + "[Main]\nPath = " + root + "\nDrivers =\n"));
}

TEST(ScanCombine, UnwritableOutputIsReported) {
  TempDir t;
  WriteFile(t / "Drivers/Net/DrvInfo.ini", DrvInfo("PnP", ""));
  MakeDirs(t / "out.ini");  // a directory stands where the file should go
  RunResult r = Prowl({WinPath(t / "Drivers"), "/O:out.ini", "/V:1"}, t.path());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, kBanner + "Error   Unable to write file: out.ini\n\n" + kEndLine);
  EXPECT_EQ(r.err, "");
}

TEST(ScanCombine, SectionsThatCollideIgnoringCaseMergeAsTheIniModelDoes) {
#ifdef _WIN32
  GTEST_SKIP() << "needs names that differ only in case";
#else
  TempDir t;
  // "main" names the same section as "Main"; "NET" and "Net" share one.
  WriteFile(t / "Drivers/main/DrvInfo.ini",
            "[Driver Information]\nInstallation Mode = PnP\n");
  WriteFile(t / "Drivers/NET/DrvInfo.ini",
            "[Driver Information]\nInstallation Mode = Executable\n");
  WriteFile(t / "Drivers/Net/DrvInfo.ini",
            "[Driver Information]\nInstallation Mode = Textmode\nPath = x\n");
  std::string root = WinPath(t / "Drivers");
  Prowl({root, "/O:c.ini", "/V:0"}, t.path());
  // Each key is set in the first section found ignoring case: the second
  // twin replaces the values of the first, and "main" replaces the Path of
  // [Main] and adds its other items there.
  std::string nine = "Parameters =\nAutomatically Reboots =\nReboot Required =\n"
                     "Time Delay After =\nOrder Before =\nSupported Systems =\n"
                     "Unsupported Systems =\nSupported Locales =\n"
                     "Unsupported Locales =\n";
  std::string expected = kHeader + "[Main]\nPath =\n" +
                         "Drivers = NET,Net,main\n" +
                         "Installation Mode = PnP\n" + nine +
                         "\n[NET]\nInstallation Mode = Textmode\nPath = x\n" +
                         nine;
  EXPECT_EQ(ReadFile(t / "c.ini"), Crlf(expected));
#endif
}

}  // namespace
