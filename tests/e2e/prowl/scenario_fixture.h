// Fixture of the installation scenarios: one driver tree as an installation
// engineer keeps it below $OEM$\Drivers, written by hand, on which Prowl32
// and Quillet32 are run one after the other as a build script would.
//
// The tree, in the order the programs take the drivers:
//   Docs      a readme only                      -> Manual
//   DrvUtils  tools, with a txtsetup.oem          -> never scanned
//   FastScsi  Win2000\TXTSETUP.OEM, one component -> Textmode; its scsi key
//             MRAID_2K and its raidlib.dll (version 1.0.0.5) are shared
//             with MegaRaid
//   Installer install.exe, readme.inf, Win2000\Setup.exe -> Executable
//   MegaRaid  txtsetup.oem with a \W2K and a \W2K3 variant, setup.exe
//   NetPnP    Drivers\Win2k\net.inf and NT4\oemsetup.inf -> PnP
//   SataOem   txtsetup.oem with an OEMSETUP.INF       -> renamed satax.inf
//   ZRaidDup  txtsetup.oem declaring MegaRaid's PCI device -> cancelled
//   halmp     a [computer] HAL set                    -> Supported None
#pragma once

#include <string>
#include <vector>

#include "textmode_fixture.h"

namespace scenario_e2e {

using namespace textmode_e2e;

inline const char* kMegaRaidOem = R"oem(; MegaRaid textmode set
[Disks]
disk1 = "Mega RAID Disk 2000", \mraid2k.tag, \W2K
disk2 = "Mega RAID Disk 2003", \mraid3.tag, \W2K3

[Defaults]
scsi = MRAID_2K

[scsi]
MRAID_2K = "Mega RAID Controller (2000)"
MRAID_2K3 = "Mega RAID Controller (2003)"

[Files.scsi.MRAID_2K]
driver = disk1, mraid.sys, mraid
inf = disk1, mraid.inf
dll = disk1, raidlib.dll

[Files.scsi.MRAID_2K3]
driver = disk2, mraid.sys, mraid
inf = disk2, mraid3.inf

[HardwareIds.scsi.MRAID_2K]
id = "PCI\VEN_1111&DEV_0001", "mraid"

[HardwareIds.scsi.MRAID_2K3]
id = "PCI\VEN_1111&DEV_0001", "mraid"

[Config.mraid]
value = "", Tag, REG_DWORD, 1
)oem";

inline const char* kFastScsiOem = R"oem([Disks]
d1 = "Fast SCSI Disk", \fscsi.sys, \

[scsi]
MRAID_2K = "Fast SCSI Adapter"

[Files.scsi.MRAID_2K]
driver = d1, fscsi.sys, fscsi
dll = d1, raidlib.dll

[HardwareIds.scsi.MRAID_2K]
id = "PCI\VEN_2222&DEV_0002&SUBSYS_00011111", "fscsi"

[Config.fscsi]
value = "", Speed, REG_DWORD, 2
)oem";

inline const char* kSataOem = R"oem([Disks]
d1 = "Sata OEM Disk", \satax.sys, \

[scsi]
SATAX = "Sata X Controller"

[Files.scsi.SATAX]
driver = d1, satax.sys, satax
inf = d1, OEMSETUP.INF

[HardwareIds.scsi.SATAX]
id = "PCI\VEN_3333&DEV_0003", "satax"
)oem";

inline const char* kDupOem = R"oem([Disks]
d1 = "Dup Disk", \dup.sys, \

[scsi]
DUP = "Dup RAID"

[Files.scsi.DUP]
driver = d1, dup.sys, dup

[HardwareIds.scsi.DUP]
id = "pci\ven_1111&dev_0001&subsys_12345678", "dup"
)oem";

inline const char* kHalOem = R"oem([Disks]
d1 = "HAL Disk", \halmp.dll, \

[Defaults]
computer = HALMP

[computer]
HALMP = "Sample MP HAL"

[Files.computer.HALMP]
hal = d1, halmp.dll
inf = d1, halmp.inf
)oem";

// A second txtsetup.oem of MegaRaid that a hand-edited Path points to.
inline const char* kAltOem = R"oem([Disks]
d1 = "Alt Disk", \altr.sys, \

[scsi]
ALTR = "Alt RAID"

[Files.scsi.ALTR]
driver = d1, altr.sys, altr
dll = d1, raidlib.dll, altlib

[HardwareIds.scsi.ALTR]
id = "PCI\VEN_1111&DEV_0009", "altr"
)oem";

