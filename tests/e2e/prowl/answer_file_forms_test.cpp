// The answer file named by /A: for the forms of files met in practice: a
// [scsi] description followed by a service name, a HAL driver whose
// oemsetup.inf shares the set with another driver's .sys file, an answer
// file saved as UTF-16 and one that begins with a UTF-8 byte order mark.
#include <algorithm>

#include "textmode_fixture.h"

namespace textmode_e2e {
namespace {

class AnswerFileFormsTest : public TextmodeTest {
 protected:
  std::string Sif() const { return dir / "winnt.sif"; }
  std::string SifPath() const { return ts::WinPath(Sif()); }
  ts::RunResult BuildWithAnswer(const std::string& verbose = "/V:3") const {
    return Build({"/A:winnt.sif", verbose});
  }
  // Acme: its description holds a comma and an "=", and a service name
  // follows it, as many vendor files write it.
  void Acme() const {
    Info("Acme", "Textmode", "txtsetup.oem");
    Text("Acme/txtsetup.oem",
         "[Disks]\nd1 = \"Acme Disk\", \\acmeraid.sys, \\\n"
         "[scsi]\n"
         "ACMERAID_XP = \"Acme RAID Controller, Model 5 (x=2) for Windows "
         "XP\", acmeraid\n"
         "[Files.scsi.ACMERAID_XP]\ndriver = d1, acmeraid.sys, acmeraid\n");
    Bytes("Acme/acmeraid.sys", "acme");
  }
  void Beta() const {
    Info("Beta", "Textmode", "txtsetup.oem");
    Text("Beta/txtsetup.oem",
         "[Disks]\nd1 = \"Beta Disk\", \\beta.sys, \\\n"
         "[scsi]\nBETA = \"Beta RAID\"\n"
         "[Files.scsi.BETA]\ndriver = d1, beta.sys, beta\n");
    Bytes("Beta/beta.sys", "beta");
  }
  // The names of the files of the textmode directory.
  std::vector<std::string> TargetNames() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Target()) names.push_back(name);
    return names;
  }
};

// The OEM line names the description alone; a rebuild without the driver
// takes it out again, together with the unbalanced line an earlier build
// wrote for it.
TEST_F(AnswerFileFormsTest, DescriptionWithAServiceName) {
  Acme();
  Beta();
  const std::string earlier =
      "\"Acme RAID Controller, Model 5 (x=2) for Windows XP\", acmeraid\" = "
      "\"OEM\"\r\n";
  ts::WriteFile(Sif(),
                "[MassStorageDrivers]\r\n\"Floppy\" = \"RETAIL\"\r\n" +
                    earlier + "[Unattended]\r\nOemPreinstall = Yes\r\n");
  ASSERT_EQ(0, BuildWithAnswer("/V:0").exitCode);
  EXPECT_EQ(
      "[MassStorageDrivers]\r\n\"Floppy\" = \"RETAIL\"\r\n"
      "\"Acme RAID Controller, Model 5 (x=2) for Windows XP\" = \"OEM\"\r\n"
      "\"Beta RAID\" = \"OEM\"\r\n"
      "[Unattended]\r\nOemPreinstall = Yes\r\n\r\n"
      "[OEMBootFiles]\r\nTxtSetup.oem\r\nacmeraid.sys\r\nbeta.sys\r\n",
      ts::ReadFile(Sif()));

  Info("Acme", "Manual", "");
  ASSERT_EQ(0, BuildWithAnswer("/V:0").exitCode);
  EXPECT_EQ(
      "[MassStorageDrivers]\r\n\"Floppy\" = \"RETAIL\"\r\n"
      "\"Beta RAID\" = \"OEM\"\r\n"
      "[Unattended]\r\nOemPreinstall = Yes\r\n\r\n"
      "[OEMBootFiles]\r\nTxtSetup.oem\r\nbeta.sys\r\n",
      ts::ReadFile(Sif()));
}

