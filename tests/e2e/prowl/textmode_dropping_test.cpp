// Drivers and components that the build leaves out, the machine-type filter,
// the stop on contradictory systems lists, and bad input.
#include "textmode_fixture.h"

namespace textmode_e2e {
namespace {

// Tests write small driver folders with Info, Text and Bytes, run the tool on them, then check the
// exit code against the printed text, the target directory, or both. Target() returns a map of
// file names to contents, so where a test compares the whole map, a stray file fails it just as a
// lost one does. Missing builds the warning block expected when a record's file is not accepted.
// Its place among the Processing, Copying and Merging lines shows when the component was removed.
std::string Missing(const std::string& source) {
  return "Warning  File specified by the txtsetup.oem file does not exist:  " +
         source + "\n" + kNine +
         "Removing Txtsetup.oem driver file information.\n";
}

// A component goes as a whole: M2 loses m2.sys and m2.inf, which exist, because m2.cat does not.
// Broken has no other component, so it gets no Merging line and no place in the Drivers list.
TEST_F(TextmodeTest, MissingFileRemovesItsComponentAndEmptyDriverIsDropped) {
  Info("Broken", "Textmode", "txtsetup.oem");
  Text("Broken/txtsetup.oem",
       "[Disks]\nd1 = \"B\", \\b, \\\n[scsi]\nB = \"Broken\"\n"
       "[Files.scsi.B]\ndriver = d1, broken.sys, b\n");
  Info("Mixed", "Textmode", "txtsetup.oem");
  Text("Mixed/txtsetup.oem",
       "[Disks]\nd1 = \"M\", \\m, \\\n[scsi]\nM1 = \"Mixed One\"\n"
       "M2 = \"Mixed Two\"\n[Files.scsi.M1]\ndriver = d1, m1.sys, m1\n"
       "[Files.scsi.M2]\ndriver = d1, m2.sys, m2\ninf = d1, m2.inf\n"
       "catalog = d1, m2.cat\n");
  Bytes("Mixed/m1.sys", "m1");
  Bytes("Mixed/m2.sys", "m2");
  Bytes("Mixed/m2.inf", "m2 inf");

  ts::RunResult r = Build({"/V:4"});
  EXPECT_EQ(0, r.exitCode);
  // The warning for m2.cat comes before the copy of m1.sys although M1 is listed first, so a
  // driver's records are checked before its copying starts.
  EXPECT_EQ("\nBuilding textmode drivers " + TM() + "\n"
            "\nProcessing textmode driver " + D("Broken\\txtsetup.oem") + "\n\n" +
            Missing(D("Broken\\broken.sys")) +
            "\nProcessing textmode driver " + D("Mixed\\txtsetup.oem") + "\n\n" +
            Missing(D("Mixed\\m2.cat")) +
            "Copying  " + D("Mixed\\m1.sys") + " -> " + TM("m1.sys") + "\n"
            "Merging  " + D("Mixed\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") + "\n"
            "\nTextmode drivers complete " + TM() + "\n" + EndLine(),
            BuildOutput(r.out));
  // The merged file is not a plain copy of the source: the disk's tag \m becomes \m1.sys, a
  // Defaults section is added, and no line of M2 is left.
  const std::map<std::string, std::string> expected{
      {"DrvInfo.ini", ts::Crlf(InfoBanner() + "\n[Main]\nDrivers = Mixed\n" +
                               InfoDriver("Mixed", "M1"))},
      {"TxtSetup.oem",
       ts::Crlf(OemHeader() + OemBlock("Section:  Disks") +
                "[Disks]\nd1 = \"M\", \\m1.sys, \\\n" +
                OemBlock("Section:  Defaults") + "[Defaults]\nscsi = M1\n" +
                OemBlock("Section:  scsi") + "[scsi]\nM1 = \"Mixed One\"\n" +
                OemBlock("\"Mixed One\"") +
                "[Files.scsi.M1]\ndriver = d1, m1.sys, m1\n\n")},
      {"m1.sys", "m1"},
  };
  EXPECT_EQ(expected, Target());
}

// Paths that would leave the driver's directory, names that are not plain
// file names, a driver file that is a directory, txtsetup.oem files that
// are missing or have no Files lines: every driver is dropped, nothing
// outside the textmode directory is read or written.
TEST_F(TextmodeTest, BadInputDropsEveryDriver) {
  // This file exists, so the warnings for Unsafe and UpDisk below come from the path being refused
  // and not from an absent file. Both paths lead two levels up from the driver's own directory to
  // here.
  ts::WriteFile(dir / "$OEM$/evil.sys", "outside");
  // A complete driver, o.sys included, so following Climb's path would bring a copy and a merge
  // into the target and fail the comparison.
  ts::WriteFile(dir / "$OEM$/outside/txtsetup.oem",
                "[Disks]\nd1 = \"O\", \\o, \\\n[scsi]\nO = \"Out\"\n"
                "[Files.scsi.O]\ndriver = d1, o.sys, o\n");
  ts::WriteFile(dir / "$OEM$/outside/o.sys", "o");
  // The drive mark is dropped and the rest is taken below the driver's directory, as the expected
  // AbsPath\elsewhere line shows. Nothing is there, so the driver goes without a warning.
  Info("AbsPath", "Textmode", "C:\\elsewhere\\txtsetup.oem");
  Info("Climb", "Textmode", "..\\..\\outside\\txtsetup.oem");
  Info("DirFile", "Textmode", "txtsetup.oem");
  Text("DirFile/txtsetup.oem",
       "[Disks]\nd1 = \"D\", \\d, \\\n[scsi]\nD = \"Dir\"\n"
       "[Files.scsi.D]\ndriver = d1, dir.sys, d\n");
  // The name exists but is a directory, which is reported in the same way as a missing file.
  ts::MakeDirs(Native("DirFile/dir.sys"));
  // A drive mark does not hide a climb: "C:..\\Loot" is the sibling Loot.
  Info("Drive", "Textmode", "C:..\\Loot\\txtsetup.oem");
  // Loot gets no Info call, so it is not a driver by itself and has no Processing line of its own.
  // It could be reached only through Drive's path.
  Text("Loot/txtsetup.oem",
       "[Disks]\nd1 = \"L\", \\l, \\\n[scsi]\nL = \"Loot\"\n"
       "[Files.scsi.L]\ndriver = d1, loot.sys, l\n");
  Bytes("Loot/loot.sys", "loot");
  Info("NoFiles", "Textmode", "txtsetup.oem");
  Text("NoFiles/txtsetup.oem", "[Disks]\nd1 = \"N\", \\n, \\\n[scsi]\nN = \"None\"\n");
  // The type in lower case is still accepted, and the empty path makes the Processing line name
  // the driver's directory itself.
  Info("NoPath", "textmode", "");
  Info("Unsafe", "Textmode", "txtsetup.oem");
  Text("Unsafe/txtsetup.oem",
       "[Disks]\nd1 = \"U\", \\u, \\\n[scsi]\nU = \"Up\"\n"
       "[Files.scsi.U]\ndriver = d1, ..\\..\\evil.sys, u\n");
  Info("UpDisk", "Textmode", "txtsetup.oem");
  Text("UpDisk/txtsetup.oem",
       "[Disks]\nd1 = \"V\", \\v, \\..\\..\n[scsi]\nV = \"Via disk\"\n"
       "[Files.scsi.V]\ndriver = d1, evil.sys, v\n");

  ts::RunResult r = Build({"/V:4"});
  EXPECT_EQ(0, r.exitCode);
  auto processing = [&](const std::string& path) {
    return "\nProcessing textmode driver " + path + "\n\n";
  };
  // Paths are printed as joined, with their ".." parts kept. A refused or absent txtsetup.oem
  // leaves just the Processing line, while a refused file inside a readable one adds the Missing
  // block.
  EXPECT_EQ("\nBuilding textmode drivers " + TM() + "\n" +
                processing(D("AbsPath\\elsewhere\\txtsetup.oem")) +
                processing(D("Climb\\..\\..\\outside\\txtsetup.oem")) +
                processing(D("DirFile\\txtsetup.oem")) +
                Missing(D("DirFile\\dir.sys")) +
                processing(D("Drive\\..\\Loot\\txtsetup.oem")) +
                processing(D("NoFiles\\txtsetup.oem")) + processing(D("NoPath")) +
                processing(D("Unsafe\\txtsetup.oem")) +
                Missing(D("Unsafe\\..\\..\\evil.sys")) +
                processing(D("UpDisk\\txtsetup.oem")) +
                Missing(D("UpDisk\\..\\..\\evil.sys")) +
                "\nTextmode drivers complete " + TM() + "\n" + EndLine(),
            BuildOutput(r.out));
  // Every driver dropped: only the "Drivers" item, no banner.
  const std::map<std::string, std::string> expected{
      {"DrvInfo.ini", ts::Crlf("[Main]\nDrivers =\n")}};
  EXPECT_EQ(expected, Target());
  EXPECT_EQ("outside", ts::ReadFile(dir / "$OEM$/evil.sys"));
}

TEST_F(TextmodeTest, BothSystemsListsStopTheBuild) {
  Info("Aaa", "Textmode", "txtsetup.oem");
  Text("Aaa/txtsetup.oem",
       "[Disks]\nd1 = \"A\", \\a, \\\n[scsi]\nA = \"Aaa\"\n"
       "[Files.scsi.A]\ndriver = d1, a.sys, a\n");
  Bytes("Aaa/a.sys", "a");
  // Bbb is a PnP driver and no /M: is given, yet its two lists stop the build: this check depends
  // on neither the driver's type nor the machine filter.
  Info("Bbb", "PnP", "", "All", "1234");
  Info("Ccc", "Textmode", "txtsetup.oem");
  Text("Ccc/txtsetup.oem",
       "[Disks]\nd1 = \"C\", \\c, \\\n[scsi]\nC = \"Ccc\"\n"
       "[Files.scsi.C]\ndriver = d1, c.sys, c\n");
  // Ccc is complete, so its absence from the output and the target shows that nothing after Bbb is
  // processed.
  Bytes("Ccc/c.sys", "c");

  ts::RunResult r = Build({"/V:2"});
  // The output is cut by hand to keep both leading line ends. If the marker is not found, npos + 1
  // wraps to 0 and the whole output is compared, so the test fails with readable text instead of
  // throwing.
  EXPECT_EQ(2, r.exitCode);
  // At level 2 the build starts with an empty line.
  EXPECT_EQ("\n\nBuilding textmode drivers " + TM() + "\n\n"
            "Processing textmode driver " + D("Aaa\\txtsetup.oem") + "\n"
            "Error  Supported Systems and Unsupported Systems are both specified\n"
            "       in the driver information file " + D("Bbb\\DrvInfo.ini") + "\n" +
            EndLine(),
            r.out.substr(r.out.find("\n\n\nBuilding") + 1));
  // Work done before the stop stays: Aaa's copy, merge and information section are there. The
  // Drivers item is absent, unlike in a build that ends normally with every driver dropped, where
  // it is written empty.
  const std::map<std::string, std::string> expected{
      {"DrvInfo.ini",
       ts::Crlf(InfoBanner() + "\n[Main]\n" + InfoDriver("Aaa", "A"))},
      {"TxtSetup.oem",
       ts::Crlf(OemHeader() + OemBlock("Section:  Disks") +
                "[Disks]\nd1 = \"A\", \\a.sys, \\\n" +
                OemBlock("Section:  Defaults") + "[Defaults]\nscsi = A\n" +
                OemBlock("Section:  scsi") + "[scsi]\nA = \"Aaa\"\n" +
                OemBlock("\"Aaa\"") + "[Files.scsi.A]\ndriver = d1, a.sys, a\n\n")},
      {"a.sys", "a"},
  };
  EXPECT_EQ(expected, Target());
}

TEST_F(TextmodeTest, NoTextmodeDriverLeavesAnEmptySet) {
  Info("Net", "PnP", "");
  Info("Tool", "Executable", "setup.exe");
  ts::RunResult r = Build({});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("No Textmode drivers found.\n" + EndLine(), BuildOutput(r.out));
  // The directory is made even with nothing to put in it, but no DrvInfo.ini is written.
  EXPECT_TRUE(ts::Exists(dir / "$OEM$/textmode"));
  EXPECT_TRUE(Target().empty());
}

// One row of the filter table: the two lists go to Info unchanged, and taken is the result
// expected for machine type 1234.
struct MachineCase {
  const char* supported;
  const char* unsupported;
  bool taken;
};

// Each driver carries one row of lists; /M:1234 takes exactly the rows
// marked taken, in sorted order.
TEST_F(TextmodeTest, MachineTypeFilterSelectsDrivers) {
  // "All" matches in either case, and two empty lists exclude nothing. In "5678, 1234" the type
  // stands second and after a space, and the driver is not taken.
  const MachineCase cases[] = {
      {"All", "", true},        {"ALL", "", true},     {"None", "", false},
      {"1234,5678", "", true},  {"5678", "", false},   {"5678, 1234", "", false},
      {"", "1234", false},      {"", "", true},        {"", "5678", true},
  };
  std::string drivers;
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const std::string name = "Drv" + std::to_string(i);
    // Keys differ from row to row, so no two drivers share a file name and K3.sys in the target
    // can only come from Drv3.
    const std::string key = "K" + std::to_string(i);
    Info(name, "Textmode", "txtsetup.oem", cases[i].supported, cases[i].unsupported);
    Text(name + "/txtsetup.oem",
         "[Disks]\nd1 = \"" + key + "\", \\t, \\\n[scsi]\n" + key + " = \"" +
             name + "\"\n[Files.scsi." + key + "]\ndriver = d1, " + key +
             ".sys, " + key + "\n");
    Bytes(name + "/" + key + ".sys", key);
    // Gives Drv0,Drv1,Drv3,Drv7,Drv8. Row order equals sorted order only while the index has one
    // digit: as plain text, Drv10 would come before Drv2.
    if (cases[i].taken) drivers += (drivers.empty() ? "" : ",") + name;
  }
  ts::RunResult r = Build({"/M:1234"});
  EXPECT_EQ(0, r.exitCode);
  std::map<std::string, std::string> files = Target();
  const std::string info = ts::Lf(files["DrvInfo.ini"]);
  // The text around the list pins both of its ends, so an extra driver before or after it fails
  // the test.
  EXPECT_NE(std::string::npos, info.find("\n[Main]\nDrivers = " + drivers + "\n\n"))
      << info;
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const std::string key = "K" + std::to_string(i);
    EXPECT_EQ(cases[i].taken, files.count(key + ".sys") == 1) << key;
    EXPECT_EQ(cases[i].taken,
              r.out.find(D("Drv" + std::to_string(i) + "\\txtsetup.oem")) !=
                  std::string::npos)
        << key;
  }
  // Without /M: the lists are not looked at, "None" included.
  r = Build({});
  // Nine .sys files plus DrvInfo.ini and TxtSetup.oem make 11.
  EXPECT_EQ(std::size(cases) + 2, Target().size());
}

}  // namespace
}  // namespace textmode_e2e

