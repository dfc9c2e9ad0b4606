// Several drivers whose ids and keys meet in the combined file: the PCI
// check reads a driver's whole txtsetup.oem before its variants are cut and
// before the Adaptec ids are added; a driver's new key is free both in the
// combined file and among the driver's own keys, so each of its components
// keeps a key and a group of its own.
#include "textmode_fixture.h"

namespace textmode_e2e {
namespace {

const char* kAhaOem = R"oem([Disks]
d1 = "AHA-2940 Driver Disk", \aha.tag, \

[scsi]
ctrl = "AHA-2940 Ultra Wide SCSI"

[Files.scsi.ctrl]
driver = d1, aha2940.sys, aha2940

[HardwareIds.scsi.ctrl]
id = "PCI\VEN_9005&DEV_00CF&SUBSYS_00CF9005", "aha2940"
)oem";

const char* kAdaptecOem = R"oem([Disks]
disk1 = "Adaptec Driver Disk", \adpu160m.sys, \W2K3

[scsi]
adpu160m = "Adaptec Ultra160"

[Files.scsi.adpu160m]
driver = disk1, ADPU160M.SYS, adpu160m
inf = disk1, oemsetup.inf

[HardwareIds.scsi.adpu160m]
id = "PCI\VEN_9005&DEV_00C5", "adpu160m"
)oem";

const char* kLegacyOem = R"oem([Disks]
d1 = "Legacy Disk (Windows 2000)", \leg.tag, \W2K
d2 = "Legacy Disk (Windows 2003)", \leg.tag, \W2K3

[scsi]
leg2k = "Legacy SCSI (Windows 2000)"
leg2k3 = "Legacy SCSI (Windows 2003)"

[Files.scsi.leg2k]
driver = d1, legacy.sys, legacy

[Files.scsi.leg2k3]
driver = d2, legacy.sys, legacy

[HardwareIds.scsi.leg2k]
id = "PCI\VEN_9005&DEV_0080&SUBSYS_00809005", "legacy"

[HardwareIds.scsi.leg2k3]
id = "PCI\VEN_9005&DEV_0081", "legacy"
)oem";

const char* kZedOem = R"oem([Disks]
d1 = "Zed Disk", \zed.tag, \

[scsi]
ctrl = "Zed Controller"
ctrl2 = "Zed Controller (Dual Channel)"

[Files.scsi.ctrl]
driver = d1, zed.sys, zed

[Files.scsi.ctrl2]
driver = d1, zed.sys, zed
dll = d1, zedui.dll, zedui

[HardwareIds.scsi.ctrl]
id = "PCI\VEN_5A5A&DEV_0001", "zed"

[HardwareIds.scsi.ctrl2]
id = "PCI\VEN_5A5A&DEV_0002", "zed"

[Config.zed]
value = Parameters, Channels, REG_DWORD, 2
)oem";

const char* kZuluOem = R"oem([Disks]
d1 = "Zulu Disk", \zulu.tag, \

[scsi]
zulu = "Zulu RAID"

[Files.scsi.zulu]
driver = d1, zulu.sys, zulu

[HardwareIds.scsi.zulu]
id = "PCI\VEN_5A5B&DEV_0001", "zulu"
)oem";

