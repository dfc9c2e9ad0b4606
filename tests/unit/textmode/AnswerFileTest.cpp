// The answer file update: which lines go, where the new ones stand, which
// lines keep their bytes, and the entries taken from a combined model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnswerFile.h"
#include "CTxtSetup.h"
#include "TestSupport.h"

namespace {

using answer_file::TextmodeEntries;
using answer_file::Update;

const TextmodeEntries kOne{{"A"}, {"TxtSetup.oem", "a.sys"}, std::nullopt};
const std::string kUnattended = "[Unattended]\r\nOemPreinstall = Yes\r\n";
const std::string kStorage = "[MassStorageDrivers]\r\n\"A\" = \"OEM\"\r\n";
const std::string kBoot = "[OEMBootFiles]\r\nTxtSetup.oem\r\na.sys\r\n";

TEST(AnswerFileUpdate, Table) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  } cases[] = {
      {"empty file", "", kUnattended + "\r\n" + kStorage + "\r\n" + kBoot},
      {"header spelled otherwise, OEM values in every form",
       "[ massstoragedrivers ] ; note\n"
       "\"Old\" = OEM\n"
       "\"Gone\"=\"oem\" ; old\n"
       "\"Odd = OEM\" = \"RETAIL\"\n"
       "Z = OEMX\n"
       "OEM\n"
       "[Unattended]\n"
       "OemPreinstall = \"yes\"\n",
       "[ massstoragedrivers ] ; note\r\n"
       "\"Odd = OEM\" = \"RETAIL\"\r\n"
       "Z = OEMX\r\n"
       "OEM\r\n"
       "\"A\" = \"OEM\"\r\n"
       "[Unattended]\r\n"
       "OemPreinstall = \"yes\"\r\n"
       "\r\n" +
           kBoot},
      {"new lines after the last data line; trailing comment and blank stay",
       "[MassStorageDrivers]\r\n\"F\" = \"RETAIL\"\r\n; next\r\n\r\n"
       "[OEMBootFiles]\r\n; old list\r\nx.sys\r\n\r\n" +
           kUnattended,
       "[MassStorageDrivers]\r\n\"F\" = \"RETAIL\"\r\n\"A\" = \"OEM\"\r\n; "
       "next\r\n\r\n"
       "[OEMBootFiles]\r\nTxtSetup.oem\r\na.sys\r\n; old list\r\n\r\n" +
           kUnattended},
      {"preinstall replaced in the first [Unattended] only; bytes of other "
       "lines",
       "[Unattended]\r\n  OEMPREINSTALL=No  "
       "\r\nx\ry\r\r\n[unattended]\r\nOemPreinstall=No",
       "[Unattended]\r\nOemPreinstall = "
       "Yes\r\nx\ry\r\r\n[unattended]\r\nOemPreinstall=No\r\n"
       "\r\n" +
           kStorage + "\r\n" + kBoot},
      {"preinstall added to a section without it",
       "[Unattended]\r\nUnattendMode=FullUnattended\r\n\r\n",
       "[Unattended]\r\nUnattendMode=FullUnattended\r\nOemPreinstall = "
       "Yes\r\n\r\n" +
           kStorage + "\r\n" + kBoot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.out, Update(c.in, kOne));
    // A second update changes nothing more.
    EXPECT_EQ(c.out, Update(c.out, kOne));
  }
}

TEST(AnswerFileUpdate, NoDriverEmptiesWithoutCreating) {
  const TextmodeEntries none;
  EXPECT_EQ(kUnattended, Update("", none));
  EXPECT_EQ(
      "[MassStorageDrivers]\r\n\"F\" = \"RETAIL\"\r\n[OEMBootFiles]\r\n" +
          kUnattended,
      Update("[MassStorageDrivers]\r\n\"A\" = \"OEM\"\r\n\"F\" = \"RETAIL\"\r\n"
             "[OEMBootFiles]\r\nTxtSetup.oem\r\na.sys\r\n" +
                 kUnattended,
             none));
}

