// The model's own listings inside a two-driver build at the highest levels:
// every read of a txtsetup.oem, the PCI check's read of the combined file,
// each component removal and each merge print their listing where the build
// makes them, between the build's own lines.
#include "textmode_fixture.h"

namespace textmode_e2e {
namespace {

// Drives one build over two small drivers, A and B, and compares the whole console output with
// listings written out by hand. A offers the same a.sys and service asvc from two directories, so
// the /W:1 build has a component to remove. B then reuses A's key a3 and disk tag d1, so the merge
// has to rename both. The expected listings follow the model from each read, through the cut, to
// the combined file, so changing a line in either text means changing every later listing that
// carries it.
const char* kAOem = R"oem([Disks]
disk1 = "A 2000", \a.tag, \W2K
disk2 = "A 2003", \a.tag, \W2K3

[scsi]
a2k = "A Two"
a3 = "A Three"

[Files.scsi.a2k]
driver = disk1, a.sys, asvc

[Files.scsi.a3]
driver = disk2, a.sys, asvc
inf = disk2, OEMSETUP.INF

[Config.asvc]
value = x

[HardwareIds.scsi.a3]
id = "PCI\VEN_1&DEV_2", "asvc"
)oem";

// B has no inf, config or hardware id lines, so its listings hold only disk, scsi and file
// entries.
const char* kBOem = R"oem([Disks]
d1 = "B", \b.tag, \

[scsi]
a3 = "B"

[Files.scsi.a3]
driver = d1, b.sys, b
)oem";

