// Which disk directories of a driver are taken, records without a file
// name, and one source file named by two records.
#include "textmode_fixture.h"

namespace textmode_e2e {
namespace {

TEST_F(TextmodeTest, DiskDirectoriesRecordsWithoutNameAndSharedSources) {
  // '\WIN2K' scores for Windows 2000, so the components on the root disks
  // ('\' and '/') go without a message.
  Info("Dirs", "Textmode", "txtsetup.oem");
  Text("Dirs/txtsetup.oem",
       "[Disks]\nd1 = \"Root\", \\r.tag, \\\nd2 = \"W2K\", \\w.tag, \\WIN2K\n"
       "d3 = \"Slash\", \\s.tag, /\n"
       "[scsi]\nR = \"Root one\"\nW = \"Win2k one\"\nRS = \"Slash one\"\n"
       "[Files.scsi.R]\ndriver = d1, r.sys, r\n"
       "[Files.scsi.W]\ndriver = d2, w.sys, w\n"
       "[Files.scsi.RS]\ndriver = d3, rs.sys, rs\n");
  Bytes("Dirs/r.sys", "r");
  Bytes("Dirs/rs.sys", "rs");
  Bytes("Dirs/WIN2K/w.sys", "w");
  // A record without a file name is reported in every pass of every cycle
  // and stays; the component whose file is missing goes.
  Info("Empty", "Textmode", "txtsetup.oem");
  Text("Empty/txtsetup.oem",
       "[Disks]\nd1 = \"E\", \\e.tag, \\\n[scsi]\nE = \"Empty name\"\nF = \"Gone\"\n"
       "[Files.scsi.E]\ndriver = d1\ndriver = d1, e.sys, e\n"
       "[Files.scsi.F]\ndriver = d1, f.sys, f\n");
  Bytes("Empty/e.sys", "e");
  // '\NT4' and '\WINNT' both score below 0: neither is best, both stay.
  Info("Neg", "Textmode", "txtsetup.oem");
  Text("Neg/txtsetup.oem",
       "[Disks]\nd1 = \"N\", \\n.tag, \\NT4\nd2 = \"WN\", \\wn.tag, \\WINNT\n"
       "[scsi]\nN = \"Nt four\"\nWN = \"Win nt\"\n"
       "[Files.scsi.N]\ndriver = d1, n.sys, n\n"
       "[Files.scsi.WN]\ndriver = d2, nn.sys, nn\n");
  Bytes("Neg/NT4/n.sys", "n");
  Bytes("Neg/WINNT/nn.sys", "nn");
  // Two records of one source: handed to the copy once. A computer key
  // makes the installation mode Manual; scsi keys come first.
  Info("Same", "Textmode", "txtsetup.oem");
  Text("Same/txtsetup.oem",
       "[Disks]\nd1 = \"S\", \\s.tag, \\\n[computer]\nS1 = \"Same one\"\n"
       "[scsi]\nS2 = \"Same two\"\n[Files.computer.S1]\nhal = d1, same.sys, s\n"
       "[Files.scsi.S2]\ndriver = d1, same.sys, s\n");
  Bytes("Same/same.sys", "same");

  ts::RunResult r = Build({"/V:4", "/W:0"});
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
  const std::string noName =
      "Warning  File section in the txtsetup.oem file is missing information:  " +
      D("Empty\\txtsetup.oem") + "\n\n";
  EXPECT_EQ("\nBuilding textmode drivers " + TM() + "\n" + processing("Dirs") +
                copying("Dirs\\WIN2K\\w.sys", "w.sys") + merging("Dirs") +
                processing("Empty") + noName +
                "Warning  File specified by the txtsetup.oem file does not exist:  " +
                D("Empty\\f.sys") + "\n" + kNine +
                "Removing Txtsetup.oem driver file information.\n" + noName +
                noName + copying("Empty\\e.sys", "e.sys") + merging("Empty") +
                processing("Neg") + copying("Neg\\NT4\\n.sys", "n.sys") +
                copying("Neg\\WINNT\\nn.sys", "nn.sys") + merging("Neg") +
                processing("Same") + copying("Same\\same.sys", "same.sys") +
                merging("Same") + "\nTextmode drivers complete " + TM() + "\n" +
                EndLine(),
            BuildOutput(r.out));

  std::map<std::string, std::string> files = Target();
  EXPECT_EQ(ts::Crlf(InfoBanner() + "\n[Main]\nDrivers = Dirs,Empty,Neg,Same\n" +
                     InfoDriver("Dirs", "W") + InfoDriver("Empty", "E") +
                     InfoDriver("Neg", "N,WN") + InfoDriver("Same", "S2,S1", "Manual")),
            files["DrvInfo.ini"]);
  files.erase("DrvInfo.ini");
  files.erase("TxtSetup.oem");
  const std::map<std::string, std::string> copied{
      {"e.sys", "e"}, {"n.sys", "n"}, {"nn.sys", "nn"}, {"same.sys", "same"},
      {"w.sys", "w"}};
  EXPECT_EQ(copied, files);
  // The record without a file name stays in the combined file, first in
  // its component (Dirs kept one disk, so Empty's disk is d2).
  const std::string oem = ts::Lf(ts::ReadFile(dir / "$OEM$/textmode/TxtSetup.oem"));
  EXPECT_NE(std::string::npos, oem.find("[Files.scsi.E]\ndriver = d2,")) << oem;
  EXPECT_EQ(std::string::npos, oem.find("[Files.scsi.E]\ndriver = d2, e.sys")) << oem;
  EXPECT_NE(std::string::npos, oem.find("\ndriver = d2, e.sys, e\n")) << oem;
}

}  // namespace
}  // namespace textmode_e2e