TEST(AnswerFileEntries, FromCombinedModel) {
  testing_support::TempDir dir;
  CTxtSetup empty(CString(testing_support::WinPath(dir / "none.oem")), "1.07",
                  3);
  TextmodeEntries e = answer_file::FromTxtSetup(empty);
  EXPECT_TRUE(e.massStorage.empty());
  EXPECT_TRUE(e.bootFiles.empty());

  CTxtSetup m(CString(testing_support::WinPath(dir / "none.oem")), "1.07", 3);
  m.Scsi.Add("a", "\"Alpha, Rev 2\"");
  m.Scsi.Add("b", "Bare");
  m.Scsi.Add("a2", "\"ALPHA, rev 2\"");  // the same description in other case
  m.Scsi.Add("c", "\"Open = quote");
  m.Computer.Add("h", "\"Some HAL\"");  // no mass storage driver
  m.Files.Add("a", "driver", "d1", "alpha.sys", "alpha");
  m.Files.Add("a2", "driver", "d1", "ALPHA.SYS", "alpha");
  m.Files.Add("h", "hal", "d2", "hal.dll", "");
  m.Files.Add("b", "inf", "d1", "bare.inf", "");
  e = answer_file::FromTxtSetup(m);
  EXPECT_EQ((std::vector<std::string>{"Alpha, Rev 2", "Bare", "Open = quote"}),
            e.massStorage);
  EXPECT_EQ((std::vector<std::string>{"TxtSetup.oem", "alpha.sys", "hal.dll",
                                      "bare.inf"}),
            e.bootFiles);
}

}  // namespace

