// A textmode set built from five vendor-shaped drivers at once: a HAL, a
// RAID driver with Windows 2000, 2003 and NT4 variants, a SATA driver with a
// missing file, a record without a file name and a component of no
// controller, a second RAID driver whose keys and service collide with the
// first, and an 'adaptec' driver. Every expectation is worked out from the
// rules of the build, the preparation, the merge and the writer.
#include "textmode_fixture.h"

namespace textmode_e2e {
namespace {

const char* kHalOem = R"oem(; Multiprocessor board HAL
[Disks]
disk1 = "MP Board HAL Disk", \halmp.tag, \

[Defaults]
Computer = halmp_mp

[Computer]
halmp_up = "MP Board Uniprocessor HAL"
halmp_mp = "MP Board Multiprocessor HAL"

[Files.Computer.halmp_up]
hal = disk1, halmpu.dll
inf = disk1, OEMSETUP.INF

[Files.Computer.halmp_mp]
hal = disk1, halmpm.dll
inf = disk1, OEMSETUP.INF
)oem";

const char* kRaidOem = R"oem(; Fast RAID textmode driver set
[Disks]
disk1 = "Fast RAID Disk for Windows 2000", \fraid2k.tag, \W2K
disk2 = "Fast RAID Disk for Windows 2003", \fraid3.tag, \W2K3
disk3 = "Fast RAID Disk for NT4", \fraidnt.tag, \NT4

[Defaults]
SCSI = ctrl

[SCSI]
ctrl_2k = "Fast RAID Controller (Windows 2000)"
ctrl = "Fast RAID Controller (Windows 2003)"
ctrl_nt = "Fast RAID Controller (NT4)"

[Files.SCSI.ctrl_2k]
driver = disk1, fraid.sys, fraid
dll = disk1, fraidmon.dll
inf = disk1, OEMSETUP.INF
catalog = disk1, fraid.cat

[Files.SCSI.ctrl]
driver = disk2, fraid.sys, fraid
dll = disk2, fraidmon.dll
inf = disk2, OEMSETUP.INF
catalog = disk2, fraid.cat

[Files.SCSI.ctrl_nt]
driver = disk3, fraidnt.sys, fraidnt
inf = disk3, OEMSETUP.INF

[HardwareIds.SCSI.ctrl_2k]
id = "PCI\VEN_1103&DEV_0004", "fraid"

[HardwareIds.SCSI.ctrl]
id = "PCI\VEN_1103&DEV_0004", "fraid"

[HardwareIds.SCSI.ctrl_nt]
id = "PCI\VEN_1103&DEV_0004", "fraidnt"

[Config.fraid]
value = "", Tag, REG_DWORD, 1
value = Parameters\PnpInterface, 5, REG_DWORD, 1

[Config.fraidnt]
value = "", Tag, REG_DWORD, 2
)oem";

const char* kSataOem = R"oem([Disks]
Disk_A = "SATA Host Driver Disk", \i386\satahost.sys, \i386
Disk_B = "SATA Flash Utility Disk", \i386\flash.dll, \i386

[Defaults]
scsi = ctrl

[scsi]
ctrl = "SATA Host Controller"
satax = "SATA Host Controller (Extended)"

[Files.scsi.ctrl]
driver = Disk_A, satahost.sys, satahost
inf = Disk_A, OEMSETUP.INF
inf = Disk_A
catalog = Disk_A, satahost.cat

[Files.scsi.satax]
driver = Disk_A, satax.sys, satahost
driver = Disk_A, sataxfw.sys

[Files.scsi.sataflash]   ; flash utility, no controller entry
dll = Disk_B, flash.dll

[HardwareIds.scsi.ctrl]
id = "PCI\VEN_1095&DEV_3112&SUBSYS_31121095", "satahost"
id = "PCI\VEN_1095&DEV_3114&SUBSYS_31141095", "satahost"

[HardwareIds.scsi.satax]
id = "PCI\VEN_1095&DEV_3512", "satahost"

