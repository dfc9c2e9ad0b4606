// Where the answer file (/A:) and the combined file (/O:) may go, and the
// driver paths that cannot be a directory. An output inside the textmode
// directory (deleted by every build) or on a driver's DrvInfo.ini or
// txtsetup.oem is a usage error, as is an /O: without a file name; a driver
// path holding a double quote (what is left of a quoted path that ended with
// a backslash) is not found. Names beside those still work.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "scan_fixture.h"
#include "textmode_fixture.h"

namespace textmode_e2e {
namespace {

class OutputPathsTest : public TextmodeTest {
 protected:
  // A textmode driver, a set from an earlier build with an answer file in
  // it, and a directory beside the set.
  void Tree() const {
    std::filesystem::remove_all(dir / "$OEM$");
    std::filesystem::remove(dir / "DrvInfo.ini");
    Info("Raid", "Textmode", "txtsetup.oem");
    Text("Raid/txtsetup.oem",
         "[Disks]\nd1 = \"Raid Disk\", \\raid.sys, \\\n"
         "[scsi]\nRAID = \"Raid Controller\"\n"
         "[Files.scsi.RAID]\ndriver = d1, raid.sys, raid\n");
    Bytes("Raid/raid.sys", "raid");
    ts::WriteFile(dir / "$OEM$/textmode/TxtSetup.oem", "the set that is there");
    ts::WriteFile(dir / "$OEM$/textmode/winnt.sif",
                  "[Data]\r\nMsDosInitiated = 0\r\n");
    ts::MakeDirs(dir / "$OEM$/textmode2");
  }
  // Every file below the scratch directory with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const std::string& rel : ts::ListTree(dir.path()))
      files[rel] = ts::ReadFile(dir / rel);
    return files;
  }
  std::string W(const std::string& rel) const { return ts::WinPath(dir / rel); }
};

// Nothing runs: the usage text (with the path-not-found line for code 4),
// and not a byte of the tree changes.
TEST_F(OutputPathsTest, RefusedCommandLinesWriteNothing) {
  const std::string other = W("$OEM$/textmode2");
  struct Row {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
  } rows[] = {
      {"answer file in the textmode directory", {D(), "/A:" + TM("winnt.sif")}, 1},
      {"answer file below the textmode directory",
       {D(), "/T", "/A:" + W("$oem$/TEXTMODE/new/winnt.sif")}, 1},
      {"answer file in a named textmode directory",
       {D(), "/T:" + other, "/A:" + other + "\\WINNT.SIF"}, 1},
      {"answer file that is the textmode directory", {D(), "/A:" + TM()}, 1},
      {"answer file on a driver's txtsetup.oem",
       {D(), "/T", "/A:" + D("Raid/TXTSETUP.oem")}, 1},
      {"answer file on a driver's DrvInfo.ini",
       {D(), "/A:" + D("Raid/DrvInfo.ini")}, 1},
      {"combined file on a driver's DrvInfo.ini",
       {D(), "/O:" + D("raid/DRVINFO.INI")}, 1},
      {"combined file on a driver's txtsetup.oem",
       {D(), "/O:" + D("Raid/txtsetup.oem")}, 1},
      {"combined file in the textmode directory",
       {D(), "/O:" + TM("Drivers.ini")}, 1},
      {"combined file without a name", {D(), "/O:"}, 1},
      {"combined file without a name, quiet", {D(), "/O:", "/V:0"}, 1},
      // As cmd.exe hands over  "C:\...\Drivers\" /S  and the like.
      {"driver path with the switches after its quote", {D() + "\" /S"}, 4},
      {"driver path with a quote, a switch after it", {D() + "\"", "/T"}, 4},
      {"driver path in quotes", {"\"" + D() + "\""}, 4},
      {"driver path of a single driver with a quote",
       {D("Raid") + "\" /V:0", "/SS"}, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Tree();
    const auto before = Files();
    ts::RunResult r = ts::Run(ts::ProwlExe(), row.args, dir.path());
    EXPECT_EQ(r.exitCode, row.exitCode);
    EXPECT_EQ(r.out, scan_fixture::Usage(row.exitCode == 4));
    EXPECT_EQ(Files(), before);
  }
}

// Outputs beside the inputs: the run goes ahead and writes the file named,
// and the driver's own files keep their bytes.
TEST_F(OutputPathsTest, OutputsBesideTheInputsAreWritten) {
  struct Row {
    const char* what;
    std::vector<std::string> args;
    std::string output;  // relative to the scratch directory
  } rows[] = {
      {"answer file beside the textmode directory",
       {D(), "/T", "/A:" + W("$OEM$/textmode.sif")}, "$OEM$/textmode.sif"},
      {"answer file in a directory whose name starts like it",
       {D(), "/A:" + W("$OEM$/textmode2/winnt.sif")}, "$OEM$/textmode2/winnt.sif"},
      {"answer file named DrvInfo.ini outside the driver path",
       {D(), "/T", "/A:DrvInfo.ini"}, "DrvInfo.ini"},
      {"answer file of a named textmode directory in the usual one's place",
       {D(), "/T:" + W("$OEM$/textmode2"), "/A:" + TM("winnt.sif")},
       "$OEM$/textmode/winnt.sif"},
      {"combined file in the driver root", {D(), "/O:" + D("Drivers.ini")},
       "$OEM$/Drivers/Drivers.ini"},
      {"combined file in a driver directory under another name",
       {D(), "/O:" + D("Raid/DrvInfo.ini.txt")}, "$OEM$/Drivers/Raid/DrvInfo.ini.txt"},
      {"combined file beside the textmode directory",
       {D(), "/O:" + W("$OEM$/textmode2/all.ini")}, "$OEM$/textmode2/all.ini"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Tree();
    auto before = Files();
    std::vector<std::string> args = row.args;
    args.push_back("/V:0");
    ts::RunResult r = ts::Run(ts::ProwlExe(), args, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    auto after = Files();
    EXPECT_NE(after[row.output], before[row.output]) << "the output is written";
    for (const char* input : {"$OEM$/Drivers/Raid/DrvInfo.ini",
                              "$OEM$/Drivers/Raid/txtsetup.oem",
                              "$OEM$/Drivers/Raid/raid.sys"})
      EXPECT_EQ(after[input], before[input]) << input;
  }
}

}  // namespace
}  // namespace textmode_e2e