namespace {

// The description is the first field of the [scsi] value, without its
// outer quotes.
TEST(AnswerFileEntries, DescriptionIsTheFirstFieldOfTheValue) {
  struct Case {
    const char* value;
    const char* description;
  } cases[] = {
      {"\"Acme RAID Controller, Model 5 (x=2) for Windows XP\", acmeraid",
       "Acme RAID Controller, Model 5 (x=2) for Windows XP"},
      {"\"Acme RAID\" , acmeraid , more", "Acme RAID"},
      {"Bare, svc", "Bare"},
      {"Bare", "Bare"},
      {"\"Open = quote, svc", "Open = quote, svc"},  // the quote never closes
      {"  \"Padded\"  ", "Padded"},
      {"\"\", svc", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.description, answer_file::Description(c.value));
  }
}

// Lines that earlier builds wrote from a description with a service name
// after it have unbalanced quotes; they are OEM lines too and go. Balanced
// lines are read as before.
TEST(AnswerFileUpdate, UnbalancedOemLinesOfEarlierBuildsGo) {
  const TextmodeEntries none;
  EXPECT_EQ(
      "[MassStorageDrivers]\r\n"
      "\"Quoted = OEM\" = \"RETAIL\"\r\n"
      "\"Odd\" RETAIL\" = OEMX\r\n"
      "[Unattended]\r\nOemPreinstall = Yes\r\n",
      Update("[MassStorageDrivers]\r\n"
             "\"Acme RAID, Model 5 (x=2) for Windows XP\", acmeraid\" = "
             "\"OEM\"\r\n"
             "\"Quoted = OEM\" = \"RETAIL\"\r\n"
             "\"Odd\" RETAIL\" = OEMX\r\n"
             "\"Inch 5\" Disk\" = oem\r\n"
             "[Unattended]\r\nOemPreinstall = Yes\r\n",
             none));
}

// A byte order mark stays at the start and does not hide the first header.
TEST(AnswerFileUpdate, ByteOrderMarkStaysInFront) {
  const std::string bom = "\xEF\xBB\xBF";
  EXPECT_EQ(bom + kUnattended + "\r\n" + kStorage + "\r\n" + kBoot,
            Update(bom + "[Unattended]\r\nOemPreinstall = No\r\n", kOne));
  EXPECT_EQ(bom + kUnattended, Update(bom, TextmodeEntries{}));
  EXPECT_FALSE(answer_file::IsNotText(bom + "[Unattended]\r\n"));
  EXPECT_TRUE(answer_file::IsNotText(std::string("\xFF\xFE[\0U\0", 6)));
}

TEST(AnswerFileUpdate, PnPDriversPath) {
  TextmodeEntries set{{}, {}, "Drivers\\Net;Drivers\\Video"};
  TextmodeEntries cleared{{}, {}, ""};
  const std::string line = "OemPnPDriversPath = \"Drivers\\Net;Drivers\\Video\"";
  struct Case {
    const char* what;
    std::string in;
    const TextmodeEntries* entries;
    std::string out;
  } cases[] = {
      {"added after the last data line", "[Unattended]\r\nA=1\r\n\r\n", &set,
       "[Unattended]\r\nA=1\r\nOemPreinstall = Yes\r\n" + line + "\r\n\r\n"},
      {"added to a new section", "", &set,
       "[Unattended]\r\nOemPreinstall = Yes\r\n" + line + "\r\n"},
      {"the first line replaced in place, a later one gone",
       "[Unattended]\r\noempnpdriverspath=old ; c\r\nOemPreinstall=Yes\r\n"
       "\"OemPnPDriversPath\" = \"x\"\r\n[Unattended]\r\nOemPnPDriversPath=y\r\n",
       &set,
       "[Unattended]\r\n" + line +
           "\r\nOemPreinstall=Yes\r\n[Unattended]\r\nOemPnPDriversPath=y\r\n"},
      {"removed with no driver",
       "[Unattended]\r\nOemPnPDriversPath = \"a\"\r\nOemPreinstall=Yes\r\n",
       &cleared, "[Unattended]\r\nOemPreinstall=Yes\r\n"},
      {"no line made for no driver", "", &cleared, kUnattended},
      {"left alone when unset",
       "[Unattended]\r\nOemPnPDriversPath = a;b\r\nOemPreinstall=Yes\r\n", &kOne,
       "[Unattended]\r\nOemPnPDriversPath = a;b\r\nOemPreinstall=Yes\r\n\r\n" +
           kStorage + "\r\n" + kBoot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.out, Update(c.in, *c.entries));
    EXPECT_EQ(c.out, Update(c.out, *c.entries));
  }
}

TEST(AnswerFilePnP, BelowSystemDrive) {
  struct Case {
    const char* driverPath;
    std::optional<std::string> below;
  } cases[] = {
      {"C:\\Build\\$OEM$\\$1\\Drivers", "Drivers"},
      {"C:\\Build\\$oem$\\$1\\Drivers\\Lan\\", "Drivers\\Lan"},
      {"C:\\Build\\$OEM$\\$1", ""},
      {"C:\\Build\\$OEM$\\Drivers", std::nullopt},
      {"C:\\Build\\$OEM$\\$$\\Drivers", std::nullopt},
      {"C:\\Build\\$OEM$\\x\\$1\\Drivers", std::nullopt},  // not directly below
      {"C:\\Build\\my$OEM$\\$1\\Drivers", std::nullopt},   // a component only
      {"C:\\$1\\$OEM$\\$1\\D", "D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driverPath);
    EXPECT_EQ(c.below, answer_file::BelowSystemDrive(c.driverPath));
  }
}

TEST(AnswerFilePnP, Entries) {
  const std::vector<answer_file::PnPDriver> drivers = {
      {"Net", ""},
      {"Video", "Win2k"},
      {"NET", ""},  // the same entry in other case
      {"Semi;colon", ""},
      {"Up", "..\\Other"},
      {"Dot", "Win2k\\."},
      {"Rooted", "\\Win2k"},
      {"Slash", "/Win2k"},
      {"Drive", "C:\\x"},
      {"Quote", "a\"b"},
      {"Deep", "Win2k\\x86"},
  };
  answer_file::PnPEntries e = answer_file::PnPDriverEntries("Drivers", drivers);
  EXPECT_EQ((std::vector<std::string>{"Drivers\\Net", "Drivers\\Video\\Win2k",
                                      "Drivers\\Deep\\Win2k\\x86"}),
            e.listed);
  EXPECT_EQ((std::vector<std::string>{
                "Drivers\\Semi;colon", "Drivers\\Up\\..\\Other",
                "Drivers\\Dot\\Win2k\\.", "Drivers\\Rooted\\\\Win2k",
                "Drivers\\Slash\\/Win2k", "Drivers\\Drive\\C:\\x",
                "Drivers\\Quote\\a\"b"}),
            e.unlistable);
  EXPECT_EQ("Drivers\\Net;Drivers\\Video\\Win2k;Drivers\\Deep\\Win2k\\x86",
            e.Value());
  // Drivers in the $1 directory itself: no empty piece in front.
  e = answer_file::PnPDriverEntries("", {{"Net", ""}, {"Video", "Win2k"}});
  EXPECT_EQ("Net;Video\\Win2k", e.Value());
  EXPECT_EQ("", answer_file::PnPDriverEntries("Drivers", {}).Value());
}

}  // namespace