[Config.satahost]
value = Parameters, NumberOfRequests, REG_DWORD, 0x80
)oem";

const char* kUltraOem = R"oem([Disks]
u1 = "Ultra RAID Driver Disk", \ultra.tag, \
u2 = "Ultra RAID NT4 Disk", \ultra.tag, \NT4

[Defaults]
scsi = ctrl

[scsi]
ctrl = "Fast RAID Controller (Windows 2003)"
ctrl2 = "Ultra RAID NT4 Controller"    ; legacy

[Files.scsi.ctrl]
driver = u1, fraid.sys, fraid
inf = u1, OEMSETUP.INF

[Files.scsi.ctrl2]
driver = u2, fraidnt.sys, fraidnt
inf = u2, OEMSETUP.INF

[HardwareIds.scsi.ctrl]
id = "PCI\VEN_1103&DEV_0005", "fraid"

[HardwareIds.scsi.ctrl2]
id = "PCI\VEN_1103&DEV_0006&SUBSYS_00061103", "fraidnt"

[Config.fraid]
value = Parameters, UltraMode, REG_DWORD, 1
)oem";

const char* kAdaptecOem = R"oem([Disks]
disk1 = "Adaptec Ultra160 Family Driver Disk", \adpu160m.sys, \
disk2 = "Adaptec Ultra2 Family Driver Disk", \aic78u2.sys, \

[Defaults]
scsi = adpu160m

[scsi]
adpu160m = "Adaptec Ultra160 Family PCI SCSI Controller"
aic78u2 = "Adaptec Ultra2 Family PCI SCSI Controller"

[Files.scsi.adpu160m]
driver = disk1, adpu160m.sys, adpu160m
inf = disk1, OEMSETUP.INF

[Files.scsi.aic78u2]
driver = disk2, aic78u2.sys, aic78u2
inf = disk2, OEMSETUP.INF

[HardwareIds.scsi.adpu160m]
id = "PCI\VEN_9005&DEV_00C5", "adpu160m"

[HardwareIds.scsi.aic78u2]
id = "PCI\VEN_9005&DEV_001F&SUBSYS_00000000", "aic78u2"

[Config.adpu160m]
value = Parameters\PnpInterface, 5, REG_DWORD, 1

[Config.aic78u2]
value = Parameters\PnpInterface, 5, REG_DWORD, 1
)oem";

class MultiSetTest : public TextmodeTest {
 protected:
  void SetUp() override {
    Info("Hal", "Textmode", "txtsetup.oem");
    Text("Hal/txtsetup.oem", kHalOem);
    Bytes("Hal/halmpu.dll", "hal up");
    Bytes("Hal/halmpm.dll", "hal mp");
    Bytes("Hal/OEMSETUP.INF", "hal inf");

    Info("Raid", "Textmode", "Disk1\\txtsetup.oem");
    Text("Raid/Disk1/txtsetup.oem", kRaidOem);
    Bytes("Raid/Disk1/W2K/fraid.sys", raid2kSys);
    Bytes("Raid/Disk1/W2K/fraidmon.dll", raid2kMon);
    Bytes("Raid/Disk1/W2K/OEMSETUP.INF", raid2kInf);
    Bytes("Raid/Disk1/W2K/fraid.cat", raid2kCat);
    Bytes("Raid/Disk1/W2K3/fraid.sys", raid3Sys);
    Bytes("Raid/Disk1/W2K3/fraidmon.dll", raid3Mon);
    Bytes("Raid/Disk1/W2K3/OEMSETUP.INF", raid3Inf);
    Bytes("Raid/Disk1/W2K3/fraid.cat", raid3Cat);
    // The NT4 variant lacks its driver; the directory choice removes it
    // before its files are looked at, so nothing is reported.
    Bytes("Raid/Disk1/NT4/OEMSETUP.INF", "nt4 inf");

    Info("Sata", "Textmode", "TXTSETUP.OEM");
    Text("Sata/TXTSETUP.OEM", kSataOem);
    Bytes("Sata/i386/satahost.sys", "sata");
    Bytes("Sata/i386/OEMSETUP.INF", "sata inf");
    Bytes("Sata/i386/satahost.cat", "sata cat");
    Bytes("Sata/i386/satax.sys", "satax");
    Bytes("Sata/i386/flash.dll", "flash");

    Info("Ultra", "Textmode", "txtsetup.oem");
    Text("Ultra/txtsetup.oem", kUltraOem);
    Bytes("Ultra/fraid.sys", ultraSys);
    Bytes("Ultra/OEMSETUP.INF", Versioned("ultra inf", "0.9.0.0"));
    Bytes("Ultra/NT4/fraidnt.sys", "ultra nt4");
    Bytes("Ultra/NT4/OEMSETUP.INF", "ultra nt4 inf");

    Info("adaptec", "Textmode", "TXTSETUP.OEM");
    Text("adaptec/TXTSETUP.OEM", kAdaptecOem);
    Bytes("adaptec/adpu160m.sys", "u160");
    Bytes("adaptec/aic78u2.sys", "u2");
    Bytes("adaptec/OEMSETUP.INF", "adaptec inf");

    // Neither is a textmode driver of the set.
    Info("Net", "PnP", "net.inf");
    Text("Loose/txtsetup.oem", kHalOem);
  }