TEST_F(TextmodeTest, MultiKeysIdsCheckedBeforeCuttingAndNewKeysPastTheDriversOwn) {
  Info("AHA", "Textmode", "txtsetup.oem");
  Text("AHA/txtsetup.oem", kAhaOem);
  Bytes("AHA/aha2940.sys", "aha");
  Info("Adaptec", "Textmode", "txtsetup.oem");
  Text("Adaptec/txtsetup.oem", kAdaptecOem);
  Bytes("Adaptec/W2K3/adpu160m.sys", "u160");
  Bytes("Adaptec/W2K3/oemsetup.inf", "adaptec inf");
  Info("Legacy", "Textmode", "txtsetup.oem");
  Text("Legacy/txtsetup.oem", kLegacyOem);
  Bytes("Legacy/W2K/legacy.sys", "legacy 2000");
  Bytes("Legacy/W2K3/legacy.sys", "legacy 2003");
  Info("Zed", "Textmode", "txtsetup.oem");
  Text("Zed/txtsetup.oem", kZedOem);
  Bytes("Zed/zed.sys", "zed");
  Bytes("Zed/zedui.dll", "zed ui");
  Info("Zulu", "Textmode", "txtsetup.oem");
  Text("Zulu/txtsetup.oem", kZuluOem);
  Bytes("Zulu/zulu.sys", "zulu");

  ts::RunResult r = Build({"/W:1", "/V:4"});
  EXPECT_EQ(0, r.exitCode);
  auto processing = [&](const std::string& name) {
    return "\nProcessing textmode driver " + D(name + "\\txtsetup.oem") + "\n\n";
  };
  auto copying = [&](const std::string& rel, const std::string& file) {
    return "Copying  " + D(rel) + " -> " + TM(file) + "\n";
  };
  auto merging = [&](const std::string& name) {
    return "Merging  " + D(name + "\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") + "\n";
  };
  // AHA's 00CF has a SUBSYS part and the Adaptec driver declares only 00C5:
  // both are taken, and the Adaptec ids added afterwards are never checked.
  // Legacy's '\W2K' component would be cut under Windows 2003, but the
  // check reads the whole file: its 0080 meets the added id4 and the driver
  // is cancelled.
  EXPECT_EQ("\nBuilding textmode drivers " + TM() + "\n" + processing("AHA") +
                copying("AHA\\aha2940.sys", "aha2940.sys") + merging("AHA") +
                processing("Adaptec") +
                copying("Adaptec\\W2K3\\ADPU160M.SYS", "ADPU160M.SYS") +
                "Renaming " + D("Adaptec\\W2K3\\oemsetup.inf") + " -> " +
                TM("ADPU160M.inf") + "\n" + merging("Adaptec") +
                processing("Legacy") +
                "Warning  A PCI VendorID/DeviceID is already defined by another driver.\n"
                "Cancelled processing of " + D("Legacy\\txtsetup.oem") + "\n" +
                processing("Zed") + copying("Zed\\zed.sys", "zed.sys") +
                copying("Zed\\zedui.dll", "zedui.dll") + merging("Zed") +
                processing("Zulu") + copying("Zulu\\zulu.sys", "zulu.sys") +
                merging("Zulu") + "\nTextmode drivers complete " + TM() + "\n" +
                EndLine(),
            BuildOutput(r.out));

  // Zed's ctrl collides with AHA's. Its first candidate ctrl2 is Zed's own
  // second key, so it becomes ctrl3, which neither the set nor Zed holds;
  // Zed's ctrl2 is not in the set and keeps its key. Each has its own group:
  // ctrl3 holds the one ctrl file line and id, and the config of its
  // service zed, the first to name it; ctrl2 holds its two file lines and
  // id, and an empty section for its new service zedui. The information
  // file lists the set's keys of Zed's two descriptions in set order.
  const std::string oem =
      OemHeader() + OemBlock("Section:  Disks") +
      "[Disks]\nd1 = \"AHA-2940 Driver Disk\", \\aha2940.sys, \\\n"
      "d2 = \"Adaptec Driver Disk\", \\ADPU160M.SYS, \\\n"
      "d3 = \"Zed Disk\", \\zed.sys, \\\nd4 = \"Zulu Disk\", \\zulu.sys, \\\n" +
      OemBlock("Section:  Defaults") + "[Defaults]\nscsi = ctrl\n" +
      OemBlock("Section:  scsi") +
      "[scsi]\nctrl = \"AHA-2940 Ultra Wide SCSI\"\nadpu160m = \"Adaptec Ultra160\"\n"
      "ctrl3 = \"Zed Controller\"\nctrl2 = \"Zed Controller (Dual Channel)\"\n"
      "zulu = \"Zulu RAID\"\n" +
      // Config now holds Zed's line, so every service gets its section,
      // empty where the driver gave none.
      OemBlock("\"AHA-2940 Ultra Wide SCSI\"") +
      "[Files.scsi.ctrl]\ndriver = d1, aha2940.sys, aha2940\n"
      "\n\n[Config.aha2940]\n"
      "\n\n[HardwareIds.scsi.ctrl]\n"
      "id = \"PCI\\VEN_9005&DEV_00CF&SUBSYS_00CF9005\", \"aha2940\"\n\n" +
      OemBlock("\"Adaptec Ultra160\"") +
      "[Files.scsi.adpu160m]\ndriver = d2, ADPU160M.SYS, adpu160m\n"
      "inf = d2, ADPU160M.inf\n"
      "\n\n[Config.adpu160m]\n"
      "\n\n[HardwareIds.scsi.adpu160m]\n"
      "id = \"PCI\\VEN_9005&DEV_00C5\", \"adpu160m\"\n"
      "id = \"PCI\\VEN_9005&DEV_00CF\", \"adpu160m\"\n"
      "id2 = \"PCI\\VEN_9005&DEV_00C0\", \"adpu160m\"\n"
      "id3 = \"PCI\\VEN_9005&DEV_008F\", \"adpu160m\"\n"
      "id4 = \"PCI\\VEN_9005&DEV_0080\", \"adpu160m\"\n\n" +
      OemBlock("\"Zed Controller\"") +
      "[Files.scsi.ctrl3]\ndriver = d3, zed.sys, zed\n"
      "\n\n[Config.zed]\nvalue = Parameters, Channels, REG_DWORD, 2\n"
      "\n\n[HardwareIds.scsi.ctrl3]\nid = \"PCI\\VEN_5A5A&DEV_0001\", \"zed\"\n\n" +
      OemBlock("\"Zed Controller (Dual Channel)\"") +
      "[Files.scsi.ctrl2]\ndriver = d3, zed.sys, zed\n"
      "driver = d3, zedui.dll, zedui\n"
      "\n\n[Config.zedui]\n"
      "\n\n[HardwareIds.scsi.ctrl2]\nid = \"PCI\\VEN_5A5A&DEV_0002\", \"zed\"\n\n" +
      OemBlock("\"Zulu RAID\"") +
      "[Files.scsi.zulu]\ndriver = d4, zulu.sys, zulu\n"
      "\n\n[Config.zulu]\n"
      "\n\n[HardwareIds.scsi.zulu]\nid = \"PCI\\VEN_5A5B&DEV_0001\", \"zulu\"\n\n";
  const std::map<std::string, std::string> expected{
      {"ADPU160M.SYS", "u160"},
      {"ADPU160M.inf", "adaptec inf"},
      {"DrvInfo.ini",
       ts::Crlf(InfoBanner() + "\n[Main]\nDrivers = AHA,Adaptec,Zed,Zulu\n" +
                InfoDriver("AHA", "ctrl") + InfoDriver("Adaptec", "adpu160m") +
                InfoDriver("Zed", "ctrl3,ctrl2") + InfoDriver("Zulu", "zulu"))},
      {"TxtSetup.oem", ts::Crlf(oem)},
      {"aha2940.sys", "aha"},
      {"zed.sys", "zed"},
      {"zedui.dll", "zed ui"},
      {"zulu.sys", "zulu"},
  };
  EXPECT_EQ(expected, Target());
}

}  // namespace
}  // namespace textmode_e2e

