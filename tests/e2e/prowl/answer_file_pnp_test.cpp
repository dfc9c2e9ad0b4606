// OemPnPDriversPath in the answer file named by /A:, for a driver tree in
// $OEM$\$1 (which setup copies to the system drive): the PnP drivers of the
// build in its order, each relative to the system drive; the machine type
// filter; a line replaced and removed; entries setup cannot take; a value
// longer than Windows 2000 reads; a build stopped by a driver; and a tree
// outside $OEM$\$1, whose line is left alone.
#include <filesystem>

#include "textmode_fixture.h"

namespace textmode_e2e {
namespace {

class AnswerFilePnPTest : public ::testing::Test {
 protected:
  std::string Native(const std::string& rel) const {
    return dir / (root + "/" + rel);
  }
  std::string D() const { return ts::WinPath(dir / root); }
  std::string TM() const { return ts::WinPath(dir / "$OEM$/textmode"); }
  std::string Sif() const { return dir / "winnt.sif"; }
  std::string SifPath() const { return ts::WinPath(Sif()); }

  void Info(const std::string& driver, const std::string& mode,
            const std::string& path, const std::string& supported = "All",
            const std::string& unsupported = "") const {
    ts::WriteFile(Native(driver + "/DrvInfo.ini"),
                  ts::Crlf("[Driver Information]\nInstallation Mode = " + mode +
                           "\nPath = " + path + "\nSupported Systems = " +
                           supported + "\nUnsupported Systems = " +
                           unsupported + "\n"));
  }
  // Raid: a textmode driver, so that the set is not empty. Net, Video
  // (its information file in Win2k\x86) and Modem (for machine type 5678
  // only): PnP drivers.
  void Tree() const {
    Info("Raid", "Textmode", "txtsetup.oem");
    ts::WriteFile(Native("Raid/txtsetup.oem"),
                  ts::Crlf("[Disks]\nd1 = \"Raid Disk\", \\raid.sys, \\\n"
                           "[scsi]\nRAID = \"Acme RAID\", raid\n"
                           "[Files.scsi.RAID]\ndriver = d1, raid.sys, raid\n"));
    ts::WriteFile(Native("Raid/raid.sys"), "raid");
    Info("Net", "PnP", "");
    Info("Video", "pnp", "Win2k\\x86");
    Info("Modem", "PnP", "", "5678");
    Info("Tools", "Executable", "setup.exe");
  }
  ts::RunResult Build(std::vector<std::string> switches) const {
    std::vector<std::string> args{D(), "/T", "/A:winnt.sif"};
    for (std::string& s : switches) args.push_back(std::move(s));
    return ts::Run(ts::ProwlExe(), args, dir.path());
  }
  // What the run printed from the end of the build on.
  static std::string Tail(const std::string& out) {
    const size_t at = out.find("Textmode drivers complete ");
    return at == std::string::npos ? "<no end of build in>\n" + out
                                   : out.substr(at);
  }
  std::string EndOfBuild() const {
    return "Textmode drivers complete " + TM() + "\n";
  }
  static std::string EndLine() { return "\n" + kProgram + " complete.\n"; }

  static inline const std::string kRest =
      "\r\n[MassStorageDrivers]\r\n\"Acme RAID\" = \"OEM\"\r\n\r\n"
      "[OEMBootFiles]\r\nTxtSetup.oem\r\nraid.sys\r\n";