  std::string Processing(const std::string& rel) const {
    return "\nProcessing textmode driver " + D(rel) + "\n\n";
  }
  std::string Copying(const std::string& rel, const std::string& file) const {
    return "Copying  " + D(rel) + " -> " + TM(file) + "\n";
  }
  std::string Renaming(const std::string& rel, const std::string& file) const {
    return "Renaming " + D(rel) + " -> " + TM(file) + "\n";
  }
  std::string Merging(const std::string& rel) const {
    return "Merging  " + D(rel) + " -> " + TM("TxtSetup.oem") + "\n";
  }
  std::string Exists(const std::string& file, const std::string& source,
                     const std::string& target, const std::string& verdict) const {
    return "Warning  File already exists:  " + TM(file) + "\n" + kNine +
           "Source File Version: " + source + "\n" + kNine +
           "Destination File Version: " + target + "\n" + kNine + verdict + "\n";
  }
  std::string Cancelled(const std::string& rel) const {
    return kNine + "File copy cancelled:  " + D(rel) + "\n";
  }
  std::string NoName() const {
    return "Warning  File section in the txtsetup.oem file is missing "
           "information:  " + D("Sata\\TXTSETUP.OEM") + "\n\n";
  }

  // The console output of the drivers after Raid, the same for every
  // Windows version but for the version of the fraid.sys that Raid left:
  // Sata, Ultra and adaptec use no scoring directory.
  std::string OutputAfterRaid(const std::string& raidSysVersion = "5.2.1.0") const {
    return Merging("Raid\\Disk1\\txtsetup.oem") +
           Processing("Sata\\TXTSETUP.OEM") + NoName() +
           "Warning  File specified by the txtsetup.oem file does not exist:  " +
           D("Sata\\i386\\sataxfw.sys") + "\n" + kNine +
           "Removing Txtsetup.oem driver file information.\n" + NoName() +
           Copying("Sata\\i386\\satahost.sys", "satahost.sys") +
           Renaming("Sata\\i386\\OEMSETUP.INF", "satahost.inf") + NoName() +
           Copying("Sata\\i386\\satahost.cat", "satahost.cat") +
           Copying("Sata\\i386\\flash.dll", "flash.dll") +
           Merging("Sata\\TXTSETUP.OEM") + Processing("Ultra\\txtsetup.oem") +
           Exists("fraid.sys", "5.2.2.0", raidSysVersion,
                  "The source file is a newer version than the existing file.") +
           Copying("Ultra\\fraid.sys", "fraid.sys") +
           Exists("fraid.inf", "0.9.0.0", "1.0.0.0",
                  "The source file is an older version than the existing file.") +
           Cancelled("Ultra\\OEMSETUP.INF") +
           Copying("Ultra\\NT4\\fraidnt.sys", "fraidnt.sys") +
           Renaming("Ultra\\NT4\\OEMSETUP.INF", "fraidnt.inf") +
           Merging("Ultra\\txtsetup.oem") + Processing("adaptec\\TXTSETUP.OEM") +
           Copying("adaptec\\adpu160m.sys", "adpu160m.sys") +
           Renaming("adaptec\\OEMSETUP.INF", "adpu160m.inf") +
           Copying("adaptec\\aic78u2.sys", "aic78u2.sys") +
           Merging("adaptec\\TXTSETUP.OEM") +
           "\nTextmode drivers complete " + TM() + "\n" + EndLine();
  }
  std::string OutputBeforeRaid() const {
    return "\nBuilding textmode drivers " + TM() + "\n" +
           Processing("Hal\\txtsetup.oem") +
           Copying("Hal\\halmpu.dll", "halmpu.dll") +
           Copying("Hal\\OEMSETUP.INF", "OEMSETUP.INF") +
           Copying("Hal\\halmpm.dll", "halmpm.dll") +
           Merging("Hal\\txtsetup.oem") +
           Processing("Raid\\Disk1\\txtsetup.oem");
  }

