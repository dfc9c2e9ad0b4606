// An installation engineer's first runs on a new driver tree: the full scan
// and textmode build for Windows 2000 at the default level, then the same
// command again for Windows 2003 at level 4, when every DrvInfo.ini exists.
#include "scenario_fixture.h"

namespace scenario_e2e {
namespace {

// The combined txtsetup.oem's sections shared by both builds.
std::string Disks(const std::vector<std::string>& lines) {
  std::string s = OemBlock("Section:  Disks") + "[Disks]\n";
  for (const std::string& line : lines) s += line + "\n";
  return s;
}
const std::string kDefaults = OemBlock("Section:  Defaults") +
                              "[Defaults]\nscsi = MRAID_2K\ncomputer = HALMP\n";
const std::string kComputer = OemBlock("Section:  computer") +
                              "[computer]\nHALMP = \"Sample MP HAL\"\n";
// FastScsi's group; its dll record came back from the driver's own written
// set as a driver line with the service RAIDLIB, whose [Config] is empty.
const std::string kFastGroup =
    OemBlock("\"Fast SCSI Adapter\"") +
    "[Files.scsi.MRAID_2K]\ndriver = d1, fscsi.sys, fscsi\n"
    "driver = d1, raidlib.dll, RAIDLIB\n\n\n[Config.fscsi]\n"
    "value = \"\", Speed, REG_DWORD, 2\n\n\n[Config.RAIDLIB]\n\n\n"
    "[HardwareIds.scsi.MRAID_2K]\n"
    "id = \"PCI\\VEN_2222&DEV_0002&SUBSYS_00011111\", \"fscsi\"\n\n";
std::string SataGroup(const std::string& disk) {
  return OemBlock("\"Sata X Controller\"") +
         "[Files.scsi.SATAX]\ndriver = " + disk + ", satax.sys, satax\ninf = " +
         disk + ", satax.inf\n\n\n[Config.satax]\n\n\n"
         "[HardwareIds.scsi.SATAX]\nid = \"PCI\\VEN_3333&DEV_0003\", "
         "\"satax\"\n\n";
}
std::string HalGroup(const std::string& disk) {
  return OemBlock("\"Sample MP HAL\"") + "[Files.computer.HALMP]\nhal = " +
         disk + ", halmp.dll\ninf = " + disk + ", halmp.inf\n\n";
}
const std::string kMraidLine = "id = \"PCI\\VEN_1111&DEV_0001\", \"mraid\"\n";
const std::string kMraidConfig =
    "\n\n[Config.mraid]\nvalue = \"\", Tag, REG_DWORD, 1\n";

std::string TextmodeInfo(const std::string& drivers,
                         const std::string& sections) {
  return InfoBanner() + "\n[Main]\nDrivers = " + drivers + "\n" + sections;
}

TEST_F(ScenarioTest, ScanAndBuildForWindows2000ThenRebuildFor2003) {
  // First run: no switches at all.
  ts::RunResult first = Prowl({D()});
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_EQ(first.err, "");
  EXPECT_NE(first.out.find("\nDriver Scan Path = " + D() +
                           Settings("Scan Drivers and Build Textmode",
                                    {"Textmode Path = " + TM()},
                                    "Win2000Server")),
            std::string::npos)
      << first.out;
  EXPECT_EQ(
      BuildOutput(first.out),
      "\nScanning drivers in " + D() + "\n\n" + Created("Docs") +
          Created("FastScsi") + Created("Installer") + Created("MegaRaid") +
          Created("NetPnP") + Created("SataOem") + Created("ZRaidDup") +
          Created("halmp") + "\nDriver Scan Complete\n" +
          "\nBuilding textmode drivers " + TM() + "\n" +
          Processing("FastScsi/Win2000/TXTSETUP.OEM") +
          Copying("FastScsi/Win2000/fscsi.sys", "fscsi.sys") +
          Copying("FastScsi/Win2000/raidlib.dll", "raidlib.dll") +
          Merging("FastScsi/Win2000/TXTSETUP.OEM") +
          // For Windows 2000 W2K scores 1 and W2K3 0 (its "2K" begins a
          // "2K3"): only the 2000 variant is taken.
          Processing("MegaRaid/txtsetup.oem") +
          Copying("MegaRaid/W2K/mraid.sys", "mraid.sys") +
          Copying("MegaRaid/W2K/mraid.inf", "mraid.inf") +
          Exists("raidlib.dll") + kNine +
          "The source file is an older version than the existing file.\n" +
          Cancelled("MegaRaid/W2K/raidlib.dll") +
          Merging("MegaRaid/txtsetup.oem") +
          Processing("SataOem/txtsetup.oem") +
          Copying("SataOem/satax.sys", "satax.sys") +
          Copying("SataOem/OEMSETUP.INF", "satax.inf", "Renaming ") +
          Merging("SataOem/txtsetup.oem") +
          Processing("ZRaidDup/txtsetup.oem") +
          "Warning  A PCI VendorID/DeviceID is already defined by another "
          "driver.\nCancelled processing of " +
          D("ZRaidDup/txtsetup.oem") + "\n" +
          Processing("halmp/txtsetup.oem") +
          Copying("halmp/halmp.dll", "halmp.dll") +
          Copying("halmp/halmp.inf", "halmp.inf") +
          Merging("halmp/txtsetup.oem") + "\nTextmode drivers complete " +
          TM() + "\n" + EndLine());

  // What the scan recorded; DrvUtils was passed over.
  EXPECT_EQ(File("Docs/DrvInfo.ini"), ts::Crlf(ScannedInfo("Manual", "")));
  EXPECT_EQ(File("FastScsi/DrvInfo.ini"),
            ts::Crlf(ScannedInfo("Textmode", "Win2000\\TXTSETUP.OEM")));
  // install.exe at the top scores 4 + 5 = 9, Win2000\Setup.exe 5 + 2 = 7.
  EXPECT_EQ(File("Installer/DrvInfo.ini"),
            ts::Crlf(ScannedInfo("Executable", "install.exe")));
  EXPECT_EQ(File("MegaRaid/DrvInfo.ini"),
            ts::Crlf(ScannedInfo("Textmode", "txtsetup.oem")));
  // Drivers\Win2k\net.inf scores 4 + 3, NT4\oemsetup.inf 5 - 2.
  EXPECT_EQ(File("NetPnP/DrvInfo.ini"),
            ts::Crlf(ScannedInfo("PnP", "Drivers\\Win2k")));
  EXPECT_EQ(File("SataOem/DrvInfo.ini"),
            ts::Crlf(ScannedInfo("Textmode", "txtsetup.oem")));
  EXPECT_EQ(File("halmp/DrvInfo.ini"),
            ts::Crlf(ScannedInfo("Textmode", "txtsetup.oem", "None")));
  EXPECT_FALSE(ts::Exists(Native("DrvUtils/DrvInfo.ini")));

  // MegaRaid's MRAID_2K collides with FastScsi's key and becomes MRAID_2K2.
  const std::string oem2000 =
      OemHeader() +
      Disks({"d1 = \"Fast SCSI Disk\", \\fscsi.sys, \\",
             "d2 = \"Mega RAID Disk 2000\", \\mraid.sys, \\",
             "d3 = \"Sata OEM Disk\", \\satax.sys, \\",
             "d4 = \"HAL Disk\", \\halmp.dll, \\"}) +
      kDefaults + OemBlock("Section:  scsi") +
      "[scsi]\nMRAID_2K = \"Fast SCSI Adapter\"\n"
      "MRAID_2K2 = \"Mega RAID Controller (2000)\"\n"
      "SATAX = \"Sata X Controller\"\n" +
      kComputer + kFastGroup +
      OemBlock("\"Mega RAID Controller (2000)\"") +
      "[Files.scsi.MRAID_2K2]\ndriver = d2, mraid.sys, mraid\n"
      "inf = d2, mraid.inf\ndriver = d2, raidlib.dll, RAIDLIB\n" +
      kMraidConfig + "\n\n[HardwareIds.scsi.MRAID_2K2]\n" + kMraidLine +
      "\n" + SataGroup("d3") + HalGroup("d4");
  EXPECT_EQ(TargetFile("TxtSetup.oem"), ts::Crlf(oem2000));
  EXPECT_EQ(TargetFile("DrvInfo.ini"),
            ts::Crlf(TextmodeInfo(
                "FastScsi,MegaRaid,SataOem,halmp",
                Recorded("FastScsi", "MRAID_2K", "Detect", "All", "", "All") +
                    Recorded("MegaRaid", "MRAID_2K2", "Detect", "All", "",
                             "All") +
                    Recorded("SataOem", "SATAX", "Detect", "All", "", "All") +
                    Recorded("halmp", "HALMP", "Manual", "None", "",
                             "All"))));
  std::map<std::string, std::string> files = Target();
  EXPECT_EQ(files.size(), 10u);
  EXPECT_EQ(files["raidlib.dll"], File("FastScsi/Win2000/raidlib.dll"));
  EXPECT_EQ(files["mraid.sys"], File("MegaRaid/W2K/mraid.sys"));
  EXPECT_EQ(files["mraid.inf"], File("MegaRaid/W2K/mraid.inf"));
  EXPECT_EQ(files.count("mraid3.inf"), 0u);
  EXPECT_EQ(files["satax.inf"], File("SataOem/OEMSETUP.INF"));
  EXPECT_EQ(files.count("dup.sys"), 0u);

  // Second run for Windows 2003 at level 4: nothing is scanned again, and
  // only MegaRaid's \W2K3 variant (score 1 against 0) is taken.
  const std::string info2000 = File("MegaRaid/DrvInfo.ini");
  ts::RunResult second = Prowl({D(), "/W:1", "/V:4"});
  EXPECT_EQ(second.exitCode, 0);
  std::string scan = "\nScanning drivers in " + D() + "\n";
  for (const char* name : {"Docs", "DrvUtils", "FastScsi", "Installer",
                           "MegaRaid", "NetPnP", "SataOem", "ZRaidDup",
                           "halmp"}) {
    if (std::string(name) == "DrvUtils") {
      scan += "\n\n";  // "Skipping " needs level 5
      continue;
    }
    scan += "\nScanning driver " + D(name) +
            "\n\nDriver information file already exists " +
            D(std::string(name) + "/DrvInfo.ini") + "\n";
  }
  EXPECT_EQ(BuildOutput(second.out),
            scan + "\nDriver Scan Complete\n" + "\nBuilding textmode drivers " +
                TM() + "\n" + Processing("FastScsi/Win2000/TXTSETUP.OEM") +
                Copying("FastScsi/Win2000/fscsi.sys", "fscsi.sys") +
                Copying("FastScsi/Win2000/raidlib.dll", "raidlib.dll") +
                Merging("FastScsi/Win2000/TXTSETUP.OEM") +
                Processing("MegaRaid/txtsetup.oem") +
                Copying("MegaRaid/W2K3/mraid.sys", "mraid.sys") +
                Copying("MegaRaid/W2K3/mraid3.inf", "mraid3.inf") +
                Merging("MegaRaid/txtsetup.oem") +
                Processing("SataOem/txtsetup.oem") +
                Copying("SataOem/satax.sys", "satax.sys") +
                Copying("SataOem/OEMSETUP.INF", "satax.inf", "Renaming ") +
                Merging("SataOem/txtsetup.oem") +
                Processing("ZRaidDup/txtsetup.oem") +
                "Warning  A PCI VendorID/DeviceID is already defined by "
                "another driver.\nCancelled processing of " +
                D("ZRaidDup/txtsetup.oem") + "\n" +
                Processing("halmp/txtsetup.oem") +
                Copying("halmp/halmp.dll", "halmp.dll") +
                Copying("halmp/halmp.inf", "halmp.inf") +
                Merging("halmp/txtsetup.oem") + "\nTextmode drivers complete " +
                TM() + "\n" + EndLine());
  EXPECT_EQ(File("MegaRaid/DrvInfo.ini"), info2000);

  // The \W2K component went with its disk; the key needs no renaming now.
  const std::string oem2003 =
      OemHeader() +
      Disks({"d1 = \"Fast SCSI Disk\", \\fscsi.sys, \\",
             "d2 = \"Mega RAID Disk 2003\", \\mraid.sys, \\",
             "d3 = \"Sata OEM Disk\", \\satax.sys, \\",
             "d4 = \"HAL Disk\", \\halmp.dll, \\"}) +
      kDefaults + OemBlock("Section:  scsi") +
      "[scsi]\nMRAID_2K = \"Fast SCSI Adapter\"\n"
      "MRAID_2K3 = \"Mega RAID Controller (2003)\"\n"
      "SATAX = \"Sata X Controller\"\n" +
      kComputer + kFastGroup +
      OemBlock("\"Mega RAID Controller (2003)\"") +
      "[Files.scsi.MRAID_2K3]\ndriver = d2, mraid.sys, mraid\n"
      "inf = d2, mraid3.inf\n" +
      kMraidConfig + "\n\n[HardwareIds.scsi.MRAID_2K3]\n" + kMraidLine +
      "\n" + SataGroup("d3") + HalGroup("d4");
  EXPECT_EQ(TargetFile("TxtSetup.oem"), ts::Crlf(oem2003));
  EXPECT_EQ(TargetFile("DrvInfo.ini"),
            ts::Crlf(TextmodeInfo(
                "FastScsi,MegaRaid,SataOem,halmp",
                Recorded("FastScsi", "MRAID_2K", "Detect", "All", "", "All") +
                    Recorded("MegaRaid", "MRAID_2K3", "Detect", "All", "",
                             "All") +
                    Recorded("SataOem", "SATAX", "Detect", "All", "", "All") +
                    Recorded("halmp", "HALMP", "Manual", "None", "",
                             "All"))));
  files = Target();
  EXPECT_EQ(files.size(), 10u);
  EXPECT_EQ(files.count("mraid.inf"), 0u);
  EXPECT_EQ(files["mraid.sys"], File("MegaRaid/W2K3/mraid.sys"));
}

}  // namespace
}  // namespace scenario_e2e