namespace textmode_e2e {
namespace {

// A target whose parent is missing cannot be made: the copies and the
// txtsetup file fail, are reported, and the build ends with result 2.
TEST_F(TextmodeTest, TargetThatCannotBeCreated) {
  Info("Aaa", "Textmode", "txtsetup.oem");
  Text("Aaa/txtsetup.oem",
       "[Disks]\nd1 = \"A\", \\a, \\\n[scsi]\nA = \"Aaa\"\n"
       "[Files.scsi.A]\ndriver = d1, a.sys, a\n");
  Bytes("Aaa/a.sys", "a");
  // The test does not create "missing", so two directory levels would have to be made.
  const std::string target = ts::WinPath(dir / "missing/textmode");
  ts::RunResult r =
      ts::Run(ts::ProwlExe(), {D(), "/T:" + target}, dir.path());
  EXPECT_EQ(2, r.exitCode);
  // The failed copy does not end the run at once: writing the temporary TxtSetup.$$$ is still
  // tried. After that failure neither a Merging line nor the closing "complete" line appears.
  EXPECT_EQ("\nBuilding textmode drivers " + target + "\n"
            "\nProcessing textmode driver " + D("Aaa\\txtsetup.oem") + "\n\n"
            "Copying  " + D("Aaa\\a.sys") + " -> " + target + "\\a.sys\n"
            "Error   Unable to copy file: " + D("Aaa\\a.sys") + "\n\n"
            "Error   Unable to write file: " + target + "\\TxtSetup.$$$\n\n" +
            EndLine(),
            BuildOutput(r.out));
  EXPECT_FALSE(ts::Exists(dir / "missing"));
}

}  // namespace
}  // namespace textmode_e2e
