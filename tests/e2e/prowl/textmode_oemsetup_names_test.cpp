// The name of an OEMSETUP.INF in the set is decided once, when its driver's
// own txtsetup.oem is read: it takes the name of the first .sys file of the
// same disk directory and is copied under that name, or keeps its own when
// its directory holds no .sys file. The set's TxtSetup.oem must name each
// file as it was copied, however many drivers follow; in the written file
// every disk stands on the root directory, so reading it back must not pair
// an OEMSETUP.INF with the .sys file of another disk or driver.
#include <cctype>
#include <sstream>

#include "textmode_fixture.h"

namespace textmode_e2e {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The file names (second value) of every line of the [Files.*] sections.
std::vector<std::string> NamedFiles(const std::string& oem) {
  std::vector<std::string> names;
  std::istringstream in(oem);
  std::string line;
  bool files = false;
  while (std::getline(in, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      files = Lower(line).rfind("[files.", 0) == 0;
      continue;
    }
    if (!files) continue;
    const size_t first = line.find(',');
    const size_t second = line.find(',', first + 1);
    names.push_back(Trimmed(line.substr(first + 1, second == std::string::npos
                                                       ? std::string::npos
                                                       : second - first - 1)));
  }
  return names;
}

struct Driver {
  std::string name;
  std::string oem;
  std::vector<std::pair<std::string, std::string>> files;  // path, bytes
};

struct SetCase {
  std::string label;
  std::vector<Driver> drivers;
  std::string line;  // the line of the set's TxtSetup.oem that names the inf
  std::string inf;   // the file of the textmode directory it names
};
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.label; }

// A HAL whose OEMSETUP.INF lies on a disk of its own; both disks stand on
// the directory of the txtsetup.oem, which holds no .sys file.
const Driver kHal{"AHal", R"oem([Disks]
d1 = "AHal HAL Disk", \halx.dll, \
d2 = "AHal Inf Disk", \oemsetup.inf, \

[computer]
ahal = "AHal Uniprocessor HAL"

[Files.computer.ahal]
hal = d1, halx.dll
inf = d2, oemsetup.inf
)oem",
                  {{"halx.dll", "hal"}, {"oemsetup.inf", "hal inf"}}};

Driver Raid(const std::string& name, const std::string& sys) {
  const std::string key = Lower(name);
  return {name,
          "[Disks]\nd1 = \"" + name + " Disk\", \\" + sys + ", \\\n\n[scsi]\n" +
              key + " = \"" + name + " Controller\"\n\n[Files.scsi." + key +
              "]\ndriver = d1, " + sys + ", " + key + "\n",
          {{sys, name + " driver"}}};
}

std::vector<SetCase> Cases() {
  return {
      // The third merge reads back a set in which the HAL's oemsetup.inf
      // and BRaid's RAID.sys both stand on "\": the inf keeps its name.
      {"ThreeDriversAfterAHalsOwnInf",
       {kHal, Raid("BRaid", "RAID.sys"), Raid("CSata", "sata.sys")},
       "inf = d2, oemsetup.inf",
       "oemsetup.inf"},
      // One driver whose .sys and OEMSETUP.INF lie in two directories: the
      // inf keeps its name when the driver is read, and the merge of the
      // driver's written file, all on "\", must not rename it either.
      {"OneDriverWithTheInfInAnotherDirectory",
       {{"One", R"oem([Disks]
d1 = "One Driver Disk", \x.sys, \x
d2 = "One Inf Disk", \oemsetup.inf, \inf

[scsi]
one = "One Controller"

[Files.scsi.one]
driver = d1, x.sys, one
inf = d2, oemsetup.inf
)oem",
         {{"x/x.sys", "x"}, {"inf/oemsetup.inf", "one inf"}}},
        Raid("Two", "two.sys")},
       "inf = d2, oemsetup.inf",
       "oemsetup.inf"},
      // Where the driver's own directory holds the .sys, the inf is copied
      // as abc.inf and the set says so, also after later drivers.
      {"InfBesideItsOwnSysIsRenamedOnce",
       {{"Abc", R"oem([Disks]
d1 = "Abc Disk", \abc.sys, \W2K

[scsi]
abc = "Abc Controller"

[Files.scsi.abc]
driver = d1, abc.sys, abc
inf = d1, OEMSETUP.INF
)oem",
         {{"W2K/abc.sys", "abc"}, {"W2K/OEMSETUP.INF", "abc inf"}}},
        Raid("BRaid", "RAID.sys"), Raid("CSata", "sata.sys")},
       "inf = d1, abc.inf",
       "abc.inf"},
  };
}