  // The combined file's groups from the SATA controller on; raidDisks is
  // the number of disks the RAID driver left, so the later tags follow.
  static std::string GroupsAfterRaid(int raidDisks) {
    auto d = [&](int n) { return "d" + std::to_string(n + raidDisks); };
    return OemBlock("\"SATA Host Controller\"") +
           "[Files.scsi.ctrl2]\ndriver = " + d(2) + ", satahost.sys, satahost\n"
           "inf = " + d(2) + ", satahost.inf\ninf = " + d(2) + ", \n"
           "catalog = " + d(2) + ", satahost.cat\n"
           "\n\n[Config.satahost]\n"
           "value = Parameters, NumberOfRequests, REG_DWORD, 0x80\n"
           "\n\n[HardwareIds.scsi.ctrl2]\n"
           "id = \"PCI\\VEN_1095&DEV_3112&SUBSYS_31121095\", \"satahost\"\n"
           "id = \"PCI\\VEN_1095&DEV_3114&SUBSYS_31141095\", \"satahost\"\n\n" +
           OemBlock("\"Fast RAID Controller (Windows 2003)\"") +
           "[Files.scsi.ctrl3]\ndriver = " + d(3) + ", fraid.sys, fraid\n"
           "inf = " + d(3) + ", fraid.inf\n"
           "\n\n[HardwareIds.scsi.ctrl3]\n"
           "id = \"PCI\\VEN_1103&DEV_0005\", \"fraid\"\n\n" +
           OemBlock("\"Ultra RAID NT4 Controller\"    ; legacy") +
           "[Files.scsi.ctrl22]\ndriver = " + d(4) + ", fraidnt.sys, fraidnt\n"
           "inf = " + d(4) + ", fraidnt.inf\n"
           "\n\n[Config.fraidnt]\n"
           "\n\n[HardwareIds.scsi.ctrl22]\n"
           "id = \"PCI\\VEN_1103&DEV_0006&SUBSYS_00061103\", \"fraidnt\"\n\n" +
           AdaptecAndHalGroups(raidDisks);
  }
  // The combined file's groups from the adaptec driver on.
  static std::string AdaptecAndHalGroups(int raidDisks) {
    auto d = [&](int n) { return "d" + std::to_string(n + raidDisks); };
    const std::string adaptecIds =
        "id = \"PCI\\VEN_9005&DEV_00CF\", \"adpu160m\"\n"
        "id2 = \"PCI\\VEN_9005&DEV_00C0\", \"adpu160m\"\n"
        "id3 = \"PCI\\VEN_9005&DEV_008F\", \"adpu160m\"\n"
        "id4 = \"PCI\\VEN_9005&DEV_0080\", \"adpu160m\"\n";
    const std::string aicIds =
        "id = \"PCI\\VEN_9005&DEV_0010\", \"aic78u2\"\n"
        "id2 = \"PCI\\VEN_9005&DEV_001F\", \"aic78u2\"\n"
        "id3 = \"PCI\\VEN_9005&DEV_0020\", \"aic78u2\"\n"
        "id4 = \"PCI\\VEN_9005&DEV_002F\", \"aic78u2\"\n"
        "id5 = \"PCI\\VEN_9005&DEV_0030\", \"aic78u2\"\n"
        "id6 = \"PCI\\VEN_9005&DEV_003F\", \"aic78u2\"\n"
        "id7 = \"PCI\\VEN_9005&DEV_0050\", \"aic78u2\"\n"
        "id8 = \"PCI\\VEN_9005&DEV_0051\", \"aic78u2\"\n"
        "id9 = \"PCI\\VEN_9005&DEV_005F\", \"aic78u2\"\n";
    return OemBlock("\"Adaptec Ultra160 Family PCI SCSI Controller\"") +
           "[Files.scsi.adpu160m]\ndriver = " + d(5) + ", adpu160m.sys, adpu160m\n"
           "inf = " + d(5) + ", adpu160m.inf\n"
           "\n\n[Config.adpu160m]\n"
           "value = Parameters\\PnpInterface, 5, REG_DWORD, 1\n"
           "\n\n[HardwareIds.scsi.adpu160m]\n"
           "id = \"PCI\\VEN_9005&DEV_00C5\", \"adpu160m\"\n" + adaptecIds + "\n" +
           OemBlock("\"Adaptec Ultra2 Family PCI SCSI Controller\"") +
           "[Files.scsi.aic78u2]\ndriver = " + d(6) + ", aic78u2.sys, aic78u2\n"
           "inf = " + d(6) + ", adpu160m.inf\n"
           "\n\n[Config.aic78u2]\n"
           "value = Parameters\\PnpInterface, 5, REG_DWORD, 1\n"
           "\n\n[HardwareIds.scsi.aic78u2]\n"
           "id = \"PCI\\VEN_9005&DEV_001F&SUBSYS_00000000\", \"aic78u2\"\n" +
           aicIds + "\n" +
           // The HAL's OEMSETUP.INF found no .sys file beside it and was
           // copied under its own name. Every disk of a written file is the
           // root, but the combined file is read back as written, so the
           // name does not become that of the first .sys of the set.
           OemBlock("\"MP Board Uniprocessor HAL\"") +
           "[Files.computer.halmp_up]\nhal = d1, halmpu.dll\ninf = d1, OEMSETUP.INF\n\n" +
           OemBlock("\"MP Board Multiprocessor HAL\"") +
           "[Files.computer.halmp_mp]\nhal = d1, halmpm.dll\ninf = d1, OEMSETUP.INF\n\n";
  }
  static std::string DisksAfterRaid(int raidDisks) {
    auto d = [&](int n) { return "d" + std::to_string(n + raidDisks); };
    // The flash utility's disk held only a record of no component: it was
    // written to the temporary file but dropped by the merge.
    return d(2) + " = \"SATA Host Driver Disk\", \\satahost.sys, \\\n" +
           d(3) + " = \"Ultra RAID Driver Disk\", \\fraid.sys, \\\n" +
           d(4) + " = \"Ultra RAID NT4 Disk\", \\fraidnt.sys, \\\n" +
           d(5) + " = \"Adaptec Ultra160 Family Driver Disk\", \\adpu160m.sys, \\\n" +
           d(6) + " = \"Adaptec Ultra2 Family Driver Disk\", \\aic78u2.sys, \\\n";
  }
  static std::string ScsiAfterRaid() {
    return "ctrl2 = \"SATA Host Controller\"\n"
           "ctrl3 = \"Fast RAID Controller (Windows 2003)\"\n"
           "ctrl22 = \"Ultra RAID NT4 Controller\"    ; legacy\n"
           "adpu160m = \"Adaptec Ultra160 Family PCI SCSI Controller\"\n"
           "aic78u2 = \"Adaptec Ultra2 Family PCI SCSI Controller\"\n";
  }
  static std::string Computer() {
    return OemBlock("Section:  computer") +
           "[computer]\nhalmp_up = \"MP Board Uniprocessor HAL\"\n"
           "halmp_mp = \"MP Board Multiprocessor HAL\"\n";
  }
  // The RAID group that carries the service configuration of every driver
  // naming the service fraid, written once for the whole file.
  static std::string RaidGroup(const std::string& description,
                               const std::string& key, const std::string& disk,
                               bool withConfig) {
    return OemBlock(description) + "[Files.scsi." + key + "]\n"
           "driver = " + disk + ", fraid.sys, fraid\n"
           "driver = " + disk + ", fraidmon.dll, FRAIDMON\n"
           "inf = " + disk + ", fraid.inf\ncatalog = " + disk + ", fraid.cat\n" +
           (withConfig ? "\n\n[Config.fraid]\nvalue = \"\", Tag, REG_DWORD, 1\n"
                         "value = Parameters\\PnpInterface, 5, REG_DWORD, 1\n"
                         "value = Parameters, UltraMode, REG_DWORD, 1\n"
                         "\n\n[Config.FRAIDMON]\n"
                       : "") +
           "\n\n[HardwareIds.scsi." + key + "]\n"
           "id = \"PCI\\VEN_1103&DEV_0004\", \"fraid\"\n\n";
  }

