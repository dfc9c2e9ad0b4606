// Corner cases of the textmode build seen from outside: a driver directory
// without an information file, the byte order of driver names, keys found
// by a description that two drivers share, which directory names get the
// Adaptec ids, a copy decided by the time of an earlier copy, an old set
// that cannot be removed, and a driver list with an empty name.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "textmode_fixture.h"

namespace textmode_e2e {
namespace {

// A one-component driver on the disk root with no hardware ids.
std::string PlainOem(const std::string& disk, const std::string& key,
                     const std::string& description, const std::string& file,
                     const std::string& service, const std::string& extra = "") {
  return "[Disks]\nd1 = \"" + disk + "\", \\x.tag, \\\n[scsi]\n" + key +
         " = \"" + description + "\"\n[Files.scsi." + key + "]\ndriver = d1, " +
         file + ", " + service + "\n" + extra;
}

// The group the writer makes for such a component on disk d<n>.
std::string PlainGroup(const std::string& key, const std::string& description,
                       int disk, const std::string& file,
                       const std::string& service) {
  return OemBlock("\"" + description + "\"") + "[Files.scsi." + key +
         "]\ndriver = d" + std::to_string(disk) + ", " + file + ", " + service +
         "\n\n";
}

std::string Processing(const std::string& oem) {
  return "\nProcessing textmode driver " + oem + "\n\n";
}

// Nothing in a directory without "DrvInfo.ini" is looked at: even at the
// level that names every information file read, it does not appear.
TEST_F(TextmodeTest, EdgeDriverWithoutInformationFileIsSilent) {
  Text("Bare/txtsetup.oem", PlainOem("Bare", "bare", "Bare", "bare.sys", "bare"));
  Bytes("Bare/bare.sys", "bare");
  Text("Bare/Info.ini", "[Driver Information]\nInstallation Mode = Textmode\n");
  Info("Net", "PnP", "");

  ts::RunResult r = Build({"/V:debug1"});  // level 6
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("\nMaking directory " + TM() + "\n"
            "Reading driver information file " + D("Net\\DrvInfo.ini") + "\n"
            "No Textmode drivers found.\n" + EndLine(),
            BuildOutput(r.out));
  EXPECT_TRUE(Target().empty());
}

// 'Zeta' sorts before 'alpha' (upper case first). Both carry the same
// description, so the later driver's keys, looked up by description in the
// combined file, include the earlier driver's key.
TEST_F(TextmodeTest, EdgeByteOrderAndSharedDescriptions) {
  Info("alpha", "Textmode", "txtsetup.oem");
  Text("alpha/txtsetup.oem",
       PlainOem("Alpha Disk", "ak", "Shared Adapter", "alpha.sys", "alpha"));
  Bytes("alpha/alpha.sys", "a");
  Info("Zeta", "Textmode", "txtsetup.oem");
  Text("Zeta/txtsetup.oem",
       PlainOem("Zeta Disk", "zk", "Shared Adapter", "zeta.sys", "zeta"));
  Bytes("Zeta/zeta.sys", "z");

  ts::RunResult r = Build({});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("\nBuilding textmode drivers " + TM() + "\n" +
                Processing(D("Zeta\\txtsetup.oem")) +
                "Copying  " + D("Zeta\\zeta.sys") + " -> " + TM("zeta.sys") + "\n"
                "Merging  " + D("Zeta\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") +
                "\n" + Processing(D("alpha\\txtsetup.oem")) +
                "Copying  " + D("alpha\\alpha.sys") + " -> " + TM("alpha.sys") + "\n"
                "Merging  " + D("alpha\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") +
                "\n\nTextmode drivers complete " + TM() + "\n" + EndLine(),
            BuildOutput(r.out));
  const std::string oem =
      OemHeader() + OemBlock("Section:  Disks") +
      "[Disks]\nd1 = \"Zeta Disk\", \\zeta.sys, \\\n"
      "d2 = \"Alpha Disk\", \\alpha.sys, \\\n" +
      OemBlock("Section:  Defaults") + "[Defaults]\nscsi = zk\n" +
      OemBlock("Section:  scsi") +
      "[scsi]\nzk = \"Shared Adapter\"\nak = \"Shared Adapter\"\n" +
      PlainGroup("zk", "Shared Adapter", 1, "zeta.sys", "zeta") +
      PlainGroup("ak", "Shared Adapter", 2, "alpha.sys", "alpha");
  const std::map<std::string, std::string> expected{
      {"DrvInfo.ini",
       ts::Crlf(InfoBanner() + "\n[Main]\nDrivers = Zeta,alpha\n" +
                InfoDriver("Zeta", "zk") + InfoDriver("alpha", "zk,ak"))},
      {"TxtSetup.oem", ts::Crlf(oem)},
      {"alpha.sys", "a"},
      {"zeta.sys", "z"},
  };
  EXPECT_EQ(expected, Target());
}

// Only a directory named 'adaptec' in any case gets the extra ids, and only
// for the two files of its table: 'Adaptec2' lists adpu160m.sys and gets
// none, 'adaptec' lists neither file and gets none.
TEST_F(TextmodeTest, EdgeAdaptecSupplementNeedsNameAndFiles) {
  Info("Adaptec2", "Textmode", "txtsetup.oem");
  Text("Adaptec2/txtsetup.oem",
       PlainOem("Two Disk", "adpu160m", "Ultra160 Two", "ADPU160M.SYS", "adpu160m"));
  Bytes("Adaptec2/adpu160m.sys", "u160");
  Info("adaptec", "Textmode", "txtsetup.oem");
  Text("adaptec/txtsetup.oem",
       PlainOem("Other Disk", "aic", "Other Adaptec", "aic7xxx.sys", "aic7xxx"));
  Bytes("adaptec/aic7xxx.sys", "aic");

  ts::RunResult r = Build({});
  EXPECT_EQ(0, r.exitCode);
  const std::string oem =
      OemHeader() + OemBlock("Section:  Disks") +
      "[Disks]\nd1 = \"Two Disk\", \\ADPU160M.SYS, \\\n"
      "d2 = \"Other Disk\", \\aic7xxx.sys, \\\n" +
      OemBlock("Section:  Defaults") + "[Defaults]\nscsi = adpu160m\n" +
      OemBlock("Section:  scsi") +
      "[scsi]\nadpu160m = \"Ultra160 Two\"\naic = \"Other Adaptec\"\n" +
      PlainGroup("adpu160m", "Ultra160 Two", 1, "ADPU160M.SYS", "adpu160m") +
      PlainGroup("aic", "Other Adaptec", 2, "aic7xxx.sys", "aic7xxx");
  const std::map<std::string, std::string> expected{
      {"ADPU160M.SYS", "u160"},
      {"DrvInfo.ini",
       ts::Crlf(InfoBanner() + "\n[Main]\nDrivers = Adaptec2,adaptec\n" +
                InfoDriver("Adaptec2", "adpu160m") + InfoDriver("adaptec", "aic"))},
      {"TxtSetup.oem", ts::Crlf(oem)},
      {"aic7xxx.sys", "aic"},
  };
  EXPECT_EQ(expected, Target());
}

// Two drivers ship a file of one name without a version resource. The first
// copy is made during the build, after every source was written, so the
// second driver's source is older than that copy and is not taken.
TEST_F(TextmodeTest, EdgeTimeRuleAgainstACopyOfTheSameBuild) {
  Info("Alpha", "Textmode", "txtsetup.oem");
  Text("Alpha/txtsetup.oem",
       PlainOem("A", "ak", "Alpha", "alpha.sys", "alpha", "catalog = d1, shared.dat\n"));
  Bytes("Alpha/alpha.sys", "a");
  Bytes("Alpha/shared.dat", "alpha shared");
  Info("Beta", "Textmode", "txtsetup.oem");
  Text("Beta/txtsetup.oem",
       PlainOem("B", "bk", "Beta", "beta.sys", "beta", "catalog = d1, shared.dat\n"));
  Bytes("Beta/beta.sys", "b");
  Bytes("Beta/shared.dat", "beta shared");
  // Creation times count in whole seconds: let the next second begin.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));

  ts::RunResult r = Build({});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("\nBuilding textmode drivers " + TM() + "\n" +
                Processing(D("Alpha\\txtsetup.oem")) +
                "Copying  " + D("Alpha\\alpha.sys") + " -> " + TM("alpha.sys") + "\n"
                "Copying  " + D("Alpha\\shared.dat") + " -> " + TM("shared.dat") + "\n"
                "Merging  " + D("Alpha\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") +
                "\n" + Processing(D("Beta\\txtsetup.oem")) +
                "Copying  " + D("Beta\\beta.sys") + " -> " + TM("beta.sys") + "\n"
                "Warning  File already exists:  " + TM("shared.dat") + "\n" + kNine +
                "The source file is older than the existing file.\n" + kNine +
                "File copy cancelled:  " + D("Beta\\shared.dat") + "\n"
                "Merging  " + D("Beta\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") +
                "\n\nTextmode drivers complete " + TM() + "\n" + EndLine(),
            BuildOutput(r.out));
  std::map<std::string, std::string> files = Target();
  EXPECT_EQ("alpha shared", files["shared.dat"]);
  // The cancelled record stays in the model: the combined file lists it.
  EXPECT_NE(std::string::npos,
            ts::Lf(files["TxtSetup.oem"])
                .find("[Files.scsi.bk]\ndriver = d2, beta.sys, beta\n"
                      "catalog = d2, shared.dat\n"));
}

// A read-only file keeps the old set from being removed. The build stops
// there with result 2: no set is written among what is left of the old
// one, and the driver is not even read.
TEST_F(TextmodeTest, EdgeOldSetThatCannotBeRemoved) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX file modes";
#else
  const std::string tm = dir / "$OEM$/textmode";
  const std::string oldOem =
      "[scsi]\r\nold = \"Old\"\r\n[HardwareIds.scsi.old]\r\n"
      "id = \"PCI\\VEN_1234&DEV_0001\", \"old\"\r\n";
  ts::WriteFile(tm + "/TxtSetup.oem", oldOem);
  ts::WriteFile(tm + "/DrvInfo.ini", "[Main]\r\nDrivers = Old\r\n");
  ts::WriteFile(tm + "/stale.sys", "stale");
  ASSERT_EQ(0, chmod((tm + "/TxtSetup.oem").c_str(), 0444));
  Info("Alpha", "Textmode", "txtsetup.oem");
  Text("Alpha/txtsetup.oem",
       PlainOem("A", "ak", "Alpha", "alpha.sys", "alpha",
                "[HardwareIds.scsi.ak]\nid = \"PCI\\VEN_1234&DEV_0001\", \"alpha\"\n"));
  Bytes("Alpha/alpha.sys", "a");

