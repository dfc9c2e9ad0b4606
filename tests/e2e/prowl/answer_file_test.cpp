// The answer file named by /A:, filled in after the textmode build: a new
// file, a file whose other lines are kept byte for byte, a rebuild that
// drops a driver, a set without textmode drivers, a file that cannot be
// written, and the command lines that do not allow the switch.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "scan_fixture.h"
#include "textmode_fixture.h"

namespace textmode_e2e {
namespace {

class AnswerFileTest : public TextmodeTest {
 protected:
  // Alpha: one component whose description holds a comma. Beta: two
  // components sharing one driver file.
  void TwoDrivers() const {
    Info("Alpha", "Textmode", "txtsetup.oem");
    Text("Alpha/txtsetup.oem",
         "[Disks]\nd1 = \"Alpha Disk\", \\alpha.sys, \\\n"
         "[scsi]\nALPHA = \"Alpha SATA Controller, Rev 2\"\n"
         "[Files.scsi.ALPHA]\ndriver = d1, alpha.sys, alpha\n"
         "inf = d1, alpha.inf\n");
    Bytes("Alpha/alpha.sys", "alpha");
    Bytes("Alpha/alpha.inf", "alpha inf");
    Info("Beta", "Textmode", "txtsetup.oem");
    Text("Beta/txtsetup.oem",
         "[Disks]\nd1 = \"Beta Disk\", \\beta.sys, \\\n"
         "[scsi]\nBETA = \"Beta RAID\"\nBETA2 = \"Beta RAID (second port)\"\n"
         "[Files.scsi.BETA]\ndriver = d1, beta.sys, beta\n"
         "[Files.scsi.BETA2]\ndriver = d1, BETA.SYS, beta\n");
    Bytes("Beta/beta.sys", "beta");
  }
  std::string Sif() const { return dir / "winnt.sif"; }
  std::string SifPath() const { return ts::WinPath(Sif()); }
  // A textmode-only build that updates winnt.sif, named relative to the
  // working directory (the program resolves it to an absolute path).
  ts::RunResult BuildWithAnswer(const std::string& verbose = "/V:3") const {
    return Build({"/A:winnt.sif", verbose});
  }
};

const std::string kTwoDriverSections =
    "[MassStorageDrivers]\r\n"
    "\"Alpha SATA Controller, Rev 2\" = \"OEM\"\r\n"
    "\"Beta RAID\" = \"OEM\"\r\n"
    "\"Beta RAID (second port)\" = \"OEM\"\r\n";
const std::string kTwoDriverBootFiles =
    "[OEMBootFiles]\r\n"
    "TxtSetup.oem\r\n"
    "alpha.sys\r\n"
    "alpha.inf\r\n"
    "beta.sys\r\n";

TEST_F(AnswerFileTest, NewFileIsCreated) {
  TwoDrivers();
  ts::RunResult r = BuildWithAnswer();
  EXPECT_EQ(0, r.exitCode);
  const std::string out = BuildOutput(r.out);
  const std::string tail = "\nTextmode drivers complete " + TM() +
                           "\n"
                           "Creating answer file " +
                           SifPath() + "\n" + EndLine();
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(tail, out.substr(out.size() - tail.size()));
  EXPECT_EQ("[Unattended]\r\nOemPreinstall = Yes\r\n\r\n" + kTwoDriverSections +
                "\r\n" + kTwoDriverBootFiles,
            ts::ReadFile(Sif()));
}

// Only the OEM lines, the boot file list and OemPreinstall change; every
// other line keeps its bytes (LF-only and unterminated lines get CR LF).
TEST_F(AnswerFileTest, OtherLinesAreKept) {
  TwoDrivers();
  ts::WriteFile(Sif(),
                "; answer file for the lab machines\r\n"
                "[Data]\r\n"
                "  AutoPartition=1\r\n"
                "MsDosInitiated=\"0\"\n"
                "\r\n"
                "[Unattended]\r\n"
                "  OemPreInstall = \"No\"   \r\n"
                "UnattendMode = FullUnattended\r\n"
                "\r\n"
                "[MassStorageDrivers]\r\n"
                "; the retail drivers stay\r\n"
                "\"IDE CD-ROM (ATAPI 1.2)/PCI IDE Controller\" = \"RETAIL\"\r\n"
                "\"Gone Adapter = old\"=\"oem\"\r\n"
                "Unquoted Adapter = OEM ; old driver\r\n"
                "\"Floppy\" = \"RETAIL\"\r\n"
                "\r\n"
                "; next: boot files\r\n"
                "[OEMBootFiles]\r\n"
                "old.sys\r\n"
                "TxtSetup.oem\r\n"
                "\r\n"
                "[GuiUnattended]\r\n"
                "TimeZone=85\r\n"
                "[massstoragedrivers]\r\n"
                "\"Second Stale\" = OEM\r\n"
                "\"Kept\" = \"RETAIL\"");
  ts::RunResult r = BuildWithAnswer("/V:1");
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(
      "; answer file for the lab machines\r\n"
      "[Data]\r\n"
      "  AutoPartition=1\r\n"
      "MsDosInitiated=\"0\"\r\n"
      "\r\n"
      "[Unattended]\r\n"
      "OemPreinstall = Yes\r\n"
      "UnattendMode = FullUnattended\r\n"
      "\r\n"
      "[MassStorageDrivers]\r\n"
      "; the retail drivers stay\r\n"
      "\"IDE CD-ROM (ATAPI 1.2)/PCI IDE Controller\" = \"RETAIL\"\r\n"
      "\"Floppy\" = \"RETAIL\"\r\n"
      "\"Alpha SATA Controller, Rev 2\" = \"OEM\"\r\n"
      "\"Beta RAID\" = \"OEM\"\r\n"
      "\"Beta RAID (second port)\" = \"OEM\"\r\n"
      "\r\n"
      "; next: boot files\r\n" +
          kTwoDriverBootFiles +
          "\r\n"
          "[GuiUnattended]\r\n"
          "TimeZone=85\r\n"
          "[massstoragedrivers]\r\n"
          "\"Kept\" = \"RETAIL\"\r\n",
      ts::ReadFile(Sif()));
}

// A second build without Beta takes its lines out again; a value that
// already says Yes is left as written.
TEST_F(AnswerFileTest, RebuildDropsTheLinesOfAGoneDriver) {
  TwoDrivers();
  ts::WriteFile(Sif(), "[Unattended]\r\noempreinstall=yes\r\n");
  ASSERT_EQ(0, BuildWithAnswer().exitCode);
  Info("Beta", "PnP", "beta.inf");
  ts::RunResult r = BuildWithAnswer();
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(
      "[Unattended]\r\noempreinstall=yes\r\n\r\n"
      "[MassStorageDrivers]\r\n"
      "\"Alpha SATA Controller, Rev 2\" = \"OEM\"\r\n"
      "\r\n"
      "[OEMBootFiles]\r\n"
      "TxtSetup.oem\r\n"
      "alpha.sys\r\n"
      "alpha.inf\r\n",
      ts::ReadFile(Sif()));
}

// A build that stops with result 2 still fills the answer file in, from
// the set as far as it was built; the result stays 2.
TEST_F(AnswerFileTest, FailedBuildStillUpdates) {
  TwoDrivers();
  Info("Zeta", "PnP", "zeta.inf", "1234", "5678");  // both systems lists
  ts::RunResult r = BuildWithAnswer("/V:0");
  EXPECT_EQ(2, r.exitCode);
  EXPECT_EQ("[Unattended]\r\nOemPreinstall = Yes\r\n\r\n" + kTwoDriverSections +
                "\r\n" + kTwoDriverBootFiles,
            ts::ReadFile(Sif()));
}

TEST_F(AnswerFileTest, NoTextmodeDriverEmptiesTheSections) {
  Info("Net", "PnP", "net.inf");
  ts::WriteFile(Sif(),
                "[MassStorageDrivers]\r\n"
                "\"Old\" = \"OEM\"\r\n"
                "\"Floppy\" = \"RETAIL\"\r\n"
                "[OEMBootFiles]\r\n"
                "TxtSetup.oem\r\n"
                "old.sys\r\n");
  ts::RunResult r = BuildWithAnswer();
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(
      "No Textmode drivers found.\n"
      "Updating answer file " +
          SifPath() + "\n" + EndLine(),
      BuildOutput(r.out));
  EXPECT_EQ(
      "[MassStorageDrivers]\r\n"
      "\"Floppy\" = \"RETAIL\"\r\n"
      "[OEMBootFiles]\r\n"
      "\r\n"
      "[Unattended]\r\n"
      "OemPreinstall = Yes\r\n",
      ts::ReadFile(Sif()));
}

TEST_F(AnswerFileTest, ReadOnlyFileIsLeftAlone) {
  TwoDrivers();
  const std::string old = "[Unattended]\r\nOemPreinstall = No\r\n";
  ts::WriteFile(Sif(), old);
  std::filesystem::permissions(Sif(), std::filesystem::perms(0444));
  ts::RunResult r = BuildWithAnswer();
  std::filesystem::permissions(Sif(), std::filesystem::perms(0644));
  EXPECT_EQ(2, r.exitCode);
  const std::string out = BuildOutput(r.out);
  const std::string tail = "Updating answer file " + SifPath() +
                           "\n"
                           "Error   Unable to write file: " +
                           SifPath() + "\n\n" + EndLine();
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(tail, out.substr(out.size() - tail.size()));
  EXPECT_EQ(old, ts::ReadFile(Sif()));
  // Nothing beside it: no temporary file is left.
  std::vector<std::string> top;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    top.push_back(e.path().filename().string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ((std::vector<std::string>{"$OEM$", "winnt.sif"}), top);
}

// Something at the answer file's name that is no readable file (here a
// FIFO) is never opened: the read error, exit 2, the entry left alone.
TEST_F(AnswerFileTest, SpecialFileIsNotOpened) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a FIFO";
#else
  TwoDrivers();
  ASSERT_EQ(0, mkfifo(Sif().c_str(), 0644));
  ts::RunResult r = BuildWithAnswer();
  EXPECT_EQ(2, r.exitCode);
  const std::string out = BuildOutput(r.out);
  const std::string tail = "\nTextmode drivers complete " + TM() +
                           "\n"
                           "Error   Unable to read file: " +
                           SifPath() + "\n\n" + EndLine();
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(tail, out.substr(out.size() - tail.size()));
  struct stat st;
  ASSERT_EQ(0, lstat(Sif().c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
#endif
}

// The switch is allowed wherever a textmode build runs, and is a usage
// error everywhere else; it does not appear in the usage text.
TEST_F(AnswerFileTest, CommandLines) {
  TwoDrivers();
  const std::string plain = ts::WinPath(dir / "plain/Drivers");
  ts::MakeDirs(dir / "plain/Drivers");
  const std::string full = "[Unattended]\r\nOemPreinstall = Yes\r\n\r\n" +
                           kTwoDriverSections + "\r\n" + kTwoDriverBootFiles;
  const std::string none = "[Unattended]\r\nOemPreinstall = Yes\r\n";
  struct Row {
    std::vector<std::string> args;
    int exitCode;
    std::string file;  // the answer file after the run; none for a usage error
  } rows[] = {
      {{D(), "/A:winnt.sif", "/S"}, 1, ""},
      {{D(), "/SS", "/A:winnt.sif"}, 1, ""},
      {{D(), "/A:winnt.sif", "/O:all.ini"}, 1, ""},
      {{plain, "/A:winnt.sif"}, 1, ""},        // no $OEM$: the run is Scan Only
      {{plain, "/T", "/A:winnt.sif"}, 1, ""},  // the same with /T
      {{D(), "/A:"}, 1, ""},                   // no file named
      {{D(), "/A:winnt.sif", "/V:0"}, 0, full},
      {{D(), "/T", "/a:winnt.sif", "/V:0"}, 0, full},
      // An empty tree outside $OEM$ with a named target: a build without
      // drivers.
      {{plain, "/T:" + ts::WinPath(dir / "plain/textmode"), "/A:winnt.sif",
        "/V:0"},
       0,
       none},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.back());
    std::filesystem::remove(Sif());
    ts::RunResult r = ts::Run(ts::ProwlExe(), row.args, dir.path());
    EXPECT_EQ(row.exitCode, r.exitCode);
    if (row.exitCode == 1) {
      EXPECT_EQ(scan_fixture::Usage(), r.out);
      EXPECT_FALSE(ts::Exists(Sif()));
    } else {
      EXPECT_EQ("", r.out);
      EXPECT_EQ(row.file, ts::ReadFile(Sif()));
    }
  }
}

}  // namespace
}  // namespace textmode_e2e