  static std::string ExpectedInfo(const std::string& raidKeys,
                                  const std::string& sataKeys = "ctrl2",
                                  const std::string& ultraKeys = "ctrl,ctrl3,ctrl22") {
    auto item = [](const std::string& name, const std::string& keys,
                   const std::string& mode) {
      return "\n[" + name + "]\nParameters = " + keys +
             "\nInstallation Mode = " + mode +
             "\nSupported Systems = All\nUnsupported Systems =\n"
             "Supported Locales = All\nUnsupported Locales =\n";
    };
    return ts::Crlf(InfoBanner() +
                    "\n[Main]\nDrivers = Hal,Raid,Sata,Ultra,adaptec\n" +
                    item("Hal", "halmp_up,halmp_mp", "Manual") +
                    item("Raid", raidKeys, "Detect") + item("Sata", sataKeys, "Detect") +
                    item("Ultra", ultraKeys, "Detect") +
                    item("adaptec", "adpu160m,aic78u2", "Detect"));
  }
  // The driver files of the set, the same for both Windows versions except
  // for the RAID files the version decides.
  std::map<std::string, std::string> Files(const std::string& mon,
                                           const std::string& inf,
                                           const std::string& cat) const {
    return {
        {"OEMSETUP.INF", "hal inf"},
        {"adpu160m.inf", "adaptec inf"},
        {"adpu160m.sys", "u160"},
        {"aic78u2.sys", "u2"},
        {"flash.dll", "flash"},
        {"fraid.cat", cat},
        {"fraid.inf", inf},
        {"fraid.sys", ultraSys},
        {"fraidmon.dll", mon},
        {"fraidnt.inf", "ultra nt4 inf"},
        {"fraidnt.sys", "ultra nt4"},
        {"halmpm.dll", "hal mp"},
        {"halmpu.dll", "hal up"},
        {"satahost.cat", "sata cat"},
        {"satahost.inf", "sata inf"},
        {"satahost.sys", "sata"},
    };
  }