  for (const char* verbose : {"/V:5", "/V:3"}) {
    SCOPED_TRACE(verbose);
    ts::WriteFile(tm + "/DrvInfo.ini", "[Main]\r\nDrivers = Old\r\n");
    ts::WriteFile(tm + "/stale.sys", "stale");
    ts::RunResult r = Build({verbose});
    EXPECT_EQ(2, r.exitCode);
    const std::string removal =
        "\nRemoving directory " + TM() + "\n"
        "Deleting " + TM("DrvInfo.ini") + "\n"
        "Deleting " + TM("stale.sys") + "\n"
        "Deleting " + TM("TxtSetup.oem") + "\n";
    EXPECT_EQ((verbose[3] == '5' ? removal : "") +
                  "Error   Unable to remove directory: " + TM() + "\n\n" + EndLine(),
              BuildOutput(r.out));
    EXPECT_EQ("", r.err);
    const std::map<std::string, std::string> expected{{"TxtSetup.oem", oldOem}};
    EXPECT_EQ(expected, Target());
  }
  chmod((tm + "/TxtSetup.oem").c_str(), 0644);
#endif
}

// A driver directory named only by a comma lists as two empty pieces,
// and an empty piece names no driver: the build finds none.
TEST_F(TextmodeTest, EdgeEmptyDriverNamesAreNoDrivers) {
  ts::MakeDirs(Native(","));

  ts::RunResult r = Build({});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("No Textmode drivers found.\n" + EndLine(), BuildOutput(r.out));
  EXPECT_EQ("", r.err);
  EXPECT_TRUE(ts::Exists(dir / "$OEM$/textmode"));
  EXPECT_TRUE(Target().empty());
}

}  // namespace
}  // namespace textmode_e2e