class ScenarioTest : public TextmodeTest {
 protected:
  void SetUp() override {
    Text("Docs/readme.txt", "nothing to install\n");
    Text("DrvUtils/txtsetup.oem", "[Disks]\n");
    Bytes("DrvUtils/tool.exe", "MZ");

    Text("FastScsi/Win2000/TXTSETUP.OEM", kFastScsiOem);
    Bytes("FastScsi/Win2000/fscsi.sys", "fscsi");
    Bytes("FastScsi/Win2000/raidlib.dll", Versioned("lib2", "1.0.0.5"));

    Bytes("Installer/install.exe", "MZ");
    Bytes("Installer/Win2000/Setup.exe", "MZ");
    Text("Installer/readme.inf", "; inf\n");

    Text("MegaRaid/txtsetup.oem", kMegaRaidOem);
    Bytes("MegaRaid/setup.exe", "MZ");
    Bytes("MegaRaid/W2K/mraid.sys", Versioned("mraid2k", "5.0.2195.1"));
    Text("MegaRaid/W2K/mraid.inf", "; inf 2k\n");
    Bytes("MegaRaid/W2K/raidlib.dll", Versioned("lib", "1.0.0.0"));
    Bytes("MegaRaid/W2K3/mraid.sys", Versioned("mraid3", "5.2.3790.0"));
    Text("MegaRaid/W2K3/mraid3.inf", "; inf 2k3\n");

    Text("NetPnP/Drivers/Win2k/net.inf", "; net\n");
    Bytes("NetPnP/Drivers/Win2k/net.sys", "net");
    Text("NetPnP/NT4/oemsetup.inf", "; nt4\n");

    Text("SataOem/txtsetup.oem", kSataOem);
    Bytes("SataOem/satax.sys", "satax");
    Text("SataOem/OEMSETUP.INF", "; oemsetup\n");

    Text("ZRaidDup/txtsetup.oem", kDupOem);
    Bytes("ZRaidDup/dup.sys", "dup");

    Text("halmp/txtsetup.oem", kHalOem);
    Bytes("halmp/halmp.dll", "hal");
    Text("halmp/halmp.inf", "; hal\n");
  }

  ts::RunResult Prowl(std::vector<std::string> args) const {
    return ts::Run(ts::ProwlExe(), args, dir.path());
  }
  ts::RunResult Quillet(std::vector<std::string> args) const {
    return ts::Run(ts::QuilletExe(), args, dir.path());
  }
  std::string File(const std::string& rel) const {
    return ts::ReadFile(Native(rel));
  }
  std::string TargetFile(const std::string& name) const {
    return ts::ReadFile(dir / ("$OEM$/textmode/" + name));
  }

  // The settings lines of a run, with the empty line that leads them.
  static std::string Settings(const std::string& mode,
                              const std::vector<std::string>& middle,
                              const std::string& windows) {
    std::string s = "\nDriver Scan Mode = " + mode + "\n";
    for (const std::string& line : middle) s += line + "\n";
    return s + "Windows Version = " + windows + "\n";
  }
  // The per-driver scan lines of a level-3 full scan of new drivers.
  std::string Created(const std::string& name) const {
    return "Scanning driver " + D(name) +
           "\nCreating driver information file " + D(name + "/DrvInfo.ini") +
           "\n";
  }
  std::string Processing(const std::string& txtsetup) const {
    return "\nProcessing textmode driver " + D(txtsetup) + "\n\n";
  }
  std::string Copying(const std::string& source, const std::string& name,
                      const char* verb = "Copying  ") const {
    return verb + D(source) + " -> " + TM(name) + "\n";
  }
  std::string Merging(const std::string& txtsetup) const {
    return "Merging  " + D(txtsetup) + " -> " + TM("TxtSetup.oem") + "\n";
  }
  std::string Exists(const std::string& name) const {
    return "Warning  File already exists:  " + TM(name) + "\n";
  }
  std::string Cancelled(const std::string& source) const {
    return kNine + "File copy cancelled:  " + D(source) + "\n";
  }
};

// A DrvInfo.ini as the scan writes it (LF form).
inline std::string ScannedInfo(const std::string& mode, const std::string& path,
                               const std::string& supported = "All") {
  auto item = [](const std::string& key, const std::string& value) {
    return value.empty() ? key + " =\n" : key + " = " + value + "\n";
  };
  std::string reboot = mode == "Executable" ? "False" : "";
  return ";" + std::string(57, '/') +
         "\n;//\n;//  Driver Information File\n;//\n"
         ";//  Generated by Prowl Driver Scan Tool version 1.07\n;//\n;//\n"
         "\n[Driver Information]\n" +
         item("Installation Mode", mode) + item("Path", path) +
         item("Parameters", "") + item("Automatically Reboots", reboot) +
         item("Reboot Required", reboot) + item("Time Delay After", "") +
         item("PCIVenDevId", "") + item("Order Before", "") +
         item("Supported Systems", supported) +
         item("Unsupported Systems", "") + item("Supported Locales", "All") +
         item("Unsupported Locales", "");
}

// One driver section of the textmode DrvInfo.ini (LF form).
inline std::string Recorded(const std::string& name, const std::string& keys,
                            const std::string& mode,
                            const std::string& supported,
                            const std::string& unsupported,
                            const std::string& locales) {
  auto item = [](const std::string& key, const std::string& value) {
    return value.empty() ? key + " =\n" : key + " = " + value + "\n";
  };
  return "\n[" + name + "]\n" + item("Parameters", keys) +
         item("Installation Mode", mode) +
         item("Supported Systems", supported) +
         item("Unsupported Systems", unsupported) +
         item("Supported Locales", locales) + "Unsupported Locales =\n";
}

}  // namespace scenario_e2e