  const std::string raid2kSys = Versioned("raid 2000", "5.0.1.0");
  const std::string raid2kMon = Versioned("mon 2000", "1.0.0.0");
  const std::string raid2kInf = Versioned("inf 2000", "1.0.0.0");
  const std::string raid2kCat = Versioned("cat 2000", "1.0.0.0");
  const std::string raid3Sys = Versioned("raid 2003", "5.2.1.0");
  const std::string raid3Mon = Versioned("mon 2003", "1.0.0.0");
  const std::string raid3Inf = Versioned("inf 2003", "1.0.0.0");
  const std::string raid3Cat = Versioned("cat 2003", "0.9.0.0 (rebuilt)");
  const std::string ultraSys = Versioned("ultra", "5.2.2.0");
};

// Windows 2003: only the '\W2K3' variant of the RAID driver scores, so its
// 2000 and NT4 components go without a message.
TEST_F(MultiSetTest, Windows2003) {
  ts::RunResult r = Build({"/W:1", "/V:4"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(OutputBeforeRaid() +
                Copying("Raid\\Disk1\\W2K3\\fraid.sys", "fraid.sys") +
                Copying("Raid\\Disk1\\W2K3\\fraidmon.dll", "fraidmon.dll") +
                Renaming("Raid\\Disk1\\W2K3\\OEMSETUP.INF", "fraid.inf") +
                Copying("Raid\\Disk1\\W2K3\\fraid.cat", "fraid.cat") +
                OutputAfterRaid(),
            BuildOutput(r.out));

  const std::string oem =
      OemHeader() + OemBlock("Section:  Disks") +
      "[Disks]\nd1 = \"MP Board HAL Disk\", \\halmpu.dll, \\\n"
      "d2 = \"Fast RAID Disk for Windows 2003\", \\fraid.sys, \\\n" +
      DisksAfterRaid(1) + OemBlock("Section:  Defaults") +
      "[Defaults]\nscsi = ctrl\ncomputer = halmp_up\n" +
      OemBlock("Section:  scsi") +
      "[scsi]\nctrl = \"Fast RAID Controller (Windows 2003)\"\n" +
      ScsiAfterRaid() + Computer() +
      RaidGroup("\"Fast RAID Controller (Windows 2003)\"", "ctrl", "d2", true) +
      GroupsAfterRaid(1);
  std::map<std::string, std::string> expected =
      Files(raid3Mon, raid3Inf, raid3Cat);
  expected["DrvInfo.ini"] = ExpectedInfo("ctrl");
  expected["TxtSetup.oem"] = ts::Crlf(oem);
  EXPECT_EQ(expected, Target());

  // A second run deletes the first set and builds the same one again.
  ts::RunResult again = Build({"/W:1", "/V:4"});
  EXPECT_EQ(0, again.exitCode);
  EXPECT_EQ(BuildOutput(r.out), BuildOutput(again.out));
  EXPECT_EQ(expected, Target());
}

// Windows 2000: '\W2K' scores 1, '\W2K3' 0 (its "2K" begins a "2K3") and
// '\NT4' below 0, so only the 2000 component of the RAID driver stays; no
// 2003 file is copied. With the RAID driver's 2003 key ctrl gone, the SATA
// driver keeps its key ctrl. The Ultra driver's ctrl meets SATA's; its first
// candidate ctrl2 is free in the set but is Ultra's own second key, so it
// becomes ctrl3. Ultra's ctrl2 is not in the set and keeps its key. Each
// Ultra component has its group: ctrl3 its fraid.sys lines and the 0005 id
// (the service fraid has its config in the RAID group already), ctrl2 its
// fraidnt lines, the 0006 id and an empty section for the service fraidnt.
// The information file gives Ultra the set's keys of its two descriptions,
// in set order: ctrl3, ctrl2.
TEST_F(MultiSetTest, Windows2000) {
  ts::RunResult r = Build({"/W:0", "/V:4"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(OutputBeforeRaid() +
                Copying("Raid\\Disk1\\W2K\\fraid.sys", "fraid.sys") +
                Copying("Raid\\Disk1\\W2K\\fraidmon.dll", "fraidmon.dll") +
                Renaming("Raid\\Disk1\\W2K\\OEMSETUP.INF", "fraid.inf") +
                Copying("Raid\\Disk1\\W2K\\fraid.cat", "fraid.cat") +
                OutputAfterRaid("5.0.1.0"),
            BuildOutput(r.out));

  auto d = [](int n) { return "d" + std::to_string(n); };
  const std::string sataAndUltra =
      OemBlock("\"SATA Host Controller\"") +
      "[Files.scsi.ctrl]\ndriver = " + d(3) + ", satahost.sys, satahost\n"
      "inf = " + d(3) + ", satahost.inf\ninf = " + d(3) + ", \n"
      "catalog = " + d(3) + ", satahost.cat\n"
      "\n\n[Config.satahost]\n"
      "value = Parameters, NumberOfRequests, REG_DWORD, 0x80\n"
      "\n\n[HardwareIds.scsi.ctrl]\n"
      "id = \"PCI\\VEN_1095&DEV_3112&SUBSYS_31121095\", \"satahost\"\n"
      "id = \"PCI\\VEN_1095&DEV_3114&SUBSYS_31141095\", \"satahost\"\n\n" +
      OemBlock("\"Fast RAID Controller (Windows 2003)\"") +
      "[Files.scsi.ctrl3]\ndriver = " + d(4) + ", fraid.sys, fraid\n"
      "inf = " + d(4) + ", fraid.inf\n"
      "\n\n[HardwareIds.scsi.ctrl3]\n"
      "id = \"PCI\\VEN_1103&DEV_0005\", \"fraid\"\n\n" +
      OemBlock("\"Ultra RAID NT4 Controller\"    ; legacy") +
      "[Files.scsi.ctrl2]\ndriver = " + d(5) + ", fraidnt.sys, fraidnt\n"
      "inf = " + d(5) + ", fraidnt.inf\n"
      "\n\n[Config.fraidnt]\n"
      "\n\n[HardwareIds.scsi.ctrl2]\n"
      "id = \"PCI\\VEN_1103&DEV_0006&SUBSYS_00061103\", \"fraidnt\"\n\n";
  const std::string oem =
      OemHeader() + OemBlock("Section:  Disks") +
      "[Disks]\nd1 = \"MP Board HAL Disk\", \\halmpu.dll, \\\n"
      "d2 = \"Fast RAID Disk for Windows 2000\", \\fraid.sys, \\\n" +
      DisksAfterRaid(1) + OemBlock("Section:  Defaults") +
      "[Defaults]\nscsi = ctrl_2k\ncomputer = halmp_up\n" +
      OemBlock("Section:  scsi") +
      "[scsi]\nctrl_2k = \"Fast RAID Controller (Windows 2000)\"\n"
      "ctrl = \"SATA Host Controller\"\n"
      "ctrl3 = \"Fast RAID Controller (Windows 2003)\"\n"
      "ctrl2 = \"Ultra RAID NT4 Controller\"    ; legacy\n"
      "adpu160m = \"Adaptec Ultra160 Family PCI SCSI Controller\"\n"
      "aic78u2 = \"Adaptec Ultra2 Family PCI SCSI Controller\"\n" +
      Computer() +
      RaidGroup("\"Fast RAID Controller (Windows 2000)\"", "ctrl_2k", "d2", true) +
      sataAndUltra + AdaptecAndHalGroups(1);
  std::map<std::string, std::string> expected =
      Files(raid2kMon, raid2kInf, raid2kCat);
  expected["DrvInfo.ini"] = ExpectedInfo("ctrl_2k", "ctrl", "ctrl3,ctrl2");
  expected["TxtSetup.oem"] = ts::Crlf(oem);
  EXPECT_EQ(expected, Target());
}

}  // namespace
}  // namespace textmode_e2e