namespace textmode_e2e {
namespace {

// Two HALs with the same computer key and a SCSI driver whose key equals
// it: computer keys are renamed against computer keys only, so the set
// ends with the scsi key mps beside the computer key mps. The key's records
// (the HAL's file and the SCSI driver's file and id) are written once, in
// the scsi group; the computer record mps keeps its [computer] line and
// adds no group. The SCSI driver is recorded as "Manual" because its key is
// a computer key of the set.
TEST_F(TextmodeTest, MultiKeysScsiKeyEqualToAComputerKeyOfTheSet) {
  auto hal = [&](const std::string& name, const std::string& description,
                 const std::string& file) {
    Info(name, "Textmode", "txtsetup.oem");
    Text(name + "/txtsetup.oem",
         "[Disks]\nd1 = \"" + name + " Disk\", \\hal.tag, \\\n\n"
         "[Computer]\nmps = \"" + description + "\"\n\n"
         "[Files.computer.mps]\nhal = d1, " + file + "\n");
    Bytes(name + "/" + file, name);
  };
  hal("Hal1", "MPS HAL", "halmps.dll");
  hal("Hal2", "MPS HAL (ACPI)", "halacpi.dll");
  Info("Scsi", "Textmode", "txtsetup.oem");
  Text("Scsi/txtsetup.oem",
       "[Disks]\nd1 = \"Scsi Disk\", \\mps.tag, \\\n\n[scsi]\nmps = \"MPS SCSI\"\n\n"
       "[Files.scsi.mps]\ndriver = d1, mps.sys, mps\n\n"
       "[HardwareIds.scsi.mps]\nid = \"PCI\\VEN_1234&DEV_5678\", \"mps\"\n");
  Bytes("Scsi/mps.sys", "scsi");

  ts::RunResult r = Build({});
  EXPECT_EQ(0, r.exitCode);
  auto driver = [&](const std::string& name, const std::string& file) {
    return "\nProcessing textmode driver " + D(name + "\\txtsetup.oem") + "\n\n" +
           "Copying  " + D(name + "\\" + file) + " -> " + TM(file) + "\n" +
           "Merging  " + D(name + "\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") + "\n";
  };
  EXPECT_EQ("\nBuilding textmode drivers " + TM() + "\n" +
                driver("Hal1", "halmps.dll") + driver("Hal2", "halacpi.dll") +
                driver("Scsi", "mps.sys") + "\nTextmode drivers complete " + TM() +
                "\n" + EndLine(),
            BuildOutput(r.out));

  const std::string files = "hal = d1, halmps.dll\ndriver = d3, mps.sys, mps\n";
  const std::string ids =
      "\n\n[HardwareIds.scsi.mps]\nid = \"PCI\\VEN_1234&DEV_5678\", \"mps\"\n";
  const std::string oem =
      OemHeader() + OemBlock("Section:  Disks") +
      "[Disks]\nd1 = \"Hal1 Disk\", \\halmps.dll, \\\n"
      "d2 = \"Hal2 Disk\", \\halacpi.dll, \\\nd3 = \"Scsi Disk\", \\mps.sys, \\\n" +
      OemBlock("Section:  Defaults") + "[Defaults]\nscsi = mps\ncomputer = mps\n" +
      OemBlock("Section:  scsi") + "[scsi]\nmps = \"MPS SCSI\"\n" +
      OemBlock("Section:  computer") +
      "[computer]\nmps = \"MPS HAL\"\nmps2 = \"MPS HAL (ACPI)\"\n" +
      OemBlock("\"MPS SCSI\"") + "[Files.scsi.mps]\n" + files + ids + "\n" +
      OemBlock("\"MPS HAL (ACPI)\"") +
      "[Files.computer.mps2]\nhal = d2, halacpi.dll\n\n";
  const std::map<std::string, std::string> expected{
      {"DrvInfo.ini",
       ts::Crlf(InfoBanner() + "\n[Main]\nDrivers = Hal1,Hal2,Scsi\n" +
                InfoDriver("Hal1", "mps", "Manual") +
                InfoDriver("Hal2", "mps2", "Manual") +
                InfoDriver("Scsi", "mps", "Manual"))},
      {"TxtSetup.oem", ts::Crlf(oem)},
      {"halacpi.dll", "Hal2"},
      {"halmps.dll", "Hal1"},
      {"mps.sys", "scsi"},
  };
  EXPECT_EQ(expected, Target());
}

}  // namespace
}  // namespace textmode_e2e