  ts::TempDir dir;
  // The driver tree, below dir.
  std::string root = "$OEM$/$1/Drivers";
};

// The drivers of $OEM$\$1\Drivers in the build's order; the textmode set
// still goes to $OEM$\textmode.
TEST_F(AnswerFilePnPTest, PnPDriversAreListed) {
  Tree();
  ts::RunResult r = Build({});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_NE(std::string::npos, r.out.find("\nTextmode Path = " + TM() + "\n"));
  EXPECT_EQ(EndOfBuild() + "Creating answer file " + SifPath() + "\n" +
                EndLine(),
            Tail(r.out));
  EXPECT_EQ(
      "[Unattended]\r\nOemPreinstall = Yes\r\n"
      "OemPnPDriversPath = "
      "\"Drivers\\Modem;Drivers\\Net;Drivers\\Video\\Win2k\\x86\"\r\n" +
          kRest,
      ts::ReadFile(Sif()));
}

// The entries begin with the driver tree's path below $1, none when the
// tree is $1 itself; the set is $OEM$'s in every case.
TEST_F(AnswerFilePnPTest, EntriesFollowTheTreeBelowTheSystemDrive) {
  const std::pair<std::string, std::string> rows[] = {
      {"$OEM$/$1", "Modem;Net;Video\\Win2k\\x86"},
      {"$oem$/$1/Drivers/Lan",
       "Drivers\\Lan\\Modem;Drivers\\Lan\\Net;Drivers\\Lan\\Video\\Win2k\\x86"},
  };
  for (const auto& [tree, value] : rows) {
    SCOPED_TRACE(tree);
    root = tree;
    Tree();
    std::filesystem::remove(Sif());
    ts::RunResult r = Build({"/V:3"});
    EXPECT_EQ(0, r.exitCode);
    const std::string oem = tree.substr(0, 5);
    EXPECT_NE(std::string::npos,
              r.out.find("\nTextmode Path = " +
                         ts::WinPath(dir / (oem + "/textmode")) + "\n"));
    EXPECT_EQ(
        "[Unattended]\r\nOemPreinstall = Yes\r\n"
        "OemPnPDriversPath = \"" + value + "\"\r\n" + kRest,
        ts::ReadFile(Sif()));
  }
}

// The machine type filter leaves out what it leaves out of the build.
TEST_F(AnswerFilePnPTest, MachineTypeFilter) {
  Tree();
  ASSERT_EQ(0, Build({"/M:1234", "/V:0"}).exitCode);
  EXPECT_EQ(
      "[Unattended]\r\nOemPreinstall = Yes\r\n"
      "OemPnPDriversPath = \"Drivers\\Net;Drivers\\Video\\Win2k\\x86\"\r\n" +
          kRest,
      ts::ReadFile(Sif()));
}

// An existing line is replaced where it stands; once no driver is PnP, it
// goes.
TEST_F(AnswerFilePnPTest, ExistingLineReplacedThenRemoved) {
  Tree();
  ts::WriteFile(Sif(),
                "[Unattended]\r\nOemPnPDriversPath=Drivers\\Old\r\n"
                "UnattendMode = FullUnattended\r\nOemPreinstall = Yes\r\n");
  ASSERT_EQ(0, Build({"/M:1234", "/V:0"}).exitCode);
  EXPECT_EQ(
      "[Unattended]\r\n"
      "OemPnPDriversPath = \"Drivers\\Net;Drivers\\Video\\Win2k\\x86\"\r\n"
      "UnattendMode = FullUnattended\r\nOemPreinstall = Yes\r\n" +
          kRest,
      ts::ReadFile(Sif()));

  for (const char* driver : {"Net", "Video", "Modem"})
    Info(driver, "Manual", "");
  ASSERT_EQ(0, Build({"/V:0"}).exitCode);
  EXPECT_EQ(
      "[Unattended]\r\n"
      "UnattendMode = FullUnattended\r\nOemPreinstall = Yes\r\n" +
          kRest,
      ts::ReadFile(Sif()));
}

// An entry that setup cannot take is left out with a warning at level 1;
// the run still succeeds.
TEST_F(AnswerFilePnPTest, UnlistableEntriesAreLeftOut) {
  Info("Net", "PnP", "");
  Info("Odd;Name", "PnP", "");
  Info("Up", "PnP", "..\\Net");
  Info("Rooted", "PnP", "\\Win2k");
  ts::RunResult r = Build({"/V:1"});
  EXPECT_EQ(0, r.exitCode);
  const std::string warning =
      "Warning  PnP driver path cannot be listed in OemPnPDriversPath: ";
  EXPECT_EQ("No Textmode drivers found.\n" + warning + "Drivers\\Odd;Name\n" +
                warning + "Drivers\\Rooted\\\\Win2k\n" + warning +
                "Drivers\\Up\\..\\Net\n" + EndLine(),
            r.out.substr(r.out.find("No Textmode")));
  EXPECT_EQ(
      "[Unattended]\r\nOemPreinstall = Yes\r\n"
      "OemPnPDriversPath = \"Drivers\\Net\"\r\n",
      ts::ReadFile(Sif()));
}

// Ten entries of 38 characters and nine separators make 389: more than
// Windows 2000 setup reads (a warning, the value still written whole), less
// than Windows XP's 4096.
TEST_F(AnswerFilePnPTest, ValueLongerThanWindows2000Reads) {
  std::string value;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "PlugAndPlayNetworkAdapter_" + std::to_string(i) +
                             "_AB";  // 30 characters
    Info(name, "PnP", "");
    value += (i ? ";Drivers\\" : "Drivers\\") + name;
  }
  ASSERT_EQ(389u, value.size());
  const std::string file = "[Unattended]\r\nOemPreinstall = Yes\r\n"
                           "OemPnPDriversPath = \"" + value + "\"\r\n";
  struct Row {
    std::string windows;
    std::string warning;
  } rows[] = {
      {"/W:0",
       "Warning  OemPnPDriversPath holds 389 characters; Win2000Server setup "
       "reads at most 256\n"},
      {"/W:Win2000Pro",
       "Warning  OemPnPDriversPath holds 389 characters; Win2000Pro setup "
       "reads at most 256\n"},
      {"/W:3", ""},
      {"/W:1", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.windows);
    std::filesystem::remove(Sif());
    ts::RunResult r = Build({row.windows, "/V:3"});
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ("No Textmode drivers found.\n" + row.warning +
                  "Creating answer file " + SifPath() + "\n" + EndLine(),
              r.out.substr(r.out.find("No Textmode")));
    EXPECT_EQ(file, ts::ReadFile(Sif()));
  }
}

// A build stopped by a driver that gives both systems lists has looked at
// the drivers before it, and lists those.
TEST_F(AnswerFilePnPTest, StoppedBuildListsTheDriversBeforeTheStop) {
  Tree();
  Info("Pnp2", "PnP", "", "1234", "5678");  // stops the build
  ASSERT_EQ(2, Build({"/V:0"}).exitCode);
  EXPECT_EQ(
      "[Unattended]\r\nOemPreinstall = Yes\r\n"
      "OemPnPDriversPath = \"Drivers\\Modem;Drivers\\Net\"\r\n",
      ts::ReadFile(Sif()));
}

// Outside $OEM$\$1 setup does not copy the drivers to the system drive:
// the line stays as it is, which level 4 tells when there are PnP drivers.
TEST_F(AnswerFilePnPTest, TreeOutsideSystemDriveLeavesTheLine) {
  const std::string drivers = dir / "$OEM$/Drivers";
  ts::WriteFile(drivers + "/Net/DrvInfo.ini",
                ts::Crlf("[Driver Information]\nInstallation Mode = PnP\n"
                         "Path =\nSupported Systems = All\n"));
  const std::string old =
      "[Unattended]\r\nOemPreinstall = Yes\r\nOemPnPDriversPath = a;b\r\n";
  const std::string note =
      "PnP drivers are not below $OEM$\\$1: OemPnPDriversPath left as it is\n";
  struct Row {
    std::string verbose;
    bool pnp;
    std::string shown;
  } rows[] = {
      {"/V:4", true, note},
      {"/V:3", true, ""},
      {"/V:4", false, ""},  // no PnP driver: nothing to tell
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.verbose + (row.pnp ? " PnP" : " Manual"));
    if (!row.pnp)
      ts::WriteFile(drivers + "/Net/DrvInfo.ini",
                    ts::Crlf("[Driver Information]\nInstallation Mode = "
                             "Manual\nPath =\n"));
    ts::WriteFile(Sif(), old);
    ts::RunResult r = ts::Run(
        ts::ProwlExe(),
        {ts::WinPath(drivers), "/T", "/A:winnt.sif", row.verbose}, dir.path());
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ("No Textmode drivers found.\n" + row.shown +
                  "Updating answer file " + SifPath() + "\n" + EndLine(),
              r.out.substr(r.out.find("No Textmode")));
    EXPECT_EQ(old, ts::ReadFile(Sif()));
  }
}

}  // namespace
}  // namespace textmode_e2e