class OemSetupNames : public TextmodeTest,
                      public ::testing::WithParamInterface<SetCase> {};

TEST_P(OemSetupNames, EveryFileTheSetNamesIsInTheTextmodeDirectory) {
  const SetCase& c = GetParam();
  for (const Driver& d : c.drivers) {
    Info(d.name, "Textmode", "txtsetup.oem");
    Text(d.name + "/txtsetup.oem", d.oem);
    for (const auto& [path, bytes] : d.files) Bytes(d.name + "/" + path, bytes);
  }
  ts::RunResult r = Build({});
  EXPECT_EQ(0, r.exitCode) << r.out << r.err;

  const std::map<std::string, std::string> target = Target();
  ASSERT_EQ(1u, target.count("TxtSetup.oem"));
  const std::string oem = target.at("TxtSetup.oem");
  EXPECT_NE(std::string::npos, oem.find("\r\n" + c.line + "\r\n")) << oem;
  EXPECT_EQ(1u, target.count(c.inf));
  const std::vector<std::string> named = NamedFiles(oem);
  EXPECT_FALSE(named.empty());
  for (const std::string& name : named)
    EXPECT_EQ(1u, target.count(name)) << name << " is named in\n" << oem;
}

INSTANTIATE_TEST_SUITE_P(Sets, OemSetupNames, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.label; });

// The whole set of the three-driver case, worked out from the merge and
// the writer: the HAL's disks are d1 and d2 (d2 holds only an inf, so its
// tag file is a lone backslash), the RAID drivers follow as d3 and d4, the
// scsi groups are written before the computer group.
TEST_F(TextmodeTest, ThreeDriverSetNamesTheHalsInfAsCopied) {
  for (const Driver& d : {kHal, Raid("BRaid", "RAID.sys"), Raid("CSata", "sata.sys")}) {
    Info(d.name, "Textmode", "txtsetup.oem");
    Text(d.name + "/txtsetup.oem", d.oem);
    for (const auto& [path, bytes] : d.files) Bytes(d.name + "/" + path, bytes);
  }
  ts::RunResult r = Build({});
  EXPECT_EQ(0, r.exitCode) << r.out << r.err;
  const std::string expected =
      OemHeader() + OemBlock("Section:  Disks") + "[Disks]\n" +
      "d1 = \"AHal HAL Disk\", \\halx.dll, \\\n"
      "d2 = \"AHal Inf Disk\", \\, \\\n"
      "d3 = \"BRaid Disk\", \\RAID.sys, \\\n"
      "d4 = \"CSata Disk\", \\sata.sys, \\\n" +
      OemBlock("Section:  Defaults") + "[Defaults]\nscsi = braid\ncomputer = ahal\n" +
      OemBlock("Section:  scsi") +
      "[scsi]\nbraid = \"BRaid Controller\"\ncsata = \"CSata Controller\"\n" +
      OemBlock("Section:  computer") + "[computer]\nahal = \"AHal Uniprocessor HAL\"\n" +
      OemBlock("\"BRaid Controller\"") + "[Files.scsi.braid]\ndriver = d3, RAID.sys, braid\n\n" +
      OemBlock("\"CSata Controller\"") + "[Files.scsi.csata]\ndriver = d4, sata.sys, csata\n\n" +
      OemBlock("\"AHal Uniprocessor HAL\"") +
      "[Files.computer.ahal]\nhal = d1, halx.dll\ninf = d2, oemsetup.inf\n\n";
  EXPECT_EQ(ts::Crlf(expected), Target()["TxtSetup.oem"]);
}

}  // namespace
}  // namespace textmode_e2e