namespace textmode_e2e {
namespace {

// Beta's OEMSETUP.INF has no .sys file in its own directory, so it keeps
// its name in the driver's model and is copied as OEMSETUP.INF. The
// temporary file writes every disk as the root, yet the merge takes it as
// written: the combined file names the inf as it was copied, not after
// beta.sys, the first .sys file of the merged driver.
TEST_F(TextmodeTest, MultiKeysOemSetupInfKeepsTheNameItWasCopiedUnder) {
  Info("Alpha", "Textmode", "txtsetup.oem");
  Text("Alpha/txtsetup.oem",
       "[Disks]\nd1 = \"Alpha\", \\a.tag, \\\n\n[scsi]\nalpha = \"Alpha\"\n\n"
       "[Files.scsi.alpha]\ndriver = d1, alpha.sys, alpha\n");
  Bytes("Alpha/alpha.sys", "alpha");
  Info("Beta", "Textmode", "txtsetup.oem");
  Text("Beta/txtsetup.oem",
       "[Disks]\ndisk1 = \"Beta Driver\", \\beta.tag, \\W2K3\n"
       "disk2 = \"Beta Setup\", \\beta.tag, \\W2K3\\inf\n\n"
       "[scsi]\nbeta = \"Beta\"\n\n"
       "[Files.scsi.beta]\ndriver = disk1, beta.sys, beta\n"
       "inf = disk2, OEMSETUP.INF\n");
  Bytes("Beta/W2K3/beta.sys", "beta");
  Bytes("Beta/W2K3/inf/OEMSETUP.INF", "beta inf");

  ts::RunResult r = Build({"/W:1"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("\nBuilding textmode drivers " + TM() + "\n" +
                "\nProcessing textmode driver " + D("Alpha\\txtsetup.oem") + "\n\n" +
                "Copying  " + D("Alpha\\alpha.sys") + " -> " + TM("alpha.sys") + "\n" +
                "Merging  " + D("Alpha\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") + "\n" +
                "\nProcessing textmode driver " + D("Beta\\txtsetup.oem") + "\n\n" +
                "Copying  " + D("Beta\\W2K3\\beta.sys") + " -> " + TM("beta.sys") + "\n" +
                // Both '\W2K3' and '\W2K3\inf' score 1: both are best.
                "Copying  " + D("Beta\\W2K3\\inf\\OEMSETUP.INF") + " -> " +
                TM("OEMSETUP.INF") + "\n" +
                "Merging  " + D("Beta\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") + "\n" +
                "\nTextmode drivers complete " + TM() + "\n" + EndLine(),
            BuildOutput(r.out));
  const std::string oem =
      OemHeader() + OemBlock("Section:  Disks") +
      "[Disks]\nd1 = \"Alpha\", \\alpha.sys, \\\nd2 = \"Beta Driver\", \\beta.sys, \\\n"
      "d3 = \"Beta Setup\", \\, \\\n" +
      OemBlock("Section:  Defaults") + "[Defaults]\nscsi = alpha\n" +
      OemBlock("Section:  scsi") + "[scsi]\nalpha = \"Alpha\"\nbeta = \"Beta\"\n" +
      OemBlock("\"Alpha\"") + "[Files.scsi.alpha]\ndriver = d1, alpha.sys, alpha\n\n" +
      OemBlock("\"Beta\"") +
      "[Files.scsi.beta]\ndriver = d2, beta.sys, beta\ninf = d3, OEMSETUP.INF\n\n";
  const std::map<std::string, std::string> expected{
      {"DrvInfo.ini",
       ts::Crlf(InfoBanner() + "\n[Main]\nDrivers = Alpha,Beta\n" +
                InfoDriver("Alpha", "alpha") + InfoDriver("Beta", "beta"))},
      {"OEMSETUP.INF", "beta inf"},
      {"TxtSetup.oem", ts::Crlf(oem)},
      {"alpha.sys", "alpha"},
      {"beta.sys", "beta"},
  };
  EXPECT_EQ(expected, Target());
}

}  // namespace
}  // namespace textmode_e2e
