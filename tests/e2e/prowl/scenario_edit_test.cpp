// The engineer's later runs: DrvInfo.ini files changed by hand and through
// Quillet32, then textmode-only rebuilds, the machine-type filter, the
// combined file and a rescan of one driver.
#include <cstdio>

#include "scenario_fixture.h"

namespace scenario_e2e {
namespace {

// MegaRaid's DrvInfo.ini as edited by hand: items reordered, re-cased,
// indented and partly left out, Supported Systems filled, Path changed.
const char* kEditedMegaRaid =
    ";edited by hand\n[DRIVER INFORMATION]\n  supported systems = 1234,5678\n"
    "INSTALLATION MODE=textmode\nPath=  Alt\\txtsetup.oem\n"
    "\tunsupported locales =\n";

std::string Replaced(std::string text, const std::string& from,
                     const std::string& to) {
  size_t p = text.find(from);
  if (p != std::string::npos) text.replace(p, from.size(), to);
  return text;
}

class ScenarioEditTest : public ScenarioTest {
 protected:
  // The first run of the day, quiet: scan and build for Windows 2000.
  void FirstRun() {
    ts::RunResult quiet = Prowl({D(), "/V:0"});
    ASSERT_EQ(quiet.exitCode, 0);
    ASSERT_EQ(quiet.out, "");
  }
  void EditMegaRaid() {
    Text("MegaRaid/DrvInfo.ini", kEditedMegaRaid);
    Text("MegaRaid/Alt/txtsetup.oem", kAltOem);
    Bytes("MegaRaid/Alt/altr.sys", "altr");
    Bytes("MegaRaid/Alt/raidlib.dll", Versioned("lib3", "1.0.0.5 (build note)"));
  }
  ts::RunResult SetItem(const std::string& driver, const std::string& item,
                        const std::string& value) {
    return Quillet({D(driver + "/DrvInfo.ini"), "/S:Driver", "Information",
                    "/I:" + item, "/V:" + value});
  }
};

TEST_F(ScenarioEditTest, HandEditedInfoFilesRebuiltAtLevel5) {
  FirstRun();
  EditMegaRaid();
  Bytes("ZRaidDup/DrvInfo.ini",
        Replaced(File("ZRaidDup/DrvInfo.ini"), "Mode = Textmode", "Mode = PnP"));

  ts::RunResult run = Prowl({D(), "/T", "/W:1", "/V:5"});
  EXPECT_EQ(run.exitCode, 0);
  // The Windows 2000 set of the first run: MegaRaid's 2003 variant (and
  // its mraid3.inf) was not taken.
  std::string removal = "\nRemoving directory " + TM() + "\n";
  for (const char* name :
       {"DrvInfo.ini", "fscsi.sys", "halmp.dll", "halmp.inf", "mraid.inf",
        "mraid.sys", "raidlib.dll", "satax.inf", "satax.sys",
        "TxtSetup.oem"})
    removal += "Deleting " + TM(name) + "\n";
  removal += "Removing " + TM() + "\n\n";
  EXPECT_EQ(
      BuildOutput(run.out),
      removal + "\nMaking directory " + TM() + "\n" +
          "\nBuilding textmode drivers " + TM() + "\n" +
          Processing("FastScsi/Win2000/TXTSETUP.OEM") +
          Copying("FastScsi/Win2000/fscsi.sys", "fscsi.sys") +
          Copying("FastScsi/Win2000/raidlib.dll", "raidlib.dll") +
          Merging("FastScsi/Win2000/TXTSETUP.OEM") +
          Processing("MegaRaid/Alt/txtsetup.oem") +
          Copying("MegaRaid/Alt/altr.sys", "altr.sys") + Exists("raidlib.dll") +
          kNine + "Source File Version: 1.0.0.5 (build note)\n" + kNine +
          "Destination File Version: 1.0.0.5\n" + kNine +
          "The source file is the same version as the existing file.\n" +
          Cancelled("MegaRaid/Alt/raidlib.dll") +
          Merging("MegaRaid/Alt/txtsetup.oem") +
          Processing("SataOem/txtsetup.oem") +
          Copying("SataOem/satax.sys", "satax.sys") +
          Copying("SataOem/OEMSETUP.INF", "satax.inf", "Renaming ") +
          Merging("SataOem/txtsetup.oem") + Processing("halmp/txtsetup.oem") +
          Copying("halmp/halmp.dll", "halmp.dll") +
          Copying("halmp/halmp.inf", "halmp.inf") +
          Merging("halmp/txtsetup.oem") + "\nTextmode drivers complete " +
          TM() + "\n" + EndLine());

  // The edited values reach the set as they read; the missing Supported
  // Locales reads as empty.
  EXPECT_EQ(
      TargetFile("DrvInfo.ini"),
      ts::Crlf(InfoBanner() +
               "\n[Main]\nDrivers = FastScsi,MegaRaid,SataOem,halmp\n" +
               Recorded("FastScsi", "MRAID_2K", "Detect", "All", "", "All") +
               Recorded("MegaRaid", "ALTR", "Detect", "1234,5678", "", "") +
               Recorded("SataOem", "SATAX", "Detect", "All", "", "All") +
               Recorded("halmp", "HALMP", "Manual", "None", "", "All")));
  const std::string oem = TargetFile("TxtSetup.oem");
  EXPECT_NE(oem.find(ts::Crlf(
                "[Disks]\nd1 = \"Fast SCSI Disk\", \\fscsi.sys, \\\n"
                "d2 = \"Alt Disk\", \\altr.sys, \\\n"
                "d3 = \"Sata OEM Disk\", \\satax.sys, \\\n"
                "d4 = \"HAL Disk\", \\halmp.dll, \\\n")),
            std::string::npos)
      << oem;
  // The dll record with a service of its own is a driver line; both services
  // get an empty [Config] section since the set holds config lines.
  EXPECT_NE(oem.find(ts::Crlf(
                OemBlock("\"Alt RAID\"") +
                "[Files.scsi.ALTR]\ndriver = d2, altr.sys, altr\n"
                "driver = d2, raidlib.dll, altlib\n\n\n[Config.altr]\n\n\n"
                "[Config.altlib]\n\n\n[HardwareIds.scsi.ALTR]\n"
                "id = \"PCI\\VEN_1111&DEV_0009\", \"altr\"\n\n")),
            std::string::npos)
      << oem;
  // Neither the build nor the scan touched the hand-edited file.
  EXPECT_EQ(File("MegaRaid/DrvInfo.ini"), ts::Crlf(kEditedMegaRaid));
}

TEST_F(ScenarioEditTest, SystemsListsSetThroughQuilletFilterTheBuild) {
  FirstRun();
  const std::string scanned = File("MegaRaid/DrvInfo.ini");
  // Multi-word values without quotes, as a batch script writes them.
  ts::RunResult set = Quillet({D("MegaRaid/DrvInfo.ini"), "/S:Driver",
                               "Information", "/I:Supported", "Systems",
                               "/V:1234,5678"});
  EXPECT_EQ(set.exitCode, 0);
  EXPECT_EQ(set.out, "");
  // The item is replaced in place, in the case given on the command line.
  EXPECT_EQ(File("MegaRaid/DrvInfo.ini"),
            ts::Crlf(Replaced(ts::Lf(scanned), "Supported Systems = All",
                              "Supported Systems = 1234,5678")));

  // Machine type 9999: MegaRaid's list does not hold it, halmp says None.
  // With MegaRaid left out, ZRaidDup's PCI device is no longer taken.
  ts::RunResult run = Prowl({D(), "/t", "/m:9999", "/v:2"});
  EXPECT_EQ(run.exitCode, 0);
  // Level 2: the banner, the empty line of a quiet build, the heading with
  // its empty lines, one line per driver processed, the closing lines.
  const std::string banner = "\nVarrow (R) " + kProgram + " version 1.07\n\n";
  ASSERT_EQ(run.out.compare(0, banner.size(), banner), 0) << run.out;
  const std::string rest = run.out.substr(run.out.find('\n', banner.size()));
  EXPECT_EQ(rest, "\n\n\n\nBuilding textmode drivers " + TM() + "\n\n" +
                      "Processing textmode driver " +
                      D("FastScsi/Win2000/TXTSETUP.OEM") + "\n" +
                      "Processing textmode driver " +
                      D("SataOem/txtsetup.oem") + "\n" +
                      "Processing textmode driver " +
                      D("ZRaidDup/txtsetup.oem") +
                      "\n\nTextmode drivers complete " + TM() + "\n" +
                      EndLine());
  EXPECT_NE(TargetFile("DrvInfo.ini").find("\r\nDrivers = FastScsi,SataOem,ZRaidDup\r\n"),
            std::string::npos);

  // Both lists in the PnP driver NetPnP stop the build there, after MegaRaid.
  EXPECT_EQ(SetItem("NetPnP", "Unsupported Systems", "9999").exitCode, 0);
  run = Prowl({D(), "/T", "/M:1234"});
  EXPECT_EQ(run.exitCode, 2);
  const std::string tail =
      Merging("MegaRaid/txtsetup.oem") +
      "Error  Supported Systems and Unsupported Systems are both specified\n"
      "       in the driver information file " +
      D("NetPnP/DrvInfo.ini") + "\n" + EndLine();
  ASSERT_GE(run.out.size(), tail.size());
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << run.out;
  EXPECT_EQ(TargetFile("DrvInfo.ini"),
            ts::Crlf(InfoBanner() + "\n[Main]\n" +
                     Recorded("FastScsi", "MRAID_2K", "Detect", "All", "",
                              "All") +
                     Recorded("MegaRaid", "MRAID_2K2", "Detect",
                              "1234,5678", "", "All")));

  // A script reads a value back for its own use.
  ts::RunResult read = Quillet({D("NetPnP/DrvInfo.ini"), "/S:driver",
                                "information", "/I:PATH", "/E:NETPATH",
                                "/B:net.bat"});
  EXPECT_EQ(read.exitCode, 0);
  const std::string batch = ts::ReadFile(dir / "net.bat");
  const std::string last = "\r\nSet NETPATH=Drivers\\Win2k\r\n\r\n";
  ASSERT_GE(batch.size(), last.size());
  EXPECT_EQ(batch.substr(batch.size() - last.size()), last);
}

TEST_F(ScenarioEditTest, CombinedFileCarriesTheValuesAsEdited) {
  FirstRun();
  EditMegaRaid();
  EXPECT_EQ(SetItem("SataOem", "PCIVenDevId", "PCI\\VEN_3333&DEV_0003")
                .exitCode,
            0);
  ts::WriteFile(dir / "combined.ini", "old content\r\n");

  ts::RunResult run = Prowl({D(), "/O:combined.ini"});
  EXPECT_EQ(run.exitCode, 0);
  std::string expected = Settings("Combine DrvInfo.ini files Only",
                                  {"Output File = combined.ini"},
                                  "Win2000Server");
  EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
  std::string scan = "\nScanning drivers in " + D() + "\n\n";
  for (const char* name : {"Docs", "DrvUtils", "FastScsi", "Installer",
                           "MegaRaid", "NetPnP", "SataOem", "ZRaidDup",
                           "halmp"}) {
    scan += "Scanning driver " + D(name) + "\n";
    if (std::string(name) != "DrvUtils")
      scan += "Reading driver information file " +
              D(std::string(name) + "/DrvInfo.ini") + "\n";
  }
  EXPECT_EQ(BuildOutput(run.out), scan + "\nDriver Scan Complete\n" + EndLine());

  auto section = [](const std::string& name,
                    const std::vector<std::string>& values) {
    static const char* const keys[11] = {
        "Installation Mode",   "Path",
        "Parameters",          "Automatically Reboots",
        "Reboot Required",     "Time Delay After",
        "Order Before",        "Supported Systems",
        "Unsupported Systems", "Supported Locales",
        "Unsupported Locales"};
    std::string s = "\n[" + name + "]\n";
    for (int i = 0; i < 11; ++i)
      s += values[i].empty() ? std::string(keys[i]) + " =\n"
                             : std::string(keys[i]) + " = " + values[i] + "\n";
    return s;
  };
  auto scanned = [](const std::string& mode, const std::string& path,
                    const std::string& supported = "All") {
    std::string reboot = mode == "Executable" ? "False" : "";
    return std::vector<std::string>{mode, path,      "",  reboot, reboot, "",
                                    "",   supported, "",  "All",  ""};
  };
  const std::string combined =
      ";" + std::string(57, '/') +
      "\n;//\n;//  Driver Information File\n;//\n"
      ";//  Generated by Prowl Driver Scan Tool version 1.07\n;//\n;//\n"
      "\n[Main]\nPath = " +
      D() +
      "\nDrivers = Docs,DrvUtils,FastScsi,Installer,MegaRaid,NetPnP,SataOem,"
      "ZRaidDup,halmp\n" +
      section("Docs", scanned("Manual", "")) +
      section("FastScsi", scanned("Textmode", "Win2000\\TXTSETUP.OEM")) +
      section("Installer", scanned("Executable", "install.exe")) +
      section("MegaRaid", {"textmode", "Alt\\txtsetup.oem", "", "", "", "",
                           "", "1234,5678", "", "", ""}) +
      section("NetPnP", scanned("PnP", "Drivers\\Win2k")) +
      section("SataOem", scanned("Textmode", "txtsetup.oem")) +
      section("ZRaidDup", scanned("Textmode", "txtsetup.oem")) +
      section("halmp", scanned("Textmode", "txtsetup.oem", "None"));
  EXPECT_EQ(ts::ReadFile(dir / "combined.ini"), ts::Crlf(combined));
  EXPECT_EQ(File("MegaRaid/DrvInfo.ini"), ts::Crlf(kEditedMegaRaid));
}

TEST_F(ScenarioEditTest, OneDriverScannedAgainAtDebugLevel) {
  FirstRun();
  const std::string first = File("Installer/DrvInfo.ini");
  ASSERT_EQ(first, ts::Crlf(ScannedInfo("Executable", "install.exe")));
  ASSERT_EQ(std::remove(Native("Installer/DrvInfo.ini").c_str()), 0);

  ts::RunResult run = Prowl({D("Installer"), "/SS", "/V:debug"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("\nDriver Scan Path = " + D("Installer") +
                         Settings("Scan Single", {}, "Win2000Server")),
            std::string::npos)
      << run.out;
  EXPECT_EQ(BuildOutput(run.out),
            "\nScanning driver " + D("Installer") + "\n\n" + "Examining " +
                D("Installer/install.exe") + "  Executable Score = 9\n" +
                "Examining " + D("Installer/readme.inf") +
                "  PnP Score = 4\n" + "Examining " +
                D("Installer/Win2000/Setup.exe") + "\n" +
                "Creating driver information file " +
                D("Installer/DrvInfo.ini") + "\n\nDriver Scan Complete\n" +
                EndLine());
  EXPECT_EQ(File("Installer/DrvInfo.ini"), first);

  // Once more: the file is there now and stays as it is.
  run = Prowl({D("Installer"), "/SS"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(BuildOutput(run.out),
            "\nScanning driver " + D("Installer") +
                "\n\nDriver information file already exists " +
                D("Installer/DrvInfo.ini") + "\n\nDriver Scan Complete\n" +
                EndLine());
  EXPECT_EQ(File("Installer/DrvInfo.ini"), first);
}

}  // namespace
}  // namespace scenario_e2e