// A HAL driver's oemsetup.inf and another driver's RAID.sys: the set
// holds oemsetup.inf under that name, as TxtSetup.oem says, and the boot
// files are the names of TxtSetup.oem, each a file of the set. The read of
// the set prints no listing of it, even at the listing levels.
TEST_F(AnswerFileFormsTest, BootFilesAreTheFilesOfTheSet) {
  Info("Hal", "Textmode", "txtsetup.oem", "None");
  Text("Hal/txtsetup.oem",
       "[Disks]\nd1 = \"Hal Disk\", \\halacme.dll, \\\n"
       "d2 = \"Hal Setup Disk\", \\oemsetup.inf, \\\n"
       "[computer]\nHALACME = \"Acme Multiprocessor PC\"\n"
       "[Files.computer.HALACME]\nhal = d1, halacme.dll\n"
       "inf = d2, oemsetup.inf\n");
  Bytes("Hal/halacme.dll", "hal");
  Bytes("Hal/oemsetup.inf", "hal inf");
  Info("Raid", "Textmode", "txtsetup.oem");
  Text("Raid/txtsetup.oem",
       "[Disks]\nd1 = \"Raid Disk\", \\RAID.sys, \\\n"
       "[scsi]\nRAID = \"Acme RAID\"\n"
       "[Files.scsi.RAID]\ndriver = d1, RAID.sys, raid\n");
  Bytes("Raid/RAID.sys", "raid");

  ts::RunResult r = BuildWithAnswer("/V:debug3");
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ((std::vector<std::string>{"DrvInfo.ini", "RAID.sys",
                                      "TxtSetup.oem", "halacme.dll",
                                      "oemsetup.inf"}),
            TargetNames());
  const std::string sif = ts::ReadFile(Sif());
  EXPECT_EQ(
      "[Unattended]\r\nOemPreinstall = Yes\r\n\r\n"
      "[MassStorageDrivers]\r\n\"Acme RAID\" = \"OEM\"\r\n\r\n"
      "[OEMBootFiles]\r\nTxtSetup.oem\r\nRAID.sys\r\nhalacme.dll\r\n"
      "oemsetup.inf\r\n",
      sif);
  // Every boot file is a file of the set.
  const std::vector<std::string> names = TargetNames();
  const size_t boot = sif.find("[OEMBootFiles]\r\n");
  ASSERT_NE(std::string::npos, boot);
  std::string rest = sif.substr(boot + 16);
  for (size_t end; (end = rest.find("\r\n")) != std::string::npos;
       rest = rest.substr(end + 2)) {
    const std::string name = rest.substr(0, end);
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name))
        << name;
  }
  const std::string complete = "Textmode drivers complete " + TM() + "\n";
  const size_t at = r.out.find(complete);
  ASSERT_NE(std::string::npos, at);
  EXPECT_EQ(complete + "Creating answer file " + SifPath() + "\n" + EndLine(),
            r.out.substr(at));
}

// A UTF-16 answer file is refused and left as it is.
TEST_F(AnswerFileFormsTest, Utf16FileIsRefused) {
  Beta();
  const std::string utf16 =
      "\xFF\xFE" + Utf16("[Unattended]\r\nOemPreinstall = No\r\n");
  ts::WriteFile(Sif(), utf16);
  ts::RunResult r = BuildWithAnswer("/V:1");
  EXPECT_EQ(2, r.exitCode);
  EXPECT_EQ(
      "\nBuilding textmode drivers " + TM() +
          "\nTextmode drivers complete " + TM() +
          "\nError   Answer file is not a text file: " + SifPath() + "\n\n" +
          EndLine(),
      r.out.substr(r.out.find("\nBuilding")));
  EXPECT_EQ(utf16, ts::ReadFile(Sif()));
}

// A UTF-8 byte order mark stays in front of the first line, whose header
// is found behind it.
TEST_F(AnswerFileFormsTest, ByteOrderMarkStaysInFront) {
  Beta();
  ts::WriteFile(Sif(), "\xEF\xBB\xBF[Unattended]\r\nOemPreinstall = No\r\n");
  ts::RunResult r = BuildWithAnswer();
  EXPECT_EQ(0, r.exitCode);
  EXPECT_NE(std::string::npos,
            r.out.find("\nUpdating answer file " + SifPath() + "\n"));
  EXPECT_EQ(
      "\xEF\xBB\xBF[Unattended]\r\nOemPreinstall = Yes\r\n\r\n"
      "[MassStorageDrivers]\r\n\"Beta RAID\" = \"OEM\"\r\n\r\n"
      "[OEMBootFiles]\r\nTxtSetup.oem\r\nbeta.sys\r\n",
      ts::ReadFile(Sif()));
}

}  // namespace
}  // namespace textmode_e2e
