// Several drivers in one set: PCI conflicts, shared file names decided by
// versions, the Adaptec supplement.
#include "textmode_fixture.h"

namespace textmode_e2e {
namespace {

// A one-component driver on the disk root.
std::string SimpleOem(const std::string& key, const std::string& id,
                      const std::string& extraFile) {
  return "[Disks]\nd1 = \"" + key + " Disk\", \\x.tag, \\\n\n"
         "[scsi]\n" + key + " = \"" + key + " Adapter\"\n\n"
         "[Files.scsi." + key + "]\ndriver = d1, " + key + ".sys, " + key +
         "\n" + extraFile + "\n[HardwareIds.scsi." + key + "]\nid = \"" + id +
         "\", \"" + key + "\"\n";
}

// The component group the writer makes for such a driver on disk d<n>.
std::string SimpleGroup(const std::string& key, int disk, const std::string& id,
                        const std::string& extraFile) {
  const std::string d = "d" + std::to_string(disk);
  return OemBlock("\"" + key + " Adapter\"") + "[Files.scsi." + key +
         "]\ndriver = " + d + ", " + key + ".sys, " + key + "\n" +
         (extraFile.empty() ? "" : "inf = " + d + ", " + extraFile + "\n") +
         "\n\n[HardwareIds.scsi." + key + "]\nid = \"" + id + "\", \"" + key +
         "\"\n\n";
}

TEST_F(TextmodeTest, PciConflictCancelsAndVersionsDecideSharedFiles) {
  const std::string id1 = "PCI\\VEN_1234&DEV_0001";
  Info("Alpha", "Textmode", "txtsetup.oem");
  Text("Alpha/txtsetup.oem", SimpleOem("ALPHA", id1, "inf = d1, shared.inf\n"));
  Bytes("Alpha/ALPHA.sys", "alpha");
  Bytes("Alpha/shared.inf", Versioned("alpha", "1.0.0.0"));
  // Same vendor and device with a subsystem: Alpha names none, so it clashes.
  Info("Beta", "Textmode", "txtsetup.oem");
  Text("Beta/txtsetup.oem",
       SimpleOem("BETA", "PCI\\VEN_1234&DEV_0001&SUBSYS_00011234", ""));
  Bytes("Beta/BETA.sys", "beta");
  Info("Delta", "Textmode", "txtsetup.oem");
  Text("Delta/txtsetup.oem",
       SimpleOem("DELTA", "PCI\\VEN_1234&DEV_0003", "inf = d1, shared.inf\n"));
  Bytes("Delta/DELTA.sys", "delta");
  Bytes("Delta/shared.inf", Versioned("delta", "0.9.0.0"));
  Info("Gamma", "Textmode", "txtsetup.oem");
  Text("Gamma/txtsetup.oem",
       SimpleOem("GAMMA", "PCI\\VEN_1234&DEV_0002", "inf = d1, shared.inf\n"));
  Bytes("Gamma/GAMMA.sys", "gamma");
  const std::string gammaShared = Versioned("gamma", "1.1.0.0 (build)");
  Bytes("Gamma/shared.inf", gammaShared);
  // Not a textmode driver, and a directory without DrvInfo.ini.
  Info("Net", "PnP", "");
  Text("Zed/txtsetup.oem", SimpleOem("ZED", "PCI\\VEN_1234&DEV_0009", ""));

  ts::RunResult r = Build({});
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
  EXPECT_EQ("\nBuilding textmode drivers " + TM() + "\n" + processing("Alpha") +
                copying("Alpha\\ALPHA.sys", "ALPHA.sys") +
                copying("Alpha\\shared.inf", "shared.inf") + merging("Alpha") +
                processing("Beta") +
                "Warning  A PCI VendorID/DeviceID is already defined by another driver.\n"
                "Cancelled processing of " + D("Beta\\txtsetup.oem") + "\n" +
                processing("Delta") + copying("Delta\\DELTA.sys", "DELTA.sys") +
                "Warning  File already exists:  " + TM("shared.inf") + "\n" + kNine +
                "The source file is an older version than the existing file.\n" +
                kNine + "File copy cancelled:  " + D("Delta\\shared.inf") + "\n" +
                merging("Delta") + processing("Gamma") +
                copying("Gamma\\GAMMA.sys", "GAMMA.sys") +
                "Warning  File already exists:  " + TM("shared.inf") + "\n" + kNine +
                "The source file is a newer version than the existing file.\n" +
                copying("Gamma\\shared.inf", "shared.inf") + merging("Gamma") +
                "\nTextmode drivers complete " + TM() + "\n" + EndLine(),
            BuildOutput(r.out));

  const std::string oem =
      OemHeader() + OemBlock("Section:  Disks") +
      "[Disks]\nd1 = \"ALPHA Disk\", \\ALPHA.sys, \\\n"
      "d2 = \"DELTA Disk\", \\DELTA.sys, \\\nd3 = \"GAMMA Disk\", \\GAMMA.sys, \\\n" +
      OemBlock("Section:  Defaults") + "[Defaults]\nscsi = ALPHA\n" +
      OemBlock("Section:  scsi") +
      "[scsi]\nALPHA = \"ALPHA Adapter\"\nDELTA = \"DELTA Adapter\"\n"
      "GAMMA = \"GAMMA Adapter\"\n" +
      SimpleGroup("ALPHA", 1, id1, "shared.inf") +
      SimpleGroup("DELTA", 2, "PCI\\VEN_1234&DEV_0003", "shared.inf") +
      SimpleGroup("GAMMA", 3, "PCI\\VEN_1234&DEV_0002", "shared.inf");
  const std::map<std::string, std::string> expected{
      {"ALPHA.sys", "alpha"},
      {"DELTA.sys", "delta"},
      {"DrvInfo.ini",
       ts::Crlf(InfoBanner() + "\n[Main]\nDrivers = Alpha,Delta,Gamma\n" +
                InfoDriver("Alpha", "ALPHA") + InfoDriver("Delta", "DELTA") +
                InfoDriver("Gamma", "GAMMA"))},
      {"GAMMA.sys", "gamma"},
      {"TxtSetup.oem", ts::Crlf(oem)},
      {"shared.inf", gammaShared},
  };
  EXPECT_EQ(expected, Target());
}

// A file name that an earlier driver's copy took in another letter case
// names that copy: the versions decide, and the set keeps one file.
TEST_F(TextmodeTest, SharedFileNamedInAnotherCaseMeetsTheEarlierCopy) {
  Info("Alpha", "Textmode", "txtsetup.oem");
  Text("Alpha/txtsetup.oem", SimpleOem("ALPHA", "PCI\\VEN_1234&DEV_0001",
                                       "inf = d1, shared.inf\n"));
  Bytes("Alpha/ALPHA.sys", "alpha");
  Bytes("Alpha/shared.inf", Versioned("alpha", "1.0.0.0"));
  Info("Gamma", "Textmode", "txtsetup.oem");
  Text("Gamma/txtsetup.oem", SimpleOem("GAMMA", "PCI\\VEN_1234&DEV_0002",
                                       "inf = d1, SHARED.INF\n"));
  Bytes("Gamma/GAMMA.sys", "gamma");
  const std::string gammaShared = Versioned("gamma", "1.1.0.0");
  Bytes("Gamma/SHARED.INF", gammaShared);

  ts::RunResult r = Build({});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("\nBuilding textmode drivers " + TM() + "\n" +
                "\nProcessing textmode driver " + D("Alpha\\txtsetup.oem") +
                "\n\n" + "Copying  " + D("Alpha\\ALPHA.sys") + " -> " +
                TM("ALPHA.sys") + "\n" + "Copying  " + D("Alpha\\shared.inf") +
                " -> " + TM("shared.inf") + "\n" + "Merging  " +
                D("Alpha\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") + "\n" +
                "\nProcessing textmode driver " + D("Gamma\\txtsetup.oem") +
                "\n\n" + "Copying  " + D("Gamma\\GAMMA.sys") + " -> " +
                TM("GAMMA.sys") + "\n" + "Warning  File already exists:  " +
                TM("SHARED.INF") + "\n" + kNine +
                "The source file is a newer version than the existing file.\n" +
                "Copying  " + D("Gamma\\SHARED.INF") + " -> " + TM("SHARED.INF") +
                "\n" + "Merging  " + D("Gamma\\txtsetup.oem") + " -> " +
                TM("TxtSetup.oem") + "\n" + "\nTextmode drivers complete " +
                TM() + "\n" + EndLine(),
            BuildOutput(r.out));
  // One file of that name in any case, with the newer bytes.
  int shared = 0;
  for (const auto& [name, bytes] : Target()) {
    if (name != "shared.inf" && name != "SHARED.INF") continue;
    ++shared;
    EXPECT_EQ(gammaShared, bytes) << name;
  }
  EXPECT_EQ(1, shared);
  EXPECT_EQ(5u, Target().size());  // both .sys files, the shared one, the set files
}

// The directory named 'adaptec' (any case) gets the extra ids for the
// adpu160m.sys component; a Files line of aic78u2.sys without a service
// name gets none. The added ids are in the combined file, so a later driver
// that declares one of them is cancelled.
TEST_F(TextmodeTest, AdaptecDriverGetsTheExtraIds) {
  Info("ADAPTEC", "Textmode", "Disk1\\TXTSETUP.OEM");
  Text("ADAPTEC/Disk1/TXTSETUP.OEM",
       "[Disks]\nd1 = \"Adaptec Disk\", \\tag, \\\n\n"
       "[scsi]\nadpu160m = \"Ultra160\"\naic78u2 = \"Ultra2\"\n\n"
       "[Files.scsi.adpu160m]\ndriver = d1, ADPU160M.SYS, adpu160m\n\n"
       "[Files.scsi.aic78u2]\ndriver = d1, aic78u2.sys\n\n"
       "[HardwareIds.scsi.adpu160m]\nid = \"PCI\\VEN_9005&DEV_00C5\", \"adpu160m\"\n");
  Bytes("ADAPTEC/Disk1/adpu160m.sys", "u160");
  Bytes("ADAPTEC/Disk1/aic78u2.sys", "u2");
  // Declares a device only the supplement added: cancelled.
  Info("Other", "Textmode", "txtsetup.oem");
  Text("Other/txtsetup.oem",
       SimpleOem("OTHER", "PCI\\VEN_9005&DEV_0080", ""));
  Bytes("Other/OTHER.sys", "other");

  ts::RunResult r = Build({});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_NE(std::string::npos,
            r.out.find("Cancelled processing of " + D("Other\\txtsetup.oem") + "\n"));
  const std::string oem =
      OemHeader() + OemBlock("Section:  Disks") +
      "[Disks]\nd1 = \"Adaptec Disk\", \\ADPU160M.SYS, \\\n" +
      OemBlock("Section:  Defaults") + "[Defaults]\nscsi = adpu160m\n" +
      OemBlock("Section:  scsi") +
      "[scsi]\nadpu160m = \"Ultra160\"\naic78u2 = \"Ultra2\"\n" +
      OemBlock("\"Ultra160\"") +
      "[Files.scsi.adpu160m]\ndriver = d1, ADPU160M.SYS, adpu160m\n"
      "\n\n[HardwareIds.scsi.adpu160m]\n"
      "id = \"PCI\\VEN_9005&DEV_00C5\", \"adpu160m\"\n"
      "id = \"PCI\\VEN_9005&DEV_00CF\", \"adpu160m\"\n"
      "id2 = \"PCI\\VEN_9005&DEV_00C0\", \"adpu160m\"\n"
      "id3 = \"PCI\\VEN_9005&DEV_008F\", \"adpu160m\"\n"
      "id4 = \"PCI\\VEN_9005&DEV_0080\", \"adpu160m\"\n\n" +
      OemBlock("\"Ultra2\"") +
      "[Files.scsi.aic78u2]\ndriver = d1, aic78u2.sys\n\n";
  const std::map<std::string, std::string> expected{
      {"ADPU160M.SYS", "u160"},
      {"DrvInfo.ini",
       ts::Crlf(InfoBanner() + "\n[Main]\nDrivers = ADAPTEC\n" +
                InfoDriver("ADAPTEC", "adpu160m,aic78u2"))},
      {"TxtSetup.oem", ts::Crlf(oem)},
      {"aic78u2.sys", "u2"},
  };
  EXPECT_EQ(expected, Target());
}

}  // namespace
}  // namespace textmode_e2e