// The output is compared as one string, so an extra, missing or moved listing fails the test.
TEST_F(TextmodeTest, MultiVerboseListingsFollowTheBuildSteps) {
  Info("A", "Textmode", "txtsetup.oem");
  Text("A/txtsetup.oem", kAOem);
  // Both a.sys files exist, so a2k is dropped for its directory and not for a missing file.
  Bytes("A/W2K/a.sys", "a 2000");
  Bytes("A/W2K3/a.sys", "a 2003");
  Bytes("A/W2K3/OEMSETUP.INF", "a inf");
  Info("B", "Textmode", "txtsetup.oem");
  Text("B/txtsetup.oem", kBOem);
  Bytes("B/b.sys", "b");

  // The debug form of the verbose switch: debug4 is level 9.
  ts::RunResult r = Build({"/W:1", "/V:debug4"});
  EXPECT_EQ(0, r.exitCode);

  // An empty model still prints two newlines, which is what listing("") expects for A's merge,
  // when nothing has been combined yet.
  auto listing = [](const std::string& lines) { return "\n" + lines + "\n"; };
  // Reading already normalizes the text: disk1 becomes d1, the tag \a.tag becomes \a.sys, and
  // OEMSETUP.INF becomes a.inf after the driver beside it.
  const std::string aRead =
      "sDisk[0] = 'd1 = \"A 2000\", \\a.sys, \\W2K'\n"
      "sDisk[1] = 'd2 = \"A 2003\", \\a.sys, \\W2K3'\n"
      "sScsi[0] = 'a2k = \"A Two\"'\nsScsi[1] = 'a3 = \"A Three\"'\n"
      "sFile[0].a2k = 'driver = d1, a.sys, asvc'\n"
      "sFile[1].a3 = 'driver = d2, a.sys, asvc'\n"
      "sFile[2].a3 = 'inf = d2, a.inf'\n"
      "sConfig[0].asvc = 'value = x'\n"
      "sHardwareId[0].a3 = 'id = \"PCI\\VEN_1&DEV_2\", \"asvc\"'\n";
  // Removing a2k also drops its disk, so "A 2003" moves from d2 to d1 and the file indexes close
  // up from 1 and 2 to 0 and 1. The asvc config stays, as a3 still names that service.
  const std::string aCut =
      "sDisk[0] = 'd1 = \"A 2003\", \\a.sys, \\W2K3'\n"
      "sScsi[0] = 'a3 = \"A Three\"'\n"
      "sFile[0].a3 = 'driver = d1, a.sys, asvc'\n"
      "sFile[1].a3 = 'inf = d1, a.inf'\n"
      "sConfig[0].asvc = 'value = x'\n"
      "sHardwareId[0].a3 = 'id = \"PCI\\VEN_1&DEV_2\", \"asvc\"'\n";
  // The combined file after A: its disk is written as the root.
  const std::string setA =
      "sDisk[0] = 'd1 = \"A 2003\", \\a.sys, \\'\n"
      "sScsi[0] = 'a3 = \"A Three\"'\n"
      "sFile[0].a3 = 'driver = d1, a.sys, asvc'\n"
      "sFile[1].a3 = 'inf = d1, a.inf'\n"
      "sConfig[0].asvc = 'value = x'\n"
      "sHardwareId[0].a3 = 'id = \"PCI\\VEN_1&DEV_2\", \"asvc\"'\n";
  // A's entries keep their places and B's follow. B's d1 becomes d2, in its driver line too, and
  // its key a3 becomes a32 in both the scsi and file entries.
  const std::string setAB =
      "sDisk[0] = 'd1 = \"A 2003\", \\a.sys, \\'\n"
      "sDisk[1] = 'd2 = \"B\", \\b.sys, \\'\n"
      "sScsi[0] = 'a3 = \"A Three\"'\nsScsi[1] = 'a32 = \"B\"'\n"
      "sFile[0].a3 = 'driver = d1, a.sys, asvc'\n"
      "sFile[1].a3 = 'inf = d1, a.inf'\n"
      "sFile[2].a32 = 'driver = d2, b.sys, b'\n"
      "sConfig[0].asvc = 'value = x'\n"
      "sHardwareId[0].a3 = 'id = \"PCI\\VEN_1&DEV_2\", \"asvc\"'\n";
  // B still has its own d1 and a3 here, because renaming happens in the merge and not on reading.
  const std::string bRead =
      "sDisk[0] = 'd1 = \"B\", \\b.sys, \\'\nsScsi[0] = 'a3 = \"B\"'\n"
      "sFile[0].a3 = 'driver = d1, b.sys, b'\n";

  // The combined file is read once for A, at its merge, but twice for B: before copying and again
  // at the merge.
  EXPECT_EQ("\nMaking directory " + TM() + "\n" +
                "Reading driver information file " + D("A\\DrvInfo.ini") + "\n" +
                "\nBuilding textmode drivers " + TM() + "\n" +
                "\nProcessing textmode driver " + D("A\\txtsetup.oem") + "\n\n" +
                "Txtsetup.oem information.\n" + listing(aRead) +
                "Txtsetup.oem information before driver file is removed.\n" +
                listing(aRead) +
                "Txtsetup.oem information after driver file is removed.\n" +
                listing(aCut) +
                "Copying  " + D("A\\W2K3\\a.sys") + " -> " + TM("a.sys") + "\n" +
                "Renaming " + D("A\\W2K3\\OEMSETUP.INF") + " -> " + TM("a.inf") + "\n" +
                "Merging  " + D("A\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") + "\n" +
                "Txtsetup.oem information.\n" + listing("") +
                "Txtsetup.oem information before merge.\n" + listing("") +
                "Txtsetup.oem information after merge.\n" + listing(setA) +
                "\nCreating " + TM("DrvInfo.ini") + "\n\n" +
                "Reading driver information file " + D("B\\DrvInfo.ini") + "\n" +
                "\nProcessing textmode driver " + D("B\\txtsetup.oem") + "\n\n" +
                "Txtsetup.oem information.\n" + listing(bRead) +
                // The PCI check reads the combined file although B has no ids.
                "Txtsetup.oem information.\n" + listing(setA) +
                "Copying  " + D("B\\b.sys") + " -> " + TM("b.sys") + "\n" +
                "Merging  " + D("B\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") + "\n" +
                "Txtsetup.oem information.\n" + listing(setA) +
                "Txtsetup.oem information before merge.\n" + listing(setA) +
                "Txtsetup.oem information after merge.\n" + listing(setAB) +
                "\n\nTextmode drivers complete " + TM() + "\n" + EndLine(),
            BuildOutput(r.out));
}

}  // namespace
}  // namespace textmode_e2e
