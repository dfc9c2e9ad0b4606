// A driver with a Windows 2000 and a Windows 2003 variant on disks of their
// own: the Windows version decides which variants are taken.
#include "textmode_fixture.h"

namespace textmode_e2e {
namespace {

const char* kRaidOem = R"(; two variants, one disk each
[Disks]
d1 = "Disk 2000", \raid.tag, \W2K
d2 = "Disk 2003", \raid.tag, \W2K3

[Defaults]
scsi = R2K

[scsi]
R2K = "Raid 2000"
R2K3 = "Raid 2003"

[Files.scsi.R2K]
driver = d1, raid.sys, raid
inf = d1, OEMSETUP.INF

[Files.scsi.R2K3]
driver = d2, raid.sys, raid
inf = d2, OEMSETUP.INF

[HardwareIds.scsi.R2K]
id = "PCI\VEN_1234&DEV_0001", "raid"

[HardwareIds.scsi.R2K3]
id = "PCI\VEN_1234&DEV_0001", "raid"
)";

class VariantsTest : public TextmodeTest {
 protected:
  void SetUp() override {
    Info("Raid", "Textmode", "txtsetup.oem");
    Text("Raid/txtsetup.oem", kRaidOem);
    Bytes("Raid/W2K/raid.sys", sys2k);
    Bytes("Raid/W2K/OEMSETUP.INF", inf2k);
    Bytes("Raid/W2K3/raid.sys", sys2k3);
    Bytes("Raid/W2K3/OEMSETUP.INF", inf2k3);
  }
  const std::string sys2k = Versioned("raid 2000", "5.0.0.1");
  const std::string sys2k3 = Versioned("raid 2003", "5.2.0.1");
  const std::string inf2k = Versioned("inf 2000", "1.0.0.0");
  const std::string inf2k3 = Versioned("inf 2003", "1.0.0.0");
};

// Under Windows 2003 only '\W2K3' scores, so the 2000 component goes.
TEST_F(VariantsTest, Windows2003TakesOnlyItsVariant) {
  ts::RunResult r = Build({"/W:1"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("\nBuilding textmode drivers " + TM() + "\n"
            "\nProcessing textmode driver " + D("Raid\\txtsetup.oem") + "\n\n"
            "Copying  " + D("Raid\\W2K3\\raid.sys") + " -> " + TM("raid.sys") + "\n"
            "Renaming " + D("Raid\\W2K3\\OEMSETUP.INF") + " -> " + TM("raid.inf") + "\n"
            "Merging  " + D("Raid\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") + "\n"
            "\nTextmode drivers complete " + TM() + "\n" + EndLine(),
            BuildOutput(r.out));
  const std::string oem =
      OemHeader() + OemBlock("Section:  Disks") + "[Disks]\n"
      "d1 = \"Disk 2003\", \\raid.sys, \\\n" +
      OemBlock("Section:  Defaults") + "[Defaults]\nscsi = R2K3\n" +
      OemBlock("Section:  scsi") + "[scsi]\nR2K3 = \"Raid 2003\"\n" +
      OemBlock("\"Raid 2003\"") +
      "[Files.scsi.R2K3]\ndriver = d1, raid.sys, raid\ninf = d1, raid.inf\n"
      "\n\n[HardwareIds.scsi.R2K3]\nid = \"PCI\\VEN_1234&DEV_0001\", \"raid\"\n"
      "\n";
  const std::map<std::string, std::string> expected{
      {"DrvInfo.ini",
       ts::Crlf(InfoBanner() + "\n[Main]\nDrivers = Raid\n" +
                InfoDriver("Raid", "R2K3"))},
      {"TxtSetup.oem", ts::Crlf(oem)},
      {"raid.inf", inf2k3},
      {"raid.sys", sys2k3},
  };
  EXPECT_EQ(expected, Target());
}

// For Windows 2000 and XP '\W2K' scores 1 and '\W2K3' 0: the "2K" that
// begins "2K3" names Windows 2003, not 2000. So only the 2000 component
// stays, and the 2003 files are never copied.
TEST_F(VariantsTest, Windows2000AndXpTakeOnlyThe2000Variant) {
  for (const char* version : {"/W:0", "/W:2", "/W:3"}) {
    SCOPED_TRACE(version);
    ts::RunResult r = Build({version});
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ("\nBuilding textmode drivers " + TM() + "\n"
              "\nProcessing textmode driver " + D("Raid\\txtsetup.oem") + "\n\n"
              "Copying  " + D("Raid\\W2K\\raid.sys") + " -> " + TM("raid.sys") + "\n"
              "Renaming " + D("Raid\\W2K\\OEMSETUP.INF") + " -> " + TM("raid.inf") + "\n"
              "Merging  " + D("Raid\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") + "\n"
              "\nTextmode drivers complete " + TM() + "\n" + EndLine(),
              BuildOutput(r.out));
    const std::string oem =
        OemHeader() + OemBlock("Section:  Disks") + "[Disks]\n"
        "d1 = \"Disk 2000\", \\raid.sys, \\\n" +
        OemBlock("Section:  Defaults") + "[Defaults]\nscsi = R2K\n" +
        OemBlock("Section:  scsi") + "[scsi]\nR2K = \"Raid 2000\"\n" +
        OemBlock("\"Raid 2000\"") +
        "[Files.scsi.R2K]\ndriver = d1, raid.sys, raid\ninf = d1, raid.inf\n"
        "\n\n[HardwareIds.scsi.R2K]\nid = \"PCI\\VEN_1234&DEV_0001\", \"raid\"\n"
        "\n";
    const std::map<std::string, std::string> expected{
        {"DrvInfo.ini",
         ts::Crlf(InfoBanner() + "\n[Main]\nDrivers = Raid\n" +
                  InfoDriver("Raid", "R2K"))},
        {"TxtSetup.oem", ts::Crlf(oem)},
        {"raid.inf", inf2k},
        {"raid.sys", sys2k},
    };
    EXPECT_EQ(expected, Target());
  }
}

// The build deletes the old set first, so a second run gives the same
// directory; a link left inside the old set is removed, never followed.
TEST_F(VariantsTest, SecondRunGivesTheSameSetAndSparesLinkTargets) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX symbolic links";
#else
  ASSERT_EQ(0, Build({"/W:1"}).exitCode);
  const std::map<std::string, std::string> first = Target();
  ASSERT_EQ(4u, first.size());

  ts::WriteFile(dir / "outside/keep.txt", "keep");
  ts::WriteFile(dir / "outside.txt", "file");
  const std::string tm = dir / "$OEM$/textmode";
  ASSERT_EQ(0, symlink((dir / "outside").c_str(), (tm + "/dirlink").c_str()));
  ASSERT_EQ(0, symlink((dir / "outside.txt").c_str(), (tm + "/filelink").c_str()));
  ts::WriteFile(tm + "/stale.sys", "old");

  ts::RunResult r = Build({"/W:1", "/V:5"});
  EXPECT_EQ(0, r.exitCode);
  const std::string out = BuildOutput(r.out);
  const std::string removal =
      "\nRemoving directory " + TM() + "\n"
      "Removing " + TM("dirlink") + "\n\n"
      "Deleting " + TM("DrvInfo.ini") + "\n"
      "Deleting " + TM("filelink") + "\n"
      "Deleting " + TM("raid.inf") + "\n"
      "Deleting " + TM("raid.sys") + "\n"
      "Deleting " + TM("stale.sys") + "\n"
      "Deleting " + TM("TxtSetup.oem") + "\n"
      "Removing " + TM() + "\n\n"
      "\nMaking directory " + TM() + "\n";
  EXPECT_EQ(removal, out.substr(0, removal.size()));
  EXPECT_EQ(first, Target());
  EXPECT_EQ("keep", ts::ReadFile(dir / "outside/keep.txt"));
  EXPECT_EQ("file", ts::ReadFile(dir / "outside.txt"));
#endif
}

}  // namespace
}  // namespace textmode_e2e
