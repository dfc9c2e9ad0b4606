// The new keys a merge gives the components of a driver whose keys the set
// already holds.
//
// The rule: a scsi (computer) key that some scsi (computer) record of the
// set has, compared case-sensitively, becomes the key followed by 2, 3, 4,
// ... (no separator), the first of these that is neither a key of that list
// of the set, nor one of the driver's own scsi or computer keys, nor a new
// key already given to another of the driver's keys. Every files, config and
// hardware id record of the driver under the old key moves to the new one.
// A key the driver lists twice is one component to the merge: both records
// get the same new key.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "TxtSetupTestUtil.h"

using txtsetup_test::Strings;

namespace {

struct KeyCase {
  const char* what;
  Strings setScsi;      // scsi keys of the set
  Strings setComputer;  // computer keys of the set
  const char* driver;   // the merged driver's sections after [Disks]
  Strings scsi;         // scsi keys after the merge
  Strings computer;     // computer keys after the merge
  Strings records;      // files, then config, then hardware ids: key|text
};

// Each file record names a file of its own, each config and id line says
// which component it came with, so a mixed key shows.
const KeyCase kCases[] = {
    {"the driver's own second key is skipped",
     {"ctrl"},
     {},
     "[scsi]\nctrl = \"One\"\nctrl2 = \"Two\"\n"
     "[Files.scsi.ctrl]\ndriver = d1, one.sys\n"
     "[Files.scsi.ctrl2]\ndriver = d1, two.sys\n"
     "[Config.ctrl]\nvalue = one\n[Config.ctrl2]\nvalue = two\n"
     "[HardwareIds.scsi.ctrl]\nid = one\n[HardwareIds.scsi.ctrl2]\nid = two\n",
     {"ctrl", "ctrl3", "ctrl2"},
     {},
     {"ctrl3|one.sys", "ctrl2|two.sys", "ctrl3|value = one",
      "ctrl2|value = two", "ctrl3|id = one", "ctrl2|id = two"}},
    {"keys of the set and of the driver are both skipped",
     {"ctrl", "ctrl2", "ctrl3"},
     {},
     "[scsi]\nctrl = \"One\"\nctrl2 = \"Two\"\nctrl4 = \"Four\"\n"
     "[Files.scsi.ctrl]\ndriver = d1, one.sys\n"
     "[Files.scsi.ctrl2]\ndriver = d1, two.sys\n"
     "[Files.scsi.ctrl4]\ndriver = d1, four.sys\n",
     {"ctrl", "ctrl2", "ctrl3", "ctrl5", "ctrl22", "ctrl4"},
     {},
     {"ctrl5|one.sys", "ctrl22|two.sys", "ctrl4|four.sys"}},
    {"a driver key differing only in case is not skipped",
     {"ctrl"},
     {},
     "[scsi]\nctrl = \"One\"\nCTRL2 = \"Two\"\n"
     "[Files.scsi.ctrl]\ndriver = d1, one.sys\n"
     "[Files.scsi.CTRL2]\ndriver = d1, two.sys\n",
     {"ctrl", "ctrl2", "CTRL2"},
     {},
     {"ctrl2|one.sys", "CTRL2|two.sys"}},
    {"a driver key differing from the set's only in case keeps its key",
     {"ctrl"},
     {},
     "[scsi]\nCTRL = \"One\"\nctrl2 = \"Two\"\n"
     "[Files.scsi.CTRL]\ndriver = d1, one.sys\n"
     "[Files.scsi.ctrl2]\ndriver = d1, two.sys\n",
     {"ctrl", "CTRL", "ctrl2"},
     {},
     {"CTRL|one.sys", "ctrl2|two.sys"}},
    {"the driver's computer key is skipped by a scsi key",
     {"ctrl"},
     {},
     "[scsi]\nctrl = \"One\"\n[computer]\nctrl2 = \"Machine\"\n"
     "[Files.scsi.ctrl]\ndriver = d1, one.sys\n"
     "[Files.computer.ctrl2]\nhal = d1, two.dll\n",
     {"ctrl", "ctrl3"},
     {"ctrl2"},
     {"ctrl3|one.sys", "ctrl2|two.dll"}},
    {"the driver's scsi key is skipped by a computer key",
     {},
     {"hal"},
     "[scsi]\nhal2 = \"Adapter\"\n[computer]\nhal = \"Machine\"\n"
     "[Files.scsi.hal2]\ndriver = d1, one.sys\n"
     "[Files.computer.hal]\nhal = d1, two.dll\n",
     {"hal2"},
     {"hal", "hal3"},
     {"hal2|one.sys", "hal3|two.dll"}},
    {"a key listed twice gets one new key past the driver's own",
     {"a"},
     {},
     "[scsi]\na = 1\na = 2\na2 = 3\n"
     "[Files.scsi.a]\ndriver = d1, a.sys\n[Files.scsi.a2]\ndriver = d1, b.sys\n",
     {"a", "a3", "a3", "a2"},
     {},
     {"a3|a.sys", "a2|b.sys"}},
    {"a new key given to one key is not given to another",
     {"c", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11"},
     {},
     "[scsi]\nc = \"Plain\"\nc1 = \"One\"\n"
     "[Files.scsi.c]\ndriver = d1, plain.sys\n"
     "[Files.scsi.c1]\ndriver = d1, one.sys\n",
     {"c", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11",
      "c12", "c13"},
     {},
     {"c12|plain.sys", "c13|one.sys"}},
    {"one key in both lists, taken in both, stays one key",
     {"a"},
     {"a"},
     "[scsi]\na = \"Adapter\"\n[computer]\na = \"Machine\"\n"
     "[Files.scsi.a]\ndriver = d1, a.sys\n",
     {"a", "a2"},
     {"a", "a2"},
     {"a2|a.sys"}},
    {"no collision with the driver's keys: numbered as before",
     {"ctrl", "ctrl2"},
     {},
     "[scsi]\nctrl = \"One\"\nother = \"Two\"\n"
     "[Files.scsi.ctrl]\ndriver = d1, one.sys\n"
     "[Files.scsi.other]\ndriver = d1, two.sys\n",
     {"ctrl", "ctrl2", "ctrl3", "other"},
     {},
     {"ctrl3|one.sys", "other|two.sys"}},
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class MergeKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MergeKeys, EachComponentKeepsAKeyOfItsOwnWithItsRecords) {
  const KeyCase& c = GetParam();
  CTxtSetup m(CString(), CString(), 3);
  for (const std::string& k : c.setScsi) m.Scsi.Add(k.c_str(), "x");
  for (const std::string& k : c.setComputer) m.Computer.Add(k.c_str(), "x");
  m.MergeText(std::string("[Disks]\nd1 = \"Disk\", \\t, \\\n") + c.driver);
  Strings scsi, computer, records;
  for (const auto& r : m.Scsi.Records()) scsi.push_back(r.Key.Str());
  for (const auto& r : m.Computer.Records()) computer.push_back(r.Key.Str());
  for (const auto& r : m.Files.Records())
    records.push_back(r.Key.Str() + "|" + r.FileName.Str());
  for (const auto& r : m.Config.Records())
    records.push_back(r.Key.Str() + "|" + r.Line.Str());
  for (const auto& r : m.HardwareIds.Records())
    records.push_back(r.Key.Str() + "|" + r.Line.Str());
  EXPECT_EQ(scsi, c.scsi);
  EXPECT_EQ(computer, c.computer);
  EXPECT_EQ(records, c.records);
}

INSTANTIATE_TEST_SUITE_P(Table, MergeKeys, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

}  // namespace
