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

const TextmodeEntries kOne{{"A"}, {"TxtSetup.oem", "a.sys"}};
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
